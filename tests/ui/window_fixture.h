// A main window on a private program and settings folder, driven by the
// scripted dialogs, for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/ini.h"
#include "core/session.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "ui/FrmMain.h"

namespace quarvel::test {

// Scripted dialogs that also run a probe whenever the window lets events run,
// to see what the window looks like in the middle of long work.
class ProbingDialogs : public ScriptedDialogs {
 public:
  std::function<void()> onPump;
  void pump() override {
    ScriptedDialogs::pump();
    if (onPump) onPump();
  }
  std::function<void(const std::string&)> onMessage;  // runs while the message is up
  void message(const std::string& text) override {
    ScriptedDialogs::message(text);
    if (onMessage) onMessage(text);
  }
};

struct Setting {
  std::string section, key, value;
};

class WindowTest : public ::testing::Test {
 protected:
  // Writes the settings, then runs the load step on a new window.
  void start(const std::vector<Setting>& settings, const std::string& commandLine = {}) {
    for (const auto& st : settings) WriteINI(home.ini(), st.section, st.key, st.value);
    window.reset();
    session = std::make_unique<Session>(home.paths());
    window = std::make_unique<ui::FrmMain>(*session, dialogs);
    window->load(commandLine);
  }

  // A start that asks and says nothing: an emulator image stored, no hacks message.
  void startQuietly(std::vector<Setting> settings = {}, const std::string& commandLine = {}) {
    writeFile(emulator(), std::string(41064, '\0'));
    settings.push_back({"files", "pnes", emulator().string()});
    settings.push_back({"options", "cErrorMSG", "1"});
    start(settings, commandLine);
    ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  }

  std::filesystem::path emulator() const { return home.root() / "pocketnes.gba"; }

  // A NES ROM file of `dataSize` bytes after the header, in the test's ROM folder.
  std::filesystem::path rom(const std::string& name, size_t dataSize = 16384, int mapper = 0,
                            uint32_t seed = 1) const {
    const auto p = home.root() / "roms" / name;
    writeFile(p, nesRom(mapper, false, dataSize, seed));
    return p;
  }

  // Puts entries straight into the buffer and redraws, as a loaded project would.
  void fill(const std::vector<std::string>& titles) {
    for (size_t i = 0; i < titles.size(); ++i) {
      RomEntry& e = session->roms[static_cast<int>(i)];
      e.FileDir = (home.root() / "roms").string();
      e.FileName = titles[i] + ".nes";
      e.Title = titles[i];
      e.Size = 40976;
    }
    window->RefreshList();
  }

  std::vector<std::string> storedTitles() const {
    std::vector<std::string> t;
    for (int i = 0; i < session->roms.count(); ++i) t.push_back(session->roms[i].Title.trimmed());
    return t;
  }
  std::vector<std::string> listRows() const {
    std::vector<std::string> rows;
    auto* list = get<QListWidget>("List1");
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }

  template <typename T>
  T* get(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  std::string text(const char* labelName) const {
    return get<QLabel>(labelName)->text().toStdString();
  }

  TempHome home;
  ProbingDialogs dialogs;
  std::unique_ptr<Session> session;
  std::unique_ptr<ui::FrmMain> window;
};

// Runs the window events until `holds()` is true, for at most `ms`; a failure
// says so (QTRY_VERIFY would end the test silently, unseen by GoogleTest).
template <typename F>
::testing::AssertionResult eventually(F holds, int ms = 5000) {
  if (QTest::qWaitFor([&] { return static_cast<bool>(holds()); }, ms))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "still not so after " << ms << " ms";
}

// A title padded to the 32 characters a row shows.
inline std::string row32(const std::string& title) {
  return title + std::string(32 - title.size(), ' ');
}

}  // namespace quarvel::test

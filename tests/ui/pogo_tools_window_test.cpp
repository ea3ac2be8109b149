// The directory picker with its purpose tags, the About window, the Tools menu
// with Quick Run, the PogoNES build and the two PogoNES tool windows.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "core/dir_picker.h"
#include "core/files.h"
#include "support/recording_starter.h"
#include "ui/DlgDir.h"
#include "ui/FrmAbout.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Runs `answer` on the picker as soon as it is shown modally.
void whenPickerShows(const std::function<void(ui::DlgDir&)>& answer) {
  // Call this before the blocking call that opens the picker: the timer fires once the picker's
  // event loop runs. `answer` is captured by copy because this function has returned by then.
  QTimer::singleShot(0, [answer] {
    auto* d = qobject_cast<ui::DlgDir*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    answer(*d);
  });
}

QString treeDir(ui::DlgDir& d) { return ui::fromPath(d.directory()); }

// Uses the real Qt dialogs where the other tests use scripted ones, so an actual picker comes up
// and has to be answered through `whenPickerShows`.
class PickerTest : public ::testing::Test {
 protected:
  TempHome home;
  Session s = home.session();
  ui::QtDialogs qt;
  fs::path a = home.root() / "a dir", b = home.root() / "b dir";
  void SetUp() override {
    fs::create_directories(a);
    fs::create_directories(b);
  }
};

TEST_F(PickerTest, EachTagOpensWhereItWasLastConfirmed) {
  // The two tags get different folders, so opening at the wrong one would show.
  s.writeSetting("DlgDir", "1", a.string());
  s.writeSetting("DlgDir", "2", b.string());
  QString opened;
  whenPickerShows([&](ui::DlgDir& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Directory"));
    EXPECT_EQ(d.tag(), "2");
    opened = treeDir(d);
    // Confirming without moving must return the folder that was opened, and store the same value
    // again.
    d.findChild<QPushButton*>("Command2")->click();  // Okay without moving
  });
  EXPECT_EQ(chooseTaggedDirectory(s, qt, "2"), b);
  EXPECT_EQ(opened, ui::fromPath(b));
  EXPECT_EQ(s.readSetting("DlgDir", "2"), b.string());
  EXPECT_EQ(s.readSetting("DlgDir", "1"), a.string());  // the other tag keeps its own

  whenPickerShows([&](ui::DlgDir& d) {
    opened = treeDir(d);
    d.findChild<QPushButton*>("Command1")->click();  // Cancel
  });
  // Cancel gives an empty result, unlike an Okay on the folder it opened at, and leaves the stored
  // one as it was.
  EXPECT_FALSE(chooseTaggedDirectory(s, qt, "1"));
  EXPECT_EQ(opened, ui::fromPath(a));
  EXPECT_EQ(s.readSetting("DlgDir", "1"), a.string());
}

TEST_F(PickerTest, ARememberedDirectoryThatIsGoneOpensWhereTheLastPickerWasConfirmed) {
  whenPickerShows([&](ui::DlgDir& d) { d.findChild<QPushButton*>("Command2")->click(); });
  s.writeSetting("DlgDir", "3", a.string());
  // A precondition for the rest: this confirmed pick makes `a` the last confirmed folder, which
  // the next picker has to fall back to.
  ASSERT_EQ(chooseTaggedDirectory(s, qt, "3"), a);
  // Tag 1 now points to a folder that was never created. The picker is expected at `a`, though
  // that was confirmed under tag 3.
  s.writeSetting("DlgDir", "1", (home.root() / "gone").string());
  QString opened;
  whenPickerShows([&](ui::DlgDir& d) {
    opened = treeDir(d);
    QTest::keyClick(&d, Qt::Key_Return);  // Enter is Okay
  });
  EXPECT_EQ(chooseTaggedDirectory(s, qt, "1"), a);
  EXPECT_EQ(opened, ui::fromPath(a));
  // Confirming the fallback replaces the stale folder stored for this tag.
  EXPECT_EQ(s.readSetting("DlgDir", "1"), a.string());
}

TEST_F(PickerTest, NewDirCreatesOneFolderInTheCurrentOneAndStaysThere) {
  ScriptedDialogs ui;
  // Built directly and not shown, with scripted dialogs in place of the real ones, so that the
  // name prompts can be answered from a queue.
  ui::DlgDir d(ui, a, "1");
  EXPECT_EQ(d.directory(), a);
  auto* newDir = d.findChild<QPushButton*>("Command3");
  // One answer for each click below: an empty name, a cancelled prompt, a new name, the same name
  // again, and one that leads out of the folder. Just the third may create anything.
  ui.queueInput("");
  ui.queueInput(std::nullopt);
  ui.queueInput("roms");
  ui.queueInput("roms");
  ui.queueInput("../up");
  for (int i = 0; i < 5; ++i) newDir->click();
  EXPECT_EQ(ui.questions().front(),
            "Enter in the name of the dir you wish to create in '" + a.string() + "'");
  EXPECT_TRUE(fs::is_directory(a / "roms"));
  // "../up" taken from `a` would land here, beside `a` and not inside it.
  EXPECT_FALSE(fs::exists(home.root() / "up"));
  std::vector<std::string> inA;
  for (const auto& e : fs::directory_iterator(a)) inA.push_back(e.path().filename());
  // Lists what is really on disk, so a folder made under some other name by one of the refused
  // answers would show too.
  EXPECT_EQ(inA, std::vector<std::string>{"roms"});
  EXPECT_EQ(d.directory(), a);
  // The empty name and the cancelled prompt pass without a message.
  ASSERT_EQ(ui.messages().size(), 2u);  // the existing name and the one with "/"
  EXPECT_EQ(ui.messages()[0], "'roms' exists already in '" + a.string() + "'.");
}

TEST(AboutTest, ShowsTheVersionLineLicenceAndTheGuideLink) {
  ui::FrmAbout about(nullptr, "/opt/q/share/doc/quarvel/Quarvel.txt");
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.findChild<QLabel*>("lblver")->text(),
            QStringLiteral("Version: Version 1d2B (Build: 59)"));
  // The program's own version and licence, and no made-up address.
  const QString credits = about.findChild<QLabel*>("Label3")->text();
  // The version is a macro that expands to a string literal, so the compiler joins it to the text
  // before it.
  EXPECT_TRUE(credits.contains(QStringLiteral("Quarvel " QUARVEL_VERSION)))
      << credits.toStdString();
  EXPECT_TRUE(credits.contains(QStringLiteral("GNU General Public License")));
  EXPECT_FALSE(credits.contains(QLatin1Char('@')));
  EXPECT_FALSE(about.windowIcon().isNull());
  EXPECT_FALSE(about.findChild<QLabel*>("pIcon")->pixmap().isNull());
  auto* link = about.findChild<QLabel*>("Label5");
  EXPECT_TRUE(
      link->text().contains(QStringLiteral("href=\"file:///opt/q/share/doc/quarvel/Quarvel.txt\"")))
      << link->text().toStdString();
  // With this set the label hands a clicked link to the desktop by itself, with no slot needed.
  EXPECT_TRUE(link->openExternalLinks());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(about.findChild<QPushButton*>("Command1")->text(), QStringLiteral("Okay"));
}

// Starts the main window with a recording starter in the session, so that programs the menu would
// launch are only noted, each with its path and arguments.
class ToolsTest : public WindowTest {
 protected:
  RecordingStarter starter;
  fs::path emu = home.root() / "bin" / "emulator";
  void SetUp() override {
    // The content does not matter, but the file must exist: a Quick Run entry is enabled only when
    // its program is found.
    writeFile(emu, "x");
    startQuietly();
    session->programStarter = &starter;
  }
  QAction* action(const char* name) { return get<QAction>(name); }
  void openTools() {
    auto* tools = get<QMenu>("m_tools");
    // Emits the signal that Qt sends before showing a menu, so the entries are brought up to date
    // without a pop-up that would take over the input.
    emit tools->aboutToShow();
  }
};

TEST_F(ToolsTest, QuickRunEntriesFollowTheProgramsEachTimeTheMenuOpens) {
  EXPECT_TRUE(action("m_runemu")->isEnabled());  // until the menu first opens
  EXPECT_TRUE(action("m_runflash")->isEnabled());
  EXPECT_EQ(action("m_runemu")->shortcut(), QKeySequence(Qt::Key_F12));
  EXPECT_EQ(action("m_runflash")->shortcut(), QKeySequence(Qt::Key_F11));
  // A path that leads to no file counts the same as the flasher's, which is not set at all: both
  // entries go grey.
  session->options.tEmu = (home.root() / "no emulator").string();
  openTools();
  EXPECT_FALSE(action("m_runemu")->isEnabled());
  EXPECT_FALSE(action("m_runflash")->isEnabled());
  session->options.tEmu = emu.string();
  session->options.tArgu1 = "-rom $f";
  openTools();
  EXPECT_TRUE(action("m_runemu")->isEnabled());
  window->activateWindow();
  // Shortcuts go to the active window, and activation arrives as an event, so it has to be
  // processed before the key is sent.
  QApplication::processEvents();
  ASSERT_TRUE(window->isActiveWindow());
  QTest::keyClick(window.get(), Qt::Key_F12);
  // Quick Run starts the program bare: the arguments "-rom $f" set above are not passed on.
  EXPECT_EQ(starter.starts, (std::vector<RecordingStarter::Start>{{emu, {}}}));
  const fs::path flasher = home.root() / "bin" / "flasher";
  writeFile(flasher, "x");
  session->options.tFlash = flasher.string();
  // The menu has to open again first: the flasher's entry is still disabled, and the shortcut of a
  // disabled action does nothing.
  openTools();
  QTest::keyClick(window.get(), Qt::Key_F11);
  EXPECT_EQ(starter.starts, (std::vector<RecordingStarter::Start>{{emu, {}}, {flasher, {}}}));
}

TEST_F(ToolsTest, BuildPogoNESDirectoryWritesTheFilesIntoTheChosenFolder) {
  const fs::path out = home.root() / "pogo";
  fs::create_directories(out);
  const Bytes data = ReadWholeFile(rom("Game.nes"));
  window->addFiles({home.root() / "roms" / "Game.nes"}, true);
  session->options.cEmu = 1;
  session->options.tEmu = emu.string();
  session->options.tArgu1 = "$d";
  dialogs.queueDirectory(out);
  std::vector<bool> progressShown;
  // Called whenever the build lets the window process events, which is the moment to see whether
  // the progress strip is up. One ROM gives one such call, hence the single `true` expected below.
  dialogs.onPump = [&] { progressShown.push_back(get<QWidget>("pStatus")->isVisible()); };
  EXPECT_TRUE(action("m_buildpogones")->isEnabled());
  action("m_buildpogones")->trigger();
  EXPECT_EQ(ReadWholeFile(out / "Game.nes"), data);
  EXPECT_EQ(text("lblpogodir"), out.string());
  EXPECT_EQ(progressShown, std::vector<bool>{true});
  EXPECT_FALSE(get<QWidget>("pStatus")->isVisible());
  // A build, unlike Quick Run, does pass the arguments: "$d" has become the chosen folder.
  EXPECT_EQ(starter.starts, (std::vector<RecordingStarter::Start>{{emu, {out.string()}}}));
  ASSERT_EQ(dialogs.directoryRequests().size(), 1u);
  EXPECT_EQ(dialogs.directoryRequests()[0].tag, "3");

  // Cancelled: the label is emptied and nothing more is written or started.
  action("m_buildpogones")->trigger();
  // The queue held one folder, so the second run finds it empty and counts as cancelled.
  EXPECT_EQ(text("lblpogodir"), "");
  EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(ToolsTest, SeparatorOpensWithItsSettingsAndCopiesBySize) {
  const fs::path src = home.root() / "src", under = home.root() / "under",
                 over = home.root() / "over";
  // The two sizes lie on either side of the limit: 196624 bytes still goes to the "under" folder,
  // and one byte more goes to "over".
  writeFile(src / "edge.nes", Bytes(196624, 'e'));
  writeFile(src / "above.nes", Bytes(196625, 'a'));
  fs::create_directories(under);
  fs::create_directories(over);
  session->writeSetting("sep_files", "dir", src.string());
  // Only the "under" folder is stored; the "over" box starts empty, to be filled through its
  // picker later on.
  session->writeSetting("sep_files", "tUnder", under.string());
  action("m_seperator")->trigger();
  auto* sep = window->findChild<QWidget*>("FrmSeperator");
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(sep->windowTitle(), QStringLiteral("NES ROM Separator (For PogoNES)"));
  action("m_seperator")->trigger();  // one window, raised
  EXPECT_EQ(window->findChildren<QWidget*>("FrmSeperator").size(), 1);
  auto* list = sep->findChild<QListWidget*>("File1");
  ASSERT_EQ(list->count(), 2);
  // Sorted by name: "above.nes" comes first though it was written second.
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("above.nes"));
  auto* tUnder = sep->findChild<QLineEdit*>("tUnder");
  auto* tOver = sep->findChild<QLineEdit*>("tOver");
  EXPECT_EQ(tUnder->text().toStdString(), under.string());
  EXPECT_TRUE(tUnder->isReadOnly());

  // The "over" picker: tag 2; cancelled leaves the box and stores it as it is.
  sep->findChild<QPushButton*>("Command2")->click();
  EXPECT_EQ(tOver->text(), QString());
  EXPECT_EQ(ReadINI(home.ini(), "sep_files", "tOver"), "");
  dialogs.queueDirectory(over);
  sep->findChild<QPushButton*>("Command2")->click();
  EXPECT_EQ(tOver->text().toStdString(), over.string());
  EXPECT_EQ(ReadINI(home.ini(), "sep_files", "tOver"), over.string());
  // The cancelled request is recorded as well, so the confirmed one is at index 1.
  ASSERT_EQ(dialogs.directoryRequests().size(), 2u);
  EXPECT_EQ(dialogs.directoryRequests()[1].tag, "2");

  std::vector<bool> stripShown;
  dialogs.onPump = [&] { stripShown.push_back(sep->findChild<QWidget*>("pStatus")->isVisible()); };
  sep->findChild<QPushButton*>("Command4")->click();
  // Each file is looked for in one folder by its full length, which checks both the choice of
  // folder and that the copy is complete.
  EXPECT_EQ(fileLength(under / "edge.nes"), 196624);
  EXPECT_EQ(fileLength(over / "above.nes"), 196625);
  // Needed beside the next check, because `all_of` is true for an empty list and would pass if the
  // strip was never looked at.
  EXPECT_FALSE(stripShown.empty());
  EXPECT_TRUE(std::all_of(stripShown.begin(), stripShown.end(), [](bool b) { return b; }));
  EXPECT_FALSE(sep->findChild<QWidget*>("pStatus")->isVisible());
  EXPECT_TRUE(dialogs.messages().empty());
  sep->findChild<QPushButton*>("Command3")->click();  // Done
}

TEST_F(ToolsTest, RenamerRestoresItsFolderAndPatternAndRenamesTheListedFiles) {
  const fs::path d = home.root() / "renames";
  writeFile(d / "game.nes", "g");
  writeFile(d / "GAME2.NES", "h");
  writeFile(d / "readme.txt", "r");
  session->writeSetting("renamer_files", "dir", d.string());
  action("m_extrenamer")->trigger();
  auto* w = window->findChild<QWidget*>("FrmRenamer");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Mass Extention Renamer"));
  auto* list = w->findChild<QListWidget*>("File1");
  auto* filter = w->findChild<QLineEdit*>("tFilter");
  EXPECT_EQ(filter->text(), QStringLiteral("*.nes"));
  // "*.nes" takes in GAME2.NES as well, so the pattern ignores case; readme.txt is left out.
  EXPECT_EQ(list->count(), 2);

  // A pattern typed without Enter changes nothing; Rename works on the old list.
  filter->setText(QStringLiteral("*.*"));
  EXPECT_EQ(list->count(), 2);
  w->findChild<QRadioButton*>("oLCase")->setChecked(true);
  w->findChild<QPushButton*>("Command1")->click();
  // Only the extension is lowered: GAME2.NES becomes GAME2.nes and the stem keeps its capitals.
  EXPECT_TRUE(fs::exists(d / "GAME2.nes"));
  EXPECT_TRUE(fs::exists(d / "game.nes"));
  EXPECT_TRUE(fs::exists(d / "readme.txt"));

  // Enter is what applies the pattern: the list is read again, now with readme.txt as its third
  // file, and the pattern is stored for the next window.
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(ReadINI(home.ini(), "renamer_files", "filter"), "*.*");
  w->findChild<QRadioButton*>("oCap")->setChecked(true);
  w->findChild<QPushButton*>("Command1")->click();
  EXPECT_TRUE(fs::exists(d / "readme.TXT"));
  EXPECT_TRUE(fs::exists(d / "game.NES"));
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("readme.TXT"));  // the list is read again
  w->close();

  // The next window opens there with the pattern last applied.
  action("m_extrenamer")->trigger();
  // Looked up again, since the old pointer belongs to the window that was closed.
  w = window->findChild<QWidget*>("FrmRenamer");
  EXPECT_EQ(w->findChild<QLineEdit*>("tFilter")->text(), QStringLiteral("*.*"));
  EXPECT_EQ(w->findChild<QListWidget*>("File1")->count(), 3);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ToolsTest, AboutEntryShowsTheAboutWindowModallyUntilOkay) {
  bool shown = false;
  // Has to be set before the trigger below, which does not return until the window is closed; the
  // timer fires while the window is up and presses Okay.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<ui::FrmAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    shown = true;
    about->findChild<QPushButton*>("Command1")->click();
  });
  EXPECT_FALSE(window->windowIcon().isNull());
  action("m_about")->trigger();
  // Shows that the timer's code found the About window and got past its assertion; the next check
  // shows that Okay closed it.
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace quarvel::test

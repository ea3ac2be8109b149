// A file whose name is no UTF-8 (Latin-1 bytes, as old archives hold) through
// every window that lists files: it is listed, shown readably, and found again
// by its bytes when the window acts on it.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/files.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// 0xE9 is "é" in Latin-1. In UTF-8 it would open a three-byte sequence, which the "." after it
// cannot continue, so these bytes do not decode as UTF-8.
const std::string kLatin1 = "caf\xE9.nes";  // "café.nes" in Latin-1

class NativeNamesTest : public WindowTest {
 protected:
  fs::path folder() const { return home.root() / "latin"; }
  // Three ROMs, the middle one with the Latin-1 name.
  void SetUp() override {
    writeFile(folder() / "a.nes", nesRom(0, false, 16384, 1));
    writeFile(folder() / kLatin1, nesRom(0, false, 16384, 2));
    writeFile(folder() / "z.nes", nesRom(0, false, 16384, 3));
  }
  // Texts come back as UTF-8, so they compare with `shown` and not with the bytes on disk.
  static std::vector<std::string> rows(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  // Row 1 is the same name as `kLatin1`, with "é" as the two bytes C3 A9 where the disk has the
  // single byte E9.
  const std::vector<std::string> shown{"a.nes", "caf\xC3\xA9.nes", "z.nes"};
};

TEST_F(NativeNamesTest, TheMainWindowListsAndAddsIt) {
  startQuietly({{"files", "path", folder().string()}});
  EXPECT_EQ(text("Label1"), "Local Files: 3");
  auto* files = get<QListWidget>("File1");
  EXPECT_EQ(rows(files), shown);
  // Leaves the Latin-1 file as the one selected row, so Add must bring in exactly one ROM.
  files->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
  get<QPushButton>("Command1")->click();
  ASSERT_EQ(session->roms.count(), 1);
  // The ROM keeps the raw bytes. The shown text would name "caf\xC3\xA9.nes", a file that is not
  // in the folder.
  EXPECT_EQ(session->roms[0].FileName, kLatin1);
  EXPECT_EQ(session->roms[0].FileDir, folder().string());
  EXPECT_EQ(get<QListWidget>("List1")->item(0)->text().trimmed(), QStringLiteral("caf\u00E9"));
  // The streamed part runs only when the check fails, so `front()` is not reached on an empty
  // list.
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
}

TEST_F(NativeNamesTest, TheSeparatorCopiesIt) {
  // A destination whose name is no UTF-8 either.
  const fs::path under = home.root() / "unter\xE9", over = home.root() / "over";
  fs::create_directories(under);
  fs::create_directories(over);
  startQuietly({{"sep_files", "dir", folder().string()},
                {"sep_files", "tUnder", under.string()},
                {"sep_files", "tOver", over.string()}});
  get<QAction>("m_seperator")->trigger();
  auto* sep = window->findChild<QWidget*>("FrmSeperator");
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(rows(sep->findChild<QListWidget*>("File1")), shown);
  sep->findChild<QPushButton*>("Command4")->click();
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  // Both sides are opened by the raw name, and the destination folder has a byte E9 of its own, so
  // a conversion anywhere in source or target would lose the file.
  for (const std::string& name : {std::string("a.nes"), kLatin1, std::string("z.nes")})
    EXPECT_EQ(ReadWholeFile(under / name), ReadWholeFile(folder() / name)) << name;
}

TEST_F(NativeNamesTest, TheExtensionRenamerRenamesIt) {
  startQuietly({{"renamer_files", "dir", folder().string()}});
  get<QAction>("m_extrenamer")->trigger();
  auto* w = window->findChild<QWidget*>("FrmRenamer");
  ASSERT_NE(w, nullptr);
  auto* list = w->findChild<QListWidget*>("File1");
  EXPECT_EQ(rows(list), shown);
  w->findChild<QPushButton*>("Command1")->click();  // Uppercase
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  // Only the extension changes case; the byte E9 in the stem has to come through the rename
  // untouched.
  EXPECT_TRUE(fs::exists(folder() / "caf\xE9.NES"));
  EXPECT_FALSE(fs::exists(folder() / kLatin1));
  // The list is read again after the rename and still shows the name as UTF-8.
  EXPECT_EQ(rows(list), (std::vector<std::string>{"a.NES", "caf\xC3\xA9.NES", "z.NES"}));
}

}  // namespace
}  // namespace quarvel::test

// The local-files browser and the four ways files reach the ROM list.
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "core/files.h"
#include "main_window_names.h"
#include "romlist/intake.h"
#include "ui/CartUsageBar.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// The tests start with the browser on a folder of four files, in which a.nes, b.nes and c.nes are
// rows 0 to 2.
class BrowserTest : public WindowTest {
 protected:
  // A folder of three ROMs and a file that is none, opened in the browser.
  void SetUp() override {
    rom("a.nes", 16384, 1, 1);
    rom("b.nes", 16384, 2, 2);
    rom("c.nes", 16384, 4, 3);
    // Counted among the local files but refused when it is added, so tests can see both.
    writeFile(folder() / "d.zip", "not an archive at all, and far too short");
    startQuietly({{"files", "path", folder().string()}});
  }
  fs::path folder() const { return home.root() / "roms"; }
  QListWidget* files() const { return get<QListWidget>("File1"); }
  // Selects exactly these rows and makes the first one current. The list must not be empty, since
  // its first element is read.
  void selectFiles(std::initializer_list<int> rows) {
    files()->clearSelection();
    for (int r : rows) files()->item(r)->setSelected(true);
    // The Select flag adds to the selection, so the rows chosen above stay selected.
    files()->setCurrentRow(*rows.begin(), QItemSelectionModel::Select);
  }
};

TEST_F(BrowserTest, AddTakesTheSelectedFilesTopToBottomWithTheListCommandsDisabled) {
  ASSERT_EQ(text("Label1"), "Local Files: 4");
  std::vector<std::pair<bool, bool>> duringAdd;  // List1 and Command1 enabled
  std::vector<std::string> countsShown;
  // Samples the window from inside the batch, which is when the controls are disabled; after
  // click() returns they are enabled again.
  dialogs.onPump = [&] {
    duringAdd.emplace_back(get<QWidget>("List1")->isEnabled(), get<QWidget>(kAdd)->isEnabled());
    countsShown.push_back(text("lnum"));
  };
  // Given bottom row first, so the expected a, c shows that the rows decide the order, not the
  // order of selecting.
  selectFiles({2, 0});
  get<QPushButton>(kAdd)->click();
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("a"), row32("c")}));
  EXPECT_EQ(text("Label2"), "ROMs: 2");
  // The totals follow each file.
  EXPECT_EQ(countsShown, (std::vector<std::string>{"1", "2"}));
  // The two counts above prove that the hook ran, so this loop is not passing over an empty list.
  for (const auto& [list, add] : duringAdd) {
    EXPECT_FALSE(list);
    EXPECT_FALSE(add);
  }
  EXPECT_TRUE(get<QWidget>("List1")->isEnabled());
  EXPECT_TRUE(get<QWidget>(kAdd)->isEnabled());
  // The CRCs reached the cache file when the batch ended.
  EXPECT_EQ(ReadINI(home.programDir() / "crc32cache.ini", folder().string(), "a.nes").size(), 8u);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BrowserTest, DoubleClickAndPlusKeysAddTheSelection) {
  const QPoint onB = files()->visualItemRect(files()->item(1)).center();
  QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, onB);
  QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, onB);
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"b"}));
  // The double click added b once and each of these two keys adds it again, 1 + 2 = 3, so
  // duplicates are kept.
  for (auto key : {Qt::Key_Plus, Qt::Key_Equal}) QTest::keyRelease(files(), key);
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"b", "b", "b"}));
  QTest::keyRelease(files(), Qt::Key_Minus);
  EXPECT_EQ(session->roms.count(), 3);
}

// The test selects nothing: in folder view Add takes the folder's files without a selection.
TEST_F(BrowserTest, AddInFolderViewTakesEveryFileOfTheFolder) {
  auto* dirButton = get<QPushButton>(kDir);
  dirButton->click();
  EXPECT_EQ(dirButton->text(), QStringLiteral("Files"));
  EXPECT_FALSE(files()->isVisibleTo(window.get()));
  EXPECT_TRUE(get<QWidget>("Dir1")->isVisibleTo(window.get()));
  EXPECT_TRUE(get<QWidget>("Drive1")->isVisibleTo(window.get()));
  get<QPushButton>(kAdd)->click();
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"a", "b", "c"}));
  // The file that is no ROM said so and was left out.
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("d.zip"), std::string::npos);
  dirButton->click();
  EXPECT_EQ(dirButton->text(), QStringLiteral("Dir"));
  EXPECT_TRUE(files()->isVisibleTo(window.get()));
}

TEST_F(BrowserTest, ChoosingAFolderOrADriveMovesTheBrowserAndIsRemembered) {
  const fs::path other = home.root() / "more";
  writeFile(other / "x.nes", "x");
  get<QPushButton>(kDir)->click();
  auto* path = get<QLineEdit>("Dir1Path");
  path->setText(QString::fromStdString(other.string()));
  QTest::keyClick(path, Qt::Key_Return);
  EXPECT_EQ(window->browserFolder().toStdString(), other.string());
  EXPECT_EQ(text("Label1"), "Local Files: 1");
  EXPECT_EQ(ReadINI(home.ini(), "files", "path"), other.string());

  auto* drives = get<QComboBox>("Drive1");
  const int root = drives->findData(QStringLiteral("/"));
  ASSERT_GE(root, 0);
  // QComboBox emits activated only for a user's choice, so the test emits it itself;
  // setCurrentIndex would not.
  emit drives->activated(root);
  EXPECT_EQ(ReadINI(home.ini(), "files", "drive"), "/");
  EXPECT_EQ(window->browserFolder(), QStringLiteral("/"));
}

TEST_F(BrowserTest, TheStoredDriveIsChosenInTheListWhenTheFoldersAreShown) {
  // A drive other than the root, which the list would show first by itself.
  QString other;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
    if (v.isValid() && v.isReady() && v.rootPath() != QStringLiteral("/")) other = v.rootPath();
  if (other.isEmpty()) GTEST_SKIP() << "needs a mounted file system besides the root";
  // Both keys are stored: the path decides the folder, the drive only what the drive list shows.
  startQuietly({{"files", "drive", other.toStdString()}, {"files", "path", folder().string()}});
  EXPECT_EQ(window->browserFolder().toStdString(), folder().string());  // the path wins
  get<QPushButton>(kDir)->click();
  EXPECT_EQ(get<QComboBox>("Drive1")->currentData().toString(), other);
}

TEST_F(BrowserTest, FilesDroppedOnTheListAreAddedInTheirOrder) {
  auto* list = get<QListWidget>("List1");
  QMimeData mime;
  // The order c, a differs from the alphabetical one, so a sorted result would fail; the remote
  // address between them names no local file and is passed over.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder() / "c.nes").string())),
                QUrl(QStringLiteral("https://example.invalid/remote.nes")),
                QUrl::fromLocalFile(QString::fromStdString((folder() / "a.nes").string()))});
  const QPoint at = list->viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Drags reach an item view through its viewport, so the events go there.
  QApplication::sendEvent(list->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  QCoreApplication::processEvents();  // the adding runs once the drop has returned
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(text("lnum"), "2");

  QMimeData plain;
  plain.setText(QStringLiteral("just words"));
  // Text alone carries no URLs, so the drag is turned away on entry.
  QDragEnterEvent refused(at, Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(BrowserTest, ABatchPastTheFullBufferShowsOneMessage) {
  // The buffer holds 2 entries. The first round adds 2 of 5 files and reports 5 - 2 = 3; the
  // second finds it full and reports all 5.
  start({{"options", "cErrorMSG", "1"}, {"options", "BuffSize", "2"}});
  dialogs.clear();
  std::vector<fs::path> five;
  for (int i = 0; i < 5; ++i) five.push_back(rom("f" + std::to_string(i) + ".nes", 16, 0, i));
  // The order matters, as both rounds use the same window: the second relies on the entries left
  // by the first.
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped);
    window->addFiles(five, /*statsAfterEach=*/!dropped);
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{
                  romlist::kBufferFullMessage +
                  (dropped ? "\n\n5 files were not added." : "\n\n3 files were not added.")}));
    EXPECT_EQ(text("lnum"), "2");
    dialogs.clear();
  }
}

class TotalsTest : public WindowTest {};

TEST_F(TotalsTest, CartSizeWarningAndBar) {
  // Each case adds three files of 262144: 786432 / 1048576 = 0.75 mByte, and times 8 that is 6
  // mBit. Against 12 this is 6 / 12 = 0.5, so half the width and red 128; against 4 it is 1.5, so
  // the fill is wider than the bar and red stays at 255.
  const struct {
    const char* tsize;
    const char* cWarn;
    int warnings;
    int red;  // -1: no bar
  } cases[] = {
      {"4", "1", 1, 255},                        // 6 Mbit on a 4 Mbit cart
      {"4", "0", 0, 255},  {"12", "1", 0, 128},  // half full
      {"0", "1", 0, -1},                         // no usable cart size: no warning and no bar
      {"abc", "1", 0, -1}, {"", "1", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("tsize ") + c.tsize + " cWarn " + c.cWarn);
    // One fixture serves all cases, so the messages of the previous case are dropped before the
    // next start.
    dialogs.clear();
    start({{"options", "cErrorMSG", "1"},
           {"options", "tsize", c.tsize},
           {"options", "cWarn", c.cWarn}});
    std::vector<std::filesystem::path> three;
    for (int i = 0; i < 3; ++i)
      three.push_back(rom("big" + std::to_string(i) + ".nes", 262144, 0, i + 7));
    // What the window shows behind each warning: the totals that caused it.
    std::vector<std::pair<std::string, std::string>> behindWarning;
    // Reads the labels while the warning is being raised, which tells whether the totals were
    // updated before it.
    dialogs.onMessage = [&](const std::string&) {
      behindWarning.emplace_back(text("lnum"), text("Label8"));
    };
    window->addFiles(three, true);
    // The hook holds a reference to behindWarning, which ends with this pass of the loop, so it is
    // removed first.
    dialogs.onMessage = nullptr;
    if (c.warnings > 0) {
      EXPECT_EQ(behindWarning, (std::vector<std::pair<std::string, std::string>>{{"3", "6mBit"}}));
    }
    EXPECT_EQ(text("Label8"), "6mBit");
    EXPECT_EQ(text("lblgrbyte"), "0.75mByte");
    EXPECT_EQ(std::count(dialogs.messages().begin(), dialogs.messages().end(),
                         "You have gone over your flash cart's size."),
              c.warnings);
    auto* bar = get<ui::CartUsageBar>("pCart");
    if (c.red < 0) {
      EXPECT_EQ(bar->fillWidth(), 0);
    } else {
      EXPECT_EQ(bar->fillColor(), QColor(c.red, 0, 0));
      if (c.red == 255)
        EXPECT_GT(bar->fillWidth(), bar->width());
      else
        EXPECT_EQ(bar->fillWidth(), bar->width() / 2);
    }
  }
}

}  // namespace
}  // namespace quarvel::test

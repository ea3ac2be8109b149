// The build menu, the project menu items, and the two small pieces of the
// desktop front end: the progress window and the file-dialog filters.
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "core/files.h"
#include "main_window_names.h"
#include "ui/FrmLoading.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

class CommandsTest : public WindowTest {
 protected:
  void SetUp() override { startQuietly(); }
};

TEST_F(CommandsTest, BuildButtonOpensTheBuildMenuAtItsLowerLeftCorner) {
  auto* button = get<QPushButton>(kBuildMenu);
  auto* menu = get<QMenu>("m_build");
  button->click();
  EXPECT_TRUE(menu->isVisible());
  // The point (0, height) of the button lies just below its lower-left corner; mapToGlobal turns
  // it into a screen position, which is what pos() gives for a popup.
  EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
  menu->hide();
}

TEST_F(CommandsTest, BuildMenuItemBuildsTheImageWithProgressOverThePathBox) {
  window->addFiles({rom("game.nes", 16384)}, true);
  const fs::path target = home.root() / "out" / "compilation.gba";
  fs::create_directories(target.parent_path());
  dialogs.queueFile(target);
  std::vector<bool> progressShown, listEnabled;
  // Samples the window from inside the build; by the time trigger() returns the strip is hidden
  // and the controls are enabled again.
  dialogs.onPump = [&] {
    progressShown.push_back(get<QWidget>("pStatus")->isVisible());
    // True if any one of the three is enabled, so false proves that all are disabled.
    listEnabled.push_back(get<QWidget>("List1")->isEnabled() ||
                          get<QWidget>(kBuildMenu)->isEnabled() ||
                          get<QWidget>(kRenamingTools)->isEnabled());
  };
  get<QAction>("m_buildv8")->trigger();

  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].kind, FileDialogRequest::Save);
  const Bytes image = ReadWholeFile(target);
  // 41064 bytes come before the ROM's entry, then its 48-byte header and 16400 bytes of data:
  // 57512 in all. The header starts with the name and holds the data length as a little-endian
  // number at offset 32.
  ASSERT_EQ(image.size(), 41064u + 48u + 16400u);
  EXPECT_EQ(image.substr(41064, 4), "game");
  EXPECT_EQ(getLE32(image.data() + 41064 + 32), 16400u);
  EXPECT_EQ(progressShown, std::vector<bool>{true});
  EXPECT_EQ(listEnabled, std::vector<bool>{false});
  EXPECT_FALSE(get<QWidget>("pStatus")->isVisible());
  EXPECT_TRUE(get<QWidget>("List1")->isEnabled());
  EXPECT_TRUE(get<QWidget>(kBuildMenu)->isEnabled());
  EXPECT_TRUE(get<QWidget>(kRenamingTools)->isEnabled());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommandsTest, BuildProgressFillsTheStripSolidRedFromTheLeft) {
  window->addFiles({rom("one.nes", 16384), rom("two.nes", 16384)}, true);
  const fs::path target = home.root() / "out" / "compilation.gba";
  fs::create_directories(target.parent_path());
  dialogs.queueFile(target);
  std::vector<QImage> strips;
  dialogs.onPump = [&] { strips.push_back(get<QWidget>("pStatus")->grab().toImage()); };
  get<QAction>("m_buildv8")->trigger();

  // front() and back() of an empty vector are undefined, so the test stops here if no pump came.
  ASSERT_FALSE(strips.empty());
  const QImage& half = strips.front();  // one ROM of two written
  // With 1 of 2 ROMs written the fill ends at half the width, so samples at one and three quarters
  // lie well away from its edge.
  const int y = half.height() / 2;
  EXPECT_EQ(half.pixelColor(half.width() / 4, y), QColor(Qt::red));
  EXPECT_NE(half.pixelColor(half.width() * 3 / 4, y), QColor(Qt::red));
  const QImage& full = strips.back();
  EXPECT_EQ(full.pixelColor(full.width() * 3 / 4, y), QColor(Qt::red));
}

// The absence of a file request proves that the image is checked before the user is asked for a
// target.
TEST_F(CommandsTest, BuildWithoutAnEmulatorImageSaysSoAndAsksNothing) {
  fs::remove(emulator());
  get<QPushButton>(kBuildNow)->click();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"PocketNES ROM file is not valid!"});
  EXPECT_TRUE(dialogs.fileRequests().empty());
}

TEST_F(CommandsTest, ChoosingAnotherEmulatorImageShowsItsVersionAndNewTotals) {
  const fs::path seven = home.root() / "pocketnes 7a.gba";
  // 45088 / 1048576 = 0.043 mByte, and times 8 that is 0.344 mBit; the labels below show both with
  // two decimals.
  writeFile(seven, std::string(45088, '\0'));
  // Written before the click, since choosing the image loads the mapper list stored under its
  // version.
  WriteINI(home.ini(), "mappers", "7a", "0 1 2 3 4");
  // Only one path is queued, so the second click below finds the queue empty and is cancelled.
  dialogs.queueFile(seven);
  get<QPushButton>(kChooseEmulator)->click();
  EXPECT_EQ(get<QLineEdit>("fpnes")->text().toStdString(), seven.string());
  EXPECT_EQ(text("pnesv"), "7a");
  EXPECT_EQ(session->options.MapperList, "0 1 2 3 4");
  EXPECT_EQ(text("lblgrbyte"), "0.04mByte");
  EXPECT_EQ(text("Label8"), "0.34mBit");
  // A cancelled chooser changes nothing.
  get<QPushButton>(kChooseEmulator)->click();
  EXPECT_EQ(text("pnesv"), "7a");
}

TEST_F(CommandsTest, ProjectMenuItemsSaveAndLoadTheList) {
  fill({"One", "Two"});
  const fs::path project = home.root() / "saved";
  // Each queued path serves one dialog. The save takes this one, the first load takes the one
  // queued after the new list, and the last load is cancelled because nothing is left.
  dialogs.queueFile(project);
  get<QAction>("m_save")->trigger();
  ASSERT_TRUE(fs::exists(project));

  // Just saved: a new list starts without a question.
  get<QAction>("m_new")->trigger();
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_EQ(text("Label2"), "ROMs: 0");
  dialogs.queueFile(project);
  get<QAction>("m_load")->trigger();
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("One"), row32("Two")}));
  EXPECT_EQ(text("Label2"), "ROMs: 2");
  EXPECT_EQ(text("lnum"), "2");
  // A cancelled dialog leaves the list alone.
  get<QAction>("m_load")->trigger();
  EXPECT_EQ(text("Label2"), "ROMs: 2");
}

TEST(FrmLoadingTest, ShowsTheProductVersionAndProgressAndShowsTheMainWindowWhenClosed) {
  ui::FrmLoading w;
  EXPECT_EQ(w.size(), QSize(292, 69));
  const struct {
    const char* name;
    const char* text;
  } labels[] = {{"Label2", "Quarvel "},
                {"Label3", "Quarvel "},
                {"Label1", "(Version 1d2B)"},
                {"Label4", "(Version 1d2B)"},
                {"lblloading", "Loading..."}};
  for (const auto& l : labels)
    EXPECT_EQ(w.findChild<QLabel*>(l.name)->text().toStdString(), l.text) << l.name;
  EXPECT_TRUE(w.findChild<QLabel*>("Label2")->font().bold());
  w.setProgressText(QStringLiteral("Loading... BigList."));
  EXPECT_EQ(w.findChild<QLabel*>("lblloading")->text(), QStringLiteral("Loading... BigList."));
  bool closed = false;
  // The lambda runs directly inside close(), so the flag can be checked without running the event
  // loop.
  QObject::connect(&w, &ui::FrmLoading::closed, [&] { closed = true; });
  w.show();
  w.close();
  EXPECT_TRUE(closed);
}

// The input alternates description and pattern list, split at '|'. Each pair becomes one entry,
// entries are joined by ';;', semicolons between patterns become spaces, and *.* becomes * so that
// names without a dot match too.
TEST(QtFileFilterTest, ConvertsThePipeFormToQtsForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"GBA ROMs|*.gba|All Files|*.*", "GBA ROMs (*.gba);;All Files (*)"},
      {"Quarvel Project Files|*.QVR|All Files|*.*", "Quarvel Project Files (*.QVR);;All Files (*)"},
      {"Pictures|*.bmp;*.gif;*.jpg", "Pictures (*.bmp *.gif *.jpg)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::qtFileFilter(c.in).toStdString(), c.out) << c.in;
}

}  // namespace
}  // namespace quarvel::test

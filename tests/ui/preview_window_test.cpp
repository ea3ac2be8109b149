// The preview window on the hand-made test program, offscreen: the screen at
// its scale, the keyboard as the GBA's keys, the buttons, the key map in
// "Selvane.ini", the save kept only on request; and its two ways in from the
// main window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/files.h"
#include "preview/key_map.h"
#include "support/gba_program.h"
#include "ui/FrmPreview.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using preview::keyBit;

class PreviewWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    // The test program padded to an emulator image's length, so a build starts with it.
    std::string program = gbaProgram();
    program.resize(41064, '\0');
    writeFile(emulator(), program);
    start({{"files", "pnes", emulator().string()}, {"options", "cErrorMSG", "1"}});
    writeGbaProgram(image);
  }
  ui::FrmPreview* open() {
    auto* w = ui::FrmPreview::showImage(*session, dialogs, image, window.get());
    EXPECT_NE(w, nullptr) << (dialogs.messages().empty() ? "" : dialogs.messages().back());
    return w;
  }
  template <typename T>
  static T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) ADD_FAILURE() << "no control " << name;
    return c;
  }
  // The colour shown at a GBA pixel, whatever the scale.
  static uint32_t shown(ui::FrmPreview* w, int x, int y) {
    const QImage screen = child<QLabel>(w, "picScreen")->pixmap().toImage();
    return screen.pixel(x * w->scale(), y * w->scale()) & 0xFFFFFF;
  }
  fs::path image = home.root() / "games" / "game.gba";
  fs::path save = home.root() / "games" / "game.sav";
};

TEST_F(PreviewWindowTest, RunsTheImageAtTwiceItsSizeAndAnswersTheKeys) {
  auto* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(child<QLabel>(w, "picScreen")->size(), QSize(480, 320));
  QTRY_VERIFY_WITH_TIMEOUT(shown(w, 0, 159) == lowerColour(), 5000);
  EXPECT_EQ(shown(w, 0, 0), upperColour(0));

  QTest::keyPress(w, Qt::Key_X);  // A
  QTest::keyPress(w, Qt::Key_Up);
  EXPECT_EQ(w->heldKeys(), keyBit(preview::A) | keyBit(preview::Up));
  const uint32_t held = upperColour(keyBit(preview::A) | keyBit(preview::Up));
  QTRY_VERIFY_WITH_TIMEOUT(shown(w, 100, 40) == held, 5000);
  QTest::keyRelease(w, Qt::Key_X);
  QTest::keyRelease(w, Qt::Key_Up);
  EXPECT_EQ(w->heldKeys(), 0);
  QTRY_VERIFY_WITH_TIMEOUT(shown(w, 100, 40) == upperColour(0), 5000);
  // A key the map does not know plays nothing.
  QTest::keyPress(w, Qt::Key_Q);
  EXPECT_EQ(w->heldKeys(), 0);
  w->close();
}

TEST_F(PreviewWindowTest, ShowsTheKeyMapAndStoresAChangedKey) {
  auto* w = open();
  ASSERT_TRUE(w);
  auto* table = child<QTableWidget>(w, "tblKeys");
  ASSERT_EQ(table->rowCount(), 10);
  std::vector<std::string> rows;
  for (int r = 0; r < 10; ++r)
    rows.push_back(table->item(r, 0)->text().toStdString() + "=" +
                   QKeySequence::fromString(table->item(r, 1)->text(), QKeySequence::NativeText)
                       .toString(QKeySequence::PortableText)
                       .toStdString());
  EXPECT_EQ(rows, (std::vector<std::string>{"A=X", "B=Z", "Select=Backspace", "Start=Return",
                                            "Right=Right", "Left=Left", "Up=Up", "Down=Down", "R=S",
                                            "L=A"}));
  table->selectRow(preview::B);
  child<QPushButton>(w, "cmdChangeKey")->click();
  QTest::keyPress(w, Qt::Key_C);
  EXPECT_EQ(ReadINI(home.configDir() / "Selvane.ini", "preview", "b"), "C");
  EXPECT_EQ(table->item(preview::B, 1)->text(), QStringLiteral("C"));
  QTest::keyPress(w, Qt::Key_C);
  EXPECT_EQ(w->heldKeys(), keyBit(preview::B));
  QTest::keyRelease(w, Qt::Key_C);
  w->close();
  // The next window reads the stored map.
  EXPECT_EQ(preview::KeyMap::load(home.configDir() / "Selvane.ini").keyboard[preview::B], "C");
}

TEST_F(PreviewWindowTest, ScalePauseResetAndScreenshot) {
  auto* w = open();
  ASSERT_TRUE(w);
  child<QComboBox>(w, "cboScale")->setCurrentIndex(3);
  EXPECT_EQ(child<QLabel>(w, "picScreen")->size(), QSize(960, 640));
  EXPECT_EQ(ReadINI(home.configDir() / "Selvane.ini", "preview", "scale"), "4");

  QTRY_VERIFY_WITH_TIMEOUT(w->runner().framesRun() > 10, 5000);
  auto* pause = child<QPushButton>(w, "cmdPause");
  pause->click();
  EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
  const long long stopped = w->runner().framesRun();
  QTest::qWait(100);
  EXPECT_EQ(w->runner().framesRun(), stopped);
  child<QPushButton>(w, "cmdReset")->click();
  EXPECT_EQ(w->runner().framesRun(), 0);
  pause->click();
  EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
  QTRY_VERIFY_WITH_TIMEOUT(w->runner().framesRun() > 10, 5000);

  // A name typed without extension gets ".png".
  const fs::path shot = home.root() / "shots" / "menu";
  fs::create_directories(shot.parent_path());
  dialogs.queueFile(shot);
  child<QPushButton>(w, "cmdShot")->click();
  ASSERT_FALSE(dialogs.fileRequests().empty());
  EXPECT_EQ(dialogs.fileRequests().back().initialDir, image.parent_path());
  const QImage png(QString::fromStdString(shot.string() + ".png"), "PNG");
  ASSERT_EQ(png.size(), QSize(240, 160));
  EXPECT_EQ(png.pixel(5, 150) & 0xFFFFFF, lowerColour());
  EXPECT_TRUE(dialogs.messages().empty());
  w->close();
}

TEST_F(PreviewWindowTest, TheSaveFileChangesOnlyWithKeepSave) {
  const std::string blank(65536, '\xFF');
  writeFile(save, blank);
  for (const bool keep : {false, true}) {
    auto* w = open();
    ASSERT_TRUE(w);
    QTest::keyPress(w, Qt::Key_Return);  // Start: the program stores into its SRAM
    QTRY_VERIFY_WITH_TIMEOUT(shown(w, 0, 0) == upperColour(keyBit(preview::Start)), 5000);
    QTest::keyRelease(w, Qt::Key_Return);
    child<QCheckBox>(w, "chkKeepSave")->setChecked(keep);
    child<QPushButton>(w, "cmdClose")->click();
    const Bytes after = ReadWholeFile(save);
    if (!keep) {
      EXPECT_EQ(after, blank);
    } else {
      ASSERT_EQ(after.size(), 65536u);
      EXPECT_EQ(after[kStoredAt], kStoredByte);
    }
  }
}

TEST_F(PreviewWindowTest, OpensFromTheToolsMenuAndAfterABuild) {
  auto* item = get<QAction>("m_preview");
  EXPECT_EQ(item->text(), QStringLiteral("&Preview Image..."));
  dialogs.queueFile(image);
  item->trigger();
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].kind, FileDialogRequest::Open);
  auto* w = window->findChild<ui::FrmPreview*>("FrmPreview");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // With "Preview the image after building" ticked, a build opens the new image;
  // the Tools menu's dialog then starts at it.
  session->options.cPreview = 1;
  window->addFiles({rom("game.nes")}, true);
  const fs::path built = home.root() / "out" / "built.gba";
  fs::create_directories(built.parent_path());
  dialogs.queueFile(built);
  get<QAction>("m_buildv8")->trigger();
  ASSERT_TRUE(fs::exists(built));
  w = window->findChild<ui::FrmPreview*>("FrmPreview");
  ASSERT_TRUE(w) << (dialogs.messages().empty() ? "" : dialogs.messages().back());
  QTRY_VERIFY_WITH_TIMEOUT(shown(w, 0, 159) == lowerColour(), 5000);
  w->close();
  item->trigger();  // cancelled: the queue is empty
  EXPECT_EQ(dialogs.fileRequests().back().initialFile, built);
}

}  // namespace
}  // namespace quarvel::test

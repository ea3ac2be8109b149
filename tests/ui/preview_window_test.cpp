// The preview window on the hand-made test program, offscreen: the screen at
// its scale, the keyboard as the GBA's keys, the buttons, the key map in
// "Selvane.ini", the save kept only on request; and its two ways in from the
// main window.
#include <link.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstring>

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
  // The screen as it paints itself.
  static QImage painted(ui::FrmPreview* w) {
    return child<QWidget>(w, "picScreen")->grab().toImage();
  }
  // The colour shown at a GBA pixel, whatever the scale.
  static uint32_t shown(ui::FrmPreview* w, int x, int y) {
    return painted(w).pixel(x * w->scale(), y * w->scale()) & 0xFFFFFF;
  }
  fs::path image = home.root() / "games" / "game.gba";
  fs::path save = home.root() / "games" / "game.sav";
};

TEST_F(PreviewWindowTest, RunsTheImageAtTwiceItsSizeAndAnswersTheKeys) {
  auto* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(child<QWidget>(w, "picScreen")->size(), QSize(480, 320));
  ASSERT_TRUE(eventually([&] { return shown(w, 0, 159) == lowerColour(); }));
  EXPECT_EQ(shown(w, 0, 0), upperColour(0));
  // Sharp pixels: the two rows of GBA row 79 are the upper colour, those of
  // row 80 the lower one, with nothing blended between.
  const QImage screen = painted(w);
  for (const int y : {158, 159}) EXPECT_EQ(screen.pixel(100, y) & 0xFFFFFF, upperColour(0)) << y;
  for (const int y : {160, 161}) EXPECT_EQ(screen.pixel(100, y) & 0xFFFFFF, lowerColour()) << y;

  QTest::keyPress(w, Qt::Key_X);  // A
  QTest::keyPress(w, Qt::Key_Up);
  EXPECT_EQ(w->heldKeys(), keyBit(preview::A) | keyBit(preview::Up));
  const uint32_t held = upperColour(keyBit(preview::A) | keyBit(preview::Up));
  ASSERT_TRUE(eventually([&] { return shown(w, 100, 40) == held; }));
  QTest::keyRelease(w, Qt::Key_X);
  QTest::keyRelease(w, Qt::Key_Up);
  EXPECT_EQ(w->heldKeys(), 0);
  ASSERT_TRUE(eventually([&] { return shown(w, 100, 40) == upperColour(0); }));
  // A key the map does not know plays nothing.
  QTest::keyPress(w, Qt::Key_Q);
  EXPECT_EQ(w->heldKeys(), 0);
  w->close();
}

// Records the parts of a widget each paint covers.
struct PaintRecorder : QObject {
  std::vector<QRect> rects;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
    return false;
  }
};

TEST_F(PreviewWindowTest, PaintsOnlyTheRowsAFrameChanged) {
  auto* w = open();
  ASSERT_TRUE(w);
  // Drawn whole a few times over.
  ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > 30; }));
  auto* screen = child<QWidget>(w, "picScreen");
  PaintRecorder paints;
  screen->installEventFilter(&paints);
  // The program draws the same screen again and again: nothing to paint.
  const long long from = w->runner().framesRun();
  ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > from + 20; }));
  EXPECT_EQ(paints.rects, std::vector<QRect>{});
  // A key held changes the upper half's colour: that band alone is painted.
  // (Grabbing the screen would paint it whole, so the test waits on the paints.)
  const auto covered = [&] {
    QRect all;
    for (const QRect& r : paints.rects) all |= r;
    return all;
  };
  QTest::keyPress(w, Qt::Key_X);
  ASSERT_TRUE(eventually([&] { return covered() == QRect(0, 0, 480, 160); }));
  QTest::qWait(50);
  QTest::keyRelease(w, Qt::Key_X);
  screen->removeEventFilter(&paints);
  for (const QRect& r : paints.rects)
    EXPECT_TRUE(QRect(0, 0, 480, 160).contains(r)) << r.y() << "+" << r.height();
  w->close();
}

// The screen alone, at whole scales (a copy of a picture of its size) and at a
// size that is none (the painter scales): every pixel shows the GBA pixel under
// it, never a blend.
TEST(GbaScreen, ShowsEachPixelSharpAtAnySize) {
  preview::Frame f;
  f.pixels.resize(240 * 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) f.setPixel(x, y, (x * 1061 + y * 7919) & 0xFFFFFF);
  for (const QSize size : {QSize(240, 160), QSize(480, 320), QSize(720, 480), QSize(960, 640),
                           QSize(1200, 800), QSize(300, 200)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ui::GbaScreen screen(nullptr);
    screen.setFixedSize(size);
    screen.showFrame(f);
    const QImage shown = screen.grab().toImage();
    ASSERT_EQ(shown.size(), size);
    const bool whole = size.width() % 240 == 0;
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        const uint32_t c = shown.pixel(x, y) & 0xFFFFFF;
        const int gx = x * 240 / size.width(), gy = y * 160 / size.height();
        // At a whole scale, exactly the GBA pixel under it; at another size the
        // painter may round to the one beside it.
        const int reach = whole ? 0 : 1;
        bool sharp = false;
        for (int dy = -reach; dy <= reach; ++dy)
          for (int dx = -reach; dx <= reach; ++dx) {
            const int px = std::clamp(gx + dx, 0, 239), py = std::clamp(gy + dy, 0, 159);
            sharp = sharp || c == f.pixel(px, py);
          }
        wrong += !sharp;
      }
    EXPECT_EQ(wrong, 0);
  }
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
  child<QComboBox>(w, "cboScale")->setCurrentIndex(0);
  EXPECT_EQ(child<QWidget>(w, "picScreen")->size(), QSize(240, 160));
  EXPECT_EQ(ReadINI(home.configDir() / "Selvane.ini", "preview", "scale"), "1");

  ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > 10; }));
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
  ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > 10; }));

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

// The run's save reaches the file only when kept: ticked "Keep save", or Yes to
// the question closing asks when the run changed the save. Cancel goes back to
// the game (a careful user who closed by mistake loses nothing) and the next
// close asks again.
TEST_F(PreviewWindowTest, TheSaveFileChangesOnlyWhenKept) {
  const std::string blank(65536, '\xFF');
  const struct {
    const char* what;
    bool tick;
    std::vector<Answer> answers;
    size_t questions;
    bool kept;
  } cases[] = {
      {"Keep save ticked", true, {}, 0, true},
      {"Yes", false, {Answer::Yes}, 1, true},
      {"No", false, {Answer::No}, 1, false},
      {"Cancel, then No", false, {Answer::Cancel, Answer::No}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(save, blank);
    auto* w = open();
    ASSERT_TRUE(w);
    QTest::keyPress(w, Qt::Key_Return);  // Start: the program stores into its SRAM
    ASSERT_TRUE(eventually([&] { return shown(w, 0, 0) == upperColour(keyBit(preview::Start)); }));
    QTest::keyRelease(w, Qt::Key_Return);
    child<QCheckBox>(w, "chkKeepSave")->setChecked(c.tick);
    dialogs.clear();
    for (const Answer a : c.answers) dialogs.queueAnswer(a);
    QPointer<ui::FrmPreview> alive = w;
    child<QPushButton>(w, "cmdClose")->click();
    if (c.answers.size() > 1) {
      ASSERT_TRUE(alive && w->isVisible()) << "Cancel closed the window";
      const long long frames = w->runner().framesRun();
      ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > frames; }));  // playing on
      child<QPushButton>(w, "cmdClose")->click();
    }
    EXPECT_FALSE(alive && alive->isVisible());
    ASSERT_EQ(dialogs.questions().size(), c.questions);
    for (const auto& q : dialogs.questions())
      EXPECT_EQ(q.substr(0, q.find('\n')), "Keep the save this run made?");
    const Bytes after = ReadWholeFile(save);
    ASSERT_EQ(after.size(), 65536u);
    EXPECT_EQ(after[kStoredAt], c.kept ? kStoredByte : '\xFF');
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Closing the program closes the preview first: Cancel to its question keeps
// both open, so the run's save is not lost on the way out.
TEST_F(PreviewWindowTest, CancelToTheSaveQuestionKeepsTheProgramOpen) {
  writeFile(save, std::string(65536, '\xFF'));
  auto* w = open();
  ASSERT_TRUE(w);
  QTest::keyPress(w, Qt::Key_Return);  // Start: the program stores into its SRAM
  ASSERT_TRUE(eventually([&] { return shown(w, 0, 0) == upperColour(keyBit(preview::Start)); }));
  QTest::keyRelease(w, Qt::Key_Return);
  window->show();
  dialogs.clear();
  dialogs.queueAnswer(Answer::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(dialogs.questions().size(), 1u);
  dialogs.queueAnswer(Answer::Yes);
  EXPECT_TRUE(window->close());
  EXPECT_NE(ReadWholeFile(save), std::string(65536, '\xFF'));
}

// Nothing to ask: a run that stored nothing, and a run of a temporary image,
// whose save goes with it.
TEST_F(PreviewWindowTest, ClosesWithoutAQuestionWhenThereIsNoSaveToKeep) {
  const std::string blank(65536, '\xFF');
  writeFile(save, blank);
  auto* w = open();
  ASSERT_TRUE(w);
  const long long frames = w->runner().framesRun();
  ASSERT_TRUE(eventually([&] { return w->runner().framesRun() > frames + 10; }));
  child<QPushButton>(w, "cmdClose")->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(dialogs.questions(), std::vector<std::string>{});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  w = open();
  ASSERT_TRUE(w);
  auto* keep = child<QCheckBox>(w, "chkKeepSave");
  keep->setChecked(true);
  w->setThrowawaySave(true);
  EXPECT_TRUE(w->throwawaySave());
  EXPECT_FALSE(keep->isChecked());
  EXPECT_FALSE(keep->isEnabled());
  QTest::keyPress(w, Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return w->runner().saveChanged(); }));
  QTest::keyRelease(w, Qt::Key_Return);
  child<QPushButton>(w, "cmdClose")->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(dialogs.questions(), std::vector<std::string>{});
  EXPECT_EQ(ReadWholeFile(save), blank);
}

// The scales offered are those whose window fits the available part of the
// screen it is on; a scale chosen on a larger screen is lowered, not forgotten.
TEST_F(PreviewWindowTest, OffersTheScalesThatFitItsScreen) {
  WriteINI(home.configDir() / "Selvane.ini", "preview", "scale", "4");
  auto* w = open();
  ASSERT_TRUE(w);
  const auto screenName = [w] { return w->screen()->name(); };
  const auto fits = [w] { return w->screen()->availableGeometry().contains(w->frameGeometry()); };
  EXPECT_EQ(screenName(), QStringLiteral("Desk"));  // 800x800
  EXPECT_EQ(w->mostScale(), 2);
  EXPECT_EQ(child<QComboBox>(w, "cboScale")->count(), 2);
  EXPECT_EQ(w->scale(), 2);
  EXPECT_TRUE(fits());
  EXPECT_EQ(ReadINI(home.configDir() / "Selvane.ini", "preview", "scale"), "4");

  w->move(1000, 100);
  ASSERT_TRUE(eventually([&] { return screenName() == QStringLiteral("Wide"); }));  // 1920x1200
  EXPECT_EQ(w->mostScale(), 4);
  EXPECT_EQ(w->scale(), 2);
  child<QComboBox>(w, "cboScale")->setCurrentIndex(3);
  EXPECT_EQ(child<QWidget>(w, "picScreen")->size(), QSize(960, 640));
  ASSERT_TRUE(eventually([&] { return fits(); }));

  w->move(0, 800);
  ASSERT_TRUE(eventually(
      [&] { return screenName() == QStringLiteral("Small"); }));  // 400x300: not even 1x fits
  EXPECT_EQ(w->mostScale(), 1);
  EXPECT_EQ(w->scale(), 1);
  w->close();
}

// Closed on a screen, the window opens there again where it stood, at its
// scale, if that place still lies on the screen.
TEST_F(PreviewWindowTest, OpensWhereItStoodOnItsScreen) {
  const fs::path selvane = home.configDir() / "Selvane.ini";
  window->move(900, 100);  // the main window on the wide screen
  auto* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->screen()->name(), QStringLiteral("Wide"));
  w->move(1000, 150);
  child<QComboBox>(w, "cboScale")->setCurrentIndex(2);
  w->close();
  EXPECT_EQ(ReadINI(selvane, "preview", "place.Wide.1920x1200"), "200,150,3");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pos(), QPoint(1000, 150));
  EXPECT_EQ(w->scale(), 3);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A place past the screen's edge (the screen was smaller, or the window larger)
  // is not used: the window opens wholly on the screen.
  WriteINI(selvane, "preview", "place.Wide.1920x1200", "1500,1000,3");
  w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->screen()->name(), QStringLiteral("Wide"));
  EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
  EXPECT_NE(w->pos(), QPoint(2300, 1000));
  w->close();
}

// The names of the shared objects loaded into this process that hold `part`.
std::vector<std::string> loaded(const char* part) {
  struct Search {
    const char* part;
    std::vector<std::string> found;
  } search{part, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
          s->found.emplace_back(info->dlpi_name);
        return 0;
      },
      &search);
  return search.found;
}

// Starting the program costs nothing of the emulator: its module, and libmgba
// with it, load when the first preview opens.
TEST_F(PreviewWindowTest, TheEmulatorLoadsWithTheFirstPreview) {
  if (!loaded("libquarvel-preview").empty())
    GTEST_SKIP() << "an earlier test in this process opened a preview";
  window->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(loaded("libquarvel-preview"), std::vector<std::string>{});
  EXPECT_EQ(loaded("libmgba"), std::vector<std::string>{});
  auto* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(loaded("libquarvel-preview").size(), 1u);
  EXPECT_EQ(loaded("libmgba").size(), 1u);
  w->close();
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
  ASSERT_TRUE(eventually([&] { return shown(w, 0, 159) == lowerColour(); }));
  w->close();
  item->trigger();  // cancelled: the queue is empty
  EXPECT_EQ(dialogs.fileRequests().back().initialFile, built);
}

}  // namespace
}  // namespace quarvel::test

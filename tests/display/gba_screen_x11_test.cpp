// The preview's screen on a real X server: what the server shows in the
// screen's window, read back from the server, is each frame exactly, however
// fast the frames come, after the window is uncovered, at another scale, and
// when the server cannot share memory.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <random>

#include "display_env.h"
#include "preview/frame.h"
#include "ui/GbaScreen.h"

namespace quarvel::test {
namespace {

using preview::Frame;

Frame patterned(uint32_t seed) {
  Frame f;
  f.pixels.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) f.setPixel(x, y, (x * 1061 + y * 7919 + seed) & 0xFFFFFF);
  return f;
}

// Rows [top, bottom) of `f` painted in one colour.
void paintRows(Frame& f, int top, int bottom, uint32_t rgb) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < f.width; ++x) f.setPixel(x, y, rgb);
}

// The GBA pixels `f` wrongly shown in `shown`, at k device pixels each.
int wrongPixels(const QImage& shown, const Frame& f, int k) {
  if (shown.size() != QSize(f.width * k, f.height * k)) return f.width * f.height;
  int wrong = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      bool same = true;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx)
          same = same && (shown.pixel(x * k + dx, y * k + dy) & 0xFFFFFF) == f.pixel(x, y);
      wrong += !same;
    }
  return wrong;
}

class ScreenOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!noDisplay().empty()) GTEST_SKIP() << noDisplay();
    window_.setWindowTitle(QStringLiteral("screen"));
    screen_ = new ui::GbaScreen(&window_);
    screen_->setFixedSize(480, 320);
    window_.resize(480, 320);
    screen_->showFrame(first_);  // before it is shown, as the preview window does
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // What the server holds in the screen's window, as another program would see it.
  QImage onServer() const {
    return QGuiApplication::primaryScreen()
        ->grabWindow(screen_->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Whether the server comes to show `f` at k pixels each, within a few seconds.
  ::testing::AssertionResult shows(const Frame& f, int k) {
    int wrong = 0;
    const bool ok = QTest::qWaitFor(
        [&] {
          wrong = wrongPixels(onServer(), f, k);
          return wrong == 0;
        },
        3000);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " GBA pixels still wrong";
  }

  QWidget window_;
  ui::GbaScreen* screen_ = nullptr;
  Frame first_ = patterned(0);
};

TEST_F(ScreenOnX, PresentsItselfAndShowsEveryFrameExactly) {
  if (noSharedMemory()) GTEST_SKIP() << "for a server with shared memory";
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->presentsItself(); }, 2000));
  EXPECT_TRUE(shows(first_, 2));
  // Frames in quick succession, each changing other rows, so that the two
  // buffers take turns and each must catch up with the rows it missed.
  std::mt19937 random(7);
  Frame f = first_;
  for (int burst = 0; burst < 6; ++burst) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    for (int i = 0; i < 25; ++i) {
      const int top = static_cast<int>(random() % 160);
      const int bottom = top + 1 + static_cast<int>(random() % (i % 5 == 0 ? 160 - top : 12));
      paintRows(f, top, std::min(bottom, 160), random() & 0xFFFFFF);
      screen_->showFrame(f);
    }
    EXPECT_TRUE(shows(f, 2));
  }
  // Uncovered, the window shows the whole picture again from the buffer drawn
  // last: a row left stale in it would show now.
  QWidget cover;
  cover.setGeometry(window_.geometry());
  cover.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  cover.hide();
  EXPECT_TRUE(shows(f, 2));
  window_.hide();
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  EXPECT_TRUE(shows(f, 2));
  // A frame that changes nothing sends nothing and loses nothing.
  screen_->showFrame(f);
  EXPECT_TRUE(shows(f, 2));
  EXPECT_TRUE(screen_->presentsItself());
}

TEST_F(ScreenOnX, AnotherScaleIsPresentedAtItsSize) {
  for (const int k : {3, 1, 4, 2}) {
    SCOPED_TRACE("scale " + std::to_string(k));
    screen_->setFixedSize(240 * k, 160 * k);
    window_.resize(240 * k, 160 * k);
    Frame f = patterned(static_cast<uint32_t>(k));
    paintRows(f, 10 * k, 20 * k, 0x123456);
    screen_->showFrame(f);
    EXPECT_TRUE(shows(f, k));
    EXPECT_EQ(screen_->presentsItself(), !noSharedMemory());
  }
}

TEST_F(ScreenOnX, RenderedElsewhereItDrawsTheFrame) {
  // Grabbing the widget renders it into a picture, not through the server.
  Frame f = first_;
  paintRows(f, 40, 60, 0xABCDEF);
  screen_->showFrame(f);
  EXPECT_EQ(wrongPixels(screen_->grab().toImage().convertToFormat(QImage::Format_RGB32), f, 2), 0);
}

// A display over the network shares no memory with us: Qt paints the screen.
TEST_F(ScreenOnX, WithoutSharedMemoryQtPaintsIt) {
  if (!noSharedMemory())
    GTEST_SKIP() << "needs a server without shared memory (its own test entry starts one)";
  Frame f = first_;
  paintRows(f, 0, 5, 0xFF0000);
  screen_->showFrame(f);
  EXPECT_TRUE(shows(f, 2));
  EXPECT_FALSE(screen_->presentsItself());
}

}  // namespace
}  // namespace quarvel::test

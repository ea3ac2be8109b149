#include "ui/GbaScreen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarvel::ui {
namespace {

// One row of pixels, each repeated K times; K known to the compiler, so that
// the loop becomes a few wide stores per pixel.
template <int K>
void widen(uint32_t* to, const uint32_t* from, int width) {
  for (int x = 0; x < width; ++x)
    for (int r = 0; r < K; ++r) to[x * K + r] = from[x];
}

}  // namespace

GbaScreen::GbaScreen(QWidget* parent) : QWidget(parent) {
  // The picture covers every pixel: nothing beneath needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int GbaScreen::wholeFactor(int frameWidth, int frameHeight) const {
  const double ratio = devicePixelRatioF();
  if (ratio != 1.0) return 0;  // the painter maps device pixels itself
  if (width() % frameWidth != 0 || height() % frameHeight != 0) return 0;
  const int k = width() / frameWidth;
  return k > 0 && height() / frameHeight == k ? k : 0;
}

void GbaScreen::drawRows(uint32_t* to, size_t stride, int first, int last) const {
  // The frame's words are the 0xFFRRGGBB pixels of QImage::Format_RGB32.
  const int w = frameWidth_;
  const int k = std::max(factor_, 1);
  const size_t rowBytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(k);
  for (int y = first; y <= last; ++y) {
    const uint32_t* from = &last_[static_cast<size_t>(y) * static_cast<size_t>(w)];
    uint32_t* row = to + static_cast<size_t>(y) * static_cast<size_t>(k) * stride;
    switch (k) {
      case 1:
        std::memcpy(row, from, static_cast<size_t>(w) * 4);
        break;
      case 2:
        widen<2>(row, from, w);
        break;
      case 3:
        widen<3>(row, from, w);
        break;
      case 4:
        widen<4>(row, from, w);
        break;
      default:
        for (int x = 0; x < w; ++x) std::fill_n(row + static_cast<ptrdiff_t>(x) * k, k, from[x]);
    }
    for (int r = 1; r < k; ++r) std::memcpy(row + static_cast<size_t>(r) * stride, row, rowBytes);
  }
}

void GbaScreen::drawPictureRows(int first, int last) {
  drawRows(reinterpret_cast<uint32_t*>(picture_.bits()),
           static_cast<size_t>(picture_.bytesPerLine()) / 4, first, last);
}

bool GbaScreen::presentItself() {
  if (presenter_ && presenter_->width() == width() && presenter_->height() == height()) return true;
  stopPresenting();
  // Only once the window is on its way to the screen: its native window is made then anyway.
  if (presenterRefused_ || !isVisible() || factor_ <= 0) return false;
  if (!ShmPresenter::mayPresentHere()) {
    presenterRefused_ = true;  // made native elsewhere, the screen would gain nothing
    return false;
  }
  // The screen alone becomes a native window, not the controls beside it.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  presenter_ = ShmPresenter::open(winId(), width(), height());
  if (!presenter_) {
    presenterRefused_ = true;  // the server will not share memory with us
    return false;
  }
  setAttribute(Qt::WA_PaintOnScreen);
  picture_ = QImage();
  return true;
}

void GbaScreen::stopPresenting() {
  if (!presenter_) return;
  presenter_.reset();
  setAttribute(Qt::WA_PaintOnScreen, false);
}

bool GbaScreen::presentRows(int first, int last) {
  const int k = factor_;
  const auto c = presenter_->canvas(first * k, (last + 1) * k);
  if (!c) {  // the connection to the server was lost
    stopPresenting();
    presenterRefused_ = true;
    return false;
  }
  // With them, the rows this buffer missed while the other one was shown.
  if (c->drawTop < c->drawBottom)
    drawRows(c->pixels, static_cast<size_t>(presenter_->width()), c->drawTop / k,
             (c->drawBottom + k - 1) / k - 1);
  presenter_->show(first * k, (last + 1) * k);
  return true;
}

void GbaScreen::redrawAll() {
  if (presentItself() && presentRows(0, frameHeight_ - 1)) return;
  const int k = std::max(factor_, 1);
  picture_ = QImage(frameWidth_ * k, frameHeight_ * k, QImage::Format_RGB32);
  drawPictureRows(0, frameHeight_ - 1);
  update();
}

void GbaScreen::showFrame(const preview::Frame& f) {
  if (f.width <= 0 || f.height <= 0 ||
      f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
    return;
  const int factor = wholeFactor(f.width, f.height);
  if (f.width != frameWidth_ || f.height != frameHeight_ || factor != factor_ ||
      (picture_.isNull() && !presenter_)) {
    frameWidth_ = f.width;
    frameHeight_ = f.height;
    factor_ = factor;
    last_ = f.pixels;
    redrawAll();
    return;
  }
  const size_t w = static_cast<size_t>(f.width);
  int first = -1, last = -1;
  for (int y = 0; y < f.height; ++y) {
    uint32_t* kept = &last_[static_cast<size_t>(y) * w];
    const uint32_t* row = &f.pixels[static_cast<size_t>(y) * w];
    if (std::memcmp(kept, row, w * 4) == 0) continue;
    std::memcpy(kept, row, w * 4);
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return;
  if (presenter_) {
    if (!presentRows(first, last)) redrawAll();
    return;
  }
  drawPictureRows(first, last);
  // The changed rows' band, in the widget's pixels.
  const int top = first * height() / f.height;
  const int bottom = ((last + 1) * height() + f.height - 1) / f.height;
  update(0, top, width(), bottom - top);
}

QPaintEngine* GbaScreen::paintEngine() const {
  return presenter_ ? nullptr : QWidget::paintEngine();
}

bool GbaScreen::event(QEvent* e) {
  // Shown, the screen may take over its own presenting; given a new native window
  // (moved to another screen, say), it presents afresh.
  const bool takeOver = e->type() == QEvent::Show && !presenter_ && !presenterRefused_ &&
                        factor_ > 0 && !last_.empty();
  const bool renewed = e->type() == QEvent::WinIdChange && presenter_;
  if (renewed) stopPresenting();
  if (takeOver || renewed)
    QMetaObject::invokeMethod(
        this, [this] { redrawAll(); }, Qt::QueuedConnection);
  return QWidget::event(e);
}

void GbaScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (last_.empty()) return;
  factor_ = wholeFactor(frameWidth_, frameHeight_);
  redrawAll();  // at the new size
}

void GbaScreen::paintEvent(QPaintEvent*) {
  if (presenter_ && !redirected(nullptr)) {
    presenter_->showAgain();  // uncovered
    return;
  }
  QPainter p(this);
  if (presenter_) {
    // Rendered somewhere else than the screen (a grab): from the frame, scaled.
    const QImage frame(reinterpret_cast<const uchar*>(last_.data()), frameWidth_, frameHeight_,
                       QImage::Format_RGB32);
    p.drawImage(rect(), frame);
    return;
  }
  if (picture_.isNull()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  if (factor_ > 0) {
    // Already at the screen's size: a copy of the band being repainted.
    p.drawImage(0, 0, picture_);
  } else {
    // Without smooth transformation (the painter's default) scaling repeats pixels.
    p.drawImage(rect(), picture_);
  }
}

}  // namespace quarvel::ui

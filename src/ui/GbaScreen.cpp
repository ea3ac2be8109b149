#include "ui/GbaScreen.h"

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

void GbaScreen::drawRows(int first, int last) {
  // The frame's words are the 0xFFRRGGBB pixels of QImage::Format_RGB32.
  const int w = frameWidth_;
  const int k = std::max(factor_, 1);
  for (int y = first; y <= last; ++y) {
    const uint32_t* from = &last_[static_cast<size_t>(y) * static_cast<size_t>(w)];
    auto* to = reinterpret_cast<uint32_t*>(picture_.scanLine(y * k));
    switch (k) {
      case 1:
        std::memcpy(to, from, static_cast<size_t>(w) * 4);
        break;
      case 2:
        widen<2>(to, from, w);
        break;
      case 3:
        widen<3>(to, from, w);
        break;
      case 4:
        widen<4>(to, from, w);
        break;
      default:
        for (int x = 0; x < w; ++x) std::fill_n(to + static_cast<ptrdiff_t>(x) * k, k, from[x]);
    }
    for (int r = 1; r < k; ++r)
      std::memcpy(picture_.scanLine(y * k + r), to, static_cast<size_t>(w) * 4 * k);
  }
}

void GbaScreen::showFrame(const preview::Frame& f) {
  if (f.width <= 0 || f.height <= 0 ||
      f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
    return;
  const int factor = wholeFactor(f.width, f.height);
  const bool all =
      f.width != frameWidth_ || f.height != frameHeight_ || factor != factor_ || picture_.isNull();
  if (all) {
    frameWidth_ = f.width;
    frameHeight_ = f.height;
    factor_ = factor;
    const int k = std::max(factor, 1);
    picture_ = QImage(f.width * k, f.height * k, QImage::Format_RGB32);
    last_ = f.pixels;
    drawRows(0, f.height - 1);
    update();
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
  drawRows(first, last);
  // The changed rows' band, in the widget's pixels.
  const int top = first * height() / f.height;
  const int bottom = ((last + 1) * height() + f.height - 1) / f.height;
  update(0, top, width(), bottom - top);
}

void GbaScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!last_.empty()) {
    preview::Frame kept;
    kept.width = frameWidth_;
    kept.height = frameHeight_;
    kept.pixels = last_;
    frameWidth_ = 0;  // drawn afresh at the new size
    showFrame(kept);
  }
}

void GbaScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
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

/*
 * Keeps a clamped red level and strip width, and paints the strip from them beneath a frame.
 */
#include "ui/CartUsageBar.h"

#include <QPainter>
#include <algorithm>

namespace quarvel::ui {

CartUsageBar::CartUsageBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));  // a box's white, or a dark one's
  setPalette(p);
}

void CartUsageBar::setFill(int red, int width) {
  red_ = std::clamp(red, 0, 255);
  width_ = std::max(width, 0);
  update();
}

void CartUsageBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Cut to the box here, not in setFill, so a widened box shows more.
  if (width_ > 0) p.fillRect(QRect(0, 0, std::min(width_, width()), height()), fillColor());
  p.setPen(palette().color(QPalette::Mid));
  // The outline reaches one pixel past its rectangle; unshrunk, its right and bottom edges would
  // be clipped.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace quarvel::ui

// The cart-usage box pCart: a red strip from the left edge whose width and red
// intensity the totals compute.
#pragma once

#include <QColor>
#include <QWidget>

namespace quarvel::ui {

class CartUsageBar : public QWidget {
  Q_OBJECT
 public:
  explicit CartUsageBar(QWidget* parent = nullptr);

  // red 0-255, width in pixels (wider than the box is drawn as the full box).
  void setFill(int red, int width);
  void clearFill() { setFill(0, 0); }

  int fillWidth() const { return width_; }
  QColor fillColor() const { return QColor(red_, 0, 0); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int red_ = 0;
  int width_ = 0;
};

}  // namespace quarvel::ui

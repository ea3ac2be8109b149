// The preview's screen: the run's last frame at a whole-number scale, each GBA
// pixel a sharp square. Each new frame is compared with the last one row by
// row, and only the rows it changed are copied into the picture the screen
// paints, and painted again. At a whole number of device pixels per GBA pixel
// the picture is kept at the screen's own size, so painting it is a plain copy;
// otherwise it is kept at the frame's size and the painter scales it.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "preview/frame.h"

namespace quarvel::ui {

class GbaScreen : public QWidget {
 public:
  explicit GbaScreen(QWidget* parent);
  // Takes the picture of `frame` and repaints what changed.
  void showFrame(const preview::Frame& frame);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Device pixels per GBA pixel when that is a whole number the same both ways, else 0.
  int wholeFactor(int frameWidth, int frameHeight) const;
  void drawRows(int first, int last);

  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<uint32_t> last_;  // the frame shown, 0xFFRRGGBB
  int factor_ = 0;              // the picture's pixels per GBA pixel, 0: the painter scales
  QImage picture_;
};

}  // namespace quarvel::ui

// The preview's screen: the run's last frame at a whole-number scale, each GBA
// pixel a sharp square. Each new frame is compared with the last one row by
// row, and only the rows it changed are copied into the picture the screen
// paints, and painted again. At a whole number of device pixels per GBA pixel
// the picture is kept at the screen's own size, so painting it is a plain copy;
// otherwise it is kept at the frame's size and the painter scales it.
//
// On X, at a whole number of pixels, the screen is a native window of its own
// and the rows are drawn straight into the memory the X server shows them from
// (ShmPresenter); Qt paints it only when it renders the screen elsewhere.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "preview/frame.h"
#include "ui/ShmPresenter.h"

namespace quarvel::ui {

class GbaScreen : public QWidget {
 public:
  explicit GbaScreen(QWidget* parent);
  // Takes the picture of `frame` and repaints what changed.
  void showFrame(const preview::Frame& frame);
  // Whether the pictures go to the X server past Qt's painting.
  bool presentsItself() const { return presenter_ != nullptr; }

  QPaintEngine* paintEngine() const override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Device pixels per GBA pixel when that is a whole number the same both ways, else 0.
  int wholeFactor(int frameWidth, int frameHeight) const;
  // Frame rows first..last, widened by factor_, into rows of `stride` words at `to`.
  void drawRows(uint32_t* to, size_t stride, int first, int last) const;
  void drawPictureRows(int first, int last);
  // Starts presenting the screen itself if it can; false leaves it to Qt.
  bool presentItself();
  // Frame rows first..last drawn and shown by the presenter; false, and the
  // presenter gone, when the connection to the server was lost.
  bool presentRows(int first, int last);
  void stopPresenting();
  // The whole frame drawn afresh, as after a change of size.
  void redrawAll();

  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<uint32_t> last_;  // the frame shown, 0xFFRRGGBB
  int factor_ = 0;              // the picture's pixels per GBA pixel, 0: the painter scales
  QImage picture_;              // what Qt paints, when the screen does not present itself
  std::unique_ptr<ShmPresenter> presenter_;
  bool presenterRefused_ = false;  // not on X, or the server cannot share memory with us
};

}  // namespace quarvel::ui

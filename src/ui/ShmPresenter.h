// Pictures put straight into a native X window through shared memory, past
// Qt's backing store. The picture is drawn once, where the X server reads it,
// and shown with one request that nobody waits for. Qt's own way copies it into
// the backing store first and, before painting where it painted last, waits for
// a round trip to the server; at 60 pictures a second that is most of what the
// preview costs beyond the emulation.
//
// Two buffers take turns: a picture is drawn into one the server has finished
// reading, so a frame is never torn and drawing seldom waits. Each buffer knows
// which of its rows are older than the picture shown, so a new picture redraws
// only the rows that changed since that buffer was last drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace quarvel::ui {

class ShmPresenter {
 public:
  // Where the next picture is drawn: `pixels` holds width() x height() words,
  // 0x..RRGGBB, row after row; rows [drawTop, drawBottom) must be drawn.
  struct Canvas {
    uint32_t* pixels;
    int drawTop, drawBottom;
  };

  // For the native window `window` on the application's X display, at
  // width x height pixels. Null when the program is not on X, when the server
  // cannot share memory with it (a display over the network), or when the
  // window's pixels are not 32-bit xRGB.
  static std::unique_ptr<ShmPresenter> open(unsigned long window, int width, int height);
  // Whether open() may succeed at all: the program runs on X and was built to present there.
  static bool mayPresentHere();
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // The buffer for a picture whose rows [top, bottom) differ from the one shown;
  // nullopt once the connection to the server is lost.
  std::optional<Canvas> canvas(int top, int bottom);
  // Shows rows [top, bottom) of the picture drawn into the last canvas.
  void show(int top, int bottom);
  // Shows that whole picture again, as when the window was uncovered.
  void showAgain();

 private:
  struct Connection;
  struct Buffer {                       // its memory is the connection's, by the same index
    bool busy = false;                  // the server may still read it
    uint32_t shown = 0;                 // the request that last showed it
    int staleTop = 0, staleBottom = 0;  // rows older than the picture shown
  };

  ShmPresenter(std::unique_ptr<Connection> connection, int width, int height);
  void settle(const void* event);  // notes a buffer the server has finished with
  void collect();                  // settles every event that has arrived
  bool waitFor(const Buffer& b);

  std::unique_ptr<Connection> x_;
  int width_, height_;
  Buffer buffers_[2];
  int drawn_ = -1;  // the buffer of the last canvas
  bool lost_ = false;
};

}  // namespace quarvel::ui

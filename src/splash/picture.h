// Plain pixels, as the front ends hand decoded pictures to the converter, and
// the arithmetic between pictures, the 240x160 canvas and RAW words.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "splash/raw.h"

namespace quarvel::splash {

// Rows from the top, pixels from the left; pixels.size() == width * height.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;

  // The size stored in the file, when the decoder handed a smaller picture
  // (0: the picture has it).
  int fileWidth = 0;
  int fileHeight = 0;

  Picture() = default;
  Picture(int w, int h, ColorRef fill = 0)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  ColorRef at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  ColorRef& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool valid() const {
    return width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height);
  }
};

// Beyond this a few hundred kilobytes of compressed picture could ask for
// gigabytes of pixels; no splash source needs more.
constexpr long long kMaxPicturePixels = 100'000'000;

// What the converter needs of the decoder. A picture to be stretched may come
// smaller than stored, as long as it keeps `minWidth` x `minHeight` pixels;
// an unstretched one must keep its own size, since its pixels are used as they are.
// A decoder that cannot shrink a picture while decoding it may instead hand
// the finished canvas of a stretched picture (stretched row by row as the rows
// come, see CanvasStretcher), or, with `cornerOnly`, just the picture's top-left
// part that an unscaled canvas shows; fileWidth and fileHeight then give the
// picture's own size. Either way the canvas comes out as from the whole picture.
struct DecodeRequest {
  bool mayShrink = false;
  int minWidth = 0;
  int minHeight = 0;
  bool cornerOnly = false;
};
// The request for a picture that will be stretched onto the canvas: several
// source pixels for each canvas pixel, so the mean stays smooth.
DecodeRequest stretchRequest();
// The request for a picture drawn unscaled: only its top-left 240x160 is used.
DecodeRequest cornerRequest();

// The most memory a decoder may take for a picture it has to hold whole (a
// format it cannot decode shrunk, clipped or row by row): a picture that would
// need more is refused from its header, so a conversion stays within a few
// hundred megabytes whatever size a small file claims.
constexpr long long kDecodeBudget = 128LL << 20;
// The refusal of a picture that would need `bytes` to decode whole, more than
// kDecodeBudget; names its size and the limit.
std::string tooLargeToDecodeReason(long long width, long long height, long long bytes,
                                   const std::string& kind);

// A picture the decoder refuses for a reason the failure message adds.
class PictureRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The refusal of a picture of more than kMaxPicturePixels, naming its size.
std::string tooManyPixelsReason(long long width, long long height);

// The 240x160 canvas with the picture drawn on black. Stretched, the whole
// picture fills the whole canvas, width and height scaled independently (each
// canvas pixel the area-weighted mean of the source pixels it covers, so a
// picture of exactly 240x160 comes out unchanged). Unstretched, the picture
// sits unscaled at the top-left corner, cut at column 239 and row 159.
Picture placeOnCanvas(const Picture& source, bool stretch);

// The stretched canvas of a picture fed one row at a time, from the top, so that
// a decoder need not hold the picture whole: the same canvas as placeOnCanvas
// stretching the whole picture gives.
class CanvasStretcher {
 public:
  CanvasStretcher(int width, int height);
  // The next row: `width` pixels.
  void addRow(const ColorRef* row);
  int rowsAdded() const { return next_; }
  // The canvas, once every row has been added.
  Picture canvas() const;

 private:
  struct Span {
    int first = 0;
    std::vector<uint32_t> weights;
  };
  static std::vector<Span> spans(int from, int to);

  int width_;
  int height_;
  int next_ = 0;
  std::vector<Span> cols_;
  std::vector<uint64_t> across_;  // one source row summed into the canvas columns
  std::vector<uint64_t> sums_;    // every canvas pixel's weighted sums, red, green, blue
};

// The RAW words of a 240x160 canvas, row by row. After each row y other than
// row 0, afterRow gets the percentage done: the whole part of y / 159 x 100.
std::vector<uint16_t> canvasToWords(const Picture& canvas,
                                    const std::function<void(int percent)>& afterRow = {});

// The 240x160 picture that RAW words show; word n is column n mod 240 of row n / 240.
Picture wordsToPicture(const std::vector<uint16_t>& words);

}  // namespace quarvel::splash

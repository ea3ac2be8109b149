// Plain pixels, as the front ends hand decoded pictures to the converter, and
// the arithmetic between pictures, the 240x160 canvas and RAW words.
#pragma once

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
struct DecodeRequest {
  bool mayShrink = false;
  int minWidth = 0;
  int minHeight = 0;
};
// The request for a picture that will be stretched onto the canvas: several
// source pixels for each canvas pixel, so the mean stays smooth.
DecodeRequest stretchRequest();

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

// The RAW words of a 240x160 canvas, row by row. After each row y other than
// row 0, afterRow gets the percentage done: the whole part of y / 159 x 100.
std::vector<uint16_t> canvasToWords(const Picture& canvas,
                                    const std::function<void(int percent)>& afterRow = {});

// The 240x160 picture that RAW words show; word n is column n mod 240 of row n / 240.
Picture wordsToPicture(const std::vector<uint16_t>& words);

}  // namespace quarvel::splash

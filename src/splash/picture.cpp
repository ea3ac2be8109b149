/*
 * Draws a decoded picture on the 240x160 canvas, scaled or cropped, and converts between the
 * canvas and RAW words. placeOnCanvas picks the way of drawing; to stretch, it feeds the rows from
 * the top to a CanvasStretcher, which keeps weighted sums and divides them only when the canvas is
 * asked for. The weights are whole numbers, so nothing is rounded before that one division.
 * canvasToWords takes the finished canvas, and wordsToPicture goes back from words to pixels.
 */
#include "splash/picture.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace quarvel::splash {
namespace {

Picture stretched(const Picture& src) {
  CanvasStretcher stretcher(src.width, src.height);
  for (int y = 0; y < src.height; ++y) stretcher.addRow(&src.pixels[size_t(y) * size_t(src.width)]);
  return stretcher.canvas();
}

Picture unscaled(const Picture& src) {
  // The canvas starts black and stays so where the picture does not reach: a 300x100 picture fills
  // rows 0-99 and leaves rows 100-159 black.
  Picture canvas(kWidth, kHeight);
  const int w = std::min(src.width, kWidth);
  const int h = std::min(src.height, kHeight);
  // The mask clears bits 24-31, which carry no colour; rgb() leaves them clear on a stretched
  // canvas too.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) canvas.at(x, y) = src.at(x, y) & 0xFFFFFF;
  return canvas;
}

}  // namespace

// How much of each source pixel one canvas pixel covers along one axis. In
// units of 1/to of a source pixel: canvas pixel d spans [d * from, (d + 1) * from),
// source pixel s spans [s * to, (s + 1) * to), so every weight is a whole
// number and the weights of one canvas pixel add up to `from`.
std::vector<CanvasStretcher::Span> CanvasStretcher::spans(int from, int to) {
  std::vector<Span> out(static_cast<size_t>(to));
  for (int d = 0; d < to; ++d) {
    const uint64_t lo = uint64_t(d) * uint64_t(from);
    const uint64_t hi = lo + uint64_t(from);
    Span& sp = out[size_t(d)];
    // With 100 source pixels, canvas pixel 2 spans 200 to 300: first is 0, source pixel 0 weighs
    // 240 - 200 = 40 and source pixel 1 weighs 300 - 240 = 60, together 100.
    sp.first = int(lo / uint64_t(to));
    for (uint64_t s = uint64_t(sp.first); s * uint64_t(to) < hi; ++s) {
      const uint64_t a = std::max(lo, s * uint64_t(to));
      const uint64_t b = std::min(hi, (s + 1) * uint64_t(to));
      sp.weights.push_back(uint32_t(b - a));
    }
  }
  return out;
}

CanvasStretcher::CanvasStretcher(int width, int height)
    : width_(width),
      height_(height),
      cols_(spans(width, kWidth)),
      across_(size_t(kWidth) * 3),
      sums_(size_t(kPixels) * 3) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("empty picture");
}

// The row is summed across into the canvas columns first, and that one result is then added to
// each canvas row it overlaps, so the work across is done once per source row.
void CanvasStretcher::addRow(const ColorRef* row) {
  if (next_ >= height_) throw std::logic_error("more rows than the picture has");
  const int sy = next_++;
  for (int dx = 0; dx < kWidth; ++dx) {
    const Span& cs = cols_[size_t(dx)];
    uint64_t r = 0, g = 0, b = 0;
    for (size_t j = 0; j < cs.weights.size(); ++j) {
      const ColorRef c = row[cs.first + int(j)];
      r += redOf(c) * uint64_t(cs.weights[j]);
      g += greenOf(c) * uint64_t(cs.weights[j]);
      b += blueOf(c) * uint64_t(cs.weights[j]);
    }
    // Assigned, not added: across_ is reused and must not carry over the previous row, while sums_
    // accumulates.
    across_[size_t(dx) * 3] = r;
    across_[size_t(dx) * 3 + 1] = g;
    across_[size_t(dx) * 3 + 2] = b;
  }
  // The canvas rows this source row overlaps, in the units of spans().
  const uint64_t from = uint64_t(height_), to = uint64_t(kHeight);
  const uint64_t lo = uint64_t(sy) * to, hi = lo + to;
  // With 100 source rows, row 1 spans 160 to 320 and adds to canvas rows 1, 2 and 3 with weights
  // 40, 100 and 20.
  for (uint64_t dy = lo / from; dy < to && dy * from < hi; ++dy) {
    const uint64_t weight = std::min(hi, (dy + 1) * from) - std::max(lo, dy * from);
    uint64_t* sum = &sums_[size_t(dy) * size_t(kWidth) * 3];
    for (size_t i = 0; i < across_.size(); ++i) sum[i] += across_[i] * weight;
  }
}

Picture CanvasStretcher::canvas() const {
  if (next_ != height_) throw std::logic_error("the picture's rows are not all there");
  // The weights of a canvas pixel add up to the width across and to the height down, so their
  // products add up to width * height.
  const uint64_t total = uint64_t(width_) * uint64_t(height_);
  Picture canvas(kWidth, kHeight);
  for (size_t n = 0; n < size_t(kPixels); ++n) {
    // Adding half the total rounds to the nearest value; a sum of 255 * total still gives 255, so
    // the cast cannot wrap.
    auto mean = [&](size_t ch) { return uint8_t((sums_[n * 3 + ch] + total / 2) / total); };
    canvas.pixels[n] = rgb(mean(0), mean(1), mean(2));
  }
  return canvas;
}

DecodeRequest stretchRequest() { return {true, 4 * kWidth, 4 * kHeight, false}; }
DecodeRequest cornerRequest() { return {false, 0, 0, true}; }

// The need is rounded up to whole MiB, so one byte over the 128 MiB budget reads as 129.
std::string tooLargeToDecodeReason(long long width, long long height, long long bytes,
                                   const std::string& kind) {
  constexpr long long kMiB = 1LL << 20;
  return "the picture has " + std::to_string(width) + "x" + std::to_string(height) + " pixels; a " +
         kind + " picture of that size takes " + std::to_string((bytes + kMiB - 1) / kMiB) +
         " MiB to decode, more than the " + std::to_string(kDecodeBudget / kMiB) +
         " MiB a picture may take";
}

std::string tooManyPixelsReason(long long width, long long height) {
  return "the picture has " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels, more than the 100 megapixels a picture may have";
}

Picture placeOnCanvas(const Picture& source, bool stretch) {
  if (!source.valid()) throw std::invalid_argument("empty picture");
  return stretch ? stretched(source) : unscaled(source);
}

std::vector<uint16_t> canvasToWords(const Picture& canvas,
                                    const std::function<void(int percent)>& afterRow) {
  if (canvas.width != kWidth || canvas.height != kHeight || !canvas.valid())
    throw std::invalid_argument("the canvas is not 240x160");
  std::vector<uint16_t> words;
  words.reserve(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) words.push_back(toRawWord(canvas.at(x, y)));
    // Dividing by 159 lets the last row reach exactly 100; row 80 gives 8000 / 159 = 50.
    if (y > 0 && afterRow) afterRow(y * 100 / (kHeight - 1));
  }
  return words;
}

Picture wordsToPicture(const std::vector<uint16_t>& words) {
  if (words.size() != size_t(kPixels)) throw std::invalid_argument("not 38400 RAW words");
  Picture p(kWidth, kHeight);
  // The low three bits of a channel are gone: 255 was stored as 31 and comes back as 248.
  for (size_t n = 0; n < words.size(); ++n) p.pixels[n] = fromRawWord(words[n]);
  return p;
}

}  // namespace quarvel::splash

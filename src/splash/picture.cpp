#include "splash/picture.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace quarvel::splash {
namespace {

// How much of each source pixel one canvas pixel covers along one axis. In
// units of 1/to of a source pixel: canvas pixel d spans [d * from, (d + 1) * from),
// source pixel s spans [s * to, (s + 1) * to), so every weight is a whole
// number and the weights of one canvas pixel add up to `from`.
struct Span {
  int first = 0;
  std::vector<uint64_t> weights;
};

std::vector<Span> spans(int from, int to) {
  std::vector<Span> out(static_cast<size_t>(to));
  for (int d = 0; d < to; ++d) {
    const uint64_t lo = uint64_t(d) * uint64_t(from);
    const uint64_t hi = lo + uint64_t(from);
    Span& sp = out[size_t(d)];
    sp.first = int(lo / uint64_t(to));
    for (uint64_t s = uint64_t(sp.first); s * uint64_t(to) < hi; ++s) {
      const uint64_t a = std::max(lo, s * uint64_t(to));
      const uint64_t b = std::min(hi, (s + 1) * uint64_t(to));
      sp.weights.push_back(b - a);
    }
  }
  return out;
}

Picture stretched(const Picture& src) {
  const std::vector<Span> cols = spans(src.width, kWidth);
  const std::vector<Span> rows = spans(src.height, kHeight);
  const uint64_t total = uint64_t(src.width) * uint64_t(src.height);
  Picture canvas(kWidth, kHeight);
  // One source row at a time, summed across into the canvas columns.
  std::vector<uint64_t> across(size_t(kWidth) * 3);
  std::vector<uint64_t> sum(size_t(kWidth) * 3);
  for (int dy = 0; dy < kHeight; ++dy) {
    std::fill(sum.begin(), sum.end(), 0);
    const Span& rs = rows[size_t(dy)];
    for (size_t k = 0; k < rs.weights.size(); ++k) {
      const int sy = rs.first + int(k);
      for (int dx = 0; dx < kWidth; ++dx) {
        const Span& cs = cols[size_t(dx)];
        uint64_t r = 0, g = 0, b = 0;
        for (size_t j = 0; j < cs.weights.size(); ++j) {
          const ColorRef c = src.at(cs.first + int(j), sy);
          r += redOf(c) * cs.weights[j];
          g += greenOf(c) * cs.weights[j];
          b += blueOf(c) * cs.weights[j];
        }
        across[size_t(dx) * 3] = r;
        across[size_t(dx) * 3 + 1] = g;
        across[size_t(dx) * 3 + 2] = b;
      }
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += across[i] * rs.weights[k];
    }
    for (int dx = 0; dx < kWidth; ++dx) {
      auto mean = [&](int ch) {
        return uint8_t((sum[size_t(dx) * 3 + size_t(ch)] + total / 2) / total);
      };
      canvas.at(dx, dy) = rgb(mean(0), mean(1), mean(2));
    }
  }
  return canvas;
}

Picture unscaled(const Picture& src) {
  Picture canvas(kWidth, kHeight);
  const int w = std::min(src.width, kWidth);
  const int h = std::min(src.height, kHeight);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) canvas.at(x, y) = src.at(x, y) & 0xFFFFFF;
  return canvas;
}

}  // namespace

DecodeRequest stretchRequest() { return {true, 4 * kWidth, 4 * kHeight}; }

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
    if (y > 0 && afterRow) afterRow(y * 100 / (kHeight - 1));
  }
  return words;
}

Picture wordsToPicture(const std::vector<uint16_t>& words) {
  if (words.size() != size_t(kPixels)) throw std::invalid_argument("not 38400 RAW words");
  Picture p(kWidth, kHeight);
  for (size_t n = 0; n < words.size(); ++n) p.pixels[n] = fromRawWord(words[n]);
  return p;
}

}  // namespace quarvel::splash

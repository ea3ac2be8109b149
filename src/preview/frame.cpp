/*
 * Hands a frame to the PNG module, and counts a frame's colours.
 */
#include "preview/frame.h"

#include <stdexcept>

#include "core/program_module.h"

namespace quarvel::preview {

std::string encodePng(const Frame& f) {
  // Signs come first: -1 by -1 would multiply to 1 as size_t and match a single pixel.
  if (f.width <= 0 || f.height <= 0 ||
      f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
    throw std::invalid_argument("the frame's pixels do not match its size");
  // Looked up on the first call and kept; if the lookup throws, the next call tries again.
  static const auto write = reinterpret_cast<PngModuleEntry>(
      programModuleEntry("the PNG writer", kPngModuleName, kPngModuleEntry));
  std::string out, problem;
  if (!write(f, &out, &problem)) throw std::runtime_error(problem);
  return out;
}

size_t distinctColours(const Frame& f) {
  // 2^24 possible colours: one bit each.
  std::vector<bool> seen(1u << 24);
  size_t count = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const uint32_t c = f.pixel(x, y);
      // pixel() drops the top byte, so c stays below 2^24 and inside seen.
      if (!seen[c]) {
        seen[c] = true;
        ++count;
      }
    }
  return count;
}

}  // namespace quarvel::preview

#include "splash/bmp.h"

#include <stdexcept>

namespace quarvel::splash {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// 72 dots per inch, the resolution bitmap readers assume for screen pictures.
constexpr uint32_t kPixelsPerMetre = 2835;

}  // namespace

Bytes writeBmp24(const Picture& picture) {
  if (!picture.valid()) throw std::invalid_argument("empty picture");
  const uint32_t rowBytes = (uint32_t(picture.width) * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = rowBytes * uint32_t(picture.height);
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes;

  Bytes out;
  out.reserve(offset + imageBytes);
  out += "BM";
  putLE32(out, offset + imageBytes);  // file size
  putLE32(out, 0);                    // two reserved words
  putLE32(out, offset);               // where the pixels start
  putLE32(out, kInfoHeaderBytes);
  putLE32(out, uint32_t(picture.width));
  putLE32(out, uint32_t(picture.height));  // positive: bottom-up rows
  putLE16(out, 1);                         // planes
  putLE16(out, 24);                        // bits per pixel
  putLE32(out, 0);                         // BI_RGB, uncompressed
  putLE32(out, imageBytes);
  putLE32(out, kPixelsPerMetre);
  putLE32(out, kPixelsPerMetre);
  putLE32(out, 0);  // colours used: no palette
  putLE32(out, 0);  // important colours: all

  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const ColorRef c = picture.at(x, y);
      out += char(blueOf(c));
      out += char(greenOf(c));
      out += char(redOf(c));
    }
    out.append(rowBytes - uint32_t(picture.width) * 3, '\0');
  }
  return out;
}

}  // namespace quarvel::splash

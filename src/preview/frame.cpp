#include "preview/frame.h"

#include <zlib.h>

#include <stdexcept>

namespace quarvel::preview {
namespace {

void putBE32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& out, const char type[4], const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  // The CRC covers the type and the data.
  const auto* p = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  putBE32(out, static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

std::string encodePng(const Frame& f) {
  if (f.width <= 0 || f.height <= 0 ||
      f.rgb.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 3)
    throw std::invalid_argument("the frame's pixels do not match its size");
  // Each row behind filter type 0 (none): flat GBA screens compress well as they are.
  const size_t row = static_cast<size_t>(f.width) * 3;
  std::string raw;
  raw.reserve((row + 1) * static_cast<size_t>(f.height));
  for (int y = 0; y < f.height; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(&f.rgb[row * static_cast<size_t>(y)]), row);
  }
  uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedLength, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("the frame could not be compressed");
  packed.resize(packedLength);

  std::string header;
  putBE32(header, static_cast<uint32_t>(f.width));
  putBE32(header, static_cast<uint32_t>(f.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", std::string());
  return png;
}

size_t distinctColours(const Frame& f) {
  // 2^24 possible colours: one bit each.
  std::vector<bool> seen(1u << 24);
  size_t count = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const uint32_t c = f.pixel(x, y);
      if (!seen[c]) {
        seen[c] = true;
        ++count;
      }
    }
  return count;
}

}  // namespace quarvel::preview

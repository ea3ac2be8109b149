#include "core/crc32.h"

#include <bit>
#include <cstring>

namespace quarvel {

CrcTable::CrcTable(uint32_t poly) {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    t_[0][n] = c;
  }
  for (size_t k = 1; k < 8; ++k)
    for (size_t n = 0; n < 256; ++n) t_[k][n] = (t_[k - 1][n] >> 8) ^ t_[0][t_[k - 1][n] & 0xFF];
}

uint32_t CrcTable::updateBytewise(uint32_t c, const void* data, size_t n) const {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ t_[0][(c & 0xFF) ^ p[i]];
  return c;
}

uint32_t CrcTable::update(uint32_t c, const void* data, size_t n) const {
  const auto* p = static_cast<const unsigned char*>(data);
  // Eight bytes per step (slicing by eight); the words are read little-endian.
  while (n >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      lo = __builtin_bswap32(lo);
      hi = __builtin_bswap32(hi);
    }
    lo ^= c;
    c = t_[7][lo & 0xFF] ^ t_[6][(lo >> 8) & 0xFF] ^ t_[5][(lo >> 16) & 0xFF] ^ t_[4][lo >> 24] ^
        t_[3][hi & 0xFF] ^ t_[2][(hi >> 8) & 0xFF] ^ t_[1][(hi >> 16) & 0xFF] ^ t_[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  return updateBytewise(c, p, n);
}

CrcTable BuildCrcTable(uint32_t poly) { return CrcTable(poly); }

uint32_t crc32Of(const CrcTable& table, const void* data, size_t n) {
  return CrcFinish(table.update(kCrcStart, data, n));
}

std::string CrcText(uint32_t crc) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i) {
    s[size_t(i)] = digits[crc & 0xF];
    crc >>= 4;
  }
  return s;
}

}  // namespace quarvel

#include "core/crc32.h"

#include <libdeflate.h>

namespace quarvel {

CrcTable::CrcTable(uint32_t poly) {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    t_[n] = c;
  }
  zipPolynomial_ = poly == kCrcPolynomial;
}

uint32_t CrcTable::updateBytewise(uint32_t c, const void* data, size_t n) const {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ t_[(c & 0xFF) ^ p[i]];
  return c;
}

uint32_t CrcTable::update(uint32_t c, const void* data, size_t n) const {
  if (!zipPolynomial_) return updateBytewise(c, data, n);
  // libdeflate takes and gives the finished value (complemented); ours runs uncomplemented.
  // Its length is a size_t, so a whole ROM goes in one call.
  return ~static_cast<uint32_t>(libdeflate_crc32(~c, data, n));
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

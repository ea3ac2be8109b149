// CRC-32 of ZIP and Ethernet (reflected, polynomial 0xEDB88320) and its text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// The 256-entry table for a polynomial. The usual polynomial is summed by
// libdeflate, which folds with carry-less multiplication where the processor
// has it (several times zlib's speed on long ROMs); any other polynomial by
// the table. The result is always that of the one-byte loop.
class CrcTable {
 public:
  CrcTable() : CrcTable(kCrcPolynomial) {}
  explicit CrcTable(uint32_t poly);

  uint32_t operator[](size_t n) const { return t_[n]; }
  // Continues a running CRC value c (starting at 0xFFFFFFFF) over n bytes.
  uint32_t update(uint32_t c, const void* data, size_t n) const;
  // The plain byte loop, the reference for update().
  uint32_t updateBytewise(uint32_t c, const void* data, size_t n) const;

 private:
  std::array<uint32_t, 256> t_{};
  bool zipPolynomial_ = true;
};

CrcTable BuildCrcTable(uint32_t poly);

constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
constexpr uint32_t CrcFinish(uint32_t c) { return ~c; }

// CRC-32 of a whole byte sequence.
uint32_t crc32Of(const CrcTable& table, const void* data, size_t n);

// Eight upper-case hexadecimal digits with leading zeros.
std::string CrcText(uint32_t crc);

}  // namespace quarvel

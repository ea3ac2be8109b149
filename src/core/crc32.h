// CRC-32 of ZIP and Ethernet (reflected, polynomial 0xEDB88320) and its text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// The 256-entry table for a polynomial, with tables for eight bytes at a time
// derived from it so that long ROMs are summed quickly; the result is that of
// the one-byte loop.
class CrcTable {
 public:
  CrcTable() : CrcTable(kCrcPolynomial) {}
  explicit CrcTable(uint32_t poly);

  uint32_t operator[](size_t n) const { return t_[0][n]; }
  // Continues a running CRC value c (starting at 0xFFFFFFFF) over n bytes.
  uint32_t update(uint32_t c, const void* data, size_t n) const;
  // The plain byte loop, the reference for update().
  uint32_t updateBytewise(uint32_t c, const void* data, size_t n) const;

 private:
  std::array<std::array<uint32_t, 256>, 8> t_{};
};

CrcTable BuildCrcTable(uint32_t poly);

constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
constexpr uint32_t CrcFinish(uint32_t c) { return ~c; }

// CRC-32 of a whole byte sequence.
uint32_t crc32Of(const CrcTable& table, const void* data, size_t n);

// Eight upper-case hexadecimal digits with leading zeros.
std::string CrcText(uint32_t crc);

}  // namespace quarvel

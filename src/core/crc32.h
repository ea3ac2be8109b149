// CRC-32 of ZIP and Ethernet (reflected, polynomial 0xEDB88320) and its text form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// The 256-entry table for a polynomial, with tables derived from it that sum
// several interleaved words at a time so that long ROMs are summed about as
// fast as zlib does; the result is that of the one-byte loop.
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
  // Words of 8 bytes, kBraids of them side by side (each its own running value).
  static constexpr size_t kWord = 8;
  static constexpr size_t kBraids = 5;
  std::array<uint32_t, 256> t_{};
  // braid_[k][b]: the value of byte b at place k of a word, carried past the
  // rest of its block of kBraids words.
  std::array<std::array<uint32_t, 256>, kWord> braid_{};
};

CrcTable BuildCrcTable(uint32_t poly);

constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
constexpr uint32_t CrcFinish(uint32_t c) { return ~c; }

// CRC-32 of a whole byte sequence.
uint32_t crc32Of(const CrcTable& table, const void* data, size_t n);

// Eight upper-case hexadecimal digits with leading zeros.
std::string CrcText(uint32_t crc);

}  // namespace quarvel

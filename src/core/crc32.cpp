#include "core/crc32.h"

#include <bit>
#include <cstring>

namespace quarvel {

CrcTable::CrcTable(uint32_t poly) {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
    t_[n] = c;
  }
  // A byte at place k of a word is followed by kWord * kBraids - 1 - k bytes
  // before the next word of its braid; their effect is that of zero bytes, as
  // the other braids carry their own data.
  const auto zeroByte = [this](uint32_t c) { return (c >> 8) ^ t_[c & 0xFF]; };
  for (size_t n = 0; n < 256; ++n) {
    uint32_t c = t_[n];
    for (size_t i = 0; i < kWord * (kBraids - 1); ++i) c = zeroByte(c);
    braid_[kWord - 1][n] = c;
    for (size_t k = kWord - 1; k-- > 0;) braid_[k][n] = c = zeroByte(c);
  }
}

uint32_t CrcTable::updateBytewise(uint32_t c, const void* data, size_t n) const {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ t_[(c & 0xFF) ^ p[i]];
  return c;
}

namespace {

uint64_t loadLE64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

template <class Tables>
inline uint32_t braidWord(const Tables& t, uint64_t w) {
  return t[0][w & 0xFF] ^ t[1][(w >> 8) & 0xFF] ^ t[2][(w >> 16) & 0xFF] ^ t[3][(w >> 24) & 0xFF] ^
         t[4][(w >> 32) & 0xFF] ^ t[5][(w >> 40) & 0xFF] ^ t[6][(w >> 48) & 0xFF] ^ t[7][w >> 56];
}

}  // namespace

uint32_t CrcTable::update(uint32_t c, const void* data, size_t n) const {
  static_assert(kWord == 8 && kBraids == 5, "the loop below is written out for 5 words of 8");
  const auto* p = static_cast<const unsigned char*>(data);
  constexpr size_t kBlock = kWord * kBraids;
  size_t blocks = n / kBlock;
  if (blocks > 0) {
    // Braided CRC: word i of a block goes to braid i, and each braid runs its
    // own value, so the table lookups of different braids overlap in the CPU.
    // The last block joins the braids back into one value.
    uint32_t c0 = c, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    while (--blocks) {
      const uint64_t w0 = c0 ^ loadLE64(p), w1 = c1 ^ loadLE64(p + 8), w2 = c2 ^ loadLE64(p + 16),
                     w3 = c3 ^ loadLE64(p + 24), w4 = c4 ^ loadLE64(p + 32);
      p += kBlock;
      c0 = braidWord(braid_, w0);
      c1 = braidWord(braid_, w1);
      c2 = braidWord(braid_, w2);
      c3 = braidWord(braid_, w3);
      c4 = braidWord(braid_, w4);
    }
    const uint32_t rest[kBraids] = {c0, c1, c2, c3, c4};
    uint32_t joined = 0;
    for (size_t b = 0; b < kBraids; ++b) {
      uint64_t w = joined ^ rest[b] ^ loadLE64(p + b * kWord);
      for (size_t k = 0; k < kWord; ++k) w = (w >> 8) ^ t_[w & 0xFF];
      joined = static_cast<uint32_t>(w);
    }
    p += kBlock;
    c = joined;
    n %= kBlock;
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

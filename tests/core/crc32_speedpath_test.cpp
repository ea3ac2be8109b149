// The fast CRC loop must give the one-byte loop's value for every length,
// start address, running value and polynomial.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/crc32.h"

namespace quarvel {
namespace {

TEST(Crc32SpeedPath, MatchesTheByteLoopAtEveryLengthAndAlignment) {
  std::mt19937 rng(20240611);
  std::vector<unsigned char> data(70000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());

  for (const uint32_t poly : {kCrcPolynomial, 0x82F63B78u /* Castagnoli */, 0x00000001u}) {
    const CrcTable t(poly);
    // Every length around the block sizes the loop works in, then random long ones.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 260; ++n) lengths.push_back(n);
    for (int i = 0; i < 200; ++i) lengths.push_back(rng() % 65536);
    lengths.push_back(65536);
    for (const size_t n : lengths) {
      const size_t offset = rng() % 16;
      const uint32_t start = (n % 3 == 0) ? kCrcStart : static_cast<uint32_t>(rng());
      const unsigned char* p = data.data() + offset;
      ASSERT_EQ(t.update(start, p, n), t.updateBytewise(start, p, n))
          << "poly " << std::hex << poly << std::dec << " length " << n << " offset " << offset;
    }
  }
}

TEST(Crc32SpeedPath, PiecesOfAnyLengthGiveTheWholeValue) {
  std::mt19937 rng(7);
  std::vector<unsigned char> data(5000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  const CrcTable t;
  const uint32_t whole = crc32Of(t, data.data(), data.size());
  for (int trial = 0; trial < 100; ++trial) {
    uint32_t c = kCrcStart;
    size_t at = 0;
    while (at < data.size()) {
      const size_t n = std::min<size_t>(data.size() - at, rng() % 300);
      c = t.update(c, data.data() + at, n);
      at += n;
    }
    ASSERT_EQ(CrcFinish(c), whole) << "trial " << trial;
  }
}

}  // namespace
}  // namespace quarvel

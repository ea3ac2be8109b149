/*
 * Checks the CRC table, the finished value and its text against known results, then that update
 * fed in pieces and updateBytewise agree with crc32Of over the whole buffer.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(Crc32, TableIsTheReflectedIeeeTable) {
  const CrcTable t = BuildCrcTable(kCrcPolynomial);
  EXPECT_EQ(t[0], 0u);
  EXPECT_EQ(t[1], 0x77073096u);
  // Index 128 has only its top bit set: seven shifts bring it to the bottom and the eighth applies
  // the polynomial, so the entry is the polynomial itself.
  EXPECT_EQ(t[128], 0xEDB88320u);
  EXPECT_EQ(t[255], 0x2D02EF8Du);
}

TEST(Crc32, KnownValuesAndText) {
  const CrcTable t;
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {{"123456789", "CBF43926"}, {"", "00000000"}, {"abc", "352441C2"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CrcText(crc32Of(t, c.bytes.data(), c.bytes.size())), c.text) << c.bytes;
    EXPECT_EQ(CrcText(CrcFinish(t.updateBytewise(kCrcStart, c.bytes.data(), c.bytes.size()))),
              c.text);
  }
  EXPECT_EQ(CrcText(0xABCD), "0000ABCD");
  EXPECT_EQ(CrcText(0xFFFFFFFF), "FFFFFFFF");
}

TEST(Crc32, RunningValueOverPiecesEqualsWhole) {
  const CrcTable t;
  std::string data(1000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
  uint32_t c = kCrcStart;
  c = t.update(c, data.data(), 13);
  // The running value is passed on unfinished; CrcFinish comes once, after the last piece.
  c = t.update(c, data.data() + 13, data.size() - 13);
  EXPECT_EQ(CrcFinish(c), crc32Of(t, data.data(), data.size()));
  EXPECT_EQ(CrcFinish(c), CrcFinish(t.updateBytewise(kCrcStart, data.data(), data.size())));
}

}  // namespace
}  // namespace quarvel

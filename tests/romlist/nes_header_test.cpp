/*
 * Builds 16-byte headers and checks what is read back from bytes 6 and 7: the mapper number, the
 * SRAM flag and, through the number, the mapper's name. The name table and the test of the opening
 * bytes are checked separately.
 */
#include "romlist/nes_header.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::romlist {
namespace {

std::string header(unsigned char c1, unsigned char c2) {
  std::string h("NES\x1A", 4);
  h.resize(16, '\0');
  h[6] = static_cast<char>(c1);
  h[7] = static_cast<char>(c2);
  return h;
}

// The high nibble of byte 6 is the low half of the mapper number and the high nibble of byte 7 the
// high half: 0x12 and 0x40 give 0x41, which is 65. Bit 1 of byte 6 is the SRAM flag.
TEST(NesHeader, MapperSramAndNameFromTheControlBytes) {
  const struct {
    unsigned char c1, c2;
    int mapper;
    bool sram;
    const char* name;
  } cases[] = {
      {0x12, 0x40, 65, true, "Irem H3001"}, {0x10, 0x00, 1, false, "MMC1"},
      {0x00, 0x00, 0, false, ""},           {0x02, 0x00, 0, true, ""},
      {0x04, 0x00, 0, false, ""},  // trainer only
      {0x01, 0x00, 0, false, ""},  // mirroring only
      {0x60, 0x40, 70, false, "74161/32"},  {0x20, 0x40, 66, false, "74161/32"},
      {0xC0, 0x00, 12, false, ""},          {0x70, 0x70, 119, false, "TQROM"},
      {0x00, 0x44, 64, false, "Rambo-1"},  // "D" left in byte 7 by an old tool counts as it is
      {0xF2, 0xF0, 255, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapper);
    const std::string h = header(c.c1, c.c2);
    EXPECT_EQ(GetMapper(h), c.mapper);
    EXPECT_EQ(GetSRAM(h), c.sram);
    EXPECT_EQ(GetMapperName(GetMapper(h)), c.name);
  }
}

TEST(NesHeader, TableHoldsTheFortyThreeNamesAndNothingElse) {
  int named = 0;
  for (const auto& n : MapperNames) named += n.empty() ? 0 : 1;
  EXPECT_EQ(named, 43);
  EXPECT_EQ(GetMapperName(-1), "");
  EXPECT_EQ(GetMapperName(256), "");
  EXPECT_EQ(GetMapperName(33), "TC0190 / TC0350");
}

TEST(NesHeader, OnlyTheFirstThreeBytesMakeTheMagic) {
  // The explicit length keeps the NUL as a fourth character.
  EXPECT_TRUE(hasNesMagic(std::string("NES\x00", 4)));
  EXPECT_FALSE(hasNesMagic("NE"));
  EXPECT_FALSE(hasNesMagic("nes\x1A"));
}

}  // namespace
}  // namespace quarvel::romlist

#include "codes/hex_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quarvel::codes {
namespace {

TEST(HexToValue, ReadsLenientlyWithOtherCharactersAsZeroDigits) {
  const struct {
    const char* text;
    uint64_t value;
  } cases[] = {
      {" 1f ", 31}, {"x1F", 31}, {"$0X10", 16}, {"1 2", 258},        {"G", 0},
      {"", 0},      {"   ", 0},  {"ff", 255},   {"0x1C3F", 0x01C3F}, {"DEADBEEF", 0xDEADBEEF},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexToValue, AValueBeyondSixtyFourBitsStaysAtTheTop) {
  EXPECT_EQ(HexToValue("FFFFFFFFFFFFFFFF"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(HexToValue("10000000000000000"), std::numeric_limits<uint64_t>::max());
  // Leading zero digits never count against the width.
  EXPECT_EQ(HexToValue("000000000000000000000001"), 1u);
}

}  // namespace
}  // namespace quarvel::codes

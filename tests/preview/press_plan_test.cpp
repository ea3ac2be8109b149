// The --press texts of quarvel-cli preview and the keys they hold per frame.
#include "preview/press_plan.h"

#include <gtest/gtest.h>

namespace quarvel::preview {
namespace {

// Key names match in either case, and a press without a "+" part lasts 6 frames, so "l@5" is L
// from frame 5 for 6 frames.
TEST(PressPlan, ReadsKeyFrameAndLength) {
  struct Case {
    const char* text;
    GbaKey key;
    long long frame, length;
  } cases[] = {{"start@120", Start, 120, 6},
               {"A@0+1", A, 0, 1},
               {"select@7+300", Select, 7, 300},
               {"l@5", L, 5, 6},
               {"R@5", R, 5, 6},
               {"down@99+2", Down, 99, 2}};
  for (const auto& c : cases) {
    const Press p = parsePress(c.text);
    EXPECT_EQ(p.key, c.key) << c.text;
    EXPECT_EQ(p.frame, c.frame) << c.text;
    EXPECT_EQ(p.length, c.length) << c.text;
  }
}

TEST(PressPlan, RefusesMalformedPresses) {
  // A length of 0 is refused like a missing one. The twenty-digit frame does not fit a long long,
  // and that overflow too has to arrive as std::invalid_argument; std::out_of_range would fail
  // here.
  for (const char* text : {"start", "jump@5", "a@", "a@x", "a@-1", "a@5+", "a@5+0", "a@5+2x", "@5",
                           "a@99999999999999999999"})
    EXPECT_THROW(parsePress(text), std::invalid_argument) << text;
}

TEST(PressPlan, HoldsEachKeyForItsFrames) {
  // A press covers its first frame up to, not including, frame plus length: 10 to 12, 11 to 16 and
  // 20 to 25. Where two overlap, their bits are joined.
  const std::vector<Press> plan = {parsePress("a@10+3"), parsePress("b@11"), parsePress("a@20")};
  EXPECT_EQ(keysAt(plan, 9), 0);
  EXPECT_EQ(keysAt(plan, 10), keyBit(A));
  EXPECT_EQ(keysAt(plan, 12), keyBit(A) | keyBit(B));
  EXPECT_EQ(keysAt(plan, 13), keyBit(B));
  EXPECT_EQ(keysAt(plan, 16), keyBit(B));
  EXPECT_EQ(keysAt(plan, 17), 0);
  EXPECT_EQ(keysAt(plan, 25), keyBit(A));
  EXPECT_EQ(keysAt(plan, 26), 0);
}

}  // namespace
}  // namespace quarvel::preview

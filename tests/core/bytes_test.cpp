// The order names are listed in: case-blind for ASCII letters, byte order
// between names that differ only in case, and the same for every byte value.
#include "core/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quarvel {
namespace {

TEST(CaseBlindOrder, ComparesLettersWithoutCaseAndBreaksTiesByByte) {
  struct Case {
    std::string a, b;
    bool before;
  };
  const std::vector<Case> cases = {
      {"apple", "Banana", true},  // case-blind: a < b
      {"Banana", "apple", false},
      {"Game", "game", true},  // equal but for case: byte order, 'G' < 'g'
      {"game", "Game", false},
      {"game", "game", false},     // a name is not before itself
      {"Zelda", "zelda 2", true},  // a prefix comes first
      {"zelda 2", "Zelda", false},
      {"_x", "Apple", true},        // 'A' lowered to 'a' (0x61) comes after '_' (0x5F)
      {"\xe9t\xe9", "zoo", false},  // bytes above 0x7F after ASCII, unchanged
      {"", "a", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(caseBlindBefore(c.a, c.b), c.before) << '"' << c.a << "\" before \"" << c.b << '"';
}

TEST(CaseBlindOrder, SortsAsLoweredCopiesWouldThenBytes) {
  // The order the lists had when both names were lowered for every comparison.
  const auto lowered = [](const std::string& a, const std::string& b) {
    const std::string la = asciiLower(a), lb = asciiLower(b);
    return la != lb ? la < lb : a < b;
  };
  std::mt19937 random(7);
  const std::string alphabet = "aAbBzZ_[` 09\x7f\x80\xe9\xff";
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    std::string n(random() % 5, ' ');
    for (char& ch : n) ch = alphabet[random() % alphabet.size()];
    names.push_back(n);
  }
  std::vector<std::string> mine = names, theirs = names;
  std::sort(mine.begin(), mine.end(), caseBlindBefore);
  std::sort(theirs.begin(), theirs.end(), lowered);
  EXPECT_EQ(mine, theirs);
}

}  // namespace
}  // namespace quarvel

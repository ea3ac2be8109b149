#include "core/value_prompt.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(CheckValueAnswer, TakesWholeNumbersFromZeroToTheLimit) {
  const std::string range255 = "Sorry, but the value must be between 0 and 255";
  const struct {
    const char* typed;
    int limit;
    std::optional<int> value;
    std::string message;
  } cases[] = {
      {"0", 255, 0, ""},
      {"255", 255, 255, ""},
      {" 007 ", 15, 7, ""},
      {"256", 255, std::nullopt, range255},
      {"16", 15, std::nullopt, "Sorry, but the value must be between 0 and 15"},
      {"-1", 255, std::nullopt, range255},
      {"1a", 255, std::nullopt, range255},
      {"99999999999999999999999", 255, std::nullopt, range255},  // more than any integer holds
      {"", 255, std::nullopt, "No amount given. Please give an amount or press cancel."},
  };
  for (const auto& c : cases) {
    const ValueCheck r = checkValueAnswer(c.typed, c.limit);
    EXPECT_EQ(r.value, c.value) << c.typed;
    EXPECT_EQ(r.message, c.message) << c.typed;
  }
}

}  // namespace
}  // namespace quarvel

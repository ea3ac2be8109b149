/*
 * Checks a typed amount, and asks again, saying why, until an answer passes the check or the user
 * cancels.
 */
#include "core/value_prompt.h"

#include "core/bytes.h"
#include "core/dialogs.h"

namespace quarvel {

ValueCheck checkValueAnswer(std::string_view typed, int limit) {
  const std::string_view t = trimBlanks(typed);
  if (t.empty()) return {std::nullopt, kNoAmountGiven};
  const ValueCheck outOfRange{std::nullopt, kValueOutOfRange + std::to_string(limit)};
  long long n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return outOfRange;
    // n always fits an int before this step, so long long cannot overflow. With limit 255, "256"
    // runs 2, 25, 256 and is refused.
    n = n * 10 + (c - '0');
    // Past the limit already: a longer run of digits can only grow.
    if (n > limit) return outOfRange;
  }
  return {static_cast<int>(n), {}};
}

std::optional<int> UserDialogs::enterValue(const ValuePrompt& p) {
  const std::string prompt =
      p.line1 + "\n" + p.line2 + "\n(a number from 0 to " + std::to_string(p.limit) + ")";
  for (;;) {
    const auto answer = input(kValuePromptTitle, prompt);
    if (!answer) return std::nullopt;
    const ValueCheck c = checkValueAnswer(*answer, p.limit);
    // Tests that a number is there, so an answer of 0 is accepted.
    if (c.value) return c.value;
    message(c.message);
  }
}

}  // namespace quarvel

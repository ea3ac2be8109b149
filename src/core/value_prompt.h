// The value prompt a build shows for a code whose byte the user gives
// ("Enter in a Value"): its texts and the check of an answer, shared by the
// desktop dialog and the input-box form every other front end uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

inline const std::string kValuePromptTitle = "Enter in a Value";
inline const std::string kNoAmountGiven = "No amount given. Please give an amount or press cancel.";
inline const std::string kValueOutOfRange = "Sorry, but the value must be between 0 and ";

struct ValueCheck {
  std::optional<int> value;  // the number, when the answer is one from 0 to the limit
  std::string message;       // otherwise what to tell the user
};

// An answer typed as decimal digits: empty gives kNoAmountGiven; anything that
// is not a number from 0 to `limit` (other characters, or more digits than any
// integer holds) gives kValueOutOfRange followed by the limit.
ValueCheck checkValueAnswer(std::string_view typed, int limit);

}  // namespace quarvel

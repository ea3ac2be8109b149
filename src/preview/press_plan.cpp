/*
 * Turns press texts into Press records and tells which keys a list of them holds in a given frame.
 * parsePress and menuStartPresses make the records; keysAt and planEnd go through the whole list,
 * so it need not be sorted and presses may overlap.
 */
#include "preview/press_plan.h"

#include <algorithm>
#include <stdexcept>

#include "core/bytes.h"

namespace quarvel::preview {
namespace {

long long wholeNumber(std::string_view s, std::string_view what, std::string_view text) {
  long long v = 0;
  // The digit test comes first, so a sign, a blank or an empty text is refused whatever parseInt
  // would accept.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos || !parseInt(s, v))
    throw std::invalid_argument(std::string(what) + " of \"" + std::string(text) +
                                "\" is not a whole number");
  return v;
}

}  // namespace

Press parsePress(std::string_view text) {
  const size_t at = text.find('@');
  if (at == std::string_view::npos)
    throw std::invalid_argument("expected KEY@FRAME[+LEN]: \"" + std::string(text) + "\"");
  Press p;
  const auto key = keyFromName(text.substr(0, at));
  if (!key)
    throw std::invalid_argument("unknown key \"" + std::string(text.substr(0, at)) +
                                "\" (keys: a b select start right left up down r l)");
  p.key = *key;
  std::string_view rest = text.substr(at + 1);
  // Without a plus, substr(0, npos) takes all of rest as the frame and the length stays 6;
  // "a@300+20" gives frame 300 and length 20.
  const size_t plus = rest.find('+');
  p.frame = wholeNumber(rest.substr(0, plus), "the frame", text);
  if (plus != std::string_view::npos) {
    p.length = wholeNumber(rest.substr(plus + 1), "the length", text);
    if (p.length == 0)
      throw std::invalid_argument("the length of \"" + std::string(text) + "\" is 0");
  }
  return p;
}

KeyWord keysAt(const std::vector<Press>& plan, long long frame) {
  KeyWord keys = 0;
  // A press at 120 of length 6 covers frames 120 to 125; presses that overlap are merged bit by
  // bit.
  for (const Press& p : plan)
    if (frame >= p.frame && frame - p.frame < p.length) keys |= keyBit(p.key);
  return keys;
}

std::vector<Press> menuStartPresses(long long menuFrame, int downs, bool pressA) {
  std::vector<Press> plan;
  // With menuFrame 100 and two downs, Down falls at 100 and 116 and A at 132, each released before
  // the next.
  long long at = menuFrame;
  for (int k = 0; k < downs; ++k, at += kPressesApart)
    plan.push_back({Down, at, kDefaultPressLength});
  if (pressA) plan.push_back({A, at, kDefaultPressLength});
  return plan;
}

long long planEnd(const std::vector<Press>& plan) {
  long long end = 0;
  for (const Press& p : plan) end = std::max(end, p.frame + p.length);
  return end;
}

}  // namespace quarvel::preview

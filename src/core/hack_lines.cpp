/*
 * Keeps many lines as one run of bytes plus each line's end offset, so a line starts where its
 * predecessor ends: "ab", "", "c" are stored as "abc" with ends 2, 2, 3.
 */
#include "core/hack_lines.h"

#include <limits>
#include <stdexcept>

namespace quarvel {

HackLines::HackLines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view l : lines) push_back(l);
}

HackLines::HackLines(const std::vector<Bytes>& lines) {
  for (const Bytes& l : lines) push_back(l);
}

std::string_view HackLines::at(size_t i) const {
  if (i >= size()) throw std::out_of_range("no such hacks line");
  return (*this)[i];
}

// Offsets are 32-bit, so the new total is checked before anything is appended; a refused line
// leaves both members unchanged.
void HackLines::push_back(std::string_view line) {
  if (text_.size() + line.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("too many hacks lines for one game");
  text_.append(line);
  ends_.push_back(uint32_t(text_.size()));
}

void HackLines::shrink_to_fit() {
  text_.shrink_to_fit();
  ends_.shrink_to_fit();
}

bool operator==(const HackLines& a, const std::vector<Bytes>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace quarvel

/*
 * Folds hexadecimal text into a 64-bit number from the left, stopping at the maximum instead of
 * wrapping.
 */
#include "codes/hex_value.h"

#include <limits>

#include "core/bytes.h"

namespace quarvel::codes {

uint64_t HexToValue(std::string_view text) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t v = 0;
  for (char c : trimSpaces(text)) {
    unsigned d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    // Tested before multiplying, as v * 16 + d could itself wrap: 1 followed by sixteen zeros
    // returns here at its last digit, with v at 2^60.
    if (v > (kMax - d) / 16) return kMax;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace quarvel::codes

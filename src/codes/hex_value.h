// The lenient hexadecimal reader of code addresses and values: any character
// that is not a hexadecimal digit counts as the digit 0 but keeps its place.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel::codes {

// Surrounding spaces are ignored and case does not matter; "x1F" is 31 and "1 2"
// is 258. The empty text gives 0. A value beyond 64 bits gives UINT64_MAX, so
// an absurd address can never wrap round into the ROM.
uint64_t HexToValue(std::string_view text);

}  // namespace quarvel::codes

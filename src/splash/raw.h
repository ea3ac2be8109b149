// The RAW splash format: 240x160 pixels of the Game Boy Advance's 15-bit
// colour, one little-endian word each, rows from the top, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace quarvel::splash {

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr int kPixels = kWidth * kHeight;
constexpr size_t kRawBytes = 2 * kPixels;  // 76800

// A colour as the drawing layer reads it back: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23.
using ColorRef = uint32_t;

constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b) {
  return ColorRef(r) | ColorRef(g) << 8 | ColorRef(b) << 16;
}
constexpr uint8_t redOf(ColorRef c) { return uint8_t(c & 255); }
constexpr uint8_t greenOf(ColorRef c) { return uint8_t((c & 65280) / 256); }
constexpr uint8_t blueOf(ColorRef c) { return uint8_t((c & 16711680) / 65536); }

// The top five bits of each channel, red in bits 0-4, green 5-9, blue 10-14;
// no rounding and no dithering, bit 15 clear.
constexpr uint16_t toRawWord(ColorRef c) {
  return uint16_t((blueOf(c) / 8) * 1024 + (greenOf(c) / 8) * 32 + redOf(c) / 8);
}

// The colour a RAW word shows: each channel times 8 (0, 8 ... 248); bit 15 is ignored.
constexpr ColorRef fromRawWord(uint16_t w) {
  return rgb(uint8_t((w & 31) * 8), uint8_t(((w & 992) / 32) * 8),
             uint8_t(((w & 31744) / 1024) * 8));
}

// 38400 words as the 76800 bytes of a RAW file, low byte first.
Bytes encodeRaw(const std::vector<uint16_t>& words);

// The 38400 words of a RAW file; nothing unless it is exactly 76800 bytes.
std::optional<std::vector<uint16_t>> decodeRaw(std::string_view bytes);

// A file counts as RAW by the last three characters of its name alone:
// "RAW" in any letter case.
bool hasRawName(const std::filesystem::path& p);

}  // namespace quarvel::splash

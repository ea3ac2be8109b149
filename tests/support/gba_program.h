// A tiny GBA program for the preview tests, assembled by hand: it shows the
// keys held as the colour of the screen's upper half (blue plus one red or
// green bit per key) over a green lower half, and while Start is held it
// stores 'Q' at offset 0xE000 of the battery SRAM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "preview/keys.h"

namespace quarvel::test {

// The cartridge image; `draws` false gives a program that only loops, so the
// screen stays one colour.
std::string gbaProgram(bool draws = true);
std::filesystem::path writeGbaProgram(const std::filesystem::path& p, bool draws = true);
// A program that only plays a steady tone; its screen stays blank.
std::string gbaToneProgram();

// 256 KiB of noise from `seed` behind a valid start: what a damaged or foreign
// image gives the emulator.
std::string noiseImage(uint32_t seed);

// The colour the upper half shows while `keys` are held, and the lower half's,
// as 0xRRGGBB after the core widens the GBA's 5-bit channels.
uint32_t upperColour(preview::KeyWord keys);
uint32_t lowerColour();

// The SRAM offset and byte the program stores while Start is held.
inline constexpr size_t kStoredAt = 0xE000;
inline constexpr char kStoredByte = 'Q';

}  // namespace quarvel::test

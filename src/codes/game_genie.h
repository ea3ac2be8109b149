// Game Genie codes, as players find them (6 or 8 letters), turned into the
// file-offset code lines of the hacks database: the letters decode to a CPU
// address, a value and (8 letters) a compare value; the iNES header tells
// which bytes of the file the address can mean.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace quarvel::codes {

// The letters in the order of their values 0 to 15.
inline constexpr std::string_view kGameGenieLetters = "APZLGITYEOXUKSVN";

struct GameGenieCode {
  std::string letters;   // upper case, as decoded
  uint16_t address = 0;  // 0x8000 to 0xFFFF
  uint8_t value = 0;
  std::optional<uint8_t> compare;  // 8-letter codes only
};

// A decoded code, or why the text is none.
struct GameGenieDecode {
  std::optional<GameGenieCode> code;
  std::string error;
};

// Surrounding spaces are ignored and case does not matter. A letter outside
// the Game Genie's sixteen, or a length other than 6 or 8, is refused with a
// message naming the letter or the length.
GameGenieDecode decodeGameGenie(std::string_view text);

// One byte of the ROM file a code patches.
struct GameGeniePatch {
  uint64_t offset = 0;  // into the whole file, header included
  uint8_t current = 0;  // the byte there now
};

struct GameGenieMapping {
  std::vector<GameGeniePatch> patches;  // in file order; empty when refused
  std::string error;
  uint64_t prgSize = 0;  // from the header, 0 when it could not be read
  bool trainer = false;
};

// More places than this are too many to patch at once: the code is ambiguous.
constexpr size_t kMaxGameGeniePlaces = 8;

// The bytes of `rom` (a whole iNES file) the code stands for. Program data of
// 32 KiB or less sits in the CPU's window as a whole (mirrored when 16 KiB),
// so the address names one byte. Larger program data is switched in 8 KiB
// banks or bigger, so every bank holds a candidate; the compare value of an
// 8-letter code picks the right ones, and a 6-letter code cannot. An 8-letter
// code keeps only places whose byte equals its compare value, as the Game
// Genie itself patches nothing elsewhere.
GameGenieMapping mapGameGenie(const GameGenieCode& code, std::string_view rom);

// The code line of the hacks database that patches those bytes: one compare-form
// code per place (the byte there now as the expected byte, so the build checks
// it), joined by "+", then " - " and the description (the letters when empty).
Bytes gameGenieLine(const GameGenieCode& code, const std::vector<GameGeniePatch>& patches,
                    std::string_view description);

// Everything a Game Genie code becomes for one ROM, or why it cannot.
struct GameGeniePlan {
  std::string error;  // not empty: refused, and nothing below is meaningful
  GameGenieCode code;
  GameGenieMapping mapping;
  Bytes line;  // the code line for the hacks file
};

// Decodes `letters`, finds its places in `rom` and makes the line with the
// description (single-byte text; the letters when empty).
GameGeniePlan planGameGenie(std::string_view letters, std::string_view rom,
                            std::string_view description);

// Why a description cannot go into a code line, or empty when it can: a line
// break would end the line and "&&" would turn it into a list of values.
std::string descriptionProblem(std::string_view description);

// Upper-case hexadecimal with at least `digits` digits, as code lines and messages show numbers.
std::string hexText(uint64_t v, int digits);

}  // namespace quarvel::codes

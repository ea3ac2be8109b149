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

// Where the mapper can put program data at one CPU address: the window's kind
// and the offsets into the program data (header and trainer not counted) of
// every byte the address can show.
struct GameGenieWindow {
  // One bank only: one place, and a 6-letter code is enough.
  bool fixed = false;
  // "fixed: last 16 KiB bank", "switchable: 16 KiB banks at 8000-BFFF", ...
  std::string kind;
  std::vector<uint64_t> places;  // ascending
  // A fixed window that another mode of the mapper fills with other banks
  // (MMC1's 32 KiB mode, the swapped mode of MMC3 and VRC4), with its kind:
  // looked at only by an 8-letter code whose compare value the fixed bank does
  // not hold, since in the usual mode those bytes never show at the address.
  std::vector<uint64_t> otherMode;
  std::string otherModeKind;
};

// The window of `mapper` (iNES number) at `address` (8000-FFFF) for program
// data of `prgSize` bytes (a multiple of 16 KiB):
//   0 NROM, 3, 13, 87, 184, 185 (no program banks): the address itself, 16 KiB
//     mirrored at C000;
//   2 UxROM, 71, 10 MMC4: 8000-BFFF 16 KiB banks, C000-FFFF the last 16 KiB;
//   1 MMC1: the same (its power-on mode), C000-FFFF also the upper half of each
//     32 KiB bank in its 32 KiB mode; with 512 KiB the last 16 KiB of either
//     256 KiB half;
//   4 MMC3, 118, 119: 8 KiB banks at 8000-9FFF and A000-BFFF, C000-DFFF the
//     second-last 8 KiB (any 8 KiB bank in the swapped mode), E000-FFFF the last;
//   69 FME-7, 19 Namco 163: 8 KiB banks below E000, E000-FFFF the last 8 KiB;
//   21, 22, 23, 25 VRC2/VRC4: as MMC3 (VRC2a, 22, has no swapped mode);
//   24, 26 VRC6: 8000-BFFF 16 KiB banks, C000-DFFF 8 KiB banks, E000-FFFF the last 8 KiB;
//   9 MMC2: 8000-9FFF 8 KiB banks, A000-FFFF the last three 8 KiB;
//   7 AxROM, 11, 66 GxROM, 34: 32 KiB banks;
//   any other mapper (and a mapper without banks given more than 32 KiB): all
//     of 32 KiB or less in view, else every 8 KiB bank.
// A switchable window of a ROM that has a single bank of its size is fixed.
// No program data, or an address below 8000, has no window (no places).
GameGenieWindow gameGenieWindow(int mapper, uint64_t prgSize, uint16_t address);

struct GameGenieMapping {
  std::vector<GameGeniePatch> patches;  // in file order; empty when refused
  std::string error;
  uint64_t prgSize = 0;  // from the header, 0 when it could not be read
  bool trainer = false;
  int mapper = -1;     // from the header, -1 when it could not be read
  std::string window;  // the kind of the window the places are in; empty when unknown
};

// More places than this are too many to patch at once: the code is ambiguous.
constexpr size_t kMaxGameGeniePlaces = 8;

// The bytes of `rom` (a whole iNES file) the code stands for: the places of
// the address's window for the header's mapper (gameGenieWindow). A fixed
// window names one byte; a switchable one holds a candidate in every bank,
// and the compare value of an 8-letter code picks the right ones, which a
// 6-letter code cannot. An 8-letter code keeps only places whose byte equals
// its compare value, as the Game Genie itself patches nothing elsewhere; when
// a fixed bank does not hold it, the banks another mode of the mapper puts
// there are looked at (the window then names them).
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

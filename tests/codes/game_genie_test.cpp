#include "codes/game_genie.h"

#include <gtest/gtest.h>

#include "codes/hack_games.h"
#include "codes/hacks_imp.h"
#include "support/scripted_dialogs.h"

namespace quarvel::codes {
namespace {

struct DecodeCase {
  const char* text;
  unsigned address;
  unsigned value;
  int compare;  // -1: none
};

// Worked out by hand from the letter values (A 0 ... N 15) and the bit layout.
const DecodeCase kDecoded[] = {
    {"SXIOPO", 0x91D9, 0xAD, -1},
    {" sxiopo\t", 0x91D9, 0xAD, -1},  // case and surrounding blanks do not matter
    {"GOSSIP", 0xD1DD, 0x14, -1},
    {"AAAAAA", 0x8000, 0x00, -1},
    {"PPPPPP", 0x9111, 0x11, -1},
    {"AAAAAN", 0x8700, 0x08, -1},      // six letters: the last letter's top bit is the value's
    {"AAAAANAA", 0x8700, 0x00, 0x08},  // eight: it is the compare value's
    {"AAAAAAAN", 0x8000, 0x08, 0x70},
    {"AAAAAANA", 0x8000, 0x00, 0x87},
    {"ZEXPYGLA", 0x94A7, 0x02, 0x03},
    {"NNNNNNNN", 0xFFFF, 0xFF, 0xFF},
};

TEST(DecodeGameGenie, DecodesSixAndEightLetterCodes) {
  for (const DecodeCase& c : kDecoded) {
    SCOPED_TRACE(c.text);
    const GameGenieDecode d = decodeGameGenie(c.text);
    ASSERT_TRUE(d.code) << d.error;
    EXPECT_EQ(d.code->address, c.address);
    EXPECT_EQ(d.code->value, c.value);
    if (c.compare < 0)
      EXPECT_FALSE(d.code->compare);
    else
      EXPECT_EQ(d.code->compare, std::optional<uint8_t>(static_cast<uint8_t>(c.compare)));
  }
  EXPECT_EQ(decodeGameGenie(" sxiopo ").code->letters, "SXIOPO");
}

TEST(DecodeGameGenie, RefusesOtherLettersAndLengths) {
  const std::pair<const char*, const char*> kRefused[] = {
      {"SXIOPB",
       "\"B\" is not a Game Genie letter (the letters are A P Z L G I T Y E O X U K S V "
       "N)"},
      {"SXI OPO", "\" \" is not a Game Genie letter"},
      {"SXI\xC3\x96PO", "\"\xC3\x96\" is not a Game Genie letter"},  // named whole, not one byte
      {"SXIOP1AA", "\"1\" is not a Game Genie letter"},
      {"SXIOP", "a Game Genie code has 6 or 8 letters, not 5"},
      {"SXIOPOA", "a Game Genie code has 6 or 8 letters, not 7"},
      {"SXIOPOAAA", "a Game Genie code has 6 or 8 letters, not 9"},
      {"  ", "a Game Genie code has 6 or 8 letters, not 0"},
  };
  for (const auto& [text, error] : kRefused) {
    SCOPED_TRACE(text);
    const GameGenieDecode d = decodeGameGenie(text);
    EXPECT_FALSE(d.code);
    EXPECT_EQ(d.error.substr(0, std::string_view(error).size()), error);
  }
}

// An iNES file of `prgBanks` x 16 KiB program data, all 0xEA, then 8 KiB of CHR.
Bytes makeRom(int prgBanks, bool trainer = false, int mapper = 0) {
  Bytes rom("NES\x1A", 4);
  rom += static_cast<char>(prgBanks);
  rom += '\x01';
  rom += static_cast<char>((trainer ? 0x04 : 0x00) | ((mapper & 0x0F) << 4));
  rom += static_cast<char>(mapper & 0xF0);
  rom += Bytes(8, '\0');
  if (trainer) rom += Bytes(512, '\x77');
  rom += Bytes(static_cast<size_t>(prgBanks) * 16384, '\xEA');
  rom += Bytes(8192, '\x55');
  return rom;
}

GameGenieCode code(const char* letters) { return *decodeGameGenie(letters).code; }

std::vector<uint64_t> offsets(const GameGenieMapping& m) {
  std::vector<uint64_t> v;
  for (const GameGeniePatch& p : m.patches) v.push_back(p.offset);
  return v;
}

TEST(MapGameGenie, SmallProgramDataHasOnePlaceMirroredIntoTheWindow) {
  Bytes nrom16 = makeRom(1);
  nrom16[16 + 0x11D9] = '\xCE';
  // SXIOPO is at 0x91D9: 0x11D9 into the window, the same byte of a 16 KiB ROM.
  GameGenieMapping m = mapGameGenie(code("SXIOPO"), nrom16);
  ASSERT_EQ(offsets(m), std::vector<uint64_t>{16 + 0x11D9}) << m.error;
  EXPECT_EQ(m.patches[0].current, 0xCE);
  EXPECT_EQ(m.prgSize, 16384u);
  EXPECT_FALSE(m.trainer);

  // 0xFFFF: the last byte of a 16 KiB ROM seen twice, of a 32 KiB ROM once.
  EXPECT_EQ(offsets(mapGameGenie(code("NNNNNN"), nrom16)), std::vector<uint64_t>{16 + 0x3FFF});
  EXPECT_EQ(offsets(mapGameGenie(code("NNNNNN"), makeRom(2))), std::vector<uint64_t>{16 + 0x7FFF});

  // An eight-letter code patches its place only when the byte there is the compare value.
  EXPECT_EQ(mapGameGenie(code("ZEXPYGLA"), nrom16).error,
            "the compare value is not found in this ROM");
  nrom16[16 + 0x14A7] = '\x03';
  EXPECT_EQ(offsets(mapGameGenie(code("ZEXPYGLA"), nrom16)), std::vector<uint64_t>{16 + 0x14A7});
}

TEST(MapGameGenie, ATrainerMovesTheProgramData) {
  Bytes rom = makeRom(2, true);
  rom[16 + 512 + 0x11D9] = '\xCE';
  const GameGenieMapping m = mapGameGenie(code("SXIOPO"), rom);
  ASSERT_EQ(offsets(m), std::vector<uint64_t>{16 + 512 + 0x11D9}) << m.error;
  EXPECT_EQ(m.patches[0].current, 0xCE);
  EXPECT_TRUE(m.trainer);
}

// A mapper whose banks are not known (MMC5) keeps the rule for all: every
// 8 KiB bank of program data larger than 32 KiB holds a candidate.
TEST(MapGameGenie, SwitchedBanksAreChosenByTheCompareValue) {
  Bytes rom = makeRom(8, false, 5);  // 128 KiB: sixteen 8 KiB banks
  const uint64_t inBank = 0x14A7;    // ZEXPYGLA: 0x94A7, compare 03
  EXPECT_EQ(mapGameGenie(code("ZEXPYGLA"), rom).error,
            "the compare value is not found in this ROM");

  rom[16 + 3 * 8192 + inBank] = '\x03';
  EXPECT_EQ(offsets(mapGameGenie(code("ZEXPYGLA"), rom)),
            std::vector<uint64_t>{16 + 3 * 8192 + inBank});

  rom[16 + 10 * 8192 + inBank] = '\x03';
  rom[16 + 10 * 8192 + inBank + 1] = '\x03';  // the right value in the wrong place counts not
  const GameGenieMapping two = mapGameGenie(code("ZEXPYGLA"), rom);
  EXPECT_EQ(offsets(two), (std::vector<uint64_t>{16 + 3 * 8192 + inBank, 16 + 10 * 8192 + inBank}));
  EXPECT_EQ(gameGenieLine(code("ZEXPYGLA"), two.patches, ""),
            "$0x $0x74B7 03:02+$0x154B7 03:02 - ZEXPYGLA");

  EXPECT_EQ(mapGameGenie(code("SXIOPO"), rom).error,
            "this ROM switches banks: use the 8-letter form of the code");

  for (int bank = 0; bank < 16; ++bank) rom[16 + bank * 8192 + inBank] = '\x03';
  EXPECT_EQ(mapGameGenie(code("ZEXPYGLA"), rom).error,
            "the compare value is found in 16 banks of this ROM, too many to tell which one the "
            "code is for");
}

// The letters of a code for `address`, `value` and (8 letters) `compare`: the
// decoder's bit layout run backwards, with the third letter's top bit set in
// the 8-letter form as the Game Genie's own codes have it.
std::string encode(unsigned address, unsigned value, int compare = -1) {
  const unsigned c = compare < 0 ? 0 : static_cast<unsigned>(compare);
  unsigned n[8] = {
      (value & 7) | ((value >> 4) & 8),
      ((value >> 4) & 7) | ((address >> 4) & 8),
      ((address >> 4) & 7) | (compare < 0 ? 0 : 8),
      ((address >> 12) & 7) | (address & 8),
      (address & 7) | ((address >> 8) & 8),
      ((address >> 8) & 7) | ((compare < 0 ? value : c) & 8),
      (c & 7) | ((c >> 4) & 8),
      ((c >> 4) & 7) | (value & 8),
  };
  std::string letters;
  for (size_t i = 0; i < (compare < 0 ? 6u : 8u); ++i) letters += kGameGenieLetters[n[i]];
  return letters;
}

TEST(DecodeGameGenie, TheTestsEncoderIsTheDecoderBackwards) {
  EXPECT_EQ(encode(0x91D9, 0xAD), "SXIOPO");
  EXPECT_EQ(encode(0x94A7, 0x02, 0x03), "ZEXPYGLA");
  EXPECT_EQ(encode(0xC3C1, 0xEA, 0x20), "XVKGPLAX");
  for (const unsigned a : {0x8000u, 0xA5C3u, 0xE123u, 0xFFFFu}) {
    const GameGenieCode c = code(encode(a, 0x5A, 0xC3).c_str());
    EXPECT_EQ(c.address, a);
    EXPECT_EQ(c.value, 0x5A);
    EXPECT_EQ(c.compare, std::optional<uint8_t>(0xC3));
  }
}

constexpr uint64_t K = 1024;

// `count` places, `step` bytes apart from `first`.
std::vector<uint64_t> banks(uint64_t first, uint64_t step, uint64_t count) {
  std::vector<uint64_t> v;
  for (uint64_t i = 0; i < count; ++i) v.push_back(first + i * step);
  return v;
}
std::vector<uint64_t> operator+(std::vector<uint64_t> a, const std::vector<uint64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct WindowCase {
  int mapper;
  uint64_t prgKiB;
  unsigned address;
  const char* kind;
  std::vector<uint64_t> places;     // offsets into the program data
  std::vector<uint64_t> otherMode;  // a fixed window's banks in the mapper's other mode
};

// Where each mapper can put program data at an address; a single place is a
// fixed window, which a 6-letter code is enough for.
const WindowCase kWindows[] = {
    // No program banks: the address itself, 16 KiB seen twice.
    {0, 16, 0xC3C1, "fixed: no bank switching (16 KiB mirrored at C000-FFFF)", {0x03C1}, {}},
    {0, 16, 0x83C1, "fixed: no bank switching (16 KiB mirrored at C000-FFFF)", {0x03C1}, {}},
    {0, 32, 0xC3C1, "fixed: no bank switching", {0x43C1}, {}},
    {3, 32, 0x91D9, "fixed: no bank switching", {0x11D9}, {}},
    {13, 32, 0xFFFF, "fixed: no bank switching", {0x7FFF}, {}},
    {87, 16, 0xFFFF, "fixed: no bank switching (16 KiB mirrored at C000-FFFF)", {0x3FFF}, {}},
    // A header that gives NROM more than it can show is wrong about the mapper.
    {0,
     128,
     0x94A7,
     "switchable: any 8 KiB bank (mapper 0 has no banks, yet the header gives 128 KiB)",
     banks(0x14A7, 8 * K, 16),
     {}},
    // UxROM, Camerica, MMC4: 16 KiB banks below C000, the last 16 KiB above.
    {2, 128, 0xC3C1, "fixed: last 16 KiB bank", {0x1C3C1}, {}},
    {2, 128, 0xFFFF, "fixed: last 16 KiB bank", {0x1FFFF}, {}},
    {2, 128, 0x83C1, "switchable: 16 KiB banks at 8000-BFFF", banks(0x03C1, 16 * K, 8), {}},
    {2, 256, 0xBFFF, "switchable: 16 KiB banks at 8000-BFFF", banks(0x3FFF, 16 * K, 16), {}},
    {2, 16, 0x83C1, "fixed: the ROM's only 16 KiB bank", {0x03C1}, {}},
    {71, 256, 0xC000, "fixed: last 16 KiB bank", {0x3C000}, {}},
    {10, 128, 0xE123, "fixed: last 16 KiB bank", {0x1E123}, {}},
    // MMC1: as UxROM in its usual mode; in its 32 KiB mode C000-FFFF is the
    // upper half of any 32 KiB bank.
    {1, 128, 0x94A7, "switchable: 16 KiB banks at 8000-BFFF", banks(0x14A7, 16 * K, 8), {}},
    {1, 128, 0xC3C1, "fixed: last 16 KiB bank", {0x1C3C1}, {0x043C1, 0x0C3C1, 0x143C1}},
    {1, 32, 0xC3C1, "fixed: last 16 KiB bank", {0x43C1}, {}},
    // 512 KiB (SUROM): the last 16 KiB of the 256 KiB half chosen.
    {1,
     512,
     0xC3C1,
     "switchable: last 16 KiB bank of each 256 KiB half",
     {0x3C3C1, 0x7C3C1},
     banks(0x043C1, 32 * K, 7) + banks(0x443C1, 32 * K, 7)},
    // MMC3 and its kin: 8 KiB banks, the second-last at C000 (in the usual
    // mode) and the last at E000.
    {4, 256, 0x8123, "switchable: 8 KiB banks at 8000-9FFF", banks(0x0123, 8 * K, 32), {}},
    {4, 256, 0xA123, "switchable: 8 KiB banks at A000-BFFF", banks(0x0123, 8 * K, 32), {}},
    {4,
     256,
     0xC123,
     "fixed: second-last 8 KiB bank",
     {0x3C123},
     banks(0x0123, 8 * K, 30) + std::vector<uint64_t>{0x3E123}},
    {4, 256, 0xE123, "fixed: last 8 KiB bank", {0x3E123}, {}},
    {118,
     128,
     0xDFFF,
     "fixed: second-last 8 KiB bank",
     {0x1DFFF},
     banks(0x1FFF, 8 * K, 14) + std::vector<uint64_t>{0x1FFFF}},
    {119, 128, 0xFFFF, "fixed: last 8 KiB bank", {0x1FFFF}, {}},
    // FME-7 and Namco 163: 8 KiB banks below E000.
    {69, 256, 0xC123, "switchable: 8 KiB banks at C000-DFFF", banks(0x0123, 8 * K, 32), {}},
    {69, 256, 0xE123, "fixed: last 8 KiB bank", {0x3E123}, {}},
    {19, 128, 0x8123, "switchable: 8 KiB banks at 8000-9FFF", banks(0x0123, 8 * K, 16), {}},
    {19, 128, 0xF000, "fixed: last 8 KiB bank", {0x1F000}, {}},
    // VRC2 and VRC4: as MMC3; VRC2a (22) has no swapped mode.
    {21,
     128,
     0xC123,
     "fixed: second-last 8 KiB bank",
     {0x1C123},
     banks(0x0123, 8 * K, 14) + std::vector<uint64_t>{0x1E123}},
    {22, 128, 0xC123, "fixed: second-last 8 KiB bank", {0x1C123}, {}},
    {23, 128, 0xE123, "fixed: last 8 KiB bank", {0x1E123}, {}},
    {25, 128, 0xA123, "switchable: 8 KiB banks at A000-BFFF", banks(0x0123, 8 * K, 16), {}},
    // VRC6 (24, 26): a 16 KiB bank at 8000, an 8 KiB one at C000.
    {24, 256, 0xA123, "switchable: 16 KiB banks at 8000-BFFF", banks(0x2123, 16 * K, 16), {}},
    {26, 256, 0xC123, "switchable: 8 KiB banks at C000-DFFF", banks(0x0123, 8 * K, 32), {}},
    {24, 256, 0xE123, "fixed: last 8 KiB bank", {0x3E123}, {}},
    // MMC2: an 8 KiB bank at 8000, the last three fixed.
    {9, 128, 0x8123, "switchable: 8 KiB banks at 8000-9FFF", banks(0x0123, 8 * K, 16), {}},
    {9, 128, 0xA123, "fixed: last three 8 KiB banks (A000-FFFF)", {0x1A123}, {}},
    {9, 128, 0xC3C1, "fixed: last three 8 KiB banks (A000-FFFF)", {0x1C3C1}, {}},
    {9, 128, 0xFFFF, "fixed: last three 8 KiB banks (A000-FFFF)", {0x1FFFF}, {}},
    // AxROM, Colour Dreams, GxROM, BNROM: 32 KiB banks.
    {7, 256, 0xC3C1, "switchable: 32 KiB banks at 8000-FFFF", banks(0x43C1, 32 * K, 8), {}},
    {11, 128, 0x8000, "switchable: 32 KiB banks at 8000-FFFF", banks(0, 32 * K, 4), {}},
    {66, 64, 0xFFFF, "switchable: 32 KiB banks at 8000-FFFF", banks(0x7FFF, 32 * K, 2), {}},
    {34, 128, 0x91D9, "switchable: 32 KiB banks at 8000-FFFF", banks(0x11D9, 32 * K, 4), {}},
    {7, 32, 0xC3C1, "fixed: the ROM's only 32 KiB bank", {0x43C1}, {}},
    // Any other mapper: 32 KiB or less is seen whole, else every 8 KiB bank.
    {5,
     256,
     0x94A7,
     "switchable: any 8 KiB bank (the banks of mapper 5 are not known)",
     banks(0x14A7, 8 * K, 32),
     {}},
    {5,
     32,
     0xC3C1,
     "fixed: all 32 KiB of program data in view (the banks of mapper 5 are not known)",
     {0x43C1},
     {}},
    {64,
     16,
     0xC3C1,
     "fixed: all 16 KiB of program data in view (the banks of mapper 64 are not known)",
     {0x03C1},
     {}},
};

TEST(GameGenieWindowOf, EachMappersLayoutGivesTheBytesTheAddressCanShow) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE("mapper " + std::to_string(c.mapper) + ", " + std::to_string(c.prgKiB) + " KiB, " +
                 hexText(c.address, 4));
    const GameGenieWindow w = gameGenieWindow(c.mapper, c.prgKiB * K, c.address);
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.places, c.places);
    EXPECT_EQ(w.fixed, c.places.size() == 1);
    EXPECT_EQ(w.otherMode, c.otherMode);
    EXPECT_EQ(w.otherModeKind.empty(), c.otherMode.empty());
  }
  EXPECT_EQ(gameGenieWindow(1, 128 * K, 0xC3C1).otherModeKind,
            "switchable: upper half of each 32 KiB bank (MMC1's 32 KiB mode)");
  EXPECT_EQ(gameGenieWindow(4, 256 * K, 0xC123).otherModeKind,
            "switchable: 8 KiB banks at C000-DFFF (MMC3's swapped mode)");
  EXPECT_EQ(gameGenieWindow(25, 128 * K, 0xC123).otherModeKind,
            "switchable: 8 KiB banks at C000-DFFF (VRC4's swapped mode)");
  EXPECT_TRUE(gameGenieWindow(2, 0, 0xC3C1).places.empty());
}

// XVKGPLAX (C3C1, compare 20) on a UNROM ROM. The rule for unknown mappers
// finds the compare value in two 8 KiB banks; only
// the last 16 KiB bank is ever at C3C1.
TEST(MapGameGenie, AFixedBankIsTheOnePlaceEvenWhereOtherBanksHoldTheCompareValue) {
  Bytes unrom = makeRom(8, false, 2);
  for (int slot = 0; slot < 16; ++slot) unrom[16 + slot * 8 * K + 0x03C1] = '\x20';
  GameGenieMapping m = mapGameGenie(code("XVKGPLAX"), unrom);
  ASSERT_EQ(offsets(m), std::vector<uint64_t>{16 + 0x1C3C1}) << m.error;
  EXPECT_EQ(m.patches[0].current, 0x20);
  EXPECT_EQ(m.mapper, 2);
  EXPECT_EQ(m.window, "fixed: last 16 KiB bank");
  EXPECT_EQ(gameGenieLine(code("XVKGPLAX"), m.patches, ""), "$0x $0x1C3D1 20:EA - XVKGPLAX");

  // The same bytes under a mapper whose banks are not known: every 8 KiB bank.
  Bytes other = unrom;
  other[6] = 0x50;  // mapper 5
  EXPECT_EQ(mapGameGenie(code("XVKGPLAX"), other).error,
            "the compare value is found in 16 banks of this ROM, too many to tell which one the "
            "code is for");

  // A compare value the fixed bank does not hold is not looked for elsewhere.
  unrom[16 + 0x1C3C1] = '\x21';
  m = mapGameGenie(code("XVKGPLAX"), unrom);
  EXPECT_EQ(m.error, "the compare value is not found in this ROM");
  EXPECT_EQ(m.window, "fixed: last 16 KiB bank");
}

TEST(MapGameGenie, ASixLetterCodeWillDoForAFixedWindowOnly) {
  const struct {
    int mapper;
    int prgBanks;  // of 16 KiB
    unsigned address;
    uint64_t place;  // into the program data
  } fixedOnes[] = {
      {2, 8, 0xD1DD, 0x1D1DD},  {1, 8, 0xD1DD, 0x1D1DD},   {4, 16, 0xE123, 0x3E123},
      {4, 16, 0xC123, 0x3C123}, {69, 16, 0xF00F, 0x3F00F}, {21, 8, 0xC123, 0x1C123},
      {9, 8, 0xA123, 0x1A123},  {7, 2, 0x8123, 0x0123},    {0, 1, 0xD1DD, 0x11DD},
  };
  for (const auto& c : fixedOnes) {
    SCOPED_TRACE("mapper " + std::to_string(c.mapper) + " " + hexText(c.address, 4));
    const GameGenieMapping m =
        mapGameGenie(code(encode(c.address, 0xAD).c_str()), makeRom(c.prgBanks, false, c.mapper));
    EXPECT_EQ(offsets(m), std::vector<uint64_t>{16 + c.place}) << m.error;
    EXPECT_EQ(m.window.rfind("fixed: ", 0), 0u) << m.window;
  }
  EXPECT_EQ(offsets(mapGameGenie(code("GOSSIP"), makeRom(8, false, 2))),
            std::vector<uint64_t>{16 + 0x1D1DD});

  const struct {
    int mapper;
    int prgBanks;
    unsigned address;
    const char* window;
  } switchable[] = {
      {2, 8, 0x91D9, "switchable: 16 KiB banks at 8000-BFFF"},
      {4, 16, 0xA123, "switchable: 8 KiB banks at A000-BFFF"},
      {69, 16, 0xC123, "switchable: 8 KiB banks at C000-DFFF"},
      {7, 8, 0xE123, "switchable: 32 KiB banks at 8000-FFFF"},
      {1, 32, 0xC3C1, "switchable: last 16 KiB bank of each 256 KiB half"},
  };
  for (const auto& c : switchable) {
    SCOPED_TRACE("mapper " + std::to_string(c.mapper) + " " + hexText(c.address, 4));
    const GameGenieMapping m =
        mapGameGenie(code(encode(c.address, 0xAD).c_str()), makeRom(c.prgBanks, false, c.mapper));
    EXPECT_EQ(m.error, "this ROM switches banks: use the 8-letter form of the code");
    EXPECT_TRUE(m.patches.empty());
    EXPECT_EQ(m.window, c.window);
  }
}

// The choice for a window that holds a fixed bank in the mapper's usual mode
// and any of several banks in another (MMC1's C000-FFFF and its 32 KiB mode,
// MMC3's and VRC4's C000-DFFF and their swapped mode): the fixed bank is the
// code's place when it holds the compare value (a 6-letter code: always), as
// the other banks show there only in a mode most games never use, so patching
// them too would change bytes the code cannot reach. Only when the fixed bank
// does not hold the compare value, so the code can only be meant for the other
// mode, are that mode's banks looked at, and the window names them.
TEST(MapGameGenie, AFixedBankComesFirstAndTheOtherModeOnlyWhenItLacksTheCompareValue) {
  // MMC1, 128 KiB: C3C1 is byte 0x3C1 of the last 16 KiB, or of the upper half
  // of any 32 KiB bank in the 32 KiB mode.
  Bytes mmc1 = makeRom(8, false, 1);
  mmc1[16 + 0x1C3C1] = '\x20';  // the last 16 KiB bank
  mmc1[16 + 0x0C3C1] = '\x20';  // the upper half of the second 32 KiB bank
  mmc1[16 + 0x003C1] = '\x20';  // a lower half: never at C3C1
  GameGenieMapping m = mapGameGenie(code("XVKGPLAX"), mmc1);
  EXPECT_EQ(offsets(m), std::vector<uint64_t>{16 + 0x1C3C1}) << m.error;
  EXPECT_EQ(m.window, "fixed: last 16 KiB bank");
  mmc1[16 + 0x1C3C1] = '\xEA';
  m = mapGameGenie(code("XVKGPLAX"), mmc1);
  EXPECT_EQ(offsets(m), std::vector<uint64_t>{16 + 0x0C3C1}) << m.error;
  EXPECT_EQ(m.window, "switchable: upper half of each 32 KiB bank (MMC1's 32 KiB mode)");
  // A 6-letter code is for the usual mode.
  EXPECT_EQ(offsets(mapGameGenie(code(encode(0xC3C1, 0xAD).c_str()), mmc1)),
            std::vector<uint64_t>{16 + 0x1C3C1});

  // MMC3, 256 KiB: C123 is the second-last 8 KiB bank, or any in the swapped mode.
  const std::string c123 = encode(0xC123, 0x02, 0x03);
  Bytes mmc3 = makeRom(16, false, 4);
  mmc3[16 + 0x3C123] = '\x03';
  mmc3[16 + 0x04123] = '\x03';
  EXPECT_EQ(offsets(mapGameGenie(code(c123.c_str()), mmc3)), std::vector<uint64_t>{16 + 0x3C123});
  mmc3[16 + 0x3C123] = '\xEA';
  mmc3[16 + 0x08123] = '\x03';
  m = mapGameGenie(code(c123.c_str()), mmc3);
  EXPECT_EQ(offsets(m), (std::vector<uint64_t>{16 + 0x04123, 16 + 0x08123})) << m.error;
  EXPECT_EQ(m.window, "switchable: 8 KiB banks at C000-DFFF (MMC3's swapped mode)");
  // At 8000-9FFF the usual mode switches, so every bank is a place there,
  // the second-last (fixed there in the swapped mode) with the others.
  mmc3[16 + 0x3C123] = '\x03';
  m = mapGameGenie(code(encode(0x8123, 0x02, 0x03).c_str()), mmc3);
  EXPECT_EQ(offsets(m), (std::vector<uint64_t>{16 + 0x04123, 16 + 0x08123, 16 + 0x3C123}));
  EXPECT_EQ(m.window, "switchable: 8 KiB banks at 8000-9FFF");

  // VRC2a has no swapped mode: nothing else is looked at.
  Bytes vrc2 = makeRom(8, false, 22);
  vrc2[16 + 0x04123] = '\x03';
  EXPECT_EQ(mapGameGenie(code(c123.c_str()), vrc2).error,
            "the compare value is not found in this ROM");
}

TEST(MapGameGenie, RefusesWhatIsNoWholeROM) {
  Bytes rom = makeRom(2);
  EXPECT_EQ(mapGameGenie(code("SXIOPO"), rom.substr(0, 16 + 20000)).error,
            "the ROM file ends before its program data does (20016 bytes where the header asks "
            "for 32784)");
  EXPECT_EQ(mapGameGenie(code("SXIOPO"), "GIF89a" + rom).error, "the file is not an iNES ROM");
  rom[4] = 0;
  EXPECT_EQ(mapGameGenie(code("SXIOPO"), rom).error, "the ROM's header gives it no program data");
}

TEST(GameGenieLine, ChecksTheByteItFoundAndPatchesExactlyThoseBytes) {
  Bytes rom = makeRom(8, false, 4);  // MMC3: 8000-9FFF shows any 8 KiB bank
  rom[16 + 1 * 8192 + 0x14A7] = '\x03';
  rom[16 + 6 * 8192 + 0x14A7] = '\x03';
  const GameGenieMapping m = mapGameGenie(code("ZEXPYGLA"), rom);
  const Bytes line = gameGenieLine(code("ZEXPYGLA"), m.patches, "  Start with 3 lives ");
  EXPECT_EQ(line, "$0x $0x34B7 03:02+$0xD4B7 03:02 - Start with 3 lives");

  // Read back as a game's line, as the hacks file holds it, and applied by the build.
  const HacksFile f = readHacksText("// Game (U)\r\n" + line + "\r\n");
  ASSERT_EQ(f.games.size(), 2u);
  EXPECT_EQ(lineDescription(f.games[1].Lines.at(0)), "Start with 3 lives");
  RomEntry e;
  e.FileName = "game.nes";
  e.HackGame = 1;
  e.HackNodes = "1\r\n";
  test::ScriptedDialogs ui;
  Bytes data = rom;
  HacksImp(f.games, e, ui, data);
  EXPECT_TRUE(ui.messages().empty());
  Bytes expected = rom;
  expected[16 + 1 * 8192 + 0x14A7] = '\x02';
  expected[16 + 6 * 8192 + 0x14A7] = '\x02';
  EXPECT_EQ(data, expected);

  // A six-letter code gets the byte it found as the expected one, so a ROM
  // that differs there is reported rather than patched blindly.
  const Bytes six =
      gameGenieLine(code("SXIOPO"), mapGameGenie(code("SXIOPO"), makeRom(1)).patches, "");
  EXPECT_EQ(six, "$0x $0x11E9 EA:AD - SXIOPO");
}

TEST(GameGenieLine, DescriptionsThatWouldBreakTheLineAreNamed) {
  EXPECT_EQ(descriptionProblem("Infinite lives - really"), "");
  EXPECT_EQ(descriptionProblem("two\nlines"), "a description cannot hold a line break");
  EXPECT_NE(descriptionProblem("Lives && time"), "");
}

}  // namespace
}  // namespace quarvel::codes

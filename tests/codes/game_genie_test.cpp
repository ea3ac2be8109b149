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
Bytes makeRom(int prgBanks, bool trainer = false) {
  Bytes rom("NES\x1A", 4);
  rom += static_cast<char>(prgBanks);
  rom += '\x01';
  rom += static_cast<char>(trainer ? 0x04 : 0x00);
  rom += Bytes(9, '\0');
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

TEST(MapGameGenie, SwitchedBanksAreChosenByTheCompareValue) {
  Bytes rom = makeRom(8);          // 128 KiB: sixteen 8 KiB banks
  const uint64_t inBank = 0x14A7;  // ZEXPYGLA: 0x94A7, compare 03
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
  Bytes rom = makeRom(8);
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

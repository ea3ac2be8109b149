#include "codes/hacks_append.h"

#include <gtest/gtest.h>

#include "codes/game_genie.h"
#include "codes/hack_games.h"
#include "codes/hacks_imp.h"
#include "core/files.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::codes {
namespace {

const std::string kLine = "$0x $0x0010 EA:AD - Mine";

TEST(AppendCodeLine, GoesAtTheEndOfItsGameOrOfTheFile) {
  struct Case {
    const char* what;
    std::string text, game, expected;
  };
  const Case cases[] = {
      {"empty file", "", "New", "// New (Game Genie)\r\n" + kLine + "\r\n"},
      {"game not in the file", "// A (U)\r\n$0x $0x0011 00:01 - a\r\n", "B",
       "// A (U)\r\n$0x $0x0011 00:01 - a\r\n\r\n// B (Game Genie)\r\n" + kLine + "\r\n"},
      {"first of two games, before the blank line and comment between them",
       "// A (U)\r\n$0x $0x0011 00:01 - a\r\n\r\n# B next\r\n// B (U)\r\n$0x $0x0012 00:01 - b\r\n",
       "A",
       "// A (U)\r\n$0x $0x0011 00:01 - a\r\n" + kLine +
           "\r\n\r\n# B next\r\n// B (U)\r\n$0x $0x0012 00:01 - b\r\n"},
      {"a heading without lines", "// A\r\n// B (U)\r\n", "A",
       "// A\r\n" + kLine + "\r\n// B (U)\r\n"},
      {"a file of line feeds alone", "// A (U)\n$0x $0x0011 00:01 - a\n", "A",
       "// A (U)\n$0x $0x0011 00:01 - a\n" + kLine + "\n"},
      {"a last line without its line end", "// A (U)\r\n$0x $0x0011 00:01 - a", "A",
       "// A (U)\r\n$0x $0x0011 00:01 - a\r\n" + kLine + "\r\n"},
      {"a game ending in a group gets a group of its own",
       "// A (U)\r\n<Weapons\r\n$0x $0x0011 00:01 - Sword\r\n", "A",
       "// A (U)\r\n<Weapons\r\n$0x $0x0011 00:01 - Sword\r\n<Game Genie codes\r\n" + kLine +
           "\r\n"},
      {"and keeps it for the next line",
       "// A (U)\r\n<Weapons\r\n<Game Genie codes\r\n$0x $0x0011 00:01 - GG\r\n", "A",
       "// A (U)\r\n<Weapons\r\n<Game Genie codes\r\n$0x $0x0011 00:01 - GG\r\n" + kLine + "\r\n"},
      {"a value list ends by itself", "// A (U)\r\n$0x $0x0011 00:&& - Level\r\n&&=01 - Two\r\n",
       "A", "// A (U)\r\n$0x $0x0011 00:&& - Level\r\n&&=01 - Two\r\n" + kLine + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(appendCodeLine(c.text, c.game, kLine), c.expected);
  }
}

TEST(HeadingName, IsWhatTheLoaderReadsBackFromAHeading) {
  for (const char* name : {"Plain Game", "  Spaced  ", "Game (U) [!]", "(odd)"}) {
    SCOPED_TRACE(name);
    const Bytes h = headingName(name);
    if (h.empty()) continue;
    const HacksFile f = readHacksText(appendCodeLine("", h, kLine));
    ASSERT_EQ(f.games.size(), 2u);
    EXPECT_EQ(f.games[1].Name, h);
  }
  EXPECT_EQ(headingName("Game (U) [!]"), "Game");
  EXPECT_EQ(headingName("(odd)"), "");
}

TEST(TickAddedCode, AddsToTheSameGameAndStartsAnotherAfresh) {
  RomEntry e;
  e.HackGame = 2;
  e.HackNodes = "1\r\n13\r\n";
  tickAddedCode(e, 2, 4);
  EXPECT_EQ(e.HackNodes, "1\r\n4\r\n13\r\n");
  tickAddedCode(e, 2, 4);
  EXPECT_EQ(e.HackNodes, "1\r\n4\r\n13\r\n");
  tickAddedCode(e, 3, 1);
  EXPECT_EQ(e.HackGame, 3);
  EXPECT_EQ(e.HackNodes, "1\r\n");
}

// A 128 KiB MMC1 ROM whose bytes are all 0xEA but two, in the 8 KiB banks 2
// and 8 (the lower halves of the 16 KiB banks 1 and 4, which show at 8000-BFFF).
Bytes bankedRom() {
  Bytes rom = test::nesRom(1, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  rom[16 + 2 * 8192 + 0x14A7] = '\x03';
  rom[16 + 8 * 8192 + 0x14A7] = '\x03';
  return rom;
}

TEST(AddHacksLine, TheLineReadsBackAndPatchesExactlyItsBytes) {
  test::TempHome home;
  const Bytes before =
      "// Other (U)\r\n$0x $0x0010 00:01 - o\r\n// Game (U)\r\n$0x $0x0011 EA:EB - g\r\n"
      "// Last (E)\r\n";
  test::writeFile(home.programDir() / "neshacks.txt", before);
  Session s = home.session();
  loadHackGames(s, nullptr);

  const Bytes rom = bankedRom();
  const GameGeniePlan plan = planGameGenie("ZEXPYGLA", rom, "Three lives");
  ASSERT_EQ(plan.error, "");
  const AddedCode added = addHacksLine(s, "Game", plan.line);
  EXPECT_EQ(added.file, home.programDir() / "neshacks.txt");
  EXPECT_EQ(added.game, 2);
  EXPECT_EQ(added.ordinal, 2);
  EXPECT_FALSE(added.newGame);
  EXPECT_EQ(ReadWholeFile(added.file),
            "// Other (U)\r\n$0x $0x0010 00:01 - o\r\n// Game (U)\r\n$0x $0x0011 EA:EB - g\r\n"
            "$0x $0x54B7 03:02+$0x114B7 03:02 - Three lives\r\n// Last (E)\r\n");
  EXPECT_EQ(s.hackGames.at(2).Lines.back(), plan.line);  // reloaded

  // What the next start reads, ticked as the entry gets it, patched by the build.
  Session next = home.session();
  loadHackGames(next, nullptr);
  RomEntry& e = next.roms[0];
  e.FileDir = home.root().string();
  e.FileName = "game.nes";
  tickAddedCode(e, added.game, added.ordinal);
  test::ScriptedDialogs ui;
  Bytes data = rom;
  HacksImp(next, ui, 0, data);
  EXPECT_TRUE(ui.messages().empty());
  Bytes expected = rom;
  expected[16 + 2 * 8192 + 0x14A7] = '\x02';
  expected[16 + 8 * 8192 + 0x14A7] = '\x02';
  EXPECT_EQ(data, expected);

  // A game the file lacks goes at its end, so the games before keep their numbers.
  const AddedCode fresh = addHacksLine(s, "Brand New", plan.line);
  EXPECT_TRUE(fresh.newGame);
  EXPECT_EQ(fresh.game, 4);
  EXPECT_EQ(fresh.ordinal, 1);
  EXPECT_EQ(s.hackGames.at(4).Tag, "(Game Genie)");
}

// Adding a code the game already has (a user trying again, or the same code
// under another description) ticks the line there: a second line patching the
// same bytes would find them changed by the first and fail every build.
TEST(AddHacksLine, TheSameCodeTwiceIsTheLineAlreadyThere) {
  test::TempHome home;
  const Bytes before = "// Game (U)\r\n$0x $0x0011 EA:EB - g\r\n" + kLine + "\r\n// Last (E)\r\n";
  test::writeFile(home.programDir() / "neshacks.txt", before);
  Session s = home.session();
  for (const std::string& again : {kLine, std::string("$0x $0x0010 EA:AD - Other words")}) {
    const AddedCode added = addHacksLine(s, "Game", again);
    EXPECT_EQ(added.game, 1);
    EXPECT_EQ(added.ordinal, 2);
    EXPECT_FALSE(added.newGame);
    EXPECT_TRUE(added.existing);
    EXPECT_EQ(ReadWholeFile(home.programDir() / "neshacks.txt"), before);
  }
  // Another code, or the same one for another game, is added as before.
  EXPECT_EQ(addHacksLine(s, "Game", "$0x $0x0010 EA:AE - Mine").ordinal, 3);
  EXPECT_TRUE(addHacksLine(s, "Last", kLine).ordinal == 1);
}

TEST(AddHacksLine, RefusesWhatCannotGoIntoTheFileAndLeavesItAlone) {
  test::TempHome home;
  const Bytes before = "// Game (U)\r\n";
  test::writeFile(home.programDir() / "neshacks.txt", before);
  Session s = home.session();
  EXPECT_THROW(addHacksLine(s, "(U)", kLine), std::runtime_error);
  EXPECT_THROW(addHacksLine(s, "Game", kLine + "\r\n// Evil (U)"), std::runtime_error);
  EXPECT_THROW(addHacksLine(s, "Game", "no code line"), std::runtime_error);
  EXPECT_EQ(ReadWholeFile(home.programDir() / "neshacks.txt"), before);
}

TEST(AddHacksLine, AnInstalledProgramWritesTheUsersOwnCopyStartedFromTheShippedOne) {
  test::TempHome home;
  Paths p = home.paths();
  p.writeDir = home.root() / "data" / "quarvel";  // not there yet
  p.installedLayout = true;
  const Bytes shipped = "# shipped\r\n// Game (U)\r\n$0x $0x0011 EA:EB - g\r\n";
  test::writeFile(home.programDir() / "neshacks.txt", shipped);
  Session s(p);

  const AddedCode added = addHacksLine(s, "Game", kLine);
  EXPECT_EQ(added.file, p.writeDir / "neshacks.txt");
  EXPECT_EQ(ReadWholeFile(home.programDir() / "neshacks.txt"), shipped);  // never written
  EXPECT_EQ(ReadWholeFile(added.file), shipped + kLine + "\r\n");
  EXPECT_EQ(s.paths.hacks(), added.file);  // what the next start reads
  EXPECT_EQ(added.game, 1);
  EXPECT_EQ(added.ordinal, 2);

  const std::string other = "$0x $0x0012 EA:AD - Mine too";
  addHacksLine(s, "Game", other);  // the second time, the user's copy grows
  EXPECT_EQ(ReadWholeFile(added.file), shipped + kLine + "\r\n" + other + "\r\n");
}

}  // namespace
}  // namespace quarvel::codes

/*
 * Runs small hacks texts through readHacksText and pins how it turns them into a list of games,
 * then checks what shows, searches and loads such a list. Entry 0 of the list is "No Codes", which
 * takes the lines before the first heading, so a text with one game gives two entries. Sizes are
 * asserted before entries are indexed, so a short list ends the test instead of reading past its
 * end. The loading test works in a temporary home, and scripted dialogs collect the messages a
 * user would see.
 */
#include "codes/hack_games.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::codes {
namespace {
namespace fs = std::filesystem;

using Lines = std::vector<Bytes>;

// Joins lines with the file's CR LF line ends.
std::string crlf(std::initializer_list<const char*> lines) {
  std::string t;
  for (const char* l : lines) t += std::string(l) + "\r\n";
  return t;
}

// A heading needs "// " with the space and a code line must start in its first column, so "//Not a
// heading" and the indented "$0x" line vanish without being reported as problems.
TEST(ReadHacksText, SortsLinesIntoGamesByTheirFirstCharacters) {
  const HacksFile f = readHacksText(crlf({
      "Quarvel hacks, a comment line",
      "$0x $0x0010 00:01 - Before any game",
      "// Alpha Quest (U) [!]",
      "$0x $0x0010 A9:AD - Infinite lives",
      "",
      "<Weapons",
      "$0x $0x0030 00:&& - Start level",
      "&&=01 - Level 2",
      "&&=0A - Level 11",
      "//Not a heading",
      "  $0x indented, ignored",
      "// Beta",
      "$0x $0x0040 XX - Lives",
  }));
  EXPECT_TRUE(f.problems.empty());
  ASSERT_EQ(f.games.size(), 3u);
  EXPECT_EQ(f.games[0].Name, "No Codes");
  EXPECT_EQ(f.games[0].Lines, Lines{"$0x $0x0010 00:01 - Before any game"});

  const HackGameEntry& a = f.games[1];
  EXPECT_EQ(a.Name, "Alpha Quest");
  EXPECT_EQ(a.Key, "ALPHA QUEST");
  EXPECT_EQ(a.Tag, "(U) [!]");
  // A value line becomes a whole patch line. "&&=01 - Level 2" takes "$0x $0x0030 00:&&" from the
  // template above it, puts 01 in place of && and its own description after it, and starts with
  // "&&x" instead of "$0x".
  EXPECT_EQ(a.Lines, (Lines{"$0x $0x0010 A9:AD - Infinite lives", "<Weapons",
                            "$0x $0x0030 00:&& - Start level", "&&x $0x0030 00:01 - Level 2",
                            "&&x $0x0030 00:0A - Level 11"}));
  EXPECT_EQ(f.games[2].Name, "Beta");
  // A heading without a tag gets "(?)".
  EXPECT_EQ(f.games[2].Tag, "(?)");
  EXPECT_EQ(f.games[2].Lines, Lines{"$0x $0x0040 XX - Lives"});
}

// The value is put in as written: "&&=1" gives "1:00", not "01:00". What follows it replaces the
// template's description, even without a dash, and a value line with nothing after it leaves none.
TEST(ReadHacksText, ValueLinesFollowTheLatestTemplateEveryPlaceholderReplaced) {
  const HacksFile f = readHacksText(crlf({
      "// G (U)",
      "$0x $0x0001 &&:00+$0x0002 &&:00 - Both",
      "&&=7F tail",
      "&&=1",
      "$0x $0x0003 00:&& - Second",
      "&&=02 - two",
  }));
  ASSERT_EQ(f.games.size(), 2u);
  EXPECT_EQ(f.games[1].Lines,
            (Lines{"$0x $0x0001 &&:00+$0x0002 &&:00 - Both", "&&x $0x0001 7F:00+$0x0002 7F:00 tail",
                   "&&x $0x0001 1:00+$0x0002 1:00", "$0x $0x0003 00:&& - Second",
                   "&&x $0x0003 00:02 - two"}));
}

TEST(ReadHacksText, MalformedLinesAreTakenAsFarAsTheyGoAndNamed) {
  const std::string longTag = "(" + std::string(38, 'T') + ")";  // 40 characters
  const HacksFile f = readHacksText(crlf({
      "// Early",
      "&&=05 - no template yet",
      "$0x $0x0010 00:&& - Good",
      "$0x $0x0020 00:&&-no space before the dash",
      "&&=03 - three",
      ("// Long " + longTag).c_str(),
  }));
  ASSERT_EQ(f.games.size(), 3u);
  // Every line is kept, so the ordinals of stored ticks keep naming the same lines.
  EXPECT_EQ(f.games[1].Lines,
            (Lines{"&& - no template yet", "$0x $0x0010 00:&& - Good",
                   "$0x $0x0020 00:&&-no space before the dash", "&&x $0x0010 00:03 - three"}));
  EXPECT_EQ(f.games[2].Tag, longTag);
  ASSERT_EQ(f.problems.size(), 3u);
  EXPECT_EQ(f.problems[0].line, 2);
  EXPECT_EQ(f.problems[1].line, 4);
  EXPECT_EQ(f.problems[2].line, 6);
  EXPECT_EQ(problemsMessage("/p/neshacks.txt", {{4, "why"}}),
            "Some lines of the hacks file '/p/neshacks.txt' could not be read whole:\nline 4: why");
}

TEST(ReadHacksText, ProblemsBeyondWhatTheMessageNamesAreCountedNotKept) {
  Bytes text = "// Game (U)\r\n";
  for (int i = 0; i < 25; ++i) text += "&&=0" + std::to_string(i % 10) + " - no template\r\n";
  const HacksFile f = readHacksText(text);
  EXPECT_EQ(f.problemCount, 25u);
  ASSERT_EQ(f.problems.size(), 10u);
  EXPECT_EQ(f.problems.back().line, 11);
  EXPECT_EQ(f.games[1].Lines.size(), 25u);  // the lines are kept all the same
  const std::string m = problemsMessage("/p/neshacks.txt", f.problems, f.problemCount);
  EXPECT_NE(m.find("\nline 11: "), std::string::npos);
  EXPECT_EQ(m.substr(m.rfind('\n')), "\n... and 15 more");
}

TEST(ReadHacksText, LineFeedsAloneEndLinesAndEveryGameIsKept) {
  std::string text;
  for (int i = 0; i < 600; ++i)
    text += "// Game " + std::to_string(i) + " (U)\n$0x $0x10 00:01 - c\n";
  const HacksFile f = readHacksText(text);
  // 600 headings and entry 0 make 601, which puts "Game 599" at index 600. Even an empty text
  // yields entry 0.
  ASSERT_EQ(f.games.size(), 601u);
  EXPECT_EQ(f.games[600].Name, "Game 599");
  EXPECT_EQ(f.games[600].Lines, Lines{"$0x $0x10 00:01 - c"});
  EXPECT_TRUE(readHacksText("").games.size() == 1 && readHacksText("").problems.empty());
}

TEST(GameRow, TagsEndInColumnThirtyNine) {
  std::vector<HackGameEntry> g(4);
  g[1].Name = "Alpha";
  g[1].Tag = "(U) [!]";
  g[2].Name = std::string(40, 'N');  // longer than the tag's start: partly covered
  g[2].Tag = "(?)";
  g[3].Name = "Long";
  g[3].Tag = "(" + std::string(38, 'T') + ")";
  EXPECT_EQ(gameRow(g, 0), "No Codes");
  // A row is the name and 50 spaces, with the tag written over it so that it ends at character 39.
  // Here 5 + 27 + 7 = 39, and 16 of the spaces remain.
  EXPECT_EQ(gameRow(g, 1), "Alpha" + std::string(27, ' ') + "(U) [!]" + std::string(16, ' '));
  // The three-character tag covers characters 37 to 39 of the name, so the 40th N shows again
  // behind it.
  EXPECT_EQ(gameRow(g, 2), std::string(36, 'N') + "(?)" + "N" + std::string(50, ' '));
  // A tag of 40 characters cannot end at 39, so it is left out of the row.
  EXPECT_EQ(gameRow(g, 3), "Long" + std::string(50, ' '));
}

TEST(LineDescription, IsTheTextAfterTheFirstDash) {
  EXPECT_EQ(lineDescription("$0x $0x10 00:01 - Infinite lives "), "Infinite lives");
  // The one character after the dash is dropped whatever it is, here the X. A line without a dash
  // is its own description.
  EXPECT_EQ(lineDescription("$0x $0x10 00:01 -Xab"), "ab");
  EXPECT_EQ(lineDescription("$0x $0x10 00:01 - a - b"), "a - b");
  EXPECT_EQ(lineDescription("<Weapons"), "<Weapons");
  EXPECT_EQ(lineDescription("$0x -"), "");
}

TEST(FindGame, ByExactNameAndByTypedStartFromEntryOne) {
  std::vector<HackGameEntry> g(4);
  g[0].Name = g[0].Key = "No Codes";
  g[1].Name = "Zelda";
  g[2].Name = "\xE9lite";  // élite
  g[3].Name = "zelda";
  // Typed text is matched against Key, so the keys must be upper-cased as findGameByKey expects
  // them. This also gives entry 0 the key "NO CODES", which shows that "n" misses it because the
  // search starts at entry 1, not because of its case.
  for (auto& e : g) e.Key = cp1252Upper(e.Name);
  // The name search minds case, so "zelda" passes over entry 1. The key search does not, and "z"
  // stops at the first match.
  EXPECT_EQ(findGameByName(g, "zelda"), 3);
  EXPECT_EQ(findGameByName(g, "Zelda"), 1);
  EXPECT_EQ(findGameByName(g, "No Codes"), -1);
  EXPECT_EQ(findGameByKey(g, "z"), 1);
  EXPECT_EQ(findGameByKey(g, "\xC9"), 2);  // É finds élite
  EXPECT_EQ(findGameByKey(g, "\xE9L"), 2);
  EXPECT_EQ(findGameByKey(g, "n"), -1);
  EXPECT_EQ(findGameByKey(g, ""), -1);
  // Upper case is not a fixed distance in this code page: 9A goes to 8A and FF to 9F, while E0
  // goes to C0. F7 is the division sign and stays.
  EXPECT_EQ(cp1252Upper("a\x9A\xFF\xF7\xE0z"), "A\x8A\x9F\xF7\xC0Z");
}

TEST(LoadHackGames, ReportsAMissingFileUnlessMessagesAreOff) {
  test::TempHome home;
  const std::string missing =
      "Hacks file not found. It should be '" + (home.programDir() / "neshacks.txt").string() + "'";
  // This loop must run before the hacks file is written below. A cErrorMSG of "1" silences the
  // message, but the list still gets its entry 0.
  for (const char* off : {"0", "1"}) {
    Session s = home.session({{"cErrorMSG", off}});
    test::ScriptedDialogs ui;
    loadHackGames(s, &ui);
    ASSERT_EQ(s.hackGames.size(), 1u);
    EXPECT_EQ(s.hackGames[0].Name, "No Codes");
    EXPECT_EQ(ui.messages(), std::string(off) == "0" ? std::vector<std::string>{missing}
                                                     : std::vector<std::string>{});
  }

  test::writeFile(home.programDir() / "neshacks.txt", crlf({"// A (U)", "&&=01 - orphan"}));
  Session s = home.session();
  test::ScriptedDialogs ui;
  loadHackGames(s, &ui);
  EXPECT_EQ(s.hackGames.size(), 2u);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].find("line 2: "), std::string::npos);
  // Without dialogs the same file loads in full and its problem goes unreported.
  Session quiet = home.session();
  loadHackGames(quiet, nullptr);
  EXPECT_EQ(quiet.hackGames.size(), 2u);
}

TEST(ShippedHacksFile, HoldsNoGamesAndItsExampleReadsWhole) {
  const Bytes shipped = ReadWholeFile(fs::path(QUARVEL_SOURCE_DIR) / "data" / "neshacks.txt");
  const HacksFile f = readHacksText(shipped);
  EXPECT_EQ(f.games.size(), 1u);
  EXPECT_TRUE(f.games[0].Lines.empty());
  // The commented example, taken in: one game, every line read whole.
  std::string example;
  // Stepping over the four characters of the match leaves `at` on the text behind "# ". The line's
  // own CR LF is not consumed, so the next search can match it as the start of the following
  // comment line.
  for (size_t at = 0; (at = shipped.find("\r\n# ", at)) != Bytes::npos;) {
    at += 4;
    example += shipped.substr(at, shipped.find("\r\n", at) - at) + "\r\n";
  }
  // Starting at the heading drops the prose comments before it, which would otherwise be read as
  // lines of the hacks file.
  const HacksFile e = readHacksText(example.substr(example.find("// My Own Game")));
  ASSERT_EQ(e.games.size(), 2u);
  EXPECT_TRUE(e.problems.empty());
  EXPECT_EQ(e.games[1].Name, "My Own Game");
  EXPECT_EQ(e.games[1].Lines.size(), 7u);
  EXPECT_EQ(e.games[1].Lines[6], "&&x $0x4000 00:02 - Level 3");
}

}  // namespace
}  // namespace quarvel::codes

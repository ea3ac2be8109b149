/*
 * Tests the script, a text file with one command name per line, from saving and reading it to
 * replaying it on a ROM list. The tests share a fixture whose session options supply the number
 * separator and the mark that replayed commands use. The replay tests fill the list, write a
 * script, run it and compare titles, messages or the return value.
 */
#include "renaming/script.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "renaming_fixture.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using renaming::kNoScriptMessage;

class Script : public ::testing::Test {
 protected:
  TempHome home;
  // Built from home, so it has to be declared after it: members are initialised in this order and
  // destroyed in reverse.
  Session s = home.session({{"tNumSep", ".\xFF"}, {"oMark", "1"}, {"tMark", "\xFF*"}});
  // Worked out on each call, because a test may set ScriptPath after the session is built.
  fs::path file() const { return renaming::scriptFile(s); }
  ScriptedDialogs ui;
};

TEST_F(Script, TheFileLiesInTheProgramFolder) {
  EXPECT_EQ(file(), home.programDir() / "DFScript.txt");
  s.ScriptPath = (home.root() / "elsewhere.txt").string();
  EXPECT_EQ(file(), home.root() / "elsewhere.txt");
}

TEST_F(Script, SavedLinesAreJoinedWithCrLfAndReadBack) {
  const std::vector<Bytes> lines = {"No GoodNes", "  Uppercase  ", "Add Numbers"};
  renaming::SaveScript(file(), lines);
  EXPECT_EQ(ReadWholeFile(file()), "No GoodNes\r\n  Uppercase  \r\nAdd Numbers");
  EXPECT_EQ(renaming::ReadScript(file()), lines);

  renaming::SaveScript(file(), {});
  // Saving an empty script still leaves a file, which sets it apart from a missing one when it is
  // run.
  EXPECT_EQ(FileExists(file()), 1);
  EXPECT_EQ(ReadWholeFile(file()), "");
  EXPECT_TRUE(renaming::ReadScript(file()).empty());
}

TEST_F(Script, TheEditorShowsLinesLongerThanTwoCharacters) {
  EXPECT_EQ(renaming::scriptLines("ab\r\nAlphabetize\r\n\r\nxyz\r\nLowercase\r\n"),
            (std::vector<Bytes>{"Alphabetize", "xyz", "Lowercase"}));
  // Lines ended by a bare line feed, as an editor on this system writes them.
  EXPECT_EQ(renaming::scriptLines("Uppercase\nLowercase\r\nPropercase\n"),
            (std::vector<Bytes>{"Uppercase", "Lowercase", "Propercase"}));
}

TEST_F(Script, ReadingAMissingScriptCreatesNothing) {
  EXPECT_TRUE(renaming::ReadScript(file()).empty());
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Script, ReplayCleansTitlesInOrder) {
  fillList(s, {{"Super_mario (U)"}, {"Castlevania (U)"}});
  renaming::SaveScript(file(), {"No GoodNes", "Propercase", "Alphabetize", "Add Numbers"});
  int redraws = 0;
  EXPECT_TRUE(renaming::RunScript(s, ui, renaming::sortTitlesIgnoringCase, [&] { ++redraws; }));
  // Propercase starts a word after a space, so the m behind the underscore stays small. The
  // numbers are added last and therefore follow the sorted order.
  EXPECT_EQ(titles(s), fields({"1. Castlevania", "2. Super_mario"}));
  EXPECT_EQ(redraws, 4);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Script, EveryNameRunsItsCommand) {
  struct Line {
    const char* name;
    std::vector<Rom> roms;
    std::vector<std::string> expected;
  };
  const Line cases[] = {
      {"No GoodNes", {{"Zelda (U)"}}, {"Zelda"}},
      {"Underscores to Spaces", {{"Zelda_II"}}, {"Zelda II"}},
      {"Mark ROMs", {{"Galaga"}, {"Big", 262160}}, {"Galaga *", "Big"}},
      {"Alphabetize", {{"b"}, {"A"}}, {"A", "b"}},
      {"Uppercase", {{"Zelda"}}, {"ZELDA"}},
      {"Lowercase", {{"Zelda"}}, {"zelda"}},
      {"Propercase", {{"the LEGEND of zelda"}}, {"The Legend of Zelda"}},
      {"Add Numbers", {{"Zelda"}}, {"1. Zelda"}},
      {"Remove Numbers", {{"1. Zelda"}}, {"Zelda"}},
  };
  // The loop pairs both lists by index, so a new command needs its row at the same position here.
  ASSERT_EQ(renaming::scriptCommands().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Line& c = cases[i];
    EXPECT_STREQ(renaming::scriptCommands()[i].name, c.name);
    // Drops the previous row's records, which could otherwise remain behind a shorter list.
    s.roms.reset();
    fillList(s, c.roms);
    renaming::SaveScript(file(), {c.name});
    renaming::RunScript(s, ui);
    EXPECT_EQ(titles(s), fields(c.expected)) << c.name;
  }
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Script, HandEditedLinesAreTrimmedAndMatchedByCase) {
  fillList(s, {{"Zelda"}});
  WriteWholeFile(file(), "  Uppercase  \r\nlowercase\r\nAdd  Numbers\r\nAdd Numbers\nAdd Numbers");
  renaming::RunScript(s, ui);
  // The trimmed Uppercase and both Add Numbers lines run. The line "lowercase" and the one with
  // two spaces between its words match no command.
  EXPECT_EQ(titles(s), fields({"1. 1. ZELDA"}));
}

TEST_F(Script, ARefusalDoesNotStopTheScript) {
  fillList(s, {{"Zelda"}, {"2. Galaga"}});
  renaming::SaveScript(file(), {"Remove Numbers", "Uppercase"});
  renaming::RunScript(s, ui);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{renaming::kNoNumbersMessage});
  // The first title has no number, so the removal leaves the whole list alone and the second title
  // keeps its 2; Uppercase still runs.
  EXPECT_EQ(titles(s), fields({"ZELDA", "2. GALAGA"}));
}

TEST_F(Script, AnEmptyScriptChangesNothingAndAMissingOneSaysSo) {
  fillList(s, {{"Zelda"}});
  // A missing file gives false and a message, an empty one gives true in silence.
  EXPECT_FALSE(renaming::RunScript(s, ui));
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kNoScriptMessage});
  EXPECT_FALSE(fs::exists(file()));

  ui.clear();
  renaming::SaveScript(file(), {});
  EXPECT_TRUE(renaming::RunScript(s, ui));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(titles(s), fields({"Zelda"}));
}

}  // namespace
}  // namespace quarvel::test

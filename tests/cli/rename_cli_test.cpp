/*
 * Runs the project rename command as a separate program and checks the titles it leaves in a
 * project file. The fixture writes a small database and a project of two ROMs, of which the second
 * is known to the database; the tests run a command and read the project back through the
 * library's own loader. Renaming works in place unless -o names another file, so tests that run
 * several commands either write the project anew or check that it stayed the same. The remaining
 * tests cover the sort order per locale, replayed scripts and refusals that must write nothing.
 */
#include <gtest/gtest.h>

#include "core/biglist.h"
#include "core/files.h"
#include "romlist/project.h"
#include "support/collation_cases.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class RenameCommand : public ::testing::Test {
 protected:
  // Gives one database entry and the project that refers to it. The CRC is in lower case here and
  // in upper case in the project, so finding the name depends on a match that ignores case.
  void SetUp() override {
    BigListEntry e;
    e.Crc.set("0000abcd");
    e.GoodName = "Legend of Zelda, The";
    e.GoodCodes = "(U) [!]";
    WriteWholeFile(home.programDir() / "BigList.txt", BigList({e}).serialize());
    writeProject(project(), {"super_mario (U)", "Caf\xE9 zelda"});
  }
  fs::path project() const { return home.root() / "list.qvr"; }
  // Fills the slots from 0 in the order of the titles and saves them. Nothing is remembered
  // between calls, as a new session is made each time.
  void writeProject(const fs::path& p, const std::vector<std::string>& titles) const {
    Session s = home.session();
    for (size_t i = 0; i < titles.size(); ++i) {
      RomEntry& e = s.roms[static_cast<int>(i)];
      e.FileDir = (home.root() / "roms").string();
      e.FileName = "rom" + std::to_string(i) + ".nes";
      e.Title = titles[i];
      e.Size = 40976;
      // Slot 1 alone carries the CRC that the database knows; the others get one without an entry,
      // so commands that need a database name leave them unchanged.
      e.Crc = i == 1 ? "0000ABCD" : "12345678";
    }
    romlist::SaveProject(s, p);
  }
  // Loads into a session of its own, so the result comes from the file and not from memory. Titles
  // are trimmed, so spaces at either end do not take part in the comparisons.
  std::vector<std::string> titlesOf(const fs::path& p) const {
    Session s = home.session();
    romlist::LoadProject(s, p);
    std::vector<std::string> t;
    for (int i = 0; i < s.roms.count(); ++i) t.push_back(s.roms[i].Title.trimmed());
    return t;
  }
  test::CliRun run(std::vector<std::string> args) const {
    std::vector<std::string> full = {"project", "rename"};
    full.insert(full.end(), args.begin(), args.end());
    return test::runCli(full, {{"QUARVEL_HOME", home.programDir().string()},
                               {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  fs::path script() const { return home.programDir() / "DFScript.txt"; }
  test::TempHome home;
};

// Each row gives a command and the two titles it must leave. The titles are stored with one byte
// per letter, \xE9 for the accented e, while the replace row passes the same letter as the two
// UTF-8 bytes C3 A9, so the arguments have to be converted before the search. In tNumSep the byte
// FF comes out as a space: \xFF-\xFF gives "1 - super_mario (U)".
TEST_F(RenameCommand, RenamesTheTitlesOfTheProjectInPlace) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> titles;
  } cases[] = {
      {{"propercase"}, {"Super_mario (u)", "Caf\xE9 Zelda"}},
      {{"uppercase"}, {"SUPER_MARIO (U)", "CAF\xC9 ZELDA"}},
      {{"underscores"}, {"super mario (U)", "Caf\xE9 zelda"}},
      {{"remove-codes"}, {"super_mario", "Caf\xE9 zelda"}},
      {{"add-codes"}, {"super_mario (U)", "Caf\xE9 zelda (U) [!]"}},
      {{"goodnes-names"}, {"super_mario (U)", "Legend of Zelda, The"}},
      {{"goodnes-names-codes"}, {"super_mario (U)", "Legend of Zelda, The (U) [!]"}},
      {{"mark-small", "--option", "oMark=0", "--option", "tMark=\xFF*"},
       {"*super_mario (U)", "*Caf\xE9 zelda"}},
      {{"alphabetize"}, {"Caf\xE9 zelda", "super_mario (U)"}},
      {{"add-numbers", "--option", "tNumSep=\xFF-\xFF"},
       {"1 - super_mario (U)", "2 - Caf\xE9 zelda"}},
      {{"replace", "\xC3\xA9", "e"}, {"super_mario (U)", "Cafe zelda"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // The previous case renamed this file in place, so the starting titles have to be restored.
    writeProject(project(), {"super_mario (U)", "Caf\xE9 zelda"});
    std::vector<std::string> args = {project().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "wrote " + project().string() + ": 2 titles\n");
    EXPECT_EQ(titlesOf(project()), c.titles);
  }
}

// The order comes from the user's locale, passed as LC_ALL. The C locale is expected to sort like
// English and not by byte values, while Swedish has an order of its own. The fixture's run takes
// no locale, hence the direct call.
TEST_F(RenameCommand, AlphabetizeSortsInTheUsersLocale) {
  const std::vector<std::string>& titles = test::kCollationTitles;
  const struct {
    const char* locale;
    std::vector<std::string> order;
  } cases[] = {
      {"en_US.UTF-8", test::kRootOrder},
      {"C", test::kRootOrder},
      {"sv_SE.UTF-8", test::kSwedishOrder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    writeProject(project(), titles);
    const auto r = test::runCli({"project", "rename", project().string(), "alphabetize"},
                                {{"QUARVEL_HOME", home.programDir().string()},
                                 {"XDG_CONFIG_HOME", (home.root() / "config").string()},
                                 {"LC_ALL", c.locale}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(titlesOf(project()), c.order);
  }
}

TEST_F(RenameCommand, ReplaysTheScriptBesideTheProgramOrTheOneNamed) {
  // The steps build on one another: the code (U) is removed, the words get capitals, the titles
  // are sorted and then numbered. "super_mario (U)" becomes "Super_mario" and, sorted after the
  // other title, "2. Super_mario"; numbering before sorting would give it 1.
  WriteWholeFile(script(), "No GoodNes\r\nPropercase\r\nAlphabetize\r\nAdd Numbers");
  const fs::path out = home.root() / "renamed.qvr";
  auto r = run({project().string(), "script", "-o", out.string(), "--option", "tNumSep=.\xFF"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(titlesOf(out), (std::vector<std::string>{"1. Caf\xE9 Zelda", "2. Super_mario"}));
  // With -o the source project keeps its titles, which the second half of the test relies on.
  EXPECT_EQ(titlesOf(project()), (std::vector<std::string>{"super_mario (U)", "Caf\xE9 zelda"}));

  const fs::path other = home.root() / "upper.txt";
  WriteWholeFile(other, "Uppercase\n");
  // A script named on the command line is used although the default one still exists beside the
  // program. Without -o the project itself is rewritten.
  r = run({project().string(), "script", other.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(titlesOf(project()), (std::vector<std::string>{"SUPER_MARIO (U)", "CAF\xC9 ZELDA"}));
}

// No case may touch the project, the file named by -o or the script. The script row depends on
// there being no DFScript.txt, so this test must not create one; the last row needs the taken file
// to exist.
TEST_F(RenameCommand, RefusalsWriteNothing) {
  const fs::path taken = home.root() / "taken.qvr";
  WriteWholeFile(taken, "keep");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"remove-numbers"}, "Sorry, but you need to actualy add numbers"},
      {{"script"}, "You must used the editor to build a script first! ("},
      {{"reverse"}, "unknown command reverse (one of add-codes, remove-codes"},
      {{"replace", "a"}, "replace takes two arguments"},
      {{"uppercase", "extra"}, "uppercase takes no arguments"},
      {{"uppercase", "-o", taken.string()}, "taken.qvr exists; add --yes to replace it"},
  };
  const Bytes before = ReadWholeFile(project());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = {project().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    EXPECT_NE(r.status, 0);
    // Searches for a part of the message, as some expected texts are just its beginning.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(project()), before);
  }
  EXPECT_EQ(ReadWholeFile(taken), "keep");
  EXPECT_FALSE(fs::exists(script()));

  // The same command as the last refused row, now with --yes, shows that the existing file was the
  // sole obstacle.
  const auto r = run({project().string(), "uppercase", "-o", taken.string(), "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(titlesOf(taken), (std::vector<std::string>{"SUPER_MARIO (U)", "CAF\xC9 ZELDA"}));
}

// Saving after a partial load would lose the records that could not be read, so the command must
// give up before it writes. Half of a valid file stands for the damage.
TEST_F(RenameCommand, AProjectNotReadWholeIsNotWritten) {
  const Bytes whole = ReadWholeFile(project());
  WriteWholeFile(project(), whole.substr(0, whole.size() / 2));
  const auto r = run({project().string(), "uppercase"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("was not read whole; nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(project()), whole.substr(0, whole.size() / 2));
}

}  // namespace
}  // namespace quarvel

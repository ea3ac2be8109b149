// The extension renamer: the last three characters of each name change case;
// no rename ever replaces another file.
#include "pogotools/ext_renamer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/files.h"
#include "pogotools/file_list.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using pogotools::recaseLastThree;
using pogotools::renameExtensions;

TEST(RecaseLastThree, OnlyTheLastThreeCharactersChange) {
  struct Case {
    std::string name;
    bool upper;
    std::string want;
  };
  // The three characters are counted from the end, wherever the dot is. In "tetris.gb" they are
  // ".gb", so the dot passes through unchanged; names shorter than three characters change whole.
  const std::vector<Case> cases = {
      {"game.nes", true, "game.NES"},
      {"game.nes", false, "game.nes"},
      {"GAME.NES", false, "GAME.nes"},
      {"readme.txt", true, "readme.TXT"},
      {"tetris.gb", true, "tetris.GB"},
      {"ab", true, "AB"},
      {"", true, ""},
      {"Caf\xC3\xA9.n", true, "Caf\xC3\xA9.N"},
      {"x.n\xC3\xA9s", true, "x.N\xC3\xA9S"},  // a two-byte character counts as one
      {"x.a1-", true, "x.A1-"},
  };
  // For "x.n\xC3\xA9s" the last three characters are n, \xC3\xA9 and s. Counting bytes instead
  // would use up all three on the last two characters and leave the n in lower case.
  for (const auto& c : cases) EXPECT_EQ(recaseLastThree(c.name, c.upper), c.want) << c.name;
}

class RenamerTest : public ::testing::Test {
 protected:
  TempHome home;
  // Must stay below `home`, because members are initialized in the order they are declared.
  fs::path d = home.root() / "roms";
  // Directory iteration has no defined order, so the names are sorted. The sort goes by byte
  // value, which puts "Other.NES" before "done.NES".
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(RenamerTest, RenamesEveryListedFileAndKeepsTheirContents) {
  writeFile(d / "game.nes", "one");
  writeFile(d / "Other.Nes", "two");
  writeFile(d / "done.NES", "three");
  writeFile(d / "notes.txt", "four");
  ScriptedDialogs ui;
  // The pattern ignores case and so lists three files, but done.NES already has its wanted name
  // and must not appear among the renamed ones.
  const auto r = renameExtensions(ui, d, pogotools::listFiles(d, "*.nes"), true);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(r.renamed, (std::vector<std::pair<std::string, std::string>>{
                           {"game.nes", "game.NES"}, {"Other.Nes", "Other.NES"}}));
  // notes.txt was not in the list and keeps its name although it lies in the same folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"Other.NES", "done.NES", "game.NES", "notes.txt"}));
  EXPECT_EQ(ReadWholeFile(d / "game.NES"), "one");

  // On the way back done.NES changes too, since lower case is now the wanted form for all three.
  renameExtensions(ui, d, pogotools::listFiles(d, "*.nes"), false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Other.nes", "done.nes", "game.nes", "notes.txt"}));
}

TEST_F(RenamerTest, ANameTakenByAnotherFileIsNeverReplaced) {
  // Needs a file system that tells case apart; otherwise these two writes would hit one file and
  // there would be no collision.
  writeFile(d / "game.nes", "lower");
  writeFile(d / "game.NES", "upper");
  writeFile(d / "solo.nes", "solo");
  ScriptedDialogs ui;
  const auto r = renameExtensions(ui, d, pogotools::listFiles(d, "*.nes"), true);
  // Both spellings are listed, but only game.nes needs a new name, so it alone collides. The
  // collision doesn't stop the run: solo.nes is still renamed.
  EXPECT_EQ(r.collisions, std::vector<std::string>{"game.nes"});
  EXPECT_EQ(ui.messages(),
            std::vector<std::string>{"These files were not renamed, because a file of the new "
                                     "name exists already:\ngame.nes"});
  EXPECT_EQ(ReadWholeFile(d / "game.nes"), "lower");
  EXPECT_EQ(ReadWholeFile(d / "game.NES"), "upper");
  EXPECT_EQ(ReadWholeFile(d / "solo.NES"), "solo");
}

TEST_F(RenamerTest, AFileGoneSinceItWasListedIsReported) {
  writeFile(d / "here.nes", "x");
  ScriptedDialogs ui;
  // The list is written by hand to stand for one made before gone.nes was deleted.
  const auto r = renameExtensions(ui, d, {"gone.nes", "here.nes"}, true);
  ASSERT_EQ(r.failures.size(), 1u);
  // rfind with position 0 tests for a prefix. Only the start is compared, because the reason that
  // follows the name is not fixed here.
  EXPECT_EQ(r.failures[0].rfind("gone.nes: ", 0), 0u) << r.failures[0];
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].rfind("These files could not be renamed:\ngone.nes: ", 0), 0u);
  // The failure came first in the list, so this shows that the files after it are still handled.
  EXPECT_EQ(names(), std::vector<std::string>{"here.NES"});
}

}  // namespace
}  // namespace quarvel::test

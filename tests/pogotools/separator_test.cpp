// The ROM separator: copies by size into the "under" and "over" directories.
#include "pogotools/separator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/files.h"
#include "pogotools/file_list.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using pogotools::SeparateRequest;
using pogotools::separateRoms;

class SeparatorTest : public ::testing::Test {
 protected:
  TempHome home;
  // These paths are built from `home`, so it has to be declared before them.
  fs::path src = home.root() / "src";
  fs::path under = home.root() / "under";
  fs::path over = home.root() / "over";
  // The destinations are made up front because separateRoms refuses one that does not exist.
  void SetUp() override {
    fs::create_directories(src);
    fs::create_directories(under);
    fs::create_directories(over);
  }
  // Writes a file of exactly `length` bytes to the source folder and returns its content for later
  // comparison. The 16 bytes subtracted are the iNES header; the test for shorter lengths keeps
  // the unsigned subtraction from wrapping, and the resize settles the final size.
  Bytes put(const std::string& name, size_t length) {
    Bytes b = nesRom(0, false, length >= 16 ? length - 16 : 0, static_cast<uint32_t>(length));
    b.resize(length);
    writeFile(src / name, b);
    return b;
  }
  // The folder is listed at the moment of the call, so the source files must be put there first.
  SeparateRequest request() const { return {src, pogotools::listFiles(src, "*.nes"), under, over}; }
  static std::vector<std::string> names(const fs::path& d) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(SeparatorTest, SplitsAtTheSizeOf192KilobytesAndAHeader) {
  // 192 * 1024 + 16 = 196624. A file of exactly that size still counts as under, and one byte more
  // makes it over.
  const Bytes edge = put("edge.nes", 196624);
  const Bytes above = put("above.nes", 196625);
  const Bytes small = put("small.NES", 40976);
  // Large enough to land in "over" if it were wrongly taken along.
  put("notes.txt", 300000);  // not listed
  writeFile(over / "above.nes", "an older copy");
  ScriptedDialogs ui;
  const auto r = separateRoms(ui, request());
  EXPECT_TRUE(r.error.empty());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(names(under), (std::vector<std::string>{"edge.nes", "small.NES"}));
  EXPECT_EQ(names(over), std::vector<std::string>{"above.nes"});
  EXPECT_EQ(ReadWholeFile(under / "edge.nes"), edge);
  EXPECT_EQ(ReadWholeFile(under / "small.NES"), small);
  EXPECT_EQ(ReadWholeFile(over / "above.nes"), above);  // replaced without a question
  EXPECT_EQ(ReadWholeFile(src / "edge.nes"), edge);     // copied, not moved
  // Progress counts from 1, with one call per listed file and the number of listed files as the
  // total.
  EXPECT_EQ(ui.progressCalls(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(SeparatorTest, TheLimitCanBeChosenAndBothDestinationsMayBeOne) {
  put("a.nes", 1000);
  put("b.nes", 1001);
  auto req = request();
  // The limit itself is included, as with the default: 1000 bytes goes under and 1001 goes over.
  req.limit = 1000;
  req.over = under;
  ScriptedDialogs ui;
  const auto r = separateRoms(ui, req);
  // With a shared folder only the two result lists still tell which side each file fell on.
  EXPECT_EQ(r.under, std::vector<fs::path>{under / "a.nes"});
  EXPECT_EQ(r.over, std::vector<fs::path>{under / "b.nes"});
  EXPECT_EQ(names(under), (std::vector<std::string>{"a.nes", "b.nes"}));
}

TEST_F(SeparatorTest, AnEmptySourceWritesNothingAndAsksForNothing) {
  // Nothing was put in the source, so the list is empty and the check of the destinations has
  // nothing to require.
  ScriptedDialogs ui;
  auto req = request();
  req.under.clear();  // unused destinations need not be set
  const auto r = separateRoms(ui, req);
  EXPECT_TRUE(r.error.empty());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.progressCalls().empty());
  EXPECT_TRUE(names(over).empty());
}

TEST_F(SeparatorTest, AnUnsetOrMissingDestinationIsRefusedBeforeCopying) {
  // One file for each side, so that both destinations are needed in every case below.
  put("small.nes", 40976);
  put("big.nes", 262160);
  struct Case {
    fs::path under, over;
    std::string message;
  };
  // In the first case big.nes sorts first and has a usable destination. Checking each destination
  // only when its file came up would copy big.nes before small.nes met the unset one.
  const std::vector<Case> cases = {
      {"", over, "Choose the destination directory for roms under 192kb before copying."},
      {under, "", "Choose the destination directory for roms over 192kb before copying."},
      {under, home.root() / "nowhere",
       "The destination directory " + (home.root() / "nowhere").string() + " does not exist."},
  };
  for (const auto& c : cases) {
    auto req = request();
    req.under = c.under;
    req.over = c.over;
    ScriptedDialogs ui;
    const auto r = separateRoms(ui, req);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message});
    // The caller gets the same text that the user was shown.
    EXPECT_EQ(r.error, c.message);
    EXPECT_TRUE(names(under).empty());
    EXPECT_TRUE(names(over).empty());
  }
}

TEST_F(SeparatorTest, AFileThatCannotBeWrittenStopsTheCopyWithAMessage) {
  put("a.nes", 100);
  put("b.nes", 100);
  put("c.nes", 100);
  // A folder with the target's name makes writing b.nes fail whatever rights the test runs with.
  fs::create_directories(under / "b.nes");
  ScriptedDialogs ui;
  const auto r = separateRoms(ui, request());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(r.error.find("b.nes"), std::string::npos) << r.error;
  // The files go in sorted order: a.nes is copied, b.nes fails and c.nes is not attempted. The
  // copy already made is counted in the message.
  EXPECT_NE(r.error.find("1 of 3 files were copied"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(under / "c.nes"));
}

TEST(FileList, PatternsIgnoreCaseAndTheListIsSortedWithoutRegardToCase) {
  TempHome home;
  const fs::path d = home.root() / "d";
  // The names mix case, a further suffix, a leading dot and no dot at all, so each pattern below
  // has something to leave out or take in.
  for (const char* n : {"b.NES", "A.nes", "c.nes.bak", ".hidden.nes", "readme", "x.fds"})
    writeFile(d / n, "x");
  // A folder whose name fits the pattern must still not be listed.
  fs::create_directories(d / "folder.nes");
  EXPECT_EQ(pogotools::listFiles(d, "*.nes"), (std::vector<std::string>{"A.nes", "b.NES"}));
  // Patterns are split at the semicolon, the space after it is dropped, and "*.FDS" finds x.fds.
  EXPECT_EQ(pogotools::listFiles(d, "*.nes; *.FDS"),
            (std::vector<std::string>{"A.nes", "b.NES", "x.fds"}));
  // "*.*" also takes in "readme", which has no dot, but still leaves out the hidden file.
  EXPECT_EQ(pogotools::listFiles(d, "*.*"),
            (std::vector<std::string>{"A.nes", "b.NES", "c.nes.bak", "readme", "x.fds"}));
  // A missing folder gives an empty list instead of an exception.
  EXPECT_TRUE(pogotools::listFiles(d / "missing", "*.nes").empty());
}

}  // namespace
}  // namespace quarvel::test

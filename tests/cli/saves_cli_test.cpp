// quarvel-cli sav list, copy, delete and move, run as a script runs them.
#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/save_files.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;
using test::saveBlock;
using test::saveFile;

// Gives each test two save files, a source with a configuration and two games and a destination
// with two small blocks. The blocks are kept as bytes, so expected files can be assembled from
// them and compared whole.
class SavCommandLine : public ::testing::Test {
 protected:
  // Runs after the members are built, so the blocks and paths declared further down are ready.
  void SetUp() override {
    test::writeFile(src, saveFile({cfg, zelda, mario}));
    test::writeFile(dst, saveFile({d0, d1}));
  }
  // Adds no --yes of its own; each test passes it where it wants a file replaced.
  test::CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "sav");
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }

  test::TempHome home;
  fs::path src = home.root() / "source.sav";
  fs::path dst = home.root() / "dest.sav";
  // The configuration names Zelda II's battery save as the live SRAM, by its checksum.
  Bytes cfg = saveBlock({.type = 2, .title = "CFG", .size = 48, .frames = -7});
  // At 60 frames a second, 216000 frames are one hour and 61 more are just over a second, which
  // gives 01:00:01. The checksum -7 is the value the configuration holds in its frames field, and
  // this ties the two together.
  Bytes zelda = saveBlock({.type = 1, .title = "Zelda\tII", .frames = 216000 + 61, .checksum = -7});
  Bytes mario = saveBlock({.type = 0, .title = "Mario", .size = 700, .seed = 4});
  Bytes d0 = saveBlock({.title = "D0", .size = 60});
  Bytes d1 = saveBlock({.title = "D1", .size = 80});
};

TEST_F(SavCommandLine, ListShowsTheBlocksAndTheStatistics) {
  const auto tsv = run({"list", "--tsv", src.string()});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  // The tab in the title is printed as a space, as a real one would add a column to the row. The
  // configuration has no play time, so that column stays empty.
  EXPECT_EQ(tsv.out,
            "1\tCFG\t2\tConfig\t48\t-7\t\t0\n"
            "2\tZelda II\t1\tSRAM Save\t8240\t216061\t01:00:01\t-7\n"
            "3\tMario\t0\tSave State\t700\t0\t00:00:00\t0\n");
  const auto plain = run({"list", src.string()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The used bytes are 48 + 8240 + 700 = 8988, and with the 48352 free ones they make 57340. The
  // percentage counts whatever is not free in the 65536 bytes: 17184, or 26.2 percent, shown as
  // 27.
  EXPECT_NE(plain.out.find("Free Space=48352bytes\nUsed Space=8988 (27%)\nFree Slots=37/40\n"),
            std::string::npos)
      << plain.out;
}

TEST_F(SavCommandLine, CopyAppendsTheNamedBlocksAndAsksBeforeReplacing) {
  // The destination exists, so without --yes the command has to stop and leave it alone.
  const auto asked = run({"copy", src.string(), dst.string(), "2"});
  EXPECT_NE(asked.status, 0);
  EXPECT_NE(asked.err.find("add --yes"), std::string::npos) << asked.err;
  EXPECT_EQ(ReadWholeFile(dst), saveFile({d0, d1}));

  const auto r = run({"copy", src.string(), dst.string(), "--yes", "3", "2", "3"});
  // Blocks are appended in the order of the arguments and a repeated number is copied again: 3, 2,
  // 3 gives Mario, Zelda, Mario. Deletion treats repeated numbers differently.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dst), saveFile({d0, d1, mario, zelda, mario}));

  const fs::path fresh = home.root() / "new.sav";
  // A new destination needs no --yes, as there is nothing to replace.
  ASSERT_EQ(run({"copy", src.string(), fresh.string(), "2"}).status, 0);
  EXPECT_EQ(ReadWholeFile(fresh), saveFile({zelda}));
}

TEST_F(SavCommandLine, RefusalsWriteNothing) {
  // Forty blocks of 60 bytes take 2400 bytes, so the slots run out long before the space does.
  std::vector<Bytes> forty(40, d0);
  const fs::path full = home.root() / "full.sav";
  const fs::path cut = home.root() / "cut.sav";
  test::writeFile(full, saveFile(forty));
  // Of the 3000 bytes the first 4 precede the block, which leaves the 2996 that the error message
  // names.
  test::writeFile(cut, saveFile({zelda}).substr(0, 3000));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"copy", src.string(), dst.string(), "--yes", "2", "1"}, "Don't port over the CFG."},
      {{"copy", src.string(), full.string(), "--yes", "2"}, "limit of 40 usable slots"},
      {{"copy", src.string(), dst.string(), "--yes", "4"}, "there is no block 4"},
      {{"copy", cut.string(), dst.string(), "--yes", "1"},
       "was not loaded: block 1 claims 8240 bytes, but only 2996 are left in the file"},
      {{"copy", src.string(), cut.string(), "--yes", "2"}, "was not loaded"},
      {{"delete", dst.string(), "--yes", "3"}, "there is no block 3"},
      {{"move", dst.string(), "--yes", "1", "0"}, "there is no block 0"},
      {{"delete", (home.root() / "none.sav").string(), "--yes", "1"}, "was not found"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_NE(r.status, 0) << c.args[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // The first case lists the valid block 2 before the refused configuration. An unchanged file
  // shows that a copy is made completely or not at all.
  EXPECT_EQ(ReadWholeFile(dst), saveFile({d0, d1}));
  EXPECT_EQ(ReadWholeFile(full), saveFile(forty));
  EXPECT_EQ(ReadWholeFile(cut).size(), 3000u);
  EXPECT_FALSE(fs::exists(home.root() / "none.sav"));
}

TEST_F(SavCommandLine, DeleteAndMoveRewriteTheFile) {
  // The destination now holds D0, D1, Zelda, Mario, and moving block 4 to place 1 pushes the other
  // three back by one.
  ASSERT_EQ(run({"copy", src.string(), dst.string(), "--yes", "2", "3"}).status, 0);
  const auto moved = run({"move", dst.string(), "--yes", "4", "1"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(ReadWholeFile(dst), saveFile({mario, d0, d1, zelda}));
  // Numbers mean the blocks as listed before the deletion, each once.
  const auto deleted = run({"delete", dst.string(), "--yes", "2", "4", "2"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(ReadWholeFile(dst), saveFile({mario, d1}));
  EXPECT_NE(run({"delete", dst.string(), "1"}).status, 0);  // without --yes
  EXPECT_EQ(ReadWholeFile(dst), saveFile({mario, d1}));
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// The blank save `--blank-sav` makes (65536 FF bytes, what a new cart holds)
// lists as empty and takes copied blocks; written back it is a proper save
// file. So does a file erased after its blocks.
TEST_F(SavCommandLine, ABlankSaveListsAsEmptyAndTakesCopiedBlocks) {
  const fs::path blank = home.root() / "image.sav";
  test::writeFile(blank, Bytes(65536, '\xFF'));
  auto r = run({"list", blank.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // 65536 bytes less the last 8192 and the first 4 leave 57340 free. The remaining 8196 are 12.5
  // percent, shown as 13 although no block uses any space.
  EXPECT_EQ(r.out, "Free Space=57340bytes\nUsed Space=0 (13%)\nFree Slots=40/40\n");
  EXPECT_EQ(r.err, "");
  r = run({"list", "--tsv", blank.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The tab-separated form has neither heading nor statistics, so an empty save prints nothing.
  EXPECT_EQ(r.out, "");

  r = run({"copy", src.string(), blank.string(), "--yes", "2", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The result equals a save built from scratch, so no FF bytes may be left in the unused part.
  EXPECT_EQ(ReadWholeFile(blank), saveFile({zelda, mario}));
  r = run({"list", "--tsv", blank.string()});
  EXPECT_EQ(r.out,
            "1\tZelda II\t1\tSRAM Save\t8240\t216061\t01:00:01\t-7\n"
            "2\tMario\t0\tSave State\t700\t0\t00:00:00\t0\n");

  // Built with 0 as second argument, the file ends after its block at 4 + 60 = 64 bytes; the
  // resize then fills the rest with FF, as if it had been erased.
  Bytes partly = saveFile({d0}, 0);
  partly.resize(65536, '\xFF');
  test::writeFile(dst, partly);
  r = run({"copy", src.string(), dst.string(), "--yes", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dst), saveFile({d0, zelda}));

  // Erased bytes with a block after them: damaged, so nothing is written there.
  Bytes broken = partly;
  // Puts a block at 4 + 60 + 1000 = 1064, the second offset in the message. Replacing as many
  // bytes as are inserted keeps the length at 65536.
  broken.replace(4 + 60 + 1000, d1.size(), d1);
  test::writeFile(dst, broken);
  r = run({"copy", src.string(), dst.string(), "--yes", "2"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("was not loaded: the save area is erased (FF bytes) from offset 64, where "
                       "block 2 would begin, yet holds data again at offset 1064"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadWholeFile(dst), broken);
}

// Follows the link between the configuration and the live SRAM: the listing names the owner, and
// deleting the configuration needs consent because the owner's newest save would lose that link.
TEST_F(SavCommandLine, ListNamesTheLiveSramAndDeletingItsConfigurationAsks) {
  Bytes played =
      saveFile({saveBlock({.type = 2, .title = "CFG", .size = 48, .frames = -7}), zelda});
  // 57344 is 65536 - 8192, the start of the live area at the end of the file. The letter L makes
  // these bytes easy to tell from the blocks.
  played.replace(57344, 8192, Bytes(8192, 'L'));
  test::writeFile(src, played);
  const auto plain = run({"list", src.string()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // No play time for the configuration: the owner's checksum, as Zelda II's block shows it.
  EXPECT_NE(plain.out.find("   48  owner CS -7  CS 0\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find(" 8240   01:00:01  CS -7\n"), std::string::npos) << plain.out;
  // The title's tab is shown as in the block's own line above.
  EXPECT_NE(plain.out.find("Free Slots=38/40\nLive SRAM: Zelda\\tII\n"), std::string::npos)
      << plain.out;
  const auto refused = run({"delete", src.string(), "1"});
  EXPECT_NE(refused.status, 0);
  // The message quotes the title with its real tab, whereas the plain listing shows an escape.
  EXPECT_NE(refused.err.find("newest battery save of 'Zelda\tII'"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadWholeFile(src), played);
  ASSERT_EQ(run({"delete", src.string(), "--yes", "1"}).status, 0);
  const Bytes after = ReadWholeFile(src);
  // Deleting the configuration leaves the live bytes where they were; the blocks in front of them
  // are what moves.
  EXPECT_EQ(after.substr(57344), Bytes(8192, 'L'));
  // Zelda's block has moved to the front, so the first 4 + 8240 = 8244 bytes equal a save that
  // holds it alone.
  EXPECT_EQ(after.substr(0, 4 + 8240), saveFile({zelda}).substr(0, 4 + 8240));
}

}  // namespace
}  // namespace quarvel

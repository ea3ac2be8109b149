// quarvel-cli pogo build, separate and ext, run as a script runs them.
#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Sources go into dir and results into out, two folders apart, so a test can tell a written file
// from its input. SetUp makes out because build refuses a target folder that does not exist.
class PogoCommandLine : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path out = home.root() / "out";

  void SetUp() override { fs::create_directories(out); }
  fs::path file(const std::string& name, const Bytes& bytes) {
    test::writeFile(dir / name, bytes);
    return dir / name;
  }
  test::CliRun run(std::vector<std::string> args) {
    // Each test names just the subcommand and its arguments; the group name goes in front here.
    args.insert(args.begin(), "pogo");
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
};

TEST_F(PogoCommandLine, BuildWritesOneFilePerTitleWithTheGivenReplacement) {
  const Bytes a = test::nesRom(0, false, 16384, 1);
  const Bytes b = test::nesRom(0, false, 16384, 2);
  // The intake takes the title from the file name; a project would carry any title.
  file("Game? One.nes", a);
  const std::string fb = file("Two.nes", b).string();
  // Two characters are passed, and the name shows the first: "Game? One" becomes "Game- One". The
  // title that needs no replacement keeps its name, and the contents are copied byte for byte.
  const auto r = run(
      {"build", "-d", out.string(), "--replace-char", "-+", (dir / "Game? One.nes").string(), fb});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (out / "Game- One.nes").string() + "\n" + (out / "Two.nes").string() + "\n");
  EXPECT_EQ(ReadWholeFile(out / "Game- One.nes"), a);
  EXPECT_EQ(ReadWholeFile(out / "Two.nes"), b);

  // Without a replacement and without a terminal to ask, underscores.
  const auto again = run({"build", "-d", out.string(), (dir / "Game? One.nes").string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("Strike 2, You're stuck with underscores."), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "Game_ One.nes"));

  // The target folder is not created on demand; a missing one is an error that says so.
  const auto missing = run({"build", "-d", (home.root() / "nowhere").string(), fb});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("is not a directory"), std::string::npos) << missing.err;
}

TEST_F(PogoCommandLine, SeparateCopiesBySizeAndTakesAnotherLimit) {
  const fs::path under = home.root() / "under", over = home.root() / "over";
  fs::create_directories(under);
  fs::create_directories(over);
  // The two sizes lie on either side of the default limit, which is inclusive: 196624 bytes still
  // go under, and one byte more goes over.
  file("edge.nes", Bytes(196624, 'a'));
  file("above.nes", Bytes(196625, 'b'));
  const auto r = run({"separate", dir.string(), "-u", under.string(), "-o", over.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "under\t" + (under / "edge.nes").string() + "\nover\t" +
                       (over / "above.nes").string() + "\n");
  EXPECT_EQ(fileLength(under / "edge.nes"), 196624);
  EXPECT_EQ(fileLength(over / "above.nes"), 196625);

  // The same sources are used again, which works because separate copies and does not move. With a
  // limit of 1000, edge.nes now goes over as well.
  const auto low =
      run({"separate", dir.string(), "-u", under.string(), "-o", over.string(), "--limit", "1000"});
  ASSERT_EQ(low.status, 0) << low.err;
  EXPECT_TRUE(fs::exists(over / "edge.nes"));
}

TEST_F(PogoCommandLine, ExtRecasesAndNeverReplacesAnotherFile) {
  // The two names differ only in case, so this test needs a file system that keeps them as
  // separate files.
  file("game.nes", "lower");
  file("game.NES", "upper");
  file("solo.nes", "solo");
  file("readme.txt", "text");
  // One blocked file does not stop the rest: game.nes is named on standard error and the status is
  // not 0, but solo.nes is still renamed. The text file is not listed, as no filter asks for it.
  const auto r = run({"ext", dir.string(), "--upper"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "solo.nes\tsolo.NES\n");
  EXPECT_NE(r.err.find("game.nes"), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "game.nes"), "lower");
  EXPECT_EQ(ReadWholeFile(dir / "game.NES"), "upper");

  // Works on what the first run left, where solo.nes is now solo.NES. The filter takes several
  // patterns parted by semicolons; readme.txt matches but already has a lower-case ending, so it
  // gets no line.
  const auto txt = run({"ext", dir.string(), "--lower", "--filter", "*.txt;*.NES"});
  // game.NES would become game.nes, which exists: left alone.
  EXPECT_NE(txt.status, 0);
  EXPECT_EQ(txt.out, "solo.NES\tsolo.nes\n");
  EXPECT_TRUE(fs::exists(dir / "readme.txt"));

  // Exactly one direction has to be given: neither is an error, and so are both.
  EXPECT_NE(run({"ext", dir.string()}).status, 0);
  EXPECT_NE(run({"ext", dir.string(), "--upper", "--lower"}).status, 0);
}

}  // namespace
}  // namespace quarvel

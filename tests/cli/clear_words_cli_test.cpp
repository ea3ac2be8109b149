// Refusals and failures that say what happened, in words a user can act on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// run() adds no arguments of its own, so a test spells out the subcommand and its paths; it just
// points the program directory and the settings into the temporary home.
class ClearWords : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path emulator = dir / "pocketnes.gba";
  void SetUp() override { test::writeFile(emulator, Bytes(45088, 'E')); }
  fs::path rom(const std::string& name, size_t prg, uint32_t seed) {
    test::writeFile(dir / name, test::nesRom(0, false, prg, seed));
    return dir / name;
  }
  test::CliRun run(std::vector<std::string> args) {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
};

TEST_F(ClearWords, RefusalsNameTheProblem) {
  const fs::path folder = dir / "folder";
  fs::create_directories(folder);
  const std::string game = rom("game.nes", 16384, 1).string();
  // The 20-digit bank size does not fit in 64 bits and has to get the same answer as 0, not wrap
  // round to some valid number. In the first row --force does not permit replacing a folder.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"build", "-e", emulator.string(), "-o", folder.string(), "--force", game},
       folder.string() + " is a folder; give the name of the image file to write"},
      {{"db", "import", folder.string(), "-o", (dir / "BigList.txt").string()},
       folder.string() + ": it is a folder, not a file"},
      {{"build", "-e", emulator.string(), "-o", (dir / "o.gba").string(), "--bank-size", "0", game},
       "--bank-size: must be a whole number from 1 to 2147483647"},
      {{"build", "-e", emulator.string(), "-o", (dir / "o.gba").string(), "--bank-size",
        "99999999999999999999", game},
       "--bank-size: must be a whole number from 1 to 2147483647"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_NE(r.status, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // These two checks hold for each row in any order, since none of the commands may leave a file
    // behind.
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(dir / "o.gba"));
  }
}

// Files larger than the limit cannot be written, as on a full disk: the user learns
// how many of the ROMs did come out.
TEST_F(ClearWords, AnExtractionThatRunsOutOfRoomSaysHowManyFilesItWrote) {
  const fs::path image = dir / "three.gba";
  // Built before the limit is lowered: the image is 45088 + 3 x 48 + 2 x 16400 + 65552 = 143584
  // bytes and would not fit under 32768 itself.
  const auto built = run({"build", "-e", emulator.string(), "-o", image.string(),
                          rom("one.nes", 16384, 1).string(), rom("two.nes", 16384, 2).string(),
                          rom("big.nes", 65536, 3).string()});
  ASSERT_EQ(built.status, 0) << built.err;

  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Starts as a copy so that the hard limit is kept: a process without privileges cannot raise
  // that again once it is lowered, and the old values could not be restored.
  struct rlimit small = old;
  small.rlim_cur = 32768;  // inherited by quarvel-cli: big.nes (65552 bytes) does not fit
  ::setrlimit(RLIMIT_FSIZE, &small);
  // By default SIGXFSZ ends the process, and an ignored signal stays ignored in a program started
  // from here. Both settings are put back straight after the run, before the checks, so later
  // tests in this process are not limited.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // a write then fails with EFBIG
  const auto r = run({"split", "extract", image.string(), "-d", (dir / "out").string()});
  ::signal(SIGXFSZ, oldHandler);
  ::setrlimit(RLIMIT_FSIZE, &old);

  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The extraction stopped: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(". 2 of 3 files were written.\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out,
            (dir / "out" / "one.nes").string() + "\n" + (dir / "out" / "two.nes").string() + "\n");
  // Neither big.nes nor its temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace quarvel

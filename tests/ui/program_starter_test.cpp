// The window's starters of other programs: a detached program gets its arguments as
// they are, with no shell between; a helper's exit status comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/files.h"
#include "support/fixtures.h"
#include "ui/QtProgramRunner.h"
#include "ui/QtProgramStarter.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

TEST(ProgramStarters, StartWithTheArgumentsAsGivenAndTellTheExitStatus) {
  TempHome home;
  const fs::path out = home.root() / "out of the started program.txt";
  ui::QtProgramStarter starter;
  // Spaces and a shell's special characters reach the program as one argument each.
  ASSERT_TRUE(starter.start(
      "/bin/sh", {"-c", "printf '%s|%s' \"$1\" \"$2\" > \"$0\"", out.string(), "a b", "$HOME;*"}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(out) || ReadWholeFile(out).empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the program did not run";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadWholeFile(out), "a b|$HOME;*");
  EXPECT_FALSE(starter.start(home.root() / "no such program", {}));

  ui::QtProgramRunner runner;
  EXPECT_EQ(runner.run("/bin/sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(runner.run(home.root() / "no such program", {}), -1);
}

}  // namespace
}  // namespace quarvel::test

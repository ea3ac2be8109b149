// A read-only file is the user's way to say "leave it": the commands that replace one
// say so before they do, and those that change shared files refuse without --force.
#include <gtest/gtest.h>

#include "core/files.h"
#include "core/ini.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Runs the same command twice on a read-only file: the plain call must leave every byte alone, and
// the call with --force must change it.
TEST(ReadOnlyFiles, SharedFilesAreChangedOnlyWithForce) {
  test::TempHome home;
  const fs::path rom = home.root() / "game.nes";
  test::writeFile(rom, test::nesRom(0, false, 16384, 4));
  const fs::path hacks = home.programDir() / "neshacks.txt";
  struct Case {
    const char* what;
    fs::path file;
    Bytes before;
    std::vector<std::string> args;
    // The text that follows the file's path; the loop adds the program name in front and the line
    // end behind.
    std::string refusal;
  };
  const Case cases[] = {
      {"options set",
       home.ini(),
       "[options]\r\ncEmu=0\r\n",
       {"options", "set", "cPal", "1"},
       " is read-only; add --force to change it all the same"},
      {"codes add",
       hacks,
       "// Other (U)\r\n",
       {"codes", "add", "SXIOPO", "--rom", rom.string(), "--description", "Mine"},
       " is read-only; add --force to add the code all the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The content has to be written before the permissions are taken away, as the next line leaves
    // the file without write access.
    test::writeFile(c.file, c.before);
    fs::permissions(c.file, fs::perms(0444));
    const auto refused = test::runCli(c.args);
    EXPECT_EQ(refused.status, 1);
    // Compares the whole of stderr, so an additional warning would fail the test as well.
    EXPECT_EQ(refused.err, "quarvel-cli: " + c.file.string() + c.refusal + "\n");
    EXPECT_EQ(ReadWholeFile(c.file), c.before);

    std::vector<std::string> forced = c.args;
    forced.emplace_back("--force");
    const auto r = test::runCli(forced);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadWholeFile(c.file), c.before);
  }
  // The option was set as cPal and is read as cpal, so key names match regardless of case. It also
  // shows that the forced write stored the value and did not merely alter the file.
  EXPECT_EQ(ReadINI(home.ini(), "options", "cpal"), "1");
}

// With no one to answer, the question takes its default, no, and the command then fails with its
// own line. Both texts are expected in that order, and both have to say that the file is
// read-only.
TEST(ReadOnlyFiles, TheRefusalToReplaceSaysTheFileIsReadOnly) {
  test::TempHome home;
  const fs::path dir = home.root() / "work";
  test::writeFile(dir / "pocketnes.gba", Bytes(45088, 'E'));
  test::writeFile(dir / "game.nes", test::nesRom(0, false, 16384, 4));
  const fs::path out = dir / "out.gba";
  test::writeFile(out, "old image");
  // Set after the old content is written; the build then meets a file that both exists and is
  // read-only.
  fs::permissions(out, fs::perms(0444));
  const auto r = test::runCli({"build", "-e", (dir / "pocketnes.gba").string(), "-o", out.string(),
                               (dir / "game.nes").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "File already exists, do you wish to overwrite? The file " + out.string() +
                       " is read-only; Yes replaces it all the same. [no]\nquarvel-cli: " +
                       out.string() + " exists and is read-only; add --force to replace it\n");
  EXPECT_EQ(ReadWholeFile(out), "old image");
}

}  // namespace
}  // namespace quarvel

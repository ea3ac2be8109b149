/*
 * Runs the build command and checks its exit status, its two output streams and the image it
 * leaves. The fixture lays out a temporary home with a 45088-byte emulator file; a test adds ROMs
 * through rom() and hands its flags to run(), which supplies the emulator and output paths.
 * Expected lengths follow one sum: the emulator, then 48 bytes of header plus the ROM file for
 * each entry. The output path stays the same within a test, so a second build there needs --force.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "compilation/image.h"
#include "core/files.h"
#include "romlist/project.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;
using compilation::ImageWalk;

class BuildCommandLine : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so home has to stay above the paths
  // built from it, and emulator and out below dir.
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path emulator = dir / "pocketnes.gba";
  fs::path out = dir / "out.gba";

  void SetUp() override { test::writeFile(emulator, Bytes(45088, 'E')); }

  fs::path rom(const std::string& name, size_t prg = 16384, uint32_t seed = 1) {
    test::writeFile(dir / name, test::nesRom(0, false, prg, seed));
    return dir / name;
  }
  test::CliRun run(std::vector<std::string> args) {
    // The fixed arguments go in front, so a test passes just its flags and ROM paths. Both
    // environment variables point into the temporary home, which keeps the settings of the person
    // running the tests out of the result.
    args.insert(args.begin(), {"build", "-e", emulator.string(), "-o", out.string()});
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
};

TEST_F(BuildCommandLine, BuildsTheFilesAndPrintsOneLinePerEntry) {
  const Bytes zipped = test::nesRom(2, false, 16384, 9);
  test::writeArchive(dir / "pack.zip", test::ArchiveFormat::Zip, {{"Zipped.nes", zipped}});
  const auto r = run({rom("Game A.nes").string(), rom("Caf\xC3\xA9.nes", 32768, 2).string(),
                      (dir / "pack.zip").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Titles are the file names without their extension, and for the archive the name inside it, not
  // pack.zip. Sizes include the 16-byte iNES header.
  EXPECT_EQ(r.out, "Game A\t16400\nCaf\xC3\xA9\t32784\nZipped\t16400\n");
  EXPECT_EQ(r.err, "wrote " + out.string() + ": 3 entries, " +
                       std::to_string(45088 + 48 * 3 + 16400 + 32784 + 16400) + " bytes\n");
  const Bytes image = ReadWholeFile(out);
  const ImageWalk w = compilation::walkImage(image, 45088);
  ASSERT_EQ(w.entries.size(), 3u);
  EXPECT_EQ(w.entries[1].header.titleText(), "Caf\xE9");  // Windows-1252 in the image
  EXPECT_EQ(image.substr(w.entries[2].dataOffset, w.entries[2].header.size), zipped);
  EXPECT_EQ(w.stop, ImageWalk::Stop::End);
}

TEST_F(BuildCommandLine, ReplacesAnExistingImageOnlyWithForce) {
  const std::string game = rom("game.nes").string();
  struct Case {
    std::vector<std::string> flags;
    bool replaced;
  };
  const Case cases[] = {{{}, false}, {{"--yes"}, false}, {{"--force"}, true}};
  for (const auto& c : cases) {
    // Written anew for each case, so a case that replaces the image cannot affect the next one.
    test::writeFile(out, "old image");
    auto args = c.flags;
    args.push_back(game);
    const auto r = run(args);
    EXPECT_EQ(r.status == 0, c.replaced) << r.err;
    if (c.replaced) {
      EXPECT_EQ(fileLength(out), 45088 + 48 + 16400);
    } else {
      EXPECT_EQ(ReadWholeFile(out), "old image");
      EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    }
  }
}

TEST_F(BuildCommandLine, TakesTheProjectFirstAndFailsWhenAnEntryIsLeftOut) {
  const fs::path gone = rom("gone.nes", 16384, 2);
  {
    Session s = home.session();
    for (const auto& [p, title] :
         {std::pair{rom("first.nes", 16384, 1), "First"}, std::pair{gone, "Gone"}}) {
      RomEntry& e = s.roms[s.roms.count()];
      splitPath(p, e.FileDir, e.FileName);
      e.Title = title;
      e.Size = 16400;
    }
    romlist::SaveProject(s, dir / "list.qvr");
  }
  // Removed after the project is saved, so that the project still names a file that no longer
  // exists.
  fs::remove(gone);
  const auto r = run({"--project", (dir / "list.qvr").string(), rom("added.nes", 16384, 3)});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "First\t16400\nadded\t16400\n");
  EXPECT_NE(r.err.find("The file " + gone.string() + " could not be found."), std::string::npos);
  EXPECT_NE(r.err.find("1 left out"), std::string::npos) << r.err;
  const ImageWalk w = compilation::walkImageFile(out, 45088);
  EXPECT_EQ(w.entries.size(), 2u);
  EXPECT_TRUE(w.clean());
}

TEST_F(BuildCommandLine, PadsByFlagOrOption) {
  const std::string game = rom("game.nes").string();
  struct Case {
    std::vector<std::string> args;
    long long length;
  };
  // This is 61536 = 15 x 4096 + 96, so the last case rounds up to 16 x 4096 = 65536. Its formula
  // adds one bank without looking at the remainder, which holds because data is not an exact
  // multiple of 4096.
  const long long data = 45088 + 48 + 16400;
  const Case cases[] = {
      {{game}, data},
      {{"--pad", game}, 65536},
      {{"--option", "cPad=1", game}, 65536},
      {{"--pad", "--bank-size", "4096", game}, (data / 4096 + 1) * 4096},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    // From the second case on, the image of the case before is in the way, and the build would
    // refuse to replace it.
    args.push_back("--force");
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileLength(out), c.length);
  }
}

TEST_F(BuildCommandLine, RefusesBadInputBeforeWriting) {
  const std::string game = rom("game.nes").string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
    bool writes;  // a refused file still leaves the others' image, with a failing status
  };
  fs::remove(emulator);
  const auto noEmulator = run({game});
  EXPECT_NE(noEmulator.status, 0);
  EXPECT_NE(noEmulator.err.find("PocketNES ROM file is not valid!"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
  SetUp();
  // The row that writes an image has to stay last: out is not deleted between cases, so a refusal
  // after it would find the file and fail the check for its absence.
  const Case cases[] = {
      {{"--splash", (dir / "missing.raw").string(), game}, "missing.raw", false},
      {{"--bank-size", "0", game}, "bank-size", false},
      {{"--option", "nosuchkey=1", game}, "nosuchkey", false},
      {{(dir / "nothere.nes").string(), game}, "1 not added", true},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_NE(r.status, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(out), c.writes) << c.says;
  }
}

// A stand-in program that writes its arguments, one a line, to `record` (whole or not at all).
fs::path recordingScript(const fs::path& script, const fs::path& record) {
  // printf repeats its format for each argument. The mv within one directory makes the record
  // appear complete, so a reader that sees the file can read it at once. The paths stand in single
  // quotes, so they may hold blanks but no quote character.
  test::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() +
                              ".part' && mv '" + record.string() + ".part' '" + record.string() +
                              "'\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// The started programs are not waited for: their record appears on their own time.
std::string waitForRecord(const fs::path& record) {
  // Gives up after 200 x 50 ms, about 10 seconds; the text returned then fails the comparison and
  // tells why.
  for (int i = 0; i < 200 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(record) ? ReadWholeFile(record) : "(not started)";
}

TEST_F(BuildCommandLine, LaunchStartsTheEmulatorAndFlasherOnTheImageAsTheOptionsSay) {
  const fs::path emuRecord = dir / "emu.args", flashRecord = dir / "flash.args";
  // The blank in the name checks that the program path is passed on whole and not split into
  // words.
  const fs::path emu = recordingScript(dir / "my emu.sh", emuRecord);
  const fs::path flash = recordingScript(dir / "flash.sh", flashRecord);
  const std::vector<std::string> options = {"--option", "cEmu=1",
                                            "--option", "tEmu=" + emu.string(),
                                            "--option", "tArgu1=-f $f -d $d",
                                            "--option", "cFlash=1",
                                            "--option", "tFlash=" + flash.string(),
                                            "--option", "tArgu2=$f"};
  const std::string game = rom("game.nes").string();

  auto args = options;
  args.push_back(game);
  auto r = run(args);  // without --launch a script's build starts nothing
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("started"), std::string::npos) << r.err;

  args.insert(args.begin(), {"--force", "--launch"});
  r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(waitForRecord(emuRecord), "-f\n" + out.string() + "\n-d\n" + dir.string() + "\n");
  EXPECT_EQ(waitForRecord(flashRecord), out.string() + "\n");

  // A program that is switched off or missing is skipped without a word.
  fs::remove(emuRecord);
  fs::remove(flashRecord);
  args = {"--force",  "--launch",
          "--option", "cEmu=0",
          "--option", "tEmu=" + emu.string(),
          "--option", "cFlash=1",
          "--option", "tFlash=" + (dir / "missing.sh").string(),
          game};
  r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole error output is compared, so a notice about a program that was skipped would fail
  // here.
  EXPECT_EQ(r.err, "wrote " + out.string() + ": 1 entry, " + std::to_string(45088 + 48 + 16400) +
                       " bytes\n");
  EXPECT_FALSE(fs::exists(emuRecord));
}

}  // namespace
}  // namespace quarvel

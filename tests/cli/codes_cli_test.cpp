// quarvel-cli build applies the codes a project ticked, from the program
// directory's neshacks.txt, as the desktop build does.
#include <gtest/gtest.h>

#include <cstdio>

#include "build/image.h"
#include "core/files.h"
#include "romlist/project.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

TEST(BuildCodesCommandLine, AppliesTickedCodesAndLeavesPlaceholdersWithoutATerminal) {
  test::TempHome home;
  const fs::path dir = home.root() / "work";
  const fs::path emulator = dir / "pocketnes.gba";
  const fs::path out = dir / "out.gba";
  const fs::path romFile = dir / "alpha.nes";
  test::writeFile(emulator, Bytes(45088, 'E'));
  const Bytes rom = test::nesRom(0, false, 16384, 4);
  test::writeFile(romFile, rom);

  char expected[3];
  std::snprintf(expected, sizeof expected, "%02X", static_cast<unsigned char>(rom[16]));
  test::writeFile(home.programDir() / "neshacks.txt",
                  "// Alpha (U)\r\n$0x $0x0010 " + std::string(expected) + ":AD - Lives\r\n" +
                      "$0x $0x0011 XX - Moon jump\r\n$0x $0x9999 00:01 - Too far\r\n");
  {
    Session s = home.session();
    RomEntry& e = s.roms[0];
    splitPath(romFile, e.FileDir, e.FileName);
    e.Title = "Alpha";
    e.Size = 16400;
    e.HackGame = 1;
    e.HackNodes = "1\r\n2\r\n3\r\n";
    romlist::SaveProject(s, dir / "list.qvr");
  }
  const test::CliRun r = test::runCli({"build", "-e", emulator.string(), "-o", out.string(),
                                       "--project", (dir / "list.qvr").string()},
                                      {{"QUARVEL_HOME", home.programDir().string()},
                                       {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  // The image is written, but a code that could not be applied makes the status 1.
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(": 1 entry, 61536 bytes; 1 code not applied\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("For the game alpha.nes: no terminal to answer \"Enter value for:  Moon "
                       "jump\"; the byte was left unchanged.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("The code ' Too far' of the ROM 'alpha.nes' could not be applied: its "
                       "address 9999 lies past the end of the ROM, which has 16400 bytes. It was "
                       "left out.\n"),
            std::string::npos)
      << r.err;

  Bytes patched = rom;
  patched[16] = '\xAD';
  const Bytes image = ReadWholeFile(out);
  ASSERT_EQ(image.size(), 45088u + 48u + rom.size());
  EXPECT_EQ(image.substr(45088 + 48), patched);
  EXPECT_EQ(ReadWholeFile(romFile), rom);
}

// A Game Genie code added through quarvel-cli, ticked in a project, and
// patched in by the build of that project.
TEST(GameGenieCommandLine, DecodesAddsAndTheProjectBuildPatchesExactlyThoseBytes) {
  test::TempHome home;
  const fs::path dir = home.root() / "work";
  const fs::path emulator = dir / "pocketnes.gba";
  const fs::path romFile = dir / "big.nes";
  const fs::path project = dir / "list.qvr";
  const fs::path hacks = home.programDir() / "neshacks.txt";
  const std::vector<std::pair<std::string, std::string>> env = {
      {"QUARVEL_HOME", home.programDir().string()},
      {"XDG_CONFIG_HOME", (home.root() / "config").string()}};
  test::writeFile(emulator, Bytes(45088, 'E'));
  // 128 KiB of program data; ZEXPYGLA (0x94A7, compare 03, value 02) fits banks 2 and 9.
  Bytes rom = test::nesRom(1, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  rom[16 + 2 * 8192 + 0x14A7] = '\x03';
  rom[16 + 9 * 8192 + 0x14A7] = '\x03';
  test::writeFile(romFile, rom);
  const Bytes shipped = "// Other (U)\r\n$0x $0x0010 00:01 - o\r\n";
  test::writeFile(hacks, shipped);

  test::CliRun r = test::runCli({"codes", "decode", "sxiopo"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "address\t91D9\nvalue\tAD\ncompare\t-\n");
  r = test::runCli({"codes", "decode", "SXIOPB"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("SXIOPB: \"B\" is not a Game Genie letter"), std::string::npos) << r.err;

  r = test::runCli({"codes", "decode", "ZEXPYGLA", "--rom", romFile.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "address\t94A7\nvalue\t02\ncompare\t03\noffset\t54B7 03 -> 02\noffset\t134B7 03 -> 02\n"
            "line\t$0x $0x54B7 03:02+$0x134B7 03:02 - ZEXPYGLA\n");

  r = test::runCli({"project", "new", "-o", project.string(), romFile.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes projectBefore = ReadWholeFile(project);

  // Refused codes change no file.
  r = test::runCli(
      {"codes", "add", "SXIOPO", "--rom", romFile.string(), "--project", project.string()}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SXIOPO: this ROM switches banks: use the 8-letter form of the code"),
            std::string::npos)
      << r.err;
  r = test::runCli(
      {"codes", "add", "ZEXPYGLA", "--rom", emulator.string(), "--project", project.string()}, env);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(ReadWholeFile(hacks), shipped);
  EXPECT_EQ(ReadWholeFile(project), projectBefore);

  r = test::runCli({"codes", "add", "ZEXPYGLA", "--rom", romFile.string(), "--description",
                    "Three lives", "--project", project.string()},
                   env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("game\tbig (new)\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadWholeFile(hacks),
            shipped +
                "\r\n// big (Game Genie)\r\n$0x $0x54B7 03:02+$0x134B7 03:02 - Three "
                "lives\r\n");

  const fs::path out = dir / "out.gba";
  r = test::runCli(
      {"build", "-e", emulator.string(), "-o", out.string(), "--project", project.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes patched = rom;
  patched[16 + 2 * 8192 + 0x14A7] = '\x02';
  patched[16 + 9 * 8192 + 0x14A7] = '\x02';
  const Bytes image = ReadWholeFile(out);
  ASSERT_EQ(image.size(), 45088u + 48u + rom.size());
  EXPECT_EQ(image.substr(45088 + 48), patched);
  EXPECT_EQ(ReadWholeFile(romFile), rom);
}

}  // namespace
}  // namespace quarvel

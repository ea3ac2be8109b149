// quarvel-cli build applies the codes a project ticked, from the program
// directory's neshacks.txt, as the desktop build does.
#include <gtest/gtest.h>

#include <cstdio>

#include "compilation/image.h"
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
  // MMC1, 128 KiB of program data; ZEXPYGLA (0x94A7, compare 03, value 02) is
  // byte 0x14A7 of a 16 KiB bank at 8000-BFFF: it fits the banks at 16 KiB and
  // 64 KiB. The byte 8 KiB further on holds 03 too, but is never at 94A7.
  Bytes rom = test::nesRom(1, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  rom[16 + 2 * 8192 + 0x14A7] = '\x03';
  rom[16 + 8 * 8192 + 0x14A7] = '\x03';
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
            "address\t94A7\nvalue\t02\ncompare\t03\nmapper\t1\n"
            "window\tswitchable: 16 KiB banks at 8000-BFFF\n"
            "offset\t54B7 03 -> 02\noffset\t114B7 03 -> 02\n"
            "line\t$0x $0x54B7 03:02+$0x114B7 03:02 - ZEXPYGLA\n");

  r = test::runCli({"project", "new", "-o", project.string(), romFile.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes projectBefore = ReadWholeFile(project);

  // Refused codes change no file.
  r = test::runCli(
      {"codes", "add", "SXIOPO", "--rom", romFile.string(), "--project", project.string()}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SXIOPO: this ROM switches banks: use the 8-letter form of the code "
                       "(switchable: 16 KiB banks at 8000-BFFF)"),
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
                "\r\n// big (Game Genie)\r\n$0x $0x54B7 03:02+$0x114B7 03:02 - Three "
                "lives\r\n");

  const fs::path out = dir / "out.gba";
  r = test::runCli(
      {"build", "-e", emulator.string(), "-o", out.string(), "--project", project.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes patched = rom;
  patched[16 + 2 * 8192 + 0x14A7] = '\x02';
  patched[16 + 8 * 8192 + 0x14A7] = '\x02';
  const Bytes image = ReadWholeFile(out);
  ASSERT_EQ(image.size(), 45088u + 48u + rom.size());
  EXPECT_EQ(image.substr(45088 + 48), patched);
  EXPECT_EQ(ReadWholeFile(romFile), rom);
}

// On a UNROM ROM, XVKGPLAX (C3C1, compare 20) is in the
// fixed last 16 KiB bank, one place, although other banks hold 20 there too;
// a 6-letter code for that bank will do, and one for 8000-BFFF will not.
TEST(GameGenieCommandLine, DecodeNamesTheBankWindowOfTheAddress) {
  test::TempHome home;
  const fs::path romFile = home.root() / "work" / "unrom.nes";
  const std::vector<std::pair<std::string, std::string>> env = {
      {"QUARVEL_HOME", home.programDir().string()},
      {"XDG_CONFIG_HOME", (home.root() / "config").string()}};
  Bytes rom = test::nesRom(2, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  for (int slot = 0; slot < 16; ++slot) rom[16 + slot * 8192 + 0x03C1] = '\x20';
  test::writeFile(romFile, rom);

  test::CliRun r = test::runCli({"codes", "decode", "XVKGPLAX", "--rom", romFile.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "address\tC3C1\nvalue\tEA\ncompare\t20\nmapper\t2\nwindow\tfixed: last 16 KiB bank\n"
            "offset\t1C3D1 20 -> EA\nline\t$0x $0x1C3D1 20:EA - XVKGPLAX\n");

  r = test::runCli({"codes", "decode", "GOSSIP", "--rom", romFile.string()}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "address\tD1DD\nvalue\t14\ncompare\t-\nmapper\t2\nwindow\tfixed: last 16 KiB bank\n"
            "offset\t1D1ED EA -> 14\nline\t$0x $0x1D1ED EA:14 - GOSSIP\n");

  // Refused: the window is printed all the same, so the reason can be seen.
  r = test::runCli({"codes", "decode", "SXIOPO", "--rom", romFile.string()}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "address\t91D9\nvalue\tAD\ncompare\t-\nmapper\t2\n"
            "window\tswitchable: 16 KiB banks at 8000-BFFF\n");
  EXPECT_NE(r.err.find("SXIOPO: this ROM switches banks: use the 8-letter form of the code"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace quarvel

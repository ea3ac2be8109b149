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
  ASSERT_EQ(r.status, 0) << r.err;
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

}  // namespace
}  // namespace quarvel

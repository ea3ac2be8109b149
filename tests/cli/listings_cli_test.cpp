// Titles and file names are data, not terminal commands: every listing on standard
// output shows their control characters escaped.
#include <gtest/gtest.h>

#include "core/biglist.h"
#include "core/crc32.h"
#include "core/files.h"
#include "romlist/project.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/save_files.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Retitles the terminal, clears it, and ends in a byte the code page leaves undefined,
// which becomes the C1 control U+009D.
const Bytes kHostile = "Evil\x1B]0;owned\x07\x1B[2J\x9D";
const std::string kShown = "Evil\\x1B]0;owned\\x07\\x1B[2J\\u009D";

// The first control character of a listing other than its own tabs and line ends.
std::string controlIn(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return "byte " + std::to_string(c);
    if (c == 0xC2 && i + 1 < out.size() && (static_cast<unsigned char>(out[i + 1]) & 0xE0) == 0x80)
      return "C1 control";
  }
  return {};
}

TEST(Listings, ShowControlCharactersOfTitlesAndNamesEscaped) {
  test::TempHome home;
  const fs::path dir = home.root() / "roms";
  const Bytes rom = test::nesRom(0, false, 16384, 3);
  // The file's own name carries ESC too (a UTF-8 name, as Linux keeps them).
  const fs::path romFile = dir / "Evil\x1B[2J.nes";
  test::writeFile(romFile, rom);
  test::writeFile(dir / "pocketnes.gba", Bytes(45088, 'E'));
  const std::string crc = CrcText(crc32Of(CrcTable(), rom.data() + 16, rom.size() - 16));
  BigListEntry known;
  known.Crc.set(asciiLower(crc));
  known.GoodName = kHostile;
  known.GoodCodes = "(U)\x1B[5m";
  WriteWholeFile(home.programDir() / "BigList.txt", BigList({known}).serialize());
  const fs::path project = dir / "list.qvr";
  {
    Session s = home.session();
    splitPath(romFile, s.roms[0].FileDir, s.roms[0].FileName);
    s.roms[0].Title = kHostile;
    s.roms[0].Size = static_cast<int32_t>(rom.size());
    s.roms[0].Crc = "\x1B[2J\x1B[H";
    romlist::SaveProject(s, project);
  }
  test::writeFile(dir / "game.sav", test::saveFile({test::saveBlock({.title = kHostile})}));
  const std::string image = (dir / "out.gba").string();
  const std::string emulator = (dir / "pocketnes.gba").string();

  const std::vector<std::vector<std::string>> commands = {
      {"project", "list", project.string()},
      {"project", "list", "--tsv", project.string()},
      {"build", "-e", emulator, "-o", image, "--project", project.string()},
      {"check", image},
      {"check", "--tsv", image},
      {"info", romFile.string()},
      {"info", "--tsv", romFile.string()},
      {"db", "lookup", crc},
      {"sav", "list", (dir / "game.sav").string()},
      {"sav", "list", "--tsv", (dir / "game.sav").string()},
      {"codes", "decode", "SXIOPO", "--rom", romFile.string(), "--description",
       "Lives\x1B[2J\xC2\x9B"},
  };
  for (const auto& args : commands) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const auto r = test::runCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(controlIn(r.out), "") << r.out;
    EXPECT_NE(r.out.find("\\x1B["), std::string::npos) << r.out;
  }
  // The escapes spell the bytes, so the title can be told from the listing.
  const auto listed = test::runCli({"project", "list", project.string()});
  EXPECT_NE(listed.out.find(kShown), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace quarvel

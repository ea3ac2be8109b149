/*
 * Makes GBA images, one through the build command and others byte by byte, and checks how the
 * check and emulator commands describe them. Entries are read back to back: the next one starts at
 * the offset of the last, plus 48 bytes of header, plus the size in that header, so a stray byte
 * moves or hides what follows. The expected offsets come from this sum. An image with a hidden
 * entry gives status 1 together with the full listing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "compilation/image.h"
#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class CheckCommandLine : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path emulator = dir / "pocketnes.gba";
  fs::path out = dir / "out.gba";

  void SetUp() override { test::writeFile(emulator, Bytes(45088, 'E')); }

  test::CliRun run(std::vector<std::string> args) {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  fs::path rom(const std::string& name, const Bytes& bytes) {
    test::writeFile(dir / name, bytes);
    return dir / name;
  }
};

TEST_F(CheckCommandLine, AnAlignedBuildIsListedWholeAndGetsItsBlankSave) {
  const auto b = run({"build", "-e", emulator.string(), "-o", out.string(), "--align",
                      "--blank-sav", rom("a.nes", test::nesRom(0, false, 16384, 1)).string(),
                      rom("b.nes", test::nesRom(0, false, 16384, 2) + "xyz").string(),
                      rom("c.nes", test::nesRom(0, false, 8192, 3)).string()});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.err.find("; made the blank save file " + (dir / "out.sav").string()),
            std::string::npos)
      << b.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.sav"), Bytes(65536, '\xFF'));
  const auto c = run({"check", out.string(), "--tsv"});
  ASSERT_EQ(c.status, 0) << c.err;
  // Release 7a reads entries back to back, so the first ROM stays at the emulator's
  // end; each ROM's size counts the zeros that align the next one's data after its
  // iNES header: 61632 + 64 = 241 x 256, 78272 + 64 = 306 x 256.
  EXPECT_NE(b.err.find("; the first ROM cannot be aligned for PocketNES 7a"), std::string::npos)
      << b.err;
  // Entry a: 16400 bytes of ROM and 96 zeros make 16496, and 45088 + 48 + 16496 = 61632 is where b
  // starts. The last entry has nothing to align behind it and keeps its 8208 bytes.
  EXPECT_EQ(c.out,
            "1\t45088\t16496\t0\t0\ta\tlisted\n"
            "2\t61632\t16592\t0\t0\tb\tlisted\n"
            "3\t78272\t8208\t0\t0\tc\tlisted\n");
  const auto text = run({"check", out.string()});
  EXPECT_EQ(text.out.substr(0, text.out.find("  1  at")),
            "reader: back to back (7a)\nemulator: 45088 bytes, version 7a\nsplash: none\n");
  EXPECT_EQ(text.out.substr(text.out.rfind("player sees:")), "player sees: a menu of 3 entries\n");
}

TEST_F(CheckCommandLine, AnEntryOffTheWordGridFailsTheCheck) {
  const Bytes rom = test::nesRom(0, false, 16384, 1);
  // The extra byte is counted in the first size, so the second entry starts at 45088 + 48 + 16401
  // = 61537, one past a multiple of 4.
  test::writeFile(
      out, Bytes(45088, 'E') + test::imageEntry("One", rom + "x") + test::imageEntry("Two", rom));
  const auto c = run({"check", out.string(), "--tsv", "-e", emulator.string()});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out,
            "1\t45088\t16401\t0\t0\tOne\tlisted\n"
            "2\t61537\t16400\t0\t0\tTwo\thidden: off the word grid\n");
  EXPECT_NE(c.err.find("PocketNES will not list every entry"), std::string::npos);
}

// As a builder that aligns the first ROM writes it: zeros no size field counts.
TEST_F(CheckCommandLine, ZerosInFrontOfTheFirstEntryHideTheWholeMenuOf999) {
  Bytes v999(54728, 'E');
  v999.replace(20000, 10, " v9.99 on ");
  const Bytes rom = test::nesRom(0, false, 16384, 1);
  // The 248 zeros put the first entry at 54976, so its data after the iNES header starts at 54976
  // + 48 + 16 = 55040 = 215 x 256. A back-to-back reader looks for the entry at 54728 and finds
  // zeros.
  test::writeFile(
      out, v999 + Bytes(248, '\0') + test::imageEntry("One", rom) + test::imageEntry("Two", rom));
  const auto c = run({"check", out.string()});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out.substr(0, c.out.find("  1  at")),
            "reader: back to back (9.99)\nemulator: 54728 bytes, version 9.99\n"
            "splash: 76800 bytes at 54728\n");
  EXPECT_NE(c.out.find("One                               hidden: uncounted bytes before it "
                       "(PocketNES 9.99 reads entries back to back)\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("Two                               hidden: after the end of the menu\n"),
            std::string::npos)
      << c.out;
  EXPECT_EQ(c.out.substr(c.out.rfind("player sees:")),
            "player sees: no menu: the 76800 bytes at 54728 are shown as a splash picture, and no "
            "entry follows them; 2 of the image's 2 entries are not in it\n");

  // With the emulator file named, and that file padded: the release still ends at 54728.
  test::writeFile(emulator, v999 + Bytes(248, '\0'));
  // The named file is now 54976 bytes long, exactly where the first entry starts, so the reason
  // given for that entry changes while the second keeps its own.
  const auto e = run({"check", out.string(), "--tsv", "-e", emulator.string()});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out,
            "1\t54976\t16400\t0\t0\tOne\thidden: emulator file longer than the release\n"
            "2\t71424\t16400\t0\t0\tTwo\thidden: after the end of the menu\n");
}

TEST_F(CheckCommandLine, PlainListingShowsTabsAndLineEndsOfTitlesAsEscapes) {
  compilation::EntryHeader h;
  h.title = "Two\tColumns\nTwo Lines";
  const Bytes rom = test::nesRom(0, false, 16384, 1);
  // The size must match the ROM that follows, as it tells a reader where the entry ends.
  h.size = static_cast<uint32_t>(rom.size());
  test::writeFile(out, Bytes(45088, 'E') + compilation::encodeHeader(h) + rom);
  const auto c = run({"check", out.string(), "-e", emulator.string()});
  ASSERT_EQ(c.status, 0) << c.err;
  // Three lines of heading, one entry and the summary make five; a raw line end in the title would
  // add a sixth.
  EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 5) << c.out;
  EXPECT_EQ(c.out.find('\t'), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("Two\\tColumns\\nTwo Lines"), std::string::npos) << c.out;
}

TEST_F(CheckCommandLine, EmulatorPrintsVersionLengthAndMapperList) {
  Bytes v999(54728, '\0');
  v999.replace(20000, 10, " v9.99 on ");
  test::writeFile(dir / "v999.gba", v999);
  const auto r = run({"emulator", (dir / "v999.gba").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The fields are version, file length, mapper list and release length. The two ends of the line
  // are compared, 24 and 16 characters, and the middle of the mapper list is left open.
  EXPECT_EQ(r.out.substr(0, 24), "9.99\t54728\t0-5, 7, 9-11,");
  EXPECT_EQ(r.out.substr(r.out.size() - 16), " 252, 254\t54728\n");
  EXPECT_EQ(r.err, "");
  const auto old = run({"emulator", emulator.string()});
  // The filler emulator carries no version text and is reported as 7a with an empty mapper list,
  // hence the two tabs in a row.
  EXPECT_EQ(old.out, "7a\t45088\t\t45088\n");
  // Padded by a tool: the release's length ends the line, and the padding is named.
  test::writeFile(dir / "padded.gba", v999 + Bytes(65536 - 54728, '\xFF'));
  const auto padded = run({"emulator", (dir / "padded.gba").string()});
  ASSERT_EQ(padded.status, 0) << padded.err;
  EXPECT_EQ(padded.out.substr(0, 11), "9.99\t65536\t");
  EXPECT_EQ(padded.out.substr(padded.out.size() - 7), "\t54728\n");
  // 65536 - 54728 = 10808. The padding earns a notice on the error stream, while the status stays
  // 0 and the line is still printed.
  EXPECT_EQ(padded.err, "The emulator image " + (dir / "padded.gba").string() +
                            " is 65536 bytes long, 10808 bytes more than PocketNES 9.99 (54728 "
                            "bytes): the bytes after the release are padding; build with "
                            "--trim-emulator to leave them out of the image\n");
}

}  // namespace
}  // namespace quarvel

/*
 * Tests how ROM files are examined and gathered into project files, by running the info, project
 * new and project list commands as a separate program. The fixture supplies a folder with a ROM
 * known to the database, an unknown one, a 7z archive holding the known ROM again and a text file
 * that is no ROM. Most expected lines are put together from the same bytes and paths, so the
 * checksums are computed and not written out. Other tests build project files directly through the
 * library, to reach damaged, very large or oddly titled ones.
 */
#include <gtest/gtest.h>

#include "core/biglist.h"
#include "core/crc32.h"
#include "core/files.h"
#include "romlist/project.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Leaves out the 16-byte header, so two files that differ in their header alone get the same text.
// The input must hold at least 16 bytes, as the unsigned subtraction would otherwise wrap around.
std::string crcTextOf(const Bytes& rom) {
  return CrcText(crc32Of(CrcTable(), rom.data() + 16, rom.size() - 16));
}

class RomlistCommands : public ::testing::Test {
 protected:
  // The database entry is derived from the ROM itself, in lower case, so it stays right if the
  // generated ROM changes. The archive holds the same bytes, and so both files must lead to the
  // same database name.
  void SetUp() override {
    BigListEntry e;
    e.Crc.set(asciiLower(crcTextOf(known)));
    e.GoodName = "Caf\xE9 Quest";
    e.GoodCodes = "(E) [!]";
    WriteWholeFile(home.programDir() / "BigList.txt", BigList({e}).serialize());
    test::writeFile(dir() / "Known (E).nes", known);
    test::writeFile(dir() / "other.nes", other);
    test::writeArchive(dir() / "pack.7z", test::ArchiveFormat::SevenZip, {{"Packed.nes", known}});
    test::writeFile(dir() / "notes.txt", "not a rom at all, but long enough to be read");
  }
  fs::path dir() const { return home.root() / "roms"; }
  test::CliRun run(std::vector<std::string> args) {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  test::TempHome home;
  // 32768 bytes of data and a header of 16 make the size of 32784 that the listings show; the ROM
  // below comes to 16384 + 16 = 16400.
  const Bytes known = test::nesRom(4, true, 32768, 1);
  const Bytes other = test::nesRom(0, false, 16384, 2);
};

// The options are given for this run alone and reach the listing without an ini file. The name is
// stored as \xE9 in the database and leaves the program as UTF-8, C3 A9. The unknown ROM keeps its
// file name as title and shows -1 and empty names where the database has nothing.
TEST_F(RomlistCommands, InfoTsvGivesTheElevenColumnsOfEachFile) {
  const auto r = run({"info", "--tsv", "--option", "cGNName=1", "--option", "cPal=1",
                      (dir() / "Known (E).nes").string(), (dir() / "other.nes").string(),
                      (dir() / "pack.7z").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string k = crcTextOf(known), o = crcTextOf(other);
  EXPECT_EQ(r.out,
            (dir() / "Known (E).nes").string() + "\tCaf\xC3\xA9 Quest\t32784\t4\tMMC3\tTrue\t" + k +
                "\t0\tCaf\xC3\xA9 Quest\t(E) [!]\t4\n" + (dir() / "other.nes").string() +
                "\tother\t16400\t0\t\tFalse\t" + o + "\t-1\t\t\t0\n" +
                (dir() / "pack.7z").string() + "\tCaf\xC3\xA9 Quest\t32784\t4\tMMC3\tTrue\t" + k +
                "\t0\tCaf\xC3\xA9 Quest\t(E) [!]\t4\n");
  // info only looks: no cache line is written.
  EXPECT_FALSE(fs::exists(home.programDir() / "crc32cache.ini"));
}

// The refused file comes first, so the output for the second one shows that the command carries
// on. The failure is held back for the final status and the summary, 1 of 2.
TEST_F(RomlistCommands, InfoReportsARefusedFileAndFailsAtTheEnd) {
  const auto r =
      run({"info", "--tsv", (dir() / "notes.txt").string(), (dir() / "other.nes").string()});
  EXPECT_EQ(r.status, 1);
  // Compares the first column alone; the columns themselves are checked by the test above.
  EXPECT_EQ(r.out.substr(0, (dir() / "other.nes").string().size()), (dir() / "other.nes").string());
  EXPECT_EQ(r.err, "'" + (dir() / "notes.txt").string() +
                       "' dosn't apear to be a NES rom!\nquarvel-cli: 1 of 2 files are not ROMs "
                       "the list takes\n");
}

// A project is still written when one of the files is refused, but the status is 1 so that a
// script notices. The slots follow the order of the arguments, without a gap for the refused file.
TEST_F(RomlistCommands, ProjectNewThenListGivesTheSlots) {
  const fs::path p = home.root() / "set.qvr";
  const auto made = run({"project", "new", "-o", p.string(), (dir() / "other.nes").string(),
                         (dir() / "pack.7z").string(), (dir() / "notes.txt").string()});
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find("wrote " + p.string() + ": 2 ROMs; 1 of 3 files not added"),
            std::string::npos)
      << made.err;
  // 501 records of 133 bytes plus the texts of the two ROMs.
  EXPECT_EQ(fs::file_size(p), 66633u + 2 * dir().string().size() + 9 + 7);

  const auto listed = run({"project", "list", "--tsv", p.string()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The packed ROM has the title of the file inside the archive, while its path is that of the
  // archive.
  EXPECT_EQ(listed.out, "0\tother\t16400\t0\t0\t" + crcTextOf(other) + "\t" +
                            (dir() / "other.nes").string() + "\tFalse\n" +
                            "1\tPacked\t32784\t0\t0\t" + crcTextOf(known) + "\t" +
                            (dir() / "pack.7z").string() + "\tTrue\n");

  // An existing project is replaced only with --yes.
  const auto again = run({"project", "new", "-o", p.string(), (dir() / "other.nes").string()});
  EXPECT_NE(again.status, 0);
  const auto forced =
      run({"project", "new", "--yes", "-o", p.string(), (dir() / "other.nes").string()});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The first eight characters are the slot number, a tab, the title and a tab: 1 + 1 + 5 + 1.
  EXPECT_EQ(run({"project", "list", "--tsv", p.string()}).out.substr(0, 8), "0\tother\t");
}

// Damage must not hide what can still be read: the row is printed and the status reports the
// failure.
TEST_F(RomlistCommands, ProjectListOfADamagedFileListsWhatFitsAndFails) {
  const fs::path p = home.root() / "cut.qvr";
  Session s = home.session();
  splitPath(dir() / "other.nes", s.roms[0].FileDir, s.roms[0].FileName);
  s.roms[0].Title = "Cut Short";
  const Bytes whole = romlist::serializeProject(s.roms);
  // 1000 bytes hold seven whole records of 133 bytes, 931 in all, and a part of the eighth. The
  // used slot 0 is therefore complete, but the texts after the records are gone.
  WriteWholeFile(p, whole.substr(0, 1000));
  const auto r = run({"project", "list", "--tsv", p.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, 12), "0\tCut Short\t");
  EXPECT_NE(r.err.find("damaged or cut short"), std::string::npos);

  const auto missing = run({"project", "list", (home.root() / "none.qvr").string()});
  EXPECT_NE(missing.status, 0);
  // Listing a project that does not exist must not create it.
  EXPECT_FALSE(fs::exists(home.root() / "none.qvr"));
}

TEST_F(RomlistCommands, ProjectListGivesEveryOneOfAHundredThousandRecords) {
  constexpr int kRecords = 100000;
  // The settings ask for a buffer as large as the project and have to be in place before the
  // command starts.
  WriteWholeFile(home.ini(), "[options]\r\nBuffSize=" + std::to_string(kRecords) + "\r\n");
  RomBuffer roms(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    splitPath(dir() / ("Game " + std::to_string(i) + ".nes"), roms[i].FileDir, roms[i].FileName);
    roms[i].Title = "Game " + std::to_string(i);
  }
  const fs::path p = home.root() / "big.qvr";
  WriteWholeFile(p, romlist::serializeProject(roms));
  const auto r = run({"project", "list", "--tsv", p.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kRecords);
  // The search starts before the final line end, so it finds the one that closes the line before
  // last, and the text after it is the last row. Its first 17 characters are 5 + 1 + 10 + 1.
  // Together with the count this shows that the listing ran to the end.
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1, 17), "99999\tGame 99999\t");
}

// A title may hold characters that would break the layout. The plain listing must keep to one line
// for the ROM and contain no real tab; the expected text has a backslash and a letter in place of
// each.
TEST_F(RomlistCommands, PlainListingsShowTabsAndLineEndsOfTitlesAsEscapes) {
  const fs::path p = home.root() / "odd.qvr";
  Session s = home.session();
  splitPath(dir() / "other.nes", s.roms[0].FileDir, s.roms[0].FileName);
  s.roms[0].Title = "Two\tColumns\nTwo Lines";
  WriteWholeFile(p, romlist::serializeProject(s.roms));
  const auto r = run({"project", "list", p.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_EQ(r.out.find('\t'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Two\\tColumns\\nTwo Lines"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quarvel

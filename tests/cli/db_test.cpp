/*
 * Runs db lookup and db import as commands and checks their status, output and messages. Before
 * each test the fixture writes a BigList.txt of three records into a temporary program folder, and
 * run() points QUARVEL_HOME there, so lookups read that table. The import test writes to a
 * separate file and loads it back through BigList to see what was stored.
 */
#include <gtest/gtest.h>

#include "core/biglist.h"
#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {

// The strings are the raw bytes of the table, one byte per character, so an accented letter is
// given as \xE9 and not as UTF-8.
BigListEntry entry(const char* crc, const char* name, const char* codes) {
  BigListEntry e;
  e.Crc.set(crc);
  e.GoodName = name;
  e.GoodCodes = codes;
  return e;
}

class DbCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records stand in ascending CRC order, and the index that lookup prints is the position
    // here: 0, 1 or 2.
    const BigList table({entry("0badf00d", "Pok\xE9mon Gold", "(Ch) [b]"),
                         entry("5f6e7d8c", "Tetris", ""),
                         entry("d445f698", "Super Mario Bros.", "(W) [!]")});
    WriteWholeFile(home.programDir() / "BigList.txt", table.serialize());
  }
  test::CliRun run(std::vector<std::string> args) {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  test::TempHome home;
};

TEST_F(DbCommand, LookupPrintsIndexNameAndCodesInUtf8) {
  // The cases cover CRCs in either letter case, the byte E9 printed as the UTF-8 pair C3 A9, and a
  // record without codes, which still gets its second tab so that the columns stay fixed.
  const struct {
    const char* crc;
    const char* out;
  } cases[] = {
      {"d445f698", "2\tSuper Mario Bros.\t(W) [!]\n"},
      {"D445F698", "2\tSuper Mario Bros.\t(W) [!]\n"},
      {"0BADf00d", "0\tPok\xC3\xA9mon Gold\t(Ch) [b]\n"},
      {"5f6e7d8c", "1\tTetris\t\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crc);
    const auto r = run({"db", "lookup", c.crc});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// Eight zeros are a well-formed CRC that the table lacks, which gives "not found"; seven digits
// are refused as no CRC at all. Neither prints anything on standard output.
TEST_F(DbCommand, LookupOfAnUnknownCrcFails) {
  const auto missing = run({"db", "lookup", "00000000"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "quarvel-cli: not found\n");

  const auto malformed = run({"db", "lookup", "d445f69"});
  EXPECT_NE(malformed.status, 0);
  EXPECT_EQ(malformed.out, "");
  EXPECT_NE(malformed.err.find("not a CRC-32"), std::string::npos) << malformed.err;
}

TEST_F(DbCommand, ImportWritesTheDatabaseAndCountsRecords) {
  const auto source = home.root() / "nes.hsi";
  // The source names 22222222 before 11111111, yet Alpha is read back first, so the import sorts
  // by CRC. It also splits the codes from the name and turns the bad image status into [b], which
  // makes "(E) [b]" for Beta.
  test::writeFile(source, R"xml(<?xml version="1.0"?><hashfile>
    <hash crc32="22222222" name="Beta (E)"><status>Known Bad Image</status></hash>
    <hash crc32="11111111" name="Alpha [a1]"></hash></hashfile>)xml");
  const auto out = home.root() / "out" / "BigList.txt";
  std::filesystem::create_directories(out.parent_path());

  const auto r = run({"db", "import", source.string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("2 records"), std::string::npos) << r.err;
  BigList written;
  // An ASSERT, because the lines below index two records.
  ASSERT_EQ(written.load(out), 2u);
  EXPECT_EQ(written[0].GoodName, "Alpha");
  EXPECT_EQ(written[1].GoodCodes, "(E) [b]");

  test::writeFile(source, "not xml");
  const auto bad = run({"db", "import", source.string(), "-o", out.string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("not an XML file"), std::string::npos) << bad.err;
  EXPECT_EQ(written.load(out), 2u);  // the old file stays
}

}  // namespace
}  // namespace quarvel

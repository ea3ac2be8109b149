/*
 * Entries built here are serialized, read back through parse, load, loadLater, or preload followed
 * by load, and then looked up by CRC text. FindInBigList answers with the record's position in the
 * file, or -1, so the tests compare it with the index in the vector that was written. The cases
 * differ in when the file is read and in whether it is whole, short, missing, unsorted or too
 * large.
 */
#include "core/biglist.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {

// Keys rise by 0x70000 from 00000abc, so entry 1 is 00070abc and entry 2 is 000e0abc. They stay
// distinct and sorted while the sum fits 32 bits, which holds up to i = 9362. VersionNum wraps at
// 256, so only smaller indexes equal it.
std::vector<BigListEntry> makeEntries(int n) {
  std::vector<BigListEntry> v;
  for (int i = 0; i < n; ++i) {
    BigListEntry e;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", 0x00070000u * unsigned(i) + 0xabcu);
    e.Crc = crc;
    e.GoodName = "Game " + std::to_string(i);
    e.GoodCodes = i % 2 ? "(E) [!]" : "(U)";
    e.FollowInfo = i == 1 ? "16|3" : "";
    e.Spare = {'a', 'b', 'c', 'd'};
    e.VersionNote = "note";
    e.VersionNum = static_cast<uint8_t>(i);
    e.Comment = i == 2 ? "A comment" : "";
    v.push_back(e);
  }
  return v;
}

TEST(BigList, ReadsEveryRecordAndFindsFirstAndLast) {
  test::TempHome home;
  const auto entries = makeEntries(9000);  // more than the old fixed table held
  WriteWholeFile(home.programDir() / "BigList.txt", BigList(entries).serialize());

  BigList b;
  ASSERT_EQ(b.load(home.programDir() / "BigList.txt"), 9000u);
  for (int i : {0, 1, 4410, 8820, 8999}) {
    const std::string crc = entries[size_t(i)].Crc.str();
    EXPECT_EQ(b.FindInBigList(crc), i) << crc;
    EXPECT_EQ(b.FindInBigList(asciiUpper(crc)), i) << "upper case";
  }
  EXPECT_EQ(b[2].Comment, "A comment");
  EXPECT_EQ(b[1].FollowInfo, "16|3");
  EXPECT_EQ(b[7].VersionNum, 7);
  EXPECT_EQ(b[7].Spare[3], 'd');
  EXPECT_EQ(b.FindInBigList("deadbeef"), -1);
  // One below the smallest key, 00000abc; the next lookup is that key without its leading zeros,
  // which must not match either.
  EXPECT_EQ(b.FindInBigList("00000abb"), -1);
  EXPECT_EQ(b.FindInBigList("abc"), -1);
}

TEST(BigList, ShortOrDamagedFilesKeepTheWholeRecords) {
  const auto entries = makeEntries(3);
  const Bytes all = BigList(entries).serialize();
  // The last cut drops a single byte, which costs the whole third record but leaves the first two;
  // five bytes are too few for even one.
  for (size_t cut : {size_t(0), size_t(5), all.size() - 1}) {
    BigList b;
    const size_t n = b.parse(std::string_view(all).substr(0, cut));
    EXPECT_EQ(n, cut == 0 ? 0u : cut == 5 ? 0u : 2u) << cut;
    if (n == 2) {
      EXPECT_EQ(b.FindInBigList(entries[1].Crc.str()), 1);
    }
    EXPECT_EQ(b.FindInBigList(entries[2].Crc.str()), -1);
  }
}

TEST(BigList, MissingFileGivesAnEmptyTableWithoutCreatingIt) {
  test::TempHome home;
  BigList b;
  EXPECT_EQ(b.load(home.programDir() / "BigList.txt"), 0u);
  EXPECT_EQ(b.FindInBigList("d445f698"), -1);
  EXPECT_FALSE(std::filesystem::exists(home.programDir() / "BigList.txt"));
}

TEST(BigList, UnsortedFileStillFindsByIndexInTheFile) {
  auto entries = makeEntries(5);
  // Now 001c0abc stands first and 00000abc last, so a search that relied on sorted keys would miss
  // them.
  std::swap(entries[0], entries[4]);
  BigList b;
  b.parse(BigList(entries).serialize());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.FindInBigList(entries[size_t(i)].Crc.str()), i);
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

TEST(BigList, LoadLaterReadsTheFileAtTheFirstUse) {
  test::TempHome home;
  const auto file = home.programDir() / "BigList.txt";
  const auto entries = makeEntries(3);
  BigList b;
  b.loadLater(file);
  WriteWholeFile(file, BigList(entries).serialize());  // written after: nothing was read yet
  EXPECT_EQ(b.FindInBigList(entries[2].Crc.str()), 2);
  EXPECT_EQ(b.size(), 3u);

  BigList missing;
  missing.loadLater(home.programDir() / "none.txt");
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(missing.FindInBigList("d445f698"), -1);
}

TEST(BigList, APreloadedFileIsTakenByItsLoadWithWhatReadingItThrew) {
  test::TempHome home;
  const auto file = home.programDir() / "BigList.txt";
  const auto entries = makeEntries(3);
  WriteWholeFile(file, BigList(entries).serialize());
  BigList b;
  b.preload(file);
  EXPECT_EQ(b.load(file), 3u);
  EXPECT_EQ(b.FindInBigList(entries[2].Crc.str()), 2);

  // Another file than the one read ahead is read as it is now.
  const auto other = home.programDir() / "Other.txt";
  WriteWholeFile(other, BigList(makeEntries(5)).serialize());
  b.preload(file);
  EXPECT_EQ(b.load(other), 5u);

  // Too large: the load throws as reading it would, and leaves the table empty.
  std::filesystem::resize_file(file, kDatabaseLimit.bytes + 1);
  // The table still holds five records here, so empty() below shows that the failed load cleared
  // it.
  b.preload(file);
  EXPECT_THROW(b.load(file), FileTooLarge);
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace quarvel

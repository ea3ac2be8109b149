/*
 * Checks the fixed-width text fields, the ROM records that use them and the buffer that keeps
 * those records in order. A record counts as present while its directory text has at least two
 * characters, and the buffer's length is found by scanning to the first record that fails this.
 * Removal therefore has to close gaps and blank the freed slots, or the scan would end too early
 * or too late. Splitting a path has to respect the same rule for files in the root folder.
 */
#include <gtest/gtest.h>

#include "core/fixed_text.h"
#include "core/rom_entry.h"

namespace quarvel {
namespace {

TEST(FixedText, PadsCutsAndRemembersNeverStored) {
  // A field never assigned holds NUL bytes, while one assigned "" holds spaces, so the two states
  // can be told apart.
  FixedText<8> never;
  EXPECT_EQ(never.str(), std::string(8, '\0'));

  struct Case {
    const char* in;
    const char* stored;
  } cases[] = {
      {"", "        "}, {"abc", "abc     "}, {"12345678", "12345678"}, {"123456789", "12345678"}};
  for (const auto& c : cases) {
    FixedText<8> t(c.in);
    EXPECT_EQ(t.str(), c.stored) << c.in;
    // For an all-blank text find_last_not_of gives npos, and adding 1 wraps to 0, so the expected
    // text is empty. For "abc     " it gives 2, so three characters stay.
    EXPECT_EQ(t.trimmed(),
              std::string(c.stored).substr(0, std::string(c.stored).find_last_not_of(' ') + 1));
  }
}

// Fills ordinary and reserved fields with non-default values, so that a clear shows which of them
// it touched.
RomEntry entry(const char* name) {
  RomEntry e;
  e.FileDir = "/roms";
  e.FileName = name;
  e.Title = name;
  e.Size = 100;
  e.Flags = 36;
  e.FromZip = kTrue;
  e.HackNodes = "1\r\n";
  e.Reserved3 = "kept";
  e.Reserved1 = 7;
  return e;
}

TEST(RomBuffer, HoldsBuffSizeRomsAndScansToTheFirstEmptySlot) {
  RomBuffer b(3);
  // One slot more than asked for stays empty, so a scan of a full buffer still meets an end.
  EXPECT_EQ(b.slotCount(), 4);
  for (int i = 0; i < 3; ++i) b[i] = entry("x");
  EXPECT_EQ(b.count(), 3);
  EXPECT_TRUE(b.full());
  EXPECT_TRUE(b[3].empty());

  // A directory text shorter than two characters ends every scan.
  b[1].FileDir = "/";
  EXPECT_EQ(b.count(), 1);
}

TEST(RomBuffer, DeletingMovesLaterRecordsDownAndClearsTheLastKeepingReserved) {
  RomBuffer b(10);
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) b[i] = entry(names[i]);
  b[4].Reserved1 = 99;

  // Slot 3 is "d", leaving a, b, c, e; slot 1 is then "b", leaving a, c, e. Slots 3 and 4 end up
  // freed.
  b.remove(3);
  b.remove(1);
  ASSERT_EQ(b.count(), 3);
  EXPECT_EQ(b[0].FileName, "a");
  EXPECT_EQ(b[1].FileName, "c");
  EXPECT_EQ(b[2].FileName, "e");

  for (int i : {3, 4}) {
    const RomEntry& freed = b[i];
    EXPECT_TRUE(freed.FileDir.empty());
    EXPECT_TRUE(freed.FileName.empty());
    EXPECT_TRUE(freed.HackNodes.empty());
    EXPECT_EQ(freed.Title.str(), std::string(32, ' '));
    EXPECT_EQ(freed.Crc.str(), std::string(8, ' '));
    EXPECT_EQ(freed.Size, 0);
    EXPECT_EQ(freed.Flags, 0);
    EXPECT_EQ(freed.FromZip, 0);
    EXPECT_EQ(freed.Reserved3.trimmed(), "kept");  // reserved fields survive a clear
  }
  // The reserved value belongs to the slot: 99 stays in slot 4 although its record "e" moved down.
  EXPECT_EQ(b[4].Reserved1, 99);
}

TEST(RomBuffer, SwapExchangesWholeRecords) {
  RomBuffer b(5);
  b[0] = entry("a");
  b[1] = entry("b");
  b[1].Mapper = 4;
  b.swap(0, 1);
  EXPECT_EQ(b[0].FileName, "b");
  EXPECT_EQ(b[0].Mapper, 4);
  EXPECT_EQ(b[1].FileName, "a");
}

TEST(RomEntry, PathAndSplitKeepRootFilesInAnOccupiedSlot) {
  Bytes dir, name;
  splitPath("/home/u/Game (U).nes", dir, name);
  EXPECT_EQ(dir, "/home/u");
  EXPECT_EQ(name, "Game (U).nes");

  // A directory of just "/" has one character and would mark the slot empty, so splitPath must
  // give a longer text for the root. The path is compared in canonical form for that reason.
  splitPath("/game.nes", dir, name);
  RomEntry e;
  e.FileDir = dir;
  e.FileName = name;
  EXPECT_FALSE(e.empty());
  EXPECT_EQ(std::filesystem::weakly_canonical(e.path()), "/game.nes");
}

}  // namespace
}  // namespace quarvel

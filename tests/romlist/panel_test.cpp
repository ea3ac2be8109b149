/*
 * Checks the texts and box states shown for one ROM slot, and the edits made to an entry or to the
 * order of the rows. panelFacts combines the slot's own fields with the mapper name and the
 * BigList entry that has the same CRC. The editing functions change the entry or buffer they are
 * given in place, and a refused edit leaves it as it was.
 */
#include "romlist/panel.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace quarvel::romlist {
namespace {

// Entry 0 has the optional texts set and entry 1 leaves them at their defaults, so both wordings
// of the information text can be compared. FactsOfASlot finds entry 0 with the same CRC in upper
// case.
BigList database() {
  BigListEntry with, without;
  with.Crc.set("0a1b2c3d");
  with.GoodName = "Caf\xE9 Game";
  with.GoodCodes = "(U) [!]";
  with.FollowInfo = "x";
  with.VersionNote = "Works";
  with.VersionNum = 9;
  with.Comment = "Needs PAL";
  without.Crc.set("ffff0000");
  without.GoodName = "Other";
  return BigList({with, without});
}

TEST(Panel, InformationTextLines) {
  const BigList b = database();
  EXPECT_EQ(informationText(b, 0),
            "BigList Index:  0\r\nROM Name:   Caf\xE9 Game\r\nGN Code:   (U) [!]\r\n\r\n"
            "Sprite Following info found.\r\n\r\nComment: Needs PAL\r\nWorks (PocketNES v9)");
  EXPECT_EQ(informationText(b, 1),
            "BigList Index:  1\r\nROM Name:   Other\r\nGN Code:   \r\n\r\n"
            "No Sprite Following info found.\r\n\r\nNo Comment.\r\n");
  EXPECT_EQ(informationText(b, -1), "Not in the BigList- Probly a BAD DUMP");
}

// 40976 is 40 * 1024 + 16, and the 16 bytes over do not show. In megabits 40 / 128 is 0.3125,
// shown as 0.31, while 384 / 128 is shown as a plain 3.
TEST(Panel, SizeTexts) {
  const struct {
    int32_t size;
    const char* kb;
    const char* mbit;
  } cases[] = {{40976, "40kb", "0.31mB"},
               {393232, "384kb", "3mB"},
               {262160, "256kb", "2mB"},
               {64, "0kb", "0mB"}};
  for (const auto& c : cases) {
    EXPECT_EQ(sizeKbText(c.size), c.kb);
    EXPECT_EQ(sizeMbitText(c.size), c.mbit);
  }
}

TEST(Panel, FlagBoxesAndResetBits) {
  const FlagBoxes special = flagBoxes(flags::Special64);
  EXPECT_TRUE(special.cflag5);
  EXPECT_FALSE(special.cflag0 || special.cflag1 || special.cflag2 || special.cflag5b);
  EXPECT_EQ(ResetBits(special), 0);  // a click replaces the special bit by the box sum

  FlagBoxes b = flagBoxes(flags::PalTiming | flags::FollowAddress | flags::PpuSpeedHack);
  EXPECT_TRUE(b.cflag0 && b.cflag2 && b.cflag5b);
  EXPECT_FALSE(b.cflag1 || b.cflag5);
  b.cflag0 = false;
  // cflag2 and cflag5b are still ticked and together are worth 36.
  EXPECT_EQ(ResetBits(b), 36);
}

TEST(Panel, FactsOfASlot) {
  test::TempHome home;
  Session s = home.session();
  s.bigList = database();
  RomEntry& e = s.roms[0];
  e.FileDir = "/roms";
  e.FileName = "g.zip";
  e.Title = "Caf\xE9";
  e.Size = 40976;
  e.Mapper = 66;
  e.SRAM = kTrue;
  e.Crc = "0A1B2C3D";
  e.Follow = 12;
  e.HackGame = -1;
  const PanelFacts p = panelFacts(s, 0);
  // The stored title is Latin-1, where one byte 0xE9 is the accented letter; the panel gets it as
  // two bytes of UTF-8.
  EXPECT_EQ(p.title, "Caf\xC3\xA9");
  EXPECT_EQ(p.mapper, "66");
  EXPECT_EQ(p.mapperName, "74161/32");
  EXPECT_EQ(p.sram, "True");
  EXPECT_EQ(p.crc, "0A1B2C3D");
  EXPECT_EQ(p.fileName, "/roms/g.zip");
  EXPECT_EQ(p.follow, "12");
  EXPECT_EQ(p.bigListIndex, 0);
  // The stored -1 becomes row 0, so the row is not the stored number itself.
  EXPECT_EQ(p.hackGameRow, 0);
  EXPECT_EQ(p.information.substr(0, 19), "BigList Index:  0\r\n");
}

TEST(Panel, TitleAndFollowEditors) {
  RomEntry e;
  setTitleFromUtf8(e, "Pok\xC3\xA9mon \xE2\x98\x85 and a very long tail of text");
  // The star has no Latin-1 code and turns into a question mark. The cut at 32 counts converted
  // characters, not UTF-8 bytes.
  EXPECT_EQ(e.Title.str(), "Pok\xE9mon ? and a very long tail o");
  e.Follow = 7;
  // The limit is five digits: 99999 passes below, 123456 does not.
  for (const char* rejected : {"", "12a", "123456", "-1", " 5"}) {
    EXPECT_FALSE(setFollowFromText(e, rejected)) << rejected;
    EXPECT_EQ(e.Follow, 7);
  }
  EXPECT_TRUE(setFollowFromText(e, "99999"));
  EXPECT_EQ(e.Follow, 99999);
  EXPECT_TRUE(followKeyAllowed(U'5'));
  EXPECT_TRUE(followKeyAllowed(8));  // backspace
  EXPECT_FALSE(followKeyAllowed(U'a'));
  EXPECT_FALSE(followKeyAllowed(U'-'));
}

RomBuffer fiveRows() {
  RomBuffer roms(10);
  for (int i = 0; i < 5; ++i) {
    roms[i].FileDir = "/d";
    roms[i].FileName = std::to_string(i);
    roms[i].FromZip = kTrue;
    // Numbers the record in a field other than the name, so a move that left fields behind would
    // show.
    roms[i].Reserved1 = static_cast<int16_t>(i);
  }
  return roms;
}

TEST(Panel, DeletingRowsOneAndThreeOfFive) {
  RomBuffer roms = fiveRows();
  // The indexes mean rows before the deletion, in any order, and the repeated 3 deletes one row.
  // Rows 0, 2 and 4 close up, and the freed slots get a title of spaces.
  deleteRows(roms, {3, 1, 3});
  ASSERT_EQ(roms.count(), 3);
  EXPECT_EQ(roms[0].FileName, "0");
  EXPECT_EQ(roms[1].FileName, "2");
  EXPECT_EQ(roms[2].FileName, "4");
  for (int i : {3, 4}) {
    EXPECT_TRUE(roms[i].empty());
    EXPECT_EQ(roms[i].FromZip, 0);
    EXPECT_EQ(roms[i].Title.str(), std::string(32, ' '));
  }
  deleteRows(roms, {});
  EXPECT_EQ(roms.count(), 3);
}

TEST(Panel, MovingStopsAtTheEnds) {
  RomBuffer roms = fiveRows();
  EXPECT_FALSE(moveUp(roms, 0));
  // Row 4 is the last filled row, so it cannot move down although the buffer has free slots after
  // it.
  EXPECT_FALSE(moveDown(roms, 4));
  EXPECT_FALSE(moveUp(roms, -1));
  EXPECT_FALSE(moveDown(roms, -1));
  // A successful move returns the row's new index. The order becomes 0 1 3 2 4 here, and 1 0 3 2 4
  // after the move down.
  EXPECT_EQ(moveUp(roms, 3), 2);
  EXPECT_EQ(roms[2].FileName, "3");
  EXPECT_EQ(roms[3].FileName, "2");
  EXPECT_EQ(moveDown(roms, 0), 1);
  EXPECT_EQ(roms[1].FileName, "0");
  EXPECT_EQ(roms[1].Reserved1, 0);  // the whole record moves
  EXPECT_EQ(listRows(roms).size(), 5u);
}

}  // namespace
}  // namespace quarvel::romlist

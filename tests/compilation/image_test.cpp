/*
 * Checks the layout of a built image: the 48-byte header before each entry, the padding up to a
 * whole bank, and the walk that reads the entries back. Encoder results are compared with headers
 * assembled by hand, and then decoded again to check the round trip. The walk tests build small
 * images from the same encoder and vary what follows the last entry. How the walk ends matters as
 * much as what it finds, so the stop reason and offset are checked with the entry count.
 */
#include "compilation/image.h"

#include <gtest/gtest.h>

#include "core/codepage.h"

namespace quarvel::compilation {
namespace {

// Assembles a header the long way, byte by byte, to check the encoder against.
Bytes handHeader(const std::string& title31, const std::string& words16) {
  // A wrong length here would shift all later bytes, so a slip in the expected text is reported on
  // its own. 31 title bytes, a NUL and 16 bytes of words make 48.
  EXPECT_EQ(title31.size(), 31u);
  EXPECT_EQ(words16.size(), 16u);
  return title31 + std::string(1, '\0') + words16;
}

TEST(EntryHeader, LaysOutTitleAndLittleEndianWords) {
  RomEntry e;
  e.Title = "Super Mario Bros. 3 (U) (PRG1)[!]";  // 33 characters, kept to 32 in the record
  e.Flags = flags::PpuSpeedHack | flags::PalTiming | flags::FollowAddress;
  e.Follow = 0x01E5;
  // The words are size, flags, follow value and zero, lowest byte first, so 0x00060010 becomes 10
  // 00 06 00. The three flags combine to 0x25. The title loses one more character than in the
  // record, since byte 32 is the NUL. The explicit 16 is needed because the literal contains
  // zeros.
  EXPECT_EQ(entryHeader(e, 0x00060010),
            handHeader("Super Mario Bros. 3 (U) (PRG1)[", std::string("\x10\x00\x06\x00"
                                                                      "\x25\x00\x00\x00"
                                                                      "\xE5\x01\x00\x00"
                                                                      "\x00\x00\x00\x00",
                                                                      16)));

  RomEntry shortTitle;
  shortTitle.Title = "Tetris";
  shortTitle.Flags = flags::Special3072;
  // 3072 is 0x0C00, stored as 00 0C 00 00. The six letters of the title are followed by 25 spaces
  // to fill 31 bytes.
  EXPECT_EQ(entryHeader(shortTitle, 3072),
            handHeader("Tetris" + std::string(25, ' '), std::string("\x00\x0C\x00\x00"
                                                                    "\x00\x00\x02\x00"
                                                                    "\x00\x00\x00\x00"
                                                                    "\x00\x00\x00\x00",
                                                                    16)));
}

TEST(EntryHeader, TitleBytesStayWindows1252) {
  struct Case {
    std::string title;  // as stored in the record
    std::string expect;
  };
  const Case cases[] = {
      {utf8ToCp1252("Pok\xC3\xA9mon \xE2\x98\x83"), "Pok\xE9mon ?"},  // é kept, snowman is "?"
      {std::string(32, '\0'), ""},                                    // a never-stored title
      {std::string("Zelda\0junk", 10), "Zelda"},                      // cut at the first NUL
      {std::string(31, 'A') + "B", std::string(31, 'A')},             // exactly 32 characters
  };
  for (const auto& c : cases) {
    RomEntry e;
    // The added spaces guarantee at least 32 bytes behind the pointer, however short the case's
    // title is.
    e.Title.setRaw((c.title + std::string(32, ' ')).data());
    const Bytes h = entryHeader(e, 0);
    ASSERT_EQ(h.size(), kEntryHeaderSize);
    Bytes expectTitle = c.expect + std::string(31 - c.expect.size(), ' ') + '\0';
    EXPECT_EQ(h.substr(0, 32), expectTitle) << c.expect;
    // Decoding drops the space padding again, so the text comes back as it was before it was
    // filled up.
    EXPECT_EQ(decodeHeader(h.data()).titleText(), c.expect);
  }
}

TEST(Padding, FillsToTheNextWholeBank) {
  struct Case {
    unsigned long long length, bank, pad;
  };
  // The values follow bank - length % bank, so the padding runs from 1 to a whole bank and is not
  // zero. For 45088 the remainder is 12320, which leaves 20448.
  const Case cases[] = {
      {45088, 32768, 20448}, {1, 32768, 32767},
      {0, 32768, 32768},     {65536, 32768, 32768},  // already on a boundary: a whole bank more
      {100, 48, 44},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paddingLength(c.length, c.bank), c.pad) << c.length << " / " << c.bank;
}

// Builds one entry as it stands in an image: header, then data, with nothing between entries.
Bytes entry(const std::string& title, const Bytes& data) {
  EntryHeader h;
  h.title = title;
  h.size = static_cast<uint32_t>(data.size());
  return encodeHeader(h) + data;
}

TEST(WalkImage, StopsAtTheEndThePaddingOrTheFirstBadHeader) {
  const Bytes front = "EMULATOR";  // first header at 8
  // The length is 8 + 48 + 20 + 48 + 5 = 129, which is the offset where most cases below must
  // stop.
  const Bytes two = front + entry("One", Bytes(20, 'x')) + entry("Two", Bytes(5, 'y'));
  Bytes pastEnd = two + entry("Three", Bytes(10, 'z'));
  // With one byte cut off, the third header promises 10 bytes where 9 remain, so that entry is not
  // counted.
  pastEnd.resize(pastEnd.size() - 1);
  // 60 bytes are enough for a header, so this tail must be refused for its contents and not for
  // its length.
  Bytes notHeader = two + Bytes(60, 'q');

  struct Case {
    const char* name;
    Bytes image;
    size_t entries;
    ImageWalk::Stop stop;
    unsigned long long stoppedAt;
  };
  const unsigned long long afterTwo = two.size();
  // Zeros are counted in headers of 48 bytes. 480 of them before a real entry are 10 empty
  // entries, giving 2 + 10 + 1 = 13, and 96 before a short tail are 2, giving 4. A tail of 47
  // zeros is one byte too short for a header.
  const Case cases[] = {
      {"end", two, 2, ImageWalk::Stop::End, afterTwo},
      {"short padding", two + Bytes(3, '\xFF'), 2, ImageWalk::Stop::Padding, afterTwo},
      {"long padding", two + Bytes(32768, '\xFF'), 2, ImageWalk::Stop::Padding, afterTwo},
      {"short tail", two + Bytes(47, '\0'), 2, ImageWalk::Stop::Short, afterTwo},
      {"not a header", notHeader, 2, ImageWalk::Stop::NotAHeader, afterTwo},
      {"size past end", pastEnd, 2, ImageWalk::Stop::PastEnd, afterTwo},
      {"no entries", front, 0, ImageWalk::Stop::End, 8},
      // Zeros filling the image read as headers of size 0: with nothing after them
      // they are padding, not entries; before a real entry they are entries.
      {"zeros to the end", two + Bytes(48 * 1000, '\0'), 2, ImageWalk::Stop::Padding, afterTwo},
      {"zeros then padding", two + Bytes(480, '\0') + Bytes(7, '\xFF'), 2, ImageWalk::Stop::Padding,
       afterTwo},
      {"zeros then an entry", two + Bytes(480, '\0') + entry("Z", "zz"), 13, ImageWalk::Stop::End,
       afterTwo + 480 + 50},
      {"zeros then a short tail", two + Bytes(96, '\0') + "ab", 4, ImageWalk::Stop::Short,
       afterTwo + 96},
  };
  for (const auto& c : cases) {
    const ImageWalk w = walkImage(c.image, 8);
    EXPECT_EQ(w.entries.size(), c.entries) << c.name;
    EXPECT_EQ(w.stop, c.stop) << c.name;
    EXPECT_EQ(w.stoppedAt, c.stoppedAt) << c.name;
  }

  const ImageWalk w = walkImage(two, 8);
  ASSERT_EQ(w.entries.size(), 2u);
  EXPECT_EQ(w.entries[0].header.titleText(), "One");
  EXPECT_EQ(w.entries[0].dataOffset, 8u + 48u);
  EXPECT_EQ(w.entries[1].headerOffset, 8u + 48u + 20u);
  EXPECT_EQ(w.entries[1].header.size, 5u);
  // Starting exactly at the end is an empty image, as in the "no entries" case, but one byte
  // beyond it is PastEnd.
  EXPECT_EQ(walkImage(front, 9).stop, ImageWalk::Stop::PastEnd);
}

}  // namespace
}  // namespace quarvel::compilation

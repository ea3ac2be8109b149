// The save file format: reading, writing, the statistics and the details lines.
#include "saves/sram8.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/save_files.h"

namespace quarvel::saves {
namespace {

using test::BlockSpec;
using test::cfgBlock;
using test::saveBlock;
using test::saveFile;

// A save file with each kind of block and header fields that use every byte.
Bytes mixedFile() {
  // The odd size 12345 puts the next header at the odd offset 20637 (4 + 48 + 8240 + 12345), so
  // reading must not rely on alignment. The title of 32 letters has to come back whole, and the
  // one with a byte outside ASCII unchanged.
  return saveFile({cfgBlock(),
                   saveBlock({.type = 1,
                              .title = "Zelda \xE9 SRAM",
                              .size = 8240,
                              .frames = 216000 * 3 + 17,
                              .checksum = -123456789,
                              .aux = 0x7F00FF01}),
                   saveBlock({.type = 0, .title = std::string(32, 'S'), .size = 12345, .seed = 9}),
                   // A header-only save state does not end the chain.
                   saveBlock({.type = 0, .title = "Empty state", .size = 48}),
                   saveBlock({.type = 1, .title = "Last", .size = 100, .seed = 3})});
}

TEST(SaveFile, ReadAndWrittenAgainIsTheSameFileByteForByte) {
  const Bytes file = mixedFile();
  const ParsedSave p = parseSaveFile(file);
  ASSERT_TRUE(p.fault.empty()) << p.fault;
  ASSERT_EQ(p.blocks.size(), 5u);
  EXPECT_EQ(p.blocks[0].shownTitle(), "CFG");
  EXPECT_EQ(p.blocks[0].BlockType, Config);
  EXPECT_TRUE(p.blocks[0].BlockData.empty());
  EXPECT_EQ(p.blocks[1].shownTitle(), "Zelda \xE9 SRAM");
  EXPECT_EQ(p.blocks[1].Frames, 216000 * 3 + 17);
  EXPECT_EQ(p.blocks[1].Checksum, -123456789);
  EXPECT_EQ(p.blocks[1].Aux, 0x7F00FF01);
  EXPECT_EQ(p.blocks[1].BlockData.size(), 8192u);
  EXPECT_EQ(p.blocks[2].shownTitle(), std::string(32, 'S'));
  EXPECT_EQ(p.blocks[3].BlockData.size(), 0u);
  EXPECT_EQ(p.blocks[4].shownTitle(), "Last");
  // Writing works from the parsed blocks, so an exact match proves that the header fields survive,
  // Aux and the negative checksum included.
  EXPECT_EQ(serializeSaveFile(p.blocks), file);
}

TEST(SaveFile, WrittenFileIsSignatureBlocksThenZerosTo64K) {
  const Bytes sram = saveBlock({.type = 1, .title = "Game", .size = 8240});
  ParsedSave p = parseSaveFile(saveFile({sram}));
  const Bytes out = serializeSaveFile(p.blocks);
  ASSERT_EQ(out.size(), 65536u);
  EXPECT_EQ(out.substr(0, 4), "\xD7\x31\xA7\x57");
  EXPECT_EQ(out.substr(4, 8240), sram);
  // The 4-byte signature and the 8240-byte block end at 8244; from there on only zeros may follow.
  EXPECT_EQ(out.find_first_not_of('\0', 8244), std::string::npos);

  const Bytes none = serializeSaveFile({});
  EXPECT_EQ(none, saveFile({}));
}

TEST(SaveFile, ChainEndsAtZeroSizeOrExactlyAtTheEnd) {
  const Bytes a = saveBlock({.type = 1, .title = "A", .size = 300});
  const Bytes b = saveBlock({.type = 0, .title = "B", .size = 40000, .seed = 5});
  // The second argument of saveFile is the length to pad to, and 0 adds no padding. At 4 + 300 +
  // 10 the ten zero bytes left are too few for a header, yet the zero size among them ends the
  // chain without a fault. 40000 would read as -25536 in a signed 16-bit number, so the size has
  // to be taken as unsigned.
  const struct {
    const char* name;
    Bytes file;
    size_t blocks;
  } cases[] = {
      {"empty file", "", 0},
      {"signature only", saveFile({}, 4), 0},
      {"no padding after the last block", saveFile({a, b}, 0), 2},
      {"padding cut inside a header", saveFile({a}, 4 + 300 + 10), 1},
      {"bytes after the zero size are not read", saveFile({a}) + saveBlock({}), 1},
      {"a block of 32 KB or more", saveFile({b}), 1},
      {"a configuration block with data keeps its data",
       saveFile({saveBlock({.type = 2, .title = "CFG", .size = 60}), a}), 2},
      {"an unknown type keeps its data",
       saveFile({saveBlock({.type = 7, .title = {}, .size = 90}), a}), 2},
      {"signature not checked", "XXXX" + saveFile({a}).substr(4), 1},
  };
  for (const auto& c : cases) {
    const ParsedSave p = parseSaveFile(c.file);
    EXPECT_TRUE(p.fault.empty()) << c.name << ": " << p.fault;
    EXPECT_EQ(p.blocks.size(), c.blocks) << c.name;
    // The 48-byte header is counted in BlockSize but not held in BlockData, whatever the type: the
    // configuration of 60 bytes keeps 12 and type 7 of 90 bytes keeps 42.
    for (const auto& blk : p.blocks) EXPECT_EQ(blk.BlockData.size() + 48, blk.BlockSize) << c.name;
  }
}

TEST(SaveFile, DamagedFilesNameTheFaultAndKeepOnlyTheBlocksBeforeIt) {
  const Bytes a = saveBlock({.type = 1, .title = "A", .size = 300});
  std::vector<Bytes> many(41, saveBlock({.type = 1, .title = "M", .size = 60}));
  // The length 5 is given because the text contains zero bytes and would otherwise end at the
  // first one. The header claims 48 bytes (0x30, low byte first), but only 5 of them are there.
  Bytes headerCut = saveFile({a}, 0) + Bytes("\x30\x00\x01\x00\x05", 5);
  // The fault text numbers blocks from 1. The block past the end has 5000 of its 8240 bytes in the
  // cut file. In the last case the file is long enough, but blocks must stop at 57344, where the
  // live SRAM begins: 57344 - 4 - 30000 leaves 27340.
  const struct {
    const char* name;
    Bytes file;
    const char* fault;
    size_t before;  // blocks read before the fault
  } cases[] = {
      {"size below the header", saveFile({a, saveBlock({.type = 0, .title = {}, .size = 20})}),
       "block 2 claims 20 bytes, less than its own 48-byte header", 1},
      {"size 1", saveFile({saveBlock({.type = 2, .title = {}, .size = 1})}),
       "block 1 claims 1 bytes, less than its own 48-byte header", 0},
      {"block past the end",
       saveFile({a, saveBlock({.type = 1, .title = {}, .size = 8240})}).substr(0, 4 + 300 + 5000),
       "block 2 claims 8240 bytes, but only 5000 are left in the file", 1},
      {"file ends inside a header", headerCut, "the file ends inside the header of block 2", 1},
      {"41 blocks", saveFile(many),
       "the file holds more than 40 blocks, the most the manager keeps", 40},
      {"chain running into the live SRAM",
       saveFile({saveBlock({.type = 1, .title = "Big", .size = 30000}),
                 saveBlock({.type = 1, .title = "Over", .size = 30000})}),
       "block 2 claims 30000 bytes, but only 27340 are left before offset 57344", 1},
  };
  for (const auto& c : cases) {
    const ParsedSave p = parseSaveFile(c.file);
    EXPECT_EQ(p.fault, c.fault) << c.name;
    EXPECT_EQ(p.blocks.size(), c.before) << c.name;
  }
  // Forty is the most, and fine.
  many.pop_back();
  EXPECT_EQ(parseSaveFile(saveFile(many)).blocks.size(), 40u);
}

// Erased flash reads as FF bytes. The blank save `--blank-sav` makes (and a new
// cart holds) is 65536 of them.
const Bytes kBlank(65536, '\xFF');

// `file` with its bytes from `from` on erased, up to 65536.
Bytes erasedFrom(Bytes file, size_t from) {
  // Cutting first drops what followed `from`, and growing again fills with FF alone. `from` must
  // not lie past the end of `file`, or this first resize would add zeros.
  file.resize(from);
  file.resize(65536, '\xFF');
  return file;
}

TEST(SaveFile, ABlankSaveIsAnEmptyFileAndWrittenBackAProperOne) {
  const ParsedSave p = parseSaveFile(kBlank);
  EXPECT_EQ(p.fault, "");
  EXPECT_TRUE(p.blocks.empty());
  // No game's battery save: the erased last 8 KiB read as empty.
  EXPECT_EQ(p.liveSram, Bytes(8192, '\0'));

  // Blocks copied into it give the signature, the blocks and zeros.
  const Bytes zelda = saveBlock({.type = 1, .title = "Zelda", .checksum = 9});
  const Bytes mario = saveBlock({.type = 0, .title = "Mario", .size = 700});
  std::vector<SaveBlock> blocks = p.blocks;
  for (const SaveBlock& b : parseSaveFile(saveFile({zelda, mario})).blocks) blocks.push_back(b);
  // p.liveSram was read as zeros and not as the FF bytes of the blank, so the result matches a
  // newly made file to the last byte.
  EXPECT_EQ(serializeSaveFile(blocks, p.liveSram), saveFile({zelda, mario}));
  EXPECT_EQ(serializeSaveFile(p.blocks, p.liveSram), saveFile({}));
}

// A file erased only in part: a chain reaching FF FF ends there when nothing
// but erased bytes (and zeros) follows in the save area, so the blocks before
// it are the file's and more can be added; data after the erased bytes would
// be lost by writing back, so that file is damaged. The live SRAM is read as
// empty when it is all FF and no configuration block names its game.
TEST(SaveFile, APartlyErasedFileEndsWhereTheErasedBytesBegin) {
  const Bytes a = saveBlock({.type = 1, .title = "A", .size = 300});
  const Bytes b = saveBlock({.type = 0, .title = "B", .size = 1000, .seed = 5});
  const Bytes owned = saveBlock({.type = 2, .title = "CFG", .size = 48, .frames = 77});
  Bytes gap = erasedFrom(saveFile({a}, 0), 4 + 300);
  gap.replace(4 + 300 + 2000, 300, a);  // a block again after erased bytes
  Bytes erasedWithData = erasedFrom(saveFile({a}, 0), 4 + 300);
  erasedWithData.replace(57344, 8192, Bytes(8192, 'L'));
  // Only 32768 bytes long, so it has nothing at 57344 where the live SRAM would be, and its live
  // part is expected as zeros.
  const Bytes cut = Bytes(4, '\xFF') + Bytes(32764, '\xFF');  // a 32 KiB blank
  // An FF live area becomes zeros when no owner is named, as after blocks a and b. With owner 77
  // in the configuration it stays FF, since it may be the save of that game. In the damaged file
  // it stays FF as well, though no owner is named there.
  const struct {
    const char* name;
    Bytes file;
    size_t blocks;
    const char* fault;
    Bytes live;
  } cases[] = {
      {"erased after the signature", erasedFrom(saveFile({}, 0), 4), 0, "", Bytes(8192, '\0')},
      {"erased after two blocks", erasedFrom(saveFile({a, b}, 0), 4 + 1300), 2, "",
       Bytes(8192, '\0')},
      {"erased, then zeros", Bytes(4, '\xFF') + Bytes(100, '\xFF') + Bytes(65432, '\0'), 0, "",
       Bytes(8192, '\0')},
      {"a 32 KiB blank", cut, 0, "", Bytes(8192, '\0')},
      {"live SRAM with data is kept", erasedWithData, 1, "", Bytes(8192, 'L')},
      {"erased live SRAM of a game named by the configuration is kept",
       erasedFrom(saveFile({owned, a}, 0), 4 + 348), 2, "", Bytes(8192, '\xFF')},
      {"a block after erased bytes", gap, 1,
       "the save area is erased (FF bytes) from offset 304, where block 2 would begin, yet holds "
       "data again at offset 2304",
       Bytes(8192, '\xFF')},
  };
  for (const auto& c : cases) {
    const ParsedSave p = parseSaveFile(c.file);
    EXPECT_EQ(p.fault, c.fault) << c.name;
    EXPECT_EQ(p.blocks.size(), c.blocks) << c.name;
    EXPECT_EQ(p.liveSram, c.live) << c.name;
  }
  // Blocks added to a file erased after its blocks: a proper file.
  std::vector<SaveBlock> blocks = parseSaveFile(erasedFrom(saveFile({a}, 0), 4 + 300)).blocks;
  blocks.push_back(parseSaveFile(saveFile({b})).blocks.at(0));
  EXPECT_EQ(serializeSaveFile(blocks), saveFile({a, b}));
  // A lost signature is still not checked: the blocks after it are read.
  EXPECT_EQ(parseSaveFile("\xFF\xFF\xFF\xFF" + saveFile({a, b}).substr(4)).blocks.size(), 2u);
}

TEST(SaveFile, ReadSRAMTakesABlankSaveAsAnEmptyDestination) {
  test::TempHome home;
  const auto blank = home.root() / "image.sav";
  test::writeFile(blank, kBlank);
  SaveBlocks t;
  // The section holds a block beforehand, so the count of zero shows that loading the blank
  // replaced it. A blank is a successful load without a message, not a damaged file.
  t.setSection(kDestination, parseSaveFile(saveFile({saveBlock({.title = "Old"})})).blocks);
  const LoadResult r = ReadSRAM(t, blank, kDestination);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.message, "");
  EXPECT_FALSE(r.partial);
  EXPECT_EQ(t.CountSlots(kDestination), 0);
  EXPECT_EQ(t.liveSram(kDestination), Bytes(8192, '\0'));
  // The figures fit a percentage of all 65536 bytes that includes the 8196 outside the save area
  // (65536 - 57340): with no blocks that is 12.5, shown as 13.
  EXPECT_EQ(destStats(t), (std::vector<std::string>{"Free Space=57340bytes", "Used Space=0 (13%)",
                                                    "Free Slots=40/40"}));
}

TEST(SaveFile, ReadSRAMRefusesAndKeepsWhatTheSectionHeld) {
  test::TempHome home;
  const auto good = home.root() / "good.sav";
  const auto bad = home.root() / "bad.sav";
  test::writeFile(good, saveFile({cfgBlock(), saveBlock({.title = "Kept"})}));
  test::writeFile(bad,
                  saveFile({saveBlock({.type = 1, .title = {}, .size = 8240})}).substr(0, 1000));

  SaveBlocks t;
  ASSERT_TRUE(ReadSRAM(t, good, kDestination).loaded);
  // Taken after a good load and compared after each refusal, so a reader that cleared the section
  // before finding the fault would fail here.
  const auto before = t.usedBlocks(kDestination);
  // The damaged file is cut to 1000 bytes, and 4 of them are the signature, which leaves the 996
  // in the message. A folder is reported as not found, just like a missing file.
  const struct {
    std::filesystem::path path;
    std::string message;
  } cases[] = {
      {bad, "The save file '" + bad.string() +
                "' was not loaded: block 1 claims 8240 bytes, but only 996 are left in the file."},
      {home.root() / "none.sav",
       "The save file '" + (home.root() / "none.sav").string() + "' was not found."},
      {home.root(), "The save file '" + home.root().string() + "' was not found."},
  };
  for (const auto& c : cases) {
    const LoadResult r = ReadSRAM(t, c.path, kDestination);
    EXPECT_FALSE(r.loaded) << c.path;
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    EXPECT_EQ(t.usedBlocks(kDestination), before) << c.path;
  }
  EXPECT_EQ(ReadWholeFile(bad).size(), 1000u);
  EXPECT_FALSE(std::filesystem::exists(home.root() / "none.sav"));
}

TEST(SaveFile, BlocksBeyondTheSaveAreaAreNotWritten) {
  std::vector<SaveBlock> blocks(2);
  // 57240 and 100 bytes add up to 57340, the whole save area. One more byte in the second block,
  // with BlockSize kept in step with its data, makes 57341 and must throw.
  blocks[0].BlockSize = 57340 - 100;
  blocks[0].BlockType = 1;
  blocks[0].BlockData.assign(57340 - 148, 'x');
  blocks[1].BlockSize = 100;
  blocks[1].BlockType = 1;
  blocks[1].BlockData.assign(52, 'y');
  EXPECT_EQ(serializeSaveFile(blocks).size(), 65536u);  // exactly full
  blocks[1].BlockSize = 101;
  blocks[1].BlockData.push_back('z');
  try {
    serializeSaveFile(blocks);
    FAIL() << "written";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(),
                 "The blocks take 57341 bytes, more than the 57340 bytes of the save area. "
                 "Delete some before saving.");
  }
}

TEST(SaveBlocksTable, StatisticsOfTheDestination) {
  SaveBlocks t;
  EXPECT_EQ(destStats(t), (std::vector<std::string>{"Free Space=57340bytes", "Used Space=0 (13%)",
                                                    "Free Slots=40/40"}));
  t.setSection(kDestination, parseSaveFile(saveFile({cfgBlock(), saveBlock({})})).blocks);
  EXPECT_EQ(listing(t, kDestination), (std::vector<std::string>{"CFG", ""}));
  // 8240 for the default block and 48 for the configuration make 8288, which leaves 49052 of
  // 57340. With the 8196 bytes outside the save area that is 25.2 percent of 65536, shown as 26,
  // so fractions go up.
  EXPECT_EQ(t.GetSize(kDestination), 8288);
  EXPECT_EQ(destStats(t), (std::vector<std::string>{"Free Space=49052bytes",
                                                    "Used Space=8288 (26%)", "Free Slots=38/40"}));
  // The source section has its own listing and does not count.
  EXPECT_TRUE(listing(t, kSource).empty());
  EXPECT_EQ(t.GetSize(kSource), 0);
}

TEST(SaveBlocksTable, DetailsLines) {
  // Sixty frames make a second and 216000 an hour, and leftover frames are dropped: 3599 frames
  // are 59 seconds. Hours are neither wrapped at 24 nor cut to two digits. The long sum is 435959
  // frames: 2 hours leave 3959, 1 minute leaves 359, and that is 5 seconds. -1 is taken as the
  // unsigned 4294967295, which gives 19884 hours, 6 minutes and 28 seconds.
  const struct {
    int32_t frames;
    const char* time;
  } times[] = {{0, "00:00:00"},
               {3599, "00:00:59"},
               {216000, "01:00:00"},
               {216000 * 100, "100:00:00"},
               {216000 + 3600 * 61 + 60 * 5 + 59, "02:01:05"},
               {-1, "19884:06:28"}};
  for (const auto& c : times) {
    SaveBlock b;
    b.Frames = c.frames;
    EXPECT_EQ(DispStats(b)[1], std::string(" Time: ") + c.time) << c.frames;
    EXPECT_EQ(playTimeText(c.frames), c.time);
    // The configuration block's word there is its owner's checksum, never a time.
    b.BlockType = Config;
    EXPECT_EQ(DispStats(b)[1], " Owner CS: " + std::to_string(c.frames)) << c.frames;
  }
  const auto blocks =
      parseSaveFile(saveFile({saveBlock({.type = 1, .title = "  Mario ", .checksum = -5}),
                              cfgBlock(), saveBlock({.type = 9, .title = {}, .size = 50})}))
          .blocks;
  // The title loses its outer blanks for display. The type is shown as number and name, and a
  // number without a name, such as 9, is still listed, as Unknown.
  EXPECT_EQ(DispStats(blocks[0]),
            (std::vector<std::string>{"Title: Mario", " Time: 00:00:00", " Size: 8240 (8240)",
                                      " Type: 1 (SRAM Save)", " CS: -5"}));
  EXPECT_EQ(DispStats(blocks[1])[2], " Size: 48 (48)");
  EXPECT_EQ(DispStats(blocks[1])[3], " Type: 2 (Config)");
  EXPECT_EQ(DispStats(blocks[2])[3], " Type: 9 (Unknown)");
}

// The width is a minimum: "100" at width 2 stays whole, and an empty text becomes all zeros.
TEST(SaveBlocksTable, ZeroPad) {
  EXPECT_EQ(ZeroPad("5", 2), "05");
  EXPECT_EQ(ZeroPad("", 2), "00");
  EXPECT_EQ(ZeroPad("59", 2), "59");
  EXPECT_EQ(ZeroPad("100", 2), "100");
}

}  // namespace
}  // namespace quarvel::saves

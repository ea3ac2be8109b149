// Images built from small made ROMs, read back the way PocketNES reads them.
#include "build/check.h"

#include "build/emulator.h"
#include "build/image.h"
#include "build_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using build::buildImage;
using build::checkImage;
using build::ImageCheck;

std::vector<std::string> statuses(const ImageCheck& c) {
  std::vector<std::string> out;
  for (const auto& e : c.entries) out.push_back(e.header.titleText() + ": " + e.status());
  return out;
}

Bytes withFourthByte(Bytes rom, char b) {
  rom[3] = b;
  return rom;
}

// What a build of each list writes, what it tells the user, and what the check says.
TEST_F(BuildTest, EveryEntryThatCanBeListedIsListed) {
  struct Item {
    const char* title;
    Bytes bytes;
    int32_t flags = 0;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<std::string> checked;   // title: status, for every header of the image
    std::vector<std::string> messages;  // the start of each message the build shows
  };
  const Bytes rom = nesRom(0, false, 16384, 1);
  const Bytes odd = nesRom(0, false, 16384, 2) + "xyz";  // 16403 bytes
  const Case cases[] = {
      {"odd length in the middle",
       {{"A", rom}, {"Odd", odd}, {"C", rom}},
       {"A: listed", "Odd: listed", "C: listed"},
       {}},
      {"fourth byte not 1A",
       {{"A", rom}, {"Bad", withFourthByte(rom, '\x1B')}, {"C", rom}},
       {"A: listed", "C: listed"},
       {"The file " + (dir / "Bad.nes").string() +
        " was left out of the image: PocketNES does not recognise its header."}},
      {"64-byte special entry in the middle",
       {{"A", rom}, {"Small", patternBytes(64, 3), flags::Special64}, {"C", rom}},
       {"A: listed", "Small: hidden: bad signature", "C: listed"},
       {}},
      {"3072-byte special entry in the middle",
       {{"A", rom}, {"Big", patternBytes(3072, 4), flags::Special3072}, {"C", rom}, {"D", odd}},
       {"A: listed", "Big: hidden: bad signature", "C: hidden: out of the 256-byte reach",
        "D: hidden: after the end of the menu"},
       {"The 3072-byte entry 'Big' is not the last one: PocketNES ends its menu there, so it "
        "will not show 'C' and 'D'. Move it to the end of the list to keep them."}},
      {"3072-byte special entry last",
       {{"A", rom}, {"Big", patternBytes(3072, 4), flags::Special3072}},
       {"A: listed", "Big: hidden: bad signature"},
       {}},
  };
  for (const auto& c : cases) {
    s.roms.reset();
    for (const auto& item : c.items)
      add(file(std::string(item.title) + ".nes", item.bytes), item.title, item.flags);
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, request(), dir / "out.gba");
    ASSERT_TRUE(r.written) << c.what;
    EXPECT_EQ(ui.messages(), c.messages) << c.what;
    EXPECT_EQ(statuses(r.check), c.checked) << c.what;
    // The check the build ran is the one a user runs on the file.
    const Bytes image = ReadWholeFile(dir / "out.gba");
    EXPECT_EQ(statuses(checkImage(image, 45088)), c.checked) << c.what;
    EXPECT_EQ(build::findEmulatorLength(image), 45088u) << c.what;
    for (const auto& e : r.check.entries) EXPECT_EQ(e.header.size % 4, 0u) << c.what;
  }
}

TEST(ImageCheck, TellsWhyEachHeaderOfAnOldImageIsHidden) {
  // As builds before the word padding wrote them: 16403 bytes of data put the next
  // header off the word grid, and the menu ends there.
  const Bytes emu = patternBytes(45088);
  auto entry = [](const char* title, const Bytes& data) {
    build::EntryHeader h;
    h.title = title;
    h.size = static_cast<uint32_t>(data.size());
    return build::encodeHeader(h) + data;
  };
  const Bytes rom = nesRom(0, false, 16384, 1);
  const Bytes image =
      emu + entry("A", rom + "xyz") + entry("B", rom + "x") + entry("C", rom) + entry("D", rom);
  const ImageCheck c = checkImage(image, 45088);
  EXPECT_FALSE(c.splash);
  EXPECT_EQ(statuses(c), (std::vector<std::string>{"A: listed", "B: hidden: off the word grid",
                                                   "C: hidden: after the end of the menu",
                                                   "D: hidden: after the end of the menu"}));
  EXPECT_FALSE(c.allListed());
  EXPECT_EQ(build::findEmulatorLength(image), 45088u);
}

TEST_F(BuildTest, SplashOfTheRightSizeIsFoundAndAWrongSizeAsksFirst) {
  add(file("a.nes", nesRom()), "A");
  // A RAW picture: 15-bit pixels, the top bit of every word clear.
  Bytes picture(76800, '\0');
  for (size_t i = 0; i < picture.size(); i += 2) picture[i] = static_cast<char>(i % 251);
  const fs::path good = file("good.raw", picture);
  const fs::path bad = file("bad.raw", picture.substr(0, 76798));
  auto req = request();
  req.splash = good;
  {
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_TRUE(r.check.splash);
    EXPECT_EQ(statuses(r.check), std::vector<std::string>{"A: listed"});
    EXPECT_EQ(build::findEmulatorLength(ReadWholeFile(dir / "out.gba")), 45088u);
  }
  req.splash = bad;
  {
    ScriptedDialogs ui{Answer::No};
    const Bytes before = ReadWholeFile(dir / "out.gba");
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.declined);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0], "The splash file " + bad.string() +
                                     " is 76798 bytes long, not the 76800 bytes of a splash "
                                     "picture: PocketNES would misplace every entry. Build with "
                                     "it anyway?");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ReadWholeFile(dir / "out.gba"), before);
  }
  {
    ScriptedDialogs ui{Answer::Yes};  // built as asked, and the check says what is lost
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    ASSERT_TRUE(r.written);
    EXPECT_FALSE(r.check.allListed());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("PocketNES will not list these entries of ", 0), 0u);
  }
}

// A black splash is all zero bytes, which are neither headers nor the end of an
// emulator of an earlier release that happens to be shorter.
TEST_F(BuildTest, ZeroBytesOfASplashAreNoHeaders) {
  add(file("a.nes", nesRom(0, false, 16384, 1)), "A");
  add(file("b.nes", nesRom(1, false, 32768, 2)), "B");
  auto req = request();
  req.splash = file("black.raw", Bytes(76800, '\0'));
  ScriptedDialogs ui;
  ASSERT_TRUE(buildImage(s, ui, req, dir / "out.gba").written);
  const Bytes image = ReadWholeFile(dir / "out.gba");
  EXPECT_EQ(build::findEmulatorLength(image), 45088u);
  const ImageCheck c = build::checkImageFile(dir / "out.gba");
  EXPECT_TRUE(c.splash);
  EXPECT_EQ(statuses(c), (std::vector<std::string>{"A: listed", "B: listed"}));

  // A black splash of the wrong size: the headers behind it are named, and hidden.
  req.splash = file("short.raw", Bytes(76000, '\0'));
  ScriptedDialogs yes{Answer::Yes};
  ASSERT_TRUE(buildImage(s, yes, req, dir / "out.gba").written);
  EXPECT_EQ(statuses(build::checkImageFile(dir / "out.gba", 45088)),
            (std::vector<std::string>{"A: hidden: out of the 256-byte reach",
                                      "B: hidden: after the end of the menu"}));
}

TEST_F(BuildTest, AlignedImagesStartEveryRomsDataOnA256ByteBoundary) {
  const Bytes odd = nesRom(0, false, 16384, 2) + "xyz";
  Bytes picture(76800, '\0');
  struct Case {
    size_t emulatorLength;
    bool splash;
    bool firstAligned;  // the first ROM can be aligned within reach of the first search
  };
  // 54728 bytes (release 9.99) leaves too little room before the first header.
  const Case cases[] = {
      {45088, false, true}, {45088, true, true}, {54728, false, false}, {40560, true, true}};
  for (const auto& c : cases) {
    writeFile(emulator, patternBytes(c.emulatorLength));
    s.roms.reset();
    add(file("a.nes", nesRom(0, false, 16384, 1)), "A");
    add(file("note.bin", patternBytes(64, 5)), "Note", flags::Special64);
    add(file("b.nes", odd), "B");
    add(file("c.nes", nesRom(1, false, 32768, 3)), "C");
    auto req = request(/*pad=*/true);
    req.align = true;
    if (c.splash) req.splash = file("s.raw", picture);
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(ui.messages().empty()) << c.emulatorLength;
    const Bytes image = ReadWholeFile(dir / "out.gba");
    ASSERT_EQ(r.check.entries.size(), 4u);
    for (size_t i = 0; i < r.check.entries.size(); ++i) {
      const auto& e = r.check.entries[i];
      const bool special = e.header.flags != 0;
      EXPECT_EQ(e.listed(), !special) << c.emulatorLength << " " << i;
      if (special) {
        EXPECT_EQ(e.header.size, 64u);
        continue;
      }
      if (i > 0 || c.firstAligned) {
        EXPECT_EQ((e.headerOffset + 48 + 16) % 256, 0u) << c.emulatorLength << " " << i;
      }
      EXPECT_EQ(image.substr(e.headerOffset + 48, 4), "NES\x1A");
    }
    // Bank padding after the last entry, which has no alignment zeros of its own.
    const auto& last = r.check.entries.back();
    EXPECT_EQ(last.header.size, 32768u + 16u);
    EXPECT_EQ(image.size() % 32768, 0u);
    EXPECT_EQ(image[last.headerOffset + 48 + last.header.size], '\xFF');
    if (c.splash) {
      EXPECT_EQ(image.substr(c.emulatorLength, 76800), picture);
    }
  }
}

// A release length plus a splash can land on the alignment zeros in front of a
// later entry; the emulator's end is where the chain holding every entry starts.
TEST_F(BuildTest, AlignmentZerosDoNotMisplaceTheEndOfTheEmulator) {
  writeFile(emulator, patternBytes(51200));
  add(file("a.nes", nesRom(0, false, 40960, 1)), "A");
  add(file("b.nes", nesRom(0, false, 24579, 2)), "B");
  add(file("c.nes", nesRom(1, false, 131072, 3)), "C");
  auto req = request();
  req.align = true;
  ScriptedDialogs ui;
  ASSERT_TRUE(buildImage(s, ui, req, dir / "out.gba").written);
  const Bytes image = ReadWholeFile(dir / "out.gba");
  // The zeros in front of the first header may as well be the emulator's own.
  const auto length = build::findEmulatorLength(image);
  EXPECT_GE(length, 51200u);
  EXPECT_LE(length, image.find("NES\x1A", 51200) - 48);
  const ImageCheck c = build::checkImageFile(dir / "out.gba");
  EXPECT_FALSE(c.splash);
  EXPECT_EQ(statuses(c), (std::vector<std::string>{"A: listed", "B: listed", "C: listed"}));
}

TEST_F(BuildTest, AlignmentOffLeavesTheLayoutAsBefore) {
  add(file("a.nes", nesRom(0, false, 16384, 1)), "A");
  add(file("b.nes", nesRom(0, false, 16384, 2)), "B");
  ScriptedDialogs ui;
  const auto r = buildImage(s, ui, request(), dir / "out.gba");
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.imageLength, 45088 + 2 * (48 + 16400));
  EXPECT_TRUE(r.check.allListed());
}

TEST_F(BuildTest, BlankSaveIsMadeOnlyWhereNoneIs) {
  add(file("a.nes", nesRom()), "A");
  auto req = request();
  req.blankSav = true;
  const fs::path sav = dir / "out.sav";
  {
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    ASSERT_TRUE(r.written);
    EXPECT_EQ(ReadWholeFile(sav), Bytes(65536, '\xFF'));
    EXPECT_EQ(r.blankSave, build::BuildResult::BlankSave::Made);
    EXPECT_EQ(r.notes, std::vector<std::string>{"made the blank save file " + sav.string()});
  }
  writeFile(sav, "my progress");
  {
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    EXPECT_EQ(r.blankSave, build::BuildResult::BlankSave::Kept);
    EXPECT_EQ(ReadWholeFile(sav), "my progress");
  }
  fs::remove(sav);
  req.blankSav = false;
  ScriptedDialogs ui;
  ASSERT_TRUE(buildImage(s, ui, req, dir / "out.gba").written);
  EXPECT_FALSE(fs::exists(sav));
}

TEST_F(BuildTest, VersionTextInsideAnImageNamesNewerReleases) {
  struct Case {
    Bytes inside;
    const char* version;
  };
  const Case cases[] = {
      {"menu: PocketNES v9.99 on GBA", "9.99"},
      {"PocketNES 2025-4-16 savestate", "2025-4-16"},
      {"PocketNES 2013-07-01 savestate ... PocketNES v9.98 on ", "9.98"},
      {"PocketNES v on nothing", "0"},
      {"no marker at all", "0"},
  };
  for (const auto& c : cases) {
    Bytes emu = patternBytes(54728);
    emu.replace(30000, c.inside.size(), c.inside);
    EXPECT_EQ(build::EmulatorVersion(file("emu.gba", emu)), c.version) << c.inside;
  }
  // The table still decides for its lengths, whatever the text says.
  Bytes old = patternBytes(45088);
  old.replace(100, 10, " v9.99 on ");
  EXPECT_EQ(build::EmulatorVersion(file("old.gba", old)), "7a");
}

TEST_F(BuildTest, KnownNewVersionsHaveABuiltInMapperList) {
  build::loadMapperList(s, "9.99");
  EXPECT_EQ(s.options.MapperList.substr(0, 13), "0-5, 7, 9-11,");
  s.writeSetting("mappers", "9.99", "0-4");
  build::loadMapperList(s, "9.99");
  EXPECT_EQ(s.options.MapperList, "0-4");  // the user's line wins
  build::loadMapperList(s, "2025-4-16");
  EXPECT_EQ(s.options.MapperList, "");
}

}  // namespace
}  // namespace quarvel::test

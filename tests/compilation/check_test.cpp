// Images built from small made ROMs, read back the way PocketNES reads them.
#include "compilation/check.h"

#include "build_fixture.h"
#include "compilation/emulator.h"
#include "compilation/image.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::buildImage;
using compilation::checkImage;
using compilation::ImageCheck;

std::vector<std::string> statuses(const ImageCheck& c) {
  std::vector<std::string> out;
  for (const auto& e : c.entries) out.push_back(e.header.titleText() + ": " + e.status());
  return out;
}

Bytes withFourthByte(Bytes rom, char b) {
  rom[3] = b;
  return rom;
}

unsigned long long emulatorEnd(const Bytes& image) {
  return compilation::findEmulatorPart(image).start;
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
      {"fourth byte not 1A, the rest of the header sound",
       {{"A", rom}, {"Slip", withFourthByte(rom, '\x1B')}, {"C", rom}},
       {"A: listed", "Slip: listed", "C: listed"},
       {"The file " + (dir / "Slip.nes").string() +
        ": its header's fourth byte was 1B; the image carries 1A so that PocketNES lists it."}},
      {"fourth byte not 1A, and a length the header does not give",
       {{"A", rom}, {"Bad", withFourthByte(odd, '\x1B')}, {"C", rom}},
       {"A: listed", "C: listed"},
       {"The file " + (dir / "Bad.nes").string() +
        " was left out of the image: PocketNES does not recognise its header."}},
      {"64-byte special entry in the middle",
       {{"A", rom}, {"Small", patternBytes(64, 3), flags::Special64}, {"C", rom}},
       {"A: listed", "Small: hidden: bad signature", "C: hidden: after a special entry"},
       {"The 64-byte entry 'Small' is not the last one: PocketNES ends its menu there, so it "
        "will not show 'C'. Move it to the end of the list to keep them."}},
      {"3072-byte special entry in the middle",
       {{"A", rom}, {"Big", patternBytes(3072, 4), flags::Special3072}, {"C", rom}, {"D", odd}},
       {"A: listed", "Big: hidden: bad signature", "C: hidden: after a special entry",
        "D: hidden: after the end of the menu"},
       {"The 3072-byte entry 'Big' is not the last one: PocketNES ends its menu there, so it "
        "will not show 'C' and 'D'. Move it to the end of the list to keep them."}},
      {"two special entries",
       {{"A", rom},
        {"Small", patternBytes(64, 3), flags::Special64},
        {"Big", patternBytes(3072, 4), flags::Special3072}},
       {"A: listed", "Small: hidden: bad signature", "Big: hidden: bad signature"},
       {"'Small' and 'Big' are special entries, but only the last entry of an image can be "
        "special: PocketNES 7a ends its menu at 'Small'. Keep one special entry, at the end of "
        "the list."}},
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
    EXPECT_EQ(statuses(checkImage(image, compilation::emulatorPartOf(emulatorBytes))), c.checked)
        << c.what;
    EXPECT_EQ(statuses(checkImage(image)), c.checked) << c.what;
    EXPECT_EQ(emulatorEnd(image), 45088u) << c.what;
    for (const auto& e : r.check.entries) EXPECT_EQ(e.header.size % 4, 0u) << c.what;
  }
}

TEST(ImageCheck, TellsWhyEachHeaderOfAnOldImageIsHidden) {
  // As builds before the word padding wrote them: 16403 bytes of data put the next
  // header off the word grid, and the menu ends there.
  const Bytes emu = patternBytes(45088);
  const Bytes rom = nesRom(0, false, 16384, 1);
  const Bytes image = emu + imageEntry("A", rom + "xyz") + imageEntry("B", rom + "x") +
                      imageEntry("C", rom) + imageEntry("D", rom);
  const ImageCheck c = checkImage(image, compilation::emulatorPartOf(emu));
  EXPECT_FALSE(c.splash);
  EXPECT_EQ(statuses(c), (std::vector<std::string>{"A: listed", "B: hidden: off the word grid",
                                                   "C: hidden: after the end of the menu",
                                                   "D: hidden: after the end of the menu"}));
  EXPECT_FALSE(c.allListed());
  EXPECT_EQ(emulatorEnd(image), 45088u);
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
    EXPECT_EQ(emulatorEnd(ReadWholeFile(dir / "out.gba")), 45088u);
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
  EXPECT_EQ(emulatorEnd(image), 45088u);
  const ImageCheck c = compilation::checkImageFile(dir / "out.gba");
  EXPECT_TRUE(c.splash);
  EXPECT_EQ(statuses(c), (std::vector<std::string>{"A: listed", "B: listed"}));

  // A black splash of the wrong size: the headers behind it are named, and hidden.
  req.splash = file("short.raw", Bytes(76000, '\0'));
  ScriptedDialogs yes{Answer::Yes};
  ASSERT_TRUE(buildImage(s, yes, req, dir / "out.gba").written);
  EXPECT_EQ(statuses(compilation::checkImageFile(dir / "out.gba",
                                                 compilation::emulatorPartOf(emulatorBytes))),
            (std::vector<std::string>{
                "A: hidden: uncounted bytes before it (PocketNES 7a reads entries back to back)",
                "B: hidden: after the end of the menu"}));
}

// An emulator image of `length` bytes holding a release's text.
Bytes emulatorWith(size_t length, std::string_view text) {
  Bytes emu = patternBytes(length);
  emu.replace(20000, text.size(), text);
  return emu;
}

TEST_F(BuildTest, AlignedImagesStartEveryRomsDataOnA256ByteBoundary) {
  const Bytes odd = nesRom(0, false, 16384, 2) + "xyz";
  Bytes picture(76800, '\0');
  struct Case {
    const char* what;
    Bytes emulator;
    bool splash;
    // Zeros in front of the first header hide the whole menu of a release that
    // reads back to back; one that searches passes over up to 204 of them.
    bool firstAligned;
    bool specialInTheMiddle;  // a searching release passes over a 64-byte entry
  };
  const Case cases[] = {
      {"7a", patternBytes(45088), false, false, false},
      {"7a, splash", patternBytes(45088), true, false, false},
      {"9.99", emulatorWith(54728, " v9.99 on "), false, false, false},
      {"9.99, splash", emulatorWith(54728, " v9.99 on "), true, false, false},
      {"2013", emulatorWith(45088 + 4, "PocketNES 2013-07-01 savestate"), false, true, true},
      {"2013, splash", emulatorWith(40560 + 8, "PocketNES 2013-07-01 savestate"), true, true, true},
      // Too little room before the first header for the search to pass over.
      {"2025, far", emulatorWith(54728, "PocketNES 2025-4-16 savestate"), false, false, true},
  };
  for (const auto& c : cases) {
    writeFile(emulator, c.emulator);
    s.roms.reset();
    add(file("a.nes", nesRom(0, false, 16384, 1)), "A");
    if (c.specialInTheMiddle) add(file("note.bin", patternBytes(64, 5)), "Note", flags::Special64);
    add(file("b.nes", odd), "B");
    add(file("c.nes", nesRom(1, false, 32768, 3)), "C");
    auto req = request(/*pad=*/true);
    req.align = true;
    if (c.splash) req.splash = file("s.raw", picture);
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    ASSERT_TRUE(r.written) << c.what;
    EXPECT_TRUE(ui.messages().empty()) << c.what;
    EXPECT_EQ(r.firstUnaligned, !c.firstAligned) << c.what;
    const Bytes image = ReadWholeFile(dir / "out.gba");
    const size_t start = c.emulator.size() + (c.splash ? picture.size() : 0);
    ASSERT_EQ(r.check.entries.size(), c.specialInTheMiddle ? 4u : 3u) << c.what;
    if (!c.firstAligned) {
      EXPECT_EQ(r.check.entries[0].headerOffset, start) << c.what;
    }
    for (size_t i = 0; i < r.check.entries.size(); ++i) {
      const auto& e = r.check.entries[i];
      EXPECT_EQ(e.listed(), !e.special()) << c.what << " " << i;
      if (e.special()) {
        EXPECT_EQ(e.header.size, 64u);
        continue;
      }
      if (i > 0 || c.firstAligned) {
        EXPECT_EQ((e.headerOffset + 48 + 16) % 256, 0u) << c.what << " " << i;
      }
      EXPECT_EQ(image.substr(e.headerOffset + 48, 4), "NES\x1A");
    }
    // The check of the file alone agrees with the build's own.
    EXPECT_EQ(statuses(checkImage(image)), statuses(r.check)) << c.what;
    // Bank padding after the last entry, which has no alignment zeros of its own.
    const auto& last = r.check.entries.back();
    EXPECT_EQ(last.header.size, 32768u + 16u);
    EXPECT_EQ(image.size() % 32768, 0u);
    EXPECT_EQ(image[last.headerOffset + 48 + last.header.size], '\xFF');
    if (c.splash) {
      EXPECT_EQ(image.substr(c.emulator.size(), 76800), picture) << c.what;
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
  const auto length = emulatorEnd(image);
  EXPECT_GE(length, 51200u);
  EXPECT_LE(length, image.find("NES\x1A", 51200) - 48);
  const ImageCheck c = compilation::checkImageFile(dir / "out.gba");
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
    EXPECT_EQ(r.blankSave, compilation::BuildResult::BlankSave::Made);
    EXPECT_EQ(r.notes, std::vector<std::string>{"made the blank save file " + sav.string()});
  }
  writeFile(sav, "my progress");
  {
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    EXPECT_EQ(r.blankSave, compilation::BuildResult::BlankSave::Kept);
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
    EXPECT_EQ(compilation::EmulatorVersion(file("emu.gba", emu)), c.version) << c.inside;
  }
  // The table still decides for its lengths, whatever the text says.
  Bytes old = patternBytes(45088);
  old.replace(100, 10, " v9.99 on ");
  EXPECT_EQ(compilation::EmulatorVersion(file("old.gba", old)), "7a");
}

TEST_F(BuildTest, KnownNewVersionsHaveABuiltInMapperList) {
  compilation::loadMapperList(s, "9.99");
  EXPECT_EQ(s.options.MapperList.substr(0, 13), "0-5, 7, 9-11,");
  s.writeSetting("mappers", "9.99", "0-4");
  compilation::loadMapperList(s, "9.99");
  EXPECT_EQ(s.options.MapperList, "0-4");  // the user's line wins
  compilation::loadMapperList(s, "2025-4-16");
  EXPECT_EQ(s.options.MapperList, "");
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// Images as other builders and hands make them, read without the emulator file:
// what the check says of each header is what the release in front shows.
TEST(ImageCheck, ImagesOfOtherBuildersAreReadAsTheirReleaseReadsThem) {
  const Bytes v999 = emulatorWith(54728, " v9.99 on ");
  const Bytes rom = nesRom(0, false, 16384, 1);
  const Bytes three = imageEntry("A", rom) + imageEntry("B", rom) + imageEntry("C", rom);
  const std::string uncounted =
      "hidden: uncounted bytes before it (PocketNES 9.99 reads entries back to back)";
  struct Case {
    const char* what;
    Bytes image;
    unsigned long long start;
    std::vector<std::string> checked;
    std::string summary;
  };
  const Case cases[] = {
      {"back to back",
       v999 + three,
       54728,
       {"A: listed", "B: listed", "C: listed"},
       "a menu of 3 entries"},
      {"248 zeros in front, to align the first ROM",
       v999 + Bytes(248, '\0') + three,
       54728,
       {"A: " + uncounted, "B: hidden: after the end of the menu",
        "C: hidden: after the end of the menu"},
       "no menu: the 76800 bytes at 54728 are shown as a splash picture, and no entry follows "
       "them; 3 of the image's 3 entries are not in it"},
      {"4 zeros between two entries",
       v999 + imageEntry("A", rom) + Bytes(4, '\0') + imageEntry("B", rom) + imageEntry("C", rom),
       54728,
       {"A: listed", "B: " + uncounted, "C: hidden: after the end of the menu"},
       "no menu: 'A' starts at once; 2 of the image's 3 entries are not in it"},
      {"the emulator padded with FF to 64 KiB",
       v999 + Bytes(65536 - 54728, '\xFF') + three,
       54728,
       {"A: hidden: emulator file longer than the release", "B: hidden: after the end of the menu",
        "C: hidden: after the end of the menu"},
       ""},
      {"a 64-byte special entry in the middle",
       v999 + imageEntry("A", rom) + imageEntry("Note", patternBytes(64), 65536) +
           imageEntry("C", rom),
       54728,
       {"A: listed", "Note: hidden: bad signature", "C: hidden: after a special entry"},
       ""},
      {"release 8 with 88 zeros in front",
       patternBytes(41064) + Bytes(88, '\0') + three,
       41064,
       {"A: hidden: uncounted bytes before it (PocketNES 8 reads entries back to back)",
        "B: hidden: after the end of the menu", "C: hidden: after the end of the menu"},
       ""},
      {"a searching build passes over the zeros",
       emulatorWith(50000, "PocketNES 2013-07-01 savestate") + Bytes(160, '\0') + three,
       0,
       {"A: listed", "B: listed", "C: listed"},
       "a menu of 3 entries"},
  };
  for (const auto& c : cases) {
    const compilation::ImageCheck k = checkImage(c.image);
    if (c.start) {
      EXPECT_EQ(k.emulatorLength, c.start) << c.what;
    }
    EXPECT_EQ(statuses(k), c.checked) << c.what;
    if (!c.summary.empty()) {
      EXPECT_EQ(k.summary().substr(0, c.summary.size()), c.summary) << c.what;
    }
  }
}

// Every figure of a check, in one text, so two checks compare in one step.
std::string described(const ImageCheck& c) {
  std::string s = c.reader.label() + "|" + std::to_string(c.emulatorLength) + "|" +
                  (c.emulatorFileLength ? std::to_string(*c.emulatorFileLength) : "-") + "|" +
                  c.version + "|" + (c.splash ? "splash" : "-") + "\n";
  for (const auto& e : c.entries)
    s += std::to_string(e.headerOffset) + " " + e.header.title + " " +
         std::to_string(e.header.size) + " " + std::to_string(e.header.flags) + " " +
         std::to_string(e.header.follow) + " " + std::to_string(e.header.saveSlot) + " " +
         e.status() + "\n";
  return s + c.summary();
}

// A file is checked by reading it by position, in stretches and around its headers;
// what that finds must be what the check of the same bytes in memory finds, wherever
// a header or a signature falls against the pieces read.
TEST(ImageCheck, AFileReadByPositionIsCheckedAsItsBytesInMemory) {
  const TempHome home;
  const fs::path path = home.root() / "image.gba";
  const Bytes rom = nesRom(0, false, 16384, 1);
  const Bytes v999 = emulatorWith(54728, " v9.99 on ");
  const Bytes two = imageEntry("A", rom) + imageEntry("B", nesRom(0, false, 8192, 2));
  struct Case {
    std::string what;
    Bytes emulator;  // the file named with -e, when not empty
    Bytes image;
  };
  std::vector<Case> cases = {
      {"9.99 and two entries", v999, v999 + two},
      {"behind a splash", v999, v999 + Bytes(76800, '\x11') + two},
      {"zeros in front", v999, v999 + Bytes(248, '\0') + two},
      {"a black splash, zeros behind it", patternBytes(45088),
       patternBytes(45088) + Bytes(76800 + 248, '\0') + two},
      {"an emulator file padded with FF", v999 + Bytes(10808, '\xFF'),
       v999 + Bytes(10808, '\xFF') + two},
      {"a special entry in the middle", patternBytes(45088),
       patternBytes(45088) + imageEntry("A", rom) + imageEntry("Note", patternBytes(64), 65536) +
           imageEntry("C", rom)},
      {"uncounted bytes between entries", patternBytes(45088),
       patternBytes(45088) + imageEntry("A", rom) + "gap" + two + "tail"},
      {"cut inside a header", v999, (v999 + two + two).substr(0, 54728 + 16448 + 8256 + 20)},
      {"empty", {}, {}},
      {"shorter than a header", {}, "NES\x1a"},
  };
  // The first entry's signature at every place around 64 KiB, where the reads of a
  // search through the file meet, on the word grid and off it.
  for (size_t length = 65520; length < 65560; ++length)
    cases.push_back(
        {"an emulator of " + std::to_string(length) + " bytes", {}, patternBytes(length) + two});
  // More headers than are kept from a file, behind an entry and a gap.
  Bytes many;
  for (int i = 0; i < 4500; ++i) many += imageEntry("T" + std::to_string(i), rom.substr(0, 16));
  cases.push_back({"4500 entries", {}, patternBytes(45088) + many});
  cases.push_back({"4500 entries behind a gap", patternBytes(45088),
                   patternBytes(45088) + imageEntry("A", rom) + "gap" + many});
  // Signatures and zero words everywhere: candidates for headers in every place.
  const std::string_view words[] = {{"NES\x1a", 4}, {"NES\0", 4}, {"\0\0\0\0", 4}};
  Bytes noise;
  for (uint32_t x = 1; noise.size() < 300000;) {
    x = x * 1103515245u + 12345u;
    noise += (x >> 28) < 3 ? Bytes(words[x >> 28]) : Bytes(4, static_cast<char>(x >> 20));
  }
  cases.push_back({"noise", {}, noise});

  for (const auto& c : cases) {
    writeFile(path, c.image);
    EXPECT_EQ(described(compilation::checkImageFile(path)), described(checkImage(c.image)))
        << c.what;
    if (c.emulator.empty()) continue;
    const auto part = compilation::emulatorPartOf(c.emulator);
    EXPECT_EQ(described(compilation::checkImageFile(path, part)),
              described(checkImage(c.image, part)))
        << c.what;
  }
}

TEST(ImageCheck, TellsTheFamilyOfTheReader) {
  const struct {
    Bytes emulator;
    std::string label;
  } cases[] = {
      {patternBytes(45088), "back to back (7a)"},
      {emulatorWith(54728, " v9.99 on "), "back to back (9.99)"},
      {emulatorWith(60000, "PocketNES 2013-07-01 savestate"), "searching (2013-07-01)"},
      {emulatorWith(70000, "PocketNES 2025-4-16 savestate ... PocketNES v9.98 on "),
       "searching (2025-4-16)"},
      {patternBytes(50000), "back to back (unknown release)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compilation::emulatorPartOf(c.emulator).reader.label(), c.label);
    EXPECT_EQ(checkImage(c.emulator + imageEntry("A", nesRom())).reader.label(), c.label);
  }
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// PocketNES starts reading at its own end, so the padding some tools add to the
// emulator file would hide every entry: the build leaves it out, or refuses.
TEST_F(BuildTest, AnEmulatorFileLongerThanItsReleaseIsTrimmedOrRefused) {
  const Bytes release = emulatorWith(54728, " v9.99 on ");
  add(file("a.nes", nesRom(0, false, 16384, 1)), "A");
  add(file("b.nes", nesRom(0, false, 16384, 2)), "B");
  using Trim = compilation::BuildRequest::Trim;
  struct Case {
    const char* what;
    Bytes extra;
    Trim trim;
    std::vector<Answer> answers;
    bool written;
  };
  const Case cases[] = {
      {"FF padding, asked, Yes", Bytes(65536 - 54728, '\xFF'), Trim::Ask, {Answer::Yes}, true},
      {"zero padding, asked, Yes", Bytes(10000, '\0'), Trim::Ask, {Answer::Yes}, true},
      {"FF padding, asked, No", Bytes(65536 - 54728, '\xFF'), Trim::Ask, {Answer::No}, false},
      {"FF padding, trimmed without asking", Bytes(1000, '\xFF'), Trim::Yes, {}, true},
      {"FF padding, not to be trimmed", Bytes(1000, '\xFF'), Trim::No, {}, false},
      {"more than padding", Bytes(1000, '\xFF') + "code", Trim::Yes, {}, false},
  };
  const Bytes before = "the old image";
  for (const auto& c : cases) {
    const Bytes padded = release + c.extra;
    writeFile(emulator, padded);
    writeFile(dir / "out.gba", before);
    auto req = request();
    req.trimEmulator = c.trim;
    ScriptedDialogs ui;
    for (const Answer a : c.answers) ui.queueAnswer(a);
    const auto r = buildImage(s, ui, req, dir / "out.gba");
    EXPECT_EQ(r.written, c.written) << c.what;
    EXPECT_EQ(ReadWholeFile(emulator), padded) << c.what;  // the emulator file stays as it is
    EXPECT_EQ(ui.questions().size(), c.answers.size()) << c.what;
    const std::string said = "The emulator image " + emulator.string() + " is " +
                             std::to_string(padded.size()) + " bytes long, " +
                             std::to_string(c.extra.size()) +
                             " bytes more than PocketNES 9.99 (54728 bytes)";
    if (!c.answers.empty() || !c.written) {
      const auto& first = c.answers.empty() ? ui.messages() : ui.questions();
      ASSERT_FALSE(first.empty()) << c.what;
      EXPECT_EQ(first[0].substr(0, said.size()), said) << c.what;
    }
    if (!c.written) {
      EXPECT_EQ(ReadWholeFile(dir / "out.gba"), before) << c.what;
      continue;
    }
    EXPECT_EQ(r.notes, std::vector<std::string>{"left out the " + std::to_string(c.extra.size()) +
                                                " bytes of padding after PocketNES 9.99"})
        << c.what;
    const Bytes image = ReadWholeFile(dir / "out.gba");
    EXPECT_EQ(image.substr(0, 54728), release) << c.what;
    EXPECT_EQ(image.substr(54728, 4), "A   ") << c.what;
    EXPECT_EQ(statuses(r.check), (std::vector<std::string>{"A: listed", "B: listed"})) << c.what;
    // Read with the padded file as its emulator, the image is the release's all the same.
    EXPECT_EQ(statuses(checkImage(image, compilation::emulatorPartOf(padded))), statuses(r.check));
  }
}

}  // namespace
}  // namespace quarvel::test

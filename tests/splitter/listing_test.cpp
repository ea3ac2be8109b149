#include <gtest/gtest.h>

#include "compilation/emulator.h"
#include "compilation/reader.h"
#include "image_fixtures.h"
#include "splitter/splitter.h"
#include "support/fixtures.h"

namespace quarvel::splitter {
namespace {
using test::built;
using test::emulatorImage;
using test::nesRom;
using test::rawHeader;

// A ROM whose data holds the iNES signature, as any ROM may by chance.
Bytes romWithInnerMarker(uint32_t seed) {
  Bytes r = nesRom(0, false, 16384, seed);
  r.replace(5000, kRomMarker.size(), kRomMarker);
  return r;
}

std::vector<std::string> titles(const Listing& l) {
  std::vector<std::string> t;
  for (const auto& r : l.roms) t.push_back(r.title);
  return t;
}

TEST(SplitterVersion, TheVersionTextChoosesTheMethodAndTheLabel) {
  struct Case {
    std::string head;  // the bytes after "PocketNES v"; nothing when the image has no marker
    bool marker;
    std::string text;
    Method method;
    std::string label;
  };
  const Case cases[] = {
      {std::string("8\0", 2), true, "8", Method::V7aPlus, "Version 8 found."},
      {std::string("7a\0", 3), true, "7a", Method::V7aPlus, "Version 7a found."},
      {std::string("7\0", 2), true, "7", Method::V7Minus, "Version 7 found."},
      {std::string("6\0", 2), true, "6", Method::V7Minus, "Version 6 found."},
      {std::string("5\0", 2), true, "5", Method::V7Minus, "Version 5 found."},
      {"7 beta 2", true, "7 beta ", Method::V7aPlus, "Version 7 beta  found."},
      {"", false, "", Method::V7aPlus, "No version found."},
  };
  for (const auto& c : cases) {
    // An emulator of a length no release has: only its text tells a version.
    Bytes image = emulatorImage("", 41000);
    if (c.marker) image.replace(1000, 11 + c.head.size(), "PocketNES v" + c.head);
    const Version v = findVersion(image);
    EXPECT_EQ(v.found, c.marker) << c.text;
    EXPECT_EQ(v.text, c.text);
    EXPECT_EQ(methodFor(v), c.method) << c.text;
    EXPECT_EQ(versionLabel(MakeList(image)), c.label);
  }
}

// The splitter names the version of the emulator in front of an image as the
// main window names it for that emulator's file, however the image goes on.
TEST(SplitterVersion, NamesTheVersionTheMainWindowNamesForTheSameEmulator) {
  test::TempHome home;
  Bytes v999(54728, '\0');
  v999.replace(4844, 10, " v9.99 on ");
  Bytes dated(60000, '\0');
  dated.replace(3000, 29, "PocketNES 2025-4-16 savestate");
  struct Case {
    std::string what;
    Bytes emulator;
    std::string version;  // as the main window names it
  };
  const Case cases[] = {
      {"the menu text of 9.99", v999, "9.99"},
      {"a build of the later sources", dated, "2025-4-16"},
      {"release 8's length, whatever its text", emulatorImage("7a"), "8"},
      {"release 8U1's length", emulatorImage("", 43304), "8U1"},
      {"release 7's length and text", emulatorImage("7", 54832), "7"},
  };
  const Bytes splash(compilation::kSplashBytes, 'S');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = home.root() / "emulator.gba";
    test::writeFile(file, c.emulator);
    ASSERT_EQ(compilation::EmulatorVersion(file), c.version);
    const std::vector<test::NewEntry> entries = {built("A", nesRom(0, false, 16384, 1)),
                                                 built("B", nesRom(1, false, 32768, 2))};
    const std::pair<const char*, Bytes> images[] = {
        {"the emulator alone", c.emulator},
        {"a compilation", test::newLayoutImage(c.emulator, entries)},
        {"behind a splash", test::newLayoutImage(c.emulator + splash, entries)},
        {"padded", test::newLayoutImage(c.emulator, entries, std::string(4096, '\xFF'))},
    };
    for (const auto& [how, image] : images)
      EXPECT_EQ(versionLabel(MakeList(image)), "Version " + c.version + " found.") << how;
  }
}

TEST(SplitterVersion, OnlyTheFirst50000BytesAreSearched) {
  Bytes image = emulatorImage("", 60000);
  image.replace(49988, 12, "PocketNES v8");  // its last byte is byte 49999
  EXPECT_EQ(findVersion(image).text, "8");
  image = emulatorImage("", 60000);
  image.replace(49989, 12, "PocketNES v8");  // one byte later: the marker is in, its text is not
  EXPECT_TRUE(findVersion(image).found);
  EXPECT_EQ(findVersion(image).text, "");
  image = emulatorImage("", 60000);
  image.replace(49990, 12, "PocketNES v8");  // the marker reaches past the first 50000 bytes
  EXPECT_FALSE(findVersion(image).found);
}

TEST(SplitterNewLayout, ListsEveryRomWithItsTitleAndStatedLength) {
  const Bytes a = nesRom(1, false, 16384, 1);
  const Bytes b = romWithInnerMarker(2);
  const Bytes c = nesRom(4, true, 32768, 3);
  const Bytes image = test::newLayoutImage(
      emulatorImage("8"),
      {{rawHeader(std::string("Zelda") + std::string(27, '\0'), int32_t(a.size())), a},
       built("  Spaced Out  ", b),
       built("special", Bytes(64, 'S'), 65536),  // not a ROM: passed over, not listed
       built("Third", c)},
      std::string(1000, '\xFF'));
  const Listing l = MakeList(image);
  EXPECT_EQ(l.method, Method::V7aPlus);
  EXPECT_EQ(l.problem, "");
  ASSERT_EQ(titles(l), (std::vector<std::string>{"Zelda", "Spaced Out", "Third"}));
  EXPECT_EQ(l.roms[0].data, a);
  EXPECT_EQ(l.roms[0].offset, 41064u + 48);
  EXPECT_EQ(l.roms[0].statedLength, static_cast<long long>(a.size()));
  EXPECT_EQ(l.roms[1].data, b);  // its inner marker is part of it, not another ROM
  EXPECT_EQ(l.roms[2].data, c);
  for (const auto& r : l.roms) EXPECT_EQ(damageNote(r), "");
}

TEST(SplitterNewLayout, HoldsMoreThanThreeHundredRoms) {
  std::vector<test::NewEntry> entries;
  for (int i = 0; i < 320; ++i)
    entries.push_back(built("Game " + std::to_string(i), nesRom(0, false, 16, uint32_t(i))));
  const Listing l = MakeList(test::newLayoutImage(emulatorImage("8"), entries));
  EXPECT_EQ(l.problem, "");
  ASSERT_EQ(l.roms.size(), 320u);
  EXPECT_EQ(l.roms[319].title, "Game 319");
}

TEST(SplitterLayouts, AMarkerBeforeOffset40000LiesInTheEmulator) {
  // The first ROM's data is text, so that in the old layout, where it is no ROM
  // when it lies in the emulator, it is the title line.
  const Bytes first = nesRom(0, false, 0) + std::string(16, 'x');
  const Bytes second = nesRom(0, false, 16, 2);
  struct Case {
    size_t firstMarker;
    size_t listed;
  };
  for (const Case c : {Case{39999, 1}, Case{40000, 2}}) {
    const Bytes newer = test::newLayoutImage(emulatorImage("8", c.firstMarker - 48),
                                             {built("First", first), built("Second", second)});
    const Listing n = MakeList(newer);
    ASSERT_EQ(n.roms.size(), c.listed) << c.firstMarker;
    EXPECT_EQ(n.roms.back().title, "Second");
    EXPECT_EQ(n.roms.front().offset,
              c.listed == 2 ? c.firstMarker : c.firstMarker + first.size() + 48);

    const std::string lines = "First\r\nSecond\r\n";
    const Bytes older = test::oldLayoutImage(emulatorImage("7", c.firstMarker - lines.size()),
                                             lines, {first, second});
    const Listing o = MakeList(older);
    ASSERT_EQ(o.roms.size(), c.listed) << c.firstMarker;
    EXPECT_EQ(o.roms.front().title, c.listed == 2 ? "First" : std::string(16, 'x'));
    EXPECT_EQ(o.roms.back().data, second);
  }
}

// Versions 2, 3 and 4 of the length table are shorter than 40000 bytes; the
// build writes its headers behind them as behind any other.
TEST(SplitterShortEmulator, EveryRomBehindTheHeadersChainedFromTheEmulatorsEnd) {
  const Bytes a = romWithInnerMarker(1);  // its marker at 5000 is no ROM
  const Bytes b = nesRom(1, false, 32768, 2);
  const Bytes c = nesRom(0, false, 16384, 3);
  const Bytes splash(76800, '\x11');
  struct Case {
    const char* what;
    size_t emulator;
    std::string version;
    Bytes between;  // after the emulator, before the first header
    bool special;   // a 64-byte special entry before the first ROM
  };
  const Case cases[] = {
      {"version 2", 13492, "", "", false},
      {"version 3", 17828, "3", "", false},
      {"version 4", 37648, "4", "", false},
      {"a version text naming a longer release", 13492, "8", "", false},
      {"alignment zeros counted nowhere", 13492, "", Bytes(12, '\0'), false},
      {"more alignment zeros", 37648, "", Bytes(255, '\0'), false},
      {"a special entry first", 17828, "", "", true},
      {"a splash", 13492, "", splash, false},
      {"a splash and alignment zeros", 17828, "", splash + Bytes(200, '\0'), false},
  };
  for (const auto& c_ : cases) {
    SCOPED_TRACE(c_.what);
    std::vector<test::NewEntry> entries;
    if (c_.special) entries.push_back(built("special", Bytes(64, 'S'), 65536));
    for (const auto& [title, rom] : {std::pair{"A", &a}, {"B", &b}, {"C", &c}})
      entries.push_back(built(title, *rom));
    const Bytes image = test::newLayoutImage(emulatorImage(c_.version, c_.emulator) + c_.between,
                                             entries, std::string(500, '\xFF'));
    const size_t first = c_.emulator + c_.between.size() + 48 + (c_.special ? 48 + 64 : 0);
    EXPECT_EQ(chainedFirstRom(image), first);
    EXPECT_EQ(firstRomOffset(image), std::min<size_t>(first, kFirstRomOffset));
    const Listing l = MakeList(image);
    EXPECT_EQ(l.method, Method::V7aPlus);
    EXPECT_EQ(l.problem, "");
    ASSERT_EQ(titles(l), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(l.roms[0].offset, first);
    EXPECT_EQ(l.roms[1].offset, first + a.size() + 48);
    EXPECT_EQ(l.roms[0].data, a);
    EXPECT_EQ(l.roms[1].data, b);
    EXPECT_EQ(l.roms[2].data, c);
    for (const auto& r : l.roms) EXPECT_EQ(damageNote(r), "") << r.title;
    // The hidden "List v7a+" button reads it the same way.
    EXPECT_EQ(titles(listV7aPlus(image)), titles(l));
  }
}

TEST(SplitterShortEmulator, WithoutAHeaderAtAKnownEndMarkersBefore40000StayTheEmulators) {
  // A signature inside a 13492-byte emulator, and one at a release length that
  // has no header the build writes in front of it.
  Bytes emulator = emulatorImage("", 13492);
  emulator.replace(5000, kRomMarker.size(), kRomMarker);
  Bytes image = test::newLayoutImage(emulator + Bytes(30000, 'x'), {built("Late", nesRom())});
  image.replace(17828 + 48, kRomMarker.size(), kRomMarker);
  EXPECT_EQ(chainedFirstRom(image), std::nullopt);
  EXPECT_EQ(firstRomOffset(image), kFirstRomOffset);
  EXPECT_EQ(titles(MakeList(image)), (std::vector<std::string>{"Late"}));
}

// The build writes headers whatever emulator it is given, an old one included.
TEST(SplitterOldVersionText, AnImageOfEntryHeadersIsReadByItsHeaders) {
  const Bytes a = nesRom(0, false, 16384, 1);
  const Bytes b = romWithInnerMarker(2);
  struct Case {
    std::string version;
    size_t emulator;
    Bytes between;
    std::string named;  // what the label names: the emulator's release, as the main window does
  };
  const Case cases[] = {
      {"7", 54832, "", "7"},
      {"6", 45644, "", "6"},
      {"5", 40572, "", "5"},
      {"7", 54832, Bytes(144, '\0'), "7"},  // alignment zeros before the first header
      {"7", 13492, "", "2"},  // a made emulator shorter than 40000 bytes: release 2's length
      {"6", 41000, "", "6"},  // an emulator of no known length: its text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + " " + std::to_string(c.emulator));
    const Bytes image =
        test::newLayoutImage(emulatorImage(c.version, c.emulator) + c.between,
                             {built("Alpha", a), built("Beta", b)}, std::string(100, '\xFF'));
    EXPECT_TRUE(holdsEntryHeaders(image));
    // The old method alone finds no titles, or no ROM from 40000 on.
    EXPECT_EQ(listV7Minus(image).problem, c.emulator < 40000 ? kProblemFindingData : kWrongVersion);
    const Listing l = MakeList(image);
    EXPECT_EQ(l.problem, "");
    EXPECT_TRUE(l.replacesList);
    EXPECT_EQ(l.method, Method::V7aPlus);
    EXPECT_EQ(versionLabel(l), "Version " + c.named + " found.");
    ASSERT_EQ(titles(l), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(l.roms[0].offset, c.emulator + c.between.size() + 48);
    EXPECT_EQ(l.roms[0].data, a);
    EXPECT_EQ(l.roms[1].data, b);
  }
}

TEST(SplitterNewLayout, HeadersThatDoNotHoldTogetherAreReadMarkerByMarker) {
  // A title filling all 32 bytes leaves no closing NUL, so the header does not
  // pass for one the build writes; every marker is then a ROM of its own.
  const Bytes a = romWithInnerMarker(1);
  const Bytes image = test::newLayoutImage(
      emulatorImage("8"), {{rawHeader(std::string(32, 'T'), int32_t(a.size())), a}});
  const Listing l = MakeList(image);
  ASSERT_EQ(l.roms.size(), 2u);
  EXPECT_EQ(l.roms[0].title, std::string(32, 'T'));
  EXPECT_EQ(l.roms[0].data, a);
  EXPECT_EQ(l.roms[1].offset, l.roms[0].offset + 5000);
}

TEST(SplitterNewLayout, AHeaderThatLiesAboutItsLengthCostsNoRomAndIsPointedOut) {
  // Five ROMs of 16400 bytes (the fourth holds a signature of its own); one
  // length field of each case is changed by `delta` bytes.
  const size_t len = 16400;
  struct Case {
    size_t lying;  // which entry's field lies (0-based)
    long long delta;
    std::string note;
  };
  const Case cases[] = {
      {1, 512,
       "its header states a length of 16912 bytes, but the next ROM's header stands 16400 "
       "bytes after its start"},
      // Into the third ROM's data, and exactly onto the third ROM's header.
      {0, long(len) + 48 + 1000,
       "its header states a length of 33848 bytes, but the next ROM's header stands 16400 bytes "
       "after its start"},
      {0, long(len) + 48,
       "its header states a length of 32848 bytes, but the next ROM's header stands 16400 bytes "
       "after its start"},
      {1, -512,
       "its header states a length of 15888 bytes, but the next ROM's header stands "
       "16400 bytes after its start"},
      {4, -512,
       "its header states a length of 15888 bytes, but 16400 bytes follow its start to "
       "the end of the image"},
  };
  for (const auto& c : cases) {
    std::vector<test::NewEntry> entries;
    std::vector<Bytes> roms;
    for (uint32_t i = 0; i < 5; ++i) {
      roms.push_back(i == 3 ? romWithInnerMarker(i) : nesRom(0, false, len - 16, i));
      const long long stated = long(len) + (i == c.lying ? c.delta : 0);
      entries.push_back(
          {rawHeader("Game " + std::to_string(i + 1) + std::string(26, '\0'), int32_t(stated)),
           roms.back()});
    }
    const Listing l = MakeList(test::newLayoutImage(emulatorImage("8"), entries));
    EXPECT_EQ(l.problem, "");
    ASSERT_EQ(titles(l),
              (std::vector<std::string>{"Game 1", "Game 2", "Game 3", "Game 4", "Game 5"}))
        << c.lying << " " << c.delta;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(l.roms[i].offset, 41064 + 48 + i * (len + 48));
      EXPECT_EQ(damageNote(l.roms[i]), i == c.lying ? c.note : "") << c.lying << " " << i;
      // What is extracted is what the header states, as far as the image reaches.
      if (i != c.lying) {
        EXPECT_EQ(l.roms[i].data, roms[i]);
      }
    }
    EXPECT_EQ(l.roms[c.lying].data.size(), len + c.delta);
  }
}

TEST(SplitterNewLayout, EmptyHeadersRunningToTheEndArePaddingNotADisagreement) {
  const Bytes rom = nesRom(0, false, 16384, 1);
  const struct {
    std::string tail;
    bool noted;
  } cases[] = {
      {std::string(48 * 20, '\0'), false},                            // zeros fill the image
      {std::string(48 * 3, '\0') + std::string(100, '\xFF'), false},  // then the 0xFF padding
      {std::string(48 * 3, '\0') + "junk", true},
  };
  for (const auto& c : cases) {
    const Listing l =
        MakeList(test::newLayoutImage(emulatorImage("8"), {built("Only", rom)}, c.tail));
    ASSERT_EQ(l.roms.size(), 1u);
    EXPECT_EQ(l.roms[0].data, rom);
    EXPECT_EQ(!damageNote(l.roms[0]).empty(), c.noted) << damageNote(l.roms[0]);
  }
}

TEST(SplitterNewLayout, LengthFieldsAreTrustedOnlyAsFarAsTheFileReaches) {
  const Bytes rom = nesRom(0, false, 16384, 1);
  struct Case {
    int32_t stated;
    size_t taken;
    std::string note;
  };
  const Case cases[] = {
      {int32_t(rom.size()) + 100, rom.size(), "only 16400 of its 16500 bytes are in the image"},
      {-5, 0, "its header states a length of -5 bytes"},
      {0, 0, "its header states a length of 0 bytes"},
  };
  for (const auto& c : cases) {
    const Bytes image =
        test::newLayoutImage(emulatorImage("8"), {{rawHeader("Cut", c.stated), rom}});
    const Listing l = MakeList(image);
    ASSERT_EQ(l.roms.size(), 1u) << c.stated;
    EXPECT_EQ(l.roms[0].title, "Cut");
    EXPECT_EQ(l.roms[0].data, rom.substr(0, c.taken));
    EXPECT_EQ(damageNote(l.roms[0]), c.note);
  }
}

TEST(SplitterNewLayout, GivesUpAfter900SearchPasses) {
  Bytes image = emulatorImage("8");
  for (int i = 0; i < 950; ++i) image += std::string(60, 'x') + std::string(kRomMarker);
  const Listing l = MakeList(image);
  EXPECT_EQ(l.problem, "Problem finding data!");
  EXPECT_TRUE(l.replacesList);
  EXPECT_EQ(l.roms.size(), 901u);  // the lines found so far stay
}

TEST(SplitterOldLayout, TitlesFromTheTextBeforeTheFirstRomEachRomToTheNext) {
  Bytes claimsMore = nesRom(0, false, 16384, 1);
  claimsMore[4] = 2;  // its header promises twice the data it has
  const Bytes inner = romWithInnerMarker(2);
  const Bytes last = nesRom(0, false, 16384, 3);
  // The last line runs straight into the first ROM: the marker is not part of it.
  const std::string lines = "Game One|1|0\r\nGo\r\n\r\nSecond Game";
  const Bytes image = test::oldLayoutImage(emulatorImage("7"), std::string("junk\0", 5) + lines,
                                           {claimsMore, inner, last}, std::string(64, '\xFF'));
  const Listing l = MakeList(image);
  EXPECT_EQ(l.method, Method::V7Minus);
  EXPECT_EQ(l.problem, "");
  EXPECT_EQ(versionLabel(l), "Version 7 found.");
  // A ROM beyond the title lines is named by its place.
  ASSERT_EQ(titles(l), (std::vector<std::string>{"Game One", "Second Game", "ROM 3"}));
  EXPECT_EQ(l.roms[0].data, claimsMore);
  EXPECT_EQ(l.roms[1].data, inner);                           // the marker inside it is not a cut
  EXPECT_EQ(l.roms[2].data, last + std::string(64, '\xFF'));  // the last runs to the end
  EXPECT_FALSE(l.roms[2].statedLength);
  EXPECT_EQ(damageNote(l.roms[2]), "");
}

TEST(SplitterOldLayout, FailuresLeaveTheListAsItWas) {
  const Bytes rom = nesRom(0, false, 16, 1);
  struct Case {
    Bytes image;
    std::string problem;
  };
  const Case cases[] = {
      {emulatorImage("6", 39996) + std::string(kRomMarker), "Problem finding data!"},
      {test::oldLayoutImage(emulatorImage("6"), "ab\r\nc\r\n", {rom}),
       "There was an error. Is it possible that you selected the wrong version?"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(holdsEntryHeaders(c.image));
    const Listing l = MakeList(c.image);
    EXPECT_EQ(l.method, Method::V7Minus);
    EXPECT_EQ(l.problem, c.problem);
    EXPECT_FALSE(l.replacesList);
    EXPECT_TRUE(l.roms.empty());
  }
}

}  // namespace
}  // namespace quarvel::splitter

namespace quarvel::splitter {
namespace {

// The splitter lists every ROM the image holds, and says of each one the
// emulator's menu will not show why, as the image check does.
TEST(SplitterNewLayout, TellsWhichRomsTheMenuOfTheEmulatorWillNotShow) {
  Bytes emulator(54728, '\x11');
  emulator.replace(20000, 10, " v9.99 on ");
  const Bytes rom = test::nesRom(0, false, 16384, 1);
  Bytes image = emulator + test::built("One", rom).header + rom;
  image += Bytes(4, '\0');  // no size field counts them
  image += test::built("Two", rom).header + rom + test::built("Three", rom).header + rom;
  const Listing l = MakeList(image);
  ASSERT_EQ(l.roms.size(), 3u);
  EXPECT_EQ(romNote(l.roms[0]),
            "its header states a length of 16400 bytes, but the next ROM's header stands 16404 "
            "bytes after its start");
  EXPECT_EQ(romNote(l.roms[1]),
            "PocketNES 9.99 does not list it: uncounted bytes before it (PocketNES 9.99 reads "
            "entries back to back)");
  EXPECT_EQ(romNote(l.roms[2]), "PocketNES 9.99 does not list it: after the end of the menu");
}

}  // namespace
}  // namespace quarvel::splitter

namespace quarvel::splitter {
namespace {

TEST(SplitterNewLayout, EveryMarkerIsFoundWhereverItStandsAndNearMissesAreNot) {
  // Bare markers at every place a wide search could miss: each alignment, the
  // last bytes of the image, next to decoys that share the first bytes.
  Bytes image = test::emulatorImage("8");
  image.resize(41064 + 4096, '\x55');
  for (size_t at = 41064; at + 4 < image.size(); at += 53) image.replace(at, 3, "NES");
  for (size_t at = 41070; at + 4 < image.size(); at += 97) image.replace(at, 2, "NE");
  std::vector<size_t> placed;
  for (size_t at = 41064 + 5; at + 4 <= image.size() - 40; at += 113) placed.push_back(at);
  for (size_t back = 4; back <= 20; back += 5) placed.push_back(image.size() - back);
  placed.push_back(image.size() - 4);
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  for (size_t at : placed) {
    image[at - 1] = 'N';  // "NNES" 1A: the marker starts one on
    image.replace(at, kRomMarker.size(), kRomMarker);
  }
  std::vector<size_t> found;
  for (const auto& r : listV7aPlus(image).roms) found.push_back(r.offset);
  EXPECT_EQ(found, placed);

  // One marker alone, at each place of a stretch longer than any stride.
  Bytes plain = test::emulatorImage("8");
  plain.resize(41064 + 200, '\x55');
  for (size_t at = 41064; at + 4 <= plain.size(); ++at) {
    Bytes one = plain;
    one.replace(at, kRomMarker.size(), kRomMarker);
    const Listing l = listV7aPlus(one);
    ASSERT_EQ(l.roms.size(), 1u) << "a marker at " << at;
    EXPECT_EQ(l.roms[0].offset, at);
  }
}

}  // namespace
}  // namespace quarvel::splitter

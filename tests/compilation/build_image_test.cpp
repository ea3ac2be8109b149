#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "build_fixture.h"
#include "compilation/image.h"
#include "support/archives.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::buildImage;
using compilation::ImageWalk;
using compilation::walkImageFile;

// Temporary files the writer leaves beside the target start with a dot.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
  return names;
}

TEST_F(BuildTest, WritesTheLayoutByteForByte) {
  const Bytes mario = nesRom(4, true, 0x20000, 1);
  const Bytes special = patternBytes(64, 3);
  add(file("mario.nes", mario), "Super Mario Bros. 3 (U) (PRG1)[!]", 1 | 4 | 32, 0x01E5);
  add(file("note.bin", special), "Note", flags::Special64, 3);

  ScriptedDialogs ui;
  const fs::path out = dir / "out.gba";
  const auto r = buildImage(s, ui, request(), out);
  ASSERT_TRUE(r.written) << r.error;

  const Bytes expected = emulatorBytes +                             // offset 0: emulator
                         "Super Mario Bros. 3 (U) (PRG1)[" + '\0' +  // 31 characters and 0
                         std::string(
                             "\x10\x00\x02\x00"   // size 0x20010
                             "\x25\x00\x00\x00"   // flags 37
                             "\xE5\x01\x00\x00"   // follow 0x1E5
                             "\x00\x00\x00\x00",  // save slot
                             16) +
                         mario + "Note" + std::string(27, ' ') + '\0' +
                         std::string(
                             "\x40\x00\x00\x00"
                             "\x00\x00\x01\x00"
                             "\x03\x00\x00\x00"
                             "\x00\x00\x00\x00",
                             16) +
                         special;
  EXPECT_EQ(ReadWholeFile(out), expected);
  EXPECT_EQ(r.imageLength, static_cast<long long>(expected.size()));
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].title, "Super Mario Bros. 3 (U) (PRG1)[");
  EXPECT_EQ(r.entries[1].size, 64);
  EXPECT_TRUE(r.leftOut.empty());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.progressCalls(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(ui.pumps(), 2);
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(BuildTest, PadsToTheBankOnlyWhenAsked) {
  struct Case {
    bool withRom;
    bool pad;
    int bank;
    size_t length;  // of the whole image
  };
  const size_t romEntry = 48 + 16 + 16384;
  const Case cases[] = {
      {false, false, 32768, 45088},            // empty list: the emulator image alone
      {false, true, 32768, 65536},             //
      {false, true, 11272, 45088 + 11272},     // already a multiple: a whole bank more
      {true, false, 32768, 45088 + romEntry},  // nothing after the last entry's data
      {true, true, 32768, 65536},
  };
  const fs::path rom = file("game.nes", nesRom());
  for (const auto& c : cases) {
    s.roms.reset();
    if (c.withRom) add(rom, "Game");
    s.BankSize = c.bank;
    ScriptedDialogs ui;
    const fs::path out = dir / "out.gba";
    ASSERT_TRUE(buildImage(s, ui, request(c.pad), out).written);
    const Bytes image = ReadWholeFile(out);
    ASSERT_EQ(image.size(), c.length) << c.bank << (c.pad ? " padded" : "");
    const size_t data = 45088 + (c.withRom ? romEntry : 0);
    EXPECT_TRUE(
        std::all_of(image.begin() + long(data), image.end(), [](char b) { return b == '\xFF'; }));
    const ImageWalk w = walkImageFile(out, 45088);
    EXPECT_EQ(w.entries.size(), c.withRom ? 1u : 0u);
    EXPECT_EQ(w.stop, c.pad ? ImageWalk::Stop::Padding : ImageWalk::Stop::End);
    EXPECT_EQ(ui.progressCalls().size(), c.withRom ? 1u : 0u);
  }
}

TEST_F(BuildTest, SplashOfAnyLengthComesBeforeTheFirstHeader) {
  const Bytes splash = patternBytes(101, 9);  // not a proper 76800-byte picture
  const fs::path splashFile = file("odd.raw", splash);
  add(file("game.nes", nesRom()), "Game");
  struct Case {
    fs::path splash;
    size_t firstHeader;
  };
  const Case cases[] = {{splashFile, 45088 + 101}, {dir / "missing.raw", 45088}};
  for (const auto& c : cases) {
    auto req = request();
    req.splash = c.splash;
    ScriptedDialogs ui{Answer::Yes};  // to the question about the splash's length
    ASSERT_TRUE(buildImage(s, ui, req, dir / "out.gba").written);
    // A missing splash is skipped silently; an odd one hides the entry from PocketNES.
    EXPECT_EQ(ui.messages().size(), c.firstHeader != 45088 ? 1u : 0u);
    EXPECT_EQ(ui.questions().size(), c.firstHeader != 45088 ? 1u : 0u);
    const Bytes image = ReadWholeFile(dir / "out.gba");
    if (c.firstHeader != 45088) {
      EXPECT_EQ(image.substr(45088, 101), splash);
    }
    const ImageWalk w = walkImageFile(dir / "out.gba", c.firstHeader);
    ASSERT_EQ(w.entries.size(), 1u) << c.splash;
    EXPECT_EQ(w.entries[0].header.titleText(), "Game");
    EXPECT_TRUE(w.clean());
  }
}

TEST_F(BuildTest, TwoEntriesOfOneFileAreBothWrittenInFull) {
  const Bytes rom = nesRom(0, false, 32768);
  const fs::path p = file("same.nes", rom);
  add(p, "First");
  add(p, "Second");
  ScriptedDialogs ui;
  ASSERT_TRUE(buildImage(s, ui, request(), dir / "out.gba").written);
  const Bytes image = ReadWholeFile(dir / "out.gba");
  const ImageWalk w = compilation::walkImage(image, 45088);
  ASSERT_EQ(w.entries.size(), 2u);
  for (const auto& e : w.entries) EXPECT_EQ(image.substr(e.dataOffset, e.header.size), rom);
  EXPECT_EQ(w.stop, ImageWalk::Stop::End);
}

TEST_F(BuildTest, MissingFileIsLeftOutAndLaterEntriesStayReadable) {
  add(file("a.nes", nesRom(0, false, 16384, 1)), "Alpha");
  const fs::path gone = file("b.nes", nesRom(0, false, 16384, 2));
  add(gone, "Beta");
  add(file("c.nes", nesRom(1, false, 32768, 3)), "Gamma");
  fs::remove(gone);

  ScriptedDialogs ui;
  const auto r = buildImage(s, ui, request(), dir / "out.gba");
  ASSERT_TRUE(r.written);
  EXPECT_EQ(ui.messages(),
            std::vector<std::string>{"The file " + gone.string() + " could not be found."});
  EXPECT_EQ(r.leftOut, std::vector<int>{1});
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[1].slot, 2);

  const ImageWalk w = walkImageFile(dir / "out.gba", 45088);
  ASSERT_EQ(w.entries.size(), 2u);
  EXPECT_EQ(w.entries[0].header.titleText(), "Alpha");
  EXPECT_EQ(w.entries[1].header.titleText(), "Gamma");
  EXPECT_EQ(w.entries[1].header.size, 16u + 32768u);
  EXPECT_EQ(w.stop, ImageWalk::Stop::End);
  EXPECT_EQ(ui.progressCalls().size(), 3u);  // the left-out entry still counts as done
}

TEST_F(BuildTest, SizeFieldCountsTheBytesReadAtBuildTime) {
  const fs::path grown = file("grown.nes", nesRom(0, false, 16384, 1));
  const fs::path shrunk = file("shrunk.nes", nesRom(0, false, 32768, 2));
  add(grown, "Grown");
  add(shrunk, "Shrunk");
  add(file("last.nes", nesRom(0, false, 16384, 3)), "Last");
  const Bytes grownNow = nesRom(0, false, 16384 + 1000, 1);
  const Bytes shrunkNow = nesRom(0, false, 100, 2);
  writeFile(grown, grownNow);
  writeFile(shrunk, shrunkNow);

  ScriptedDialogs ui;
  ASSERT_TRUE(buildImage(s, ui, request(), dir / "out.gba").written);
  const Bytes image = ReadWholeFile(dir / "out.gba");
  const ImageWalk w = compilation::walkImage(image, 45088);
  ASSERT_EQ(w.entries.size(), 3u);
  EXPECT_EQ(image.substr(w.entries[0].dataOffset, w.entries[0].header.size), grownNow);
  EXPECT_EQ(image.substr(w.entries[1].dataOffset, w.entries[1].header.size), shrunkNow);
  EXPECT_EQ(w.entries[2].header.titleText(), "Last");
  EXPECT_EQ(w.stop, ImageWalk::Stop::End);
}

TEST_F(BuildTest, FailureLeavesNoPartialFileAndTheOldTargetUntouched) {
  const Bytes oldImage = patternBytes(5000, 11);
  struct Case {
    const char* name;
    fs::path target;
    fs::path rom;       // the file of the second entry
    std::string named;  // the message names this file
  };
  const fs::path good = file("good.nes", nesRom());
  std::vector<Case> cases = {
      // A regular file whose reading fails, for root as well.
      {"unreadable ROM", dir / "old.gba", "/proc/self/mem", "/proc/self/mem"},
      {"folder takes no files", "/proc/self/out.gba", good, "/proc/self/out.gba"},
      {"target is a folder", dir / "folder.gba", good, (dir / "folder.gba").string()},
  };
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  if (::geteuid() != 0) {
    cases.push_back({"read-only folder", locked / "old.gba", good, (locked / "old.gba").string()});
    cases.push_back({"ROM without read permission", dir / "old.gba", dir / "secret.nes",
                     (dir / "secret.nes").string()});
    writeFile(dir / "secret.nes", nesRom());
    fs::permissions(dir / "secret.nes", fs::perms::none);
  }
  writeFile(locked / "old.gba", oldImage);
  fs::create_directories(dir / "folder.gba");

  for (const auto& c : cases) {
    writeFile(dir / "old.gba", oldImage);
    if (::geteuid() != 0) fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    s.roms.reset();
    add(good, "Good");
    add(c.rom, "Second");
    add(good, "Third");
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, request(true), c.target);
    if (::geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);

    EXPECT_FALSE(r.written) << c.name;
    EXPECT_NE(r.error.find(c.named), std::string::npos) << c.name << ": " << r.error;
    ASSERT_EQ(ui.messages().size(), 1u) << c.name;
    EXPECT_EQ(ui.messages()[0], r.error);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(ReadWholeFile(dir / "old.gba"), oldImage) << c.name;
    EXPECT_EQ(ReadWholeFile(locked / "old.gba"), oldImage) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / "folder.gba"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.gba"));
    EXPECT_TRUE(leftovers(dir).empty()) << c.name;
    EXPECT_TRUE(leftovers(locked).empty()) << c.name;
  }
}

TEST_F(BuildTest, ArchiveEntriesAreExtractedAgainAtEveryBuild) {
  const fs::path zip = dir / "games.zip";
  const fs::path empty = dir / "empty.zip";
  writeArchive(zip, ArchiveFormat::Zip, {{"Game.nes", nesRom()}});
  writeArchive(empty, ArchiveFormat::Zip, {{"readme.txt", "no ROM here"}});
  for (const auto& [p, title] : {std::pair{zip, "Zipped"}, std::pair{empty, "Empty"}}) {
    const int slot = add(p, title);
    s.roms[slot].FromZip = kTrue;
  }
  add(file("plain.nes", nesRom(0, false, 16384, 3)), "Plain");

  for (uint32_t seed : {1u, 2u}) {
    const Bytes inside = nesRom(0, false, 16384 * seed, seed);
    writeArchive(zip, ArchiveFormat::Zip, {{"readme.txt", "hello"}, {"Game.nes", inside}});
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, request(), dir / "out.gba");
    ASSERT_TRUE(r.written) << r.error;
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"The archive " + empty.string() +
                                       " holds no NES ROM that could be read; it was left out of "
                                       "the image."});
    EXPECT_EQ(r.leftOut, std::vector<int>{1});
    const Bytes image = ReadWholeFile(dir / "out.gba");
    const ImageWalk w = compilation::walkImage(image, 45088);
    ASSERT_EQ(w.entries.size(), 2u);
    EXPECT_EQ(image.substr(w.entries[0].dataOffset, w.entries[0].header.size), inside);
    EXPECT_EQ(w.entries[1].header.titleText(), "Plain");
    EXPECT_EQ(w.stop, ImageWalk::Stop::End);
  }
  EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(BuildTest, RefusesToWriteOverAFileItIsBuiltFrom) {
  const fs::path rom = file("game.nes", nesRom());
  const fs::path splash = file("title.raw", patternBytes(76800));
  // Found after another ROM has gone in: the build stops all the same.
  add(file("first.nes", nesRom(0, false, 16384, 9)), "First");
  add(rom, "Game");
  auto req = request();
  req.splash = splash;
  // A hidden file is left out of the image, but it is the user's all the same.
  fs::create_directory(dir / "more");
  const fs::path hidden = file("more/.hidden.nes", nesRom(0, false, 16384, 8));
  add(hidden, "Hidden");
  // Other names of the ROM: a link to it and a second name of the same file.
  fs::create_symlink(rom, dir / "link.gba");
  fs::create_hard_link(rom, dir / "second.gba");
  for (const fs::path& target : {emulator, splash, rom, fs::path(dir / "." / "game.nes"),
                                 dir / "link.gba", dir / "second.gba", hidden}) {
    const Bytes before = ReadWholeFile(target);
    ScriptedDialogs ui;
    const auto r = buildImage(s, ui, req, target);
    EXPECT_FALSE(r.written) << target;
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("which it is built from"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(target), before);
    EXPECT_TRUE(leftovers(dir).empty()) << target;
  }
}

}  // namespace
}  // namespace quarvel::test

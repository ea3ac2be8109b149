// Every reader of a user's or the program's files refuses a file one byte beyond
// its limit with a message naming the file and the limit, before it takes any
// memory for it. Sparse files stand for the large files, so the real limits are
// tested without writing gigabytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "codes/hack_games.h"
#include "codes/hacks_append.h"
#include "compilation/check.h"
#include "core/biglist.h"
#include "core/biglist_import.h"
#include "core/crc_cache.h"
#include "core/files.h"
#include "core/ini.h"
#include "pogotools/separator.h"
#include "program/startup.h"
#include "renaming/script.h"
#include "romlist/project.h"
#include "saves/sram8.h"
#include "support/fixtures.h"
#include "support/memory.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Makes a file of the given size without writing its content: resize_file extends the empty file,
// and the added range reads as zeros. On a file system with sparse files this takes next to no
// disk space, even for 512 MiB.
void makeSparse(const fs::path& p, unsigned long long size) {
  fs::create_directories(p.parent_path());
  test::writeFile(p, "");
  fs::resize_file(p, size);
}

// The message of the FileError f throws, or why there was none.
std::string thrown(const std::function<void()>& f) {
  // Catches FileError alone, so an exception of another type still fails the test. The text
  // returned when nothing is thrown holds neither a path nor a limit, so the caller's searches
  // fail and print it.
  try {
    f();
  } catch (const FileError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// Puts the messages on one line each, so that one search covers them all. An empty list becomes a
// visible text, which makes a failed expectation readable.
std::string joined(const std::vector<std::string>& v) {
  std::string all;
  for (const auto& m : v) all += m + "\n";
  return all.empty() ? "(no message)" : all;
}

// Each case pairs a file and its limit with a function that runs one reader and returns what it
// said. The readers report in different ways, by exception, by a result's message or by the list
// gathered at the start, and these functions turn all of that into one string for the shared
// checks in the loop.
TEST(ReaderLimits, EachReaderRefusesItsLimitPlusOneByteWithItsMessageAndLittleMemory) {
  test::TempHome home;
  // Shared by all the cases, which is why the loop removes each file before it goes on.
  Session s = home.session();
  const fs::path dir = home.root() / "files";
  struct Case {
    const char* name;
    fs::path file;
    ReadLimit limit;
    std::function<std::string()> read;  // the message the reader gives
  };
  const Case cases[] = {
      {"settings", s.paths.quarvelIni(), kSettingsLimit,
       [&] {
         // Read as missing: the defaults apply, and the start says why once.
         EXPECT_EQ(ReadINI(s.paths.quarvelIni(), "options", "buffsize"), "");
         WriteINI(s.paths.quarvelIni(), "options", "cpad", "1");  // never replaces it
         return joined(oversizedFileMessages(s));
       }},
      {"splitter settings", s.paths.selvaneIni(), kSettingsLimit,
       [&] { return joined(oversizedFileMessages(s)); }},
      {"CRC cache", s.paths.crcCache(), kCrcCacheLimit,
       [&] {
         // A refused cache behaves as an empty one: the lookup finds nothing and an entry can be
         // stored, but the flush reports false.
         CrcCache cache(s.paths.crcCache());
         EXPECT_FALSE(cache.lookup("/roms/", "a.nes").crc);
         cache.store("/roms/", "a.nes", "12345678");
         EXPECT_FALSE(cache.flush());  // an unread file is never replaced by our lines
         return joined(oversizedFileMessages(s));
       }},
      {"database", s.paths.bigList(), kDatabaseLimit,
       [&] { return thrown([&] { BigList().load(s.paths.bigList()); }); }},
      {"database read at first use", s.paths.bigList(), kDatabaseLimit,
       [&] {
         // loadLater puts the reading off, so the refusal has to come out of the first lookup
         // instead of the load.
         BigList b;
         b.loadLater(s.paths.bigList());
         return thrown([&] { b.FindInBigList("d445f698"); });
       }},
      {"hacks", s.paths.hacks(), kHacksLimit,
       [&] {
         test::ScriptedDialogs ui;
         return thrown([&] { codes::loadHackGames(s, &ui); });
       }},
      {"hacks file a code is added to", s.paths.hacks(), kHacksLimit,
       [&] {
         return thrown([&] { codes::addHacksLine(s, "Game (U)", "$0x $0x0010 00:EA - Lives"); });
       }},
      {"image to check", dir / "out.gba", kCheckImageLimit,
       [&] { return thrown([&] { compilation::checkImageFile(dir / "out.gba"); }); }},
      {"import XML", dir / "nes.xml", kImportLimit,
       [&] { return thrown([&] { importDumpDatabaseFile(dir / "nes.xml"); }); }},
      {"project", dir / "big.qvr", kProjectLimit,
       [&] { return thrown([&] { romlist::LoadProject(s, dir / "big.qvr"); }); }},
      {"save file", dir / "game.sav", kSaveLimit,
       [&] {
         // ReadSRAM hands its refusal back in the result, so no exception is expected here.
         saves::SaveBlocks t;
         return saves::ReadSRAM(t, dir / "game.sav", 0).message;
       }},
      {"renaming script", dir / "script.txt", kScriptLimit,
       [&] { return thrown([&] { renaming::ReadScript(dir / "script.txt"); }); }},
      {"renaming script run", dir / "script.txt", kScriptLimit,
       [&] {
         test::ScriptedDialogs ui;
         return thrown([&] { renaming::RunScript(dir / "script.txt", s, ui); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte over is the smallest size that must be refused. For a limit of 1 MiB the file has
    // 1048576 + 1 = 1048577 bytes.
    makeSparse(c.file, c.limit.bytes + 1);
    std::string message;
    // The message leaves the lambda by reference because peakGrowth returns the memory figure.
    const long long grew = test::peakGrowth([&] { message = c.read(); });
    EXPECT_NE(message.find(c.file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(tooLargeReason(c.limit)), std::string::npos) << message;
    // 8 MiB leaves room for ordinary allocations, yet is far below the 64 and 512 MiB files, so
    // reading one of those whole before refusing it would show.
    EXPECT_LT(grew, 8ll << 20);
    // Catches a reader or writer that replaced or truncated the file, such as the WriteINI call in
    // the settings case.
    EXPECT_EQ(fs::file_size(c.file), c.limit.bytes + 1) << "the file must stay as it was";
    // Later cases reuse some paths and the same session; a file left behind would add its own
    // message to theirs.
    fs::remove(c.file);
  }
}

// The numbers are written out here instead of being taken from the constants, so changing a limit
// also means changing this test. A shift by 20 turns MiB into bytes: 16u << 20 is 16777216.
TEST(ReaderLimits, TheLimitsAreTheFormatsOwn) {
  // The values the messages and the help promise.
  EXPECT_EQ(tooLargeReason(kSettingsLimit), "larger than 16 MiB, the limit for a settings file");
  EXPECT_EQ(kCrcCacheLimit.bytes, 16u << 20);
  EXPECT_EQ(kDatabaseLimit.bytes, 64u << 20);
  EXPECT_EQ(kHacksLimit.bytes, 64u << 20);
  EXPECT_EQ(kImportLimit.bytes, 512u << 20);
  EXPECT_EQ(kProjectLimit.bytes, 512u << 20);
  EXPECT_EQ(kSaveLimit.bytes, 1u << 20);
  EXPECT_EQ(kSplitImageLimit.bytes, 64u << 20);
  EXPECT_EQ(kCheckImageLimit.bytes, 64u << 20);
  EXPECT_EQ(kScriptLimit.bytes, 1u << 20);
  EXPECT_EQ(kRomLimit.bytes, 64u << 20);
}

TEST(ReaderLimits, FilesAtTheLimitAreRead) {
  test::TempHome home;
  const fs::path script = home.root() / "script.txt";
  // The 14 bytes are the line end, 2, and remove-codes, 12. With 1048576 - 14 = 1048562 spaces in
  // front, the file is exactly as long as the limit allows.
  test::writeFile(script, Bytes(kScriptLimit.bytes - 14, ' ') + "\r\nremove-codes");
  EXPECT_EQ(fs::file_size(script), kScriptLimit.bytes);
  // The run of spaces counts as a line of its own, and the command after it as the second. Finding
  // it shows that the file was read to its last byte.
  EXPECT_EQ(renaming::ReadScript(script).size(), 2u);
  EXPECT_EQ(ReadWholeFile(script, kScriptLimit).size(), kScriptLimit.bytes);
}

// Copying is the exception to the limits: a file of 96 MiB, above the 64 MiB allowed for a ROM,
// must still get through. The memory bound proves that it is passed on in pieces.
TEST(ReaderLimits, TheRomSeparatorCopiesFilesOfAnySizeStreamed) {
  test::TempHome home;
  const fs::path src = home.root() / "roms", small = home.root() / "small",
                 big = home.root() / "big";
  fs::create_directories(small);
  fs::create_directories(big);
  makeSparse(src / "huge.nes", 96ull << 20);
  test::writeFile(src / "tiny.nes", test::nesRom());
  test::ScriptedDialogs ui;
  pogotools::SeparateResult r;
  const long long grew = test::peakGrowth([&] {
    // The result is assigned to the outer variable so that it outlives the measured call. Both
    // target folders already exist at this point.
    r = pogotools::separateRoms(ui, {src, {"huge.nes", "tiny.nes"}, small, big});
  });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.over, std::vector<fs::path>{big / "huge.nes"});
  EXPECT_EQ(r.under, std::vector<fs::path>{small / "tiny.nes"});
  EXPECT_EQ(fs::file_size(big / "huge.nes"), 96ull << 20);
  // The small file is compared by content, the large one by its size, which avoids reading 96 MiB
  // into memory.
  EXPECT_EQ(ReadWholeFile(small / "tiny.nes"), test::nesRom());
  EXPECT_LT(grew, 8ll << 20);
}

// The same refusals seen from the command line. A command that cannot work without the file fails
// with 1, while info does without its cache or settings and still ends with 0; in both situations
// stderr must name the file and the limit.
TEST(ReaderLimits, CommandLineNamesTheFileAndTheLimit) {
  test::TempHome home;
  const fs::path image = home.root() / "big.gba";
  const fs::path rom = home.root() / "game.nes";
  test::writeFile(rom, test::nesRom());
  struct Case {
    std::vector<std::string> args;
    fs::path file;
    ReadLimit limit;
    int status;  // a warning alone leaves the command's own status
  };
  const Case cases[] = {
      {{"split", "list", image.string()}, image, kSplitImageLimit, 1},
      {{"db", "lookup", "d445f698"}, home.programDir() / "BigList.txt", kDatabaseLimit, 1},
      {{"options", "list"}, home.ini(), kSettingsLimit, 1},
      {{"info", rom.string()}, home.programDir() / "crc32cache.ini", kCrcCacheLimit, 0},
      {{"info", rom.string()}, home.ini(), kSettingsLimit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.file.filename().string());
    // The database, cache and settings files lie where the program looks for them, so the
    // arguments need not mention them.
    makeSparse(c.file, c.limit.bytes + 1);
    const test::CliRun r = test::runCli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.file.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(tooLargeReason(c.limit)), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(c.file), c.limit.bytes + 1);
    // An oversized settings or cache file left in place would still be met by the commands of the
    // cases that follow.
    fs::remove(c.file);
  }
}

}  // namespace
}  // namespace quarvel

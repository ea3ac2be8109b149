/*
 * Tests how a file becomes a record of the ROM list: reading it loose or from an archive, checking
 * it, taking its checksum from the cache or computing it, choosing title and flags, and asking the
 * user where the options demand it. AddROMs gives the slot it filled or no value on a refusal, so
 * a false result means refused and not slot 0. Checksums gather in the session and are on disk for
 * certain after flushCrcCache, which tests call before they read the cache file. The last tests
 * cover the list of supported mappers and its warning.
 */
#include "romlist/intake.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "core/crc32.h"
#include "core/files.h"
#include "core/ini.h"
#include "romlist/nes_header.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::romlist {
namespace {
namespace fs = std::filesystem;
using test::Answer;
using test::ScriptedDialogs;

// The checksum covers what follows the 16-byte header, so two ROMs that differ in the header alone
// have the same one. The argument must hold at least 16 bytes, or the length would wrap around.
std::string crcTextOf(const Bytes& rom) {
  return CrcText(crc32Of(CrcTable(), rom.data() + 16, rom.size() - 16));
}

// Makes a database entry that matches the given ROM. Its checksum is put in lower case on purpose,
// while list records carry the text as CrcText writes it, so the tests also depend on a lookup
// that ignores case.
BigListEntry known(const Bytes& rom, const char* name, const char* codes) {
  BigListEntry e;
  e.Crc.set(asciiLower(crcTextOf(rom)));
  e.GoodName = name;
  e.GoodCodes = codes;
  return e;
}

// Gives each test its own home folder with a roms folder for the input files. The name passed to
// rom may contain a subfolder, and using a name again replaces the file.
class AddRoms : public ::testing::Test {
 protected:
  fs::path rom(const std::string& name, const Bytes& bytes) {
    const fs::path p = home.root() / "roms" / name;
    test::writeFile(p, bytes);
    return p;
  }
  fs::path roms() const { return home.root() / "roms"; }
  // Reads the file on disk, so values that a session has gathered but not yet flushed may be
  // absent from it.
  std::string cacheText() { return ReadWholeFile(home.programDir() / "crc32cache.ini"); }

  test::TempHome home;
  ScriptedDialogs ui;
};

TEST_F(AddRoms, StoresTheRecordOfAPlainRom) {
  Session s = home.session();
  const Bytes bytes = test::nesRom(65, true, 40960, 7);
  const fs::path p = rom("Game (U).nes", bytes);
  // The add must fill in the fields of the slot one by one; assigning a fresh record would lose
  // this value.
  s.roms[0].Reserved1 = 9;  // a loaded reserved value survives the add
  ASSERT_EQ(AddROMs(s, ui, p), 0);
  const RomEntry& e = s.roms[0];
  EXPECT_EQ(e.FileDir, roms().native());
  EXPECT_EQ(e.FileName, "Game (U).nes");
  EXPECT_EQ(e.Title.str(), "Game (U)" + std::string(24, ' '));
  EXPECT_EQ(e.Size, 40976);
  EXPECT_EQ(e.Flags, 0);
  // 65 is 41 in hexadecimal, so both halves of the mapper number, which the header keeps in two
  // different bytes, have to be combined.
  EXPECT_EQ(e.Mapper, 65);
  EXPECT_EQ(e.SRAM, kTrue);
  EXPECT_EQ(e.FromZip, kFalse);
  EXPECT_EQ(e.Crc.str(), crcTextOf(bytes));
  EXPECT_EQ(e.Reserved1, 9);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(s.roms.count(), 1);
}

TEST_F(AddRoms, AHeaderPocketNesWillNotFindIsAddedWithAWarning) {
  Session s = home.session();
  Bytes sound = test::nesRom();
  // One more than the expected 1A, in a ROM whose size agrees with its header, so the build can
  // repair the byte. The second file has the same slip and three extra bytes, which makes its
  // header doubtful and the slip beyond repair.
  sound[3] = '\x1B';
  const fs::path repairable = rom("Slip.nes", sound);
  const fs::path bad = rom("Odd.nes", sound + "xyz");  // longer than its header says
  ASSERT_EQ(AddROMs(s, ui, repairable), 0);
  ASSERT_EQ(AddROMs(s, ui, bad), 1);
  // Again, with its CRC from the cache: only its header is read this time.
  ASSERT_EQ(AddROMs(s, ui, repairable), 2);
  const std::string repaired = "The ROM '" + repairable.string() +
                               "' was added; its header's fourth byte is not 1A, but the rest of "
                               "the header is sound: the build writes 1A in its place in the "
                               "image, the file stays as it is.";
  // The third message equals the first although that checksum came from the cache. The warning
  // therefore rests on the header, which is read on each add.
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                               repaired,
                               "The ROM '" + bad.string() +
                                   "' was added, but PocketNES does not recognise its header (its "
                                   "fourth byte is not 1A): the build will leave it out.",
                               repaired}));
}

TEST_F(AddRoms, NamesAndFlagsFollowTheOptions) {
  const Bytes euro = test::nesRom(0, false, 16384, 1);
  const Bytes longName = test::nesRom(0, false, 16384, 2);
  // The title starts as the file name, or as the database name with cGNName, and cGNCode appends
  // the codes to either. The PAL flag needs cPal and a capital (E) in the database codes; the (U)
  // in the file name plays no part. The long name with its codes is cut at 32 characters, in the
  // middle of "Game".
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> options;
    const Bytes* rom;
    const char* title;
    int flags;
  } cases[] = {
      {"no options", {}, &euro, "Game (U)", 0},
      {"GoodNES name", {{"cGNName", "1"}}, &euro, "Euro Game", 0},
      {"name and codes", {{"cGNName", "1"}, {"cGNCode", "1"}}, &euro, "Euro Game (E) [!]", 0},
      {"codes only", {{"cGNCode", "1"}}, &euro, "Game (U) (E) [!]", 0},
      {"PAL", {{"cPal", "1"}}, &euro, "Game (U)", flags::PalTiming},
      {"lower-case (e) is not PAL", {{"cPal", "1"}}, &longName, "Game (U)", 0},
      {"cut to 32",
       {{"cGNName", "1"}, {"cGNCode", "1"}},
       &longName,
       "A Very Long GoodNES Name Of A Ga",
       0},
  };
  int folder = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The options are fixed when a session is built, so each case needs a session of its own,
    // which also makes slot 0 the expected result throughout.
    Session s = home.session(c.options);
    s.bigList = BigList({known(euro, "Euro Game", "(E) [!]"),
                         known(longName, "A Very Long GoodNES Name Of A Game", "(e)")});
    // A folder per case: the cache knows a file by its folder and name.
    const fs::path p = rom(std::to_string(++folder) + "/Game (U).nes", *c.rom);
    ASSERT_EQ(AddROMs(s, ui, p), 0);
    EXPECT_EQ(s.roms[0].Title.trimmed(), c.title);
    EXPECT_EQ(s.roms[0].Flags, c.flags);
  }
}

TEST_F(AddRoms, TitleKeepsANameWithoutDotAndConvertsToTheTitleCodePage) {
  Session s = home.session();
  ASSERT_EQ(AddROMs(s, ui, rom("NODOT", test::nesRom())), 0);
  ASSERT_EQ(AddROMs(s, ui, rom("Pok\xC3\xA9mon \xE2\x98\x85.nes", test::nesRom())), 1);
  EXPECT_EQ(s.roms[0].Title.trimmed(), "NODOT");
  // The accented e exists in the title's code page and shrinks from two bytes to one. The star
  // does not exist there, so its three bytes become a single question mark.
  EXPECT_EQ(s.roms[1].Title.trimmed(), "Pok\xE9mon ?");
  EXPECT_EQ(s.roms[1].FileName, "Pok\xC3\xA9mon \xE2\x98\x85.nes");  // native bytes
  // A Latin-1 name keeps its bytes, which are the title's code page already.
  ASSERT_EQ(AddROMs(s, ui, rom("Caf\xE9 (E).nes", test::nesRom(0, false, 16384, 9))), 2);
  EXPECT_EQ(s.roms[2].Title.trimmed(), "Caf\xE9 (E)");
}

TEST_F(AddRoms, AsksOncePerEarlierCopyWhenDuplicatesArePrompted) {
  Session s = home.session({{"cDub", "1"}});
  // Three answers serve three adds. The first add finds no earlier copy and asks nothing, the
  // second finds one and uses the first Yes, and the third finds two and uses Yes and No.
  ScriptedDialogs answers{Answer::Yes, Answer::Yes, Answer::No};
  const fs::path p = rom("Game (U).nes", test::nesRom());
  EXPECT_EQ(AddROMs(s, answers, p), 0);
  EXPECT_EQ(AddROMs(s, answers, p), 1);
  EXPECT_FALSE(AddROMs(s, answers, p));  // asked for each earlier copy; the second says No
  ASSERT_EQ(answers.questions().size(), 3u);
  EXPECT_EQ(answers.questions()[0],
            "The ROM 'Game (U).nes' apears to already be added. Add it again?");
  EXPECT_EQ(s.roms.count(), 2);
  // A refusal after a Yes must not leave a half-written record behind the last entry.
  EXPECT_TRUE(s.roms[2].empty());
}

TEST_F(AddRoms, ArchivedRomStoresTheArchiveAndIsComparedAsADouble) {
  Session s = home.session({{"cDub", "1"}});
  const Bytes bytes = test::nesRom(4, false, 32768, 5);
  const fs::path zip = roms() / "pack.zip";
  test::writeArchive(zip, test::ArchiveFormat::Zip, {{"Inner Game.nes", bytes}});
  ASSERT_EQ(AddROMs(s, ui, zip), 0);
  const RomEntry& e = s.roms[0];
  EXPECT_EQ(e.FileDir, roms().native());
  EXPECT_EQ(e.FileName, "pack.zip");
  // The size is that of the ROM inside, not of the archive, just as mapper, title and checksum
  // come from the member. Folder and file name point to the archive, so that the ROM can be found
  // again.
  EXPECT_EQ(e.Size, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(e.FromZip, kTrue);
  EXPECT_EQ(e.Mapper, 4);
  EXPECT_EQ(e.Title.trimmed(), "Inner Game");
  EXPECT_EQ(e.Crc.str(), crcTextOf(bytes));

  // Entries hold the archive, so adding it again is a double.
  EXPECT_FALSE(AddROMs(s, ui, zip));
  // No answer is queued here, and the test counts on the question then being declined. The
  // question names the archive and not the member.
  EXPECT_EQ(ui.questions(), std::vector<std::string>{
                                "The ROM 'pack.zip' apears to already be added. Add it again?"});
  // A plain file after an archive gets FromZip 0.
  ASSERT_EQ(AddROMs(s, ui, rom("plain.nes", test::nesRom())), 1);
  EXPECT_EQ(s.roms[1].FromZip, kFalse);
  // Nothing was extracted to disk.
  EXPECT_FALSE(fs::exists(home.programDir() / "zip"));
  EXPECT_FALSE(fs::exists(home.programDir() / "tmp.zip"));
}

TEST_F(AddRoms, TheSameRomInsideZipAndSevenZipHasTheSameCrc) {
  Session s = home.session();
  const Bytes bytes = test::nesRom(1, false, 65536, 11);
  test::writeArchive(roms() / "a.zip", test::ArchiveFormat::Zip, {{"g.nes", bytes}});
  test::writeArchive(roms() / "a.7z", test::ArchiveFormat::SevenZip, {{"g.nes", bytes}});
  ASSERT_EQ(AddROMs(s, ui, roms() / "a.zip"), 0);
  ASSERT_EQ(AddROMs(s, ui, roms() / "a.7z"), 1);
  ASSERT_EQ(AddROMs(s, ui, rom("g.nes", bytes)), 2);
  // The third entry is the loose file, so both formats must deliver exactly its bytes.
  EXPECT_EQ(s.roms[0].Crc, s.roms[2].Crc);
  EXPECT_EQ(s.roms[1].Crc, s.roms[2].Crc);
}

TEST_F(AddRoms, TwoArchivesHoldingTheSameMemberNameKeepTheirOwnCrc) {
  const Bytes first = test::nesRom(0, false, 16384, 21), second = test::nesRom(0, false, 16384, 22);
  test::writeArchive(roms() / "one.zip", test::ArchiveFormat::Zip, {{"game.nes", first}});
  test::writeArchive(roms() / "two.zip", test::ArchiveFormat::Zip, {{"game.nes", second}});
  {
    // The session is confined to this block so that the one further down starts without its memory
    // and has to rely on the file.
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, roms() / "one.zip"), 0);
    ASSERT_EQ(AddROMs(s, ui, roms() / "two.zip"), 1);
    EXPECT_EQ(s.roms[0].Crc.str(), crcTextOf(first));
    EXPECT_EQ(s.roms[1].Crc.str(), crcTextOf(second));
    flushCrcCache(s);
  }
  // A later session reads both from the cache, each under its own archive.
  const IniDocument cache(cacheText());
  // For an archived ROM the section is the path of the archive and the key is the member's name.
  // With the folder as section, both members called game.nes would share one value.
  EXPECT_EQ(cache.get((roms() / "one.zip").native(), "game.nes"), crcTextOf(first));
  EXPECT_EQ(cache.get((roms() / "two.zip").native(), "game.nes"), crcTextOf(second));
  Session again = home.session();
  ASSERT_EQ(AddROMs(again, ui, roms() / "two.zip"), 0);
  EXPECT_EQ(again.roms[0].Crc.str(), crcTextOf(second));
}

TEST_F(AddRoms, RefusesWhatIsNotARom) {
  Session s = home.session();
  test::writeArchive(roms() / "empty.zip", test::ArchiveFormat::Zip, {{"docs/a.nes", "x"}});
  // The archive inside carries a .nes name, so it is picked as the ROM and then fails the header
  // check. Archives are not opened within archives.
  test::writeArchive(roms() / "nested.zip", test::ArchiveFormat::Zip,
                     {{"inner.nes", ReadWholeFile(roms() / "empty.zip")}});
  // A good header on a file one byte over the cap, loose and inside an archive.
  const fs::path huge = rom("huge.nes", test::nesRom(0, false, 0));
  // 64 MiB is 67108864 bytes, so this is one too many. The file grows by zeros behind a valid
  // header, which leaves its size as the reason for the refusal.
  fs::resize_file(huge, (64u << 20) + 1);
  test::writeArchive(roms() / "huge.zip", test::ArchiveFormat::Zip,
                     {{"huge.nes", ReadWholeFile(huge)}});
  const std::string tooLarge =
      "' is too large for a NES ROM (67108865 bytes, the limit is 64 MiB).";
  // Each message is the part that follows the path. For archives it begins with a slash and the
  // member's name, because the member is what was refused. The empty text stands for the archive
  // without a usable member, which has a wording of its own.
  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {rom("short.nes", Bytes(20, 'N')), "' dosn't apear to be a NES rom!"},
      {rom("text.nes", Bytes(100, 'x')), "' dosn't apear to be a NES rom!"},
      {rom("header.nes", test::nesRom(0, false, 0)), "' dosn't apear to be a NES rom!"},
      {roms() / "empty.zip", ""},
      {roms() / "nested.zip", "/inner.nes' dosn't apear to be a NES rom!"},
      {huge, tooLarge},
      {roms() / "huge.zip", "/huge.nes" + tooLarge},
      {roms() / "missing.nes", "' could not be read: No such file or directory"},
      {roms(), "' could not be read: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ui.clear();
    EXPECT_FALSE(AddROMs(s, ui, c.path));
    // Stops here unless there is exactly one message, as the check below reads the first. The
    // messages were cleared before the add, so none can come from an earlier row.
    ASSERT_EQ(ui.messages().size(), 1u);
    const std::string expected = c.message.empty()
                                     ? "No NES roms found in zip\r\n" + c.path.native()
                                     : "'" + c.path.native() + c.message;
    EXPECT_EQ(ui.messages()[0], expected);
  }
  EXPECT_EQ(s.roms.count(), 0);
  EXPECT_TRUE(s.roms[0].empty());
}

// Reading an archive is shown as work the user can stop; stopping adds nothing and
// says nothing more.
TEST_F(AddRoms, ReadingAnArchiveShowsItsProgressAndCanBeStopped) {
  Session s = home.session();
  const fs::path pack = roms() / "pack.7z";
  fs::create_directories(roms());
  test::writeArchive(pack, test::ArchiveFormat::SevenZip,
                     {{"game.nes", test::nesRom(0, false, 1 << 20, 6)}});
  // The ROM is 1 MiB, so the stop comes after about a quarter of it, well before the reading could
  // end by itself.
  ui.cancelWorkAt(256 << 10);
  EXPECT_FALSE(AddROMs(s, ui, pack));
  EXPECT_TRUE(ui.messages().empty());
  ASSERT_FALSE(ui.workCalls().empty());
  EXPECT_EQ(ui.workCalls().front().first, "Reading pack.7z");
  EXPECT_EQ(s.roms.count(), 0);

  // The largest possible value is not reached, so nothing stops the second attempt. It gets slot 0
  // in the same session, which shows that the stopped one took no slot.
  ui.cancelWorkAt(~0ull);
  EXPECT_EQ(AddROMs(s, ui, pack), 0);
}

// A named pipe among the files given: opening it for reading would wait for a
// writer that never comes. It is refused as not a regular file at once.
TEST_F(AddRoms, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  fs::create_directories(roms());
  const fs::path pipe = roms() / "pipe.nes";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Session s = home.session();
  // Runs on a thread of its own, since a read that opened the pipe would block and the test could
  // not end it from the same thread. The session and the dialogs are looked at again after get has
  // returned.
  auto adding = std::async(std::launch::async, [&] { return AddROMs(s, ui, pipe); });
  auto reading = std::async(std::launch::async, [&] {
    try {
      ReadWholeFile(pipe);
      return std::string("read");
    } catch (const FileError& e) {
      return std::string(e.reason());
    }
  });
  // Should a reader be stuck in open, a writer coming and going sets it free, so
  // the test fails instead of hanging.
  bool waited = false;
  // Waits up to five seconds and tells whether the call is still running. A refusal takes far
  // less, so waiting that long already counts as a failure.
  auto pending = [](auto& f) {
    return f.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
  };
  while (pending(adding) || pending(reading)) {
    waited = true;
    // A non-blocking open for writing fails at once if nobody has the pipe open for reading. If a
    // reader is stuck, it succeeds and frees the reader, and the close then gives it the end of
    // the file. The futures wait for their threads when destroyed, so a stuck one would hang the
    // test.
    const int w = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) ::close(w);
  }
  EXPECT_FALSE(waited);
  EXPECT_FALSE(adding.get());
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"'" + pipe.native() +
                                                    "' could not be read: not a regular file"});
  EXPECT_EQ(reading.get(), "not a regular file");
}

TEST_F(AddRoms, SixtyFourAndThreeKilobyteFilesBecomeSpecialEntries) {
  // Both options would affect an ordinary ROM: one its title, the other a repeated add. Special
  // files must pass by both.
  Session s = home.session({{"cGNName", "1"}, {"cDub", "1"}});
  // The size alone makes a file special: exactly 64 or 3072 bytes, whatever the contents. Other
  // short files, such as the 20 and 100 bytes tried earlier, are refused.
  const fs::path small = rom("pal.dat", Bytes(64, 'p'));
  ASSERT_EQ(AddROMs(s, ui, small), 0);
  ASSERT_EQ(AddROMs(s, ui, rom("menu.bin", Bytes(3072, 'm'))), 1);
  ASSERT_EQ(AddROMs(s, ui, small), 2);  // never compared as a double
  // The title is the whole file name with its extension, where an ordinary ROM would lose it.
  EXPECT_EQ(s.roms[0].Title.trimmed(), "pal.dat");
  EXPECT_EQ(s.roms[0].Size, 64);
  EXPECT_EQ(s.roms[0].Flags, flags::Special64);
  EXPECT_EQ(s.roms[1].Size, 3072);
  EXPECT_EQ(s.roms[1].Flags, flags::Special3072);
  EXPECT_EQ(s.roms[1].Crc, FixedText<8>());  // as in the never-used slot
  EXPECT_TRUE(ui.questions().empty());
  // From an archive it stores the archive, so the build can take it out again.
  test::writeArchive(roms() / "special.zip", test::ArchiveFormat::Zip,
                     {{"pal.nes", Bytes(64, 'p')}});
  ASSERT_EQ(AddROMs(s, ui, roms() / "special.zip"), 3);
  EXPECT_EQ(s.roms[3].FileName, "special.zip");
  EXPECT_EQ(s.roms[3].Title.trimmed(), "pal.nes");
  EXPECT_EQ(s.roms[3].Flags, flags::Special64);
  EXPECT_EQ(s.roms[3].FromZip, kTrue);
  // Special files get no checksum, so four adds leave nothing to write to the cache.
  flushCrcCache(s);
  EXPECT_EQ(cacheText(), "");
}

TEST_F(AddRoms, FullBufferRefusesTheNextRomAndKeepsTheLastSlotEmpty) {
  // A buffer size of 3 takes records in slots 0 to 2. Slot 3 exists as well but must stay empty,
  // and the checks at the end read it for that reason.
  Session s = home.session({}, /*buffSize=*/3);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(
        AddROMs(s, ui, rom("r" + std::to_string(i) + ".nes", test::nesRom(0, false, 16384, i))), i);
  EXPECT_FALSE(AddROMs(s, ui, rom("r3.nes", test::nesRom(0, false, 16384, 3))));
  // Special files take a slot like ROMs and meet the same limit, hence two messages in all.
  EXPECT_FALSE(AddROMs(s, ui, rom("special.bin", Bytes(64, 's'))));
  EXPECT_EQ(ui.messages(), std::vector<std::string>(2, kBufferFullMessage));
  EXPECT_EQ(s.roms.count(), 3);
  EXPECT_TRUE(s.roms[3].empty());
}

TEST_F(AddRoms, ABatchThatFillsTheBufferSaysSoOnceWithTheCountLeftOut) {
  Session s = home.session({{"cDub", "1"}}, /*buffSize=*/3);
  const fs::path twice = rom("r0.nes", test::nesRom(0, false, 16384, 0));
  std::vector<fs::path> files{twice};
  for (int i = 1; i < 6; ++i)
    files.push_back(rom("r" + std::to_string(i) + ".nes", test::nesRom(0, false, 16384, i)));
  files.push_back(rom("special.bin", Bytes(64, 's')));
  files.push_back(twice);  // past the full buffer: not asked about as a double
  // The batch gathers refusals for a full buffer instead of reporting them one at a time. Callers
  // add their files and then call finish, which shows the single message with the count.
  AddBatch batch(s, ui);
  for (const auto& f : files) batch.add(f);
  EXPECT_TRUE(ui.messages().empty());  // nothing until the batch is done
  batch.finish();
  EXPECT_EQ(ui.messages(),
            (std::vector<std::string>{kBufferFullMessage + "\n\n5 files were not added."}));
  EXPECT_TRUE(ui.questions().empty());
  EXPECT_EQ(batch.added(), 3);
  // Eight files were given and three slots were free. Left out are r3, r4 and r5, the special file
  // and the second r0.nes.
  EXPECT_EQ(batch.refused(), 5);
  EXPECT_EQ(s.roms.count(), 3);
  EXPECT_TRUE(s.roms[3].empty());
}

TEST_F(AddRoms, PromptsAboutUnknownAndBadDumps) {
  const Bytes bad = test::nesRom(0, false, 16384, 31), good = test::nesRom(0, false, 16384, 32);
  const Bytes unknown = test::nesRom(0, false, 16384, 33);
  Session s = home.session({{"cPBad", "1"}});
  // A [b1] code makes a dump bad, and a ROM without an entry is unknown; both lead to a question.
  // The [!] entry passes without one, so two answers are enough for three files.
  s.bigList = BigList({known(bad, "Bad", "(U) [b1]"), known(good, "Good", "(U) [!]")});
  ScriptedDialogs answers{Answer::No, Answer::Yes};
  const fs::path badPath = rom("bad.nes", bad), unknownPath = rom("unknown.nes", unknown);
  EXPECT_FALSE(AddROMs(s, answers, badPath));
  EXPECT_EQ(AddROMs(s, answers, unknownPath), 0);
  // Gets slot 1: the bad dump was declined and used no slot, so the unknown ROM is in slot 0.
  EXPECT_EQ(AddROMs(s, answers, rom("good.nes", good)), 1);
  EXPECT_EQ(answers.questions(),
            (std::vector<std::string>{
                "The ROM '" + badPath.native() + "' is an (U) [b1], Do you wish to add any ways?",
                "The ROM '" + unknownPath.native() +
                    "' is an unknown ROM, Do you wish to add any ways?"}));
}

TEST_F(AddRoms, SecondAddReadsTheCacheWithoutRewritingIt) {
  const Bytes bytes = test::nesRom(0, false, 16384, 41);
  const fs::path p = rom("Cached.nes", bytes);
  const fs::path cacheFile = home.programDir() / "crc32cache.ini";
  {
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, p), 0);
    flushCrcCache(s);
  }
  // The file was added as Cached.nes and is found as cached.nes, so this lookup ignores the case
  // of the key.
  EXPECT_EQ(IniDocument(cacheText()).get(roms().native(), "cached.nes"), crcTextOf(bytes));
  const auto written = fs::last_write_time(cacheFile);
  const Bytes before = cacheText();
  {
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, p), 0);
    flushCrcCache(s);
    EXPECT_EQ(s.roms[0].Crc.str(), crcTextOf(bytes));
  }
  EXPECT_EQ(cacheText(), before);
  // Equal contents would not reveal a rewrite, but the time would. A flush with nothing new must
  // leave the file alone.
  EXPECT_EQ(fs::last_write_time(cacheFile), written);

  // The cached value is what counts (the file is not summed again) ...
  WriteINI(cacheFile, roms().native(), "Cached.nes", "0000ABCD");
  {
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, p), 0);
    // This is not the real checksum of the file, so it can only have come from the cache.
    EXPECT_EQ(s.roms[0].Crc.str(), "0000ABCD");
  }
  // ... and without the cache it is computed and written again.
  fs::remove(cacheFile);
  {
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, p), 0);
    EXPECT_EQ(s.roms[0].Crc.str(), crcTextOf(bytes));
  }
  EXPECT_EQ(IniDocument(cacheText()).get(roms().native(), "Cached.nes"), crcTextOf(bytes));
}

TEST_F(AddRoms, NamesTheCacheCannotHoldSafelyAreNeverCachedNorMisread) {
  // These names would be misread in an ini file: an equals sign ends the key, a bracket opens a
  // section, a semicolon starts a comment, spaces at the ends are lost and a line break splits the
  // entry. Such files are summed on each add instead.
  const struct {
    const char* name;
  } unsafe[] = {{"a=b.nes"},   {"[x].nes"},    {";x.nes"},
                {" lead.nes"}, {"trail.nes "}, {"line\nbreak.nes"}};
  Session s = home.session();
  int slot = 0;
  for (const auto& c : unsafe) {
    SCOPED_TRACE(c.name);
    // The seed changes with the slot, so the checksums differ and a value taken from another file
    // would show.
    const Bytes bytes = test::nesRom(0, false, 16384, 50 + static_cast<uint32_t>(slot));
    ASSERT_EQ(AddROMs(s, ui, rom(c.name, bytes)), slot);
    EXPECT_EQ(s.roms[slot].Crc.str(), crcTextOf(bytes));
    ++slot;
  }
  // A file "a" must not take the value the line "a=b.nes=..." would give it.
  const Bytes plainA = test::nesRom(0, false, 16384, 99);
  ASSERT_EQ(AddROMs(s, ui, rom("a", plainA)), slot);
  EXPECT_EQ(s.roms[slot].Crc.str(), crcTextOf(plainA));
  flushCrcCache(s);
  const Bytes text = cacheText();
  // Comparing the whole text proves that none of the six names reached the file, not even in an
  // altered form.
  EXPECT_EQ(text, "[" + roms().native() + "]\na=" + crcTextOf(plainA) + "\n");
}

// A key lookup that ignores case would give both files one value, and the second would get the
// first one's checksum. The test expects them to be told apart within a session and again in a new
// one, where game.nes is added alone.
TEST_F(AddRoms, NamesDifferingOnlyInCaseAreDifferentFiles) {
  const Bytes upper = test::nesRom(0, false, 16384, 61), lower = test::nesRom(0, false, 16384, 62);
  {
    Session s = home.session();
    ASSERT_EQ(AddROMs(s, ui, rom("Game.nes", upper)), 0);
    ASSERT_EQ(AddROMs(s, ui, rom("game.nes", lower)), 1);
    EXPECT_EQ(s.roms[0].Crc.str(), crcTextOf(upper));
    EXPECT_EQ(s.roms[1].Crc.str(), crcTextOf(lower));
  }
  Session s = home.session();
  ASSERT_EQ(AddROMs(s, ui, roms() / "game.nes"), 0);
  EXPECT_EQ(s.roms[0].Crc.str(), crcTextOf(lower));
}

TEST_F(AddRoms, CacheChangedOnDiskIsReadAgainAndMergedOnWrite) {
  const fs::path cacheFile = home.programDir() / "crc32cache.ini";
  Session s = home.session();
  // This checksum is not flushed yet when the other program writes the file, so the session holds
  // a value that the file lacks while the file gains one that the session lacks.
  ASSERT_EQ(AddROMs(s, ui, rom("one.nes", test::nesRom(0, false, 16384, 71))), 0);
  // Another program adds a line meanwhile.
  WriteINI(cacheFile, roms().native(), "two.nes", "12345678");
  ASSERT_EQ(AddROMs(s, ui, rom("two.nes", test::nesRom(0, false, 16384, 72))), 1);
  // Not the checksum of the file just added, which shows that the session noticed the change on
  // disk and read the cache again.
  EXPECT_EQ(s.roms[1].Crc.str(), "12345678");
  flushCrcCache(s);
  const IniDocument cache(cacheText());
  EXPECT_EQ(cache.get(roms().native(), "two.nes"), "12345678");
  // The flush has to add its own value to the file as it now stands. Writing back an older copy
  // would lose two.nes.
  EXPECT_EQ(cache.get(roms().native(), "one.nes"), crcTextOf(test::nesRom(0, false, 16384, 71)));
}

TEST_F(AddRoms, InspectGivesTheRecordWithoutAddingOrCaching) {
  Session s = home.session({{"cGNName", "1"}, {"cPBad", "1"}});
  const Bytes bytes = test::nesRom(2, false, 16384, 81);
  // The [b] code together with cPBad would bring up a question in AddROMs. Inspecting must not
  // ask; it hands back the facts, with the index of the matching entry, and leaves the decision to
  // the caller.
  s.bigList = BigList({known(bytes, "Known", "(U) [b]")});
  const RomFacts f = inspectRom(s, rom("k.nes", bytes));
  EXPECT_EQ(f.refusal, "");
  EXPECT_EQ(f.entry.Title.trimmed(), "Known");
  EXPECT_EQ(f.bigListIndex, 0);
  EXPECT_EQ(f.entry.Mapper, 2);
  EXPECT_EQ(s.roms.count(), 0);
  EXPECT_TRUE(ui.questions().empty());
  // The checksum was computed but must not wait in the cache for a later flush.
  EXPECT_FALSE(s.crcCache.pending());
  // A refusal is returned as text in the same words that AddROMs would show, and no dialog is
  // involved.
  EXPECT_EQ(inspectRom(s, rom("s.nes", "x")).refusal,
            "'" + (roms() / "s.nes").native() + "' dosn't apear to be a NES rom!");
}

}  // namespace
}  // namespace quarvel::romlist

namespace quarvel::romlist {
namespace {

TEST(MapperList, NumbersAndRangesSeparatedByAnything) {
  // No value means that the list holds no number at all, which is different from a list without
  // the mapper. A range may run backwards, so 4-0 contains 2. In "1, 10" the zero belongs to 10
  // and does not stand for mapper 0. A number too large for an int still counts as an entry but
  // matches nothing here.
  struct Case {
    const char* list;
    int mapper;
    std::optional<bool> listed;
  } cases[] = {
      {"0,1,2,3,4,7", 4, true},  {"0,1,2,3,4,7", 5, false}, {"0-4 7 9", 3, true},
      {"0-4 7 9", 8, false},     {"66;70;71", 70, true},    {"4-0", 2, true},
      {"", 4, std::nullopt},     {"none", 4, std::nullopt}, {"1, 10", 0, false},
      {"99999999999", 4, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mapperInList(c.list, c.mapper), c.listed) << c.list;
}

TEST(MapperList, AddingWarnsOnlyWhenAskedAndTheListLacksTheMapper) {
  test::TempHome home;
  const fs::path p = home.root() / "roms" / "Game.nes";
  test::writeFile(p, test::nesRom(5));
  struct Case {
    const char* cMapper;
    const char* list;
    bool warned;
  } cases[] = {{"1", "0-4", true}, {"1", "0-5", false}, {"1", "", false}, {"0", "0-4", false}};
  for (const auto& c : cases) {
    Session s = home.session({{"cMapper", c.cMapper}});
    // Set directly on the session, since the list is not among the option values passed in when it
    // is built.
    s.options.MapperList = c.list;
    test::ScriptedDialogs ui;
    ASSERT_EQ(AddROMs(s, ui, p), 0) << c.list;  // added either way
    // Mapper 5 is missing from 0-4 and included in 0-5. An empty list says nothing about support,
    // so it gives no warning, and with cMapper at 0 the list is not considered. The ROM is added
    // in all four cases.
    ASSERT_EQ(ui.messages().size(), c.warned ? 1u : 0u) << c.cMapper << " " << c.list;
    if (c.warned) {
      EXPECT_EQ(ui.messages()[0], "The ROM '" + p.string() +
                                      "' uses mapper 5 (MMC5), which is not in the supported "
                                      "mapper list of this PocketNES version. It was added, but "
                                      "it may not run.");
    }
  }
}

}  // namespace
}  // namespace quarvel::romlist

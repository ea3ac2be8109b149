/*
 * Checks how chosen ROMs become .nes files: the name each one gets, which of its bytes are
 * written, and when an existing file may be replaced. Most tests build SplitRom values in memory,
 * pass them through chooseAll to ExtractSelected or ExtractToFolder, then compare the outcome, the
 * recorded dialogs and the files on disk. The trimming tests call romFileBytes directly first and
 * then repeat one case through an extraction, so both the rule and its use are covered. Scripted
 * answers must be queued before the extraction that consumes them. The last test covers where the
 * image path is stored.
 */
#include "splitter/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "core/crc32.h"
#include "core/files.h"
#include "core/ini.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::splitter {
namespace {
namespace fs = std::filesystem;
using test::Answer;

SplitRom rom(std::string title, uint32_t seed, size_t size = 16) {
  SplitRom r;
  r.title = std::move(title);
  r.data = test::nesRom(0, false, size, seed);
  // Matches the data, so a ROM from here counts as undamaged until a test changes one of the two.
  // A test that replaces data has to set this again.
  r.statedLength = static_cast<long long>(r.data.size());
  return r;
}

// Numbers the ROMs from 1 and stores pointers into the caller's vector, so that vector must
// outlive the result and must not grow or be reassigned while it is in use.
ChosenRoms chooseAll(const std::vector<SplitRom>& roms) {
  ChosenRoms c;
  for (size_t i = 0; i < roms.size(); ++i) c.emplace_back(i + 1, &roms[i]);
  return c;
}

TEST(SplitterFileNames, TheTitleMadeSafeForAFolder) {
  // Separators and control characters turn into underscores, and leading dots go:
  // "../../etc/passwd" becomes ".._.._etc_passwd" and then "_.._etc_passwd". A title with nothing
  // left, such as "..", falls back to the number passed in, here 7.
  const std::pair<std::string, std::string> cases[] = {
      {"  Zelda  ", "Zelda.nes"},
      {"Caf\xE9", "Caf\xC3\xA9.nes"},  // the image's Windows-1252, the file system's UTF-8
      {"Zelda: A/B", "Zelda_ A_B.nes"},
      {"../../etc/passwd", "_.._etc_passwd.nes"},
      {"..", "ROM 7.nes"},
      {".hidden", "hidden.nes"},
      {"", "ROM 7.nes"},
      {"Tab\there", "Tab_here.nes"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(proposedFileName(title, 7), name) << title;
}

class SplitterExtract : public ::testing::Test {
 protected:
  test::TempHome home;
  // Initialised from home, so it has to be declared after it.
  fs::path out = home.root() / "out";
  test::ScriptedDialogs ui;
  std::vector<SplitRom> roms = {rom("First", 1), rom(" Second ", 2), rom("Third", 3)};
};

TEST_F(SplitterExtract, OneSaveDialogPerRomProposingItsTitle) {
  // Only b.nes exists beforehand, so the single Yes queued below answers the only overwrite
  // question.
  test::writeFile(out / "b.nes", "old");
  ui.queueFile(out / "a.nes");
  ui.queueFile(out / "b.nes");
  ui.queueAnswer(Answer::Yes);
  ui.queueFile(out / "c.nes");
  // Read and written by the call: it gives the first dialog its starting directory and ends as the
  // directory of the last file saved.
  fs::path folder = home.root();
  const ExtractOutcome r = ExtractSelected(ui, chooseAll(roms), folder);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.written, (std::vector<fs::path>{out / "a.nes", out / "b.nes", out / "c.nes"}));
  EXPECT_EQ(ReadWholeFile(out / "b.nes"), roms[1].data);
  EXPECT_EQ(ui.questions(), (std::vector<std::string>{"Do you wish to overwrite the file \"" +
                                                      (out / "b.nes").string() + "\"?"}));
  ASSERT_EQ(ui.fileRequests().size(), 3u);
  const auto& first = ui.fileRequests()[0];
  EXPECT_EQ(first.kind, FileDialogRequest::Save);
  EXPECT_EQ(first.filter, "NES Files|*.nes|All Files|*.*");
  EXPECT_EQ(first.initialFile, "First.nes");
  EXPECT_EQ(first.initialDir, home.root());
  EXPECT_EQ(ui.fileRequests()[1].initialFile, "Second.nes");
  EXPECT_EQ(ui.fileRequests()[1].initialDir, out);  // where the last one went
  EXPECT_EQ(folder, out);
}

TEST_F(SplitterExtract, CancelOrNoEndsTheWholeExtraction) {
  for (const bool cancel : {true, false}) {
    test::writeFile(out / "b.nes", "old");
    // The first pass writes a.nes; left in place, it would raise an overwrite question of its own
    // in the second pass.
    fs::remove(out / "a.nes");
    // A fresh object drops the requests, questions and unused c.nes of the previous pass, so the
    // counts below belong to one pass.
    ui = test::ScriptedDialogs{Answer::No};
    ui.queueFile(out / "a.nes");
    ui.queueFile(cancel ? std::nullopt : std::optional<fs::path>(out / "b.nes"));
    // Stays unused in both passes: two file requests in total show that no dialog opens after the
    // stop.
    ui.queueFile(out / "c.nes");
    fs::path folder;
    const ExtractOutcome r = ExtractSelected(ui, chooseAll(roms), folder);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.written, (std::vector<fs::path>{out / "a.nes"}));  // what was written stays
    EXPECT_EQ(ReadWholeFile(out / "b.nes"), "old");
    EXPECT_FALSE(fs::exists(out / "c.nes"));
    EXPECT_EQ(ui.fileRequests().size(), 2u);
    EXPECT_EQ(ui.questions().size(), cancel ? 0u : 1u);
  }
}

TEST_F(SplitterExtract, IntoAFolderEveryNameOnceAndNothingReplacedUnasked) {
  roms.push_back(rom("first", 4));  // the same name but for case
  roms.push_back(rom("../escape", 5));
  SplitRom empty = rom("Empty", 6);
  empty.data.clear();
  empty.statedLength = -1;  // as a damaged header may say
  roms.push_back(empty);
  const ExtractOutcome r = ExtractToFolder(ui, chooseAll(roms), out);
  EXPECT_FALSE(r.stopped);
  // Five paths for six ROMs: the empty one is reported and skipped without stopping the run.
  EXPECT_EQ(r.written,
            (std::vector<fs::path>{out / "First.nes", out / "Second.nes", out / "Third.nes",
                                   out / "first (2).nes", out / "_escape.nes"}));
  EXPECT_EQ(ReadWholeFile(out / "first (2).nes"), roms[3].data);
  EXPECT_EQ(ui.messages(),
            (std::vector<std::string>{
                "\"Empty\" was not extracted: its header states a length of -1 bytes."}));

  // Again: the first file is there now; No keeps it and ends the run.
  test::writeFile(out / "First.nes", "kept");
  test::ScriptedDialogs no{Answer::No};
  const ExtractOutcome again = ExtractToFolder(no, chooseAll(roms), out);
  EXPECT_TRUE(again.stopped);
  EXPECT_TRUE(again.written.empty());
  EXPECT_EQ(ReadWholeFile(out / "First.nes"), "kept");
  // The other names exist by now too, so a single question shows that the first No ended the run.
  EXPECT_EQ(no.questions().size(), 1u);
}

// A build pads a ROM with zero bytes to keep the next one on the word grid or
// aligned; the extracted file is the ROM as it was added, so its CRC is found again.
TEST_F(SplitterExtract, TheBuildsPaddingIsNotPartOfTheRomFile) {
  const Bytes whole = test::nesRom(0, false, 16384, 7);
  struct Case {
    const char* what;
    Bytes data;
    Bytes file;
  };
  // The whole ROM is 16400 bytes, already a multiple of four, so up to 255 zeros can be alignment:
  // 252 are dropped, while 256 are too many and all stay.
  const Case cases[] = {
      {"no padding", whole, whole},
      {"word padding", whole + Bytes(3, '\0'), whole},
      {"alignment padding", whole + Bytes(252, '\0'), whole},
      {"256 zero bytes are more than a build adds", whole + Bytes(256, '\0'),
       whole + Bytes(256, '\0')},
      {"bytes that are not zero are the ROM's", whole + "ab", whole + "ab"},
      {"a header that measures nothing", whole.substr(0, 4) + Bytes(12, '\0') + Bytes(8, '\0'),
       whole.substr(0, 4) + Bytes(20, '\0')},
  };
  for (const auto& c : cases) {
    SplitRom r = rom("Padded", 1);
    r.data = c.data;
    // Counts the padding as well, so the stated length cannot tell where the ROM ends; the cut has
    // to come from the bytes themselves.
    r.statedLength = static_cast<long long>(c.data.size());
    EXPECT_EQ(romFileBytes(r), c.file) << c.what;
  }
  roms = {rom("Padded", 1)};
  roms.back().data = whole + Bytes(100, '\0');
  ASSERT_EQ(ExtractToFolder(ui, chooseAll(roms), out).written.size(), 1u);
  EXPECT_EQ(ReadWholeFile(out / "Padded.nes"), whole);
}

// A database that knows the ROM files given: by the CRC of their bytes after the
// 16-byte iNES header, as a ROM is identified when it is added.
BigList knowing(const std::vector<Bytes>& files) {
  std::vector<BigListEntry> entries;
  for (const Bytes& f : files) {
    // Each file must hold at least 16 bytes, or the unsigned subtraction wraps around.
    std::string crc = CrcText(crc32Of(CrcTable(), f.data() + 16, f.size() - 16));
    for (char& ch : crc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    BigListEntry e;
    e.Crc.set(crc);
    e.GoodName = "Known";
    entries.push_back(e);
  }
  // Ordered by the lower-case CRC text, the same form that is stored in the entries.
  std::sort(entries.begin(), entries.end(), [](const BigListEntry& x, const BigListEntry& y) {
    return x.Crc.view() < y.Crc.view();
  });
  return BigList(entries);
}

// A ROM file longer than its iNES header says: the build's word padding and
// alignment zeros after it go, the file's own bytes stay.
TEST_F(SplitterExtract, ARomLongerThanItsHeaderSaysComesBackAsTheFileThatWasAdded) {
  const Bytes whole = test::nesRom(0, false, 16384, 7);
  const Bytes tail = whole + "trailer";                    // 16407 bytes: 1 zero of word padding
  const Bytes zeros = whole + "trailer" + Bytes(9, '\0');  // a file that itself ends in zeros
  // Its last non-zero byte lies at least 100 bytes before the end, so trimming by zeros alone
  // would cut into the 16400 bytes its header accounts for.
  Bytes inside = whole;                                    // zeros within its iNES length
  inside.replace(inside.size() - 100, 100, Bytes(100, '\0'));
  // The second entry matches none of the cases; alone in the other database, it makes a list that
  // has entries but no match.
  const BigList db = knowing({zeros, test::nesRom(0, false, 16384, 8)});
  const BigList other = knowing({test::nesRom(0, false, 16384, 8)});
  const BigList empty;
  struct Case {
    const char* what;
    Bytes data;
    const BigList* database;
    Bytes file;
  };
  // With the 16407-byte tail, 1 zero reaches 16408 and up to 255 more may follow, so 256 go but
  // 257 all stay. The file ending in zeros has 16416 bytes: followed by 240 more, only a matching
  // CRC brings back 16416, and otherwise the cut falls at 16407.
  const Case cases[] = {
      {"a tail that is not zero", tail + Bytes(1 + 200, '\0'), nullptr, tail},
      {"the most zeros a build puts there", tail + Bytes(1 + 255, '\0'), nullptr, tail},
      {"one more is the file's", tail + Bytes(1 + 256, '\0'), nullptr, tail + Bytes(1 + 256, '\0')},
      {"the database knows its length", zeros + Bytes(240, '\0'), &db, zeros},
      {"the database knows it without padding", zeros, &db, zeros},
      {"the database knows it, a few zeros after it", zeros + Bytes(3, '\0'), &db, zeros},
      {"a database that does not know it: to the last non-zero byte", zeros + Bytes(240, '\0'),
       &other, whole + "trailer"},
      {"an empty database", zeros + Bytes(240, '\0'), &empty, whole + "trailer"},
      {"no database", zeros + Bytes(240, '\0'), nullptr, whole + "trailer"},
      {"never below the iNES length", inside + Bytes(200, '\0'), nullptr, inside},
      {"never below the iNES length, with a database", inside + Bytes(200, '\0'), &other, inside},
  };
  for (const auto& c : cases) {
    SplitRom r = rom("Longer", 1);
    r.data = c.data;
    r.statedLength = static_cast<long long>(c.data.size());
    EXPECT_EQ(romFileBytes(r, c.database), c.file) << c.what;
  }

  // The old layout has no alignment: it keeps what followed the ROM's length.
  SplitRom old = rom("Old", 1);
  // An absent stated length is what marks a ROM as coming from the old layout.
  old.statedLength.reset();
  old.data = tail + Bytes(3, '\0');
  EXPECT_EQ(romFileBytes(old, &db), old.data);
  // Here only zeros follow the iNES length, and those are dropped in the old layout too.
  old.data = whole + Bytes(100, '\0');
  EXPECT_EQ(romFileBytes(old, &db), whole);

  // Both extractions take the database.
  roms = {rom("Known", 1)};
  // Without the database this would be written as 16407 bytes, so finding all 16416 on disk shows
  // that the pointer reached the trimming.
  roms.back().data = zeros + Bytes(100, '\0');
  roms.back().statedLength = static_cast<long long>(roms.back().data.size());
  ASSERT_EQ(ExtractToFolder(ui, chooseAll(roms), out, &db).written.size(), 1u);
  EXPECT_EQ(ReadWholeFile(out / "Known.nes"), zeros);
  ui.queueFile(out / "chosen.nes");
  fs::path folder = out;
  ASSERT_EQ(ExtractSelected(ui, chooseAll(roms), folder, &db).written.size(), 1u);
  EXPECT_EQ(ReadWholeFile(out / "chosen.nes"), zeros);
}

TEST(SplitterSettings, TheImagePathLivesInSelvaneIni) {
  test::TempHome home;
  storeImagePath(home.paths(), "/images/my compilation.gba");
  EXPECT_EQ(storedImagePath(home.paths()), "/images/my compilation.gba");
  EXPECT_EQ(ReadINI(home.configDir() / "Selvane.ini", "eater", "file"),
            "/images/my compilation.gba");
  // Storing the path must not create the other settings file as a side effect.
  EXPECT_FALSE(fs::exists(home.ini()));
}

}  // namespace
}  // namespace quarvel::splitter

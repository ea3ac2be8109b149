// The PogoNES directory build: one patched ROM file per title, invalid name
// characters replaced after one question, names kept inside the folder.
#include "compilation/pogones.h"

#include "build_fixture.h"
#include "support/archives.h"
#include "support/recording_starter.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::buildPogoDirectory;

// Compared word for word with the question the build asks, so a change of wording there needs the
// same change here.
const std::string kPrompt =
    "You have an invalid file name character as a ROM name. The invalid characters are "
    "\\/:*?\"<>| All occurences of them will be replaced with what ever character you give.";
// Shown when the answer cannot be used as a replacement character; the run then goes on with "_".
const std::string kStrike2 = "Strike 2, You're stuck with underscores.";

// Gives each test an empty output folder directly under the temporary root, where a file that
// escaped from it would show up in the root's listing.
class PogoTest : public BuildTest {
 protected:
  fs::path out = home.root() / "pogo";
  void SetUp() override {
    BuildTest::SetUp();
    fs::create_directories(out);
  }
  // A ROM file of its own for each title, so each output can be told apart.
  Bytes addRom(const std::string& title, uint32_t seed) {
    // The seed makes the contents differ and also names the source file, rom1.nes for seed 1. Two
    // calls with the same seed in one test would therefore share a source file.
    const Bytes rom = nesRom(0, false, 16384, seed);
    add(file("rom" + std::to_string(seed) + ".nes", rom), title);
    return rom;
  }
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename());
    // Directory iteration has no set order, so the names are sorted by byte value: capitals come
    // before "_", and "_" before small letters.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Each invalid character is replaced by itself, so "?:" becomes "--". The third title needs a
// replacement too, but the answer from the first is used again without a new question.
TEST_F(PogoTest, AsksOnceAndUsesTheAnswerForEveryInvalidCharacterOfTheRun) {
  const Bytes a = addRom("Game?: Part One", 1);
  const Bytes b = addRom("Plain Title", 2);
  const Bytes c = addRom("Other*Game", 3);
  ScriptedDialogs ui;
  ui.queueInput("-+");  // only the first character counts
  const auto r = buildPogoDirectory(s, ui, out);

  EXPECT_EQ(ui.questions(), std::vector<std::string>{kPrompt});
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(written(),
            (std::vector<std::string>{"Game-- Part One.nes", "Other-Game.nes", "Plain Title.nes"}));
  EXPECT_EQ(ReadWholeFile(out / "Game-- Part One.nes"), a);
  EXPECT_EQ(ReadWholeFile(out / "Plain Title.nes"), b);
  EXPECT_EQ(ReadWholeFile(out / "Other-Game.nes"), c);
  // The titles themselves keep their characters.
  EXPECT_EQ(s.roms[0].Title.trimmed(), "Game?: Part One");
  // Progress is reported once for each ROM with the total beside it, and the UI gets one chance to
  // handle events for each.
  EXPECT_EQ(ui.progressCalls(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(ui.pumps(), 3);
}

TEST_F(PogoTest, AnEmptyOrInvalidAnswerGivesUnderscores) {
  // The answers are an invalid character, a text that starts with one, an empty text, a cancelled
  // dialog and a control character. "|x" shows that the valid second character is not tried.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"/", "A_B"}, {"|x", "A_B"}, {"", "A_B"}, {std::nullopt, "A_B"}, {"\t", "A_B"}};
  for (const auto& [answer, name] : cases) {
    fs::remove_all(out);
    fs::create_directories(out);
    // Without emptying the list, the titles of the last case would remain and the new ones would
    // clash with them and get numbered names.
    s.roms.reset();
    addRom("A<B", 1);
    addRom("C>D", 2);
    ScriptedDialogs ui;
    ui.queueInput(answer);
    buildPogoDirectory(s, ui, out);
    EXPECT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kStrike2}) << answer.value_or("(cancel)");
    // The second title gets its underscore without another question or message, so the fallback
    // holds for the rest of the run.
    EXPECT_EQ(written(), (std::vector<std::string>{name + ".nes", "C_D.nes"}));
  }
}

TEST_F(PogoTest, TitlesWithoutInvalidCharactersNeverAsk) {
  // Blanks around a title are trimmed from the file name and do not count as invalid characters.
  addRom("  Spaced Out  ", 1);
  addRom("Caf\xE9 (E)", 2);  // single-byte title, a UTF-8 file name
  ScriptedDialogs ui;
  buildPogoDirectory(s, ui, out);
  EXPECT_TRUE(ui.questions().empty());
  EXPECT_EQ(written(), (std::vector<std::string>{"Caf\xC3\xA9 (E).nes", "Spaced Out.nes"}));
}

TEST_F(PogoTest, NoTitleWritesOutsideTheChosenFolder) {
  for (const char* title : {"../../escaped", "/etc/passwd", "..", "a\\..\\b"})
    addRom(title, static_cast<uint32_t>(s.roms.count() + 1));
  // The explicit length keeps the text after the NUL. The control character becomes "_" and the
  // NUL a space, giving "x_y z".
  s.roms[3].Title = std::string("x\x01y\x00z", 5);  // a control character; NUL pads like a space
  ScriptedDialogs ui;
  ui.queueInput("_");
  // Slashes are replaced first and leading dots then dropped: "../../escaped" turns into
  // ".._.._escaped" and ends as "_.._escaped". Nothing is left of "..", so the third title falls
  // back to a numbered name.
  const auto r = buildPogoDirectory(s, ui, out);
  EXPECT_EQ(ui.questions().size(), 1u);
  ASSERT_EQ(r.written.size(), 4u);
  for (const auto& w : r.written) EXPECT_EQ(w.file.parent_path(), out) << w.file;
  // No name starts with a dot: ".." is "ROM 3", not the hidden "...nes".
  EXPECT_EQ(written(), (std::vector<std::string>{"ROM 3.nes", "_.._escaped.nes", "_etc_passwd.nes",
                                                 "x_y z.nes"}));
  // Nothing appeared beside or above the folder.
  std::vector<std::string> around;
  for (const auto& e : fs::directory_iterator(home.root())) around.push_back(e.path().filename());
  std::sort(around.begin(), around.end());
  // The full listing is compared, so one extra file or folder at this level fails the test.
  EXPECT_EQ(around, (std::vector<std::string>{"config", "pogo", "program", "work"}));
}

// Names are compared without regard to case, so TETRIS clashes with Tetris and gets "(2)". That
// takes the name of the third title, which becomes "Tetris (2) (2)", and the fourth finds both the
// plain name and "(2)" in use and gets "(3)".
TEST_F(PogoTest, EqualTitlesAndBlankTitlesGetNamesOfTheirOwn) {
  const Bytes a = addRom("Tetris", 1);
  const Bytes b = addRom("TETRIS", 2);
  const Bytes c = addRom("Tetris (2)", 3);
  const Bytes d = addRom("Tetris", 4);
  const Bytes e = addRom("      ", 5);  // named after its file, rom5.nes
  ScriptedDialogs ui;
  const auto r = buildPogoDirectory(s, ui, out);
  EXPECT_TRUE(ui.questions().empty());
  ASSERT_EQ(r.written.size(), 5u);
  const std::vector<std::string> names = {"Tetris.nes", "TETRIS (2).nes", "Tetris (2) (2).nes",
                                          "Tetris (3).nes", "rom5.nes"};
  const std::vector<Bytes> data = {a, b, c, d, e};
  // The results come in list order, so names and contents can be checked by the same index.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(r.written[i].file, out / names[i]);
    EXPECT_EQ(ReadWholeFile(out / names[i]), data[i]) << names[i];
  }
}

TEST_F(PogoTest, MissingFilesAreLeftOutArchivesAreReadAndOldFilesReplaced) {
  const Bytes a = addRom("First", 1);
  add(dir / "gone.nes", "Gone");
  const Bytes zipped = nesRom(1, false, 16384, 9);
  writeArchive(dir / "game.zip", ArchiveFormat::Zip, {{"game.nes", zipped}});
  // The entry is marked as coming from an archive, and the output must hold the ROM's bytes, not
  // those of the zip.
  s.roms[add(dir / "game.zip", "Zipped")].FromZip = kTrue;
  writeFile(out / "First.nes", "an older build");

  ScriptedDialogs ui;
  const auto r = buildPogoDirectory(s, ui, out);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"The file " + (dir / "gone.nes").string() +
                                                    " could not be found."});
  // Left-out entries are reported by their index in the list, here 1. The progress count below
  // still includes them.
  EXPECT_EQ(r.leftOut, std::vector<int>{1});
  EXPECT_EQ(written(), (std::vector<std::string>{"First.nes", "Zipped.nes"}));
  EXPECT_EQ(ReadWholeFile(out / "First.nes"), a);
  EXPECT_EQ(ReadWholeFile(out / "Zipped.nes"), zipped);
  EXPECT_EQ(ui.progressCalls().size(), 3u);
}

TEST_F(PogoTest, AFileThatCannotBeWrittenStopsTheRunWithAMessage) {
  addRom("First", 1);
  addRom("Blocked", 2);
  addRom("Third", 3);
  // A folder of that name makes the write fail whatever rights the test runs with.
  fs::create_directories(out / "Blocked.nes");  // a folder where the file should go
  ScriptedDialogs ui;
  const auto r = buildPogoDirectory(s, ui, out);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0], r.error);
  EXPECT_NE(r.error.find("Blocked.nes"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("1 of 3 files were written"), std::string::npos) << r.error;
  // What was written before the failure stays in the result, while the titles after it are not
  // tried.
  EXPECT_EQ(r.written.size(), 1u);
  EXPECT_FALSE(fs::exists(out / "Third.nes"));
}

TEST_F(PogoTest, CommandAsksForTheFolderWithTagThreeAndLaunchesOnIt) {
  RecordingStarter starter;
  s.programStarter = &starter;
  s.options.cEmu = 1;
  s.options.tEmu = file("bin/emu", "x").string();
  s.options.tArgu1 = "--dir \"$d\" --file $f";
  addRom("Game", 1);

  ScriptedDialogs ui;
  // No directory is queued, so the scripted dialog behaves as cancelled.
  EXPECT_FALSE(compilation::buildPogoCommand(s, ui));  // cancelled: nothing written or stored
  EXPECT_TRUE(written().empty());
  EXPECT_EQ(s.readSetting("DlgDir", "3"), "");
  EXPECT_TRUE(starter.starts.empty());

  // The trailing slash must be gone from the result and the stored setting, since a path with one
  // compares unequal to a path without.
  ui.queueDirectory(out.string() + "/");
  const auto r = compilation::buildPogoCommand(s, ui);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->folder, out);
  EXPECT_EQ(written(), std::vector<std::string>{"Game.nes"});
  EXPECT_EQ(s.readSetting("DlgDir", "3"), out.string());
  EXPECT_EQ(starter.starts,
            (std::vector<RecordingStarter::Start>{
                {s.options.tEmu, {"--dir", out.string(), "--file", out.string()}}}));

  // The next run opens where the last one went.
  compilation::buildPogoCommand(s, ui);
  ASSERT_EQ(ui.directoryRequests().size(), 3u);
  EXPECT_EQ(ui.directoryRequests()[0].initialDir, fs::path());
  EXPECT_EQ(ui.directoryRequests()[2].initialDir, out);
  for (const auto& req : ui.directoryRequests()) {
    EXPECT_EQ(req.tag, "3");
    EXPECT_EQ(req.title, "Select Directory");
  }
}

}  // namespace
}  // namespace quarvel::test

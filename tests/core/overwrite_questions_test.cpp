// The windows' writers: a chosen file that exists, even under a hidden name, is
// replaced only after Yes to the question, and No keeps its bytes.
#include <gtest/gtest.h>

#include <functional>

#include "compilation/build.h"
#include "core/files.h"
#include "romlist/project.h"
#include "saves/save_manager.h"
#include "splash/viewer.h"
#include "splitter/extract.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// One command under test. `question` builds the exact text expected for a target path, and `run`
// must lead the command to the point where it would write that target.
struct WindowWriter {
  const char* name;
  std::function<std::string(const fs::path& target)> question;
  // Runs the command with the file dialog answering `target`.
  std::function<void(Session&, test::ScriptedDialogs&, const fs::path& dir)> run;
};

// For writers whose question doesn't depend on the path. The lambda holds its own copy of the
// text, because the parameter is gone by the time a test calls it.
std::function<std::string(const fs::path&)> fixed(std::string text) {
  return [text](const fs::path&) { return text; };
}

// Both tests walk this table, so a writer added here is checked for hidden and for read-only
// targets alike.
const WindowWriter kWriters[] = {
    {"Save Project", fixed(romlist::kOverwriteQuestion),
     [](Session& s, test::ScriptedDialogs& ui, const fs::path&) {
       romlist::saveProjectCommand(s, ui);
     }},
    {"Build", fixed("File already exists, do you wish to overwrite?"),
     [](Session& s, test::ScriptedDialogs& ui, const fs::path& dir) {
       // This emulator file lies in the same folder as the target, which is why the hidden-file
       // test accepts two entries there for this writer.
       test::writeFile(dir / "pocketnes.gba", Bytes(45088, 'E'));
       compilation::BuildRequest r;
       r.emulator = dir / "pocketnes.gba";
       compilation::buildCommand(s, ui, r);
     }},
    {"save manager Save", fixed(saves::kSaveOverwriteQuestion),
     [](Session&, test::ScriptedDialogs& ui, const fs::path&) {
       // saveDestination takes a path that is already chosen, so this row asks the file dialog
       // itself. Dereferencing the answer relies on the test having called queueFile before `run`.
       const auto target = ui.chooseFile({});
       saves::saveDestination(saves::SaveBlocks{}, ui, *target);
     }},
    {"RAW viewer Save as BMP", fixed(splash::kBmpOverwriteQuestion),
     [](Session&, test::ScriptedDialogs& ui, const fs::path&) {
       splash::saveBmpView(ui, splash::Picture(240, 160), [](const std::string&) {});
     }},
    {"splitter Extract", splitter::overwriteQuestion,
     [](Session&, test::ScriptedDialogs& ui, const fs::path& dir) {
       splitter::SplitRom rom;
       rom.title = "Game";
       // The space after \x1a also ends the hex escape, which would otherwise swallow a following
       // hex digit.
       rom.data = Bytes("NES\x1a rom bytes");
       fs::path folder = dir;
       // The selection holds a pointer to the local `rom`, which has to outlive the call.
       splitter::ExtractSelected(ui, {{1, &rom}}, folder);
     }},
};

TEST(OverwriteQuestions, AHiddenFileIsAskedForAndNoKeepsIt) {
  for (const WindowWriter& w : kWriters) {
    SCOPED_TRACE(w.name);
    // A fresh home for each writer keeps files made by one row out of the folder the next row
    // counts.
    test::TempHome home;
    Session s = home.session();
    const fs::path dir = home.root() / "work";
    const fs::path target = dir / ".hidden.file";
    test::writeFile(target, "the user's own bytes");
    test::ScriptedDialogs ui{test::Answer::No};
    ui.queueFile(target);
    w.run(s, ui, dir);
    // Comparing the whole list fails on a missing question and on a second one, not just on wrong
    // wording.
    EXPECT_EQ(ui.questions(), std::vector<std::string>{w.question(target)});
    EXPECT_EQ(ReadWholeFile(target), "the user's own bytes");
    // Counting the entries catches a temporary file left behind or output written under another
    // name, which the check of the target's bytes would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              fs::exists(dir / "pocketnes.gba") ? 2 : 1);
  }
}

// A rename replaces a read-only file without a word from the system: the question says it.
TEST(OverwriteQuestions, AReadOnlyFileIsNamedAsSuch) {
  for (const WindowWriter& w : kWriters) {
    SCOPED_TRACE(w.name);
    test::TempHome home;
    Session s = home.session();
    const fs::path dir = home.root() / "work";
    const fs::path target = dir / "kept.file";
    test::writeFile(target, "the user's own bytes");
    // The write permission goes only after the content is written, since writeFile has to create
    // the file first.
    fs::permissions(target, fs::perms(0444));
    test::ScriptedDialogs ui{test::Answer::No};
    ui.queueFile(target);
    w.run(s, ui, dir);
    // The warning is appended to the writer's usual question, so the user still gets a single
    // question that also names the file.
    EXPECT_EQ(ui.questions(),
              std::vector<std::string>{w.question(target) + " The file " + target.string() +
                                       " is read-only; Yes replaces it all the same."});
    EXPECT_EQ(ReadWholeFile(target), "the user's own bytes");
  }
}

}  // namespace
}  // namespace quarvel

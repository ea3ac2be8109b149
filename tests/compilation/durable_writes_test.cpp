// Every kind of file the program writes reaches the device before the program says
// it is done: the file itself under its temporary name, then the folder that names it.
#include <functional>

#include "build_fixture.h"
#include "codes/hacks_append.h"
#include "compilation/pogones.h"
#include "core/crc_cache.h"
#include "core/ini.h"
#include "pogotools/ext_renamer.h"
#include "romlist/project.h"
#include "saves/save_manager.h"
#include "splitter/extract.h"
#include "support/sync_recorder.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

class DurableWrites : public BuildTest {};

// Each table row runs alone under its own recorder, so the sync counts belong to that one writer.
// A new kind of output file is covered by adding a row here.
TEST_F(DurableWrites, EveryWriterSyncsItsFileAndItsFolder) {
  // The one game feeds both the image build and the PogoNES build, and its title gives the latter
  // its output name, Game.nes.
  add(file("game.nes", nesRom(0, false, 16384, 3)), "Game");
  const fs::path out = home.root() / "card";
  fs::create_directories(out);
  splitter::SplitRom rom;
  rom.title = "Split";
  rom.data = nesRom(0, false, 16384, 4);
  struct Writer {
    const char* what;
    std::function<void()> run;
    // The list must be complete, because the total number of syncs is checked against its length.
    std::vector<fs::path> files;  // what it writes
  };
  const std::vector<Writer> writers = {
      {"settings", [&] { WriteINI(home.ini(), "options", "cPad", "1"); }, {home.ini()}},
      {"project", [&] { romlist::SaveProject(s, out / "list.qvp"); }, {out / "list.qvp"}},
      {"CRC cache",
       [&] {
         CrcCache cache(home.programDir() / "crc32cache.ini");
         cache.store(dir.string(), "game.nes", "0123ABCD");
         EXPECT_TRUE(cache.flush());
       },
       {home.programDir() / "crc32cache.ini"}},
      {"hacks file",
       [&] { codes::addHacksLine(s, "Game", "$0x $0x0011 EA:EB - Mine"); },
       {home.programDir() / "neshacks.txt"}},
      {"save file",
       [&] {
         ScriptedDialogs ui;
         EXPECT_TRUE(saves::saveDestination(saves::SaveBlocks{}, ui, out / "game.sav"));
       },
       {out / "game.sav"}},
      {"image and blank save",
       [&] {
         ScriptedDialogs ui;
         auto r = request();
         // This makes the build write a second file, all.sav beside all.gba, so the row lists two
         // files.
         r.blankSav = true;
         EXPECT_TRUE(compilation::buildImage(s, ui, r, out / "all.gba").written);
       },
       {out / "all.gba", out / "all.sav"}},
      {"split ROMs",
       [&] {
         ScriptedDialogs ui;
         // The split folder is not created here, so the extractor has to make it before it can
         // write Split.nes.
         splitter::ExtractToFolder(ui, {{1, &rom}}, out / "split");
       },
       {out / "split" / "Split.nes"}},
      {"PogoNES files",
       [&] {
         ScriptedDialogs ui;
         fs::create_directories(out / "pogo");
         compilation::buildPogoDirectory(s, ui, out / "pogo");
       },
       {out / "pogo" / "Game.nes"}},
  };
  for (const Writer& w : writers) {
    const SyncRecorder sync;
    w.run();
    for (const fs::path& f : w.files) {
      ASSERT_TRUE(fs::is_regular_file(f)) << w.what << ": " << f;
      EXPECT_EQ(sync.filesNamed(f.filename().string()), 1) << w.what << ": " << f;
      EXPECT_GE(sync.foldersAt(f.parent_path()), 1) << w.what << ": " << f;
    }
    // The exact total rules out extra syncs. The image row must record four calls: one for each of
    // its two files and, as both lie in the same folder, two for that folder.
    EXPECT_EQ(sync.calls().size(), 2 * w.files.size()) << w.what;
  }
  // Renamed files keep their bytes, but the new names must reach the card too.
  writeFile(out / "x.nes", "x");
  // Recording starts after x.nes is written, so that the count below covers the rename alone.
  const SyncRecorder sync;
  ScriptedDialogs ui;
  pogotools::renameExtensions(ui, out, {"x.nes"}, true);
  ASSERT_TRUE(fs::is_regular_file(out / "x.NES"));
  EXPECT_EQ(sync.foldersAt(out), 1);
}

}  // namespace
}  // namespace quarvel::test

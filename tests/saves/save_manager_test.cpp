// The save manager's commands: copying, deleting and moving blocks, the paths
// and folders it remembers, loading and writing the destination.
#include "saves/save_manager.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/save_files.h"
#include "support/scripted_dialogs.h"

namespace quarvel::saves {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::BlockSpec;
using test::cfgBlock;
using test::saveBlock;
using test::saveFile;

// A table whose source holds the configuration and three SRAM saves A, B, C.
SaveBlocks table(int destinationBlocks = 0) {
  SaveBlocks t;
  t.setSection(kSource, parseSaveFile(saveFile({cfgBlock(), saveBlock({.title = "A"}),
                                                saveBlock({.title = "B", .size = 100}),
                                                saveBlock({.title = "C", .size = 60})}))
                            .blocks);
  // Each block comes from its own one-block file and goes straight into its slot, without the
  // checks of copyToDestination. The blocks are named D0, D1 and so on and take 60 bytes each.
  for (int i = 0; i < destinationBlocks; ++i)
    t.at(kDestination, i) =
        parseSaveFile(saveFile({saveBlock({.title = "D" + std::to_string(i), .size = 60})}))
            .blocks[0];
  return t;
}

std::vector<std::string> dest(const SaveBlocks& t) { return listing(t, kDestination); }

// An empty string means that there is nothing to tell the user: either the copy was made or the
// index named no block. The slot count is what tells the two apart.
TEST(SaveBlocksTable, CopyAppendsTheWholeBlockAndMayRepeatIt) {
  SaveBlocks t = table();
  EXPECT_EQ(t.copyToDestination(1), "");
  EXPECT_EQ(t.copyToDestination(2), "");
  EXPECT_EQ(t.copyToDestination(1), "");
  EXPECT_EQ(dest(t), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(t.at(kDestination, 0), t.at(kSource, 1));
  EXPECT_EQ(t.at(kDestination, 2), t.at(kDestination, 0));
  EXPECT_EQ(t.GetSize(kDestination), 8240 * 2 + 100);
  // No selection, or a line past the source's blocks: nothing happens.
  EXPECT_EQ(t.copyToDestination(-1), "");
  EXPECT_EQ(t.copyToDestination(4), "");
  EXPECT_EQ(t.CountSlots(kDestination), 3);
}

TEST(SaveBlocksTable, CopyRefusals) {
  const std::string limit =
      "You've gone over the limit of 40 usable slots! Delete some before adding more.";
  const std::string cfg = "Don't port over the CFG.";
  SaveBlocks t = table();
  EXPECT_EQ(t.copyToDestination(0), cfg);
  // A configuration block under another title is still the configuration.
  t.at(kSource, 3).BlockType = Config;
  EXPECT_EQ(t.copyToDestination(3), cfg);
  EXPECT_EQ(t.CountSlots(kDestination), 0);

  // The section is full here, so both copies fail on the count before the block itself is looked
  // at. Index 0 is the configuration and would get the CFG message if there were room.
  SaveBlocks full = table(40);
  EXPECT_EQ(full.copyToDestination(1), limit);
  EXPECT_EQ(full.copyToDestination(0), limit);  // the limit is told first
  EXPECT_EQ(full.CountSlots(kDestination), 40);
  EXPECT_TRUE(full.at(kDestination, 40).empty());
}

TEST(SaveBlocksTable, DeleteMovesTheRestUpAndSaysWhatToSelect) {
  // The result is the line to select next. Deleting index 0 or 1 of three keeps the index, which
  // now names the following block; deleting the last, index 2, falls back to 1; emptying the
  // section gives -1. An index of -1 or 3 names no block, so the list stays and -1 comes back.
  const struct {
    int blocks, remove, select;
    std::vector<std::string> left;
  } cases[] = {
      {1, 0, -1, {}},          {3, 2, 1, {"D0", "D1"}},         {3, 0, 0, {"D1", "D2"}},
      {3, 1, 1, {"D0", "D2"}}, {3, -1, -1, {"D0", "D1", "D2"}}, {3, 3, -1, {"D0", "D1", "D2"}},
  };
  for (const auto& c : cases) {
    SaveBlocks t = table(c.blocks);
    EXPECT_EQ(t.deleteBlock(c.remove), c.select) << c.blocks << " " << c.remove;
    EXPECT_EQ(dest(t), c.left) << c.blocks << " " << c.remove;
    EXPECT_TRUE(t.at(kDestination, c.blocks).empty());
  }
  SaveBlocks t = table(3);
  t.deleteBlock(0);
  EXPECT_EQ(t.GetSize(kDestination), 120);
}

TEST(SaveBlocksTable, UpAndDownSwapWithTheNeighbour) {
  // moveBlock returns where the block ended up, so the selection can follow it. At either end
  // there is no neighbour to swap with: index 0 by -1 stays 0, and index 2 by +1 stays 2. With no
  // selection, -1 comes back and the order stands.
  const struct {
    int index, by, now;
    std::vector<std::string> order;
  } cases[] = {
      {1, -1, 0, {"D1", "D0", "D2"}},   {1, +1, 2, {"D0", "D2", "D1"}},
      {0, -1, 0, {"D0", "D1", "D2"}},   {2, +1, 2, {"D0", "D1", "D2"}},
      {-1, +1, -1, {"D0", "D1", "D2"}},
  };
  for (const auto& c : cases) {
    SaveBlocks t = table(3);
    EXPECT_EQ(t.moveBlock(c.index, c.by), c.now) << c.index << " " << c.by;
    EXPECT_EQ(dest(t), c.order) << c.index << " " << c.by;
  }
}

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeFile(src, saveFile({cfgBlock(), saveBlock({.title = "Src"})}));
    test::writeFile(dst, saveFile({cfgBlock(), saveBlock({.title = "Old", .size = 60})}));
  }
  std::string setting(const char* section, const char* key) { return s.readSetting(section, key); }

  // Declaration order matters: members are initialised from top to bottom, and s, src and dst are
  // built from home, so home has to come first.
  test::TempHome home;
  Session s = home.session();
  test::ScriptedDialogs ui;
  fs::path src = home.root() / "in" / "a.sav";
  fs::path dst = home.root() / "out" / "b.sav";
};

TEST_F(SaveManagerTest, PathsComeFromTheSettingsAndNothingIsLoaded) {
  s.writeSetting("sram8", "src", src.native());
  s.writeSetting("sram8", "dest", dst.native());
  SaveManager m(s, ui);
  EXPECT_EQ(m.path(kSource), src);
  EXPECT_EQ(m.path(kDestination), dst);
  EXPECT_EQ(m.blocks.CountSlots(kSource), 0);
  EXPECT_EQ(m.blocks.CountSlots(kDestination), 0);

  s.writeSetting("sram8", "src", "");
  EXPECT_TRUE(SaveManager(s, ui).path(kSource).empty());
}

TEST_F(SaveManagerTest, BrowseRemembersTheFolderAndThePath) {
  SaveManager m(s, ui);
  // These are written after the manager was built and still reach the dialogs, so the start
  // folders are looked up when browse runs. Key sram8.1 belongs to the source and sram8.2 to the
  // destination.
  s.writeSetting("initdirs", "sram8.1", "/start/one/");
  s.writeSetting("initdirs", "sram8.2", "/start/two/");
  ui.queueFile(src);
  ASSERT_TRUE(m.browse(kSource));
  ui.queueFile(home.root() / "new" / "fresh.sav");  // a destination may be a new file
  ASSERT_TRUE(m.browse(kDestination));

  ASSERT_EQ(ui.fileRequests().size(), 2u);
  const auto& a = ui.fileRequests()[0];
  EXPECT_EQ(a.kind, FileDialogRequest::Open);
  EXPECT_EQ(a.title, "Select your PocketNES SRAM File");
  EXPECT_EQ(a.filter, "SRAM Saves (*.sav)|*.sav|All Files (*.*)|*.*");
  EXPECT_EQ(a.initialDir, "/start/one/");
  EXPECT_EQ(ui.fileRequests()[1].kind, FileDialogRequest::Save);
  EXPECT_EQ(ui.fileRequests()[1].initialDir, "/start/two/");

  EXPECT_EQ(m.path(kSource), src);
  EXPECT_EQ(setting("sram8", "src"), src.native());
  EXPECT_EQ(setting("initdirs", "sram8.1"), (home.root() / "in").native() + "/");
  EXPECT_EQ(setting("sram8", "dest"), (home.root() / "new" / "fresh.sav").native());
  EXPECT_EQ(setting("initdirs", "sram8.2"), (home.root() / "new").native() + "/");

  // Cancelled, or a source that does not exist: nothing changes.
  ui.queueFile(std::nullopt);
  EXPECT_FALSE(m.browse(kSource));
  ui.queueFile(home.root() / "in" / "missing.sav");
  EXPECT_FALSE(m.browse(kSource));
  ui.queueFile(std::nullopt);
  EXPECT_FALSE(m.browse(kDestination));
  EXPECT_EQ(m.path(kSource), src);
  EXPECT_EQ(setting("sram8", "src"), src.native());
  EXPECT_EQ(setting("initdirs", "sram8.1"), (home.root() / "in").native() + "/");
  EXPECT_EQ(m.path(kDestination), home.root() / "new" / "fresh.sav");
}

TEST_F(SaveManagerTest, LoadOfAPathThatNamesNoFileBrowsesInstead) {
  SaveManager m(s, ui);
  ui.queueFile(src);
  // No path is set yet, so load opens the file dialog, keeps the choice as the path and returns
  // false without reading any blocks. The caller has to call load again, and the second call reads
  // src with no further dialog.
  EXPECT_FALSE(m.load(kSource));
  EXPECT_EQ(ui.fileRequests().size(), 1u);
  EXPECT_EQ(m.blocks.CountSlots(kSource), 0);
  EXPECT_TRUE(m.load(kSource));  // the further click loads it
  EXPECT_EQ(listing(m.blocks, kSource), (std::vector<std::string>{"CFG", "Src"}));
  EXPECT_EQ(ui.fileRequests().size(), 1u);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SaveManagerTest, LoadingTheDestinationAgainDiscardsTheEdits) {
  SaveManager m(s, ui);
  m.setPath(kSource, src);
  m.setPath(kDestination, dst);
  ASSERT_TRUE(m.load(kSource));
  ASSERT_TRUE(m.load(kDestination));
  EXPECT_TRUE(m.copy(1));
  m.blocks.deleteBlock(0);
  EXPECT_EQ(listing(m.blocks, kDestination), (std::vector<std::string>{"Old", "Src"}));
  ASSERT_TRUE(m.load(kDestination));
  EXPECT_EQ(listing(m.blocks, kDestination), (std::vector<std::string>{"CFG", "Old"}));
}

TEST_F(SaveManagerTest, CopyRefusalIsShown) {
  SaveManager m(s, ui);
  m.setPath(kSource, src);
  ASSERT_TRUE(m.load(kSource));
  EXPECT_FALSE(m.copy(0));
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"Don't port over the CFG."});
  EXPECT_EQ(m.blocks.CountSlots(kDestination), 0);
}

TEST_F(SaveManagerTest, SaveAsksBeforeReplacingAndWritesTheWholeFile) {
  SaveManager m(s, ui);
  m.setPath(kSource, src);
  m.setPath(kDestination, dst);
  ASSERT_TRUE(m.load(kSource));
  ASSERT_TRUE(m.load(kDestination));
  ASSERT_TRUE(m.copy(1));
  const Bytes old = ReadWholeFile(dst);

  ui.queueAnswer(Answer::No);
  EXPECT_FALSE(m.save());
  EXPECT_EQ(ui.questions(),
            std::vector<std::string>{"File already exists, do you wish to overwrite?"});
  EXPECT_EQ(ReadWholeFile(dst), old);

  ui.queueAnswer(Answer::Yes);
  EXPECT_TRUE(m.save());
  EXPECT_EQ(ReadWholeFile(dst), saveFile({cfgBlock(), saveBlock({.title = "Old", .size = 60}),
                                          saveBlock({.title = "Src"})}));
  EXPECT_TRUE(ui.messages().empty());
  // One entry in the folder means that saving left no temporary or backup file beside dst.
  EXPECT_EQ(std::distance(fs::directory_iterator(dst.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SaveManagerTest, SaveWithoutAPathBrowsesAndWritesANewFile) {
  SaveManager m(s, ui);
  const fs::path fresh = home.root() / "out" / "fresh.sav";
  EXPECT_FALSE(m.save());  // cancelled: nothing written
  EXPECT_FALSE(fs::exists(fresh));
  ui.queueFile(fresh);
  EXPECT_TRUE(m.save());
  EXPECT_TRUE(ui.questions().empty());
  EXPECT_EQ(ReadWholeFile(fresh), saveFile({}));
  EXPECT_EQ(setting("sram8", "dest"), fresh.native());
}

TEST_F(SaveManagerTest, RefusedOrFailedWritesLeaveTheFileAsItWas) {
  const Bytes old = ReadWholeFile(dst);
  fs::create_directories(home.root() / "folder.sav");
  // Each case fails at a different stage. The oversized list is refused before the overwrite
  // question, which is why asked is false although dst exists. /proc/self is a Linux kernel folder
  // that takes no new files, so the write itself fails. The folder target exists, so the question
  // comes first and the refusal follows the Yes.
  const struct {
    const char* name;
    fs::path target;
    bool tooBig;
    std::string message;
    bool asked;  // something is at the path: a folder is asked about like a file
  } cases[] = {
      {"too big", dst, true, "The blocks take 57400 bytes, more than the 57340 bytes", false},
      {"folder takes no files", "/proc/self/x.sav", false,
       "The save file '/proc/self/x.sav' could not be written: ", false},
      {"target is a folder", home.root() / "folder.sav", false,
       "The save file '" + (home.root() / "folder.sav").string() +
           "' could not be written: it is a folder, not a file",
       true},
  };
  for (const auto& c : cases) {
    SaveBlocks t;
    if (c.tooBig) {
      t.at(kDestination, 0).BlockSize = 57400;
      t.at(kDestination, 0).BlockType = SramSave;
      // BlockSize counts the 48-byte header and BlockData does not hold it, so the data is 48
      // bytes shorter.
      t.at(kDestination, 0).BlockData.assign(57400 - 48, 'x');
    }
    test::ScriptedDialogs answers{Answer::Yes};
    EXPECT_FALSE(saveDestination(t, answers, c.target)) << c.name;
    ASSERT_EQ(answers.messages().size(), 1u) << c.name;
    // Searching back from position 0 can match only at the start, so this tests a prefix. The rest
    // of a message is left open.
    EXPECT_EQ(answers.messages()[0].rfind(c.message, 0), 0u) << answers.messages()[0];
    EXPECT_EQ(answers.questions().empty(), !c.asked) << c.name;
  }
  EXPECT_EQ(ReadWholeFile(dst), old);
  EXPECT_TRUE(fs::is_empty(home.root() / "folder.sav"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dst.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quarvel::saves

namespace quarvel::saves {
namespace {

// A save file read from a cartridge after play: the configuration names the game
// whose newest battery save is the raw SRAM in the last 8192 bytes.
Bytes playedFile(int32_t owner, const Bytes& live) {
  // The frames word of the configuration carries the checksum of the owner. State has the same
  // checksum as Zelda, 0x1234, but is a save state; Zelda, the SRAM save, is the name the tests
  // expect.
  Bytes f = saveFile({saveBlock({.type = 2, .title = "CFG", .size = 48, .frames = owner}),
                      saveBlock({.type = 1, .title = "Zelda", .checksum = 0x1234, .seed = 2}),
                      saveBlock({.type = 0, .title = "State", .size = 900, .checksum = 0x1234}),
                      saveBlock({.type = 1, .title = "Mario", .size = 1000, .checksum = -7})});
  f.replace(57344, 8192, live);
  return f;
}

Bytes pattern8k() {
  Bytes b(8192, '\0');
  // The values step by 7 and wrap at 256: byte 0 is 3, byte 36 is 255 and byte 37 is 6. Neighbours
  // differ, so data that was zeroed or shifted by a few bytes would not compare equal.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7 + 3);
  return b;
}

TEST(LiveSram, EditsKeepTheLastEightKilobytesOfTheDestination) {
  test::TempHome home;
  const fs::path file = home.root() / "played.sav";
  const Bytes live = pattern8k();
  test::writeFile(file, playedFile(0x1234, live));
  SaveBlocks t;
  ASSERT_TRUE(ReadSRAM(t, file, kDestination).loaded);
  // Mario moves from 3 to 2, before State, and then Zelda at 1 is deleted, which leaves CFG, Mario
  // and State. The last 8 KiB belong to no block and must come through both edits.
  t.moveBlock(3, -1);
  t.deleteBlock(1);
  test::ScriptedDialogs ui{Answer::Yes, Answer::Yes};
  ASSERT_TRUE(saveDestination(t, ui, file));
  const Bytes written = ReadWholeFile(file);
  ASSERT_EQ(written.size(), 65536u);
  EXPECT_EQ(written.substr(57344), live);
  EXPECT_EQ(listing(t, kDestination), (std::vector<std::string>{"CFG", "Mario", "State"}));
  // A destination never read keeps nothing of another file: zeros.
  SaveBlocks fresh = table();
  fresh.copyToDestination(1);
  ASSERT_TRUE(saveDestination(fresh, ui, home.root() / "new.sav"));
  EXPECT_EQ(ReadWholeFile(home.root() / "new.sav").substr(57344), Bytes(8192, '\0'));
}

TEST(LiveSram, TheConfigurationNamesItsOwnerAndIsDeletedOnlyAfterAsking) {
  test::TempHome home;
  const fs::path file = home.root() / "played.sav";
  // The owner is looked up among the checksums of the blocks. 0x1234 and -7 match Zelda and Mario.
  // 0 means that no game owns the live data, so deleting the configuration asks nothing. 99
  // matches no block but still names a game, so the question is asked.
  const struct {
    int32_t owner;
    const char* line;
    bool asks;
  } cases[] = {{0x1234, "Live SRAM: Zelda", true},
               {-7, "Live SRAM: Mario", true},
               {0, "Live SRAM: none", false},
               {99, "Live SRAM: unknown game", true}};
  for (const auto& c : cases) {
    test::writeFile(file, playedFile(c.owner, pattern8k()));
    SaveBlocks t;
    ASSERT_TRUE(ReadSRAM(t, file, kDestination).loaded);
    const auto details = DispStats(t, kDestination, 0);
    ASSERT_EQ(details.size(), 6u);
    EXPECT_EQ(details[5], c.line);
    // The word other blocks keep their play time in is the owner's checksum,
    // written as the owner's own "CS:" line writes it.
    EXPECT_EQ(details[1], " Owner CS: " + std::to_string(c.owner));
    for (int owner = 1; owner < 4; ++owner) {
      // Checks that both lines print the same number for the same game. With owner 0x1234 both
      // Zelda and State match and show 4660; owners 0 and 99 match no block, so nothing is
      // compared.
      if (t.at(kDestination, owner).Checksum != c.owner) continue;
      EXPECT_EQ(DispStats(t, kDestination, owner)[4], " CS: " + std::to_string(c.owner));
    }
    EXPECT_EQ(DispStats(t, kDestination, 1).size(), 5u);  // only the configuration has it
    EXPECT_EQ(deleteQuestion(t, 0).empty(), !c.asks) << c.line;
    EXPECT_TRUE(deleteQuestion(t, 1).empty());
  }
  // Without a configuration block there is no owner word to read, so the line is empty and does
  // not say "none".
  SaveBlocks none;
  none.setSection(kDestination, parseSaveFile(saveFile({saveBlock({.title = "A"})})).blocks);
  EXPECT_EQ(liveSramLine(none.usedBlocks(kDestination)), "");
}

TEST(LiveSram, ABrokenSourceListsTheBlocksBeforeTheBreakButADestinationIsRefused) {
  test::TempHome home;
  const fs::path file = home.root() / "broken.sav";
  test::writeFile(file, saveFile({saveBlock({.title = "Good", .size = 300}),
                                  saveBlock({.type = 1, .title = "Bad", .size = 20})}));
  SaveBlocks t;
  // A source is only copied from, so the blocks before the damage are still of use. A destination
  // gets written back, and loading half of it would lose the rest, so the same file is refused
  // there.
  const LoadResult src = ReadSRAM(t, file, kSource);
  ASSERT_TRUE(src.loaded);
  EXPECT_TRUE(src.partial);
  EXPECT_EQ(src.message, "The save file '" + file.string() +
                             "' is damaged: block 2 claims 20 bytes, less than its own 48-byte "
                             "header. The block before the damage is listed so that it can be "
                             "copied out; the file cannot be written back.");
  EXPECT_EQ(listing(t, kSource), std::vector<std::string>{"Good"});
  EXPECT_EQ(t.copyToDestination(0), "");
  const LoadResult dst = ReadSRAM(t, file, kDestination);
  EXPECT_FALSE(dst.loaded);
  EXPECT_EQ(listing(t, kDestination), std::vector<std::string>{"Good"});  // as it was
}

}  // namespace
}  // namespace quarvel::saves

/*
 * Checks the project file from its bytes up to the commands that ask the user. serializeProject
 * turns the ROM list into records, SaveProject writes them and LoadProject reads them back into a
 * list that may have another size. The commands add file dialogs, questions and error messages
 * around these, with ScriptedDialogs supplying the answers and recording what was asked. The
 * session also carries the current project's file and the saved state, which decide whether a
 * question or a dialog is needed. In each test that uses one, the TempHome is declared before its
 * sessions, so it outlives them.
 */
#include "romlist/project.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::romlist {
namespace {
namespace fs = std::filesystem;
using test::Answer;
using test::ScriptedDialogs;

// Gives the fields values that a wrong width or sign would spoil: 255 fills the single mapper
// byte, -32768 is the lowest 16-bit number, and Reserved6 needs four bytes and a sign. The index
// goes into the texts and the size, so records that changed places would compare unequal.
RomEntry fullEntry(int i) {
  RomEntry e;
  e.FileDir = "/roms/set " + std::to_string(i);
  e.FileName = "Game " + std::to_string(i) + ".nes";
  e.Title = "Title \xE9 " + std::to_string(i);
  e.Size = 40976 + i;
  e.Flags = 36;
  e.Follow = 99999;
  e.SaveSlot = 3;
  e.HackGame = 7;
  e.HackNodes = "1\r\n12\r\n";
  e.Mapper = 255;
  e.SRAM = kTrue;
  e.FromZip = kTrue;
  e.Reserved1 = -2;
  e.Reserved2 = 0x1234;
  e.Reserved3 = "kept";
  e.Reserved4 = -32768;
  e.Reserved5 = 1;
  e.Crc = "0A1B2C3D";
  e.Reserved6 = -123456789;
  return e;
}

void fill(RomBuffer& roms, int n) {
  for (int i = 0; i < n; ++i) roms[i] = fullEntry(i);
}

// Fixes the format byte by byte, because a save and load that share the same mistake would still
// agree with each other. Numbers are stored low byte first, and the three texts of variable length
// follow a 2-byte length.
TEST(ProjectFile, RecordLayoutIsByteExact) {
  RomBuffer roms(1);
  RomEntry& e = roms[0];
  e.FileDir = "/r";
  e.FileName = "a.nes";
  e.Title = "A";
  e.Size = 0x01020304;
  e.Flags = 4;
  e.Follow = 5;
  e.SaveSlot = 0;
  e.HackGame = -1;
  e.HackNodes = "2\r\n";
  e.Mapper = 66;
  e.SRAM = kTrue;
  e.Crc = "DEADBEEF";
  e.Reserved6 = 1;
  const Bytes b = serializeProject(roms);
  std::string expected;
  expected += std::string("\x02\x00/r", 4);
  // The literal is split because a hex escape takes in every hex digit after it: joined up, the
  // "a" of the name would become part of \x00. The "2" of the node text needs the same split. The
  // 7 is two length bytes and five characters.
  expected += std::string(
      "\x05\x00"
      "a.nes",
      7);
  // An assigned title is padded with spaces to 32 characters, unlike the NULs of a slot that was
  // never used.
  expected += "A" + std::string(31, ' ');
  expected += std::string("\x04\x03\x02\x01", 4);
  expected += std::string("\x04\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 16);
  expected += std::string(
      "\x03\x00"
      "2\r\n",
      5);
  // One byte of mapper, 0x42 for 66, then kTrue as the 16-bit value -1, then six zero bytes for
  // fields left at their defaults.
  expected += std::string("\x42\xFF\xFF\x00\x00\x00\x00\x00\x00", 9);
  expected += std::string(50, '\0');
  expected += std::string(4, '\0');
  expected += "DEADBEEF";
  expected += std::string("\x01\x00\x00\x00", 4);
  // The second, never-used slot: 133 bytes with NUL fixed texts.
  expected += std::string(133, '\0');
  EXPECT_EQ(b, expected);
}

// A list of 500 writes 501 records, one more than its size, and an empty record takes 133 bytes:
// 501 * 133 = 66633.
TEST(ProjectFile, EmptyListOfFiveHundredIs66633Bytes) {
  test::TempHome home;
  Session s = home.session();
  const fs::path p = home.root() / "empty.qvr";
  SaveProject(s, p);
  EXPECT_EQ(fs::file_size(p), 66633u);
}

TEST(ProjectFile, SaveAndLoadGiveBackEveryFieldOfEverySlot) {
  test::TempHome home;
  Session s = home.session({}, 10);
  fill(s.roms, 4);
  s.roms[4].Reserved1 = 77;  // a free slot's reserved value is kept too
  s.roms[5].Title.set("");   // spaces, not NUL
  const RomBuffer before = s.roms;
  const fs::path p = home.root() / "noext";
  SaveProject(s, p);
  // Empties the list first, so that what is compared below must have come from the file.
  s.roms.reset();
  const ProjectLoad r = LoadProject(s, p);
  EXPECT_EQ(r.recordsRead, 11);
  EXPECT_EQ(r.message, "");
  for (int i = 0; i < s.roms.slotCount(); ++i) EXPECT_EQ(s.roms[i], before[i]) << "slot " << i;
  // Slot 6 was never touched and slot 5 was given an empty title. Both look blank, but the file
  // has to keep NULs and spaces apart.
  EXPECT_EQ(s.roms[6].Title.view(), std::string(32, '\0'));
  EXPECT_EQ(s.roms[5].Title.view(), std::string(32, ' '));
  EXPECT_TRUE(fs::exists(p));
  // The path is used as given, with no extension added.
  EXPECT_FALSE(fs::exists(home.root() / "noext.QVR"));
}

// A project saved with one BuffSize, loaded into a list of another: what fits is
// loaded, the rest of the list is emptied, and ROMs without room are counted.
TEST(ProjectFile, AProjectLoadsIntoAListOfAnySize) {
  // In the last case the file has 501 records and 100 are read. Of the 401 others, the 30 that
  // hold ROMs count as left out; the empty ones do not, since nothing is lost with them.
  const struct {
    int savedSlots, roms, loadedSlots;
    int recordsRead, leftOut;
  } cases[] = {
      {100, 100, 500, 101, 0},   // smaller: its slots filled, the rest emptied
      {200, 150, 200, 201, 0},   // the same size
      {500, 130, 100, 100, 30},  // more ROMs than slots
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.savedSlots) + " slots into " + std::to_string(c.loadedSlots));
    test::TempHome home;
    Session saved = home.session({}, c.savedSlots);
    fill(saved.roms, c.roms);
    const fs::path p = home.root() / "set.qvr";
    SaveProject(saved, p);
    Session s = home.session({}, c.loadedSlots);
    // Lists more ROMs than the project holds where there is room: in the first case 200 against
    // 100, so rows 100 to 199 must come out empty and not keep old entries.
    fill(s.roms, std::min(c.loadedSlots, 2 * c.roms));  // what was listed before goes
    const ProjectLoad r = LoadProject(s, p);
    EXPECT_EQ(r.recordsRead, c.recordsRead);
    EXPECT_EQ(r.recordsLeftOut, c.leftOut);
    EXPECT_FALSE(r.damaged);
    const int kept = std::min(c.roms, c.loadedSlots);
    EXPECT_EQ(s.roms.count(), kept);
    EXPECT_EQ(s.roms[kept - 1], fullEntry(kept - 1));
    // Stops at the first wrong slot, so one mistake does not print hundreds of failures.
    for (int i = kept; i < s.roms.slotCount(); ++i) ASSERT_EQ(s.roms[i], RomEntry{}) << i;
    if (c.leftOut == 0) {
      EXPECT_EQ(r.message, "");
    } else {
      EXPECT_EQ(r.message, "This project holds " + std::to_string(c.leftOut) +
                               " ROMs more than the buffer can take (BuffSize " +
                               std::to_string(c.loadedSlots) +
                               "); they were left out. Raise 'BuffSize' and restart the program "
                               "to load them.");
    }
  }
}

TEST(ProjectFile, DamagedFileStopsAtTheFirstRecordThatDoesNotFit) {
  test::TempHome home;
  Session s = home.session({}, 10);
  fill(s.roms, 5);
  const Bytes whole = serializeProject(s.roms);
  // The division is exact because the indexes 0 to 4 have one digit each, which makes the five ROM
  // records equally long. The ten-slot list writes eleven records, hence six empty ones.
  const size_t romRecord = (whole.size() - 6 * 133) / 5;  // five ROM records, six empty ones
  const struct {
    const char* what;
    Bytes bytes;
    int read;
  } cases[] = {
      {"cut inside record 3", whole.substr(0, 2 * romRecord + 40), 2},
      {"one byte short", whole.substr(0, whole.size() - 1), 10},
      {"length past the end", Bytes("\xFF\xFF/roms", 7), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = home.root() / "cut.qvr";
    WriteWholeFile(p, c.bytes);
    Session t = home.session({}, 10);
    const ProjectLoad r = LoadProject(t, p);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.recordsRead, c.read);
    // Records read before the damage stay in the list. The second bound is for the case with ten
    // records read, of which the first five hold ROMs.
    for (int i = 0; i < c.read && i < 5; ++i) EXPECT_EQ(t.roms[i], fullEntry(i));
    EXPECT_EQ(r.message, "The project file is damaged or cut short: reading stopped at record " +
                             std::to_string(c.read + 1) + ", after " + std::to_string(c.read) +
                             " whole records.");
  }
}

TEST(ProjectFile, LoadingAMissingFileFailsAndCreatesNothing) {
  test::TempHome home;
  Session s = home.session();
  fill(s.roms, 2);
  const fs::path p = home.root() / "gone.qvr";
  // The failure comes before the list is touched, so the two ROMs are still there. openProject
  // turns the same exception into a message and returns false.
  EXPECT_THROW(LoadProject(s, p), FileError);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(s.roms.count(), 2);
  ScriptedDialogs ui;
  EXPECT_FALSE(openProject(s, ui, p));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0], "The project '" + p.string() + "' could not be loaded: no such file");
}

TEST(ProjectCommands, SaveAsksBeforeOverwritingAndRemembersTheFolder) {
  test::TempHome home;
  Session s = home.session();
  fill(s.roms, 3);
  const fs::path p = home.root() / "dir" / "p.qvr";
  test::writeFile(p, "old project");
  // A folder that differs from the file's own shows that the dialog starts from the stored
  // setting, and later that a successful save replaces it.
  s.writeSetting("initdirs", "prj", "/somewhere/");

  ScriptedDialogs no{Answer::No};
  no.queueFile(p);
  EXPECT_FALSE(saveProjectCommand(s, no));
  EXPECT_EQ(ReadWholeFile(p), "old project");
  ASSERT_EQ(no.fileRequests().size(), 1u);
  const FileDialogRequest& req = no.fileRequests()[0];
  EXPECT_EQ(req.kind, FileDialogRequest::Save);
  EXPECT_EQ(req.title, "Enter in filename to save your project as");
  EXPECT_EQ(req.filter, "Quarvel Project Files|*.QVR|All Files|*.*");
  EXPECT_EQ(req.initialDir, "/somewhere/");
  EXPECT_EQ(no.questions(),
            std::vector<std::string>{"This file already exists, do you wish to overwrite?"});

  ScriptedDialogs yes{Answer::Yes};
  yes.queueFile(p);
  EXPECT_TRUE(saveProjectCommand(s, yes));
  EXPECT_EQ(ReadWholeFile(p), serializeProject(s.roms));
  EXPECT_EQ(s.readSetting("initdirs", "prj"), (home.root() / "dir").string() + "/");

  // With no file queued the dialog counts as cancelled, and there is nothing to ask about
  // overwriting.
  ScriptedDialogs cancelled;
  EXPECT_FALSE(saveProjectCommand(s, cancelled));
  EXPECT_TRUE(cancelled.questions().empty());
}

TEST(ProjectCommands, FailedSaveKeepsTheOldFileAndSaysWhy) {
  test::TempHome home;
  Session s = home.session();
  fill(s.roms, 1);
  // Two bytes can count up to 65535, so the save fails while the record is being built, and the
  // user has already agreed to overwrite by then.
  s.roms[0].HackNodes.assign(70000, '1');  // longer than a 2-byte length can say
  const fs::path p = home.root() / "keep.qvr";
  test::writeFile(p, "previous");
  ScriptedDialogs ui{Answer::Yes};
  ui.queueFile(p);
  EXPECT_FALSE(saveProjectCommand(s, ui));
  EXPECT_EQ(ReadWholeFile(p), "previous");
  ASSERT_EQ(ui.messages().size(), 1u);
  // Searching backwards from position 0 can match at the start alone, so this tests the beginning
  // of the message and leaves the reason after it open.
  EXPECT_EQ(ui.messages()[0].rfind("The project could not be saved as '" + p.string() + "': ", 0),
            0u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.root()), fs::directory_iterator()), 3);
}

TEST(ProjectCommands, LoadReplacesTheListAndIgnoresAMissingFile) {
  test::TempHome home;
  Session saved = home.session();
  fill(saved.roms, 3);
  const fs::path p = home.root() / "p.qvr";
  SaveProject(saved, p);

  Session s = home.session();
  // Choosing a file that does not exist in the dialog ends quietly, whereas openProject reports it
  // when given the path directly.
  ScriptedDialogs missing;
  missing.queueFile(home.root() / "none.qvr");
  EXPECT_FALSE(loadProjectCommand(s, missing));
  EXPECT_TRUE(missing.messages().empty());
  EXPECT_FALSE(fs::exists(home.root() / "none.qvr"));

  ScriptedDialogs ui;
  ui.queueFile(p);
  EXPECT_TRUE(loadProjectCommand(s, ui));
  EXPECT_EQ(ui.fileRequests()[0].title, "Enter in filename of your project");
  EXPECT_EQ(ui.fileRequests()[0].kind, FileDialogRequest::Open);
  EXPECT_EQ(s.roms.count(), 3);
  EXPECT_EQ(s.roms[2], fullEntry(2));
  EXPECT_EQ(s.readSetting("initdirs", "prj"), home.root().string() + "/");
}

TEST(ProjectCommands, AChangedListAsksToBeSavedBeforeItGoes) {
  test::TempHome home;
  const fs::path p = home.root() / "games.qvr";
  const struct {
    const char* name;
    bool change;
    Answer answer;
    bool goesOn;
    bool fileRewritten;
  } cases[] = {
      {"clean list: nothing asked", false, Answer::Cancel, true, false},
      {"Yes saves into the project it came from", true, Answer::Yes, true, true},
      {"No drops the changes", true, Answer::No, true, false},
      {"Cancel keeps the list", true, Answer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Writes the project anew for each case, because the Yes case leaves the renamed title in
      // the file.
      Session saved = home.session();
      fill(saved.roms, 2);
      SaveProject(saved, p);
    }
    Session s = home.session();
    ScriptedDialogs quiet;
    ASSERT_TRUE(openProject(s, quiet, p));
    const Bytes before = ReadWholeFile(p);
    if (c.change) s.roms[1].Title = "Renamed";
    ScriptedDialogs ui{c.answer};
    EXPECT_EQ(keepOrDiscardChanges(s, ui), c.goesOn);
    EXPECT_EQ(ui.questions(), c.change ? std::vector<std::string>{"Save changes to games.qvr?"}
                                       : std::vector<std::string>{});
    EXPECT_TRUE(ui.fileRequests().empty());  // the project has a file: no dialog
    EXPECT_EQ(ReadWholeFile(p) == before, !c.fileRewritten);
    if (c.fileRewritten) {
      EXPECT_EQ(ReadWholeFile(p), serializeProject(s.roms));
      // Saving also moves the saved state forward; otherwise the same changes would be asked about
      // again.
      EXPECT_FALSE(s.history.changedSinceSaved(s.roms));
    }
  }
}

TEST(ProjectCommands, ANewListIsSavedThroughTheDialogAndACancelledSaveKeepsIt) {
  test::TempHome home;
  Session s = home.session();
  EXPECT_EQ(projectDisplayName(s), "Untitled");
  fill(s.roms, 1);
  // Giving up in the file dialog has to count as Cancel, or the unsaved list would be lost after
  // the user chose to keep it.
  ScriptedDialogs cancelled{Answer::Yes};  // Yes, then no file chosen
  EXPECT_FALSE(keepOrDiscardChanges(s, cancelled));
  EXPECT_EQ(cancelled.questions(), std::vector<std::string>{"Save changes to Untitled?"});
  EXPECT_EQ(cancelled.fileRequests().size(), 1u);

  const fs::path p = home.root() / "new.qvr";
  ScriptedDialogs yes{Answer::Yes};
  yes.queueFile(p);
  // This save ties the list to new.qvr, which is why the next one can do without a dialog.
  EXPECT_TRUE(keepOrDiscardChanges(s, yes));
  EXPECT_EQ(ReadWholeFile(p), serializeProject(s.roms));
  EXPECT_EQ(projectDisplayName(s), "new.qvr");

  // Saving again goes to the same file without a dialog; a new list belongs to none.
  s.roms[0].Title = "Other";
  ScriptedDialogs again;
  EXPECT_TRUE(saveCurrentProject(s, again));
  EXPECT_TRUE(again.fileRequests().empty());
  EXPECT_EQ(ReadWholeFile(p), serializeProject(s.roms));
  // Besides emptying the list and dropping its file, this makes the empty list the saved state, so
  // leaving it raises no question.
  newProject(s);
  EXPECT_EQ(s.roms.count(), 0);
  EXPECT_EQ(projectDisplayName(s), "Untitled");
  EXPECT_FALSE(s.history.changedSinceSaved(s.roms));
}

}  // namespace
}  // namespace quarvel::romlist

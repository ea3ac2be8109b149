/*
 * Checks that changes to a ROM list can be undone, redone and compared with the list as last
 * saved. Each step is made while a ListEdit on the history and the buffer is alive; once the edit
 * has ended, the history offers the change as a named step, and undo and redo rewrite the buffer
 * passed to them. The saved mark is tested apart from the steps.
 */
#include "core/list_history.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

RomBuffer listOf(std::initializer_list<const char*> titles) {
  RomBuffer roms(10);
  int i = 0;
  for (const char* t : titles) {
    roms[i].FileDir = "/roms";
    roms[i].FileName = std::string(t) + ".nes";
    roms[i].Title = t;
    roms[i].Size = 40976;
    ++i;
  }
  return roms;
}

void retitle(ListHistory& h, RomBuffer& roms, int slot, const char* title,
             const std::string& key = {}) {
  // The edit needs a name: an unnamed temporary would end at its semicolon, before the title
  // changes. With an empty key, calls in a row stay separate steps.
  const ListEdit edit(h, roms, "Title Edit", key);
  roms[slot].Title = title;
}

TEST(ListHistory, UndoAndRedoWalkTheStepsByName) {
  RomBuffer roms = listOf({"A", "B", "C"});
  const RomBuffer start = roms;
  ListHistory h;
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.undo(roms));
  retitle(h, roms, 0, "Z");
  RomBuffer afterTitle = roms;
  {
    // The braces end the edit before undoName() asks for the new step.
    const ListEdit edit(h, roms, "Delete");
    roms.remove(1);
  }
  EXPECT_EQ(h.undoName(), "Delete");
  ASSERT_TRUE(h.undo(roms));
  EXPECT_EQ(roms, afterTitle);
  EXPECT_EQ(h.undoName(), "Title Edit");
  EXPECT_EQ(h.redoName(), "Delete");
  ASSERT_TRUE(h.undo(roms));
  EXPECT_EQ(roms, start);
  EXPECT_FALSE(h.canUndo());
  ASSERT_TRUE(h.redo(roms));
  ASSERT_TRUE(h.redo(roms));
  EXPECT_EQ(roms.count(), 2);
  EXPECT_EQ(roms[0].Title.trimmed(), "Z");
  EXPECT_FALSE(h.redo(roms));

  // A new change after an undo drops what could have been redone.
  h.undo(roms);
  // Undoing the delete brings back three ROMs, so slot 2 holds C and this is a real change; one
  // that changed nothing would make no step.
  retitle(h, roms, 2, "Y");
  EXPECT_FALSE(h.canRedo());
}

TEST(ListHistory, AChangeThatChangesNothingMakesNoStep) {
  RomBuffer roms = listOf({"A"});
  ListHistory h;
  retitle(h, roms, 0, "A");
  EXPECT_FALSE(h.canUndo());
  // A change inside another is part of the outer one.
  {
    const ListEdit outer(h, roms, "Run Renaming Script");
    retitle(h, roms, 0, "B");
    retitle(h, roms, 0, "C");
  }
  EXPECT_EQ(h.undoName(), "Run Renaming Script");
  h.undo(roms);
  EXPECT_EQ(roms[0].Title.trimmed(), "A");
  EXPECT_FALSE(h.canUndo());
}

TEST(ListHistory, KeysTypedIntoOneBoxAreOneStepUntilTheMergeBreaks) {
  RomBuffer roms = listOf({"A", "B"});
  ListHistory h;
  retitle(h, roms, 0, "A1", "title 0");
  retitle(h, roms, 0, "A12", "title 0");
  retitle(h, roms, 1, "B1", "title 1");  // another row: a step of its own
  retitle(h, roms, 1, "B12", "title 1");
  h.breakMerge();
  retitle(h, roms, 1, "B123", "title 1");
  // Five edits left three steps: A to A12, B to B12 and B12 to B123, undone in reverse.
  h.undo(roms);
  EXPECT_EQ(roms[1].Title.trimmed(), "B12");
  h.undo(roms);
  EXPECT_EQ(roms[1].Title.trimmed(), "B");
  EXPECT_EQ(roms[0].Title.trimmed(), "A12");
  h.undo(roms);
  EXPECT_EQ(roms[0].Title.trimmed(), "A");
  EXPECT_FALSE(h.canUndo());
}

TEST(ListHistory, KeepsTheLatestStepsOnly) {
  RomBuffer roms = listOf({"A"});
  ListHistory h;
  // Each title differs from the last, so each pass makes a step. The first five steps, ending in
  // titles 0 to 4, fall out, and the oldest one kept leads back to 4.
  for (size_t i = 0; i < ListHistory::kDepth + 5; ++i)
    retitle(h, roms, 0, std::to_string(i).c_str());
  size_t undone = 0;
  while (h.undo(roms)) ++undone;
  EXPECT_EQ(undone, ListHistory::kDepth);
  EXPECT_EQ(roms[0].Title.trimmed(), "4");
}

TEST(ListHistory, CountsChangesOfTheRomsAgainstTheSavedList) {
  RomBuffer roms = listOf({"A", "B"});
  ListHistory h;
  h.markSaved(roms, "/p/list.qvr");
  EXPECT_EQ(h.projectFile(), "/p/list.qvr");
  EXPECT_FALSE(h.changedSinceSaved(roms));
  retitle(h, roms, 1, "C");
  EXPECT_TRUE(h.changedSinceSaved(roms));
  h.undo(roms);
  EXPECT_FALSE(h.changedSinceSaved(roms));  // back as saved
  // No ListEdit is involved here, so the difference shows only if the list itself is compared.
  roms.remove(1);
  EXPECT_TRUE(h.changedSinceSaved(roms));

  // Only the ROMs count: a slot freed by deleting keeps its reserved fields, and
  // an empty list is the same empty list.
  RomBuffer empty(10);
  ListHistory fresh;
  fresh.markSaved(empty, {});
  empty[0].FileDir = "/roms";
  empty[0].Reserved3 = "kept";
  empty.remove(0);
  EXPECT_FALSE(fresh.changedSinceSaved(empty));
}

}  // namespace
}  // namespace quarvel

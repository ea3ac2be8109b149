// The ROM list's edit history: the steps Undo and Redo walk through, and what
// the list held when it was last loaded or saved, so that closing or opening
// another project can tell a list whose changes would be lost.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/rom_entry.h"

namespace quarvel {

class ListHistory {
 public:
  // So many steps are kept; the oldest go first.
  static constexpr std::size_t kDepth = 100;

  // A change is about to be made: `before` is the whole buffer as it is now,
  // `what` names the change in the Edit menu ("Rename", "Delete"). Ended by
  // commit(); a change that left the buffer as it was makes no step. Steps of
  // the same non-empty `mergeKey` that follow each other without any other step
  // between them (the keys typed into one title) become one.
  void begin(const RomBuffer& before, std::string what, std::string mergeKey = {});
  void commit(const RomBuffer& after);
  // The next change starts a step of its own, whatever its merge key.
  void breakMerge() { mergeOpen_ = false; }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The name of the step Undo / Redo would take back or make again; empty when none.
  std::string undoName() const { return undo_.empty() ? std::string() : undo_.back().what; }
  std::string redoName() const { return redo_.empty() ? std::string() : redo_.back().what; }
  // Puts the buffer back as it was before the last step / after the last undone
  // one. False when there is nothing to undo / redo.
  bool undo(RomBuffer& roms);
  bool redo(RomBuffer& roms);
  // Forgets every step, as a list opened from a project starts.
  void clear();
  // Called whenever what Undo or Redo would do has changed (the Edit menu follows).
  void setListener(std::function<void()> f) { listener_ = std::move(f); }

  // The list was loaded from or saved to `file` (empty: a new list): from now
  // on changes are counted against it, and it names the project.
  void markSaved(const RomBuffer& roms, const std::filesystem::path& file);
  // Whether the ROMs of the list (the occupied slots) differ from those it had
  // when last loaded or saved.
  bool changedSinceSaved(const RomBuffer& roms) const;
  // The project file the list was last loaded from or saved to; empty for none.
  const std::filesystem::path& projectFile() const { return file_; }

 private:
  struct Step {
    std::string what;
    RomBuffer state;  // the buffer to return to
  };
  std::deque<Step> undo_, redo_;
  std::optional<Step> pending_;
  int depth_ = 0;  // changes begun and not yet committed, the outer one included
  std::string pendingKey_, lastKey_;
  bool mergeOpen_ = false;
  std::vector<RomEntry> saved_;
  std::filesystem::path file_;
  std::function<void()> listener_;
  void changed() const {
    if (listener_) listener_();
  }
};

// Records one change of the buffer for the duration of a scope: the state
// before it when made, the step when it ends (also when the change throws
// half-way, so what was changed can be taken back).
class ListEdit {
 public:
  ListEdit(ListHistory& h, RomBuffer& roms, std::string what, std::string mergeKey = {})
      : h_(h), roms_(roms) {
    h_.begin(roms_, std::move(what), std::move(mergeKey));
  }
  ~ListEdit() { h_.commit(roms_); }
  ListEdit(const ListEdit&) = delete;
  ListEdit& operator=(const ListEdit&) = delete;

 private:
  ListHistory& h_;
  RomBuffer& roms_;
};

}  // namespace quarvel

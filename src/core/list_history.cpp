/*
 * Keeps undo and redo as two stacks of whole-buffer snapshots. begin() holds the state before a
 * change aside, and commit() compares it with the state after and files it as an undo step if they
 * differ. The saved list is kept apart from the stacks, so clearing the history doesn't affect
 * changedSinceSaved().
 */
#include "core/list_history.h"

namespace quarvel {
namespace {

std::vector<RomEntry> occupied(const RomBuffer& roms) {
  std::vector<RomEntry> v;
  const int n = roms.count();
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(roms[i]);
  return v;
}

}  // namespace

void ListHistory::begin(const RomBuffer& before, std::string what, std::string mergeKey) {
  // A change inside a change (a command calling another) belongs to the outer one.
  if (depth_++ > 0) return;
  pending_ = Step{std::move(what), before};
  pendingKey_ = std::move(mergeKey);
}

void ListHistory::commit(const RomBuffer& after) {
  // With a change nested in another, depth goes 1, 2, then back to 1 here, and only the outer
  // commit reaches 0 and files the step. After a clear() inside the change, depth is 0 and nothing
  // is pending, so no step is made.
  if (depth_ > 0 && --depth_ > 0) return;
  if (!pending_) return;
  Step step = std::move(*pending_);
  pending_.reset();
  // Tested before redo is dropped, so a change without effect leaves the redo steps usable.
  if (step.state == after) return;
  redo_.clear();
  // Still typing into the same box: the earlier step already holds the state to go back to.
  if (mergeOpen_ && !pendingKey_.empty() && pendingKey_ == lastKey_ && !undo_.empty()) {
    changed();
    return;
  }
  undo_.push_back(std::move(step));
  if (undo_.size() > kDepth) undo_.pop_front();
  lastKey_ = pendingKey_;
  mergeOpen_ = !lastKey_.empty();
  changed();
}

bool ListHistory::undo(RomBuffer& roms) {
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  // After the swap the step holds the state just left, which is what redo() needs; the same step
  // moves between the stacks under its name.
  std::swap(step.state, roms);
  redo_.push_back(std::move(step));
  mergeOpen_ = false;
  changed();
  return true;
}

bool ListHistory::redo(RomBuffer& roms) {
  if (redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  std::swap(step.state, roms);
  undo_.push_back(std::move(step));
  mergeOpen_ = false;
  changed();
  return true;
}

void ListHistory::clear() {
  undo_.clear();
  redo_.clear();
  pending_.reset();
  depth_ = 0;
  mergeOpen_ = false;
  changed();
}

void ListHistory::markSaved(const RomBuffer& roms, const std::filesystem::path& file) {
  saved_ = occupied(roms);
  file_ = file;
}

bool ListHistory::changedSinceSaved(const RomBuffer& roms) const {
  const int n = roms.count();
  if (static_cast<std::size_t>(n) != saved_.size()) return true;
  for (int i = 0; i < n; ++i)
    if (!(roms[i] == saved_[static_cast<std::size_t>(i)])) return true;
  return false;
}

}  // namespace quarvel

/*
 * Runs the save manager's commands on the block table and turns their outcomes into dialogs.
 * Browsing only chooses and remembers a path; loading reads that path into a section, copying
 * appends source blocks to the destination, and saving serialises the destination section to its
 * own path. The paths live both in memory and in the settings, and setPath updates the two
 * together.
 */
#include "saves/save_manager.h"

#include <stdexcept>

#include "core/files.h"

namespace quarvel::saves {
namespace {

const char* const kPathKeys[kSections] = {"src", "dest"};
const char* const kDirKeys[kSections] = {"sram8.1", "sram8.2"};

}  // namespace

SaveManager::SaveManager(Session& s, UserDialogs& ui) : s_(s), ui_(ui) {
  for (int i = 0; i < kSections; ++i) paths_[i] = s_.readSetting("sram8", kPathKeys[i]);
}

void SaveManager::setPath(int section, const std::filesystem::path& p) {
  // at() throws for a bad section before the unchecked kPathKeys index below is reached.
  paths_.at(section) = p;
  s_.writeSetting("sram8", kPathKeys[section], p.native());
}

bool SaveManager::browse(int section) {
  FileDialogRequest req;
  // The destination may be a file still to be made, which an open dialog would refuse.
  req.kind = section == kSource ? FileDialogRequest::Open : FileDialogRequest::Save;
  req.title = kSramDialogTitle;
  req.filter = kSramFilter;
  req.initialDir = s_.readSetting("initdirs", kDirKeys[section]);
  const auto chosen = ui_.chooseFile(req);
  if (!chosen || chosen->empty()) return false;
  // Refused before anything is stored, so the old path and folder remain.
  if (section == kSource && fileLength(*chosen) < 0) return false;
  s_.writeSetting("initdirs", kDirKeys[section], folderWithSeparator(*chosen));
  setPath(section, *chosen);
  return true;
}

bool SaveManager::load(int section) {
  if (fileLength(path(section)) < 0) {
    // The result is dropped because browsing only sets the path; load must be called again to read
    // the file.
    browse(section);
    return false;
  }
  const LoadResult r = ReadSRAM(blocks, path(section), section);
  // A message does not mean failure: a damaged source can load its leading blocks and still carry
  // a note.
  if (!r.message.empty()) ui_.message(r.message);
  return r.loaded;
}

bool SaveManager::copy(int sourceIndex) {
  const std::string refusal = blocks.copyToDestination(sourceIndex);
  if (!refusal.empty()) ui_.message(refusal);
  return refusal.empty();
}

bool SaveManager::save() {
  if (path(kDestination).empty() && !browse(kDestination)) return false;
  if (path(kDestination).empty()) return false;
  return saveDestination(blocks, ui_, path(kDestination));
}

bool saveDestination(const SaveBlocks& t, UserDialogs& ui, const std::filesystem::path& path) {
  Bytes file;
  try {
    // Serialising comes first, so blocks that do not fit are refused before the user is asked
    // about overwriting.
    file = serializeSaveFile(t.usedBlocks(kDestination), t.liveSram(kDestination));
  } catch (const std::length_error& e) {
    ui.message(e.what());
    return false;
  }
  // Taken before the write, since the failure message below also depends on whether a file was
  // there.
  const bool replacing = targetExists(path);
  if (replacing && !ui.ask(overwriteQuestionFor(kSaveOverwriteQuestion, path))) return false;
  // The new file is written beside the old one and renamed over it, so a
  // failed write never costs the user the save file they had.
  try {
    WriteWholeFile(path, file);
  } catch (const FileError& e) {
    ui.message("The save file '" + path.string() + "' could not be written: " + e.reason() +
               (replacing ? ". The old file was left as it was." : "."));
    return false;
  }
  return true;
}

}  // namespace quarvel::saves

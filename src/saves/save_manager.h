// The save manager's commands: a source and a destination save file, their
// paths remembered in the settings, blocks copied from one to the other and
// arranged, and the destination written back. The window and quarvel-cli call
// these; neither touches the block table another way.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"
#include "saves/sram8.h"

namespace quarvel::saves {

inline const std::string kSramDialogTitle = "Select your PocketNES SRAM File";
inline const std::string kSramFilter = "SRAM Saves (*.sav)|*.sav|All Files (*.*)|*.*";
inline const std::string kSaveOverwriteQuestion = "File already exists, do you wish to overwrite?";

class SaveManager {
 public:
  // The paths start as the settings remember them; no file is loaded yet.
  SaveManager(Session& s, UserDialogs& ui);

  SaveBlocks blocks;

  // The path of a side (kSource or kDestination), as its path box shows it.
  const std::filesystem::path& path(int section) const { return paths_.at(section); }
  // Sets a side's path and remembers it in the settings.
  void setPath(int section, const std::filesystem::path& p);

  // Asks for a side's file. The source must exist; the destination may be a new
  // name. True when a path was taken (the folder and path are then remembered).
  bool browse(int section);
  // Loads the side's file into its section; when the path names no file, the
  // browse runs instead and nothing is loaded. True when the section was replaced.
  bool load(int section);
  // Copies a source block to the end of the destination; a refusal is shown.
  bool copy(int sourceIndex);
  // Writes the destination section to the destination path, asking for a path
  // when there is none and before replacing a file. True when written.
  bool save();

 private:
  Session& s_;
  UserDialogs& ui_;
  std::array<std::filesystem::path, kSections> paths_;
};

// Writes the destination section to a file with the manager's checks: blocks
// that do not fit are refused, an existing file is replaced only after Yes to
// the overwrite question, and a failed write leaves the old file as it was.
// Every refusal and failure is shown through `ui`. True when written.
bool saveDestination(const SaveBlocks& t, UserDialogs& ui, const std::filesystem::path& path);

}  // namespace quarvel::saves

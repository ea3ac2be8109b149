// Writing listed ROMs out as .nes files: one save dialog per ROM in the
// window, or every chosen ROM into one folder for the command line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dialogs.h"
#include "splitter/splitter.h"

namespace quarvel::splitter {

inline const std::string kRomFilter = "NES Files|*.nes|All Files|*.*";
inline const std::string kImageFilter = "GBA Files|*.GBA|All Files|*.*";

// "Do you wish to overwrite the file "PATH"?"
std::string overwriteQuestion(const std::filesystem::path& p);

// The file name proposed for a ROM (UTF-8): its title without surrounding
// spaces, followed by ".nes". Characters a file name may not hold become "_",
// so a title can never reach outside the chosen folder or name a hidden file;
// a title that leaves nothing is named by the ROM's place in the list (from 1).
std::string proposedFileName(std::string_view title, size_t number);

// ROMs chosen from a listing, each with its place in the list (from 1).
using ChosenRoms = std::vector<std::pair<size_t, const SplitRom*>>;

struct ExtractOutcome {
  std::vector<std::filesystem::path> written;
  bool stopped = false;  // a cancel, a No or an error ended the extraction early
  std::string failure;   // the error that ended it, with the count of files written; or empty
};

// Extract Selected: for each ROM in order, a save dialog proposing its file
// name in `folder`, the overwrite question, then the ROM's file bytes
// (romFileBytes, with the ROM database when given). Cancel or No ends the whole
// extraction; files written stay. `folder` follows the files chosen, so the
// next dialog opens where the last one was saved.
ExtractOutcome ExtractSelected(UserDialogs& ui, const ChosenRoms& roms,
                               std::filesystem::path& folder, const BigList* database = nullptr);

// Every ROM of `chosen` into `dir`,
// which is made when missing, under its proposed file name; a name already
// used in this run gets " (2)", " (3)" ... An existing file is replaced only
// when ui.ask says Yes; No ends the extraction. The bytes are those of
// romFileBytes, with the ROM database when given. Throws FileError.
ExtractOutcome ExtractToFolder(UserDialogs& ui, const ChosenRoms& chosen,
                               const std::filesystem::path& dir, const BigList* database = nullptr);

}  // namespace quarvel::splitter

// The directory picker as its callers use it: each purpose tag remembers the
// last directory confirmed for it under section "DlgDir" of the settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel {

// Tags of the picker's callers.
inline const std::string kDirTagUnder = "1";  // separator, ROMs up to 192 KB
inline const std::string kDirTagOver = "2";   // separator, larger ROMs
inline const std::string kDirTagPogo = "3";   // PogoNES directory build

// Opens the picker at the directory remembered for `tag` (when it still exists).
// On Okay stores the answer for `tag` and returns it, without a trailing
// separator except for the root; nothing when cancelled, and nothing stored.
std::optional<std::filesystem::path> chooseTaggedDirectory(const Session& s, UserDialogs& ui,
                                                           const std::string& tag);

// The directory text as the picker hands it on: a full path, no trailing separator
// except for the root.
std::filesystem::path directoryAnswer(const std::filesystem::path& dir);

// The names of the folders in `dir` as native bytes, hidden ones too, sorted
// without regard to case; empty for a folder that cannot be read.
std::vector<std::string> listFolders(const std::filesystem::path& dir);

}  // namespace quarvel

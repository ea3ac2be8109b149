// The extension renamer: puts the last three characters of every listed file
// name, normally the extension, into upper (or lower) case, so PogoShell
// recognises ".NES" files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"

namespace quarvel::pogotools {

// The name with its last three characters (UTF-8 characters, not bytes) in
// upper or lower case; letters beyond ASCII and everything before them unchanged.
std::string recaseLastThree(std::string_view name, bool upper);

struct RenameOutcome {
  std::vector<std::pair<std::string, std::string>> renamed;  // old name, new name
  // Names left as they were because another file already has the new name;
  // renaming would have replaced that file.
  std::vector<std::string> collisions;
  std::vector<std::string> failures;  // "name: reason" of renames the system refused
};

// Renames the listed files of `dir` (names in list order). A name already in the
// chosen case is left alone. Collisions and failures are reported in one message.
RenameOutcome renameExtensions(UserDialogs& ui, const std::filesystem::path& dir,
                               const std::vector<std::string>& files, bool upper);

}  // namespace quarvel::pogotools

// The ROM separator: copies the listed ROM files of a directory into one of two
// directories by size, one for ROMs up to 192 KB and one for larger ones.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace quarvel::pogotools {

// 192 KB of ROM data and the 16-byte header: a file longer than this is "over".
constexpr long long kSeparatorLimit = 196624;

struct SeparateRequest {
  std::filesystem::path source;
  std::vector<std::string> files;  // names in `source`, in list order
  std::filesystem::path under;
  std::filesystem::path over;
  long long limit = kSeparatorLimit;
};

struct SeparateResult {
  std::vector<std::filesystem::path> under;  // copies written, by destination
  std::vector<std::filesystem::path> over;
  std::string error;       // why the copy stopped early; empty when every file was copied
  bool cancelled = false;  // the user stopped it; the files before stay copied
  int copied() const { return static_cast<int>(under.size() + over.size()); }
};

// Copies every listed file, replacing files of the same name in the destination.
// A destination that is empty or no directory is refused before anything is
// copied; a file that cannot be read or written stops the run with a message.
// Progress: ui.progress(i + 1, n) and ui.pump() after each file.
SeparateResult separateRoms(UserDialogs& ui, const SeparateRequest& request);

}  // namespace quarvel::pogotools

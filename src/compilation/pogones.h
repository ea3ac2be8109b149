// The PogoNES directory build: every ROM of the list, its chosen codes patched
// in, written as a file of its own named after its title into one folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::compilation {

// Makes file names from titles for one run of the build. Characters a file
// name cannot hold are replaced by one character the user is asked for once,
// at the first such character of the run; later titles reuse the answer.
class PogoNamer {
 public:
  PogoNamer(UserDialogs& ui, std::string badChars);

  // The file name (UTF-8, ".nes" added) for an entry. A title of only spaces is
  // named after the entry's file instead; a name the run has given already (in
  // any case, as the cartridge's file system compares them) gets " (2)", " (3)"...
  std::string fileName(const RomEntry& e, int slot);
  // The title's characters with the invalid ones replaced and the spaces around
  // it trimmed, as UTF-8; may ask for the replacement.
  std::string cleanTitle(std::string_view utf8Title);

 private:
  bool invalid(char c) const;
  std::string replacement();

  UserDialogs& ui_;
  std::string bad_;
  std::optional<std::string> replacement_;
  std::vector<std::string> used_;  // lower-case names given in this run
};

struct PogoFile {
  int slot = 0;
  std::filesystem::path file;
};

struct PogoResult {
  std::filesystem::path folder;
  std::vector<PogoFile> written;  // in list order
  std::vector<int> leftOut;       // slots whose ROM could not be read
  int codesLeftOut = 0;           // ticked codes that could not be applied
  std::string error;              // why the build stopped early; empty when it ran through
};

// Writes the ROM files into `folder`, replacing files of the same names.
// Progress goes through ui.progress and ui.pump after every entry.
PogoResult buildPogoDirectory(Session& s, UserDialogs& ui, const std::filesystem::path& folder);

// The whole command: the picker with tag "3" asks for the folder, the build
// runs, and the after-build launch follows. Nothing when the picker was cancelled.
std::optional<PogoResult> buildPogoCommand(Session& s, UserDialogs& ui);

}  // namespace quarvel::compilation

// Starting the configured emulator and flashing program: after a build when the
// options ask for it, and by hand from the Quick Run menu.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::compilation {

// What the markers of an argument template stand for: "$f" the file built,
// "$d" the folder it lies in. The PogoNES build writes a folder, not a file, so
// there both markers stand for that folder.
struct LaunchTarget {
  std::filesystem::path file;
  std::filesystem::path folder;
};
LaunchTarget imageTarget(const std::filesystem::path& image);
LaunchTarget folderTarget(const std::filesystem::path& folder);

// Splits an argument template into arguments: blanks separate, double or single
// quotes hold blanks together (and are dropped), a backslash before a quote or a
// backslash takes it literally. "" gives an empty argument.
std::vector<std::string> splitArguments(std::string_view tmpl);

// Replaces every "$d" and "$f" of one argument in a single pass, so a path that
// itself holds "$f" is not substituted again.
std::string substituteMarkers(std::string_view argument, const LaunchTarget& target);

// The argument list a template gives: split first, then substituted per
// argument, so a path with blanks or quotes stays one argument.
std::vector<std::string> launchArguments(std::string_view tmpl, const LaunchTarget& target);

// Starts the emulator (cEmu, tEmu, tArgu1), then the flashing program (cFlash,
// tFlash, tArgu2), each only when its option is on and its program exists;
// anything else is skipped without a word.
void afterBuildLaunch(const Session& s, const LaunchTarget& target);
// The same after an image build: "$f" is the image, "$d" its folder.
void afterBuildLaunch(const Session& s, const std::filesystem::path& image);

enum class QuickRunProgram { Emulator, Flasher };

// True when the program of the Quick Run entry exists, so the entry is enabled.
bool quickRunAvailable(const Session& s, QuickRunProgram which);
// Starts the program without arguments, or says it was not found.
void quickRun(const Session& s, UserDialogs& ui, QuickRunProgram which);

}  // namespace quarvel::compilation

// The PocketNES emulator image: recognising its release by length, choosing
// it, and the mapper list of its version.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::compilation {

// The version text for the file at `path`: by its exact length for the older
// releases, else the version the image names inside itself; "0" when neither
// tells it, or for a missing file.
std::string EmulatorVersion(const std::filesystem::path& path);
// The same for an emulator image already in memory.
std::string versionOfEmulator(std::string_view image);
// The version text an image holds: " v9.99 on " gives "9.99",
// "PocketNES 2025-4-16 savestate" gives "2025-4-16"; empty when there is none.
std::string versionText(std::string_view image);
// The day a build from the later sources names its save states by: "2013-07-01"
// for "PocketNES 2013-07-01 savestate"; empty when there is none.
std::string savestateText(std::string_view image);

// The length of a release's own image when it is known: the lengths of the
// table, and 54728 for 9.99. Nothing for other versions.
std::optional<unsigned long long> releaseLength(std::string_view version);
// The lengths of the table, in the order they are tested.
std::vector<unsigned long long> tableLengths();

// An emulator file longer than the release it holds: PocketNES takes the bytes
// after its own end for the compilation, so they hide every entry.
struct LongerThanRelease {
  std::string version;
  unsigned long long release = 0;  // the release's own length
  unsigned long long file = 0;     // the file's length
  bool padding = false;            // the extra bytes are all 00 or all FF, as tools pad
};
std::optional<LongerThanRelease> longerThanRelease(std::string_view emulatorFile);
// "The emulator image E is 65536 bytes long, 10808 bytes more than PocketNES 9.99
// (54728 bytes)"; the start of every message about it.
std::string longerThanReleaseText(const std::filesystem::path& file, const LongerThanRelease& l);

// The mapper list the program knows for a version without a "mappers" setting
// (the 2013 full build, releases 9.98 and 9.99); empty for any other version.
std::string builtInMapperList(std::string_view version);

// The chooser of the "..." button: asks for the file, stores "files"/"pnes" and
// "initdirs"/"pnesrom". Returns the chosen path, or nothing when cancelled.
std::optional<std::filesystem::path> chooseEmulator(Session& s, UserDialogs& ui);

// Sets OptionCache.MapperList from section "mappers" for a version text, or
// from the built-in list when the settings have no line for it.
void loadMapperList(Session& s, const std::string& version);

// The emulator image the main window shows: the path of fpnes and the version of pnesv.
struct EmulatorState {
  std::filesystem::path path;
  std::string version = "0";
};

// What follows a new path in fpnes: the version of the file, with that
// version's mapper list loaded. Returns the version text for pnesv.
std::string applyEmulatorVersion(Session& s, const std::filesystem::path& path);

// The startup step: the stored "files"/"pnes" path and its version (measured
// whether or not the file still exists); when nothing is stored, the chooser
// runs at once, and cancelling it leaves the path empty and the version "0".
EmulatorState restoreEmulator(Session& s, UserDialogs& ui, const std::string& storedPath);

}  // namespace quarvel::compilation

// The PocketNES emulator image: recognising its release by length, choosing
// it, and the mapper list of its version.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::build {

// The version text for the file at `path`, by its exact length; "0" for an
// unknown length or a missing file.
std::string EmulatorVersion(const std::filesystem::path& path);

// The chooser of the "..." button: asks for the file, stores "files"/"pnes" and
// "initdirs"/"pnesrom". Returns the chosen path, or nothing when cancelled.
std::optional<std::filesystem::path> chooseEmulator(Session& s, UserDialogs& ui);

// Sets OptionCache.MapperList from section "mappers" for a version text.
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

}  // namespace quarvel::build

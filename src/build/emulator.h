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

}  // namespace quarvel::build

// Starting the configured emulator and flashing program on a finished image.
#pragma once

#include <filesystem>

#include "core/session.h"

namespace quarvel::build {

// Runs after a successful build with the image's path: starts the emulator
// and the flashing program when the options ask for it.
void afterBuildLaunch(const Session& s, const std::filesystem::path& image);

}  // namespace quarvel::build

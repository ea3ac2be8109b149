// The preview runner on the mGBA emulator core (libmgba): the GBA image runs
// from memory without a BIOS file, on the core's built-in start-up.
#pragma once

#include "preview/runner.h"

namespace quarvel::preview {

// Loads `image` into a new core with a temporary copy of `save` (when it
// exists) as its 64 KiB battery SRAM. Throws PreviewError or FileError.
std::unique_ptr<Runner> openMgbaRunner(const std::filesystem::path& image,
                                       const std::filesystem::path& save);

}  // namespace quarvel::preview

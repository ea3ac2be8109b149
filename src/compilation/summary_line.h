// The line a window shows when a build has ended, saying what was made.
#pragma once

#include <string>

#include "compilation/build.h"
#include "compilation/pogones.h"

namespace quarvel::compilation {

// "Built out.gba: 289 entries, all listed by PocketNES 9.99", or with what
// PocketNES makes of the image when it does not list them all.
std::string builtLine(const BuildResult& r);
// "Wrote 42 ROM files to /media/cart/nes"; `stopped` adds that it was cancelled.
std::string pogoBuiltLine(const PogoResult& r, bool stopped);

}  // namespace quarvel::compilation

// Adding one file to the ROM list: checks, identification by CRC-32 in the ROM
// database (with the CRC cache), naming by the options, automatic flags.
#pragma once

#include <filesystem>
#include <optional>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

// Adds the file at `path` to `s.roms`; returns the slot it took, or nothing
// when a check refused it (the reason has been shown through `ui`).
std::optional<int> AddROMs(Session& s, UserDialogs& ui, const std::filesystem::path& path);

// Writes pending CRC cache lines to "crc32cache.ini" (callers adding many files
// call it once at the end; AddROMs alone leaves nothing unwritten for long).
void flushCrcCache(Session& s);

}  // namespace quarvel::romlist

// Reading the NES ROM out of an archive (.zip, and .7z beyond that), in memory:
// no temporary file is written and no member name is ever used as a path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace quarvel::romlist {

struct ExtractedRom {
  std::string name;  // the member's name (top level, ends in ".nes" in any case)
  Bytes data;        // the member's whole content
};

// Largest member DoZip extracts; no NES ROM comes near it, and it bounds the
// memory a hostile archive can make us take.
constexpr size_t kMaxArchiveMember = 64u << 20;

// The local-files browser's pattern when the settings name none.
inline const std::string kDefaultFilePattern = "*.nes;*.fds;*.zip;*.7z";

// True when the first bytes start an archive this program opens: "PK" 3 (ZIP)
// or the 7-Zip signature 37 7A BC AF 27 1C.
bool looksLikeArchive(std::string_view firstBytes);

// The first top-level member whose name ends in ".nes" in any case, smallest
// name first in case-insensitive order. Nothing for an archive without one, a
// damaged or encrypted archive, or a member larger than 64 MiB.
std::optional<ExtractedRom> DoZip(const std::filesystem::path& archive);
// The same for an archive already in memory.
std::optional<ExtractedRom> DoZipMemory(std::string_view archiveBytes);

}  // namespace quarvel::romlist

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
// When it yields nothing because the member it would take is over the limit,
// `tooLarge` (when given) says which member and how long it is.
struct OversizedMember {
  std::string name;
  long long size = -1;  // -1 when the archive does not state it
};
std::optional<ExtractedRom> DoZip(const std::filesystem::path& archive,
                                  std::optional<OversizedMember>* tooLarge = nullptr);
// The same for an archive already in memory.
std::optional<ExtractedRom> DoZipMemory(std::string_view archiveBytes,
                                        std::optional<OversizedMember>* tooLarge = nullptr);

}  // namespace quarvel::romlist

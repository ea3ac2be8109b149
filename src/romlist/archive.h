// Reading the NES ROM out of an archive (.zip, and .7z beyond that), in memory:
// no temporary file is written and no member name is ever used as a path.
#pragma once

#include <filesystem>
#include <functional>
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

// The most an archive may decompress to while it is read, all members together: a
// small archive of huge members cannot keep the program busy for long.
constexpr unsigned long long kMaxArchiveWork = 256ull << 20;

enum class ArchiveKind { Unknown, Zip, SevenZip };

// The kind of archive the first bytes start.
ArchiveKind archiveKindOf(std::string_view firstBytes);

// "zip" or "7z", as messages name the kind of archive.
std::string archiveKindName(ArchiveKind kind);

// Told now and then how many bytes an archive has decompressed so far; returns false
// to stop reading (the user cancelled).
using ArchiveProgress = std::function<bool(unsigned long long decompressed)>;

// What reading an archive found.
struct ArchiveRead {
  enum class Problem {
    None,            // rom holds the ROM
    NoRom,           // no top-level ".nes" member
    Damaged,         // the archive could not be read
    Encrypted,       // the member to take is encrypted
    MemberTooLarge,  // the member to take is over kMaxArchiveMember
    TooMuchWork,     // it decompresses to more than kMaxArchiveWork
    Cancelled,       // the progress callback said stop
    ReaderMissing,   // the archive reader's module cannot be loaded; member says why
  };
  ArchiveKind kind = ArchiveKind::Unknown;
  Problem problem = Problem::NoRom;
  std::optional<ExtractedRom> rom;
  std::string member;         // the member a problem is about, when there is one
  long long memberSize = -1;  // its stated size; -1 when the archive states none
};

// The first top-level member whose name ends in ".nes" in any case, smallest name
// first in case-insensitive order. Members are read through, not skipped, wherever
// skipping would mean decompressing anyway (a solid 7z holds every member in one
// stream); the work is bounded by kMaxArchiveWork.
// `workLimit` is kMaxArchiveWork but for tests.
ArchiveRead readArchive(const std::filesystem::path& archive, const ArchiveProgress& progress = {},
                        unsigned long long workLimit = kMaxArchiveWork);
ArchiveRead readArchiveMemory(std::string_view archiveBytes, const ArchiveProgress& progress = {},
                              unsigned long long workLimit = kMaxArchiveWork);

// The reading itself is libarchive's, in a module of the program's own
// (libquarvel-archive.so), loaded the first time an archive is read so that no
// other command pays for loading libarchive and the libraries it brings.
struct ArchiveReader {
  ArchiveRead (*file)(const std::filesystem::path& archive, const ArchiveProgress& progress,
                      unsigned long long workLimit);
  ArchiveRead (*memory)(std::string_view archiveBytes, const ArchiveProgress& progress,
                        unsigned long long workLimit);
};
inline constexpr const char* kArchiveModuleName = "libquarvel-archive.so";
inline constexpr const char* kArchiveModuleEntry = "quarvel_archive_reader";
using ArchiveModuleEntry = const ArchiveReader* (*)();

// The message for an archive that yielded no ROM (nothing for None or Cancelled):
// it names the kind of archive, the file and the reason.
std::string archiveProblemMessage(const ArchiveRead& r, const std::string& shownPath);

// Just the ROM, for callers that report only "no ROM could be read".
struct OversizedMember {
  std::string name;
  long long size = -1;  // -1 when the archive does not state it
};
std::optional<ExtractedRom> DoZip(const std::filesystem::path& archive,
                                  std::optional<OversizedMember>* tooLarge = nullptr);
std::optional<ExtractedRom> DoZipMemory(std::string_view archiveBytes,
                                        std::optional<OversizedMember>* tooLarge = nullptr);

}  // namespace quarvel::romlist

/*
 * Recognises archives by their first bytes, hands the reading to a module loaded on first use, and
 * puts the outcome into words. The file and memory paths both ask for the loaded reader first;
 * without it they still work out the archive's kind, so that the message can name it. Whatever
 * happens comes back as one result value, which callers either turn into a message or reduce to
 * just the ROM.
 */
#include "romlist/archive.h"

#include <cstdio>

#include "core/program_module.h"

namespace quarvel::romlist {
namespace {

using Problem = ArchiveRead::Problem;

std::optional<ExtractedRom> romOf(ArchiveRead r, std::optional<OversizedMember>* tooLarge) {
  // tooLarge is written only for this problem and otherwise left untouched, so the caller should
  // pass it empty to tell the cases apart.
  if (r.problem == Problem::MemberTooLarge && tooLarge)
    *tooLarge = OversizedMember{r.member, r.memberSize};
  return std::move(r.rom);
}

// The archive reader, loaded the first time an archive is read; null, with
// the reason kept, when its module cannot be loaded.
std::string& readerProblem() {
  static std::string why;
  return why;
}

const ArchiveReader* loadedReader() {
  // The initialiser runs once, even when several threads arrive together. A ModuleError makes null
  // the lasting result, so the load is not tried again and later reads report the same reason.
  static const ArchiveReader* reader = []() -> const ArchiveReader* {
    try {
      return reinterpret_cast<ArchiveModuleEntry>(
          programModuleEntry("the archive reader", kArchiveModuleName, kArchiveModuleEntry))();
    } catch (const ModuleError& e) {
      readerProblem() = e.what();
      return nullptr;
    }
  }();
  return reader;
}

ArchiveRead readerMissing(ArchiveKind kind) {
  ArchiveRead r;
  r.kind = kind;
  r.problem = Problem::ReaderMissing;
  r.member = readerProblem();
  return r;
}

}  // namespace

ArchiveKind archiveKindOf(std::string_view b) {
  // substr cuts its count to what is there, so short or empty input just compares unequal: "PK"
  // alone is Unknown.
  if (b.substr(0, 3) == std::string_view("PK\x03", 3)) return ArchiveKind::Zip;
  if (b.substr(0, 6) == std::string_view("7z\xBC\xAF\x27\x1C", 6)) return ArchiveKind::SevenZip;
  return ArchiveKind::Unknown;
}

bool looksLikeArchive(std::string_view b) { return archiveKindOf(b) != ArchiveKind::Unknown; }

std::string archiveKindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Zip:
      return "zip";
    case ArchiveKind::SevenZip:
      return "7z";
    case ArchiveKind::Unknown:
      break;
  }
  return "archive";
}

ArchiveRead readArchive(const std::filesystem::path& archive, const ArchiveProgress& progress,
                        unsigned long long workLimit) {
  if (const ArchiveReader* r = loadedReader()) return r->file(archive, progress, workLimit);
  char head[6] = {};
  ArchiveKind kind = ArchiveKind::Unknown;
  // The file is opened here only to learn its kind. If that fails, the kind stays Unknown and the
  // message says "archive".
  if (std::FILE* f = std::fopen(archive.c_str(), "rbe")) {
    // The view covers only the bytes fread returned, so a file shorter than six bytes is not
    // judged by the zero filling.
    kind = archiveKindOf(std::string_view(head, std::fread(head, 1, sizeof head, f)));
    std::fclose(f);
  }
  return readerMissing(kind);
}

ArchiveRead readArchiveMemory(std::string_view bytes, const ArchiveProgress& progress,
                              unsigned long long workLimit) {
  if (const ArchiveReader* r = loadedReader()) return r->memory(bytes, progress, workLimit);
  return readerMissing(archiveKindOf(bytes));
}

std::string archiveProblemMessage(const ArchiveRead& r, const std::string& shownPath) {
  const std::string kind = archiveKindName(r.kind);
  switch (r.problem) {
    case Problem::None:
    case Problem::Cancelled:
      // Callers take the empty text as "say nothing", which keeps a cancelled read silent.
      return {};
    case Problem::NoRom:
      // The first words are those users know; the kind says which archive it was.
      return r.kind == ArchiveKind::Zip
                 ? "No NES roms found in zip\r\n" + shownPath
                 : "No NES roms found in " + kind + " archive\r\n" + shownPath;
    case Problem::Damaged:
      return "The " + kind + " archive is damaged and could not be read\r\n" + shownPath;
    case Problem::ReaderMissing:
      return "The " + kind + " archive could not be read: " + r.member + "\r\n" + shownPath;
    case Problem::Encrypted:
      return "The NES rom '" + r.member + "' of the " + kind +
             " archive is encrypted, and this program cannot read encrypted members\r\n" +
             shownPath;
    case Problem::MemberTooLarge: {
      // A negative size means the archive stated none, so the text gives the cap instead: "more
      // than 67108864".
      const std::string bytes = r.memberSize < 0 ? "more than " + std::to_string(kMaxArchiveMember)
                                                 : std::to_string(r.memberSize);
      return "'" + shownPath + "/" + r.member + "' is too large for a NES ROM (" + bytes +
             " bytes, the limit is 64 MiB).";
    }
    case Problem::TooMuchWork:
      return "The " + kind + " archive " + shownPath + " was not read: its members decompress to " +
             "more than " + std::to_string(kMaxArchiveWork >> 20) +
             " MiB, the limit for one archive.";
  }
  return {};
}

// Runs without progress, so it cannot be cancelled, and with the default work limit. Apart from an
// oversized member, the reason for a failure is lost here.
std::optional<ExtractedRom> DoZip(const std::filesystem::path& archive,
                                  std::optional<OversizedMember>* tooLarge) {
  return romOf(readArchive(archive), tooLarge);
}

std::optional<ExtractedRom> DoZipMemory(std::string_view bytes,
                                        std::optional<OversizedMember>* tooLarge) {
  return romOf(readArchiveMemory(bytes), tooLarge);
}

}  // namespace quarvel::romlist

#include "romlist/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace quarvel::romlist {
namespace {

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

ArchivePtr openReader() {
  ArchivePtr a(archive_read_new(), &archive_read_free);
  if (!a) return a;
  // Only the two formats we promise; anything else is not an archive to us.
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_filter_none(a.get());
  return a;
}

// Member names come as UTF-8 when the archive says so; otherwise libarchive
// gives the stored bytes.
std::string memberName(struct archive_entry* e) {
  if (const char* u = archive_entry_pathname_utf8(e)) return u;
  if (const char* p = archive_entry_pathname(e)) return p;
  return {};
}

bool endsWithNes(std::string_view name) {
  return name.size() >= 4 && iequals(name.substr(name.size() - 4), ".nes");
}

// Case-insensitive order as the file system lists names; byte order breaks ties
// so the choice never depends on the order inside the archive.
bool nameBefore(std::string_view a, std::string_view b) {
  const std::string la = asciiLower(a), lb = asciiLower(b);
  if (la != lb) return la < lb;
  return a < b;
}

struct Candidate {
  std::string name;
  bool unusable = false;  // encrypted or too large: the archive then yields nothing
  bool tooLarge = false;
  long long statedSize = -1;
  Bytes data;
};

enum class MemberRead { Whole, Damaged, TooLarge };

// Reads the current member's data, stopping where it outgrows the limit.
MemberRead readMember(struct archive* a, Bytes& out) {
  out.clear();
  char buf[1 << 16];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) return MemberRead::Whole;
    if (n < 0) return MemberRead::Damaged;
    if (out.size() + static_cast<size_t>(n) > kMaxArchiveMember) return MemberRead::TooLarge;
    out.append(buf, static_cast<size_t>(n));
  }
}

std::optional<ExtractedRom> scan(struct archive* a, std::optional<OversizedMember>* tooLarge) {
  std::optional<Candidate> best;
  struct archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) return std::nullopt;  // damaged
    const std::string name = memberName(e);
    const bool topLevelRom = archive_entry_filetype(e) == AE_IFREG && !name.empty() &&
                             name.find_first_of("/\\") == std::string::npos && endsWithNes(name);
    if (!topLevelRom || (best && !nameBefore(name, best->name))) {
      if (archive_read_data_skip(a) < ARCHIVE_WARN) return std::nullopt;
      continue;
    }
    Candidate c{name, false, false, -1, {}};
    if (archive_entry_size_is_set(e)) c.statedSize = archive_entry_size(e);
    c.tooLarge = c.statedSize > static_cast<long long>(kMaxArchiveMember);
    if (archive_entry_is_encrypted(e) || c.tooLarge) {
      c.unusable = true;
      if (archive_read_data_skip(a) < ARCHIVE_WARN) return std::nullopt;
    } else if (const MemberRead r = readMember(a, c.data); r != MemberRead::Whole) {
      // A damaged member, or one larger than it claimed: trust nothing in this archive.
      // Its true length is unknown then: the archive stated none, or a smaller one.
      if (r == MemberRead::TooLarge && tooLarge) *tooLarge = OversizedMember{name, -1};
      return std::nullopt;
    }
    best = std::move(c);
  }
  if (best && best->tooLarge && tooLarge) *tooLarge = OversizedMember{best->name, best->statedSize};
  if (!best || best->unusable) return std::nullopt;
  return ExtractedRom{std::move(best->name), std::move(best->data)};
}

}  // namespace

bool looksLikeArchive(std::string_view b) {
  static constexpr std::string_view kZip("PK\x03", 3);
  static constexpr std::string_view k7z("7z\xBC\xAF\x27\x1C", 6);
  return b.substr(0, 3) == kZip || b.substr(0, 6) == k7z;
}

std::optional<ExtractedRom> DoZip(const std::filesystem::path& archive,
                                  std::optional<OversizedMember>* tooLarge) {
  ArchivePtr a = openReader();
  if (!a || archive_read_open_filename(a.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK)
    return std::nullopt;
  return scan(a.get(), tooLarge);
}

std::optional<ExtractedRom> DoZipMemory(std::string_view bytes,
                                        std::optional<OversizedMember>* tooLarge) {
  ArchivePtr a = openReader();
  if (!a || archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return std::nullopt;
  return scan(a.get(), tooLarge);
}

}  // namespace quarvel::romlist

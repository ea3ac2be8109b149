// The archive reader on libarchive, in a module of its own
// (libquarvel-archive.so): libarchive brings eight libraries along, which the
// programs load only the first time they read an archive.
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>

#include "core/bytes.h"
#include "romlist/archive.h"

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

using Problem = ArchiveRead::Problem;

struct Candidate {
  std::string name;
  Problem problem = Problem::None;  // Encrypted or MemberTooLarge: the archive yields nothing
  long long statedSize = -1;
  Bytes data;
};

// Counts what the archive decompresses and tells the caller, who may stop it.
class Work {
 public:
  Work(const ArchiveProgress& progress, unsigned long long limit)
      : progress_(progress), limit_(limit) {}
  // False when the bytes pass the limit or the caller stops; problem() says which.
  bool add(size_t n) {
    done_ += n;
    if (done_ > limit_) {
      problem_ = Problem::TooMuchWork;
      return false;
    }
    if (progress_ && !progress_(done_)) {
      problem_ = Problem::Cancelled;
      return false;
    }
    return true;
  }
  Problem problem() const { return problem_; }

 private:
  const ArchiveProgress& progress_;
  unsigned long long limit_;
  unsigned long long done_ = 0;
  Problem problem_ = Problem::None;
};

enum class MemberRead { Whole, Damaged, TooLarge, Stopped };

// Reads the current member's data into `out`, or through to its end when `out` is
// null, stopping where it outgrows the member limit or the work is stopped.
MemberRead readMember(struct archive* a, Bytes* out, Work& work) {
  if (out) out->clear();
  char buf[1 << 16];
  unsigned long long got = 0;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) return MemberRead::Whole;
    if (n < 0) return MemberRead::Damaged;
    if (!work.add(static_cast<size_t>(n))) return MemberRead::Stopped;
    got += static_cast<unsigned long long>(n);
    if (!out) continue;
    if (got > kMaxArchiveMember) return MemberRead::TooLarge;
    out->append(buf, static_cast<size_t>(n));
  }
}

// Passes over the current member. A 7z member, and a zip member of unknown size, is
// decompressed even by a skip: it is read through instead, so that the work is counted
// (and in a solid 7z the members after it are found: libarchive's skip there failed
// after a member of 64 KiB).
MemberRead passOver(struct archive* a, struct archive_entry* e, ArchiveKind kind, Work& work) {
  if (kind == ArchiveKind::Zip && archive_entry_size_is_set(e))
    return archive_read_data_skip(a) < ARCHIVE_WARN ? MemberRead::Damaged : MemberRead::Whole;
  return readMember(a, nullptr, work);
}

ArchiveKind kindOf(struct archive* a) {
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
      return ArchiveKind::Zip;
    case ARCHIVE_FORMAT_7ZIP:
      return ArchiveKind::SevenZip;
    default:
      return ArchiveKind::Unknown;
  }
}

ArchiveRead scan(struct archive* a, ArchiveKind kind, const ArchiveProgress& progress,
                 unsigned long long workLimit) {
  ArchiveRead out;
  out.kind = kind;
  Work work(progress, workLimit);
  auto stopped = [&](MemberRead r, const std::string& member) {
    out.problem = r == MemberRead::Stopped ? work.problem() : Problem::Damaged;
    // A 7z with encrypted members cannot be read past them: that is the reason then.
    if (out.problem == Problem::Damaged && archive_read_has_encrypted_entries(a) > 0)
      out.problem = Problem::Encrypted;
    out.member = member;
    return out;
  };
  std::optional<Candidate> best;
  struct archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) return stopped(MemberRead::Damaged, {});
    if (out.kind == ArchiveKind::Unknown) out.kind = kind = kindOf(a);
    const std::string name = memberName(e);
    const bool topLevelRom = archive_entry_filetype(e) == AE_IFREG && !name.empty() &&
                             name.find_first_of("/\\") == std::string::npos && endsWithNes(name);
    // Of several ROMs the first in listing order is taken, whatever the
    // archive's own order.
    if (!topLevelRom || (best && !caseBlindBefore(name, best->name))) {
      if (const MemberRead m = passOver(a, e, kind, work); m != MemberRead::Whole)
        return stopped(m, name);
      continue;
    }
    Candidate c{name, Problem::None, -1, {}};
    if (archive_entry_size_is_set(e)) c.statedSize = archive_entry_size(e);
    if (archive_entry_is_encrypted(e))
      c.problem = Problem::Encrypted;
    else if (c.statedSize > static_cast<long long>(kMaxArchiveMember))
      c.problem = Problem::MemberTooLarge;
    if (c.problem != Problem::None) {
      // Its bytes cannot be taken; only a later, smaller name can still be.
      if (c.problem == Problem::Encrypted && kind == ArchiveKind::SevenZip) {
        out.problem = Problem::Encrypted;  // its stream cannot be read past it
        out.member = name;
        return out;
      }
      if (const MemberRead m = passOver(a, e, kind, work); m != MemberRead::Whole)
        return stopped(m, name);
    } else if (const MemberRead m = readMember(a, &c.data, work); m != MemberRead::Whole) {
      // A damaged member, or one larger than it claimed: trust nothing in this archive.
      // Its true length is unknown then: the archive stated none, or a smaller one.
      if (m == MemberRead::TooLarge) {
        out.problem = Problem::MemberTooLarge;
        out.member = name;
        return out;
      }
      return stopped(m, name);
    }
    best = std::move(c);
  }
  if (!best) {
    out.problem = Problem::NoRom;
    return out;
  }
  out.problem = best->problem;
  out.member = best->name;
  if (best->problem == Problem::MemberTooLarge) out.memberSize = best->statedSize;
  if (best->problem == Problem::None)
    out.rom = ExtractedRom{std::move(best->name), std::move(best->data)};
  return out;
}

ArchiveRead readFile(const std::filesystem::path& archive, const ArchiveProgress& progress,
                     unsigned long long workLimit) {
  ArchivePtr a = openReader();
  char head[6] = {};
  ArchiveKind kind = ArchiveKind::Unknown;
  if (std::FILE* f = std::fopen(archive.c_str(), "rbe")) {
    kind = archiveKindOf(std::string_view(head, std::fread(head, 1, sizeof head, f)));
    std::fclose(f);
  }
  if (!a || archive_read_open_filename(a.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK) {
    ArchiveRead r;
    r.kind = kind;
    r.problem = Problem::Damaged;
    return r;
  }
  return scan(a.get(), kind, progress, workLimit);
}

ArchiveRead readMemory(std::string_view bytes, const ArchiveProgress& progress,
                       unsigned long long workLimit) {
  ArchivePtr a = openReader();
  if (!a || archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    ArchiveRead r;
    r.kind = archiveKindOf(bytes);
    r.problem = Problem::Damaged;
    return r;
  }
  return scan(a.get(), archiveKindOf(bytes), progress, workLimit);
}

const ArchiveReader kReader{&readFile, &readMemory};

}  // namespace
}  // namespace quarvel::romlist

extern "C" __attribute__((visibility("default"))) const quarvel::romlist::ArchiveReader*
quarvel_archive_reader() {
  return &quarvel::romlist::kReader;
}

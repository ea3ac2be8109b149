#include "romlist/intake.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>

#include "core/codepage.h"
#include "core/crc32.h"
#include "core/unique_fd.h"
#include "romlist/archive.h"
#include "romlist/nes_header.h"

namespace quarvel::romlist {
namespace fs = std::filesystem;
namespace {

// Shortest file that can be a ROM: a header and a little data.
constexpr size_t kMinRomFile = 32;
constexpr size_t kSpecialSmall = 64;
constexpr size_t kSpecialLarge = 3072;

std::string notNesMessage(const std::string& shown) {
  return "'" + shown + "' dosn't apear to be a NES rom!";
}

// A ROM over the cap is refused as what it is, not as "not a ROM". `length` is
// -1 when only its exceeding the cap is known.
std::string tooLargeMessage(const std::string& shown, long long length) {
  const std::string bytes =
      length < 0 ? "more than " + std::to_string(kMaxRomFile) : std::to_string(length);
  return "'" + shown + "' is too large for a NES ROM (" + bytes + " bytes, the limit is 64 MiB).";
}

// A file read and sorted, before any question is asked.
struct IntakeFile {
  bool special = false;
  std::string shownPath;    // what messages name
  Bytes fileDir, fileName;  // what the entry stores: the archive's for an archived ROM
  Bytes romName;            // the ROM's own name: the member's name in an archive
  bool fromArchive = false;
  Bytes cacheSection, cacheKey;
  Bytes data;            // the ROM file, header included; only the header until `complete`
  long long length = 0;  // the file's length
  bool complete = true;  // false: the rest of `data` is read from `source` when the CRC is needed
  fs::path source;
};

using ReadResult = std::variant<IntakeFile, std::string>;  // the file, or the refusal message

// Reads up to n bytes at the current position; false (errno set) on a read error.
bool readUpTo(int fd, char* dst, size_t n, size_t& got) {
  got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, dst + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return true;
}

std::string unreadable(const std::string& shown, const std::string& why) {
  return "'" + shown + "' could not be read: " + why;
}

// Steps 1 and 4 on bytes already in memory (a member taken from an archive).
ReadResult sortMember(IntakeFile f) {
  const std::string_view d = f.data;
  f.length = static_cast<long long>(d.size());
  if (d.size() < kMinRomFile) return notNesMessage(f.shownPath);
  // An archive inside an archive is not opened again: that way lie endless nestings.
  if (!hasNesMagic(d) || looksLikeArchive(d)) {
    if (d.size() == kSpecialSmall || d.size() == kSpecialLarge) {
      f.special = true;
      return f;
    }
    return notNesMessage(f.shownPath);
  }
  return f;
}

// Reads and sorts a file; `progress` follows the reading of an archive. A refusal of
// no words is a read the user cancelled.
ReadResult readIntakeFile(const fs::path& given, const ArchiveProgress& progress = {}) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec).lexically_normal();
  if (ec) path = given;
  IntakeFile f;
  f.shownPath = path.native();
  splitPath(path, f.fileDir, f.fileName);

  // Non-blocking: a named pipe opens at once and is refused below, instead of
  // waiting for a writer. Reads of regular files are not affected.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return unreadable(f.shownPath, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return unreadable(f.shownPath, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unreadable(f.shownPath, "not a regular file");
  const long long length = st.st_size;
  if (length < static_cast<long long>(kMinRomFile)) return notNesMessage(f.shownPath);

  char head[kNesHeaderSize];
  size_t got = 0;
  if (!readUpTo(fd.get(), head, sizeof head, got))
    return unreadable(f.shownPath, std::strerror(errno));
  if (got < sizeof head) return notNesMessage(f.shownPath);  // shrank meanwhile
  const std::string_view header(head, sizeof head);

  if (looksLikeArchive(header)) {
    ArchiveRead read = readArchive(path, progress);
    if (read.problem == ArchiveRead::Problem::MemberTooLarge)
      return tooLargeMessage(path.native() + "/" + read.member, read.memberSize);
    if (!read.rom) return archiveProblemMessage(read, f.shownPath);
    std::optional<ExtractedRom>& rom = read.rom;
    f.fromArchive = true;
    f.cacheSection = path.native();  // the archive itself, so two archives never share lines
    f.cacheKey = rom->name;
    f.romName = rom->name;
    f.shownPath = path.native() + "/" + rom->name;
    f.data = std::move(rom->data);
    return sortMember(std::move(f));
  }

  f.cacheSection = f.fileDir;
  f.cacheKey = f.fileName;
  f.romName = f.fileName;
  if (!hasNesMagic(header)) {
    if (length == static_cast<long long>(kSpecialSmall) ||
        length == static_cast<long long>(kSpecialLarge)) {
      f.special = true;
      f.length = length;  // its bytes are read by the build, only the length matters here
      return f;
    }
    return notNesMessage(f.shownPath);
  }
  if (length > kMaxRomFile) return tooLargeMessage(f.shownPath, length);
  // The rest is read only when the CRC cache does not know the file: a list of files
  // added before costs a header each.
  f.data.assign(head, sizeof head);
  f.length = length;
  f.complete = false;
  f.source = path;
  return f;
}

// Reads the whole ROM of a file whose header alone was read; the refusal message on failure.
std::optional<std::string> completeData(IntakeFile& f) {
  if (f.complete) return std::nullopt;
  const UniqueFd fd(::open(f.source.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return unreadable(f.shownPath, std::strerror(errno));
  Bytes data(static_cast<size_t>(f.length), '\0');
  size_t got = 0;
  if (!readUpTo(fd.get(), data.data(), data.size(), got))
    return unreadable(f.shownPath, std::strerror(errno));
  data.resize(got);
  if (data.size() < kMinRomFile || !hasNesMagic(data)) return notNesMessage(f.shownPath);
  f.data = std::move(data);
  f.length = static_cast<long long>(f.data.size());
  f.complete = true;
  return std::nullopt;
}

// Step 5.4: the cached CRC text, else the computed one (stored when `store`); a
// refusal message when the file could not be read whole.
struct CrcOutcome {
  std::string crc;
  std::string refusal;  // not empty when the file could not be read whole
};

CrcOutcome crcOf(Session& s, IntakeFile& f, bool store) {
  const auto cached = s.crcCache.lookup(f.cacheSection, f.cacheKey);
  if (cached.crc) return {*cached.crc, {}};
  if (auto refusal = completeData(f)) return {{}, *refusal};
  const std::string_view rom = std::string_view(f.data).substr(kNesHeaderSize);
  const std::string text = CrcText(crc32Of(s.crcTable, rom.data(), rom.size()));
  if (store && cached.storable) s.crcCache.store(f.cacheSection, f.cacheKey, text);
  return {text, {}};
}

// The title a file name gives: the name up to its last ".", in the code page of titles.
Bytes titleFromName(std::string_view name) {
  const auto dot = name.rfind('.');
  // A name without "." (or only an extension) keeps the whole name.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  // A name that is no UTF-8 mostly comes from an old archive and holds the code
  // page's bytes already: "caf\xE9.nes" is "café", not "caf?".
  return isValidUtf8(name) ? utf8ToCp1252(name) : Bytes(name);
}

void fillSpecial(const IntakeFile& f, RomEntry& e) {
  e.FileDir = f.fileDir;
  e.FileName = f.fileName;
  e.Title = utf8ToCp1252(f.romName);
  e.Size = static_cast<int32_t>(f.length);
  e.Flags =
      f.length == static_cast<long long>(kSpecialSmall) ? flags::Special64 : flags::Special3072;
  // The build extracts an archived entry again, so the entry must say where it came from.
  e.FromZip = f.fromArchive ? kTrue : kFalse;
}

// Steps 5.8 to 5.13.
void fillRom(const Session& s, const IntakeFile& f, const std::string& crc, int index,
             RomEntry& e) {
  const std::string_view header = std::string_view(f.data).substr(0, kNesHeaderSize);
  std::optional<BigListEntry> known;
  if (index >= 0) known = s.bigList[static_cast<size_t>(index)];
  e.Crc = crc;
  e.FileDir = f.fileDir;
  e.FileName = f.fileName;
  e.Size = static_cast<int32_t>(f.length);
  e.Flags = 0;
  e.FromZip = f.fromArchive ? kTrue : kFalse;
  if (s.options.cGNName != 0 && known)
    e.Title = known->GoodName;
  else
    e.Title = titleFromName(f.romName);
  if (s.options.cGNCode != 0 && known) e.Title = e.Title.trimmed() + " " + known->GoodCodes;
  e.Mapper = static_cast<uint8_t>(GetMapper(header));
  e.SaveSlot = 0;
  e.Follow = 0;
  if (s.options.cPal != 0 && known && known->GoodCodes.find("(E)") != Bytes::npos)
    e.Flags = flags::PalTiming;
  e.SRAM = GetSRAM(header) ? kTrue : kFalse;
}

// The ROM is added all the same: the list may be incomplete, and the user decides.
void warnUnlistedMapper(const Session& s, UserDialogs& ui, const std::string& shown, int mapper) {
  if (mapperInList(s.options.MapperList, mapper).value_or(true)) return;
  const std::string name = GetMapperName(mapper);
  ui.message("The ROM '" + shown + "' uses mapper " + std::to_string(mapper) +
             (name.empty() ? "" : " (" + name + ")") +
             ", which is not in the supported mapper list of this PocketNES version. It was "
             "added, but it may not run.");
}

void flushWhenDue(Session& s) {
  if (s.crcCache.pending() &&
      std::chrono::steady_clock::now() - s.crcCache.pendingSince() >= kCrcCacheWriteDelay)
    s.crcCache.flush();
}

}  // namespace

std::optional<int> AddROMs(Session& s, UserDialogs& ui, const fs::path& path) {
  // A large archive takes a while: the windows show it and let the user stop it.
  const std::string reading = "Reading " + path.filename().string();
  auto read =
      readIntakeFile(path, [&](unsigned long long done) { return ui.working(reading, done); });
  ui.workDone();
  if (auto* refusal = std::get_if<std::string>(&read)) {
    if (!refusal->empty()) ui.message(*refusal);
    return std::nullopt;
  }
  IntakeFile& f = std::get<IntakeFile>(read);
  const int slot = s.roms.count();
  const bool full = slot > s.roms.buffSize() - 1;

  if (f.special) {
    if (full) {
      ui.message(kBufferFullMessage);
      return std::nullopt;
    }
    fillSpecial(f, s.roms[slot]);
    return slot;
  }

  if (s.options.cDub != 0) {
    // Entries store the archive for an archived ROM, so the archive is what is compared.
    for (int i = 0; i < slot; ++i) {
      const RomEntry& e = s.roms[i];
      if (e.FileDir == f.fileDir && e.FileName == f.fileName &&
          !ui.ask("The ROM '" + e.FileName + "' apears to already be added. Add it again?"))
        return std::nullopt;
    }
  }

  const CrcOutcome sum = crcOf(s, f, /*store=*/true);
  if (!sum.refusal.empty()) {
    ui.message(sum.refusal);
    return std::nullopt;
  }
  const std::string& crc = sum.crc;
  flushWhenDue(s);
  if (full) {
    ui.message(kBufferFullMessage);
    return std::nullopt;
  }
  // Only the naming, PAL and bad-dump options use the database here.
  const bool identify = s.options.cGNName != 0 || s.options.cGNCode != 0 || s.options.cPal != 0 ||
                        s.options.cPBad != 0;
  const int index = identify ? s.bigList.FindInBigList(crc) : -1;
  if (s.options.cPBad != 0) {
    std::string remark;
    if (index < 0) {
      remark = " is an unknown ROM";
    } else {
      const Bytes codes = s.bigList[static_cast<size_t>(index)].GoodCodes;
      if (codes.find("[o") != Bytes::npos || codes.find("[b") != Bytes::npos)
        remark = " is an " + cp1252ToUtf8(codes);
    }
    if (!remark.empty() &&
        !ui.ask("The ROM '" + f.shownPath + "'" + remark + ", Do you wish to add any ways?"))
      return std::nullopt;
  }
  fillRom(s, f, crc, index, s.roms[slot]);
  // The header is all that may have been read: the length is the file's.
  switch (nesSignature(f.data, static_cast<unsigned long long>(f.length))) {
    case NesSignature::Bad:
      ui.message("The ROM '" + f.shownPath +
                 "' was added, but PocketNES does not recognise its "
                 "header (its fourth byte is not 1A): the build will leave it out.");
      break;
    case NesSignature::Repairable:
      ui.message("The ROM '" + f.shownPath +
                 "' was added; its header's fourth byte is not 1A, but the rest of the header "
                 "is sound: the build writes 1A in its place in the image, the file stays as "
                 "it is.");
      break;
    case NesSignature::Sound:
      break;
  }
  if (s.options.cMapper != 0) warnUnlistedMapper(s, ui, f.shownPath, s.roms[slot].Mapper);
  return slot;
}

void flushCrcCache(Session& s) { s.crcCache.flush(); }

std::string bufferFullMessage(int filesNotAdded) {
  return kBufferFullMessage + "\n\n" + std::to_string(filesNotAdded) +
         (filesNotAdded == 1 ? " file was" : " files were") + " not added.";
}

std::optional<int> AddBatch::add(const fs::path& path) {
  // The last slot stays empty: a buffer holding BuffSize entries takes no more.
  if (s_.roms.count() > s_.roms.buffSize() - 1) {
    ++noRoom_;
    ++refused_;
    return std::nullopt;
  }
  const auto slot = AddROMs(s_, ui_, path);
  ++(slot ? added_ : refused_);
  return slot;
}

void AddBatch::finish() {
  flushCrcCache(s_);
  if (noRoom_ > 0) ui_.message(bufferFullMessage(noRoom_));
}

RomFacts inspectRom(Session& s, const fs::path& path) {
  RomFacts facts;
  auto read = readIntakeFile(path);
  if (auto* refusal = std::get_if<std::string>(&read)) {
    facts.refusal = *refusal;
    return facts;
  }
  IntakeFile& f = std::get<IntakeFile>(read);
  facts.shownPath = f.shownPath;
  facts.special = f.special;
  if (f.special) {
    fillSpecial(f, facts.entry);
    return facts;
  }
  const CrcOutcome sum = crcOf(s, f, /*store=*/false);
  if (!sum.refusal.empty()) {
    facts.refusal = sum.refusal;
    return facts;
  }
  const std::string& crc = sum.crc;
  facts.bigListIndex = s.bigList.FindInBigList(crc);
  fillRom(s, f, crc, facts.bigListIndex, facts.entry);
  return facts;
}

std::string addedLine(int added, int refused, size_t notRead) {
  std::string line = "Added " + std::to_string(added) + (added == 1 ? " ROM" : " ROMs");
  if (refused > 0)
    line += "; " + std::to_string(refused) + (refused == 1 ? " file" : " files") + " not added";
  if (notRead > 0)
    line += "; cancelled, " + std::to_string(notRead) + (notRead == 1 ? " file" : " files") +
            " not read";
  return line;
}

}  // namespace quarvel::romlist

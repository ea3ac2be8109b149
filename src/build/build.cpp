#include "build/build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

#include "build/image.h"
#include "build/launch.h"
#include "codes/hacks_imp.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/archive.h"
#include "romlist/nes_header.h"

namespace quarvel::build {
namespace fs = std::filesystem;

namespace {

// No cartridge holds more; a larger file is no ROM of a compilation, and reading
// it whole would cost that much memory.
constexpr long long kMaxEntryBytes = 64LL << 20;

const char* const kImageFilter = "GBA ROMs|*.gba|All Files|*.*";

std::string errnoText() { return std::strerror(errno); }

// Reads the whole file into `data`, reusing its storage from entry to entry.
// The length is what the file holds now, not what it held when it was added.
// Returns false (data untouched) when the file is too large for an entry.
bool readRomFile(const fs::path& path, Bytes& data) {
  // Non-blocking: a named pipe put in the ROM's place is never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(path, "cannot open for reading: " + errnoText());
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const std::string why = errnoText();
    ::close(fd);
    throw FileError(path, "cannot measure the file: " + why);
  }
  if (st.st_size > kMaxEntryBytes) {
    ::close(fd);
    return false;
  }
  // One byte beyond the measured length shows whether the file grew meanwhile.
  data.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (data.size() > static_cast<size_t>(kMaxEntryBytes)) {
        ::close(fd);
        return false;
      }
      data.resize(data.size() * 2);
    }
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = errnoText();
      ::close(fd);
      throw FileError(path, "cannot read: " + why);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return true;
}

std::string badHeaderMessage(const fs::path& path) {
  return "The file " + path.string() +
         " was left out of the image: PocketNES does not recognise its header.";
}

std::string tooLargeMessage(const fs::path& path) {
  return "The file " + path.string() +
         " is larger than 64 MiB, more than a cartridge holds; it was left out of the image.";
}

// The title as the header carries it.
std::string cp1252Title(const RomEntry& e) {
  return decodeHeader(entryHeader(e, 0).data()).titleText();
}

// Where ROM data that PocketNES would not find, or would not let the entries after
// it be found, is caught before it is written.
bool unrecognisedHeader(std::string_view head) {
  // "NES" and any fourth byte passes intake, but the emulator looks for 1A as well.
  return head.size() >= 4 && head.substr(0, 3) == "NES" && head[3] != '\x1A';
}

// Zero bytes after data whose length is not a multiple of 4: word reads on the
// GBA are aligned, so the next header would otherwise never be found.
unsigned long long wordPadding(unsigned long long size) { return (4 - size % 4) % 4; }

void writeZeros(AtomicFileWriter& w, unsigned long long n) {
  static const char zeros[256] = {};
  while (n > 0) {
    const size_t k = static_cast<size_t>(std::min<unsigned long long>(n, sizeof zeros));
    w.write(zeros, k);
    n -= k;
  }
}

enum class Copied { Done, TooLarge, BadHeader };

// Appends the header and the bytes of a ROM file that needs no patching, with its
// word padding. The size field counts the bytes actually copied and the padding:
// when the file's length changes meanwhile, the header is written again.
// `beforeHeader` runs once the file is known to go in, before anything of it is written.
Copied copyRomFile(AtomicFileWriter& out, const RomEntry& e, const fs::path& path,
                   const std::function<void()>& beforeHeader, long long& written) {
  // Non-blocking: a named pipe put in the ROM's place is never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(path, "cannot open for reading: " + errnoText());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxEntryBytes) {
    const bool measured = st.st_size > kMaxEntryBytes;
    const std::string why = errnoText();
    ::close(fd);
    if (measured) return Copied::TooLarge;
    throw FileError(path, "cannot measure the file: " + why);
  }
  char head[4] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got == static_cast<ssize_t>(sizeof head) &&
      unrecognisedHeader(std::string_view(head, sizeof head))) {
    ::close(fd);
    return Copied::BadHeader;
  }
  const auto size = static_cast<unsigned long long>(st.st_size);
  unsigned long long copied = 0;
  try {
    beforeHeader();
    const unsigned long long headerAt = out.length();
    const unsigned long long planned = size + wordPadding(size);
    out.write(entryHeader(e, static_cast<uint32_t>(planned)));
    // One byte beyond the measured length shows a file that grew, or one whose length
    // the file system does not report, which is then read until it ends or fails.
    copied = out.appendFrom(fd, path, size + 1);
    writeZeros(out, wordPadding(copied));
    const unsigned long long total = copied + wordPadding(copied);
    if (total != planned) out.overwriteAt(headerAt, entryHeader(e, static_cast<uint32_t>(total)));
    written = static_cast<long long>(total);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return Copied::Done;
}

void writePadding(AtomicFileWriter& w, unsigned long long n) {
  const std::string chunk(static_cast<size_t>(std::min<unsigned long long>(n, 1 << 16)), kPadByte);
  while (n > 0) {
    const size_t k = static_cast<size_t>(std::min<unsigned long long>(n, chunk.size()));
    w.write(chunk.data(), k);
    n -= k;
  }
}

std::string stoppedMessage(const fs::path& target, bool targetExisted, const std::string& why) {
  return "The build of " + target.string() + " stopped: " + why + ". " +
         (targetExisted ? "The existing file was left as it was." : "No file was written.");
}

// The emulator image, splash or ROM file that `target` names, if any: replacing it
// would leave the user with neither the image nor that file as it was.
std::optional<fs::path> sourceAt(const Session& s, const BuildRequest& request,
                                 const fs::path& target) {
  struct stat t {};
  if (::stat(target.c_str(), &t) != 0) return std::nullopt;
  auto same = [&](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && st.st_dev == t.st_dev && st.st_ino == t.st_ino;
  };
  if (same(request.emulator)) return request.emulator;
  if (request.splash && same(*request.splash)) return request.splash;
  for (int i = 0, n = s.roms.count(); i < n; ++i)
    if (const fs::path p = s.roms[i].path(); same(p)) return p;
  return std::nullopt;
}

// Lays zero bytes so that every ROM's data after its 16-byte iNES header starts on a
// multiple of 256, which PocketNES runs faster from. Padding after a ROM is counted
// in that ROM's size field, so both the releases that jump by the size and those
// that search find the next header; padding in front of the first entry is counted
// nowhere and must leave its signature within the reach of the first search.
class Aligner {
 public:
  Aligner(AtomicFileWriter& out, bool on) : out_(out), on_(on) {}

  // Before the header of an entry is written. `ahead` is the length of the special
  // entries from this one up to the next ROM, which the padding must also pass.
  void beforeEntry(unsigned long long ahead, bool romFollows) {
    if (!on_ || !romFollows) {
      last_.reset();
      atStart_ = false;
      return;
    }
    const unsigned long long at =
        out_.length() + ahead + kEntryHeaderSize + romlist::kNesHeaderSize;
    const unsigned long long pad = (256 - at % 256) % 256;
    if (last_) {
      writeZeros(out_, pad);
      last_->size += pad;
      out_.overwriteAt(last_->headerAt,
                       entryHeader(last_->entry, static_cast<uint32_t>(last_->size)));
    } else if (atStart_ && pad + ahead <= kHeaderReach) {
      writeZeros(out_, pad);
    }
    last_.reset();
    atStart_ = false;
  }
  // After a ROM entry was written whole.
  void afterRom(const RomEntry& e, unsigned long long headerAt, unsigned long long size) {
    if (on_) last_ = Written{e, headerAt, size};
  }

 private:
  struct Written {
    RomEntry entry;
    unsigned long long headerAt;
    unsigned long long size;
  };
  AtomicFileWriter& out_;
  bool on_;
  bool atStart_ = true;
  std::optional<Written> last_;
};

bool isSpecial(const RomEntry& e) {
  return (e.Flags & (flags::Special64 | flags::Special3072)) != 0;
}

std::string quotedTitles(const std::vector<const CheckedEntry*>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += i + 1 == entries.size() ? " and " : ", ";
    out += "'" + cp1252ToUtf8(entries[i]->header.titleText()) + "'";
  }
  return out;
}

// Tells the user of every entry the menu will not show. Special entries are never
// listed, that is their nature; a 3072-byte one ends the menu, so what follows it
// is named in one message.
void reportHidden(UserDialogs& ui, const fs::path& target, const ImageCheck& c) {
  auto special = [](const CheckedEntry& e) { return (e.header.flags & 0x30000u) != 0; };
  std::vector<const CheckedEntry*> unexpected;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    const CheckedEntry& e = c.entries[i];
    if (e.listed() || special(e)) continue;
    const CheckedEntry* ender = nullptr;
    for (size_t j = i; j-- > 0;)
      if ((c.entries[j].header.flags & static_cast<uint32_t>(flags::Special3072)) != 0) {
        ender = &c.entries[j];
        break;
      }
    if (ender && (e.hidden == Hidden::OutOfReach || e.hidden == Hidden::AfterMenuEnd)) {
      std::vector<const CheckedEntry*> lost;
      for (size_t k = i; k < c.entries.size(); ++k)
        if (!c.entries[k].listed() && !special(c.entries[k])) lost.push_back(&c.entries[k]);
      ui.message("The 3072-byte entry '" + cp1252ToUtf8(ender->header.titleText()) +
                 "' is not the last one: PocketNES ends its menu there, so it will not show " +
                 quotedTitles(lost) + ". Move it to the end of the list to keep them.");
      break;
    }
    unexpected.push_back(&e);
  }
  if (unexpected.empty()) return;
  std::string text = "PocketNES will not list these entries of " + target.string() + ":";
  for (const CheckedEntry* e : unexpected)
    text += " '" + cp1252ToUtf8(e->header.titleText()) + "' (" + hiddenReason(e->hidden) + ")";
  ui.message(text + ".");
}

constexpr long long kMaxEmulatorBytes = 32LL << 20;

// Questions before anything is written: an image PocketNES would misread.
bool confirmLayout(UserDialogs& ui, const BuildRequest& request) {
  if (request.splash && FileExists(*request.splash) == 1) {
    const long long n = fileLength(*request.splash);
    if (n != static_cast<long long>(kSplashBytes) &&
        !ui.ask("The splash file " + request.splash->string() + " is " + std::to_string(n) +
                " bytes long, not the 76800 bytes of a splash picture: PocketNES would misplace "
                "every entry. Build with it anyway?"))
      return false;
  }
  const long long e = fileLength(request.emulator);
  if (e > kMaxEmulatorBytes &&
      !ui.ask("The emulator image " + request.emulator.string() + " is " + std::to_string(e) +
              " bytes long, more than the 32 MiB a GBA cartridge holds: PocketNES would misplace "
              "every entry. Build with it anyway?"))
    return false;
  return true;
}

// Makes the blank save when no file of its name is there; never replaces one.
std::string makeBlankSave(const fs::path& image, BuildResult::BlankSave& outcome) {
  const fs::path sav = blankSavePath(image);
  const int fd = ::open(sav.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  outcome = BuildResult::BlankSave::Failed;
  if (fd < 0) {
    if (errno != EEXIST)
      return "the blank save file " + sav.string() + " could not be made: " + errnoText();
    outcome = BuildResult::BlankSave::Kept;
    return "kept the save file " + sav.string() + " that was there";
  }
  const std::string blank(65536, '\xFF');
  size_t done = 0;
  while (done < blank.size()) {
    const ssize_t n = ::write(fd, blank.data() + done, blank.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == blank.size() && ::fsync(fd) == 0;
  const std::string why = errnoText();
  ::close(fd);
  if (ok) {
    outcome = BuildResult::BlankSave::Made;
    return "made the blank save file " + sav.string();
  }
  // Only our own, incomplete file goes: it was made just now.
  ::unlink(sav.c_str());
  return "the blank save file " + sav.string() + " could not be made: " + why;
}

}  // namespace

fs::path blankSavePath(const fs::path& image) {
  fs::path p = image;
  return p.replace_extension(".sav");
}

BuildResult buildImage(Session& s, UserDialogs& ui, const BuildRequest& request,
                       const fs::path& target) {
  BuildResult result;
  result.target = target;
  if (FileExists(request.emulator) == 0) {
    result.error = "PocketNES ROM file is not valid!";
    ui.message(result.error);
    return result;
  }
  // A folder at the target is refused by the writer; only a file there is "left as it was".
  const bool targetExisted = fileLength(target) >= 0;
  if (const auto source = sourceAt(s, request, target)) {
    result.error = "The compilation cannot be written over " + source->string() +
                   ", which it is built from. Choose another file.";
    ui.message(result.error);
    return result;
  }
  if (!confirmLayout(ui, request)) {
    result.declined = true;
    return result;
  }
  unsigned long long emulatorLength = 0, firstHeader = 0;
  try {
    AtomicFileWriter out(target);
    out.append(request.emulator);
    emulatorLength = out.length();
    if (request.splash && FileExists(*request.splash) == 1) out.append(*request.splash);
    firstHeader = out.length();  // until an entry is written after alignment zeros
    Aligner align(out, request.align);

    const int total = s.roms.count();
    // The special entries from slot i up to the next ROM, and whether a ROM follows them.
    auto ahead = [&](int i) {
      unsigned long long n = 0;
      for (int j = i; j < total && j < s.roms.slotCount() && !s.roms[j].empty(); ++j) {
        const RomEntry& e = s.roms[j];
        if (!isSpecial(e)) return std::pair{n, true};
        if (FileExists(e.path()) == 1) n += kEntryHeaderSize + static_cast<unsigned>(e.Size);
      }
      return std::pair{n, false};
    };
    auto beforeEntry = [&](int i) {
      const auto [n, rom] = ahead(i);
      align.beforeEntry(n, rom);
    };
    Bytes data;
    for (int i = 0; i < total && i < s.roms.slotCount() && !s.roms[i].empty(); ++i) {
      // A copy: the dialogs and event pumping below may let the list change under us.
      const RomEntry e = s.roms[i];
      const fs::path path = e.path();
      bool ok = true;
      if (FileExists(path) == 1 && e.FromZip != kTrue && !codes::HasCodes(e)) {
        // Nothing to patch: the file goes straight from its cache pages into the image.
        long long size = 0;
        unsigned long long headerAt = 0;
        const Copied c = copyRomFile(
            out, e, path,
            [&] {
              beforeEntry(i);
              headerAt = out.length();
            },
            size);
        if (c == Copied::Done) {
          result.entries.push_back(BuiltEntry{i, cp1252Title(e), size});
          if (result.entries.size() == 1) firstHeader = headerAt;
          if (!isSpecial(e)) align.afterRom(e, headerAt, static_cast<unsigned long long>(size));
        } else {
          ui.message(c == Copied::TooLarge ? tooLargeMessage(path) : badHeaderMessage(path));
          result.leftOut.push_back(i);
        }
        ui.progress(i + 1, total, cp1252ToUtf8(e.Title.trimmed()));
        ui.pump();
        continue;
      }
      if (FileExists(path) == 0) {
        ui.message("The file " + path.string() + " could not be found.");
        ok = false;
      } else if (e.FromZip == kTrue) {
        // Read again from the archive at every build, in memory: nothing to clean up after.
        if (auto rom = romlist::DoZip(path)) {
          data = std::move(rom->data);
        } else {
          ui.message("The archive " + path.string() +
                     " holds no NES ROM that could be read; it was left out of the image.");
          ok = false;
        }
      } else if (!readRomFile(path, data)) {
        ui.message(tooLargeMessage(path));
        ok = false;
      }
      if (ok && unrecognisedHeader(data)) {
        ui.message(badHeaderMessage(path));
        ok = false;
      }
      if (ok) {
        result.codesLeftOut += codes::HacksImp(s, ui, i, data);
        data.append(static_cast<size_t>(wordPadding(data.size())), '\0');
        beforeEntry(i);
        const unsigned long long headerAt = out.length();
        out.write(entryHeader(e, static_cast<uint32_t>(data.size())));
        out.write(data);
        result.entries.push_back(
            BuiltEntry{i, cp1252Title(e), static_cast<long long>(data.size())});
        if (result.entries.size() == 1) firstHeader = headerAt;
        if (!isSpecial(e)) align.afterRom(e, headerAt, data.size());
      } else {
        result.leftOut.push_back(i);
      }
      ui.progress(i + 1, total, cp1252ToUtf8(e.Title.trimmed()));
      ui.pump();
    }

    if (request.pad)
      writePadding(out, paddingLength(out.length(), static_cast<unsigned>(s.BankSize)));
    result.imageLength = static_cast<long long>(out.length());
    out.commit();
    result.written = true;
  } catch (const FileError& e) {
    result.error = stoppedMessage(target, targetExisted, e.what());
  } catch (const std::bad_alloc&) {
    result.error = stoppedMessage(target, targetExisted, "not enough memory");
  }
  if (!result.written) {
    result.entries.clear();
    result.imageLength = 0;
    ui.message(result.error);
    return result;
  }
  // The image is read back as PocketNES reads it, so no entry goes missing unnoticed.
  try {
    result.check = checkImageFile(target, emulatorLength, firstHeader);
    reportHidden(ui, target, result.check);
  } catch (const FileError& e) {
    ui.message("The image " + target.string() +
               " was written but could not be read back: " + e.reason());
  }
  if (request.blankSav) result.notes.push_back(makeBlankSave(target, result.blankSave));
  return result;
}

std::optional<BuildResult> buildCommand(Session& s, UserDialogs& ui, const BuildRequest& request) {
  if (FileExists(request.emulator) == 0) {
    ui.message("PocketNES ROM file is not valid!");
    return std::nullopt;
  }
  FileDialogRequest dialog;
  dialog.kind = FileDialogRequest::Save;
  dialog.filter = kImageFilter;
  dialog.initialDir = s.readSetting("initdirs", "buildrom");
  const auto target = ui.chooseFile(dialog);
  if (!target || target->empty()) return std::nullopt;
  if (targetExists(*target) && !ui.ask("File already exists, do you wish to overwrite?"))
    return std::nullopt;
  s.writeSetting("initdirs", "buildrom", folderWithSeparator(*target));
  BuildResult result = buildImage(s, ui, request, *target);
  // A new save file is worth a word; one left as it was is not.
  if (result.blankSave == BuildResult::BlankSave::Made ||
      result.blankSave == BuildResult::BlankSave::Failed) {
    std::string note = result.notes.back();
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    ui.message(note + ".");
  }
  if (result.written) afterBuildLaunch(s, *target);
  return result;
}

}  // namespace quarvel::build

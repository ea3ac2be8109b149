#include "compilation/build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

#include "codes/hacks_imp.h"
#include "compilation/emulator.h"
#include "compilation/image.h"
#include "compilation/launch.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/archive.h"
#include "romlist/nes_header.h"

namespace quarvel::compilation {
namespace fs = std::filesystem;

namespace {

const char* const kImageFilter = "GBA ROMs|*.gba|All Files|*.*";

// Reads the whole file into `data`. The length is what the file holds now, not
// what it held when it was added. Returns false (data untouched) when the file is
// too large for an entry.
bool readRomFile(const fs::path& path, Bytes& data) {
  try {
    data = readRegularFile(path, kRomLimit);
  } catch (const FileTooLarge&) {
    return false;
  }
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

std::string hexByte(unsigned char b) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

std::string repairedMessage(const fs::path& path, unsigned char fourth) {
  return "The file " + path.string() + ": its header's fourth byte was " + hexByte(fourth) +
         "; the image carries 1A so that PocketNES lists it.";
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

enum class Copied { Done, Repaired, TooLarge, BadHeader };

// The device and inode of a file, to tell two names of one file apart from two files.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileIdOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// A ROM file opened for the copy, with what its open descriptor tells of it.
struct OpenRom {
  UniqueFd fd;
  unsigned long long size = 0;
  FileId id;
};

// The ROM open on `fd` when it is a regular file; nothing otherwise.
OpenRom openedRom(UniqueFd fd) {
  OpenRom rom;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return rom;
  rom.fd = std::move(fd);
  rom.size = static_cast<unsigned long long>(st.st_size);
  rom.id = FileId{st.st_dev, st.st_ino};
  return rom;
}

// Opens the file of a plain entry when FileExists would call it there: a regular file
// (links followed) whose name is neither hidden nor a pattern. One open stands for the
// look and the open, which a build of some hundred ROMs feels. Nothing when it is not
// there, or when the name needs FileExists's own rules; FileError when it is there but
// cannot be opened.
OpenRom openRomForCopy(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name[0] == '.' || name.find_first_of("*?") != std::string::npos) return {};
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return {};
    throw FileError(path, "cannot open for reading: " + std::string(std::strerror(errno)));
  }
  return openedRom(std::move(fd));
}

// A ROM of the list is the file the image is to replace.
struct WritesOverSource {
  fs::path source;
};

std::string writesOverSourceMessage(const fs::path& source) {
  return "The compilation cannot be written over " + source.string() +
         ", which it is built from. Choose another file.";
}

// Appends the header and the bytes of a ROM file that needs no patching, with its
// word padding. The size field counts the bytes actually copied and the padding:
// when the file's length changes meanwhile, the header is written again.
// `beforeHeader` runs once the file is known to go in, before anything of it is written.
// A header with only its signature byte wrong is copied with 1A in its place
// (Copied::Repaired, the byte it had in `fourth`).
Copied copyRomFile(AtomicFileWriter& out, const RomEntry& e, const fs::path& path,
                   const OpenRom& rom, const std::function<void()>& beforeHeader,
                   long long& written, unsigned char& fourth) {
  const unsigned long long size = rom.size;
  if (size > kRomLimit.bytes) return Copied::TooLarge;
  char head[romlist::kNesHeaderSize] = {};
  const ssize_t got = ::pread(rom.fd.get(), head, sizeof head, 0);
  const romlist::NesSignature sig =
      romlist::nesSignature(std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0), size);
  if (sig == romlist::NesSignature::Bad) return Copied::BadHeader;
  fourth = static_cast<unsigned char>(head[3]);
  beforeHeader();
  const unsigned long long headerAt = out.length();
  const unsigned long long planned = size + wordPadding(size);
  out.write(entryHeader(e, static_cast<uint32_t>(planned)));
  // One byte beyond the measured length shows a file that grew, or one whose length
  // the file system does not report, which is then read until it ends or fails.
  const unsigned long long copied = out.appendFrom(rom.fd.get(), path, size + 1);
  writeZeros(out, wordPadding(copied));
  const unsigned long long total = copied + wordPadding(copied);
  if (total != planned) out.overwriteAt(headerAt, entryHeader(e, static_cast<uint32_t>(total)));
  if (sig == romlist::NesSignature::Repairable && copied >= 4)
    out.overwriteAt(headerAt + kEntryHeaderSize + 3, "\x1A");
  written = static_cast<long long>(total);
  return sig == romlist::NesSignature::Repairable ? Copied::Repaired : Copied::Done;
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

// The emulator image or splash that `target` names, if any: replacing it would leave
// the user with neither the image nor that file as it was. The ROM files are compared
// as the build opens them (WritesOverSource).
std::optional<fs::path> sourceAt(const BuildRequest& request, const std::optional<FileId>& target) {
  if (!target) return std::nullopt;
  if (fileIdOf(request.emulator) == target) return request.emulator;
  if (request.splash && fileIdOf(*request.splash) == target) return request.splash;
  return std::nullopt;
}

// Lays zero bytes so that every ROM's data after its 16-byte iNES header starts on a
// multiple of 256, which PocketNES runs faster from. Padding after a ROM is counted
// in that ROM's size field, so both the releases that read back to back and those
// that search find the next header. Padding in front of the first entry is counted
// nowhere: a back-to-back release finds nothing behind it, so the first ROM stays
// where it is; for a searching one it must leave the signature within reach.
class Aligner {
 public:
  Aligner(AtomicFileWriter& out, bool on, bool firstMayMove)
      : out_(out), on_(on), firstMayMove_(firstMayMove) {}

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
    } else if (atStart_ && pad > 0) {
      if (firstMayMove_ && pad + ahead <= kHeaderReach)
        writeZeros(out_, pad);
      else
        firstLeft_ = true;
    }
    last_.reset();
    atStart_ = false;
  }
  // Whether the first ROM needed zeros in front of it that its reader would not pass.
  bool firstLeftUnaligned() const { return firstLeft_; }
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
  bool firstMayMove_;
  bool atStart_ = true;
  bool firstLeft_ = false;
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

std::string sizeWords(const CheckedEntry& e) { return std::to_string(e.header.size) + "-byte"; }

// Tells the user of every entry the menu will not show. Special entries are never
// listed, that is their nature; but one that ends the menu (any of them for a
// release that reads back to back, a 3072-byte one for one that searches) hides
// what follows it, and only the last entry of an image can be special: that is
// named in one message.
void reportHidden(UserDialogs& ui, const fs::path& target, const ImageCheck& c) {
  std::vector<const CheckedEntry*> specials, lost, unexpected;
  const CheckedEntry* ender = nullptr;
  for (const CheckedEntry& e : c.entries) {
    if (e.special()) {
      specials.push_back(&e);
      continue;
    }
    if (e.listed()) continue;
    if (e.hidden == Hidden::AfterSpecial) {
      for (const CheckedEntry& before : c.entries) {
        if (&before == &e) break;
        if (before.special()) ender = &before;
      }
    }
    (ender ? lost : unexpected).push_back(&e);
  }
  const std::string hides = lost.empty() ? "" : ", so it will not show " + quotedTitles(lost);
  if (specials.size() > 1) {
    const CheckedEntry* first = ender ? ender : specials.front();
    ui.message(quotedTitles(specials) +
               " are special entries, but only the last entry of an "
               "image can be special: " +
               c.reader.releaseName() + " ends its menu at '" +
               cp1252ToUtf8(first->header.titleText()) + "'" + hides +
               ". Keep one special entry, at the end of the list.");
  } else if (ender) {
    ui.message("The " + sizeWords(*ender) + " entry '" + cp1252ToUtf8(ender->header.titleText()) +
               "' is not the last one: PocketNES ends its menu there" + hides +
               ". Move it to the end of the list to keep them.");
  }
  if (unexpected.empty()) return;
  std::string text = "PocketNES will not list these entries of " + target.string() + ":";
  for (const CheckedEntry* e : unexpected)
    text += " '" + cp1252ToUtf8(e->header.titleText()) + "' (" + e->reason + ")";
  ui.message(text + ".");
}

constexpr long long kMaxEmulatorBytes = static_cast<long long>(kEmulatorLimit.bytes);

// The emulator file a build starts from, and the release in it.
struct EmulatorFile {
  Reader reader;
  std::optional<LongerThanRelease> longer;
  long long length = 0;
};

EmulatorFile inspectEmulator(const fs::path& path) {
  EmulatorFile f;
  f.length = fileLength(path);
  if (f.length > 0 && f.length <= kMaxEmulatorBytes) {
    try {
      const Bytes bytes = ReadWholeFile(path, kEmulatorLimit);
      f.reader = readerOf(bytes);
      f.longer = longerThanRelease(bytes);
    } catch (const FileError&) {
      // Unreadable now: the copy below says so.
    }
  }
  return f;
}

// Questions before anything is written: an image PocketNES would misread. Sets
// `trim` when the emulator's padding is to be left out.
bool confirmLayout(UserDialogs& ui, const BuildRequest& request, const EmulatorFile& emu,
                   BuildResult& result, bool& trim) {
  if (request.splash && FileExists(*request.splash) == 1) {
    const long long n = fileLength(*request.splash);
    if (n != static_cast<long long>(kSplashBytes) &&
        !ui.ask("The splash file " + request.splash->string() + " is " + std::to_string(n) +
                " bytes long, not the 76800 bytes of a splash picture: PocketNES would misplace "
                "every entry. Build with it anyway?"))
      return false;
  }
  if (emu.longer) {
    // PocketNES starts reading at its own end: the extra bytes would stand where
    // it looks for the first entry, and it would list none.
    const std::string said = longerThanReleaseText(request.emulator, *emu.longer);
    result.emulatorPadded = emu.longer->padding;
    if (!emu.longer->padding) {
      result.error = said +
                     ", and the bytes after the release are not padding: PocketNES "
                     "would read them as the start of the compilation and list no entry. Build "
                     "with the emulator image of the release itself.";
      ui.message(result.error);
      return false;
    }
    if (request.trimEmulator == BuildRequest::Trim::No) {
      result.error = said +
                     ": the bytes after the release are padding, which PocketNES would "
                     "read as the start of the compilation, listing no entry. Leave them out of "
                     "the image to build with it.";
      ui.message(result.error);
      return false;
    }
    if (request.trimEmulator == BuildRequest::Trim::Ask &&
        !ui.ask(said + ": the bytes after the release are padding, which PocketNES would read "
                       "as the start of the compilation, listing no entry. Leave them out of the "
                       "image? The file itself is not changed."))
      return false;
    trim = true;
  }
  if (emu.length > kMaxEmulatorBytes &&
      !ui.ask("The emulator image " + request.emulator.string() + " is " +
              std::to_string(emu.length) +
              " bytes long, more than the 32 MiB a GBA cartridge holds: PocketNES would misplace "
              "every entry. Build with it anyway?"))
    return false;
  return true;
}

// What stands at a path that is not a regular file, as the blank save's message names it.
const char* kindOfNonFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Makes the blank save when no save of its name is there; never replaces one. It is
// written whole under a temporary name and named only if the name is still free, so a
// save is either complete or absent. A file of no bytes holds no save (an earlier run
// that was interrupted left it) and is replaced.
std::string makeBlankSave(const fs::path& image, BuildResult::BlankSave& outcome) {
  const fs::path sav = blankSavePath(image);
  outcome = BuildResult::BlankSave::Failed;
  const std::string kept = "kept the save file " + sav.string() + " that was there";
  struct stat st {};
  const bool taken = ::lstat(sav.c_str(), &st) == 0;
  if (taken && !S_ISREG(st.st_mode))
    return "the blank save file " + sav.string() + " was not made: " + kindOfNonFile(st.st_mode) +
           " of that name is there";
  if (taken && st.st_size > 0) {
    outcome = BuildResult::BlankSave::Kept;
    return kept;
  }
  try {
    AtomicFileWriter out(sav);
    out.write(std::string(65536, '\xFF'));
    bool named = false;
    if (taken) {
      // Replaced only while it is still that empty file.
      struct stat now {};
      named = ::lstat(sav.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size == 0 &&
              now.st_ino == st.st_ino && now.st_dev == st.st_dev;
      if (named) out.commit();
    } else {
      named = out.commitNew();
    }
    if (!named) {
      outcome = BuildResult::BlankSave::Kept;
      return kept;
    }
  } catch (const FileError& e) {
    return "the blank save file " + sav.string() + " could not be made: " + e.reason();
  }
  outcome = BuildResult::BlankSave::Made;
  return taken ? "made the blank save file " + sav.string() + " in place of an empty file"
               : "made the blank save file " + sav.string();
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
  const std::optional<FileId> targetId = fileIdOf(target);
  if (const auto source = sourceAt(request, targetId)) {
    result.error = writesOverSourceMessage(*source);
    ui.message(result.error);
    return result;
  }
  const EmulatorFile emu = inspectEmulator(request.emulator);
  bool trim = false;
  if (!confirmLayout(ui, request, emu, result, trim)) {
    result.declined = result.error.empty();
    return result;
  }
  unsigned long long emulatorLength = 0, firstHeader = 0;
  try {
    AtomicFileWriter out(target);
    // Left out, the padding costs nothing: PocketNES never reads past its own end.
    out.append(request.emulator, trim ? emu.longer->release : ~0ull);
    emulatorLength = out.length();
    if (trim)
      result.notes.push_back("left out the " +
                             std::to_string(emu.longer->file - emu.longer->release) +
                             " bytes of padding after " + emu.reader.releaseName());
    if (request.splash && FileExists(*request.splash) == 1) out.append(*request.splash);
    firstHeader = out.length();  // until an entry is written after alignment zeros
    Aligner align(out, request.align, !emu.reader.backToBack());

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
      const bool plain = e.FromZip != kTrue && !codes::HasCodes(e);
      OpenRom rom = plain ? openRomForCopy(path) : OpenRom{};
      // A name FileExists reads by its own rules (a pattern): the file it names.
      if (!rom.fd && plain && FileExists(path) == 1) rom = openedRom(openRegularFile(path));
      // Also a file the build leaves out (hidden, patched in memory) must not be replaced.
      if (!rom.fd && targetId && fileIdOf(path) == targetId) throw WritesOverSource{path};
      if (rom.fd) {
        if (rom.id == targetId) throw WritesOverSource{path};
        // Nothing to patch: the file goes straight from its cache pages into the image.
        long long size = 0;
        unsigned long long headerAt = 0;
        unsigned char fourth = 0;
        const Copied c = copyRomFile(
            out, e, path, rom,
            [&] {
              beforeEntry(i);
              headerAt = out.length();
            },
            size, fourth);
        if (c == Copied::Repaired) ui.message(repairedMessage(path, fourth));
        if (c == Copied::Done || c == Copied::Repaired) {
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
      if (ok) {
        const romlist::NesSignature sig = romlist::nesSignature(data, data.size());
        if (sig == romlist::NesSignature::Bad) {
          ui.message(badHeaderMessage(path));
          ok = false;
        } else if (sig == romlist::NesSignature::Repairable) {
          ui.message(repairedMessage(path, static_cast<unsigned char>(data[3])));
          data[3] = '\x1A';
        }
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

    result.firstUnaligned = align.firstLeftUnaligned();
    if (result.firstUnaligned)
      result.notes.push_back("the first ROM cannot be aligned for " + emu.reader.releaseName());
    if (request.pad)
      writePadding(out, paddingLength(out.length(), static_cast<unsigned>(s.BankSize)));
    result.imageLength = static_cast<long long>(out.length());
    out.commit();
    result.written = true;
  } catch (const WritesOverSource& w) {
    result.error = writesOverSourceMessage(w.source);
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
    EmulatorPart part;
    part.reader = emu.reader;
    part.start = emulatorLength;
    part.firstHeader = firstHeader;
    result.check = checkImageFile(target, part);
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
  if (targetExists(*target) &&
      !ui.ask(overwriteQuestionFor("File already exists, do you wish to overwrite?", *target)))
    return std::nullopt;
  s.writeSetting("initdirs", "buildrom", folderWithSeparator(*target));
  BuildResult result = buildImage(s, ui, request, *target);
  // A new save file is worth a word; one left as it was is not.
  if (result.firstUnaligned)
    ui.message("The first ROM cannot be aligned for " + result.check.reader.releaseName() +
               ": it reads entries back to back, and zero bytes in front of the first entry "
               "would hide the whole menu. The ROMs after it are aligned.");
  if (result.blankSave == BuildResult::BlankSave::Made ||
      result.blankSave == BuildResult::BlankSave::Failed) {
    std::string note = result.notes.back();
    note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    ui.message(note + ".");
  }
  if (result.written) afterBuildLaunch(s, *target);
  return result;
}

}  // namespace quarvel::compilation

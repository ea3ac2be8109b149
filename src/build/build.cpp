#include "build/build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "build/image.h"
#include "build/launch.h"
#include "codes/hacks_imp.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/archive.h"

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

std::string tooLargeMessage(const fs::path& path) {
  return "The file " + path.string() +
         " is larger than 64 MiB, more than a cartridge holds; it was left out of the image.";
}

// The title as the header carries it.
std::string cp1252Title(const RomEntry& e) {
  return decodeHeader(entryHeader(e, 0).data()).titleText();
}

// Appends the header and the bytes of a ROM file that needs no patching. The size
// field counts the bytes actually copied: when the file's length changes meanwhile,
// the header is written again. Nothing when the file is too large for an entry.
std::optional<long long> copyRomFile(AtomicFileWriter& out, const RomEntry& e,
                                     const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(path, "cannot open for reading: " + errnoText());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxEntryBytes) {
    const bool measured = st.st_size > kMaxEntryBytes;
    const std::string why = errnoText();
    ::close(fd);
    if (measured) return std::nullopt;
    throw FileError(path, "cannot measure the file: " + why);
  }
  const auto size = static_cast<unsigned long long>(st.st_size);
  const unsigned long long headerAt = out.length();
  unsigned long long copied = 0;
  try {
    out.write(entryHeader(e, static_cast<uint32_t>(size)));
    // One byte beyond the measured length shows a file that grew, or one whose length
    // the file system does not report, which is then read until it ends or fails.
    copied = out.appendFrom(fd, path, size + 1);
    if (copied != size) out.overwriteAt(headerAt, entryHeader(e, static_cast<uint32_t>(copied)));
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return static_cast<long long>(copied);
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

}  // namespace

BuildResult buildImage(Session& s, UserDialogs& ui, const BuildRequest& request,
                       const fs::path& target) {
  BuildResult result;
  result.target = target;
  if (FileExists(request.emulator) == 0) {
    result.error = "PocketNES ROM file is not valid!";
    ui.message(result.error);
    return result;
  }
  const bool targetExisted = targetExists(target);
  if (const auto source = sourceAt(s, request, target)) {
    result.error = "The compilation cannot be written over " + source->string() +
                   ", which it is built from. Choose another file.";
    ui.message(result.error);
    return result;
  }
  try {
    AtomicFileWriter out(target);
    out.append(request.emulator);
    if (request.splash && FileExists(*request.splash) == 1) out.append(*request.splash);

    const int total = s.roms.count();
    Bytes data;
    for (int i = 0; i < total && i < s.roms.slotCount() && !s.roms[i].empty(); ++i) {
      // A copy: the dialogs and event pumping below may let the list change under us.
      const RomEntry e = s.roms[i];
      const fs::path path = e.path();
      bool ok = true;
      if (FileExists(path) == 1 && e.FromZip != kTrue && !codes::HasCodes(e)) {
        // Nothing to patch: the file goes straight from its cache pages into the image.
        if (const auto size = copyRomFile(out, e, path)) {
          result.entries.push_back(BuiltEntry{i, cp1252Title(e), *size});
        } else {
          ui.message(tooLargeMessage(path));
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
        codes::HacksImp(s, ui, i, data);
        const Bytes header = entryHeader(e, static_cast<uint32_t>(data.size()));
        out.write(header);
        out.write(data);
        result.entries.push_back(BuiltEntry{i, cp1252Title(e), static_cast<long long>(data.size())});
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
  }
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
  if (result.written) afterBuildLaunch(s, *target);
  return result;
}

}  // namespace quarvel::build

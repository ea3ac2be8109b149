// Small file helpers every window uses, and the safe way to replace a file:
// write a temporary file beside it and rename it over the old one when complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/bytes.h"
#include "core/unique_fd.h"

namespace quarvel {

// A file operation that failed; what() names the file and the reason.
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& file, const std::string& reason);
  const std::filesystem::path& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path file_;
  std::string reason_;
};

// The most a reader takes from one kind of file, so that no input, however
// large, makes the program take memory beyond what its format needs.
struct ReadLimit {
  unsigned long long bytes;
  const char* what;  // the kind of file, as messages name it: "a settings file"
};

inline constexpr unsigned long long kMiB = 1ull << 20;
inline constexpr ReadLimit kSettingsLimit{16 * kMiB, "a settings file"};
inline constexpr ReadLimit kCrcCacheLimit{16 * kMiB, "the CRC cache"};
inline constexpr ReadLimit kDatabaseLimit{64 * kMiB, "the ROM database"};
inline constexpr ReadLimit kHacksLimit{64 * kMiB, "the hacks file"};
inline constexpr ReadLimit kImportLimit{512 * kMiB, "a dump database to import"};
inline constexpr ReadLimit kProjectLimit{512 * kMiB, "a project file"};
inline constexpr ReadLimit kSaveLimit{1 * kMiB, "a save file"};
inline constexpr ReadLimit kSplitImageLimit{64 * kMiB, "an image to split"};
inline constexpr ReadLimit kCheckImageLimit{64 * kMiB, "an image to check"};
inline constexpr ReadLimit kScriptLimit{1 * kMiB, "a renaming script"};
inline constexpr ReadLimit kRomLimit{64 * kMiB, "a ROM"};
// No cartridge holds more than 32 MiB, the emulator included.
inline constexpr ReadLimit kEmulatorLimit{32 * kMiB, "an emulator image"};

// A file larger than its reader's limit; nothing of it was read.
class FileTooLarge : public FileError {
 public:
  FileTooLarge(const std::filesystem::path& file, const ReadLimit& limit);
  unsigned long long limit() const { return limit_; }

 private:
  unsigned long long limit_;
};

// "larger than 16 MiB, the limit for a settings file"
std::string tooLargeReason(const ReadLimit& limit);

// 1 when the path is not empty and names an existing regular file that is not
// hidden (a dot file), else 0. A pattern with "*" or "?" in its last component
// counts as existing when any such file matches it.
int FileExists(const std::filesystem::path& p);

// True when anything is at the path: a file (hidden or not), a folder, a link (even
// one that leads nowhere). Every "may I replace it?" question asks this, not
// FileExists, so no existing file is replaced unasked.
bool targetExists(const std::filesystem::path& p);

// True when the file at `p` (links followed) exists and may not be written: its mode
// or its owner forbids it. Replacing renames a new file over it all the same, so the
// questions and refusals before a replacement say so.
bool isReadOnlyFile(const std::filesystem::path& p);

// The question asked before replacing `target`, with a sentence added when the file is
// read-only.
std::string overwriteQuestionFor(const std::string& question, const std::filesystem::path& target);

// " and is read-only" for a read-only target, else nothing: for "X exists; add --yes".
std::string readOnlyWords(const std::filesystem::path& target);

// The file that writing to `p` changes: `p` itself, or the file its symbolic links
// lead to (which need not exist yet). Throws FileError for a loop of links.
std::filesystem::path resolveLinks(const std::filesystem::path& p);

// Opens a file for reading without blocking, so that a named pipe put in a file's
// place is refused at once instead of waiting for a writer, and checks that it is
// a regular file; `size` gets its length. Throws FileError ("not a regular
// file", or why it cannot be opened or measured).
UniqueFd openRegularFile(const std::filesystem::path& p, unsigned long long* size = nullptr);

// Reads a regular file whole: at most limit.bytes (FileTooLarge beyond, before
// anything is allocated; a file that grows while it is read stops there).
// Throws FileError, also for a missing file.
Bytes readRegularFile(const std::filesystem::path& p, const ReadLimit& limit);

// The whole content of a file; empty text for a missing file (which is not
// created). Throws FileError when an existing file cannot be read.
Bytes ReadWholeFile(const std::filesystem::path& p);

// The same, but a file holding more than limit.bytes throws FileTooLarge before
// anything is allocated; a file that grows while it is read stops at the limit.
Bytes ReadWholeFile(const std::filesystem::path& p, const ReadLimit& limit);

// The message for an existing file beyond the limit (as FileTooLarge::what()), else nothing.
std::optional<std::string> tooLargeProblem(const std::filesystem::path& p, const ReadLimit& limit);

// Replaces the file with exactly the given bytes (no line end is added).
// Throws FileError; on failure the old file stays as it was.
void WriteWholeFile(const std::filesystem::path& p, std::string_view bytes);

// Length of a file, or -1 when it cannot be measured.
long long fileLength(const std::filesystem::path& p);

// Text of the path up to and including its last separator, as remembered folders are stored.
std::string folderWithSeparator(const std::filesystem::path& p);

// How the writers make their bytes durable: fsync of a file or a folder. A seam, so
// that tests can record each call; returns the function it replaced.
using DeviceSync = int (*)(int fd);
DeviceSync setDeviceSync(DeviceSync sync);
// The same syncs for a writer of its own: an open file, and a folder whose entries
// (a name just renamed or linked in it) must survive a power cut. 0 or -1 with errno.
int syncToDevice(int fd);
void syncFolder(const std::filesystem::path& dir);

// Writes a new version of a file through a temporary file in the same directory. Nothing
// replaces the target until commit(); destroying an uncommitted writer removes the
// temporary file and leaves the target untouched. commit() first puts the new bytes on
// the device and, after the rename, the folder entry too: a card pulled out of its reader
// the moment the program says it is done keeps the file. A target that is a symbolic link
// keeps its link: the file it leads to gets the new bytes, through a temporary file in
// that file's folder. A replaced file keeps its permissions; a new one gets those the
// user's umask allows, as any program's new file does. The temporary file, "." + name +
// "." + process id + "." + six characters, is removed when a signal ends the process (see
// temp_files.h); what a kill, a crash or a power cut leaves, the next writer of the same
// target removes once its owner is gone.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(const void* data, size_t n);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  // Appends the content of another file, at most `limit` bytes of it.
  void append(const std::filesystem::path& source, unsigned long long limit = ~0ull);
  // Appends at most `limit` bytes of an open file from its current position, copied
  // inside the kernel where it can; returns the number of bytes appended.
  unsigned long long appendFrom(int fd, const std::filesystem::path& source,
                                unsigned long long limit);
  // Replaces bytes already written (a header whose content is known only later).
  void overwriteAt(unsigned long long offset, std::string_view bytes);
  // Bytes written so far.
  unsigned long long length() const { return length_; }
  void commit();
  // Gives the new file its name only when nothing has that name, never replacing
  // anything, even a file made there meanwhile: true when it did; false when something
  // is there (the temporary file is then removed). Throws FileError.
  bool commitNew();
  void discard();
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temp_; }

 private:
  void startWriteback();
  void putOnDevice();
  void forgetTemporary();
  std::filesystem::path target_;
  std::filesystem::path real_;  // the target with its links followed: what is replaced
  std::filesystem::path temp_;
  int slot_ = -1;  // in the registry of temporary files
  std::FILE* f_ = nullptr;
  unsigned long long length_ = 0;
  bool replacing_ = false;            // the target existed when writing began
  unsigned long long flushedTo_ = 0;  // bytes whose writeback has been started
};

}  // namespace quarvel

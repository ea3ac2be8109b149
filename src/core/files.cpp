#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/temp_files.h"

namespace quarvel {
namespace fs = std::filesystem;

FileError::FileError(const fs::path& file, const std::string& reason)
    : std::runtime_error(file.string() + ": " + reason), file_(file), reason_(reason) {}

namespace {

bool isNormalFile(const fs::path& p) {
  const std::string name = p.filename().string();
  if (name.empty() || name[0] == '.') return false;
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string errnoText() { return std::strerror(errno); }

DeviceSync g_sync = ::fsync;

constexpr size_t kSuffixLength = 6;
bool isSuffixChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Creates a new file of a name no other file has, "." + name + "." + our process id +
// "." + six random characters, in `dir`: the process id tells a later writer whether
// the file's owner still runs. Created through open() with the given mode, so the umask
// (and a default ACL of the folder) applies to it as to any new file. The owner holds a
// lock on it while it lives, which ends with the process however it ends. Returns -1
// with errno set.
int createTemporary(const fs::path& dir, const std::string& name, mode_t mode, fs::path& made) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string prefix = "." + name + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
      struct timespec t {};
      ::clock_gettime(CLOCK_MONOTONIC, &t);
      r = static_cast<unsigned long long>(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^
          static_cast<unsigned long long>(attempt);
    }
    std::string suffix(kSuffixLength, 'X');
    for (char& c : suffix) {
      c = kChars[r % (sizeof kChars - 1)];
      r /= sizeof kChars - 1;
    }
    const fs::path candidate = dir / (prefix + suffix);
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      made = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The process id in the name of a temporary file of `name`, or 0 when `entry` is not
// one (it must be exactly "." + name + "." + digits + "." + six letters or digits).
pid_t temporaryOwner(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".";
  if (entry.size() <= head.size() + 1 + kSuffixLength || entry.compare(0, head.size(), head) != 0)
    return 0;
  const size_t dot = entry.size() - kSuffixLength - 1;
  if (entry[dot] != '.' ||
      !std::all_of(entry.begin() + static_cast<long>(dot) + 1, entry.end(), isSuffixChar))
    return 0;
  const std::string digits = entry.substr(head.size(), dot - head.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<pid_t>(std::stol(digits));
}

// When this system last started, in seconds since the epoch; 0 when unknown.
long long bootTime() {
  struct timespec now {
  }, up{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &up) != 0)
    return 0;
  return static_cast<long long>(now.tv_sec - up.tv_sec);
}

// Removes the temporary files of `name` in `dir` that a writer left when it was killed,
// crashed or lost its power. A file is left when its owner is gone: nobody holds its
// lock, and the process of its name no longer runs or the file is older than the
// system's last start. A file of another user is never touched.
void removeStaleTemporaries(const fs::path& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  const long long booted = bootTime();
  while (const struct dirent* e = ::readdir(d)) {
    const pid_t owner = temporaryOwner(e->d_name, name);
    if (owner <= 0 || owner == ::getpid()) continue;
    const fs::path p = dir / e->d_name;
    const UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) continue;
    struct stat st {};
    const bool ours =
        ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    const bool unlocked = ours && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    const bool gone = (::kill(owner, 0) != 0 && errno == ESRCH) ||
                      (booted > 0 && static_cast<long long>(st.st_mtim.tv_sec) < booted);
    if (unlocked && gone) ::unlink(p.c_str());
  }
  ::closedir(d);
}

// A write error as messages give it: a file size limit is named as such.
std::string writeError() {
  if (errno == EFBIG)
    return "cannot write: the file would pass the file size limit this program runs under "
           "(ulimit -f)";
  return "cannot write: " + errnoText();
}

}  // namespace

DeviceSync setDeviceSync(DeviceSync sync) {
  const DeviceSync old = g_sync;
  g_sync = sync ? sync : ::fsync;
  return old;
}

int syncToDevice(int fd) { return g_sync(fd); }

// Best effort: some file systems cannot sync a folder (EINVAL), and the rename it
// follows is done already, so a failure here changes nothing the caller could undo.
void syncFolder(const fs::path& dir) {
  const UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return;
  g_sync(fd.get());
}

bool targetExists(const fs::path& p) {
  struct stat st {};
  return !p.empty() && ::lstat(p.c_str(), &st) == 0;
}

fs::path resolveLinks(const fs::path& p) {
  fs::path at = p;
  // As many hops as the kernel itself follows before it gives up with ELOOP.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0) throw FileError(p, "cannot read the link: " + errnoText());
    if (static_cast<size_t>(n) >= buf.size()) continue;  // it changed meanwhile: read again
    const fs::path next(std::string(buf.data(), static_cast<size_t>(n)));
    // A relative link leads from the folder that holds it.
    at = next.is_absolute() || !at.has_parent_path() ? next : at.parent_path() / next;
  }
  throw FileError(p, "too many levels of symbolic links");
}

bool isReadOnlyFile(const fs::path& p) {
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // No write bit at all counts for root too, whom access() lets write anything.
  return (st.st_mode & 0222) == 0 || ::access(p.c_str(), W_OK) != 0;
}

std::string overwriteQuestionFor(const std::string& question, const fs::path& target) {
  if (!isReadOnlyFile(target)) return question;
  return question + " The file " + target.string() + " is read-only; Yes replaces it all the same.";
}

std::string readOnlyWords(const fs::path& target) {
  return isReadOnlyFile(target) ? " and is read-only" : "";
}

int FileExists(const fs::path& p) {
  if (p.empty()) return 0;
  const std::string name = p.filename().string();
  if (name.find_first_of("*?") == std::string::npos) return isNormalFile(p) ? 1 : 0;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (fnmatch(name.c_str(), candidate.c_str(), FNM_PERIOD) == 0 && isNormalFile(it->path()))
      return 1;
  }
  return 0;
}

std::string tooLargeReason(const ReadLimit& limit) {
  const unsigned long long b = limit.bytes;
  const std::string size =
      b % kMiB == 0 ? std::to_string(b / kMiB) + " MiB" : std::to_string(b) + " bytes";
  return "larger than " + size + ", the limit for " + limit.what;
}

FileTooLarge::FileTooLarge(const fs::path& file, const ReadLimit& limit)
    : FileError(file, tooLargeReason(limit)), limit_(limit.bytes) {}

namespace {

// Reads the open file whole; beyond limit->bytes (when there is a limit) it throws FileTooLarge
// instead. Closes the descriptor.
// Room for `n` bytes with its pages mapped in one call: filling fresh memory
// otherwise takes a page fault for every 4 KiB, which for a database or a cache
// of some megabytes costs more than copying the bytes.
void reserveMapped(Bytes& b, size_t n) {
  b.reserve(n);
#ifdef MADV_POPULATE_WRITE
  constexpr size_t kPage = 4096;
  if (n < 64 * kPage) return;
  const auto start = reinterpret_cast<uintptr_t>(b.data());
  const uintptr_t first = (start + kPage - 1) & ~uintptr_t(kPage - 1);
  const uintptr_t last = (start + n) & ~uintptr_t(kPage - 1);
  // Only a hint: an older kernel refuses it, and the pages come one by one.
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

Bytes readOpenFile(const UniqueFd& fd, const fs::path& p, unsigned long long measured,
                   const ReadLimit* limit) {
  if (limit && measured > limit->bytes) throw FileTooLarge(p, *limit);
  Bytes data;
  reserveMapped(data, static_cast<size_t>(measured));
  data.resize(static_cast<size_t>(measured));
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      // At the measured length: one byte more shows a file that grew meanwhile.
      char probe;
      const ssize_t n = ::read(fd.get(), &probe, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError(p, "cannot read: " + errnoText());
      if (n == 0) break;
      if (limit && got >= limit->bytes) throw FileTooLarge(p, *limit);
      const size_t room = std::max<size_t>(2 * data.size(), 1 << 16);
      data.resize(limit ? std::min<size_t>(room, limit->bytes) : room);
      data[got++] = probe;
      continue;
    }
    const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(p, "cannot read: " + errnoText());
    if (n == 0) break;  // the file shrank meanwhile: keep what is there
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

// Opens a regular file for reading; an empty descriptor when there is no file.
UniqueFd openUnlessMissing(const fs::path& p, unsigned long long* size) {
  // Non-blocking: a named pipe opens at once and is refused as not a regular file,
  // instead of waiting for a writer. Reads of regular files are not affected.
  UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT) return fd;
    throw FileError(p, "cannot open for reading: " + errnoText());
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FileError(p, "cannot measure the file: " + errnoText());
  if (!S_ISREG(st.st_mode)) throw FileError(p, "not a regular file");
  if (size) *size = static_cast<unsigned long long>(st.st_size);
  return fd;
}

Bytes readFile(const fs::path& p, const ReadLimit* limit) {
  unsigned long long size = 0;
  const UniqueFd fd = openUnlessMissing(p, &size);
  if (!fd) return {};  // a missing file reads as empty
  return readOpenFile(fd, p, size, limit);
}

}  // namespace

UniqueFd openRegularFile(const fs::path& p, unsigned long long* size) {
  UniqueFd fd = openUnlessMissing(p, size);
  if (!fd) throw FileError(p, "cannot open for reading: " + std::string(std::strerror(ENOENT)));
  return fd;
}

Bytes readRegularFile(const fs::path& p, const ReadLimit& limit) {
  unsigned long long size = 0;
  const UniqueFd fd = openRegularFile(p, &size);
  return readOpenFile(fd, p, size, &limit);
}

Bytes ReadWholeFile(const fs::path& p) { return readFile(p, nullptr); }

Bytes ReadWholeFile(const fs::path& p, const ReadLimit& limit) { return readFile(p, &limit); }

std::optional<std::string> tooLargeProblem(const fs::path& p, const ReadLimit& limit) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<unsigned long long>(st.st_size) <= limit.bytes) return std::nullopt;
  return FileTooLarge(p, limit).what();
}

void WriteWholeFile(const fs::path& p, std::string_view bytes) {
  AtomicFileWriter w(p);
  w.write(bytes);
  w.commit();
}

long long fileLength(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

std::string folderWithSeparator(const fs::path& p) {
  const std::string& s = p.native();
  const auto cut = s.find_last_of('/');
  return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

AtomicFileWriter::AtomicFileWriter(fs::path target)
    : target_(std::move(target)), real_(resolveLinks(target_)) {
  struct stat st {};
  replacing_ = ::stat(real_.c_str(), &st) == 0;
  // Renaming over a folder fails only at the end, and over a device or pipe would put
  // a plain file in its place: refuse both before writing anything.
  if (replacing_ && S_ISDIR(st.st_mode)) throw FileError(target_, "it is a folder, not a file");
  if (replacing_ && !S_ISREG(st.st_mode)) throw FileError(target_, "it is not a regular file");
  const fs::path dir = real_.has_parent_path() ? real_.parent_path() : fs::path(".");
  struct stat dirStat {};
  if (real_ != target_ && !replacing_ && ::stat(dir.c_str(), &dirStat) != 0)
    throw FileError(target_, "the link leads to " + real_.string() + ", whose folder " +
                                 dir.string() + " does not exist");
  UniqueFd fd;
  {
    // Made and registered as one step, so an interrupt in between leaves nothing.
    const TemporaryFileSignalBlock block;
    // A replaced file's own permissions are set below; until then only we can read it.
    removeStaleTemporaries(dir, real_.filename().string());
    fd.reset(createTemporary(dir, real_.filename().string(), replacing_ ? 0600 : 0666, temp_));
    if (!fd) throw FileError(target_, "cannot create a file in its folder: " + errnoText());
    slot_ = registerTemporaryFile(temp_.c_str());
  }
  if (replacing_) ::fchmod(fd.get(), st.st_mode & 07777);
  f_ = ::fdopen(fd.get(), "wb");
  if (!f_) {
    const std::string why = errnoText();
    fd.reset();
    discard();
    throw FileError(target_, "cannot open for writing: " + why);
  }
  fd.release();  // the stream closes it now
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(const void* data, size_t n) {
  if (!f_) throw FileError(target_, "the file is already closed");
  if (n && std::fwrite(data, 1, n, f_) != n) {
    const std::string why = writeError();
    discard();
    throw FileError(target_, why);
  }
  length_ += n;
  startWriteback();
}

void AtomicFileWriter::startWriteback() {
  // commit() waits until the whole file is on the device; a large file (a built image)
  // starts that writeback while it is being written, so the wait at the end is short.
  constexpr unsigned long long kWritebackStep = 4ull << 20;
  if (length_ - flushedTo_ >= kWritebackStep && std::fflush(f_) == 0) {
    ::sync_file_range(::fileno(f_), static_cast<off_t>(flushedTo_),
                      static_cast<off_t>(length_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
    flushedTo_ = length_;
  }
}

void AtomicFileWriter::append(const fs::path& source, unsigned long long limit) {
  // Non-blocking, so that a named pipe never holds the build waiting for a writer.
  const UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) throw FileError(source, "cannot open for reading: " + errnoText());
  appendFrom(fd.get(), source, limit);
}

unsigned long long AtomicFileWriter::appendFrom(int fd, const fs::path& source,
                                                unsigned long long limit) {
  if (!f_) throw FileError(target_, "the file is already closed");
  if (std::fflush(f_) != 0) {
    const std::string why = writeError();
    discard();
    throw FileError(target_, why);
  }
  const int out = ::fileno(f_);
  unsigned long long done = 0;
  // In-kernel copy first; file systems that refuse it get the plain read and write loop.
  bool kernelCopy = true;
  while (kernelCopy && done < limit) {
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(limit - done, 1u << 30));
    const ssize_t n = ::copy_file_range(fd, nullptr, out, nullptr, want, 0);
    if (n > 0) {
      done += static_cast<unsigned long long>(n);
    } else if (n == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                             errno == EOPNOTSUPP || errno == EBADF)) {
      kernelCopy = false;
    } else {
      const bool full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
      const std::string why = errno == EFBIG ? writeError() : errnoText();
      discard();
      throw FileError(full ? target_ : source, why);
    }
  }
  if (kernelCopy) {
    length_ += done;
    startWriteback();
    // The stream must write on at the new end of the file, which the writer knows:
    // seeking to it asks the file system nothing.
    if (::fseeko(f_, static_cast<off_t>(length_), SEEK_SET) != 0) {
      const std::string why = writeError();
      discard();
      throw FileError(target_, why);
    }
    return done;
  }
  std::vector<char> buf(1 << 16);
  while (done < limit) {
    const size_t want = static_cast<size_t>(std::min<unsigned long long>(limit - done, buf.size()));
    const ssize_t n = ::read(fd, buf.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(source, "cannot read: " + errnoText());
    if (n == 0) break;
    write(buf.data(), static_cast<size_t>(n));
    done += static_cast<unsigned long long>(n);
  }
  return done;
}

void AtomicFileWriter::overwriteAt(unsigned long long offset, std::string_view bytes) {
  if (!f_) throw FileError(target_, "the file is already closed");
  if (std::fflush(f_) != 0 ||
      ::pwrite(::fileno(f_), bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
          static_cast<ssize_t>(bytes.size())) {
    const std::string why = writeError();
    discard();
    throw FileError(target_, why);
  }
}

// Flushes and syncs the temporary file; on failure it is removed and FileError thrown.
void AtomicFileWriter::putOnDevice() {
  if (!f_) throw FileError(target_, "the file is already closed");
  // The new bytes reach the device before the name does: after a power cut or a card
  // pulled out the name holds either the old file or the whole new one.
  bool ok = std::fflush(f_) == 0;
  std::string why = ok ? std::string() : writeError();
  if (ok && g_sync(::fileno(f_)) != 0) {
    ok = false;
    why = "cannot put it on the device: " + errnoText();
  }
  if (!ok) {
    discard();
    throw FileError(target_, why);
  }
}

void AtomicFileWriter::commit() {
  putOnDevice();
  {
    // The file stays open, and so locked, until it has its name: until then a writer
    // beside it must see that its owner is at work.
    const TemporaryFileSignalBlock block;
    if (::rename(temp_.c_str(), real_.c_str()) != 0) {
      const std::string why = errnoText();
      discard();
      throw FileError(target_, "cannot replace the file: " + why);
    }
    temp_.clear();
    forgetTemporary();
  }
  std::fclose(f_);
  f_ = nullptr;
  syncFolder(real_.has_parent_path() ? real_.parent_path() : fs::path("."));
}

bool AtomicFileWriter::commitNew() {
  putOnDevice();
  const TemporaryFileSignalBlock block;
  int rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, real_.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    // A file system without that kind of rename: a second name fails as well when
    // the name is taken; the temporary name then goes.
    rc = ::link(temp_.c_str(), real_.c_str());
    if (rc == 0) {
      ::unlink(temp_.c_str());
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
      // Nor hard links (FAT): look, then rename; only a file made in between is at risk.
      struct stat st {};
      rc = ::lstat(real_.c_str(), &st) == 0 ? (errno = EEXIST, -1)
                                            : ::rename(temp_.c_str(), real_.c_str());
    }
  }
  if (rc != 0) {
    const int err = errno;
    discard();
    if (err == EEXIST) return false;
    throw FileError(target_, "cannot give the file its name: " + std::string(std::strerror(err)));
  }
  temp_.clear();
  forgetTemporary();
  std::fclose(f_);
  f_ = nullptr;
  syncFolder(real_.has_parent_path() ? real_.parent_path() : fs::path("."));
  return true;
}

void AtomicFileWriter::discard() {
  if (f_) {
    std::fclose(f_);
    f_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  forgetTemporary();
}

void AtomicFileWriter::forgetTemporary() {
  forgetTemporaryFile(slot_);
  slot_ = -1;
}

}  // namespace quarvel

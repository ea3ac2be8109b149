#include "core/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Creates a new file of a name no other file has, "." + name + six random characters,
// in `dir`. Created through open() with the given mode, so the umask (and a default
// ACL of the folder) applies to it as to any new file. Returns -1 with errno set.
int createTemporary(const fs::path& dir, const std::string& name, mode_t mode, fs::path& made) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
      struct timespec t {};
      ::clock_gettime(CLOCK_MONOTONIC, &t);
      r = static_cast<unsigned long long>(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^
          static_cast<unsigned long long>(::getpid()) ^ static_cast<unsigned long long>(attempt);
    }
    std::string suffix(6, 'X');
    for (char& c : suffix) {
      c = kChars[r % (sizeof kChars - 1)];
      r /= sizeof kChars - 1;
    }
    const fs::path candidate = dir / ("." + name + "." + suffix);
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      made = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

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
Bytes readOpenFile(int fd, const fs::path& p, const ReadLimit* limit) {
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FileError(p, "not a regular file");
  const auto measured = static_cast<unsigned long long>(st.st_size);
  if (limit && measured > limit->bytes) throw FileTooLarge(p, *limit);
  Bytes data(static_cast<size_t>(measured), '\0');
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      // At the measured length: one byte more shows a file that grew meanwhile.
      char probe;
      const ssize_t n = ::read(fd, &probe, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError(p, "cannot read: " + errnoText());
      if (n == 0) break;
      if (limit && got >= limit->bytes) throw FileTooLarge(p, *limit);
      const size_t room = std::max<size_t>(2 * data.size(), 1 << 16);
      data.resize(limit ? std::min<size_t>(room, limit->bytes) : room);
      data[got++] = probe;
      continue;
    }
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(p, "cannot read: " + errnoText());
    if (n == 0) break;  // the file shrank meanwhile: keep what is there
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

Bytes readFile(const fs::path& p, const ReadLimit* limit) {
  // Non-blocking: a named pipe opens at once and is refused as not a regular file,
  // instead of waiting for a writer. Reads of regular files are not affected.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw FileError(p, "cannot open for reading: " + errnoText());
  }
  return readOpenFile(fd, p, limit);
}

}  // namespace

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
  int fd = -1;
  {
    // Made and registered as one step, so an interrupt in between leaves nothing.
    const TemporaryFileSignalBlock block;
    // A replaced file's own permissions are set below; until then only we can read it.
    fd = createTemporary(dir, real_.filename().string(), replacing_ ? 0600 : 0666, temp_);
    if (fd < 0) throw FileError(target_, "cannot create a file in its folder: " + errnoText());
    slot_ = registerTemporaryFile(temp_.c_str());
  }
  if (replacing_) ::fchmod(fd, st.st_mode & 07777);
  f_ = ::fdopen(fd, "wb");
  if (!f_) {
    const std::string why = errnoText();
    ::close(fd);
    discard();
    throw FileError(target_, "cannot open for writing: " + why);
  }
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::write(const void* data, size_t n) {
  if (!f_) throw FileError(target_, "the file is already closed");
  if (n && std::fwrite(data, 1, n, f_) != n) {
    const std::string why = errnoText();
    discard();
    throw FileError(target_, "cannot write: " + why);
  }
  length_ += n;
  startWriteback();
}

void AtomicFileWriter::startWriteback() {
  // Renaming over an existing file makes the file system start writing all of the new
  // one out and wait for that; a large file (a built image) starts it while being written.
  constexpr unsigned long long kWritebackStep = 4ull << 20;
  if (replacing_ && length_ - flushedTo_ >= kWritebackStep && std::fflush(f_) == 0) {
    ::sync_file_range(::fileno(f_), static_cast<off_t>(flushedTo_),
                      static_cast<off_t>(length_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
    flushedTo_ = length_;
  }
}

void AtomicFileWriter::append(const fs::path& source, unsigned long long limit) {
  // Non-blocking, so that a named pipe never holds the build waiting for a writer.
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(source, "cannot open for reading: " + errnoText());
  try {
    appendFrom(fd, source, limit);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

unsigned long long AtomicFileWriter::appendFrom(int fd, const fs::path& source,
                                                unsigned long long limit) {
  if (!f_) throw FileError(target_, "the file is already closed");
  if (std::fflush(f_) != 0) {
    const std::string why = errnoText();
    discard();
    throw FileError(target_, "cannot write: " + why);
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
      const std::string why = errnoText();
      discard();
      throw FileError(errno == ENOSPC || errno == EDQUOT ? target_ : source, why);
    }
  }
  if (kernelCopy) {
    length_ += done;
    startWriteback();
    // The stream must write on at the new end of the file.
    if (std::fseek(f_, 0, SEEK_END) != 0) {
      const std::string why = errnoText();
      discard();
      throw FileError(target_, "cannot write: " + why);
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
    const std::string why = errnoText();
    discard();
    throw FileError(target_, "cannot write: " + why);
  }
}

void AtomicFileWriter::commit() {
  if (!f_) throw FileError(target_, "the file is already closed");
  const bool ok = std::fflush(f_) == 0;
  const std::string why = errnoText();
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  if (!ok || !closed) {
    discard();
    throw FileError(target_, "cannot write: " + why);
  }
  const TemporaryFileSignalBlock block;
  if (::rename(temp_.c_str(), real_.c_str()) != 0) {
    const std::string why2 = errnoText();
    discard();
    throw FileError(target_, "cannot replace the file: " + why2);
  }
  temp_.clear();
  forgetTemporary();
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

#include "core/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

}  // namespace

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

Bytes ReadWholeFile(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw FileError(p, "cannot open for reading: " + errnoText());
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(p, "not a regular file");
  }
  Bytes data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = errnoText();
      ::close(fd);
      throw FileError(p, "cannot read: " + why);
    }
    if (n == 0) break;  // the file shrank meanwhile: keep what is there
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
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

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::string tmpl = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) throw FileError(target_, "cannot create a file in its folder: " + errnoText());
  temp_ = fs::path(buf.data());
  // Keep the permissions an existing file had; a new file gets the usual ones.
  struct stat st {};
  replacing_ = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const mode_t mode = replacing_ ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  f_ = ::fdopen(fd, "wb");
  if (!f_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    throw FileError(target_, "cannot open for writing: " + errnoText());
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

void AtomicFileWriter::append(const fs::path& source) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(source, "cannot open for reading: " + errnoText());
  try {
    appendFrom(fd, source, ~0ull);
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
    ::unlink(temp_.c_str());
    temp_.clear();
    throw FileError(target_, "cannot write: " + why);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const std::string why2 = errnoText();
    ::unlink(temp_.c_str());
    temp_.clear();
    throw FileError(target_, "cannot replace the file: " + why2);
  }
  temp_.clear();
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
}

}  // namespace quarvel

#include "core/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarvel {

MappedFile::MappedFile(const std::filesystem::path& p, const ReadLimit& limit) {
  // Non-blocking: a named pipe opens at once and is refused below.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError(p, std::string("cannot open for reading: ") + std::strerror(errno));
  struct stat st {};
  const bool measured = ::fstat(fd, &st) == 0;
  const int measureErrno = errno;
  if (!measured || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(
        p, measured ? "it is not a regular file"
                    : std::string("cannot measure the file: ") + std::strerror(measureErrno));
  }
  if (static_cast<unsigned long long>(st.st_size) > limit.bytes) {
    ::close(fd);
    throw FileTooLarge(p, limit);
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ > 0) {
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data_ == MAP_FAILED) {
      const std::string why = std::strerror(errno);
      data_ = nullptr;
      ::close(fd);
      throw FileError(p, "cannot read: " + why);
    }
  }
  ::close(fd);  // the mapping keeps the file
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace quarvel

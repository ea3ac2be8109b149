#include "core/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarvel {

MappedFile::MappedFile(const std::filesystem::path& p, const ReadLimit& limit) {
  unsigned long long size = 0;
  const UniqueFd fd = openRegularFile(p, &size);
  if (size > limit.bytes) throw FileTooLarge(p, limit);
  size_ = static_cast<size_t>(size);
  if (size_ == 0) return;
  // Every byte is read: the pages are mapped in one go rather than fault by fault.
  data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (data_ == MAP_FAILED) {
    data_ = nullptr;
    throw FileError(p, std::string("cannot read: ") + std::strerror(errno));
  }
  // The mapping keeps the file; the descriptor closes here.
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace quarvel

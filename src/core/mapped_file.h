// A file read by mapping it: only the pages a reader looks at are read from the
// disk, so walking the headers of a large image costs what the headers are.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/files.h"

namespace quarvel {

class MappedFile {
 public:
  // Maps a regular file of at most limit.bytes. Throws FileTooLarge, or FileError
  // when it cannot be opened, is no regular file or cannot be mapped. A file
  // another program shortens while it is mapped ends the process (SIGBUS), as
  // any reader of a mapping; the images read this way are our own or the user's
  // at rest.
  MappedFile(const std::filesystem::path& p, const ReadLimit& limit);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quarvel

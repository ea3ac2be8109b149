// Lengths of files as first measured. The totals over a long list are taken
// after every file added; asking the file system again for every entry each
// time made adding n files cost n * n look-ups.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "core/rom_entry.h"

namespace quarvel {

class FileLengths {
 public:
  // The length of the regular file at `p` as FileExists sees it (-1 when there
  // is none, a hidden one included), measured the first time it is asked for.
  long long of(const std::filesystem::path& p);
  // The same for the file of a list entry, found without building its path
  // again once it is known.
  long long of(const RomEntry& e);
  // Measures every file again when next asked: a new batch of work may find
  // files changed since.
  void forget() { known_.clear(); }

 private:
  std::unordered_map<std::string, long long> known_;
};

}  // namespace quarvel

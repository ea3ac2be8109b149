/*
 * Both look-ups share one map keyed by path text; a missing file's -1 stays cached too, until
 * forget().
 */
#include "core/file_lengths.h"

#include "core/files.h"

namespace quarvel {

long long FileLengths::of(const std::filesystem::path& p) {
  const auto [at, added] = known_.try_emplace(p.native(), -1);
  if (added && FileExists(p) == 1) at->second = fileLength(p);
  return at->second;
}

long long FileLengths::of(const RomEntry& e) {
  std::string key;
  key.reserve(e.FileDir.size() + 1 + e.FileName.size());
  key.append(e.FileDir).append(1, '/').append(e.FileName);
  // A key spelled unlike e.path() only misses here and takes the slower route below.
  const auto at = known_.find(key);
  if (at != known_.end()) return at->second;
  return of(e.path());
}

}  // namespace quarvel

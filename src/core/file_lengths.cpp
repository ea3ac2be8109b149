#include "core/file_lengths.h"

#include "core/files.h"

namespace quarvel {

long long FileLengths::of(const std::filesystem::path& p) {
  const auto [at, added] = known_.try_emplace(p.native(), -1);
  if (added && FileExists(p) == 1) at->second = fileLength(p);
  return at->second;
}

}  // namespace quarvel

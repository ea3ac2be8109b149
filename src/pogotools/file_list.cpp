/*
 * Lists a directory by passing each plain, visible name through the pattern matcher, then sorting
 * what is left. File system errors shorten the list instead of throwing.
 */
#include "pogotools/file_list.h"

#include <fnmatch.h>

#include <algorithm>

#include "core/bytes.h"

namespace quarvel::pogotools {
namespace fs = std::filesystem;

bool matchesPattern(std::string_view name, std::string_view patterns) {
  const std::string n(name);
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    const std::string p(trimBlanks(patterns.substr(start, end - start)));
    // "*.*" means every file where these patterns come from, names without a dot too.
    if (p == "*.*" && !n.empty()) return true;
    if (!p.empty() && fnmatch(p.c_str(), n.c_str(), FNM_CASEFOLD) == 0) return true;
    // Steps over the ";". For "*.nes;*.gb" the pieces start at 0 and 6, then start becomes 11,
    // past the size 10, and the loop ends.
    start = end + 1;
  }
  return false;
}

std::vector<std::string> listFiles(const fs::path& dir, std::string_view patterns) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Kept apart from ec, so an entry that cannot be examined is skipped without ending the
    // listing.
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    if (matchesPattern(name, patterns)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), caseBlindBefore);
  return names;
}

}  // namespace quarvel::pogotools

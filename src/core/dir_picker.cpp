/*
 * Asks the user for a directory, remembers the answer under the caller's tag, and lists the
 * folders inside one. Control runs from the stored setting to the picker, and the answer passes
 * through directoryAnswer before it is stored.
 */
#include "core/dir_picker.h"

#include <algorithm>
#include <system_error>

#include "core/bytes.h"

namespace quarvel {
namespace fs = std::filesystem;

fs::path directoryAnswer(const fs::path& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) p = dir;
  p = p.lexically_normal();
  // "/a/b/" normalises to "/a/b/"; drop the empty last part so only the root ends in "/".
  if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

std::vector<std::string> listFolders(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives the end iterator at once; an error later stops the loop
  // and keeps the names found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so an entry that cannot be examined is skipped without ending the
    // loop.
    std::error_code dec;
    if (it->is_directory(dec)) names.push_back(it->path().filename().native());
  }
  std::sort(names.begin(), names.end(), caseBlindBefore);
  return names;
}

std::optional<fs::path> chooseTaggedDirectory(const Session& s, UserDialogs& ui,
                                              const std::string& tag) {
  fs::path initial = s.readSetting("DlgDir", tag);
  std::error_code ec;
  if (!initial.empty() && !fs::is_directory(initial, ec)) initial.clear();
  auto chosen = ui.chooseDirectory("Select Directory", initial, tag);
  if (!chosen || chosen->empty()) return std::nullopt;
  const fs::path answer = directoryAnswer(*chosen);
  s.writeSetting("DlgDir", tag, answer.native());
  return answer;
}

}  // namespace quarvel

#include "core/dir_picker.h"

#include <system_error>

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

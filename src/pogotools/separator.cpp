#include "pogotools/separator.h"

#include <optional>
#include <tuple>

#include "core/files.h"

namespace quarvel::pogotools {
namespace fs = std::filesystem;

namespace {

// The reason a destination cannot take copies, or nothing when it can.
std::optional<std::string> unusable(const fs::path& dir, const char* which) {
  if (dir.empty())
    return std::string("Choose the destination directory for roms ") + which +
           " 192kb before copying.";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return "The destination directory " + dir.string() + " does not exist.";
  return std::nullopt;
}

}  // namespace

SeparateResult separateRoms(UserDialogs& ui, const SeparateRequest& r) {
  SeparateResult result;
  // Only the directories that will receive a file need to be usable.
  bool needUnder = false, needOver = false;
  for (const auto& name : r.files) {
    const long long n = fileLength(r.source / name);
    (n > r.limit ? needOver : needUnder) = true;
  }
  for (const auto& [need, dir, which] :
       {std::tuple{needUnder, &r.under, "under"}, std::tuple{needOver, &r.over, "over"}}) {
    if (!need) continue;
    if (auto why = unusable(*dir, which)) {
      result.error = *why;
      ui.message(result.error);
      return result;
    }
  }

  const int n = static_cast<int>(r.files.size());
  try {
    for (int i = 0; i < n; ++i) {
      const std::string& name = r.files[static_cast<size_t>(i)];
      const fs::path from = r.source / name;
      if (FileExists(from) == 0) throw FileError(from, "the file is gone");
      // The size rule looks at what is read, so a file changed since it was listed
      // goes where its bytes belong.
      const Bytes data = ReadWholeFile(from);
      const bool over = static_cast<long long>(data.size()) > r.limit;
      const fs::path to = (over ? r.over : r.under) / name;
      WriteWholeFile(to, data);
      (over ? result.over : result.under).push_back(to);
      ui.progress(i + 1, n, name);
      ui.pump();
    }
  } catch (const FileError& e) {
    const size_t done = result.under.size() + result.over.size();
    result.error = "Copying stopped: " + std::string(e.what()) + ". " + std::to_string(done) +
                   " of " + std::to_string(n) + " files were copied.";
    ui.message(result.error);
  }
  return result;
}

}  // namespace quarvel::pogotools

#include "pogotools/separator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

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

// Copies one file, streamed (a ROM folder may hold files of any size), into the
// folder its length belongs to; returns the copy's path. The size rule looks at
// what was copied, so a file changed since it was measured still goes where its
// bytes belong.
std::pair<fs::path, bool> copyBySize(const fs::path& from, const std::string& name,
                                     const SeparateRequest& r) {
  unsigned long long size = 0;
  const UniqueFd fd = openRegularFile(from, &size);
  bool over = static_cast<long long>(size) > r.limit;
  for (int attempt = 0;; ++attempt) {
    AtomicFileWriter out((over ? r.over : r.under) / name);
    const auto copied = out.appendFrom(fd.get(), from, ~0ull);
    const bool belongsOver = static_cast<long long>(copied) > r.limit;
    if (belongsOver == over || attempt > 0) {
      out.commit();
      return {out.target(), belongsOver};
    }
    // It changed its length across the limit meanwhile: copy it again, to the other folder.
    out.discard();
    over = belongsOver;
    if (::lseek(fd.get(), 0, SEEK_SET) != 0)
      throw FileError(from, std::string("cannot read: ") + std::strerror(errno));
  }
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
      const auto [to, over] = copyBySize(from, name, r);
      (over ? result.over : result.under).push_back(to);
      ui.progress(i + 1, n, name);
      ui.pump();
      if (i + 1 < n && ui.cancelled()) {
        result.cancelled = true;  // the copies made stay
        break;
      }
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

#include "pogotools/ext_renamer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/files.h"

namespace quarvel::pogotools {
namespace fs = std::filesystem;

std::string recaseLastThree(std::string_view name, bool upper) {
  // Walk back over three characters, stepping over UTF-8 continuation bytes.
  size_t start = name.size();
  for (int k = 0; k < 3 && start > 0; ++k) {
    --start;
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
  }
  std::string out(name);
  for (size_t i = start; i < out.size(); ++i) {
    const char c = out[i];
    if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

enum class Renamed { Done, Exists, Failed };

// Renames without ever replacing another file. On a file system that ignores
// case the new name finds the old file itself, and the case-only rename is wanted.
Renamed renameNoReplace(const fs::path& from, const fs::path& to, std::string& why) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return Renamed::Done;
  int err = errno;
  if (err == EEXIST && !sameFile(from, to)) return Renamed::Exists;
  if (err == EINVAL || err == ENOSYS || err == EEXIST) {
    // Without RENAME_NOREPLACE support: look first, then rename.
    struct stat st {};
    if (err != EEXIST && ::lstat(to.c_str(), &st) == 0 && !sameFile(from, to))
      return Renamed::Exists;
    if (::rename(from.c_str(), to.c_str()) == 0) return Renamed::Done;
    err = errno;
  }
  why = std::strerror(err);
  return Renamed::Failed;
}

}  // namespace

RenameOutcome renameExtensions(UserDialogs& ui, const fs::path& dir,
                               const std::vector<std::string>& files, bool upper) {
  RenameOutcome out;
  for (const auto& name : files) {
    const std::string newName = recaseLastThree(name, upper);
    if (newName == name) continue;
    std::string why;
    switch (renameNoReplace(dir / name, dir / newName, why)) {
      case Renamed::Done:
        out.renamed.emplace_back(name, newName);
        break;
      case Renamed::Exists:
        out.collisions.push_back(name);
        break;
      case Renamed::Failed:
        out.failures.push_back(name + ": " + why);
        break;
    }
  }
  // The new names reach the card before the program says it is done.
  if (!out.renamed.empty()) syncFolder(dir);
  std::string report;
  if (!out.collisions.empty()) {
    report = "These files were not renamed, because a file of the new name exists already:";
    for (const auto& n : out.collisions) report += "\n" + n;
  }
  if (!out.failures.empty()) {
    if (!report.empty()) report += "\n\n";
    report += "These files could not be renamed:";
    for (const auto& f : out.failures) report += "\n" + f;
  }
  if (!report.empty()) ui.message(report);
  return out;
}

}  // namespace quarvel::pogotools

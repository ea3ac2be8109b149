#include "core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quarvel {
namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

fs::path Paths::executableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
  return fs::current_path(ec);
}

const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

fs::path desktopDataHome() {
  // A relative XDG_DATA_HOME is invalid and is to be ignored.
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
  if (const char* home = nonEmptyEnv("HOME")) return fs::path(home) / ".local" / "share";
  return {};
}

fs::path desktopConfigHome() {
  if (const char* xdg = nonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
  if (const char* home = nonEmptyEnv("HOME")) return fs::path(home) / ".config";
  return {};
}

fs::path userDataDir() {
  const fs::path data = desktopDataHome();
  return data.empty() ? data : data / "quarvel";
}

Paths Paths::forExecutableDir(const fs::path& exeDir) {
  Paths p;
  if (const char* home = nonEmptyEnv("QUARVEL_HOME")) {
    p.programDir = fs::path(home);
    p.writeDir = p.programDir;
  } else if (isFile(exeDir / "BigList.txt")) {
    p.programDir = exeDir;
    p.writeDir = exeDir;
  } else {
    // Relative to the executable, so a tree unpacked under a DESTDIR or moved
    // elsewhere finds its own data.
    p.programDir = (exeDir / ".." / "share" / "quarvel").lexically_normal();
    p.writeDir = userDataDir();
    p.installedLayout = true;
    // Without any home folder there is nowhere of the user's to write to; the
    // current folder is the one place left that is not the system's.
    if (p.writeDir.empty()) {
      std::error_code ec;
      p.writeDir = fs::current_path(ec);
    }
  }

  if (const char* xdg = nonEmptyEnv("XDG_CONFIG_HOME"))
    p.configDir = fs::path(xdg) / "quarvel";
  else if (const char* home = nonEmptyEnv("HOME"))
    p.configDir = fs::path(home) / ".config" / "quarvel";
  else
    p.configDir = p.writeDir;
  return p;
}

Paths Paths::fromEnvironment() { return forExecutableDir(executableDir()); }

fs::path Paths::programLibrary(const fs::path& exeDir, const fs::path& name) {
  if (isFile(exeDir / name)) return exeDir / name;
  return (exeDir / ".." / "lib" / "quarvel" / name).lexically_normal();
}

fs::path Paths::userGuide() const {
  if (!installedLayout) return programDir / "Quarvel.txt";
  return (programDir / ".." / "doc" / "quarvel" / "Quarvel.txt").lexically_normal();
}

fs::path Paths::readable(const char* name) const {
  if (installedLayout && isFile(writeDir / name)) return writeDir / name;
  return programDir / name;
}

}  // namespace quarvel

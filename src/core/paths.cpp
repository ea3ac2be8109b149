#include "core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quarvel {
namespace fs = std::filesystem;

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

Paths Paths::fromEnvironment() {
  Paths p;
  if (const char* home = nonEmptyEnv("QUARVEL_HOME"))
    p.programDir = fs::path(home);
  else
    p.programDir = executableDir();

  if (const char* xdg = nonEmptyEnv("XDG_CONFIG_HOME"))
    p.configDir = fs::path(xdg) / "quarvel";
  else if (const char* home = nonEmptyEnv("HOME"))
    p.configDir = fs::path(home) / ".config" / "quarvel";
  else
    p.configDir = p.programDir;
  return p;
}

}  // namespace quarvel

// Where the program's files live: settings in the user's configuration folder,
// the shipped data and the caches in the program directory.
#pragma once

#include <filesystem>

namespace quarvel {

// The value of an environment variable, or nothing when it is unset or empty.
const char* nonEmptyEnv(const char* name);

struct Paths {
  std::filesystem::path programDir;  // $QUARVEL_HOME, else the executable's folder
  std::filesystem::path configDir;   // $XDG_CONFIG_HOME/quarvel, else ~/.config/quarvel

  std::filesystem::path quarvelIni() const { return configDir / "Quarvel.ini"; }
  std::filesystem::path selvaneIni() const { return configDir / "Selvane.ini"; }
  std::filesystem::path bigList() const { return programDir / "BigList.txt"; }
  std::filesystem::path hacks() const { return programDir / "neshacks.txt"; }
  std::filesystem::path crcCache() const { return programDir / "crc32cache.ini"; }
  std::filesystem::path script() const { return programDir / "DFScript.txt"; }

  // Resolves both folders from the environment.
  static Paths fromEnvironment();
  // The folder holding the running program, whatever QUARVEL_HOME says.
  static std::filesystem::path executableDir();
};

}  // namespace quarvel

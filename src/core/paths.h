// Where the program's files live: settings in the user's configuration folder,
// the shipped data in the program directory, and the files the program writes
// either there too (a build tree, a copy in one folder, $QUARVEL_HOME) or, for
// an installed copy whose folders belong to the system, in the user's data folder.
#pragma once

#include <filesystem>

namespace quarvel {

// The value of an environment variable, or nothing when it is unset or empty.
const char* nonEmptyEnv(const char* name);

// The desktop's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; empty when neither can be told.
std::filesystem::path desktopDataHome();
// The desktop's settings folder, where mimeapps.list lives: $XDG_CONFIG_HOME when it
// is an absolute path, else ~/.config; empty when neither can be told.
std::filesystem::path desktopConfigHome();

// The user's data folder of the program: desktopDataHome()/quarvel, so
// $XDG_DATA_HOME/quarvel or ~/.local/share/quarvel; empty when there is none.
std::filesystem::path userDataDir();

struct Paths {
  // The shipped, read-only files ("BigList.txt", "neshacks.txt"): $QUARVEL_HOME,
  // else the executable's folder when it holds "BigList.txt", else
  // <executable's folder>/../share/quarvel.
  std::filesystem::path programDir;
  std::filesystem::path configDir;  // $XDG_CONFIG_HOME/quarvel, else ~/.config/quarvel
  // Files the program writes ("crc32cache.ini", "DFScript.txt") and the user's
  // own copies of the databases: programDir, except in the installed layout,
  // where it is userDataDir().
  std::filesystem::path writeDir;
  // The program runs from an installed tree: its files are the system's, so
  // nothing is written beside them and the user's own databases in writeDir
  // win over the shipped ones.
  bool installedLayout = false;

  Paths() = default;
  // Everything in one folder, as in a build tree or under $QUARVEL_HOME.
  Paths(std::filesystem::path program, std::filesystem::path config)
      : programDir(program), configDir(std::move(config)), writeDir(std::move(program)) {}

  std::filesystem::path quarvelIni() const { return configDir / "Quarvel.ini"; }
  std::filesystem::path selvaneIni() const { return configDir / "Selvane.ini"; }
  // The databases read at startup: the user's own copy when the installed
  // layout is in use and it exists, else the shipped one.
  std::filesystem::path bigList() const { return readable("BigList.txt"); }
  std::filesystem::path hacks() const { return readable("neshacks.txt"); }
  // Where the user's own "neshacks.txt" is written (codes the user adds):
  // userDataDir()/neshacks.txt when installed, else the program directory's.
  std::filesystem::path userHacks() const { return writeDir / "neshacks.txt"; }
  std::filesystem::path crcCache() const { return writeDir / "crc32cache.ini"; }
  std::filesystem::path script() const { return writeDir / "DFScript.txt"; }

  // The user guide "Quarvel.txt": beside the shipped data (build tree, one
  // folder), else in the installed tree's <bin>/../share/doc/quarvel.
  std::filesystem::path userGuide() const;

  // Resolves every folder from the environment and the executable's place.
  static Paths fromEnvironment();
  // The same rules for a program lying in `exeDir`, with the environment read
  // for QUARVEL_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and HOME.
  static Paths forExecutableDir(const std::filesystem::path& exeDir);
  // The folder holding the running program, whatever QUARVEL_HOME says.
  static std::filesystem::path executableDir();
  // A helper library of the program: beside the executable (build tree), else
  // in <executable's folder>/../lib/quarvel (installed tree).
  static std::filesystem::path programLibrary(const std::filesystem::path& exeDir,
                                              const std::filesystem::path& name);

 private:
  std::filesystem::path readable(const char* name) const;
};

}  // namespace quarvel

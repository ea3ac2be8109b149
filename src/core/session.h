// The program-wide state: the ROM buffer, the ROM database, the CRC table, the
// options cache and the resolved paths. Operations receive it by reference.
#pragma once

#include <string>
#include <vector>

#include "core/biglist.h"
#include "core/bytes.h"
#include "core/crc32.h"
#include "core/crc_cache.h"
#include "core/file_lengths.h"
#include "core/hack_lines.h"
#include "core/ini.h"
#include "core/list_history.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/program_starter.h"
#include "core/rom_entry.h"

namespace quarvel {

// One game of the hacks database "neshacks.txt" (codes/hack_games.h reads it).
// Entry k of Session::hackGames is row k of the game list; entry 0 is no game.
struct HackGameEntry {
  Bytes Key;   // Name in upper case, for the search by typed text
  Bytes Name;  // from the game's heading; matched exactly against a ROM's GoodNES name
  Bytes Tag;   // the heading from its first "(" on, trimmed; "(?)" without one
  // The game's code lines in file order, in their stored form; line j (1-based)
  // is the one a ticked ordinal j of a ROM's HackNodes names.
  HackLines Lines;
};

constexpr int kDefaultBuffSize = 500;
constexpr int kDefaultBankSize = 32768;
// Characters a file name may not hold, in the order the messages list them.
inline const std::string kBadNameChars = "\\/:*?\"<>|";

struct Session {
  explicit Session(Paths p = Paths::fromEnvironment(), int buffSize = kDefaultBuffSize)
      : paths(std::move(p)), roms(buffSize), crcCache(paths.crcCache()) {
    history.markSaved(roms, {});
  }

  Paths paths;
  RomBuffer roms;
  // Undo and Redo over the ROM list, and what it held when last loaded or saved.
  ListHistory history;
  BigList bigList;
  CrcTable crcTable;
  // "crc32cache.ini" in memory; AddROMs reads and adds lines, flushCrcCache writes them.
  CrcCache crcCache;
  std::vector<HackGameEntry> hackGames;
  // The lengths of the list's files for the totals, measured once per batch of work.
  mutable FileLengths fileLengths;
  OptionCache options;
  int BankSize = kDefaultBankSize;
  std::string ScriptPath;
  std::string BadNameChars;
  // How the emulator and the flashing program are started; nothing starts without one.
  ProgramStarter* programStarter = nullptr;

  // The settings file "Quarvel.ini".
  std::string readSetting(std::string_view section, std::string_view key) const {
    return ReadINI(paths.quarvelIni(), section, key);
  }
  void writeSetting(std::string_view section, std::string_view key, std::string_view value) const {
    WriteINI(paths.quarvelIni(), section, key, value);
  }
};

}  // namespace quarvel

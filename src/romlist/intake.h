// Adding one file to the ROM list: checks, identification by CRC-32 in the ROM
// database (with the CRC cache), naming by the options, automatic flags.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

inline const std::string kBufferFullMessage =
    "Sorry, but you've run out of buffer space. If you wish to extend the buffer, please save "
    "your project, then read the included Quarvel.txt to learn how to place with 'BuffSize' so "
    "then you can include more roms. Keep in mind, you must restart the program!";

// Largest plain ROM file taken in; a NES ROM is a few megabytes at most.
constexpr long long kMaxRomFile = 64LL << 20;

// How long AddROMs lets new cache lines wait in memory before it writes them itself.
constexpr std::chrono::seconds kCrcCacheWriteDelay{2};

// Adds the file at `path` to `s.roms`; returns the slot it took, or nothing
// when a check refused it (the reason has been shown through `ui`). The list
// display is the caller's: it redraws from the buffer.
//
// New CRC cache lines are kept in memory (later adds find them at once) and
// written by flushCrcCache, by AddROMs itself once the oldest has waited
// kCrcCacheWriteDelay, and when the session ends. A command that adds files
// calls flushCrcCache once when it is done.
std::optional<int> AddROMs(Session& s, UserDialogs& ui, const std::filesystem::path& path);

// One Add, drop or command-line list of files. Once the buffer is full the
// remaining files are not read and nothing more is asked about them; finish()
// shows the buffer message once, with the number of files left out for room.
class AddBatch {
 public:
  // A new batch measures the list's files afresh for the totals.
  AddBatch(Session& s, UserDialogs& ui) : s_(s), ui_(ui) { s.fileLengths.forget(); }
  std::optional<int> add(const std::filesystem::path& path);
  // Writes the CRC cache and tells of a full buffer. Call once, after the last add.
  void finish();
  int added() const { return added_; }
  int refused() const { return refused_; }  // files not added, for any reason
  int noRoom() const { return noRoom_; }    // of those, files left out for room

 private:
  Session& s_;
  UserDialogs& ui_;
  int added_ = 0, refused_ = 0, noRoom_ = 0;
};

// The line that ends an add: "Added 3 ROMs", with the files refused and, when
// the user cancelled, the files not read.
std::string addedLine(int added, int refused, size_t notRead);

// The buffer message with the number of files a batch could not take.
std::string bufferFullMessage(int filesNotAdded);

// Writes pending CRC cache lines to "crc32cache.ini". A cache that cannot be
// written (a read-only program folder) costs speed only, so this reports nothing.
void flushCrcCache(Session& s);

// What AddROMs would store and show for a file, computed without adding it: no
// question is asked, the capacity is not checked and the CRC cache is only read.
struct RomFacts {
  std::string refusal;    // not empty: the message AddROMs shows, and nothing else is set
  RomEntry entry;         // the record AddROMs would store
  int bigListIndex = -1;  // -1 when unknown (always for the special 64/3072-byte entries)
  bool special = false;   // a 64- or 3072-byte non-ROM entry
  std::string shownPath;  // the file, or "archive/member" for a ROM taken from an archive
};
RomFacts inspectRom(Session& s, const std::filesystem::path& path);

}  // namespace quarvel::romlist

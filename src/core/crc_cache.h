// The CRC cache "crc32cache.ini": one section per folder (or archive), one key
// per file name, the CRC text as value. Held in memory for speed, read again
// when another program changed the file, and written through a temporary file.
// A cache of many folders costs what a command looks up: a folder's section is
// looked for, and its lines read, when the folder is first asked for.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bytes.h"
#include "core/ini.h"

namespace quarvel {

class CrcCache {
 public:
  CrcCache() = default;
  explicit CrcCache(std::filesystem::path file) : file_(std::move(file)) {}
  // Writes lines still pending; a failure is silent, the cache is only a shortcut.
  ~CrcCache();
  CrcCache(const CrcCache&) = default;
  CrcCache& operator=(const CrcCache&) = default;
  CrcCache(CrcCache&& o) noexcept;
  CrcCache& operator=(CrcCache&& o) noexcept;

  const std::filesystem::path& file() const { return file_; }

  // True when the pair can be a section and a key of the file and be read back
  // as the same pair: no line break, no "=" in the key, no key starting with "["
  // or ";", no surrounding blanks, nothing empty.
  static bool safeName(std::string_view section, std::string_view key);

  struct Lookup {
    std::optional<std::string> crc;  // the cached CRC text (8 hexadecimal digits)
    bool storable = false;           // a computed CRC may be stored under this pair
  };
  // The cached CRC of a file. The file's names match without regard to case, but
  // Linux names do not: a line spelled in another case belongs to another file,
  // so it is neither used nor overwritten.
  Lookup lookup(std::string_view section, std::string_view key);

  // Remembers a CRC at once for lookups; it reaches the file with flush().
  void store(std::string_view section, std::string_view key, std::string_view crc);

  bool pending() const { return !pending_.empty(); }
  std::chrono::steady_clock::time_point pendingSince() const { return pendingSince_; }
  // Writes pending lines into the file (merged with what another program may have
  // added meanwhile). Returns false when the file could not be written; the lines
  // are then dropped from the queue but stay known for lookups.
  bool flush();

 private:
  struct Item {
    std::string section, key, value;
  };
  // A folder asked for: the first section of its name in the text (the bytes of
  // its lines after the header, up to the next header), or the spelling it was
  // stored under when the text has none.
  struct Folder {
    bool known = false;  // in the text, or stored
    std::string spelling;
    size_t begin = 0, end = 0;
    bool read = false;  // its lines are in items_
  };
  struct Stamp {
    bool exists = false;
    long long size = 0, mtimeNs = 0;
    unsigned long long inode = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::string indexKey(std::string_view section, std::string_view key);
  Stamp stampOf() const;
  // Reads the file again when it is not the one last read or written.
  void refresh();
  void index(const Item& item);
  // The folder of a section name, looked for in text_ when first asked for.
  Folder& folder(std::string_view section);
  // Where the first section of the name stands in text_, if it does.
  void place(Folder& f, std::string_view section) const;
  // The keys of a folder's lines, the first of each name.
  void readFolder(Folder& f);
  void take(CrcCache& o) noexcept;

  std::filesystem::path file_;
  bool loaded_ = false;
  bool readFailed_ = false;
  Stamp stamp_;
  Bytes text_;                                       // the file as last read or written
  std::unordered_map<std::string, Item> items_;      // by lower-case section and key
  std::unordered_map<std::string, Folder> folders_;  // by lower-case section
  std::vector<Item> pending_;
  std::chrono::steady_clock::time_point pendingSince_{};
};

}  // namespace quarvel

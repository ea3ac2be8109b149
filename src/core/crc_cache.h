// The CRC cache "crc32cache.ini": one section per folder (or archive), one key
// per file name, the CRC text as value. Held in memory for speed, read again
// when another program changed the file, and written through a temporary file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  size_t size() const { return items_.size(); }

 private:
  struct Item {
    std::string section, key, value;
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
  void take(CrcCache& o) noexcept;

  std::filesystem::path file_;
  bool loaded_ = false;
  bool readFailed_ = false;
  Stamp stamp_;
  IniDocument doc_;
  std::unordered_map<std::string, Item> items_;           // by lower-case section and key
  std::unordered_map<std::string, std::string> folders_;  // lower-case section -> spelling
  std::vector<Item> pending_;
  std::chrono::steady_clock::time_point pendingSince_{};
};

}  // namespace quarvel

// The ROM database: known NES dumps keyed by the CRC-32 of their data, read
// from the binary file "BigList.txt" and searched by CRC text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/fixed_text.h"

namespace quarvel {

// Bytes of a record whose texts are all empty: the most records a file can hold per byte.
constexpr size_t kSmallestDatabaseRecord = 8 + 2 + 2 + 2 + 4 + 2 + 1 + 2;

struct BigListEntry {
  FixedText<8> Crc;  // lower-case hexadecimal digits, the sort key
  Bytes GoodName;
  Bytes GoodCodes;
  Bytes FollowInfo;
  std::array<char, 4> Spare{};
  Bytes VersionNote;
  uint8_t VersionNum = 0;
  Bytes Comment;
};

// The table keeps the file's bytes as they are and only where each record starts,
// so its memory stays close to the file's size (a record is decoded when it is
// asked for): a database of any content costs well under 3 times its length.
class BigList {
 public:
  BigList() = default;
  explicit BigList(const std::vector<BigListEntry>& entries);

  // Reads every whole record of the file (a missing file gives an empty table;
  // a damaged tail is left out). Returns the number of records read. A file
  // beyond the database's limit throws FileTooLarge and leaves the table empty.
  size_t load(const std::filesystem::path& file);
  // Reads the file at the first use instead: a command that never looks a ROM up
  // does not pay for reading the database. A file beyond the limit then throws
  // FileTooLarge at each use.
  void loadLater(const std::filesystem::path& file) { pending_ = file; }
  // Starts reading the file on a thread of its own, for a program that has
  // other work before it needs the table: the next load() of the same file
  // takes what was read, or throws what reading it threw.
  void preload(const std::filesystem::path& file);
  // Parses records from bytes; stops at the first record that does not fit.
  size_t parse(std::string_view bytes);
  // The file form of the table, records in their order.
  Bytes serialize() const;

  // Index of the record whose CRC text equals crcText without regard to case, or -1.
  int FindInBigList(std::string_view crcText) const;

  size_t size() const { return loaded().starts.size(); }
  bool empty() const { return size() == 0; }
  // Record i, decoded from the file's bytes.
  BigListEntry operator[](size_t i) const;

 private:
  struct Table {
    Bytes bytes;                   // whole records only
    std::vector<uint32_t> starts;  // where each record begins in `bytes`
    std::vector<uint32_t> order;   // record indexes in CRC order; empty when already sorted
  };
  static size_t adopt(Table& t, Bytes bytes);
  std::string_view crcAt(uint32_t record) const;
  const Table& loaded() const;
  // The table is a cache of the file, filled at first use when loaded later.
  mutable std::optional<std::filesystem::path> pending_;
  mutable Table table_;
  struct Preload {
    std::filesystem::path file;
    std::future<Table> table;
  };
  std::optional<Preload> preload_;
};

}  // namespace quarvel

// The ROM database: known NES dumps keyed by the CRC-32 of their data, read
// from the binary file "BigList.txt" and searched by CRC text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/fixed_text.h"

namespace quarvel {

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

class BigList {
 public:
  BigList() = default;
  explicit BigList(std::vector<BigListEntry> entries);

  // Reads every whole record of the file (a missing file gives an empty table;
  // a damaged tail is left out). Returns the number of records read.
  size_t load(const std::filesystem::path& file);
  // Reads the file at the first use instead: a command that never looks a ROM up
  // does not pay for reading the database.
  void loadLater(const std::filesystem::path& file) { pending_ = file; }
  // Parses records from bytes; stops at the first record that does not fit.
  size_t parse(std::string_view bytes);
  // The file form of the table, records in their order.
  Bytes serialize() const;

  // Index of the record whose CRC text equals crcText without regard to case, or -1.
  int FindInBigList(std::string_view crcText) const;

  size_t size() const { return loaded().size(); }
  bool empty() const { return loaded().empty(); }
  const BigListEntry& operator[](size_t i) const { return loaded().at(i); }
  const std::vector<BigListEntry>& entries() const { return loaded(); }

 private:
  void index() const;
  size_t parseInto(std::string_view bytes) const;
  const std::vector<BigListEntry>& loaded() const;
  // The table is a cache of the file, filled at first use when loaded later.
  mutable std::optional<std::filesystem::path> pending_;
  mutable std::vector<BigListEntry> entries_;
  // Record indexes in CRC order; the file is sorted, but a hand-edited one still works.
  mutable std::vector<uint32_t> order_;
};

}  // namespace quarvel

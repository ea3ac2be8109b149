// The ROM database: known NES dumps keyed by the CRC-32 of their data, read
// from the binary file "BigList.txt" and searched by CRC text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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
  // Parses records from bytes; stops at the first record that does not fit.
  size_t parse(std::string_view bytes);
  // The file form of the table, records in their order.
  Bytes serialize() const;

  // Index of the record whose CRC text equals crcText without regard to case, or -1.
  int FindInBigList(std::string_view crcText) const;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const BigListEntry& operator[](size_t i) const { return entries_.at(i); }
  const std::vector<BigListEntry>& entries() const { return entries_; }

 private:
  void index();
  std::vector<BigListEntry> entries_;
  // Record indexes in CRC order; the file is sorted, but a hand-edited one still works.
  std::vector<uint32_t> order_;
};

}  // namespace quarvel

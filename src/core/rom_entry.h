// The ROM record and the fixed-capacity ROM buffer whose occupied slots form an
// unbroken run from slot 0; the last slot always stays empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/bytes.h"
#include "core/fixed_text.h"

namespace quarvel {

// Bits of RomEntry::Flags, copied unchanged into the compilation header.
namespace flags {
constexpr int32_t PpuSpeedHack = 1;
constexpr int32_t DisableCpuSpeedHack = 2;
constexpr int32_t PalTiming = 4;
constexpr int32_t FollowAddress = 32;
constexpr int32_t Special64 = 65536;
constexpr int32_t Special3072 = 131072;
}  // namespace flags

// Booleans kept in records and files.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

struct RomEntry {
  Bytes FileDir;   // directory of the file (of the archive for FromZip), no trailing separator
  Bytes FileName;  // file name with extension (of the archive for FromZip)
  FixedText<32> Title;
  int32_t Size = 0;
  int32_t Flags = 0;
  int32_t Follow = 0;
  int32_t SaveSlot = 0;
  int32_t HackGame = 0;
  Bytes HackNodes;
  uint8_t Mapper = 0;
  int16_t SRAM = 0;
  int16_t FromZip = 0;
  int16_t Reserved1 = 0;
  int16_t Reserved2 = 0;
  FixedText<50> Reserved3;
  int16_t Reserved4 = 0;
  int16_t Reserved5 = 0;
  FixedText<8> Crc;
  int32_t Reserved6 = 0;

  bool empty() const { return FileDir.size() < 2; }
  // FileDir + separator + FileName, the file the entry stores.
  std::filesystem::path path() const;
  // Empties the slot but keeps the reserved fields, as deleting does.
  void clear();

  bool operator==(const RomEntry&) const = default;
};

// Splits a native path at its last separator into the FileDir and FileName texts.
void splitPath(const std::filesystem::path& p, Bytes& dir, Bytes& name);

class RomBuffer {
 public:
  explicit RomBuffer(int buffSize = 500);

  // BuffSize: the number of ROMs the buffer holds at most; there are BuffSize + 1 slots.
  int buffSize() const { return static_cast<int>(slots_.size()) - 1; }
  int slotCount() const { return static_cast<int>(slots_.size()); }
  // Occupied slots: scanned from slot 0 up to the first empty one.
  int count() const;
  bool full() const { return count() > buffSize() - 1; }

  RomEntry& operator[](int i) { return slots_.at(static_cast<size_t>(i)); }
  const RomEntry& operator[](int i) const { return slots_.at(static_cast<size_t>(i)); }

  // Deletes slot i: later records move down one slot, the last occupied one is cleared.
  void remove(int i);
  // Swaps two whole records.
  void swap(int a, int b);
  // Every slot back to the never-stored state (texts empty, fixed texts NUL, numbers 0),
  // as a project load starts.
  void reset();

  bool operator==(const RomBuffer&) const = default;

 private:
  std::vector<RomEntry> slots_;
};

}  // namespace quarvel

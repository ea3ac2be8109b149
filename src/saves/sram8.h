// PocketNES 8 save files (an image of the cartridge's 64 KB SRAM) and the
// two-section block table the save manager moves blocks between.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/fixed_text.h"

namespace quarvel::saves {

constexpr size_t kBlockHeaderSize = 48;
constexpr size_t kSaveFileSize = 65536;
// PocketNES keeps its blocks in the first 57344 bytes; the signature takes 4 of them.
constexpr long long kSaveAreaSize = 57344;
constexpr long long kBlockSpace = kSaveAreaSize - 4;
// The last 8192 bytes hold the raw battery SRAM of the game played last, which
// PocketNES packs into that game's block only when another game starts.
constexpr size_t kLiveSramSize = kSaveFileSize - static_cast<size_t>(kSaveAreaSize);
constexpr int kSections = 2;
constexpr int kRecords = 41;
constexpr int kMaxBlocks = kRecords - 1;
constexpr int kSource = 0;
constexpr int kDestination = 1;
inline constexpr std::string_view kSignature{"\xD7\x31\xA7\x57", 4};

enum BlockTypes : int16_t { SaveState = 0, SramSave = 1, Config = 2 };

struct SaveBlock {
  // Unsigned: a block of 32 KB or more is still a block of that many bytes.
  uint16_t BlockSize = 0;
  int16_t BlockType = 0;
  int32_t Aux = 0;     // carried unchanged, never shown
  int32_t Frames = 0;  // play time; the configuration block's owner checksum (keepsPlayTime)
  int32_t Checksum = 0;
  FixedText<32> BlockTitle{""};
  Bytes BlockData;

  bool empty() const { return BlockSize == 0 && BlockType == 0; }
  // The title up to its first NUL byte, as the lists show it (single-byte text).
  std::string shownTitle() const;
  // The 48 header bytes exactly as held.
  Bytes header() const;
  bool operator==(const SaveBlock&) const = default;
};

// "Save State", "SRAM Save", "Config"; "Unknown" for any other type.
std::string typeName(int16_t type);

// The blocks of one save file, or why the file cannot be taken.
struct ParsedSave {
  std::vector<SaveBlock> blocks;  // with a fault: the blocks before it
  std::string fault;              // empty when the file is sound
  Bytes liveSram;                 // the last 8192 bytes, zeros where the file is shorter
};

// Reads the chain of blocks after the 4-byte signature (not checked). The chain
// ends at a header whose size is 0, at offset 57344, or where the bytes end
// exactly at a block's end. A block shorter than its header, a block or header
// running past the end of the bytes or past offset 57344, and more than 40
// blocks are faults: such a file is not written back, since that would lose or
// misplace blocks, but the blocks before the fault can still be copied out.
//
// Erased flash reads as FF bytes: a blank save (65536 FF bytes, what a new cart
// holds) is an empty file. A header whose size is FF FF ends the chain when the
// save area holds only FF and zero bytes from there on, so a file erased after
// its signature or after some blocks keeps those blocks and takes more; FF FF
// followed by data again is a fault. Last 8192 bytes that are all FF, and that
// no configuration block names as a game's live SRAM, are read as zeros.
ParsedSave parseSaveFile(std::string_view bytes);

// The save-file form of blocks: signature, the blocks in order, zero bytes up
// to 57344, then the live SRAM (8192 bytes; zeros when empty). Throws
// std::length_error when the blocks do not fit in the save area.
Bytes serializeSaveFile(const std::vector<SaveBlock>& blocks, std::string_view liveSram = {});

// The owner of the live SRAM, as the configuration block names it.
struct LiveSram {
  enum class Owner { NoConfig, None, Block, Unknown } owner = Owner::NoConfig;
  int index = -1;  // the SRAM block whose checksum the configuration names
  uint32_t checksum = 0;
};
LiveSram liveSramOwner(const std::vector<SaveBlock>& blocks);
// "Live SRAM: <title>", "Live SRAM: none" or "Live SRAM: unknown game"; empty
// without a configuration block.
std::string liveSramLine(const std::vector<SaveBlock>& blocks);

// "0" put in front of the text until it is `width` characters long.
std::string ZeroPad(std::string text, size_t width);

// The save manager's table: section 0 the source file, section 1 the
// destination, 41 records each; the used records come before the first empty one.
class SaveBlocks {
 public:
  SaveBlock& at(int section, int index) { return sections_.at(section).at(index); }
  const SaveBlock& at(int section, int index) const { return sections_.at(section).at(index); }

  void ClearBlock(int section, int index);
  void clearSection(int section);
  int CountSlots(int section) const;
  // The sum of the sizes of all records of the section.
  long long GetSize(int section) const;
  std::vector<SaveBlock> usedBlocks(int section) const;
  // Replaces the section with at most 40 blocks; its live SRAM becomes zeros.
  void setSection(int section, const std::vector<SaveBlock>& blocks);
  // The last 8192 bytes of the section's file as read; empty (zeros) for none.
  const Bytes& liveSram(int section) const { return live_.at(section); }
  void setLiveSram(int section, Bytes bytes) { live_.at(section) = std::move(bytes); }

  // Copies a source block to the end of the destination. Returns the message
  // that refuses it (the destination full, the configuration block), or empty.
  std::string copyToDestination(int sourceIndex);
  // Removes destination block i; returns the line to select afterwards, or -1.
  int deleteBlock(int index);
  // Swaps destination block i with its neighbour `by` (-1 up, +1 down) when
  // there is one; returns the block's index afterwards.
  int moveBlock(int index, int by);

 private:
  std::array<std::array<SaveBlock, kRecords>, kSections> sections_;
  std::array<Bytes, kSections> live_;
};

// The titles of the section's used records, as the lists show them.
std::vector<std::string> listing(const SaveBlocks& t, int section);
// The three lines of the destination statistics: free space, used space, free slots.
std::vector<std::string> destStats(const SaveBlocks& t);
// Whether the word at offset 8 of a block is its play time in frames. The
// configuration block keeps the checksum of the game that owns the live SRAM
// there (0 for none), the number that game's SRAM block holds as its checksum.
inline bool keepsPlayTime(const SaveBlock& b) { return b.BlockType != Config; }
// A play time in frames (60 a second) as "hh:mm:ss"; the hours take as many
// digits as they need.
std::string playTimeText(int32_t frames);
// The five detail lines of one record (single-byte text). The second is the
// play time, or for the configuration block the owner's checksum ("Owner CS:"),
// written as the owner's "CS:" line writes it.
std::vector<std::string> DispStats(const SaveBlock& b);
// The same for record `index` of a section; the configuration block gains the
// line naming the owner of the live SRAM.
std::vector<std::string> DispStats(const SaveBlocks& t, int section, int index);
// The question to ask before deleting destination block `index`: the
// configuration block while the live SRAM has an owner. Empty when none is due.
std::string deleteQuestion(const SaveBlocks& t, int index);

// Outcome of loading a file into a section.
struct LoadResult {
  bool loaded = false;
  // Why nothing was loaded (UTF-8); when loaded, a note on a damaged file whose
  // blocks before the damage were taken. Empty for a sound file.
  std::string message;
  bool partial = false;  // loaded, but only the blocks before the damage
};

// Loads a save file into a section. A file that cannot be read is refused with a
// message and the section keeps what it held. A damaged file is refused too,
// unless `partial` allows it (the source side, which is only copied from): then
// the blocks before the damage are taken with a note.
LoadResult ReadSRAM(SaveBlocks& t, const std::filesystem::path& path, int section);
LoadResult ReadSRAM(SaveBlocks& t, const std::filesystem::path& path, int section, bool partial);

}  // namespace quarvel::saves

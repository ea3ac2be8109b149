#include "saves/sram8.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/files.h"

namespace quarvel::saves {

std::string SaveBlock::shownTitle() const {
  const std::string_view t = BlockTitle.view();
  return std::string(t.substr(0, t.find('\0')));
}

Bytes SaveBlock::header() const {
  Bytes h;
  h.reserve(kBlockHeaderSize);
  putLE16(h, BlockSize);
  putLE16(h, static_cast<uint16_t>(BlockType));
  putLE32(h, static_cast<uint32_t>(Aux));
  putLE32(h, static_cast<uint32_t>(Frames));
  putLE32(h, static_cast<uint32_t>(Checksum));
  h.append(BlockTitle.view());
  return h;
}

std::string typeName(int16_t type) {
  switch (type) {
    case SaveState:
      return "Save State";
    case SramSave:
      return "SRAM Save";
    case Config:
      return "Config";
    default:
      return "Unknown";
  }
}

namespace {

// Flash memory reads FF where it is erased: a new cart, and the blank save made
// for one, hold nothing else.
constexpr uint16_t kErasedSize = 0xFFFF;
constexpr char kErased = '\xFF';

// Where bytes other than erased ones (FF) and zero padding begin, or npos.
size_t dataIn(std::string_view bytes) {
  return bytes.find_first_not_of(std::string_view("\xFF\0", 2));
}

}  // namespace

ParsedSave parseSaveFile(std::string_view bytes) {
  ParsedSave out;
  if (bytes.size() > static_cast<size_t>(kSaveAreaSize)) {
    out.liveSram = Bytes(bytes.substr(static_cast<size_t>(kSaveAreaSize), kLiveSramSize));
  }
  out.liveSram.resize(kLiveSramSize, '\0');
  // PocketNES keeps its blocks before offset 57344; what lies beyond is the live SRAM.
  const size_t end = std::min(bytes.size(), static_cast<size_t>(kSaveAreaSize));
  size_t pos = kSignature.size();
  while (pos < end) {
    const size_t left = end - pos;
    // Missing bytes of a last, partial header count as zero: zero padding cut
    // short still ends the chain.
    char h[kBlockHeaderSize] = {};
    bytes.copy(h, std::min(left, kBlockHeaderSize), pos);
    SaveBlock b;
    b.BlockSize = getLE16(h);
    if (b.BlockSize == 0) break;
    const std::string number = std::to_string(out.blocks.size() + 1);
    // A size of FF FF is erased memory, never a block (blocks end before
    // 57344): the chain ends there when nothing but erased bytes and zeros
    // follow in the save area. Data after it would be lost by writing the file
    // back, so that is damage.
    if (b.BlockSize == kErasedSize) {
      const size_t data = dataIn(bytes.substr(pos, end - pos));
      if (data == std::string_view::npos) break;
      out.fault = "the save area is erased (FF bytes) from offset " + std::to_string(pos) +
                  ", where block " + number + " would begin, yet holds data again at offset " +
                  std::to_string(pos + data);
      break;
    }
    const bool atAreaEnd = end == static_cast<size_t>(kSaveAreaSize);
    if (left < kBlockHeaderSize) {
      out.fault = atAreaEnd ? "the header of block " + number + " runs past offset 57344"
                            : "the file ends inside the header of block " + number;
      break;
    }
    if (b.BlockSize < kBlockHeaderSize) {
      out.fault = "block " + number + " claims " + std::to_string(b.BlockSize) +
                  " bytes, less than its own 48-byte header";
      break;
    }
    if (b.BlockSize > left) {
      out.fault = "block " + number + " claims " + std::to_string(b.BlockSize) +
                  " bytes, but only " + std::to_string(left) +
                  (atAreaEnd ? " are left before offset 57344" : " are left in the file");
      break;
    }
    if (static_cast<int>(out.blocks.size()) == kMaxBlocks) {
      out.fault = "the file holds more than " + std::to_string(kMaxBlocks) +
                  " blocks, the most the manager keeps";
      break;
    }
    b.BlockType = static_cast<int16_t>(getLE16(h + 2));
    b.Aux = static_cast<int32_t>(getLE32(h + 4));
    b.Frames = static_cast<int32_t>(getLE32(h + 8));
    b.Checksum = static_cast<int32_t>(getLE32(h + 12));
    b.BlockTitle.setRaw(h + 16);
    // Every block keeps all its bytes, whatever its type, so that writing it
    // back keeps the chain of sizes true.
    b.BlockData = Bytes(bytes.substr(pos + kBlockHeaderSize, b.BlockSize - kBlockHeaderSize));
    out.blocks.push_back(std::move(b));
    pos += out.blocks.back().BlockSize;
  }
  // Erased last 8 KiB that no configuration block names as a game's are no
  // battery save: they are read as empty, so that written back they become
  // the zeros of the format. A game's own bytes are kept whatever they are.
  if (out.fault.empty() && out.liveSram.find_first_not_of(kErased) == std::string::npos) {
    const LiveSram::Owner owner = liveSramOwner(out.blocks).owner;
    if (owner == LiveSram::Owner::NoConfig || owner == LiveSram::Owner::None)
      out.liveSram.assign(kLiveSramSize, '\0');
  }
  return out;
}

LiveSram liveSramOwner(const std::vector<SaveBlock>& blocks) {
  LiveSram l;
  for (const auto& b : blocks) {
    if (b.BlockType != Config) continue;
    // The word where other blocks keep their play time names the owner's checksum.
    l.checksum = static_cast<uint32_t>(b.Frames);
    l.owner = l.checksum == 0 ? LiveSram::Owner::None : LiveSram::Owner::Unknown;
    break;
  }
  if (l.owner != LiveSram::Owner::Unknown) return l;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].BlockType == SramSave &&
        static_cast<uint32_t>(blocks[i].Checksum) == l.checksum) {
      l.owner = LiveSram::Owner::Block;
      l.index = static_cast<int>(i);
      break;
    }
  return l;
}

std::string liveSramLine(const std::vector<SaveBlock>& blocks) {
  const LiveSram l = liveSramOwner(blocks);
  switch (l.owner) {
    case LiveSram::Owner::NoConfig:
      return {};
    case LiveSram::Owner::None:
      return "Live SRAM: none";
    case LiveSram::Owner::Unknown:
      return "Live SRAM: unknown game";
    case LiveSram::Owner::Block:
      break;
  }
  return "Live SRAM: " + std::string(trimSpaces(blocks[static_cast<size_t>(l.index)].shownTitle()));
}

namespace {

long long totalSize(const std::vector<SaveBlock>& blocks) {
  long long n = 0;
  for (const auto& b : blocks) n += b.BlockSize;
  return n;
}

}  // namespace

Bytes serializeSaveFile(const std::vector<SaveBlock>& blocks, std::string_view liveSram) {
  // Blocks past the save area would lie in the last 8 KB, which PocketNES keeps
  // for itself; a file with them would not load as the user expects.
  const long long need = totalSize(blocks);
  if (need > kBlockSpace)
    throw std::length_error("The blocks take " + std::to_string(need) + " bytes, more than the " +
                            std::to_string(kBlockSpace) +
                            " bytes of the save area. Delete some before saving.");
  Bytes out;
  out.reserve(kSaveFileSize);
  out.append(kSignature);
  for (const auto& b : blocks) {
    out += b.header();
    out += b.BlockData;
  }
  out.resize(static_cast<size_t>(kSaveAreaSize), '\0');
  // The newest battery save of the game played last stays where PocketNES keeps it.
  out.append(liveSram.substr(0, kLiveSramSize));
  out.resize(kSaveFileSize, '\0');
  return out;
}

std::string ZeroPad(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

void SaveBlocks::ClearBlock(int section, int index) { at(section, index) = SaveBlock{}; }

void SaveBlocks::clearSection(int section) {
  for (int i = 0; i < kRecords; ++i) ClearBlock(section, i);
}

int SaveBlocks::CountSlots(int section) const {
  int n = 0;
  while (n < kRecords && !at(section, n).empty()) ++n;
  return n;
}

long long SaveBlocks::GetSize(int section) const {
  long long n = 0;
  for (const auto& b : sections_.at(section)) n += b.BlockSize;
  return n;
}

std::vector<SaveBlock> SaveBlocks::usedBlocks(int section) const {
  const int n = CountSlots(section);
  const auto& s = sections_.at(section);
  return std::vector<SaveBlock>(s.begin(), s.begin() + n);
}

void SaveBlocks::setSection(int section, const std::vector<SaveBlock>& blocks) {
  if (blocks.size() > static_cast<size_t>(kMaxBlocks))
    throw std::length_error("more than 40 blocks for one section");
  clearSection(section);
  live_.at(section).clear();
  for (size_t i = 0; i < blocks.size(); ++i) at(section, static_cast<int>(i)) = blocks[i];
}

std::string SaveBlocks::copyToDestination(int sourceIndex) {
  if (sourceIndex < 0 || sourceIndex >= CountSlots(kSource)) return {};
  const int end = CountSlots(kDestination);
  if (end >= kMaxBlocks)
    return "You've gone over the limit of 40 usable slots! Delete some before adding more.";
  const SaveBlock& b = at(kSource, sourceIndex);
  // A destination has its own configuration; a second one would confuse PocketNES.
  // The type is checked too, so a configuration block under another title stays out.
  if (b.shownTitle() == "CFG" || b.BlockType == Config) return "Don't port over the CFG.";
  at(kDestination, end) = b;
  return {};
}

int SaveBlocks::deleteBlock(int index) {
  const int n = CountSlots(kDestination);
  if (index < 0 || index >= n) return -1;
  for (int j = index; j < n - 1; ++j) at(kDestination, j) = at(kDestination, j + 1);
  ClearBlock(kDestination, n - 1);
  return index < n - 1 ? index : n - 2;
}

int SaveBlocks::moveBlock(int index, int by) {
  const int n = CountSlots(kDestination);
  const int to = index + by;
  if (index < 0 || index >= n) return index;
  if (to < 0 || to >= n) return index;
  std::swap(at(kDestination, index), at(kDestination, to));
  return to;
}

std::vector<std::string> listing(const SaveBlocks& t, int section) {
  std::vector<std::string> titles;
  for (int i = 0; i < t.CountSlots(section); ++i) titles.push_back(t.at(section, i).shownTitle());
  return titles;
}

std::vector<std::string> destStats(const SaveBlocks& t) {
  const long long used = t.GetSize(kDestination);
  const long long free = kBlockSpace - used;
  // The percentage is of the whole 64 KB, so an empty file already shows 13% used.
  const long long usedPercent =
      100 - static_cast<long long>(std::trunc(static_cast<double>(free) / 65536.0 * 100.0));
  return {"Free Space=" + std::to_string(free) + "bytes",
          "Used Space=" + std::to_string(used) + " (" + std::to_string(usedPercent) + "%)",
          "Free Slots=" + std::to_string(kMaxBlocks - t.CountSlots(kDestination)) + "/" +
              std::to_string(kMaxBlocks)};
}

std::string playTimeText(int32_t framesField) {
  // Play time is a count up from zero; read unsigned so a huge count never shows negative.
  const uint32_t frames = static_cast<uint32_t>(framesField);
  const auto two = [](uint32_t v) { return ZeroPad(std::to_string(v), 2); };
  return two(frames / 216000) + ":" + two((frames / 3600) % 60) + ":" + two((frames / 60) % 60);
}

std::vector<std::string> DispStats(const SaveBlock& b) {
  // The configuration block keeps no play time: its word there names the game
  // whose battery save fills the last 8 KB, by that game's checksum, so it is
  // shown as the owner's block shows its checksum and the two can be matched.
  const std::string second = keepsPlayTime(b) ? " Time: " + playTimeText(b.Frames)
                                              : " Owner CS: " + std::to_string(b.Frames);
  return {"Title: " + std::string(trimSpaces(b.shownTitle())), second,
          " Size: " + std::to_string(b.BlockSize) + " (" +
              std::to_string(b.BlockData.size() + kBlockHeaderSize) + ")",
          " Type: " + std::to_string(b.BlockType) + " (" + typeName(b.BlockType) + ")",
          " CS: " + std::to_string(b.Checksum)};
}

std::vector<std::string> DispStats(const SaveBlocks& t, int section, int index) {
  std::vector<std::string> lines = DispStats(t.at(section, index));
  if (t.at(section, index).BlockType == Config) {
    const std::string live = liveSramLine(t.usedBlocks(section));
    if (!live.empty()) lines.push_back(live);
  }
  return lines;
}

std::string deleteQuestion(const SaveBlocks& t, int index) {
  if (index < 0 || index >= t.CountSlots(kDestination)) return {};
  if (t.at(kDestination, index).BlockType != Config) return {};
  const std::vector<SaveBlock> blocks = t.usedBlocks(kDestination);
  const LiveSram l = liveSramOwner(blocks);
  if (l.owner != LiveSram::Owner::Block && l.owner != LiveSram::Owner::Unknown) return {};
  const std::string game =
      l.owner == LiveSram::Owner::Block
          ? "'" + std::string(trimSpaces(blocks[static_cast<size_t>(l.index)].shownTitle())) + "'"
          : "a game this file has no block of";
  return "The configuration block says the last 8 KB of this file hold the newest battery save "
         "of " +
         game + ". Without it PocketNES may lose that progress. Delete it anyway?";
}

LoadResult ReadSRAM(SaveBlocks& t, const std::filesystem::path& path, int section) {
  return ReadSRAM(t, path, section, section == kSource);
}

LoadResult ReadSRAM(SaveBlocks& t, const std::filesystem::path& path, int section, bool partial) {
  LoadResult r;
  const std::string name = "'" + path.string() + "'";
  // A save file the user names is read even when its name starts with a dot.
  if (fileLength(path) < 0) {
    r.message = "The save file " + name + " was not found.";
    return r;
  }
  Bytes bytes;
  try {
    bytes = ReadWholeFile(path, kSaveLimit);
  } catch (const FileError& e) {
    r.message = "The save file " + name + " could not be read: " + e.reason();
    return r;
  }
  ParsedSave parsed = parseSaveFile(bytes);
  // With nothing before the damage there is nothing to copy out either.
  if (!parsed.fault.empty() && (!partial || parsed.blocks.empty())) {
    r.message = "The save file " + name + " was not loaded: " + parsed.fault + ".";
    return r;
  }
  t.setSection(section, parsed.blocks);
  t.setLiveSram(section, std::move(parsed.liveSram));
  r.loaded = true;
  if (!parsed.fault.empty()) {
    r.partial = true;
    const size_t n = parsed.blocks.size();
    r.message = "The save file " + name + " is damaged: " + parsed.fault + ". " +
                (n == 1 ? "The block before the damage is listed so that it can"
                        : "The " + std::to_string(n) +
                              " blocks before the damage are listed so that they can") +
                " be copied out; the file cannot be written back.";
  }
  return r;
}

}  // namespace quarvel::saves

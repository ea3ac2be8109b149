/*
 * Implements the ROM record's path handling and the buffer that keeps occupied slots contiguous
 * from slot 0. Occupancy is not counted separately: it follows from each record's FileDir, so
 * clearing that text frees the slot.
 */
#include "core/rom_entry.h"

#include <stdexcept>

namespace quarvel {

std::filesystem::path RomEntry::path() const {
  return std::filesystem::path(FileDir + "/" + FileName);
}

void RomEntry::clear() {
  FileDir.clear();
  FileName.clear();
  HackNodes.clear();
  Title.set("");
  Crc.set("");
  Size = Flags = Follow = SaveSlot = HackGame = 0;
  Mapper = 0;
  SRAM = FromZip = 0;
}

void splitPath(const std::filesystem::path& p, Bytes& dir, Bytes& name) {
  const std::string& s = p.native();
  const auto cut = s.find_last_of('/');
  if (cut == std::string::npos) {
    dir.clear();
    // With "/game.nes" the cut is 0, giving "/." and "game.nes", which path() joins as
    // "/./game.nes".
    name = s;
  } else {
    // A slot whose directory text is shorter than two characters counts as empty, so a
    // file in the root folder stores the root as "/.".
    dir = cut == 0 ? std::string("/.") : s.substr(0, cut);
    name = s.substr(cut + 1);
  }
}

RomBuffer::RomBuffer(int buffSize) {
  if (buffSize < 1) throw std::invalid_argument("buffer size must be positive");
  slots_.resize(static_cast<size_t>(buffSize) + 1);
}

int RomBuffer::count() const {
  int n = 0;
  while (n < slotCount() && !slots_[static_cast<size_t>(n)].empty()) ++n;
  return n;
}

void RomBuffer::remove(int i) {
  const int n = count();
  if (i < 0 || i >= n) return;
  // With four records and i = 1, slots 2 and 3 move to 1 and 2, then slot 3 is cleared, leaving no
  // gap to stop count() early.
  for (int k = i; k < n - 1; ++k) slots_[size_t(k)] = slots_[size_t(k) + 1];
  slots_[size_t(n) - 1].clear();
}

void RomBuffer::swap(int a, int b) { std::swap(slots_.at(size_t(a)), slots_.at(size_t(b))); }

void RomBuffer::reset() {
  for (auto& e : slots_) e = RomEntry{};
}

}  // namespace quarvel

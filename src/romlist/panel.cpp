/*
 * Turns list entries into display text and applies the panel's edits to them, with no widget code
 * of its own. panelFacts gathers the facts for one slot: it looks the CRC up in the BigList and
 * hands the resulting index to informationText. Titles are held in Windows-1252, so they become
 * UTF-8 on the way out and are converted back by setTitleFromUtf8. The move functions change the
 * RomBuffer in place and return the moved row's new index.
 */
#include "romlist/panel.h"

#include <algorithm>
#include <cmath>

#include "core/codepage.h"
#include "romlist/nes_header.h"
#include "romlist/stats.h"

namespace quarvel::romlist {

Bytes informationText(const BigList& bigList, int index) {
  if (index < 0 || static_cast<size_t>(index) >= bigList.size()) return kNotInBigList;
  const BigListEntry b = bigList[static_cast<size_t>(index)];
  const std::string crlf = "\r\n";
  Bytes t = "BigList Index:  " + std::to_string(index) + crlf;
  t += "ROM Name:   " + b.GoodName + crlf;
  t += "GN Code:   " + b.GoodCodes + crlf;
  t += crlf;
  t += (b.FollowInfo.empty() ? "No Sprite Following info found." : "Sprite Following info found.") +
       crlf;
  t += crlf;
  if (!b.Comment.empty())
    t += "Comment: " + b.Comment + crlf + b.VersionNote + " (PocketNES v" +
         std::to_string(b.VersionNum) + ")";
  else
    t += "No Comment." + crlf;
  return t;
}

// A size of 40976 gives 40.02, floored to "40kb"; sizeMbitText makes 0.3126 of it, shown as
// "0.31mB".
std::string sizeKbText(int32_t size) {
  return std::to_string(static_cast<long long>(std::floor(size / 1024.0))) + "kb";
}

std::string sizeMbitText(int32_t size) {
  return formatRounded2(size / 1024.0 / 1024.0 * 8.0) + "mB";
}

FlagBoxes flagBoxes(int32_t f) {
  FlagBoxes b;
  b.cflag0 = (f & flags::PpuSpeedHack) != 0;
  b.cflag1 = (f & flags::DisableCpuSpeedHack) != 0;
  b.cflag2 = (f & flags::PalTiming) != 0;
  b.cflag5b = (f & flags::FollowAddress) != 0;
  b.cflag5 = !b.cflag5b;
  return b;
}

// Of the follow pair only cflag5b is read; cflag5 is its complement and has no bit of its own.
int32_t ResetBits(const FlagBoxes& b) {
  return (b.cflag0 ? flags::PpuSpeedHack : 0) | (b.cflag1 ? flags::DisableCpuSpeedHack : 0) |
         (b.cflag2 ? flags::PalTiming : 0) | (b.cflag5b ? flags::FollowAddress : 0);
}

PanelFacts panelFacts(const Session& s, int slot) {
  const RomEntry& e = s.roms[slot];
  PanelFacts p;
  p.title = cp1252ToUtf8(e.Title.trimmed());
  p.boxes = flagBoxes(e.Flags);
  p.follow = std::to_string(e.Follow);
  p.rsize = sizeKbText(e.Size);
  p.rbitsize = sizeMbitText(e.Size);
  p.mapper = std::to_string(e.Mapper);
  p.mapperName = GetMapperName(e.Mapper);
  p.crc = cp1252ToUtf8(e.Crc.view());
  p.sram = e.SRAM != 0 ? "True" : "False";
  p.fileName = e.path().native();
  p.bigListIndex = s.bigList.FindInBigList(e.Crc.view());
  p.information = cp1252ToUtf8(informationText(s.bigList, p.bigListIndex));
  p.hackGameRow = e.HackGame < 1 ? 0 : e.HackGame;
  return p;
}

void setTitleFromUtf8(RomEntry& e, std::string_view utf8) { e.Title = utf8ToCp1252(utf8); }

bool followKeyAllowed(char32_t c) { return c < 32 || (c >= U'0' && c <= U'9'); }

// The number is built in v and stored only after the last character has passed. Five digits reach
// at most 99999, well inside int32_t.
bool setFollowFromText(RomEntry& e, std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  e.Follow = v;
  return true;
}

std::optional<int> moveUp(RomBuffer& roms, int current) {
  if (current < 1 || current >= roms.count()) return std::nullopt;
  roms.swap(current, current - 1);
  return current - 1;
}

// With an empty buffer count() - 1 is -1, so no index gets as far as the swap.
std::optional<int> moveDown(RomBuffer& roms, int current) {
  if (current < 0 || current >= roms.count() - 1) return std::nullopt;
  roms.swap(current, current + 1);
  return current + 1;
}

std::optional<int> moveRow(RomBuffer& roms, int from, int to) {
  const int n = roms.count();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return std::nullopt;
  // One neighbour at a time, as Up and Down would take it there.
  for (int i = from; i < to; ++i) roms.swap(i, i + 1);
  // At most one of the two loops runs. Moving 3 to 1 swaps 3 with 2, then 2 with 1, so the old
  // rows 1 and 2 slip down one place and keep their order.
  for (int i = from; i > to; --i) roms.swap(i, i - 1);
  return to;
}

void deleteRows(RomBuffer& roms, std::vector<int> selected) {
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  // Going from the highest index down keeps the indexes still to come valid: removing row 1 before
  // row 3 would pull the old row 3 to 2. Repeats must be gone by now, or the second removal would
  // hit the row that moved up.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) roms.remove(*it);
}

std::vector<Bytes> listRows(const RomBuffer& roms) {
  std::vector<Bytes> rows;
  const int n = roms.count();
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) rows.push_back(roms[i].Title.str());
  return rows;
}

}  // namespace quarvel::romlist

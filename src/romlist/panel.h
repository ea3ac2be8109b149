// What the per-ROM panel shows and how its edits go back into the entry, as
// plain functions the window calls: the facts, the "Information" text, the
// flag boxes, the title and follow editors, and moving and deleting rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/session.h"

namespace quarvel::romlist {

inline const std::string kNotInBigList = "Not in the BigList- Probly a BAD DUMP";

// The "Information" page text (lblrinfo) for a BigList index (-1: not in it),
// lines ended by CR LF as the label shows them; Windows-1252 bytes.
Bytes informationText(const BigList& bigList, int bigListIndex);

// rsize: the size in kilobytes rounded down, e.g. "40kb"; rbitsize: in megabits
// rounded to 2 decimals, e.g. "0.31mB".
std::string sizeKbText(int32_t size);
std::string sizeMbitText(int32_t size);

// The five flag boxes of an entry's Flags; exactly one of the follow pair is ticked.
struct FlagBoxes {
  bool cflag0 = false, cflag1 = false, cflag2 = false, cflag5 = true, cflag5b = false;
};
FlagBoxes flagBoxes(int32_t flags);
// The Flags word from the boxes; every other bit (a special entry's) is dropped.
int32_t ResetBits(const FlagBoxes& boxes);

// Everything the panel shows for one slot, texts in UTF-8 for the widgets.
struct PanelFacts {
  std::string title;  // Text1: the title without surrounding spaces
  FlagBoxes boxes;
  std::string follow;  // tFol
  std::string rsize, rbitsize;
  std::string mapper;       // lblmap
  std::string mapperName;   // lblMapName
  std::string crc;          // lblcrc32, as stored
  std::string sram;         // lblsram: "True" or "False"
  std::string fileName;     // lblfname: the stored file's full path
  std::string information;  // lblrinfo
  int bigListIndex = -1;
  int hackGameRow = 0;  // row of gg1 to select: HackGame, 0 when below 1
};
PanelFacts panelFacts(const Session& s, int slot);

// Text1 edits: the box's UTF-8 text into the title (code page of titles, cut to 32).
void setTitleFromUtf8(RomEntry& e, std::string_view utf8);

// tFol: whether a typed character is kept (digits and control characters).
bool followKeyAllowed(char32_t c);
// A change of tFol: 1 to 5 digits set Follow; an empty box or any other text
// (pasted letters) leaves it unchanged and returns false.
bool setFollowFromText(RomEntry& e, std::string_view text);

// Up / Down: swaps the current row with its neighbour; the new index of the
// moved row, or nothing when it cannot move (first row up, last row down, none).
std::optional<int> moveUp(RomBuffer& roms, int current);
std::optional<int> moveDown(RomBuffer& roms, int current);

// A row dragged to another place: the entry at `from` goes to `to` and those
// between move one place towards `from`. Its new index, or nothing when it
// cannot move.
std::optional<int> moveRow(RomBuffer& roms, int from, int to);

// Deletes the selected rows (any order, repeats ignored), from the last to the
// first; later entries move up and the freed slots are cleared.
void deleteRows(RomBuffer& roms, std::vector<int> selected);

// The rows of List1: each occupied slot's title, all 32 characters.
std::vector<Bytes> listRows(const RomBuffer& roms);

}  // namespace quarvel::romlist

// Adding a code line of the user's own to the hacks database: the line goes
// at the end of its game in the user's "neshacks.txt" (a new game at the end
// of the file), so the games and lines saved projects point at keep their
// numbers, and the ROM's entry gets the game chosen and the line ticked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/session.h"

namespace quarvel::codes {

// The name a game heading can carry for `name`: a heading's tag starts at its
// first "(", so only the text before it, trimmed, comes back as the game's
// name. Empty when nothing is left.
Bytes headingName(std::string_view name);

// What a game is called in the hacks file when one is made for a user's code.
inline const std::string kOwnCodesTag = "(Game Genie)";
// The group a new line gets when it would otherwise land in the game's last group.
inline const std::string kOwnCodesGroup = "<Game Genie codes";

// The hacks file text with `line` added as the last line of the first game
// named `gameName`; a game not in the file gets the heading
// "// <gameName> (Game Genie)" at the end of the file. When the line would
// fall into the game's last group (its lines run to the next group), the
// group kOwnCodesGroup is started first. Lines end as the file's do: CR LF,
// or a line feed alone when that is all the file uses.
Bytes appendCodeLine(std::string_view text, std::string_view gameName, std::string_view line);

// The game a ROM's own codes go under: its GoodNES name when the ROM database
// knows it (so the codes page finds the game by itself), else the game already
// chosen for it, else its title.
Bytes ownCodesGame(const Session& s, const RomEntry& e);

// The bytes of the ROM an entry stands for, as the build reads them (from the
// archive for an entry taken from one). Throws FileError or std::runtime_error
// with the reason when they cannot be read.
Bytes readEntryRom(const RomEntry& e);

// Where an added line is now.
struct AddedCode {
  std::filesystem::path file;  // the hacks file written
  int game = 0;                // its index in Session::hackGames
  int ordinal = 0;             // its line number within the game
  bool newGame = false;        // the game was not in the file before
  bool existing = false;       // the game held the code already: nothing was written
};

// Appends `line` under `gameName` to the user's hacks file, written whole
// through a temporary file (the old file stays as it was on any failure), and
// reloads Session::hackGames from it. A code the game holds already (the same
// patches, whatever the description) is that line, and nothing is written. A user file that does
// not exist yet starts as a copy of the hacks file the program reads, so every game keeps its
// number. Throws FileError when a file cannot be read or written, and std::runtime_error when the
// name or the line cannot go into the file.
AddedCode addHacksLine(Session& s, std::string_view gameName, std::string_view line);

// Chooses `game` for the entry and ticks its line `ordinal`; the ticks of the
// game chosen before are dropped when that was another game.
void tickAddedCode(RomEntry& e, int game, int ordinal);

}  // namespace quarvel::codes

// The hacks database "neshacks.txt": games with lines of byte patches, read
// once at startup into Session::hackGames, and the texts the game list shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::codes {

inline const std::string kNoCodesRow = "No Codes";

// A line that was read only in part (the rest of the file is read on).
struct HacksFileProblem {
  int line = 0;  // 1-based line number in the file
  std::string what;
};

struct HacksFile {
  std::vector<HackGameEntry> games;  // entry 0 holds the lines before the first heading
  // The first problems, as many as a message names; a file of millions of
  // bad lines must not take a message's worth of memory for each.
  std::vector<HacksFileProblem> problems;
  size_t problemCount = 0;  // all of them
};

// Reads the file's text. Lines end with CR LF; a line feed alone ends a line too,
// so a file saved by a Linux editor reads the same. Every game of the file is
// kept, however many there are.
HacksFile readHacksText(std::string_view text);

// Startup's loading step: Session::hackGames becomes entry 0 ("No Codes") and
// the games of the program directory's "neshacks.txt". With `ui`, a missing file
// is reported (unless the option cErrorMSG is on) and so are lines read in part;
// without it nothing is said. Throws FileError when the file cannot be read,
// leaving entry 0 alone.
void loadHackGames(Session& s, UserDialogs* ui);

// The message naming the lines that were read in part.
// `total` counts them all, when more were found than `problems` holds.
std::string problemsMessage(const std::string& path, const std::vector<HacksFileProblem>& problems,
                            size_t total = 0);

// Row k of the game list: "No Codes" for entry 0, else the name followed by 50
// spaces over which the tag is written so that it ends in column 39. A tag of
// 40 characters or more does not fit and is left out.
Bytes gameRow(const std::vector<HackGameEntry>& games, size_t k);

// The description of a stored line as the codes tree shows it: the text from
// the second character after the first "-" on, trimmed; a line without "-" whole.
Bytes lineDescription(std::string_view line);

// Upper case of single-byte Windows-1252 text, accented letters included, as
// game names are searched by the first letter of a ROM's title.
Bytes cp1252Upper(std::string_view text);

// The first game from entry 1 on whose name equals `goodName` exactly (case
// matters); -1 when none. Entry 0 is no game and never matches.
int findGameByName(const std::vector<HackGameEntry>& games, std::string_view goodName);

// The first game from entry 1 on whose Key begins with `typed` in upper case;
// -1 when none or when `typed` is empty.
int findGameByKey(const std::vector<HackGameEntry>& games, std::string_view typed);

}  // namespace quarvel::codes

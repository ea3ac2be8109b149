// The batch renaming commands: each rewrites the title of every entry of the
// ROM list, in slot order, whatever rows are selected. The caller redraws the
// list afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::renaming {

inline const std::string kNoNumbersMessage =
    "Sorry, but you need to actualy add numbers before you can remove them. Don't act suprised, "
    "and may god pray that this was just a misclick.";

// Largest ROM file (header included) that "Mark roms smaller than 192kb" marks.
constexpr int32_t kSmallRomLimit = 192 * 1024 + 16;

// Puts titles in alphabetical order: given the titles in slot order, returns
// the slots in their new order. Equal titles must keep their relative order.
using TitleSorter = std::function<std::vector<int>(const std::vector<Bytes>& titles)>;
// Stable, without regard to case, in the user's locale order (collationLocale);
// the window, scripts and the command line all sort with it.
std::vector<int> sortTitlesIgnoringCase(const std::vector<Bytes>& titles);

void AddGoodNESCodes(Session& s);
void RemoveGoodNESCodes(Session& s);
void GiveGoodNESNames(Session& s);
void GiveGoodNESNamesWithCodes(Session& s);
void UnderscoresToSpaces(Session& s);
void MarkSmallRoms(Session& s);
// Reorders whole records by title. A sorter that does not return every slot
// exactly once is refused (std::logic_error) and the list stays as it was.
void Alphabetize(Session& s, const TitleSorter& sorter = sortTitlesIgnoringCase);
// Replaces every occurrence of find, case-sensitively, in the titles without
// their padding; an empty find changes nothing.
void ReplaceInTitles(Session& s, std::string_view find, std::string_view replacement);
void MakeUppercase(Session& s);
void MakeLowercase(Session& s);
void ProperCasing(Session& s);
void AddNumbers(Session& s);
// Refuses with kNoNumbersMessage, changing nothing, when the first title shows
// no number; returns whether it ran.
bool RemoveNumbers(Session& s, UserDialogs& ui);

// The commands as values, for the menu, the scripts and the command line.
enum class Command {
  AddGoodNESCodes,
  RemoveGoodNESCodes,
  GiveGoodNESNames,
  GiveGoodNESNamesWithCodes,
  UnderscoresToSpaces,
  MarkSmallRoms,
  Alphabetize,
  UserReplace,
  Uppercase,
  Lowercase,
  ProperCasing,
  AddNumbers,
  RemoveNumbers,
};

struct CommandInfo {
  Command command;
  const char* cliName;   // the word quarvel-cli takes
  const char* menuItem;  // objectName of its item in the "Renaming" menu
};
const std::vector<CommandInfo>& commands();
std::optional<Command> commandByCliName(std::string_view name);

// Runs one command. UserReplace asks for its two texts (UserDialogs::replaceTexts;
// texts UTF-8) and does nothing when cancelled. Returns false when the command
// refused or was cancelled.
bool runCommand(Command c, Session& s, UserDialogs& ui,
                const TitleSorter& sorter = sortTitlesIgnoringCase);

}  // namespace quarvel::renaming

// Renaming scripts: a stored sequence of renaming commands, one name per line
// of "DFScript.txt" beside the program, edited in the script window and
// replayed on the ROM list in one go.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"
#include "renaming/commands.h"

namespace quarvel::renaming {

inline const std::string kNoScriptMessage = "You must used the editor to build a script first!";

struct ScriptCommand {
  const char* name;         // the line of the script file
  const char* description;  // shown by the editor
  Command command;
};
// The nine commands a script can hold, in the order the editor lists them.
const std::vector<ScriptCommand>& scriptCommands();

// The script file: Session::ScriptPath, or "DFScript.txt" in the program
// folder when the session was never started.
std::filesystem::path scriptFile(const Session& s);

// The pieces of a script text: split at CR LF (a bare LF, as an editor on
// this system writes, ends a line too).
std::vector<Bytes> splitScript(std::string_view text);
// The lines the editor shows: pieces longer than 2 characters, unchanged.
std::vector<Bytes> scriptLines(std::string_view text);
// The file text of a script: lines joined with CR LF, none after the last.
Bytes scriptText(const std::vector<Bytes>& lines);

// The editor's lines of the script file; none when it does not exist. The
// file is not created.
std::vector<Bytes> ReadScript(const std::filesystem::path& file);
// Creates or replaces the script file (through a temporary file).
void SaveScript(const std::filesystem::path& file, const std::vector<Bytes>& lines);

// Replays the script file on the list: each line, without surrounding spaces,
// that is exactly one of the nine names runs its command; other lines are
// skipped, and a command that refuses does not stop the next. afterEach runs
// after every command (the desktop redraws the list there). Without a script
// file, says kNoScriptMessage and returns false.
bool RunScript(Session& s, UserDialogs& ui, const TitleSorter& sorter = sortTitlesIgnoringCase,
               const std::function<void()>& afterEach = {});
// The same for a script file other than the session's.
bool RunScript(const std::filesystem::path& file, Session& s, UserDialogs& ui,
               const TitleSorter& sorter = sortTitlesIgnoringCase,
               const std::function<void()>& afterEach = {});

}  // namespace quarvel::renaming

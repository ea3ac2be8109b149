/*
 * Converts between script text and a list of lines, and replays a stored script on the ROM list. A
 * single table ties each line name to its command, and the replay looks lines up there by exact
 * text. The editor's reading and the replay share one splitter; only the editor's path then drops
 * the short pieces. Saving joins lines with the separator the splitter cuts at, so saved lines
 * come back unchanged.
 */
#include "renaming/script.h"

#include "core/files.h"

namespace quarvel::renaming {

const std::vector<ScriptCommand>& scriptCommands() {
  // The names are the stored form of a script: after a name changes here, scripts saved with the
  // old one have that line skipped without a message.
  static const std::vector<ScriptCommand> table = {
      {"No GoodNes", "This will strip GoodNES information from the ROM's titles.",
       Command::RemoveGoodNESCodes},
      {"Underscores to Spaces", "This command will convert underscrores into spaces.",
       Command::UnderscoresToSpaces},
      {"Mark ROMs",
       "The ROMs that are under 192kb (small enough for multiboot) will be marked using the "
       "options set in the options dialog.",
       Command::MarkSmallRoms},
      {"Alphabetize", "The ROMs will be rearranged into alphabatical order.", Command::Alphabetize},
      {"Uppercase", "All the ROMs titles will be forced to uppercase.", Command::Uppercase},
      {"Lowercase", "All the ROMs titles will be forced to lowercase.", Command::Lowercase},
      {"Propercase", "All the ROMs titles will be forced into their proper casing.",
       Command::ProperCasing},
      {"Add Numbers", "Numbers will be added before each ROM in assending order.",
       Command::AddNumbers},
      {"Remove Numbers", "The numbers from Add Numbers will be removed.", Command::RemoveNumbers},
  };
  return table;
}

std::filesystem::path scriptFile(const Session& s) {
  if (!s.ScriptPath.empty()) return std::filesystem::path(s.ScriptPath);
  return s.paths.script();
}

std::vector<Bytes> splitScript(std::string_view text) {
  std::vector<Bytes> pieces;
  size_t start = 0;
  while (true) {
    const size_t lf = text.find('\n', start);
    std::string_view piece =
        text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    // Only a CR directly before an LF belongs to the line end; one at the very end of the text
    // stays in its piece.
    if (lf != std::string_view::npos && !piece.empty() && piece.back() == '\r')
      piece.remove_suffix(1);
    pieces.emplace_back(piece);
    // The piece after the last LF is kept even when empty: "a\r\n" gives "a" and "", and an empty
    // text gives one empty piece.
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return pieces;
}

std::vector<Bytes> scriptLines(std::string_view text) {
  std::vector<Bytes> lines;
  for (Bytes& piece : splitScript(text))
    if (piece.size() > 2) lines.push_back(std::move(piece));
  return lines;
}

Bytes scriptText(const std::vector<Bytes>& lines) {
  Bytes text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

std::vector<Bytes> ReadScript(const std::filesystem::path& file) {
  if (FileExists(file) != 1) return {};
  return scriptLines(ReadWholeFile(file, kScriptLimit));
}

void SaveScript(const std::filesystem::path& file, const std::vector<Bytes>& lines) {
  // The user's data folder of an installed program may not exist yet.
  std::error_code ec;
  // A bare file name has no parent to create. The error code is not examined, so the write is
  // tried either way.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  WriteWholeFile(file, scriptText(lines));
}

bool RunScript(const std::filesystem::path& file, Session& s, UserDialogs& ui,
               const TitleSorter& sorter, const std::function<void()>& afterEach) {
  if (FileExists(file) != 1) {
    ui.message(kNoScriptMessage);
    return false;
  }
  for (const Bytes& piece : splitScript(ReadWholeFile(file, kScriptLimit))) {
    const std::string_view name = trimSpaces(piece);
    for (const ScriptCommand& c : scriptCommands()) {
      // Case counts: " Uppercase " runs after trimming, "uppercase" does not.
      if (name != c.name) continue;
      runCommand(c.command, s, ui, sorter);
      // The command's result is ignored, so this runs after a refused command too.
      if (afterEach) afterEach();
      break;
    }
  }
  // True means only that the script file existed, even if no line matched a name.
  return true;
}

bool RunScript(Session& s, UserDialogs& ui, const TitleSorter& sorter,
               const std::function<void()>& afterEach) {
  return RunScript(scriptFile(s), s, ui, sorter, afterEach);
}

}  // namespace quarvel::renaming

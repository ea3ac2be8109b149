/*
 * Reads the hacks file into a list of games, each with its code lines, and serves that list to the
 * game rows and searches. loadHackGames fetches the text and readHacksText splits it, expanding
 * each value line with the template of the last "&&" code line before it. Row 0 is a placeholder
 * for "no codes", which is why the searches start at 1 and return -1 when nothing matches.
 */
#include "codes/hack_games.h"

#include <algorithm>

#include "core/files.h"

namespace quarvel::codes {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Replaced text is not searched again. `from` must not be empty, or the search would never
// advance.
Bytes replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  Bytes out;
  size_t i = 0;
  for (size_t at; (at = s.find(from, i)) != std::string_view::npos; i = at + from.size()) {
    out.append(s.substr(i, at - i));
    out.append(to);
  }
  out.append(s.substr(i));
  return out;
}

HackGameEntry noGame() {
  HackGameEntry e;
  e.Name = kNoCodesRow;
  return e;
}

// "// Foo (U)" gives the name "Foo", the tag "(U)" and the key "FOO"; without a tag it becomes
// "(?)".
HackGameEntry heading(std::string_view line) {
  Bytes h(line);
  // Without a tag the game still lines up with the others in the list.
  if (h.find('(') == Bytes::npos) h += " (?)";
  // At least 3, since the line starts with "// ", so the length below cannot underflow.
  const size_t p = h.find('(');
  HackGameEntry e;
  e.Name = Bytes(trimSpaces(std::string_view(h).substr(3, p - 3)));
  e.Tag = Bytes(trimSpaces(std::string_view(h).substr(p)));
  e.Key = cp1252Upper(e.Name);
  return e;
}

constexpr size_t kTagColumns = 39;  // every tag ends in this column of the game list
constexpr size_t kShownProblems = 10;

}  // namespace

// Lines of other kinds are dropped without a problem but still counted, so reported numbers match
// the file. Code lines before the first heading land in row 0.
HacksFile readHacksText(std::string_view text) {
  HacksFile f;
  f.games.push_back(noGame());
  Bytes valueTemplate;
  bool haveTemplate = false;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    auto problem = [&](const char* what) {
      // Counts past the limit too, so the message can tell how many were left out.
      if (++f.problemCount <= kShownProblems) f.problems.push_back({number, what});
    };
    if (startsWith(line, "// ")) {
      f.games.back().Lines.shrink_to_fit();  // complete: no room kept for more
      f.games.push_back(heading(line));
      if (f.games.back().Tag.size() > kTagColumns)
        problem("the tag is too long for the game list and is not shown there");
    } else if (startsWith(line, "&&=")) {
      // One member of the family the last "&&" code line stands for.
      if (!haveTemplate) problem("a value line comes before any code line with \"&&\"");
      const std::string_view v = line.substr(3, 2);
      const std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view{};
      // After "$0x1234 &&:05 - Lives", the line "&&=03 - Three" is stored as "&&x1234 03:05 -
      // Three". The leading "&&" is what keeps it inside the value list when the tree is built.
      f.games.back().Lines.push_back("&&" + replaceAll(valueTemplate, "&&", v) + Bytes(rest));
    } else if (startsWith(line, "$0x")) {
      f.games.back().Lines.emplace_back(line);
      if (line.find("&&") != std::string_view::npos) {
        const size_t dash = line.find(" -", 2);
        if (dash == std::string_view::npos) {
          problem(
              "a code line with \"&&\" has no \" -\" after its code; the values below it "
              "keep the template before");
        } else {
          // Starts at the "x", dropping "$0", and stops before the " -", so the heading's
          // description does not reach its values.
          valueTemplate = Bytes(trimSpaces(line.substr(2, dash - 2)));
          haveTemplate = true;
        }
      }
    } else if (startsWith(line, "<")) {
      f.games.back().Lines.emplace_back(line);
    }
  }
  f.games.back().Lines.shrink_to_fit();
  return f;
}

std::string problemsMessage(const std::string& path, const std::vector<HacksFileProblem>& problems,
                            size_t total) {
  constexpr size_t kShown = kShownProblems;
  // Keeps the total from falling below what is listed; with 13 problems ten are shown and "3 more"
  // follows.
  total = std::max(total, problems.size());
  std::string m = "Some lines of the hacks file '" + path + "' could not be read whole:";
  for (size_t i = 0; i < problems.size() && i < kShown; ++i)
    m += "\nline " + std::to_string(problems[i].line) + ": " + problems[i].what;
  if (total > kShown) m += "\n... and " + std::to_string(total - kShown) + " more";
  return m;
}

void loadHackGames(Session& s, UserDialogs* ui) {
  // Set before the file is looked for, so a missing file still leaves a list with row 0.
  s.hackGames.assign(1, noGame());
  const auto path = s.paths.hacks();
  if (FileExists(path) != 1) {
    if (ui && s.options.cErrorMSG == 0)
      ui->message("Hacks file not found. It should be '" + path.string() + "'");
    return;
  }
  HacksFile f = readHacksText(ReadWholeFile(path, kHacksLimit));
  s.hackGames = std::move(f.games);
  // Unlike the missing-file message, this one does not depend on cErrorMSG.
  if (ui && !f.problems.empty())
    ui->message(problemsMessage(path.string(), f.problems, f.problemCount));
}

Bytes gameRow(const std::vector<HackGameEntry>& games, size_t k) {
  if (k == 0 || k >= games.size()) return kNoCodesRow;
  const HackGameEntry& g = games[k];
  // The 50 blanks make the row longer than the tag column even for an empty name, so the replace
  // below stays in range.
  Bytes row = g.Name + Bytes(50, ' ');
  // "(U)" goes to 39 - 3 = 36 and covers whatever part of a long name reaches there. A longer tag
  // would make the subtraction wrap.
  if (!g.Tag.empty() && g.Tag.size() <= kTagColumns)
    row.replace(kTagColumns - g.Tag.size(), g.Tag.size(), g.Tag);
  return row;
}

// Cuts at the first '-', so later hyphens stay in the description: "$0x10 05 - Two-up" gives
// "Two-up". A line without one is returned whole.
Bytes lineDescription(std::string_view line) {
  const size_t dash = line.find('-');
  if (dash == std::string_view::npos) return Bytes(line);
  // The '-' is the last character here, and substr would throw.
  if (dash + 2 > line.size()) return {};
  return Bytes(trimSpaces(line.substr(dash + 2)));
}

// Works byte by byte and keeps the length; 0xE9 becomes 0xC9, and bytes outside the cases below
// stay as they are.
Bytes cp1252Upper(std::string_view text) {
  Bytes out(text);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned char u = c;
    if (c >= 'a' && c <= 'z')
      u = c - 0x20;
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
      u = c - 0x20;  // à..þ, not ÷
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
      u = c - 0x10;  // š œ ž
    else if (c == 0xFF)
      u = 0x9F;  // ÿ
    ch = static_cast<char>(u);
  }
  return out;
}

// Exact and case-sensitive; the first of several equal names wins.
int findGameByName(const std::vector<HackGameEntry>& games, std::string_view goodName) {
  for (size_t k = 1; k < games.size(); ++k)
    if (games[k].Name == goodName) return static_cast<int>(k);
  return -1;
}

int findGameByKey(const std::vector<HackGameEntry>& games, std::string_view typed) {
  // An empty prefix would match the first game.
  if (typed.empty()) return -1;
  const Bytes key = cp1252Upper(typed);
  for (size_t k = 1; k < games.size(); ++k)
    if (startsWith(games[k].Key, key)) return static_cast<int>(k);
  return -1;
}

}  // namespace quarvel::codes

#include "codes/hacks_append.h"

#include <algorithm>
#include <stdexcept>

#include "codes/codes_tree.h"
#include "codes/hack_games.h"
#include "core/change_lock.h"
#include "core/files.h"
#include "romlist/archive.h"

namespace quarvel::codes {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// No cartridge holds more; a larger file is no ROM.
constexpr long long kMaxRomBytes = 64LL << 20;

bool storedLine(std::string_view line) {
  return startsWith(line, "&&=") || startsWith(line, "$0x") || startsWith(line, "<");
}

// The patches of a code line, without the description after " - ".
std::string_view codePart(std::string_view line) {
  return line.substr(0, std::min(line.find(" - "), line.size()));
}

// The game name a heading line gives, read as the loader reads it.
Bytes nameOfHeading(std::string_view line) { return readHacksText(line).games.back().Name; }

}  // namespace

Bytes headingName(std::string_view name) {
  return Bytes(trimSpaces(name.substr(0, std::min(name.find('('), name.size()))));
}

Bytes appendCodeLine(std::string_view text, std::string_view gameName, std::string_view line) {
  const bool lfOnly =
      text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos;
  const std::string eol = lfOnly ? "\n" : "\r\n";

  // Find the first game of that name and the end of its last line.
  int games = 0;
  int target = -1;
  size_t insertAt = std::string_view::npos;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    start = next;
    if (startsWith(l, "// ")) {
      if (target >= 0) break;  // the next game begins
      ++games;
      if (nameOfHeading(l) == gameName) {
        target = games;
        insertAt = next;
      }
    } else if (target >= 0 && storedLine(l)) {
      insertAt = next;
    }
  }

  Bytes added;
  if (target < 0) {
    insertAt = text.size();
    if (!text.empty()) added = eol;  // a blank line before the new game
    added += "// " + Bytes(gameName) + " " + kOwnCodesTag + eol;
  } else {
    // Lines after a group heading are its members, so the line would join
    // whatever group the game ends with; it gets a group of its own instead.
    HackLines lines = readHacksText(text).games[static_cast<size_t>(target)].Lines;
    lines.emplace_back(line);
    const CodesTree tree = buildCodesTree(lines, "");
    if (!tree.nodes.empty() && !tree.nodes.back().children.empty() &&
        tree.nodes.back().text != kOwnCodesGroup)
      added += kOwnCodesGroup + eol;
  }
  added += Bytes(line) + eol;

  Bytes out(text.substr(0, insertAt));
  if (!out.empty() && out.back() != '\n') out += eol;  // a last line without its line end
  out += added;
  out += text.substr(insertAt);
  return out;
}

AddedCode addHacksLine(Session& s, std::string_view gameName, std::string_view line) {
  const Bytes name = headingName(gameName);
  if (name.empty())
    throw std::runtime_error("the ROM has no name a game of the hacks file could carry");
  if (name.find_first_of("\r\n") != Bytes::npos || line.find_first_of("\r\n") != Bytes::npos)
    throw std::runtime_error("a line break cannot go into the hacks file");
  if (!startsWith(line, "$0x")) throw std::runtime_error("not a code line: " + Bytes(line));

  AddedCode r;
  r.file = s.paths.userHacks();
  std::error_code ec;
  std::filesystem::create_directories(r.file.parent_path(), ec);
  const ChangeLock lock(r.file);
  const bool own = std::filesystem::exists(r.file, ec);
  const Bytes before = ReadWholeFile(own ? r.file : s.paths.hacks(), kHacksLimit);
  // A code the game holds already is that line: a second copy, ticked as well,
  // would find its bytes patched by the first and be refused at every build.
  HacksFile had = readHacksText(before);
  if (const int game = findGameByName(had.games, name); game >= 1) {
    const auto& lines = had.games[static_cast<size_t>(game)].Lines;
    const auto same = std::find_if(lines.begin(), lines.end(), [&](std::string_view l) {
      return startsWith(l, "$0x") && codePart(l) == codePart(line);
    });
    if (same != lines.end()) {
      if (!own) r.file = s.paths.hacks();  // nothing to write: the line is where it is read
      r.game = game;
      r.ordinal = static_cast<int>(same - lines.begin()) + 1;
      r.existing = true;
      s.hackGames = std::move(had.games);
      return r;
    }
  }
  const Bytes after = appendCodeLine(before, name, line);

  HacksFile read = readHacksText(after);
  r.game = findGameByName(read.games, name);
  r.newGame = findGameByName(readHacksText(before).games, name) < 0;
  // The file must give back exactly the line, at the end of its game, or the
  // ordinal ticked below would name another line.
  if (r.game < 1 || read.games[static_cast<size_t>(r.game)].Lines.empty() ||
      read.games[static_cast<size_t>(r.game)].Lines.back() != line)
    throw std::runtime_error("the line would not read back from the hacks file as written");
  r.ordinal = static_cast<int>(read.games[static_cast<size_t>(r.game)].Lines.size());

  WriteWholeFile(r.file, after);
  s.hackGames = std::move(read.games);
  return r;
}

Bytes ownCodesGame(const Session& s, const RomEntry& e) {
  const int known = s.bigList.FindInBigList(e.Crc.view());
  if (known >= 0) return s.bigList[static_cast<size_t>(known)].GoodName;
  if (e.HackGame > 0 && static_cast<size_t>(e.HackGame) < s.hackGames.size())
    return s.hackGames[static_cast<size_t>(e.HackGame)].Name;
  return e.Title.trimmed();
}

Bytes readEntryRom(const RomEntry& e) {
  const std::filesystem::path path = e.path();
  if (e.FromZip == kTrue) {
    auto rom = romlist::DoZip(path);
    if (!rom)
      throw std::runtime_error("the archive " + path.string() +
                               " holds no NES ROM that could be read");
    return std::move(rom->data);
  }
  if (FileExists(path) != 1) throw FileError(path, "the file could not be found");
  if (fileLength(path) > kMaxRomBytes) throw FileError(path, "the file is too large for a NES ROM");
  return ReadWholeFile(path);
}

void tickAddedCode(RomEntry& e, int game, int ordinal) {
  if (e.HackGame != game) {
    e.HackGame = game;
    e.HackNodes.clear();
  }
  std::vector<long long> ticked = listedOrdinals(e.HackNodes);
  if (std::find(ticked.begin(), ticked.end(), ordinal) == ticked.end()) ticked.push_back(ordinal);
  std::sort(ticked.begin(), ticked.end());
  e.HackNodes.clear();
  for (const long long n : ticked) e.HackNodes += std::to_string(n) + "\r\n";
}

}  // namespace quarvel::codes

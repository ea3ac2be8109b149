#include "codes/hacks_imp.h"

#include <string>
#include <string_view>

#include "codes/hex_value.h"
#include "core/codepage.h"

namespace quarvel::codes {
namespace {

constexpr uint64_t kByteMax = 255;

char hexDigit(int n) { return "0123456789ABCDEF"[n & 15]; }

// The codes of one stored line, applied to one ROM.
class LinePatcher {
 public:
  LinePatcher(const RomEntry& e, UserDialogs& ui, Bytes& data) : e_(e), ui_(ui), data_(data) {}

  void apply(std::string_view line) {
    const size_t dash = line.find('-');
    // The code text runs from the 4th character to the one before " -".
    if (dash == std::string_view::npos || dash < 4) {
      description_ = Bytes(trimSpaces(line));
      refuse("its line holds no code before a \"-\"");
      return;
    }
    description_ = Bytes(line.substr(dash + 1));
    const std::string_view codeText = trimSpaces(line.substr(3, dash - 4));
    size_t start = 0;
    for (;;) {
      const size_t plus = codeText.find('+', start);
      applyCode(codeText.substr(start, plus == std::string_view::npos ? plus : plus - start));
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
  }

 private:
  void applyCode(std::string_view code) {
    const std::string_view rest = trimSpaces(code.size() > 3 ? code.substr(3) : std::string_view{});
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
      refuse("the code \"" + cp1252ToUtf8(trimSpaces(code)) +
             "\" has no space between its address and its value");
      return;
    }
    const std::string_view addressText = rest.substr(0, space);
    Bytes value(trimSpaces(rest.substr(space + 1)));
    const uint64_t address = HexToValue(addressText);
    if (address >= data_.size()) {
      refuse("its address " + cp1252ToUtf8(addressText) +
             " lies past the end of the ROM, which has " + std::to_string(data_.size()) + " bytes");
      return;
    }
    char& byte = data_[static_cast<size_t>(address)];

    if (value.size() == 5) {
      // Expected byte, a separator, new byte: patch only a byte that holds the expected one.
      if (static_cast<unsigned char>(byte) == HexToValue(value.substr(0, 2))) {
        byte = static_cast<char>(HexToValue(value.substr(3, 2)));
      } else {
        ++leftOut;
        ui_.message("Sorry, but the value at this location for the code '" +
                    cp1252ToUtf8(description_) + "' of the ROM '" + e_.FileName +
                    "' apears to be incorrect. Please use GoodNES to make sure you have a good "
                    "dump (Or this ROM is already hacked). This could of also occured from you "
                    "picking two codes that edit the same address.");
      }
      return;
    }
    if (iequals(value, "XX")) {
      if (const auto n = ask(255)) byte = static_cast<char>(*n);
      return;
    }
    if (value.size() < 2) {
      refuse("its value \"" + cp1252ToUtf8(value) +
             "\" is neither an expected and a new byte nor "
             "a placeholder");
      return;
    }
    // One hexadecimal digit is the user's: the first when it is an "X", else the second.
    const size_t digit = (value[0] == 'X' || value[0] == 'x') ? 0 : 1;
    // Checked before asking: a form that some digit would push past a byte (such
    // as "X00") would turn most answers away after the user gave them.
    value[digit] = 'F';
    if (HexToValue(value) > kByteMax) {
      refuse("its value \"" + cp1252ToUtf8(trimSpaces(rest.substr(space + 1))) +
             "\" does not fit in a byte for every digit from 0 to F");
      return;
    }
    const auto n = ask(15);
    if (!n) return;
    value[digit] = hexDigit(*n);
    const uint64_t v = HexToValue(value);
    if (v > kByteMax) {
      refuse("its new value is above 255");
      return;
    }
    byte = static_cast<char>(v);
  }

  std::optional<int> ask(int limit) {
    UserDialogs::ValuePrompt p;
    p.limit = limit;
    p.line1 = "For the game " + e_.FileName;
    p.line2 = "Enter value for: " + cp1252ToUtf8(description_);
    const auto n = ui_.enterValue(p);
    // A front end that answers out of range is treated as a cancel: never a wrong byte.
    if (n && (*n < 0 || *n > limit)) return std::nullopt;
    return n;
  }

  void refuse(const std::string& why) {
    ++leftOut;
    ui_.message("The code '" + cp1252ToUtf8(description_) + "' of the ROM '" + e_.FileName +
                "' could not be applied: " + why + ". It was left out.");
  }

  const RomEntry& e_;
  UserDialogs& ui_;

 public:
  int leftOut = 0;  // codes refused with a message

 private:
  Bytes& data_;
  Bytes description_;
};

}  // namespace

bool HasCodes(const RomEntry& e) { return e.HackNodes.size() > 2 && e.HackGame > 0; }

int HacksImp(const std::vector<HackGameEntry>& games, const RomEntry& e, UserDialogs& ui,
             Bytes& data) {
  if (!HasCodes(e)) return 0;
  int leftOut = 0;
  if (static_cast<size_t>(e.HackGame) >= games.size()) {
    ui.message("The ROM '" + e.FileName + "' has codes ticked for game " +
               std::to_string(e.HackGame) + " of the hacks file, which holds " +
               std::to_string(games.size() - 1) + " games; they were left out.");
    return 1;
  }
  const HackLines& lines = games[static_cast<size_t>(e.HackGame)].Lines;
  const std::string_view nodes = e.HackNodes;
  for (size_t start = 0; start < nodes.size();) {
    size_t end = nodes.find("\r\n", start);
    if (end == std::string_view::npos) end = nodes.size();
    const std::string_view piece = nodes.substr(start, end - start);
    start = end + 2;
    if (piece.empty()) continue;
    long long j = 0;
    if (!parseInt(piece, j) || j < 1 || static_cast<unsigned long long>(j) > lines.size()) {
      ui.message("The ROM '" + e.FileName + "' has code " + cp1252ToUtf8(piece) +
                 " ticked, but its game in the hacks file has " + std::to_string(lines.size()) +
                 " lines; that code was left out.");
      ++leftOut;
      continue;
    }
    const std::string_view line = lines[static_cast<size_t>(j - 1)];
    // A group heading holds codes only in the "=&&" form; otherwise its children carry them.
    if (!line.empty() && line[0] == '<' && line.find("=&&") == std::string_view::npos) continue;
    LinePatcher patcher(e, ui, data);
    patcher.apply(line);
    leftOut += patcher.leftOut;
  }
  return leftOut;
}

int HacksImp(Session& s, UserDialogs& ui, int slot, Bytes& data) {
  // A copy: the value prompt lets window events run, and the slot must not change under us.
  const RomEntry e = s.roms[slot];
  return HacksImp(s.hackGames, e, ui, data);
}

}  // namespace quarvel::codes

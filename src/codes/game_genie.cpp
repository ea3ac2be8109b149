#include "codes/game_genie.h"

#include <cstdio>

namespace quarvel::codes {
namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kTrainerBytes = 512;
constexpr uint64_t kPrgUnit = 16384;
constexpr uint64_t kWholeWindow = 32768;  // the CPU sees this much program data at once
constexpr uint64_t kSmallestBank = 8192;  // no mapper switches program data in smaller pieces
constexpr uint16_t kWindowStart = 0x8000;

int letterValue(char c) {
  const size_t at = kGameGenieLetters.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The character at `i` of UTF-8 text, whole, so a message can name it.
std::string characterAt(std::string_view text, size_t i) {
  size_t end = i + 1;
  if (static_cast<unsigned char>(text[i]) >= 0x80)
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return std::string(text.substr(i, end - i));
}

}  // namespace

std::string hexText(uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

GameGenieDecode decodeGameGenie(std::string_view text) {
  GameGenieDecode r;
  const std::string letters = asciiUpper(trimBlanks(text));
  int n[8] = {};
  for (size_t i = 0; i < letters.size(); ++i) {
    const int v = letterValue(letters[i]);
    if (v < 0) {
      r.error = "\"" + characterAt(trimBlanks(text), i) +
                "\" is not a Game Genie letter (the letters are A P Z L G I T Y E O X U K S V N)";
      return r;
    }
    if (i < 8) n[i] = v;
  }
  if (letters.size() != 6 && letters.size() != 8) {
    r.error = "a Game Genie code has 6 or 8 letters, not " + std::to_string(letters.size());
    return r;
  }
  GameGenieCode c;
  c.letters = letters;
  c.address = static_cast<uint16_t>(kWindowStart + (((n[3] & 7) << 12) | ((n[5] & 7) << 8) |
                                                    ((n[4] & 8) << 8) | ((n[2] & 7) << 4) |
                                                    ((n[1] & 8) << 4) | (n[4] & 7) | (n[3] & 8)));
  // The eight-letter form moves the value's top bit to the last letter and
  // spends letters 6 and 7 on the compare value.
  const int valueTop = letters.size() == 8 ? n[7] : n[5];
  c.value =
      static_cast<uint8_t>(((n[1] & 7) << 4) | ((n[0] & 8) << 4) | (n[0] & 7) | (valueTop & 8));
  if (letters.size() == 8)
    c.compare =
        static_cast<uint8_t>(((n[7] & 7) << 4) | ((n[6] & 8) << 4) | (n[6] & 7) | (n[5] & 8));
  r.code = c;
  return r;
}

GameGenieMapping mapGameGenie(const GameGenieCode& code, std::string_view rom) {
  GameGenieMapping m;
  if (rom.size() < kHeaderBytes || rom.substr(0, 4) != std::string_view("NES\x1A", 4)) {
    m.error = "the file is not an iNES ROM";
    return m;
  }
  m.prgSize = kPrgUnit * static_cast<unsigned char>(rom[4]);
  m.trainer = (static_cast<unsigned char>(rom[6]) & 4) != 0;
  const uint64_t start = kHeaderBytes + (m.trainer ? kTrainerBytes : 0);
  if (m.prgSize == 0) {
    m.error = "the ROM's header gives it no program data";
    return m;
  }
  if (rom.size() < start + m.prgSize) {
    m.error = "the ROM file ends before its program data does (" + std::to_string(rom.size()) +
              " bytes where the header asks for " + std::to_string(start + m.prgSize) + ")";
    return m;
  }
  const uint64_t inWindow = code.address - kWindowStart;

  std::vector<uint64_t> candidates;
  if (m.prgSize <= kWholeWindow) {
    candidates.push_back(inWindow % m.prgSize);
  } else {
    if (!code.compare) {
      m.error = "this ROM switches banks: use the 8-letter form of the code";
      return m;
    }
    for (uint64_t o = inWindow % kSmallestBank; o < m.prgSize; o += kSmallestBank)
      candidates.push_back(o);
  }

  std::vector<GameGeniePatch> kept;
  for (const uint64_t o : candidates) {
    const auto byte = static_cast<uint8_t>(rom[static_cast<size_t>(start + o)]);
    if (code.compare && byte != *code.compare) continue;
    kept.push_back(GameGeniePatch{start + o, byte});
  }
  if (kept.empty()) {
    m.error = "the compare value is not found in this ROM";
    return m;
  }
  if (kept.size() > kMaxGameGeniePlaces) {
    m.error = "the compare value is found in " + std::to_string(kept.size()) +
              " banks of this ROM, too many to tell which one the code is for";
    return m;
  }
  m.patches = std::move(kept);
  return m;
}

std::string descriptionProblem(std::string_view description) {
  if (description.find_first_of("\r\n") != std::string_view::npos)
    return "a description cannot hold a line break";
  if (description.find("&&") != std::string_view::npos)
    return "a description cannot hold \"&&\", which makes a code line a list of values";
  return {};
}

Bytes gameGenieLine(const GameGenieCode& code, const std::vector<GameGeniePatch>& patches,
                    std::string_view description) {
  Bytes line = "$0x ";
  for (size_t i = 0; i < patches.size(); ++i) {
    if (i > 0) line += '+';
    line += "$0x" + hexText(patches[i].offset, 4) + ' ' + hexText(patches[i].current, 2) + ':' +
            hexText(code.value, 2);
  }
  const std::string_view d = trimSpaces(description);
  line += " - ";
  line += d.empty() ? std::string_view(code.letters) : d;
  return line;
}

GameGeniePlan planGameGenie(std::string_view letters, std::string_view rom,
                            std::string_view description) {
  GameGeniePlan p;
  GameGenieDecode d = decodeGameGenie(letters);
  if (!d.code) {
    p.error = d.error;
    return p;
  }
  p.code = *d.code;
  p.error = descriptionProblem(description);
  if (!p.error.empty()) return p;
  p.mapping = mapGameGenie(p.code, rom);
  p.error = p.mapping.error;
  if (p.error.empty()) p.line = gameGenieLine(p.code, p.mapping.patches, description);
  return p;
}

}  // namespace quarvel::codes

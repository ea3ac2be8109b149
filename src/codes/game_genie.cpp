#include "codes/game_genie.h"

#include <algorithm>
#include <cstdio>

#include "romlist/nes_header.h"

namespace quarvel::codes {
namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kTrainerBytes = 512;
constexpr uint64_t kPrgUnit = 16384;
constexpr uint64_t kWholeWindow = 32768;  // the CPU sees this much program data at once
constexpr uint64_t kSmallestBank = 8192;  // no mapper switches program data in smaller pieces
constexpr uint16_t kWindowStart = 0x8000;

constexpr uint64_t kKiB = 1024;

// A size as the window texts give it: "16 KiB".
std::string kib(uint64_t bytes) { return std::to_string(bytes / kKiB) + " KiB"; }

// "8000-BFFF" for a window of `size` bytes that begins at `start` (an offset into 8000-FFFF).
std::string range(uint64_t start, uint64_t size) {
  return hexText(kWindowStart + start, 4) + "-" + hexText(kWindowStart + start + size - 1, 4);
}

// The place of byte `rel` of a window that shows the program data's last
// `fromEnd` bytes. The mapper asks for the last banks by number, and a chip
// with fewer banks drops the high bits, so smaller program data wraps around.
uint64_t lastBanks(uint64_t prgSize, uint64_t fromEnd, uint64_t rel) {
  const auto p = static_cast<int64_t>(prgSize);
  const int64_t at = (p - static_cast<int64_t>(fromEnd) + static_cast<int64_t>(rel)) % p;
  return static_cast<uint64_t>(at < 0 ? at + p : at);
}

// Byte `rel % bank` of every `bank`-byte bank, ascending; program data smaller
// than one bank is seen mirrored in it.
std::vector<uint64_t> everyBank(uint64_t prgSize, uint64_t bank, uint64_t rel) {
  std::vector<uint64_t> v;
  for (uint64_t b = 0; b < std::max<uint64_t>(1, prgSize / bank); ++b)
    v.push_back((b * bank + rel % bank) % prgSize);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

GameGenieWindow fixedWindow(std::string kind, uint64_t place) {
  GameGenieWindow w;
  w.fixed = true;
  w.kind = std::move(kind);
  w.places = {place};
  return w;
}

// The `bank`-byte banks of the program data at the window that begins at
// `start`; fixed when the ROM has only one such bank.
GameGenieWindow switchableWindow(uint64_t prgSize, uint64_t bank, uint64_t start, uint64_t size,
                                 uint64_t rel) {
  GameGenieWindow w;
  w.places = everyBank(prgSize, bank, rel);
  w.fixed = w.places.size() == 1;
  w.kind = w.fixed ? "fixed: the ROM's only " + kib(std::min(bank, prgSize)) + " bank"
                   : "switchable: " + kib(bank) + " banks at " + range(start, size);
  return w;
}

// A fixed window that another mode of the mapper fills with any of `others`.
GameGenieWindow withOtherMode(GameGenieWindow w, const std::vector<uint64_t>& others,
                              std::string kind) {
  for (const uint64_t o : others)
    if (std::find(w.places.begin(), w.places.end(), o) == w.places.end()) w.otherMode.push_back(o);
  if (!w.otherMode.empty()) w.otherModeKind = std::move(kind);
  return w;
}

enum class Layout { NoBanks, Ux, Mmc1, Mmc3, Vrc2, Vrc4, Last8, Vrc6, Mmc2, Banks32, Unknown };

// The mappers whose program banks are known (POCKETNES.md lists those PocketNES runs).
constexpr std::pair<int, Layout> kLayouts[] = {
    {0, Layout::NoBanks},   {3, Layout::NoBanks},   {13, Layout::NoBanks}, {87, Layout::NoBanks},
    {184, Layout::NoBanks}, {185, Layout::NoBanks}, {2, Layout::Ux},       {10, Layout::Ux},
    {71, Layout::Ux},       {1, Layout::Mmc1},      {4, Layout::Mmc3},     {118, Layout::Mmc3},
    {119, Layout::Mmc3},    {22, Layout::Vrc2},     {21, Layout::Vrc4},    {23, Layout::Vrc4},
    {25, Layout::Vrc4},     {19, Layout::Last8},    {69, Layout::Last8},   {24, Layout::Vrc6},
    {26, Layout::Vrc6},     {9, Layout::Mmc2},      {7, Layout::Banks32},  {11, Layout::Banks32},
    {34, Layout::Banks32},  {66, Layout::Banks32},
};

Layout layoutOf(int mapper) {
  for (const auto& [number, layout] : kLayouts)
    if (number == mapper) return layout;
  return Layout::Unknown;
}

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

GameGenieWindow gameGenieWindow(int mapper, uint64_t prgSize, uint16_t address) {
  constexpr uint64_t k8 = 8 * kKiB, k16 = 16 * kKiB, k32 = 32 * kKiB, k256 = 256 * kKiB;
  if (prgSize == 0 || address < kWindowStart) return {};
  const uint64_t rel = static_cast<uint64_t>(address - kWindowStart) % k32;
  const uint64_t in8 = rel % k8, in16 = rel % k16;
  const uint64_t slot8 = rel - in8;  // where the address's 8 KiB window begins
  const bool low16 = rel < k16;      // 8000-BFFF
  const bool top8 = rel >= 3 * k8;   // E000-FFFF

  Layout layout = layoutOf(mapper);
  std::string unknown = "the banks of mapper " + std::to_string(mapper) + " are not known";
  // A header that gives a mapper without banks more than it can show is wrong
  // about the mapper; nothing is known then.
  if (layout == Layout::NoBanks && prgSize > k32) {
    layout = Layout::Unknown;
    unknown =
        "mapper " + std::to_string(mapper) + " has no banks, yet the header gives " + kib(prgSize);
  }

  const auto lastOf = [&](uint64_t fromEnd, uint64_t at) {
    return lastBanks(prgSize, fromEnd, at);
  };
  // Mappers of 8 KiB banks with the last one fixed at E000-FFFF; at C000-DFFF
  // either another switchable bank or the second-last 8 KiB, which a swapped
  // mode (named by `swapped`, when the chip has one) exchanges with 8000-9FFF.
  enum class C000 { Switchable, SecondLast };
  const auto eightKiBBanks = [&](C000 c000, const std::string& swapped) {
    if (top8) return fixedWindow("fixed: last 8 KiB bank", lastOf(k8, in8));
    if (rel < 2 * k8 || c000 == C000::Switchable)
      return switchableWindow(prgSize, k8, slot8, k8, in8);
    GameGenieWindow w = fixedWindow("fixed: second-last 8 KiB bank", lastOf(2 * k8, in8));
    if (swapped.empty()) return w;
    return withOtherMode(std::move(w), everyBank(prgSize, k8, in8),
                         "switchable: 8 KiB banks at C000-DFFF (" + swapped + ")");
  };

  switch (layout) {
    case Layout::NoBanks:
      return fixedWindow(prgSize < k32 ? "fixed: no bank switching (" + kib(prgSize) +
                                             " mirrored at " + range(prgSize, prgSize) + ")"
                                       : "fixed: no bank switching",
                         rel % prgSize);
    case Layout::Ux:
      if (low16) return switchableWindow(prgSize, k16, 0, k16, rel);
      return fixedWindow("fixed: last 16 KiB bank", lastOf(k16, in16));
    case Layout::Mmc1: {
      if (low16) return switchableWindow(prgSize, k16, 0, k16, rel);
      // The 32 KiB mode shows the upper half of the 32 KiB bank chosen.
      const std::vector<uint64_t> upperHalves = everyBank(prgSize, k32, rel);
      const std::string mode32 = "switchable: upper half of each 32 KiB bank (MMC1's 32 KiB mode)";
      if (prgSize <= k256)
        return withOtherMode(fixedWindow("fixed: last 16 KiB bank", lastOf(k16, in16)), upperHalves,
                             mode32);
      // SUROM and its kin choose a 256 KiB half with another register.
      GameGenieWindow w;
      for (uint64_t half = 0; half < prgSize / k256; ++half)
        w.places.push_back(half * k256 + k256 - k16 + in16);
      w.kind = "switchable: last 16 KiB bank of each 256 KiB half";
      w.fixed = w.places.size() == 1;
      return withOtherMode(std::move(w), upperHalves, mode32);
    }
    case Layout::Mmc3:
      return eightKiBBanks(C000::SecondLast, "MMC3's swapped mode");
    case Layout::Vrc4:
      return eightKiBBanks(C000::SecondLast, "VRC4's swapped mode");
    case Layout::Vrc2:
      return eightKiBBanks(C000::SecondLast, "");
    case Layout::Last8:
      return eightKiBBanks(C000::Switchable, "");
    case Layout::Vrc6:
      if (low16) return switchableWindow(prgSize, k16, 0, k16, rel);
      return eightKiBBanks(C000::Switchable, "");
    case Layout::Mmc2:
      if (rel < k8) return switchableWindow(prgSize, k8, 0, k8, rel);
      return fixedWindow("fixed: last three 8 KiB banks (A000-FFFF)", lastOf(3 * k8, rel - k8));
    case Layout::Banks32:
      return switchableWindow(prgSize, k32, 0, k32, rel);
    case Layout::Unknown:
      break;
  }
  if (prgSize <= kWholeWindow)
    return fixedWindow("fixed: all " + kib(prgSize) + " of program data in view (" + unknown + ")",
                       rel % prgSize);
  GameGenieWindow w;
  w.places = everyBank(prgSize, kSmallestBank, rel);
  w.kind = "switchable: any 8 KiB bank (" + unknown + ")";
  return w;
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
  m.mapper = romlist::GetMapper(rom);
  const GameGenieWindow w = gameGenieWindow(m.mapper, m.prgSize, code.address);
  m.window = w.kind;
  if (!w.fixed && !code.compare) {
    m.error = "this ROM switches banks: use the 8-letter form of the code";
    return m;
  }

  const auto keep = [&](const std::vector<uint64_t>& candidates) {
    std::vector<GameGeniePatch> kept;
    for (const uint64_t o : candidates) {
      const auto byte = static_cast<uint8_t>(rom[static_cast<size_t>(start + o)]);
      if (code.compare && byte != *code.compare) continue;
      kept.push_back(GameGeniePatch{start + o, byte});
    }
    return kept;
  };
  std::vector<GameGeniePatch> kept = keep(w.places);
  if (kept.empty() && code.compare && !w.otherMode.empty()) {
    kept = keep(w.otherMode);
    if (!kept.empty()) m.window = w.otherModeKind;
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

/*
 * Decodes iNES header bytes into the facts the ROM list needs and tests mapper numbers against a
 * textual list. The functions keep no state between calls. GetMapper yields the number that
 * GetMapperName and mapperInList take, while nesSignature compares the length worked out by
 * inesFileLength with the file's real one.
 */
#include "romlist/nes_header.h"

#include <algorithm>
#include <stdexcept>

namespace quarvel::romlist {
namespace {

// The array starts value-initialised, so a number without an assignment here keeps an empty view.
constexpr std::array<std::string_view, 256> makeMapperNames() {
  std::array<std::string_view, 256> n{};
  n[1] = "MMC1";
  n[2] = "UNROM";
  n[3] = "CNROM";
  n[4] = "MMC3";
  n[5] = "MMC5";
  n[6] = "FFE F4xxx";
  n[7] = "AOROM";
  n[8] = "FFE F3xxx";
  n[9] = "MMC2";
  n[10] = "MMC4";
  n[11] = "Colour Dreams";
  n[16] = "Bandai";
  n[17] = "FFE F8xxx";
  n[18] = "SS8806";
  n[19] = "Namcot 106";
  n[21] = "VRC4-2A";
  n[22] = "VRC4-1B";
  n[23] = "VRC2B";
  n[24] = "VRC6";
  n[26] = "VRC6v";
  n[32] = "Irem G101";
  n[33] = "TC0190 / TC0350";
  n[34] = "Nina-1";
  n[48] = "TC190V";
  n[64] = "Rambo-1";
  n[65] = "Irem H3001";
  n[66] = "74161/32";
  n[68] = "Sunsoft 4";
  n[69] = "Sunsoft 5";
  n[70] = "74161/32";
  n[71] = "Camerica";
  n[79] = "AVE";
  n[80] = "Taito X005";
  n[82] = "Taito X117";
  n[83] = "PC-Cony";
  n[85] = "VRC7";
  n[88] = "Namco 118";
  n[90] = "PCJY??";
  n[91] = "HK-SF3";
  n[95] = "Namco 1xx";
  n[97] = "Irem 74161/32";
  n[99] = "Unisystem";
  n[119] = "TQROM";
  return n;
}

// The cast matters because plain char may be signed, and a byte such as 0xF0 would then widen to a
// negative int.
unsigned char byteAt(std::string_view header, size_t i) {
  if (header.size() <= i) throw std::invalid_argument("NES header too short");
  return static_cast<unsigned char>(header[i]);
}

}  // namespace

const std::array<std::string_view, 256> MapperNames = makeMapperNames();

bool hasNesMagic(std::string_view header) { return header.substr(0, 3) == "NES"; }

unsigned long long inesFileLength(std::string_view header) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned long long>(static_cast<unsigned char>(header[i]));
  };
  return kNesHeaderSize + ((byte(6) & 0x04) ? 512 : 0) + byte(4) * 16384 + byte(5) * 8192;
}

NesSignature nesSignature(std::string_view head, unsigned long long fileLength) {
  if (head.size() < 4 || !hasNesMagic(head) || head[3] == '\x1A') return NesSignature::Sound;
  // The size test must come first, as inesFileLength reads bytes 4 to 6 unchecked. With 2 program
  // banks, 1 character bank and no trainer it gives 16 + 32768 + 8192 = 40976.
  if (head.size() >= kNesHeaderSize && inesFileLength(head) == fileLength)
    return NesSignature::Repairable;
  return NesSignature::Bad;
}

bool GetSRAM(std::string_view header) { return (byteAt(header, 6) & 0x02) != 0; }

// Byte 6 = 0x12 and byte 7 = 0x40 give 0x40 | 0x01 = 65.
int GetMapper(std::string_view header) {
  return (byteAt(header, 7) & 0xF0) | ((byteAt(header, 6) & 0xF0) >> 4);
}

std::string GetMapperName(int mapper) {
  if (mapper < 0 || mapper > 255) return {};
  return std::string(MapperNames[static_cast<size_t>(mapper)]);
}

std::optional<bool> mapperInList(std::string_view list, int mapper) {
  bool any = false;
  size_t i = 0;
  // The cap of 100000 keeps the next multiplication by ten within a 32-bit long, however many
  // digits follow.
  auto number = [&](long& out) {
    if (i >= list.size() || list[i] < '0' || list[i] > '9') return false;
    out = 0;
    for (; i < list.size() && list[i] >= '0' && list[i] <= '9'; ++i)
      out = std::min(out * 10 + (list[i] - '0'), 100000L);
    return true;
  };
  while (i < list.size()) {
    long from = 0;
    if (!number(from)) {
      ++i;
      continue;
    }
    long to = from;
    // A hyphen makes a range only with a digit right after it; in "7-x" it is skipped as a
    // separator and 7 stands alone.
    if (i + 1 < list.size() && list[i] == '-' && list[i + 1] >= '0' && list[i + 1] <= '9') {
      ++i;
      number(to);
    }
    any = true;
    if (mapper >= std::min(from, to) && mapper <= std::max(from, to)) return true;
  }
  if (!any) return std::nullopt;
  return false;
}

}  // namespace quarvel::romlist

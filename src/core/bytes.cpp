/*
 * Byte-level helpers for text and binary fields: ASCII case mapping and comparison, trimming,
 * little-endian integers and number parsing. Letter case changes only for A to Z and a to z,
 * whatever the locale, so bytes from 0x80 up pass unchanged. The trimming functions return views
 * into the caller's text, which must outlive them.
 */
#include "core/bytes.h"

#include <algorithm>
#include <charconv>

namespace quarvel {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = asciiLower(c);
  return r;
}

std::string asciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool caseBlindBefore(std::string_view a, std::string_view b) {
  // Compared in place: a sort makes n log n comparisons, and lowered copies of
  // both names for each were most of the time of listing a large folder.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(asciiLower(a[i]));
    const auto y = static_cast<unsigned char>(asciiLower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Only names equal apart from case get here: "ROM" comes before "Rom", as 'O' is 0x4F and 'o'
  // 0x6F.
  return a < b;
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void putLE32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putLE16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The caller guarantees four readable bytes at p, with no alignment needed. Reading them unsigned
// keeps a byte such as 0xFF from spreading its sign over the upper bits.
uint32_t getLE32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint16_t getLE16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | u[1] << 8);
}

bool parseInt(std::string_view s, long long& out) {
  s = trimBlanks(s);
  // from_chars accepts a minus sign but no plus, so the plus is dropped here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // On false, out may still have changed: "12abc" stores 12 before the end test fails, while a
  // number too large for long long leaves it alone.
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace quarvel

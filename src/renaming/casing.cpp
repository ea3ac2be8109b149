/*
 * Maps letter case byte by byte in Windows-1252, without asking the C library's locale. The string
 * forms, properCase and the title comparison all rest on the two single-character functions.
 */
#include "renaming/casing.h"

#include <algorithm>

namespace quarvel::renaming {
namespace {

unsigned char u(char c) { return static_cast<unsigned char>(c); }
char ch(unsigned v) { return static_cast<char>(static_cast<unsigned char>(v)); }

// The capital and small letters of Windows-1252 that lie outside the two
// contiguous Latin-1 blocks.
constexpr unsigned char kCapitals[] = {0x8A, 0x8C, 0x8E, 0x9F};
// Paired with kCapitals by index, so both arrays must keep the same length and order.
constexpr unsigned char kSmalls[] = {0x9A, 0x9C, 0x9E, 0xFF};

}  // namespace

char cp1252Upper(char c) {
  const unsigned v = u(c);
  if (v >= 'a' && v <= 'z') return ch(v - 32);
  // Capitals and small letters lie 32 apart here, except that F7 and D7 are the division and
  // multiplication signs; FF is left to the table, where it pairs with 9F.
  if (v >= 0xE0 && v <= 0xFE && v != 0xF7) return ch(v - 32);
  for (size_t i = 0; i < std::size(kSmalls); ++i)
    if (v == kSmalls[i]) return ch(kCapitals[i]);
  return c;
}

char cp1252Lower(char c) {
  const unsigned v = u(c);
  if (v >= 'A' && v <= 'Z') return ch(v + 32);
  if (v >= 0xC0 && v <= 0xDE && v != 0xD7) return ch(v + 32);
  for (size_t i = 0; i < std::size(kCapitals); ++i)
    if (v == kCapitals[i]) return ch(kSmalls[i]);
  return c;
}

Bytes cp1252Upper(std::string_view s) {
  Bytes out(s);
  for (char& c : out) c = cp1252Upper(c);
  return out;
}

Bytes cp1252Lower(std::string_view s) {
  Bytes out(s);
  for (char& c : out) c = cp1252Lower(c);
  return out;
}

Bytes properCase(std::string_view title) {
  Bytes out;
  size_t index = 0;  // of the piece, counting empty pieces too
  size_t start = 0;
  while (start <= title.size()) {
    size_t end = title.find(' ', start);
    if (end == std::string_view::npos) end = title.size();
    const std::string_view piece = title.substr(start, end - start);
    if (piece.size() == 1) {
      out += piece;
      out += ' ';
    } else if (piece.size() > 1) {
      const Bytes lower = cp1252Lower(piece);
      // "THE LEGEND OF ZELDA" becomes "The Legend of Zelda ". Since empty pieces count, "the"
      // after a leading space has index 1 and stays small.
      if (index > 0 && (lower == "of" || lower == "the")) {
        out += lower;
      } else {
        out += cp1252Upper(piece[0]);
        out += lower.substr(1);
      }
      out += ' ';
    }
    ++index;
    start = end + 1;
  }
  return out;
}

bool titleLessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned, so accented letters sort after ASCII even where char is signed.
    return u(cp1252Lower(x)) < u(cp1252Lower(y));
  });
}

}  // namespace quarvel::renaming

/*
 * Converts between Windows-1252 and UTF-8 one character at a time. One pair of helpers maps a byte
 * to its code point and back through the same table; another writes and strictly decodes UTF-8.
 * The functions that read UTF-8 share that decoder and differ in what they do with a malformed
 * byte: replace it, show it as Windows-1252, or reject the text.
 */
#include "core/codepage.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace quarvel {
namespace {

// Code points of bytes 0x80-0x9F; 0 marks the five bytes the code page leaves undefined
// (they map to the C1 control of the same value, as Windows does).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t codePointOf(unsigned char b) {
  if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
  return b;
}

// Three bytes are the longest form needed, since the code points come from single Windows-1252
// bytes. The euro sign, 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char byteOf(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  // Only the undefined bytes map to themselves: code point 0x81 gives byte 0x81, but 0x80 gives
  // "?", because that byte already means the euro sign.
  if (cp >= 0x80 && cp < 0xA0 && kHigh[cp - 0x80] == 0) return static_cast<char>(cp);
  return '?';
}

}  // namespace

std::string cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char b : s) appendUtf8(out, codePointOf(b));
  return out;
}

namespace {

// Decodes the character at s[i]: its code point and byte count, or nothing when
// the bytes there are not well-formed UTF-8.
std::optional<std::pair<uint32_t, size_t>> decodeUtf8(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return std::pair<uint32_t, size_t>{c, 1};
  size_t extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return std::nullopt;
  }
  // i + extra is the index of the character's last byte, so a sequence cut off by the end of the
  // text is refused before anything past it is read.
  if (i + extra >= s.size()) return std::nullopt;
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest code point that needs each number of extra bytes. C0 80 decodes to 0, below the
  // 0x80 required for one extra byte, and is refused as overlong.
  static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return std::pair<uint32_t, size_t>{cp, extra + 1};
}

}  // namespace

std::string utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (const auto d = decodeUtf8(s, i)) {
      out.push_back(byteOf(d->first));
      i += d->second;
    } else {
      out.push_back('?');
      // Only one byte is skipped, so a good character right after a broken start is kept; a
      // three-byte character cut to two bytes gives two question marks.
      ++i;
    }
  }
  return out;
}

std::string nameForDisplay(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (const auto d = decodeUtf8(s, i)) {
      out.append(s.substr(i, d->second));
      i += d->second;
    } else {
      // In "caf\xE9.nes" the byte E9 announces two more bytes, but "." cannot continue it, so E9
      // alone is written as C3 A9 and reading resumes at the dot.
      appendUtf8(out, codePointOf(static_cast<unsigned char>(s[i])));
      ++i;
    }
  }
  return out;
}

// Stops at the first malformed byte; an empty text is valid.
bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto d = decodeUtf8(s, i);
    if (!d) return false;
    i += d->second;
  }
  return true;
}

}  // namespace quarvel

// Single-byte text: one byte is one character of the Windows-1252 code page.
// Titles, CRC texts, database fields and file contents all travel as Bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

using Bytes = std::string;

// ASCII-only case mapping: the stored files compare names by byte, not by locale.
char asciiLower(char c);
std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
// The order names are listed in: ASCII case-blind, byte order between names
// that differ only in case, so that no two names are left in an arbitrary order.
bool caseBlindBefore(std::string_view a, std::string_view b);

// Removes leading and trailing spaces (the only padding fixed texts use).
std::string_view trimSpaces(std::string_view s);
// Removes leading and trailing spaces and tabs, as the settings reader does.
std::string_view trimBlanks(std::string_view s);

// Little-endian integer access for the binary file formats.
void putLE32(Bytes& out, uint32_t v);
void putLE16(Bytes& out, uint16_t v);
uint32_t getLE32(const char* p);
uint16_t getLE16(const char* p);

// Whole-number value of a text in the way the settings are read: optional
// leading blanks and sign, then digits. Returns nothing when the text holds
// anything else (so "12abc" and "" are not numbers).
bool parseInt(std::string_view s, long long& out);

}  // namespace quarvel

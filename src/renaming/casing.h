// Letter case of single-byte titles in the Windows-1252 code page, as the
// case commands and the alphabetical order of the ROM list need it.
#pragma once

#include <string>
#include <string_view>

#include "core/bytes.h"

namespace quarvel::renaming {

// One character in the other case; characters without one stay as they are
// (the code page has no capital of "ß", for example).
char cp1252Upper(char c);
char cp1252Lower(char c);
Bytes cp1252Upper(std::string_view s);
Bytes cp1252Lower(std::string_view s);

// The title split at every single space, each piece of two or more characters
// capitalised ("of" and "the" after the first piece in lower case), pieces of
// one character kept, and every piece followed by one space; runs of spaces
// therefore collapse to one.
Bytes properCase(std::string_view title);

// True when title a sorts before b without regard to case (byte order of the
// lower-case forms): the order when no locale's collation can be had.
bool titleLessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quarvel::renaming

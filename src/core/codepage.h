// Conversion between the single-byte Windows-1252 text the files hold and the
// UTF-8 text of the screen, of Linux file names and of messages.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

std::string cp1252ToUtf8(std::string_view s);
// A character the code page lacks becomes "?"; invalid UTF-8 bytes too.
std::string utf8ToCp1252(std::string_view s);

// A name's bytes (a file name, a path) as UTF-8 text to show: well-formed UTF-8
// characters as they are, every other byte as its Windows-1252 character, so a
// Latin-1 name from an old archive reads "café.nes" rather than a row of blanks.
std::string nameForDisplay(std::string_view bytes);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view s);

}  // namespace quarvel

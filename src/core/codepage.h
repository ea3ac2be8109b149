// Conversion between the single-byte Windows-1252 text the files hold and the
// UTF-8 text of the screen, of Linux file names and of messages.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

std::string cp1252ToUtf8(std::string_view s);
// A character the code page lacks becomes "?"; invalid UTF-8 bytes too.
std::string utf8ToCp1252(std::string_view s);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view s);

}  // namespace quarvel

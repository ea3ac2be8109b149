// The alphabetical order of titles in the user's locale, one for the window's
// menu, renaming scripts and the command line alike.
#pragma once

#include <string>
#include <vector>

#include "core/bytes.h"

namespace quarvel::renaming {

// The locale whose alphabetical order counts, as the C library picks it:
// LC_ALL, else LC_COLLATE, else LANG; empty for the C and POSIX locales.
std::string collationLocale();

// The slots of `titles` (single-byte, Windows-1252) in alphabetical order
// without regard to case in `locale` (a name such as "sv_SE.UTF-8"; empty for
// the order common to most languages, which C and POSIX get too). Titles
// that compare equal keep their order.
std::vector<int> sortTitlesInLocale(const std::vector<Bytes>& titles, const std::string& locale);

// The sort keys come from ICU, in a module of the program's own
// (libquarvel-collation.so): one key per title in `locale` ("sv_SE"; empty for
// the root order), to be compared as bytes. False when the locale has no
// collation data.
inline constexpr const char* kCollationModuleName = "libquarvel-collation.so";
inline constexpr const char* kCollationModuleEntry = "quarvel_collation_keys";
using CollationModuleEntry = bool (*)(const std::vector<Bytes>& titles, const std::string& locale,
                                      std::vector<std::string>* keys);

}  // namespace quarvel::renaming

// One set of titles and the order each locale gives them, shared by the tests of
// the collation itself, the command line and the window, so that all three are
// held to the same order.
#pragma once

#include <string>
#include <vector>

namespace quarvel::test {

// Windows-1252: \xC9 is "E" with an acute accent, \xE9 its small form, \xC5 "A" with a ring.
inline const std::vector<std::string> kCollationTitles = {"Zelda",
                                                          "\xE9t\xE9",
                                                          "apple",
                                                          "\xC9"
                                                          "clair",
                                                          "Ecco",
                                                          "\xC5sa"};

// Accents after the plain letter, not after "z" as their code page bytes would go;
// C, POSIX and an unset locale take the root order.
inline const std::vector<std::string> kRootOrder = {"apple",
                                                    "\xC5sa",
                                                    "Ecco",
                                                    "\xC9"
                                                    "clair",
                                                    "\xE9t\xE9",
                                                    "Zelda"};
// Swedish puts "A" with a ring after "Z".
inline const std::vector<std::string> kSwedishOrder = {"apple",
                                                       "Ecco",
                                                       "\xC9"
                                                       "clair",
                                                       "\xE9t\xE9",
                                                       "Zelda",
                                                       "\xC5sa"};

}  // namespace quarvel::test

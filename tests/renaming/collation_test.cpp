/*
 * Checks the order in which titles are sorted under a locale and how that locale is taken from the
 * environment. The sorter returns slot numbers rather than titles, so a helper turns them back
 * into titles for comparison. The last test changes the variables of the running process and
 * therefore saves them first and restores them at the end.
 */
#include "renaming/collation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "renaming/commands.h"
#include "support/collation_cases.h"

namespace quarvel::renaming {
namespace {

std::vector<Bytes> sorted(const std::vector<Bytes>& titles, const std::string& locale) {
  std::vector<Bytes> out;
  for (int slot : sortTitlesInLocale(titles, locale)) out.push_back(titles[size_t(slot)]);
  return out;
}

TEST(Collation, TitlesInTheLocalesAlphabeticalOrderWithoutRegardToCase) {
  const std::vector<Bytes>& titles = test::kCollationTitles;
  const struct {
    std::string locale;
    std::vector<Bytes> order;
  } cases[] = {
      {"", test::kRootOrder},
      {"C", test::kRootOrder},
      {"en_US.UTF-8", test::kRootOrder},
      {"sv_SE.UTF-8", test::kSwedishOrder},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(titles, c.locale), c.order) << c.locale;
}

TEST(Collation, TitlesEqualButForCaseKeepTheirOrder) {
  const std::vector<Bytes> titles = {"galaga  ", "Arkanoid", "GALAGA  ", "Galaga  ", "bomberman"};
  // Slots 0, 2 and 3 differ only in case, so they count as equal and must stay in that order
  // behind Arkanoid and bomberman.
  EXPECT_EQ(sortTitlesInLocale(titles, "en_US.UTF-8"), (std::vector<int>{1, 4, 0, 2, 3}));
}

TEST(Collation, TheLocaleComesFromTheEnvironmentAsTheCLibraryReadsIt) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* v : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* old = getenv(v);
    // Copied at once, since a later setenv may invalidate the pointer. No value means unset, which
    // is not the same as empty.
    saved.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
  }
  // The first non-empty variable wins; encoding and modifier are dropped, and the C locale becomes
  // an empty name.
  const struct {
    const char *all, *collate, *lang;
    std::string locale;
  } cases[] = {
      {"sv_SE.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "sv_SE"},
      {"", "de_DE.UTF-8@euro", "fr_FR.UTF-8", "de_DE"},
      {"", "", "fr_FR", "fr_FR"},
      {"", "", "C.UTF-8", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.all, 1);
    setenv("LC_COLLATE", c.collate, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(collationLocale(), c.locale) << c.all << "|" << c.collate << "|" << c.lang;
  }
  // The sorter of the window and the command line follows it.
  setenv("LC_ALL", "sv_SE.UTF-8", 1);
  // Byte C5 is an A with a ring, which Swedish sorts after Z and English sorts with A.
  EXPECT_EQ(sortTitlesIgnoringCase({"\xC5sa", "Zelda"}), (std::vector<int>{1, 0}));
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(sortTitlesIgnoringCase({"\xC5sa", "Zelda"}), (std::vector<int>{0, 1}));
  for (const auto& s : saved)
    if (s.value)
      setenv(s.name, s.value->c_str(), 1);
    else
      unsetenv(s.name);
}

}  // namespace
}  // namespace quarvel::renaming

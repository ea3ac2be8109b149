// The preview's key map in "Selvane.ini": defaults, stored keys, and a key
// given to a second button moving away from the first.
#include "preview/key_map.h"

#include <gtest/gtest.h>

#include "core/ini.h"
#include "support/fixtures.h"

namespace quarvel::preview {
namespace {

TEST(KeyMap, StoredKeysReplaceTheDefaultsOneByOne) {
  test::TempHome home;
  const auto ini = home.paths().selvaneIni();
  EXPECT_EQ(KeyMap::load(ini).keyboard, KeyMap::defaults().keyboard);
  WriteINI(ini, "preview", "Start", "Space");
  const KeyMap m = KeyMap::load(ini);
  EXPECT_EQ(m.keyboard[Start], "Space");
  EXPECT_EQ(m.keyboard[A], "X");
  EXPECT_EQ(m.buttonFor("Space"), Start);
  EXPECT_EQ(m.buttonFor("Return"), std::nullopt);
}

TEST(KeyMap, AKeyPlaysOneButtonOnly) {
  test::TempHome home;
  const auto ini = home.paths().selvaneIni();
  KeyMap m = KeyMap::load(ini);
  m.assign(B, "X", ini);  // X was A's: A takes B's old key
  EXPECT_EQ(m.keyboard[B], "X");
  EXPECT_EQ(m.keyboard[A], "Z");
  const KeyMap again = KeyMap::load(ini);
  EXPECT_EQ(again.keyboard, m.keyboard);
  EXPECT_EQ(ReadINI(ini, "preview", "a"), "Z");
}

}  // namespace
}  // namespace quarvel::preview

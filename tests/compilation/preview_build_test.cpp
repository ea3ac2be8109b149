// The temporary image "Preview this ROM" builds, and where the chosen entry
// stands in PocketNES's menu.
#include "compilation/preview_build.h"

#include "build_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

TEST_F(BuildTest, PreviewFindsTheEntryInTheMenuAndRefusesOneItHides) {
  add(file("alpha.nes", nesRom(0, false, 16384, 1)), "Alpha");
  add(file("bravo.nes", nesRom(0, false, 16384, 2)), "Bravo");
  add(file("note.bin", patternBytes(64, 3)), "Note", flags::Special64, 3);
  add(file("charlie.nes", nesRom(0, false, 16384, 4)), "Charlie");

  ScriptedDialogs ui;
  auto bravo = compilation::buildPreviewImage(s, ui, request(), 1);
  ASSERT_TRUE(bravo) << (ui.messages().empty() ? "" : ui.messages().back());
  EXPECT_EQ(bravo->image.filename(), "bravo.gba");
  EXPECT_EQ(bravo->title, "Bravo");
  EXPECT_EQ(bravo->start.downs, 1);
  EXPECT_TRUE(bravo->start.pressA);
  const fs::path folder = bravo->folder.path();
  EXPECT_TRUE(fs::exists(bravo->image));
  bravo.reset();
  EXPECT_FALSE(fs::exists(folder));

  // The menu ends at the special entry: the ROM after it is never listed.
  ui = ScriptedDialogs();
  EXPECT_FALSE(compilation::buildPreviewImage(s, ui, request(), 3));
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_NE(ui.messages().back().find("Charlie cannot be previewed"), std::string::npos)
      << ui.messages().back();
}

}  // namespace
}  // namespace quarvel::test

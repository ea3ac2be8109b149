/*
 * Checks how the emulator file is chosen, remembered and recognised. The version is read off the
 * file's length, and it then selects the line of the "mappers" section that fills the mapper list.
 * The chooser writes the picked path and its folder to the settings, and start-up either takes the
 * stored path or falls back on that chooser. Dialog answers are queued in a scripted UI before the
 * call that uses them.
 */
#include "compilation/emulator.h"

#include "build_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::EmulatorVersion;

// The match is on the exact length: 45088 bytes is "7a", while 45089 is unknown and gives "0". The
// contents are filler, so they play no part.
TEST_F(BuildTest, EmulatorVersionFollowsTheLengthTable) {
  const std::pair<size_t, const char*> table[] = {
      {13492, "2"},   {17828, "3"}, {37648, "4"}, {40572, "5"},   {40560, "5a"},  {45644, "6"},
      {45088, "7a"},  {54832, "7"}, {41064, "8"}, {43304, "8U1"}, {43568, "8U2"}, {44220, "8U3"},
      {45560, "8U5"}, {45089, "0"}, {54833, "0"}, {0, "0"},       {40561, "0"},
  };
  for (const auto& [length, version] : table)
    EXPECT_EQ(EmulatorVersion(file("emu.gba", Bytes(length, 'e'))), version) << length;
  // A missing file, an empty path and a folder have no usable length and give "0" instead of an
  // exception.
  EXPECT_EQ(EmulatorVersion(dir / "missing.gba"), "0");
  EXPECT_EQ(EmulatorVersion(""), "0");
  EXPECT_EQ(EmulatorVersion(dir), "0");
}

TEST_F(BuildTest, ChooserStoresThePathAndItsFolder) {
  // The old folder must show up as the dialog's starting folder and then be replaced by the chosen
  // file's folder, stored with a trailing slash.
  s.writeSetting("initdirs", "pnesrom", "/roms/old/");
  ScriptedDialogs ui;
  ui.queueFile(emulator);
  EXPECT_EQ(compilation::chooseEmulator(s, ui), emulator);
  ASSERT_EQ(ui.fileRequests().size(), 1u);
  const auto& req = ui.fileRequests()[0];
  EXPECT_EQ(req.kind, FileDialogRequest::Open);
  EXPECT_EQ(req.title, "Select PocketNES ROM");
  EXPECT_EQ(req.filter, "GBA ROMs|*.gba|All Files|*.*");
  EXPECT_EQ(req.initialDir, fs::path("/roms/old/"));
  EXPECT_EQ(s.readSetting("files", "pnes"), emulator.string());
  EXPECT_EQ(s.readSetting("initdirs", "pnesrom"), dir.string() + "/");
  EXPECT_EQ(compilation::applyEmulatorVersion(s, emulator), "7a");
}

TEST_F(BuildTest, CancelledOrMissingChoiceChangesNothing) {
  s.writeSetting("files", "pnes", "/keep/pocketnes.gba");
  s.writeSetting("initdirs", "pnesrom", "/keep/");
  // Taken after both settings are written, so comparing the whole file catches a change to any
  // key.
  const Bytes before = ReadWholeFile(home.ini());
  ScriptedDialogs ui;
  // The first call gets a cancelled dialog and the second a path with no file behind it. Both
  // count as no choice.
  ui.queueFile(std::nullopt);
  ui.queueFile(dir / "missing.gba");
  EXPECT_FALSE(compilation::chooseEmulator(s, ui));
  EXPECT_FALSE(compilation::chooseEmulator(s, ui));
  EXPECT_EQ(ReadWholeFile(home.ini()), before);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(BuildTest, StartupRestoresTheStoredPathOrRunsTheChooser) {
  // The line is filed under "7a", so the list can be filled only if the version is worked out
  // first.
  s.writeSetting("mappers", "7a", "0,1,2,3,4,7");
  {
    ScriptedDialogs ui;
    const auto st = compilation::restoreEmulator(s, ui, emulator.string());
    EXPECT_EQ(st.path, emulator);
    EXPECT_EQ(st.version, "7a");
    EXPECT_EQ(s.options.MapperList, "0,1,2,3,4,7");
    EXPECT_TRUE(ui.fileRequests().empty());
  }
  {
    ScriptedDialogs ui;  // a stored file that has gone keeps its path and shows "0"
    const auto st = compilation::restoreEmulator(s, ui, (dir / "gone.gba").string());
    EXPECT_EQ(st.path, dir / "gone.gba");
    EXPECT_EQ(st.version, "0");
    EXPECT_TRUE(ui.fileRequests().empty());
  }
  {
    ScriptedDialogs ui;  // nothing stored, chooser cancelled
    // An empty stored path is what opens the chooser; the stored path that has gone, above, does
    // not.
    const auto st = compilation::restoreEmulator(s, ui, "");
    EXPECT_EQ(ui.fileRequests().size(), 1u);
    EXPECT_TRUE(st.path.empty());
    EXPECT_EQ(st.version, "0");
  }
  {
    ScriptedDialogs ui;
    ui.queueFile(emulator);
    const auto st = compilation::restoreEmulator(s, ui, "");
    EXPECT_EQ(st.path, emulator);
    EXPECT_EQ(st.version, "7a");
    EXPECT_EQ(s.readSetting("files", "pnes"), emulator.string());
  }
}

TEST_F(BuildTest, MapperListComesFromTheVersionsLine) {
  s.writeSetting("mappers", "8U5",
                 "0 1 2 3 4 7 9 10 11 15 19 23 24 25 26 32 33 40 64 65 66 67 68 "
                 "69 70 71 72 73 75 76 77 78 79 80 85 86 87 91 92 93 94 97 99 118 "
                 "151 152 180 184 228 232");
  compilation::loadMapperList(s, "8u5");  // section and key names match without regard to case
  EXPECT_EQ(s.options.MapperList.substr(0, 9), "0 1 2 3 4");
  // There is no line for version 6, so the list must be emptied, not left with the entries of 8U5.
  compilation::loadMapperList(s, "6");
  EXPECT_EQ(s.options.MapperList, "");
}

}  // namespace
}  // namespace quarvel::test

// Starting the emulator and the flashing program: argument templates, the
// after-build launch and Quick Run.
#include "compilation/launch.h"

#include "build_fixture.h"
#include "support/recording_starter.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::LaunchTarget;
using Args = std::vector<std::string>;

TEST(SplitArguments, QuotesHoldBlanksTogetherAndAreDropped) {
  // Quotes group text without ending the argument, so 'it''s' joins to its and --file="..." stays
  // whole. An empty pair of quotes still yields an empty argument. A backslash escapes a quote but
  // is kept before other characters, which leaves Windows paths intact. An unclosed quote runs to
  // the end of the template.
  const std::vector<std::pair<std::string, Args>> cases = {
      {"", {}},
      {"   ", {}},
      {"-fullscreen -scale 2", {"-fullscreen", "-scale", "2"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"$f\"", {"$f"}},
      {"-rom \"a b\" 'c d'", {"-rom", "a b", "c d"}},
      {"--file=\"$d/x y\"", {"--file=$d/x y"}},
      {"\"\" x", {"", "x"}},
      {"say \\\"hi\\\" 'it''s'", {"say", "\"hi\"", "its"}},
      {"\"it's\" 'say \"x\"'", {"it's", "say \"x\""}},
      {"C:\\Games\\vba.exe", {"C:\\Games\\vba.exe"}},
      {"\"unclosed rest", {"unclosed rest"}},
  };
  for (const auto& [tmpl, want] : cases) EXPECT_EQ(compilation::splitArguments(tmpl), want) << tmpl;
}

TEST(LaunchArguments, APathWithBlanksAndQuotesStaysOneArgument) {
  // The name holds blanks, both kinds of quote and a semicolon. The template is split before the
  // markers are filled in, so none of these can break the path into several arguments or lose a
  // character.
  const fs::path image = "/tmp/my games/it's \"best\"; rm -rf ~.gba";
  const LaunchTarget t = compilation::imageTarget(image);
  EXPECT_EQ(t.folder, fs::path("/tmp/my games"));
  EXPECT_EQ(
      compilation::launchArguments("-rom $f --dir \"$d\" $f$d", t),
      (Args{"-rom", image.string(), "--dir", "/tmp/my games", image.string() + "/tmp/my games"}));
  // Every marker is replaced, once: a value holding a marker is not looked at again.
  const LaunchTarget odd{"/x/$d.gba", "/x/$f"};
  // The target gives the file first and the folder second, so $d becomes /x/$f, and the $f inside
  // that value stays.
  EXPECT_EQ(compilation::launchArguments("$d $f $d", odd), (Args{"/x/$f", "/x/$d.gba", "/x/$f"}));
  // Markers are case-exact; other "$" texts stay.
  EXPECT_EQ(compilation::launchArguments("$F $D $ $x $", odd), (Args{"$F", "$D", "$", "$x", "$"}));
  // A PogoNES build's folder stands for both markers.
  EXPECT_EQ(compilation::launchArguments("$f $d", compilation::folderTarget("/out/pogo dir")),
            (Args{"/out/pogo dir", "/out/pogo dir"}));
}

// Gives each launch test two existing program files and a starter that records the program and its
// arguments, so the tests can compare starts as plain values.
class LaunchTest : public BuildTest {
 protected:
  RecordingStarter starter;
  fs::path emu = file("bin/emulator", "#!/bin/sh\n");
  fs::path flasher = file("bin/flasher", "#!/bin/sh\n");
  // The base set-up runs first, and these options are then laid on top of it. Each test changes
  // just the ones it is about.
  void SetUp() override {
    BuildTest::SetUp();
    s.programStarter = &starter;
    s.options.tEmu = emu.string();
    s.options.tFlash = flasher.string();
    s.options.tArgu1 = "-rom \"$f\"";
    s.options.tArgu2 = "write $f to the cart from $d";
  }
};

TEST_F(LaunchTest, AfterABuildStartsTheProgramsWhoseOptionIsOnAndWhichExist) {
  const fs::path image = dir / "my out" / "comp.gba";
  struct Case {
    int cEmu, cFlash;
    bool emuThere, flashThere;
    std::vector<RecordingStarter::Start> want;
  };
  const RecordingStarter::Start emuStart{emu, {"-rom", image.string()}};
  // The second template splits into seven arguments. The folder "my out" contains a blank but must
  // arrive as one of them.
  const RecordingStarter::Start flashStart{
      flasher, {"write", image.string(), "to", "the", "cart", "from", (dir / "my out").string()}};
  const std::vector<Case> cases = {
      {1, 1, true, true, {emuStart, flashStart}},  // emulator first
      {1, 0, true, true, {emuStart}},
      {0, 1, true, true, {flashStart}},
      {0, 0, true, true, {}},
      {1, 1, false, true, {flashStart}},  // a missing program is skipped silently
      {1, 1, false, false, {}},
  };
  for (const auto& c : cases) {
    // The starter is shared by all cases, so the starts of the case before must be dropped.
    starter.starts.clear();
    s.options.cEmu = c.cEmu;
    s.options.cFlash = c.cFlash;
    // A missing program is a path that is set but has no file, which is a different case from an
    // empty option.
    s.options.tEmu = (c.emuThere ? emu : dir / "bin" / "gone").string();
    s.options.tFlash = (c.flashThere ? flasher : dir / "bin" / "gone").string();
    compilation::afterBuildLaunch(s, image);
    EXPECT_EQ(starter.starts, c.want) << c.cEmu << c.cFlash << c.emuThere << c.flashThere;
  }
}

// An empty template means no arguments, not no launch: the flasher is still started.
TEST_F(LaunchTest, TemplatesWithoutMarkersPassUnchangedAndAnEmptyOnePassesNothing) {
  s.options.cEmu = s.options.cFlash = 1;
  s.options.tArgu1 = "-fullscreen -scale 2";
  s.options.tArgu2 = "";
  compilation::afterBuildLaunch(s, dir / "comp.gba");
  EXPECT_EQ(starter.starts, (std::vector<RecordingStarter::Start>{
                                {emu, {"-fullscreen", "-scale", "2"}}, {flasher, {}}}));
}

// Runs the whole command: the queued file answers the save dialog, the image is built there, and
// the same path must fill $f in the emulator's arguments.
TEST_F(LaunchTest, TheImageBuildEndsByStartingTheEmulatorOnTheNewImage) {
  s.options.cEmu = 1;
  add(file("game.nes", nesRom()), "Game");
  const fs::path target = dir / "out.gba";
  ScriptedDialogs ui;
  ui.queueFile(target);
  ASSERT_TRUE(compilation::buildCommand(s, ui, request()));
  EXPECT_EQ(starter.starts,
            (std::vector<RecordingStarter::Start>{{emu, {"-rom", target.string()}}}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LaunchTest, QuickRunPassesNoArgumentsOrSaysTheProgramIsMissing) {
  // The argument templates from the set-up stay in place, yet both starts below must have empty
  // argument lists, as there is no image to fill the markers with.
  s.options.cEmu = s.options.cFlash = 0;  // Quick Run does not ask the after-build options
  ScriptedDialogs ui;
  compilation::quickRun(s, ui, compilation::QuickRunProgram::Emulator);
  compilation::quickRun(s, ui, compilation::QuickRunProgram::Flasher);
  EXPECT_EQ(starter.starts, (std::vector<RecordingStarter::Start>{{emu, {}}, {flasher, {}}}));
  EXPECT_TRUE(ui.messages().empty());

  starter.starts.clear();
  // Two ways to be missing: a path with no file behind it, and no path at all. Both make Quick Run
  // unavailable.
  s.options.tEmu = (dir / "nothing").string();
  s.options.tFlash = "";
  EXPECT_FALSE(compilation::quickRunAvailable(s, compilation::QuickRunProgram::Emulator));
  EXPECT_FALSE(compilation::quickRunAvailable(s, compilation::QuickRunProgram::Flasher));
  // Calling it although it is unavailable must start nothing and show one message for each
  // program.
  compilation::quickRun(s, ui, compilation::QuickRunProgram::Emulator);
  compilation::quickRun(s, ui, compilation::QuickRunProgram::Flasher);
  EXPECT_TRUE(starter.starts.empty());
  EXPECT_EQ(ui.messages(),
            (std::vector<std::string>{"Emulation program was not found. You can configure which "
                                      "one is used in the Options window.",
                                      "Flashing program was not found. You can configure which "
                                      "one is used in the Options window."}));
}

}  // namespace
}  // namespace quarvel::test

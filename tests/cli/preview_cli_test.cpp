// quarvel-cli preview on the hand-made test program, as a script runs it.
#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/gba_program.h"
#include "support/nes_program.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Runs the preview command against a generated GBA image inside a temporary home. The members
// depend on their order: home comes first because image and shot are built from its root while the
// fixture is constructed.
class PreviewCommandLine : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path image = test::writeGbaProgram(home.root() / "game.gba");
  fs::path shot = home.root() / "shot.png";

  // Takes the arguments by value so that the command word can be put in front of the caller's
  // list. Both environment variables point below the temporary home, so a developer's own settings
  // cannot change a result.
  test::CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "preview");
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
};

TEST_F(PreviewCommandLine, WritesTheLastFrameAndCountsItsColours) {
  const auto r = run({image.string(), "-o", shot.string(), "--frames", "60"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");  // the blue and the green half
  const Bytes png = ReadWholeFile(shot);
  // These eight bytes are the PNG signature. Checking them shows that a picture was encoded, which
  // the exit status alone would not prove.
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_NE(r.err.find("240x160 after 60 frames"), std::string::npos) << r.err;
}

// Compares three pictures taken after the same 40 frames, so that the key press is the one thing
// that differs. In a@10+30 the press begins at frame 10 and lasts 30 frames, which reaches 10 + 30
// = 40, the end of the run; a@2 gives no length and is over long before that.
TEST_F(PreviewCommandLine, PressedKeysReachTheProgramAtTheirFrames) {
  // Held over the last frames, A shows in the picture; released before them, it does not.
  const auto held =
      run({image.string(), "-o", shot.string(), "--frames", "40", "--press", "a@10+30"});
  ASSERT_EQ(held.status, 0) << held.err;
  // Must be read before the next run, which writes its picture to the same path.
  const Bytes withA = ReadWholeFile(shot);
  const auto released =
      run({image.string(), "-o", shot.string(), "--frames", "40", "--press", "a@2"});
  ASSERT_EQ(released.status, 0) << released.err;
  const auto none =
      run({image.string(), "-o", (home.root() / "none.png").string(), "--frames", "40"});
  EXPECT_NE(withA, ReadWholeFile(shot));
  // The released press has to leave no trace at all: the file is byte for byte the one made
  // without any press.
  EXPECT_EQ(ReadWholeFile(shot), ReadWholeFile(home.root() / "none.png"));
}

TEST_F(PreviewCommandLine, ASingleColourFrameFailsAndTheSaveStaysAsItWas) {
  // The false argument gives the variant of the program whose screen stays in one colour; the
  // fixture's own image draws two.
  const fs::path idle = test::writeGbaProgram(home.root() / "idle.gba", false);
  const fs::path save = home.root() / "idle.sav";
  // 65536 bytes of FF, so that any byte stored into the save would show in the comparison at the
  // end.
  const std::string blank(65536, '\xFF');
  test::writeFile(save, blank);
  const auto r = run({idle.string(), "-o", shot.string(), "--frames", "10"});
  EXPECT_EQ(r.status, 1);
  // The count is still printed when the command fails, so a script can read it next to status 1.
  EXPECT_EQ(r.out, "1\n");
  EXPECT_NE(r.err.find("single colour"), std::string::npos) << r.err;
  // Start makes the drawing program store into its SRAM; the file named stays unchanged.
  const auto stored = run({image.string(), "-o", shot.string(), "--frames", "200", "--save",
                           save.string(), "--press", "start@5+20"});
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(ReadWholeFile(save), blank);
}

// Each case is matched by a part of its message, so that a refusal for some other reason does not
// pass. The a@400 case gives no --frames and therefore depends on the default run being too short
// to reach frame 400.
TEST_F(PreviewCommandLine, RefusesBadArgumentsAndNeverOverwritesAnImage) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{image.string(), "-o", shot.string(), "--press", "jump@3"}, "unknown key"},
      {{image.string(), "-o", shot.string(), "--press", "a@x"}, "not a whole number"},
      // A press that would start after the last frame run would do nothing unseen.
      {{image.string(), "-o", shot.string(), "--press", "a@400"}, "after the last frame"},
      {{(home.root() / "missing.gba").string(), "-o", shot.string()}, "cannot find the image"},
      {{image.string(), "-o", shot.string(), "--save", "missing.sav"}, "cannot find the save"},
      {{image.string(), "-o", image.string()}, "not a PNG picture"},
  };
  // Kept because the last case names the image itself as the output; the comparison after the loop
  // proves that it survived.
  const Bytes before = ReadWholeFile(image);
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_NE(r.status, 0) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadWholeFile(image), before);
  // Five of the cases name this path as their output, so its absence shows that they were refused
  // before a picture was written.
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// --start N moves the real PocketNES's menu to entry N and starts it: the screen
// is then the one that ROM shows when it is alone in an image, where it starts
// by itself.
TEST_F(PreviewCommandLine, StartsTheEntryOfTheMenuItIsGiven) {
  const fs::path emulator = test::realPocketNes();
  // The emulator image is not generated by the test, so a machine without it skips here;
  // GTEST_SKIP returns from the test body.
  if (!fs::exists(emulator))
    GTEST_SKIP() << "the PocketNES 9.99 image is not at " << emulator.string();
  const fs::path dir = home.root() / "work";
  std::vector<std::string> roms;
  // std::to_string writes decimal, so the files are rom22.nes, rom42.nes and rom18.nes. The
  // different colours make it visible which entry was started.
  for (const uint8_t colour : {0x16, 0x2A, 0x12}) {
    roms.push_back((dir / ("rom" + std::to_string(colour) + ".nes")).string());
    test::writeFile(roms.back(), test::colourRom(colour));
  }
  // Calls runCli directly because the fixture's run would put preview before build. ASSERT_EQ
  // needs a function that returns void, so the lambda returns nothing, and a failure there leaves
  // the lambda alone.
  auto build = [&](const fs::path& out, std::vector<std::string> files) {
    std::vector<std::string> args{"build", "-e", emulator.string(), "-o", out.string()};
    args.insert(args.end(), files.begin(), files.end());
    const auto r = test::runCli(args, {{"QUARVEL_HOME", home.programDir().string()},
                                       {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
    ASSERT_EQ(r.status, 0) << r.err;
  };
  build(dir / "three.gba", roms);
  // Menu entries count from 1 while the vector counts from 0, so roms[1] is the ROM that --start 2
  // selects.
  build(dir / "second.gba", {roms[1]});
  const auto started =
      run({(dir / "three.gba").string(), "-o", (dir / "started.png").string(), "--start", "2"});
  EXPECT_NE(started.err.find("after 336 frames"), std::string::npos) << started.err;
  // Uses the 336 frames that the started run reported, so that both pictures are taken after the
  // same number of frames.
  run({(dir / "second.gba").string(), "-o", (dir / "alone.png").string(), "--frames", "336"});
  EXPECT_EQ(ReadWholeFile(dir / "started.png"), ReadWholeFile(dir / "alone.png"));
  // Two empty results would also compare equal; this rules that out.
  EXPECT_NE(ReadWholeFile(dir / "started.png"), Bytes());

  // Entry 4 is one past the three in the menu. It ends with status 2, not the 1 of a single-colour
  // frame.
  const auto beyond =
      run({(dir / "three.gba").string(), "-o", (dir / "beyond.png").string(), "--start", "4"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("lists 3 entries"), std::string::npos) << beyond.err;
}

}  // namespace
}  // namespace quarvel

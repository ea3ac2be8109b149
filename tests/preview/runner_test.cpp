// The mGBA runner on the hand-made test programs: frames, keys, reset, sound,
// and the save file that stays untouched unless the run's save is kept.
#include <gtest/gtest.h>

#include <vector>

#include "core/files.h"
#include "preview/mgba/runner_mgba.h"
#include "preview/pacer.h"
#include "preview/save_copy.h"
#include "support/fixtures.h"
#include "support/gba_program.h"

namespace quarvel::preview {
namespace {
namespace fs = std::filesystem;

class MgbaRunnerTest : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path image = test::writeGbaProgram(home.root() / "game.gba");
  fs::path save = saveFileFor(image);

  static void hold(Runner& r, KeyWord keys, int frames) {
    for (int i = 0; i < frames; ++i) r.runFrame(keys);
  }
};

TEST_F(MgbaRunnerTest, EachFrameShowsTheKeysHeld) {
  auto run = openMgbaRunner(image, save);
  const KeyWord cases[] = {
      0,         keyBit(A),
      keyBit(B), keyBit(Up) | keyBit(Right),
      keyBit(L), static_cast<KeyWord>(keyBit(Select) | keyBit(Down) | keyBit(R)),
      0};
  for (const KeyWord keys : cases) {
    // The program redraws the screen every four frames or so, reading the keys before each.
    hold(*run, keys, 12);
    const Frame& f = run->frame();
    ASSERT_EQ(f.pixels.size(), 240u * 160u);
    // Opaque words, as the window paints them.
    EXPECT_EQ(f.pixels.front() >> 24, 0xFFu);
    EXPECT_EQ(f.pixels.back() >> 24, 0xFFu);
    EXPECT_EQ(f.pixel(0, 0), test::upperColour(keys)) << "keys " << keys;
    EXPECT_EQ(f.pixel(239, 79), test::upperColour(keys)) << "keys " << keys;
    EXPECT_EQ(f.pixel(0, 80), test::lowerColour());
    EXPECT_EQ(f.pixel(239, 159), test::lowerColour());
  }
  EXPECT_EQ(run->framesRun(), 7 * 12);
}

TEST_F(MgbaRunnerTest, ResetStartsAgainFromPowerOn) {
  auto run = openMgbaRunner(image, save);
  hold(*run, keyBit(A), 5);
  run->reset();
  EXPECT_EQ(run->framesRun(), 0);
  hold(*run, 0, 12);
  EXPECT_EQ(run->frame().pixel(10, 10), test::upperColour(0));
}

TEST_F(MgbaRunnerTest, TheUsersSaveFileChangesOnlyWhenKept) {
  const std::string blank(65536, '\xFF');
  test::writeFile(save, blank);
  {
    auto run = openMgbaRunner(image, save);
    hold(*run, keyBit(Start), 10);
    hold(*run, 0, 120);  // long enough for the core to write its file back
  }
  EXPECT_EQ(ReadWholeFile(save), blank) << "a run without Keep save wrote the save file";

  auto run = openMgbaRunner(image, save);
  hold(*run, keyBit(Start), 10);
  run->keepSave();
  const Bytes kept = ReadWholeFile(save);
  ASSERT_EQ(kept.size(), 65536u);
  EXPECT_EQ(kept[test::kStoredAt], test::kStoredByte);
  // The full 64 KiB of SRAM: the upper half does not mirror into the lower one.
  EXPECT_EQ(kept[test::kStoredAt - 0x8000], '\xFF');
  EXPECT_EQ(kept.substr(0, test::kStoredAt), blank.substr(0, test::kStoredAt));
}

TEST_F(MgbaRunnerTest, ARunStartsFromTheSaveAndMakesNoneUnlessKept) {
  {
    auto run = openMgbaRunner(image, save);
    hold(*run, keyBit(Start), 10);
    hold(*run, 0, 120);
  }
  EXPECT_FALSE(fs::exists(save));
  {
    auto run = openMgbaRunner(image, save);
    hold(*run, keyBit(Start), 10);
    run->keepSave();
  }
  ASSERT_TRUE(fs::exists(save));
  // The kept save is what the next run starts from; keeping it again changes nothing.
  const Bytes first = ReadWholeFile(save);
  auto run = openMgbaRunner(image, save);
  hold(*run, 0, 5);
  run->keepSave();
  EXPECT_EQ(ReadWholeFile(save), first);
}

// Left and right of the sound of `frames` frames, each taken as soon as it is run.
struct Sound {
  size_t frames = 0;
  bool leftHeard = false, rightHeard = false;
};
Sound takeEachFrame(Runner& r, int frames) {
  Sound got;
  std::vector<int16_t> stereo(2 * kAudioBacklog);
  for (int i = 0; i < frames; ++i) {
    r.runFrame(0);
    const size_t n = r.takeAudio(stereo.data(), kAudioBacklog);
    got.frames += n;
    for (size_t k = 0; k < 2 * n; ++k) (k % 2 ? got.rightHeard : got.leftHeard) |= stereo[k] != 0;
  }
  return got;
}

TEST_F(MgbaRunnerTest, EachFrameMakesItsShareOfSoundAtTheRateAsked) {
  struct Case {
    bool tone;
    int rate;
  };
  for (const Case c : {Case{true, kDefaultAudioRate}, Case{true, 32768}, Case{false, 44100}}) {
    test::writeFile(image, c.tone ? test::gbaToneProgram() : test::gbaProgram(false));
    auto run = openMgbaRunner(image, save);
    EXPECT_EQ(run->audioRate(), kDefaultAudioRate);
    run->setAudioRate(c.rate);
    EXPECT_EQ(run->audioRate(), c.rate);
    constexpr int kFrames = 120;
    const Sound got = takeEachFrame(*run, kFrames);
    // Within two frames' share: the first frame after power-on is short.
    const double perFrame = c.rate / kGbaFramesPerSecond;
    EXPECT_NEAR(static_cast<double>(got.frames), kFrames * perFrame, 2 * perFrame) << c.rate;
    EXPECT_EQ(got.leftHeard, c.tone) << c.rate;
    EXPECT_EQ(got.rightHeard, c.tone) << c.rate;
  }
}

TEST_F(MgbaRunnerTest, SoundNotTakenStaysWithinTheBacklog) {
  test::writeFile(image, test::gbaToneProgram());
  auto run = openMgbaRunner(image, save);
  std::vector<int16_t> stereo(2 * 4 * kAudioBacklog);
  const auto takeAll = [&] { return run->takeAudio(stereo.data(), 4 * kAudioBacklog); };
  hold(*run, 0, 600);  // ten seconds of sound
  const size_t waiting = takeAll();
  EXPECT_GE(waiting, kAudioBacklog);
  EXPECT_LE(waiting, kAudioBacklog + 64);
  // Taken, the backlog is gone: the next frame brings its own share only.
  run->runFrame(0);
  EXPECT_NEAR(static_cast<double>(takeAll()), kDefaultAudioRate / kGbaFramesPerSecond, 16);
  // A new rate drops what waits at the old one.
  hold(*run, 0, 3);
  run->setAudioRate(44100);
  EXPECT_EQ(takeAll(), 0u);
  EXPECT_THROW(run->setAudioRate(0), PreviewError);
}

// The window asks about keeping the save only when the game stored something.
TEST_F(MgbaRunnerTest, TellsWhetherTheGameStoredAnything) {
  for (const bool saveFileThere : {false, true}) {
    SCOPED_TRACE(saveFileThere ? "a blank save file" : "no save file");
    if (saveFileThere) test::writeFile(save, std::string(32768, '\xFF'));
    auto run = openMgbaRunner(image, save);
    hold(*run, 0, 30);
    EXPECT_FALSE(run->saveChanged()) << "the program stores only while Start is held";
    hold(*run, keyBit(Start), 10);
    EXPECT_TRUE(run->saveChanged());
    // Kept, the file holds what the run holds.
    run->keepSave();
    EXPECT_FALSE(run->saveChanged());
    fs::remove(save);
  }
}

TEST(SaveDiffers, ReadsMemoryPastTheShorterAsErased) {
  const struct {
    std::string before, after;
    bool differs;
  } cases[] = {
      {"", "", false},
      {"", std::string(65536, '\xFF'), false},  // no file, nothing stored
      {std::string(32768, '\xFF'), std::string(65536, '\xFF'), false},
      {"", std::string(100, '\xFF') + "Q", true},
      {"AB", "AB\xFF\xFF", false},
      {"AB", "AC\xFF\xFF", true},
      {std::string("AB\0", 3), "AB", true},  // the shorter ends where the longer holds a 00
      {"AB\xFF", "AB", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveCopy::saveDiffers(c.before, c.after), c.differs)
        << c.before.size() << " against " << c.after.size();
}

TEST_F(MgbaRunnerTest, RefusesWhatIsNoGbaImage) {
  EXPECT_THROW(openMgbaRunner(home.root() / "missing.gba", save), PreviewError);
  const fs::path text = home.root() / "notes.gba";
  test::writeFile(text, std::string(1024, 'x'));
  EXPECT_THROW(openMgbaRunner(text, save), PreviewError);
  EXPECT_FALSE(fs::exists(save));
}

TEST_F(MgbaRunnerTest, NoiseBehindAValidStartRunsWithoutHarm) {
  // Seed 3 crashed the core when it was given the image in memory.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const fs::path noise = home.root() / ("noise" + std::to_string(seed) + ".gba");
    test::writeFile(noise, test::noiseImage(seed));
    auto run = openMgbaRunner(noise, saveFileFor(noise));
    hold(*run, keyBit(Start), 30);
    EXPECT_EQ(run->frame().pixels.size(), 240u * 160u) << seed;
  }
}

TEST(SaveCopy, WorksOnATemporaryCopyThatGoesWithIt) {
  test::TempHome home;
  const fs::path user = home.root() / "game.sav";
  test::writeFile(user, "old");
  fs::path temp;
  {
    SaveCopy copy(user);
    temp = copy.temporary();
    EXPECT_NE(temp.parent_path(), user.parent_path());
    EXPECT_EQ(ReadWholeFile(temp), "old");
    test::writeFile(temp, "changed");
    EXPECT_EQ(ReadWholeFile(user), "old");
    copy.keep("kept");
    EXPECT_EQ(ReadWholeFile(user), "kept");
  }
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace quarvel::preview

// The preview's sound, offscreen: silent without a word where there is no
// audio device, "Mute" (M) and the volume kept in "Selvane.ini", and an output
// that hears the frames run at the GBA's speed and none run fast.
#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include "preview/key_map.h"
#include "preview/pacer.h"
#include "support/gba_program.h"
#include "ui/FrmPreview.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// What an output was given.
struct Heard {
  size_t frames = 0;
  bool tone = false;  // a sample that is not silence
  float volume = -1;
};

class RecordingOutput : public ui::SoundOutput {
 public:
  RecordingOutput(Heard& heard, int rate) : heard_(heard), rate_(rate) {}
  int rate() const override { return rate_; }
  void write(const int16_t* stereo, size_t frames) override {
    heard_.frames += frames;
    for (size_t i = 0; i < 2 * frames; ++i) heard_.tone |= stereo[i] != 0;
  }
  void setVolume(float volume) override { heard_.volume = volume; }

 private:
  Heard& heard_;
  int rate_;
};

class PreviewSoundTest : public WindowTest {
 protected:
  void SetUp() override {
    startQuietly();
    writeFile(image, gbaToneProgram());
  }
  ui::FrmPreview* open() {
    auto* w = ui::FrmPreview::showImage(*session, dialogs, image, window.get());
    if (w) QApplication::setActiveWindow(w);
    return w;
  }
  static void closeWindow(ui::FrmPreview* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QWidget* screen(ui::FrmPreview* w) { return w->findChild<QWidget*>("picScreen"); }
  static QCheckBox* mute(ui::FrmPreview* w) { return w->findChild<QCheckBox*>("chkMute"); }
  static QSlider* volume(ui::FrmPreview* w) { return w->findChild<QSlider*>("sldVolume"); }
  std::string stored(const char* key) const {
    return ReadINI(session->paths.selvaneIni(), preview::kPreviewSection, key);
  }
  std::filesystem::path image = home.root() / "games" / "tone.gba";
};

TEST_F(PreviewSoundTest, WithoutAnAudioDeviceThePreviewRunsSilentWithoutAWord) {
  auto* w = open();
  ASSERT_TRUE(w);
  QTRY_VERIFY_WITH_TIMEOUT(w->runner().framesRun() > 30, 5000);
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  // The module loaded; it is silent only for want of a device (a machine with
  // one plays, and has no reason to give).
  const std::string why = w->sound().silentBecause();
  EXPECT_TRUE(why.empty() || why == "no audio output device") << why;
  EXPECT_TRUE(volume(w)->toolTip().contains(QString::fromStdString(why)));
  closeWindow(w);
}

TEST_F(PreviewSoundTest, MuteAndVolumeAreKeptForTheNextWindow) {
  auto* w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(mute(w) && volume(w));
  EXPECT_FALSE(mute(w)->isChecked());
  EXPECT_EQ(volume(w)->value(), 100);
  EXPECT_EQ(mute(w)->toolTip(), QStringLiteral("Mute (M)"));
  QTest::keyClick(screen(w), Qt::Key_M);
  EXPECT_TRUE(mute(w)->isChecked());
  QTest::keyClick(volume(w), Qt::Key_PageDown);
  EXPECT_EQ(stored("mute"), "1");
  EXPECT_EQ(stored("volume"), "90");
  closeWindow(w);

  w = open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(mute(w)->isChecked());
  EXPECT_EQ(volume(w)->value(), 90);
  QTest::keyClick(screen(w), Qt::Key_M);
  EXPECT_FALSE(mute(w)->isChecked());
  EXPECT_EQ(stored("mute"), "0");
  closeWindow(w);

  // M given to a GBA button is the game's on the screen: it presses the button.
  preview::KeyMap::load(session->paths.selvaneIni())
      .assign(preview::A, "M", session->paths.selvaneIni());
  w = open();
  ASSERT_TRUE(w);
  QTest::keyPress(screen(w), Qt::Key_M);
  EXPECT_EQ(w->heldKeys(), preview::keyBit(preview::A));
  EXPECT_FALSE(mute(w)->isChecked());
  QTest::keyRelease(screen(w), Qt::Key_M);
  closeWindow(w);
}

TEST_F(PreviewSoundTest, TheOutputHearsTheFramesRunAtTheGbasSpeedOnly) {
  WriteINI(session->paths.selvaneIni(), preview::kPreviewSection, "volume", "80");
  auto* w = open();
  ASSERT_TRUE(w);
  Heard heard;
  constexpr int kRate = 32000;  // a device that does not take the emulator's rate
  w->setSoundOutput(std::make_unique<RecordingOutput>(heard, kRate));
  EXPECT_EQ(w->runner().audioRate(), kRate);
  EXPECT_FLOAT_EQ(heard.volume, 0.8f);
  const double share = kRate / preview::kGbaFramesPerSecond;  // per frame
  const auto frames = [w] { return w->runner().framesRun(); };

  // At the GBA's speed: each frame's share of the game's tone.
  long long from = frames();
  QTRY_VERIFY_WITH_TIMEOUT(frames() >= from + 60, 5000);
  EXPECT_TRUE(heard.tone);
  EXPECT_NEAR(static_cast<double>(heard.frames), (frames() - from) * share, 2 * share);

  // Tab held: fast, and nothing heard; let go, heard again.
  QTest::keyPress(screen(w), Qt::Key_Tab);
  ASSERT_TRUE(w->fastForward());
  size_t before = heard.frames;
  from = frames();
  QTRY_VERIFY_WITH_TIMEOUT(frames() >= from + 300, 5000);
  EXPECT_EQ(heard.frames, before);
  QTest::keyRelease(screen(w), Qt::Key_Tab);
  QTRY_VERIFY_WITH_TIMEOUT(heard.frames > before, 5000);

  // Muted: nothing heard at any speed.
  QTest::keyClick(screen(w), Qt::Key_M);
  before = heard.frames;
  from = frames();
  QTRY_VERIFY_WITH_TIMEOUT(frames() >= from + 30, 5000);
  EXPECT_EQ(heard.frames, before);
  QTest::keyClick(screen(w), Qt::Key_M);

  // The presses of "Preview this ROM" run fast: only the frames after them are heard.
  before = heard.frames;
  const long long planEnd = frames() + 400;
  w->playPresses({{preview::Down, planEnd - 6, 6}});
  QTRY_VERIFY_WITH_TIMEOUT(frames() >= planEnd + 10, 5000);
  EXPECT_LE(static_cast<double>(heard.frames - before), (frames() - planEnd + 2) * share);

  volume(w)->setValue(50);
  EXPECT_FLOAT_EQ(heard.volume, 0.5f);
  closeWindow(w);
}

}  // namespace
}  // namespace quarvel::test

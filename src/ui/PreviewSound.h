// The preview's sound: the window's "Mute" box and volume slider, and what
// they let through to the sound module's output. Without the module or an
// audio device the preview plays silent, and says why only in a tooltip.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "preview/runner.h"
#include "ui/SoundOutput.h"

namespace quarvel::ui {

// The output of the sound module at `rate` (loading the module on first use),
// or null with the reason in `whyNot`.
std::unique_ptr<SoundOutput> openSoundOutput(int rate, std::string& whyNot);

class PreviewSound {
 public:
  // Builds the controls as children of `window`, as "Selvane.ini" last left them.
  PreviewSound(QWidget* window, std::filesystem::path selvaneIni);
  ~PreviewSound();

  // Plays the run's sound on the sound module's output, when there is one.
  void open(preview::Runner& run);
  // Plays it on `output` instead (none: silent, for the reason given); the
  // run's sound follows the output's rate.
  void setOutput(std::unique_ptr<SoundOutput> output, preview::Runner& run,
                 std::string whyNot = "no sound output");
  // Takes the sound of the frames run since the last call: played when
  // `audible` and not muted, dropped otherwise, so none waits for later.
  void feed(preview::Runner& run, bool audible);
  void toggleMute() { chkMute->toggle(); }

  bool muted() const { return chkMute->isChecked(); }
  QCheckBox* muteBox() const { return chkMute; }
  QSlider* volumeSlider() const { return sldVolume; }
  QLabel* volumeCaption() const { return lblVolume; }
  // Why there is no sound ("" when there is an output).
  const std::string& silentBecause() const { return whyNot_; }

 private:
  void storeVolume() const;
  void showState();

  std::filesystem::path ini_;
  std::unique_ptr<SoundOutput> out_;
  std::string whyNot_;
  std::vector<int16_t> buffer_;
  QCheckBox* chkMute = nullptr;  // "Mute"
  QLabel* lblVolume = nullptr;   // "Volume"
  QSlider* sldVolume = nullptr;  // 0 to 100
};

}  // namespace quarvel::ui

/*
 * Loads the sound module on demand, ties the mute box and volume slider to the settings file, and
 * moves the run's audio to the output. open() finds a device and passes it to setOutput(), which
 * matches the run's rate to it and empties the backlog; feed() then has to be called repeatedly to
 * drain what the run makes. The slider's value is the one volume setting, so it holds even while
 * no output exists.
 */
#include "ui/PreviewSound.h"

#include "core/bytes.h"
#include "core/ini.h"
#include "core/program_module.h"
#include "preview/key_map.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

namespace {

constexpr int kFullVolume = 100;

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(int rate, std::string& whyNot) {
  // Looked up once; a module that cannot be loaded is not tried again.
  static std::string loadFailure;
  // The static initialiser runs once, so a failure is remembered too: later calls return null with
  // the first reason.
  static const SoundModuleEntry entry = []() -> SoundModuleEntry {
    try {
      return reinterpret_cast<SoundModuleEntry>(
          programModuleEntry("the sound module", kSoundModuleName, kSoundModuleEntry));
    } catch (const ModuleError& e) {
      loadFailure = e.what();
      return nullptr;
    }
  }();
  if (!entry) {
    whyNot = loadFailure;
    return nullptr;
  }
  return std::unique_ptr<SoundOutput>(entry(rate, &whyNot));
}

// The buffer has two samples for each frame that one takeAudio call may return. Stored values are
// set before the signals are connected, so building the controls writes nothing back.
PreviewSound::PreviewSound(QWidget* window, std::filesystem::path selvaneIni)
    : ini_(std::move(selvaneIni)), buffer_(2 * preview::kAudioBacklog) {
  chkMute = withText<QCheckBox>(window, "chkMute", QStringLiteral("Mute"));
  chkMute->setChecked(ReadINI(ini_, preview::kPreviewSection, "mute") == "1");
  sldVolume = named<QSlider>(window, "sldVolume");
  sldVolume->setOrientation(Qt::Horizontal);
  sldVolume->setRange(0, kFullVolume);
  sldVolume->setPageStep(10);
  sldVolume->setFixedWidth(designLength(80));
  long long stored = kFullVolume;
  // Text that is no number or lies out of range gives full volume instead of the nearest limit:
  // "-5" becomes 100, not 0.
  if (!parseInt(ReadINI(ini_, preview::kPreviewSection, "volume"), stored) || stored < 0 ||
      stored > kFullVolume)
    stored = kFullVolume;
  sldVolume->setValue(static_cast<int>(stored));
  lblVolume = withText<QLabel>(window, "lblVolume", QStringLiteral("&Volume"));
  lblVolume->setBuddy(sldVolume);
  showState();

  QObject::connect(chkMute, &QCheckBox::toggled, chkMute, [this](bool on) {
    WriteINI(ini_, preview::kPreviewSection, "mute", on ? "1" : "0");
    showState();
  });
  QObject::connect(sldVolume, &QSlider::valueChanged, sldVolume, [this](int value) {
    if (out_) out_->setVolume(static_cast<float>(value) / kFullVolume);
    showState();
    // A drag is stored once, when it ends; a key's step at once.
    if (!sldVolume->isSliderDown()) storeVolume();
  });
  QObject::connect(sldVolume, &QSlider::sliderReleased, sldVolume, [this] { storeVolume(); });
}

PreviewSound::~PreviewSound() = default;

void PreviewSound::open(preview::Runner& run) {
  std::string whyNot;
  auto out = openSoundOutput(run.audioRate(), whyNot);
  setOutput(std::move(out), run, whyNot.empty() ? "no audio output device" : whyNot);
}

void PreviewSound::setOutput(std::unique_ptr<SoundOutput> output, preview::Runner& run,
                             std::string whyNot) {
  out_ = std::move(output);
  whyNot_ = out_ ? std::string() : std::move(whyNot);
  if (out_) {
    try {
      // If the run refuses the device's rate, the output is dropped and the preview goes on
      // silent, with the error as the reason.
      if (out_->rate() != run.audioRate()) run.setAudioRate(out_->rate());
      out_->setVolume(static_cast<float>(sldVolume->value()) / kFullVolume);
    } catch (const preview::PreviewError& e) {
      out_.reset();
      whyNot_ = e.what();
    }
  }
  // Nothing made before now is played late.
  while (run.takeAudio(buffer_.data(), preview::kAudioBacklog) > 0) {
  }
  showState();
}

void PreviewSound::feed(preview::Runner& run, bool audible) {
  // Without a device nothing is ever heard: the core keeps no more than its
  // short backlog, so there is nothing to take.
  if (!out_) return;
  // Muting only skips the write; the loop still empties the backlog, so unmuting starts with
  // current sound.
  const bool play = audible && !muted();
  size_t frames = 0;
  while ((frames = run.takeAudio(buffer_.data(), preview::kAudioBacklog)) > 0)
    if (play) out_->write(buffer_.data(), frames);
}

void PreviewSound::storeVolume() const {
  WriteINI(ini_, preview::kPreviewSection, "volume", std::to_string(sldVolume->value()));
}

void PreviewSound::showState() {
  // With the slider at 80 this reads "80%": only %1 is replaced, and the last percent sign stays.
  QString tip = QStringLiteral("Volume of the game's sound: %1%").arg(sldVolume->value());
  if (!whyNot_.empty())
    tip += QStringLiteral(" (silent here: ") + QString::fromStdString(whyNot_) + QLatin1Char(')');
  sldVolume->setToolTip(tip);
  lblVolume->setToolTip(tip);
}

}  // namespace quarvel::ui

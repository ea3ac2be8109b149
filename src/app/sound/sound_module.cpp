// The preview's sound on the desktop's default audio device through Qt
// Multimedia, in a module of its own (libquarvel-sound.so): the program opens
// it only when a preview opens, so that starting it costs none of Qt
// Multimedia and the sound server's libraries.
#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <memory>

#include "ui/SoundOutput.h"

namespace {

// The most sound the device's queue holds: what a late frame can draw on, and
// the most the sound trails the picture. The sound server starts playing (and
// starts again after running dry, as after a pause) once the queue is full,
// so the sound keeps that margin.
constexpr int kQueueMicros = 80'000;
constexpr qint64 kFrameBytes = 4;  // two 16-bit samples

class SinkOutput final : public quarvel::ui::SoundOutput {
 public:
  SinkOutput(const QAudioDevice& device, const QAudioFormat& format)
      : sink_(new QAudioSink(device, format)), rate_(format.sampleRate()) {
    sink_->setBufferSize(format.bytesForDuration(kQueueMicros));
    // Push mode: written to as the frames are run, on the window's thread.
    io_ = sink_->start();
  }
  ~SinkOutput() override {
    // Qt's PulseAudio sink runs the pending events while it is destroyed; in
    // the preview's destructor that could delete the window a second time, so
    // the sink goes only when the event loop is back.
    sink_->stop();
    sink_->deleteLater();
  }
  SinkOutput(const SinkOutput&) = delete;
  SinkOutput& operator=(const SinkOutput&) = delete;

  bool playing() const { return io_ && sink_->error() == QAudio::NoError; }
  int rate() const override { return rate_; }

  void write(const int16_t* stereo, size_t frames) override {
    if (!io_) return;
    // The device takes what fits; the rest is dropped, not queued.
    const qint64 bytes = std::min(static_cast<qint64>(frames) * kFrameBytes, sink_->bytesFree()) /
                         kFrameBytes * kFrameBytes;
    if (bytes > 0) io_->write(reinterpret_cast<const char*>(stereo), bytes);
  }

  void setVolume(float volume) override {
    // The slider moves evenly through loudness, as ears hear it.
    sink_->setVolume(QAudio::convertVolume(
        std::clamp(volume, 0.0f, 1.0f), QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
  }

 private:
  QAudioSink* sink_;
  QIODevice* io_ = nullptr;
  int rate_;
};

QAudioFormat stereo16(int rate) {
  QAudioFormat f;
  f.setSampleRate(rate);
  f.setChannelCount(2);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) quarvel::ui::SoundOutput* quarvel_sound_open(
    int rate, std::string* whyNot) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    *whyNot = "no audio output device";
    return nullptr;
  }
  // The rate asked for, else the device's own: the emulator resamples to either.
  QAudioFormat format = stereo16(rate);
  if (!device.isFormatSupported(format)) format = stereo16(device.preferredFormat().sampleRate());
  if (!device.isFormatSupported(format)) {
    *whyNot = device.description().toStdString() + " does not play 16-bit stereo";
    return nullptr;
  }
  auto out = std::make_unique<SinkOutput>(device, format);
  if (!out->playing()) {
    *whyNot = device.description().toStdString() + " cannot be opened";
    return nullptr;
  }
  return out.release();
}

// Where the preview's sound goes: the output the sound module implements.
// Qt Multimedia lives in that module (libquarvel-sound.so), opened the first
// time a preview opens, so that the program starts without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::ui {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // The rate it plays at, in frames per second; what is written must be at it.
  virtual int rate() const = 0;
  // Queues interleaved stereo frames (left, right, left...) after those queued
  // before. The queue is short; what does not fit is dropped, so a writer that
  // runs ahead of the device never makes the delay grow.
  virtual void write(const int16_t* stereo, size_t frames) = 0;
  // 0 (silent) to 1 (the sound as mixed), as the slider reads.
  virtual void setVolume(float volume) = 0;
};

inline constexpr const char* kSoundModuleName = "libquarvel-sound.so";
inline constexpr const char* kSoundModuleEntry = "quarvel_sound_open";
// The module's entry: an output on the desktop's default device at `rate`, or
// at the device's own rate when it does not take that one; null, with the
// reason in `whyNot`, when there is no device to play on. Delete with delete.
using SoundModuleEntry = SoundOutput* (*)(int rate, std::string* whyNot);

}  // namespace quarvel::ui

// A GBA emulator run for previewing an image: whole frames, the keys held in
// each, the screen as RGB pixels, the sound as 16-bit stereo. A run never
// writes the user's save file: the emulator works on a temporary copy, which
// only keepSave() puts back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "preview/frame.h"
#include "preview/keys.h"

namespace quarvel::preview {

// An image that cannot be run; what() is the one-line reason.
struct PreviewError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Runner {
 public:
  virtual ~Runner() = default;
  // Runs the emulator up to the end of the next frame with `keys` held.
  virtual void runFrame(KeyWord keys) = 0;
  // The screen as the last frame left it.
  virtual const Frame& frame() const = 0;
  // Frames run since the image was loaded or last reset.
  virtual long long framesRun() const = 0;
  // Starts the image again from power-on; the save data of this run stays.
  virtual void reset() = 0;
  // The save file this run started from and keepSave() writes.
  virtual const std::filesystem::path& savePath() const = 0;
  // Writes the run's save data over savePath() (through a temporary file, so a
  // failure leaves the old file as it was); throws FileError.
  virtual void keepSave() = 0;
  // Whether the game has stored anything: the run's save data differs from
  // what savePath() held when the run began, or was last kept.
  virtual bool saveChanged() const = 0;

  // The rate, in frames per second, of the sound takeAudio() gives: the core
  // mixes at its own clock and resamples to this (kDefaultAudioRate at first).
  virtual int audioRate() const = 0;
  // Sound from now on at `hz`, 8000 to 192000 (else PreviewError); what was
  // not yet taken is dropped.
  virtual void setAudioRate(int hz) = 0;
  // Moves up to `maxFrames` frames of the sound the frames run so far made
  // into `stereo` (left, right, left...); returns the frames moved. At most
  // about kAudioBacklog frames wait to be taken; the core drops the rest, so
  // a run whose sound is never taken (quarvel-cli's) holds no more.
  virtual size_t takeAudio(int16_t* stereo, size_t maxFrames) = 0;
};

inline constexpr int kDefaultAudioRate = 48000;
// About 85 ms at 48 kHz: more than the sound of the four frames a window
// runs at most in one go.
inline constexpr size_t kAudioBacklog = 4096;

// "<image>.sav", the name flash carts and emulators give an image's save file.
std::filesystem::path saveFileFor(const std::filesystem::path& image);

// The GBA images a cartridge can hold: up to 32 MiB.
inline constexpr long long kMaxImageLength = 32LL << 20;

// The signature of the function that opens a run (openMgbaRunner, and the entry
// of the module quarvel-cli loads): the image, and the save file to start from
// (used when it exists) and to keep into. Throws PreviewError or FileError.
using OpenRunnerFunction = std::unique_ptr<Runner> (*)(const std::filesystem::path& image,
                                                       const std::filesystem::path& save);

}  // namespace quarvel::preview

// Steady frame pacing for the preview window. Frames fall due at fixed times
// counted from a start, so a timer that fires late is made good by running the
// missed frames, and the average rate stays the GBA's whatever the timer's grain.
#pragma once

#include <cstdint>

namespace quarvel::preview {

// The GBA draws a frame every 280896 cycles of its 16.78 MHz clock: 59.73 per second.
inline constexpr double kGbaFrameNanos = 280896.0 * 1e9 / 16777216.0;
inline constexpr double kGbaFramesPerSecond = 16777216.0 / 280896.0;

class FramePacer {
 public:
  // At most `maxCatchUp` frames are run at once; a longer stall (a modal dialog,
  // a suspended machine) drops the backlog rather than racing through it.
  explicit FramePacer(double frameNanos = kGbaFrameNanos, int maxCatchUp = 4)
      : frameNanos_(frameNanos), maxCatchUp_(maxCatchUp) {}

  // The first frame falls due at `now` (also after a pause).
  void start(int64_t nowNanos);
  // The frames to run at `now`: every frame due since the last call, at most maxCatchUp.
  int framesDue(int64_t nowNanos);
  // Nanoseconds from `now` until the next frame falls due; 0 when one is due.
  int64_t nanosUntilNext(int64_t nowNanos) const;
  // Frames skipped after stalls since construction.
  int64_t framesDropped() const { return dropped_; }

 private:
  int64_t dueTime(int64_t index) const;
  double frameNanos_;
  int maxCatchUp_;
  int64_t start_ = 0;
  int64_t index_ = 0;  // frames due before the next one, counted from start_
  int64_t dropped_ = 0;
};

}  // namespace quarvel::preview

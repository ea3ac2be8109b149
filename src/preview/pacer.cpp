#include "preview/pacer.h"

#include <cmath>

namespace quarvel::preview {

void FramePacer::start(int64_t nowNanos) {
  start_ = nowNanos;
  index_ = 0;
}

int64_t FramePacer::dueTime(int64_t index) const {
  // From the start each time, so rounding never adds up into drift.
  return start_ + static_cast<int64_t>(std::llround(static_cast<double>(index) * frameNanos_));
}

int FramePacer::framesDue(int64_t nowNanos) {
  int due = 0;
  while (due <= maxCatchUp_ && dueTime(index_ + due) <= nowNanos) ++due;
  if (due > maxCatchUp_) {
    // Too far behind to catch up unnoticed: run a few now and count afresh from here.
    const auto behind =
        static_cast<int64_t>(static_cast<double>(nowNanos - dueTime(index_)) / frameNanos_) + 1;
    dropped_ += behind - maxCatchUp_;
    start_ = nowNanos;
    index_ = 1;
    return maxCatchUp_;
  }
  index_ += due;
  return due;
}

int64_t FramePacer::nanosUntilNext(int64_t nowNanos) const {
  const int64_t next = dueTime(index_);
  return next > nowNanos ? next - nowNanos : 0;
}

}  // namespace quarvel::preview

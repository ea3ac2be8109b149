// Frame pacing with a clock the test sets: frames fall due at the GBA's rate,
// late ticks catch up, long stalls drop their backlog.
#include "preview/pacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarvel::preview {
namespace {

constexpr int64_t kMs = 1000000;

TEST(FramePacer, KeepsTheGbaRateWhateverTheTimerGrain) {
  // A timer ticking every 1, 10 or 16 ms (never at the frame times) still gets
  // 59.73 frames per second of clock, to the frame.
  for (const int64_t tick : {1 * kMs, 10 * kMs, 16 * kMs}) {
    FramePacer p;
    p.start(0);
    int64_t frames = 0;
    for (int64_t now = 0; now <= 60'000 * kMs; now += tick) frames += p.framesDue(now);
    EXPECT_EQ(frames, static_cast<int64_t>(std::floor(60.0 * kGbaFramesPerSecond)) + 1)
        << "tick " << tick;
    EXPECT_EQ(p.framesDropped(), 0);
  }
}

TEST(FramePacer, SaysHowLongUntilTheNextFrame) {
  FramePacer p;
  p.start(1000);
  EXPECT_EQ(p.nanosUntilNext(1000), 0);
  EXPECT_EQ(p.framesDue(1000), 1);
  EXPECT_EQ(p.framesDue(1000 + 5 * kMs), 0);
  EXPECT_EQ(p.nanosUntilNext(1000 + 5 * kMs), 16742706 - 5 * kMs);
  EXPECT_EQ(p.framesDue(1000 + 16742706), 1);
}

TEST(FramePacer, CatchesUpALateTickAndDropsALongStall) {
  FramePacer p(kGbaFrameNanos, 4);
  p.start(0);
  EXPECT_EQ(p.framesDue(0), 1);
  // 50 ms late: frames 1 and 2 were due (16.7 and 33.5 ms); frame 3 is not yet.
  EXPECT_EQ(p.framesDue(50 * kMs), 2);
  // Two seconds lost to a modal dialog: a few frames now, then the count starts afresh.
  EXPECT_EQ(p.framesDue(2050 * kMs), 4);
  EXPECT_GT(p.framesDropped(), 100);
  EXPECT_EQ(p.framesDue(2050 * kMs + 1), 0);
  EXPECT_EQ(p.framesDue(2050 * kMs + 16742706), 1);
}

}  // namespace
}  // namespace quarvel::preview

// The frame pacer on a clock advanced by hand: frames that draw quickly are held to the refresh
// rate, slow ones are never held, and a slow frame is not made up with a burst.

#include "platform/platform.framepacer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/test.support.h"

namespace {

// Runs frames that each take `drawMs` on the clock, as long as the clock stays below `until`,
// and returns the clock at each frame's presentation.
std::vector<int32_t> ShowFrames(TFakeClock& clock, TFramePacer& pacer, int hertz, int32_t drawMs,
                                int64_t untilMs) {
  std::vector<int32_t> shown;
  const int32_t start = clock.Now();
  while (static_cast<int64_t>(static_cast<uint32_t>(clock.Now()) - static_cast<uint32_t>(start)) <
         untilMs) {
    clock.Advance(drawMs);
    shown.push_back(clock.Now());
    pacer.FrameShown(hertz);
  }
  return shown;
}

struct TRateCase {
  int hertz;
  int32_t drawMs;
  size_t framesInTwoSeconds;  // at most: one interval's worth, and the first frame's follower
  size_t atLeast;
};

TEST(FramePacer, QuickFramesComeNoFasterThanTheRefreshRate) {
  const TRateCase cases[] = {
      {60, 0, 121, 119}, {60, 5, 121, 119}, {60, 16, 121, 119}, {144, 2, 289, 286}, {30, 1, 61, 59},
  };
  for (const TRateCase& c : cases) {
    TFakeClock clock(1000);
    TFramePacer pacer;
    const auto shown = ShowFrames(clock, pacer, c.hertz, c.drawMs, 2000);
    EXPECT_LE(shown.size(), c.framesInTwoSeconds) << c.hertz << " Hz, " << c.drawMs << " ms";
    EXPECT_GE(shown.size(), c.atLeast) << c.hertz << " Hz, " << c.drawMs << " ms";
    // The wait follows a frame, so the first frame's follower comes as soon as it is drawn;
    // from then on never two frames within less than a whole interval (rounded down to the
    // counter).
    for (size_t i = 2; i < shown.size(); ++i) {
      EXPECT_GE(shown[i] - shown[i - 1], 1000 / c.hertz) << c.hertz << " Hz, frame " << i;
    }
  }
}

TEST(FramePacer, SlowFramesAreNeverHeld) {
  for (const int32_t drawMs : {17, 20, 34, 250}) {
    TFakeClock clock(1000);
    TFramePacer pacer;
    const auto shown = ShowFrames(clock, pacer, 60, drawMs, 2000);
    EXPECT_EQ(clock.TotalDelay(), 0) << drawMs;
    EXPECT_EQ(shown.size(), static_cast<size_t>((2000 + drawMs - 1) / drawMs)) << drawMs;
  }
}

TEST(FramePacer, ASlowFrameIsNotMadeUpWithABurst) {
  TFakeClock clock(1000);
  TFramePacer pacer;
  ShowFrames(clock, pacer, 60, 2, 500);
  clock.Advance(300);  // one frame that took long
  const int32_t slowFrame = clock.Now();
  pacer.FrameShown(60);
  // The frame drawn next follows at once (its drawing started late); from then on one interval
  // per frame again, so the second second after it holds one refresh's worth of frames.
  const auto shown = ShowFrames(clock, pacer, 60, 2, 1000);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_GE(shown[1] - slowFrame, 16);
  EXPECT_LE(shown.size(), 61u);
  EXPECT_GE(shown.size(), 59u);
}

TEST(FramePacer, NoRateNeverWaits) {
  for (const int hertz : {0, -1}) {
    TFakeClock clock(1000);
    TFramePacer pacer;
    const auto shown = ShowFrames(clock, pacer, hertz, 1, 100);
    EXPECT_EQ(clock.TotalDelay(), 0) << hertz;
    EXPECT_EQ(shown.size(), 100u) << hertz;
  }
}

TEST(FramePacer, KeepsTheRateAcrossTheCounterWrapAround) {
  TFakeClock clock(INT32_MAX - 500);
  TFramePacer pacer;
  const auto shown = ShowFrames(clock, pacer, 60, 3, 2000);
  EXPECT_LE(shown.size(), 121u);
  EXPECT_GE(shown.size(), 119u);
}

}  // namespace

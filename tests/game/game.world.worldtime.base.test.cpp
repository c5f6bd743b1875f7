/*
 * Exercises a world clock and an interval timer that counts on one. The clock adds the frame step
 * times its time factor on Update, so the fixture sets the shared delta timer to a step of 1/30 s
 * and resets the framework before and after each test. The timer asks GetTime for its clock, and
 * the override lets a test jump to a chosen millisecond without stepping.
 */
#include "game/game.world.worldtime.base.h"

#include <gtest/gtest.h>

#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.random.h"
#include "support/test.support.framework.h"

namespace {

class WorldTimeBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    GetDeltaTimer().Init(30, 30, 60);
  }
  void TearDown() override { ResetFramework(); }

  TWorldTimeBase clock;
};

// A timer on a clock the test moves.
class TTestTimer : public TWorldTimeBaseIntervalTimer {
 public:
  TWorldTimeBase world;
  TWorldTimeBase* GetTime() override { return &world; }
  void At(int64_t milliseconds) { world.SetTimeGone(static_cast<double>(milliseconds) / 1000.0); }
};

TEST_F(WorldTimeBaseTest, FactorsAreNeverNegative) {
  clock.SetTimeFactor(-5.0f);
  EXPECT_EQ(clock.GetRawTimeFactor(), 0.0f);
  clock.SetTimeFactor(60.0f);
  clock.AdjustTimeFactor(-100.0f);
  EXPECT_EQ(clock.GetRawTimeFactor(), 0.0f);
  // The clamped 0 is what gets stored: 0 + 90 gives 90, whereas a kept -40 would give 50.
  clock.AdjustTimeFactor(90.0f);
  EXPECT_EQ(clock.GetRawTimeFactor(), 90.0f);

  clock.SetTimeFactorMod(-1.0f);
  EXPECT_EQ(clock.GetTimeFactorMod(), 0.0f);
  EXPECT_EQ(clock.GetTimeFactor(), 0.0f);
  // With a factor of 0 the result is 0 instead of a division by zero.
  EXPECT_EQ(clock.GetSecondsPerVirtualMinute(), 0.0f);
  clock.AdjustTimeFactorMod(2.0f);
  // 90 x 2 = 180 world seconds per real second, which is 3 virtual minutes.
  EXPECT_EQ(clock.GetTimeFactor(), 180.0f);
  EXPECT_EQ(clock.GetVirtualMinutesPerSecond(), 3.0f);
  EXPECT_FLOAT_EQ(clock.GetSecondsPerVirtualMinute(), 1.0f / 3.0f);
}

TEST_F(WorldTimeBaseTest, UpdateAdvancesByStepTimesFactorUnlessPaused) {
  clock.SetTimeFactor(180.0f);
  clock.Update();
  // About 6 world seconds; the step is single precision: (1/30 as float) x 180.
  EXPECT_EQ(clock.GetTimeGone(), static_cast<double>((1.0f / 30.0f) * 180.0f));

  clock.SetPaused(1);
  EXPECT_EQ(clock.IsPaused(), 1);
  EXPECT_EQ(clock.GetTimeFactor(), 0.0f);
  EXPECT_EQ(clock.GetVirtualMinutesPerSecond(), 0.0f);
  EXPECT_EQ(clock.GetSecondsPerVirtualMinute(), 0.0f);
  // Pausing zeroes the effective factor and its derived rates, but the raw factor survives.
  EXPECT_EQ(clock.GetRawTimeFactor(), 180.0f);
  const double before = clock.GetTimeGone();
  clock.Update();
  EXPECT_EQ(clock.GetTimeGone(), before);
}

TEST_F(WorldTimeBaseTest, MillisecondsTruncateAndInitializeKeepsTheModifier) {
  EXPECT_EQ(clock.Init(1.2345), &clock);
  EXPECT_EQ(clock.GetMillisecondsGone(), 1234);

  clock.SetTimeFactorMod(2.0f);
  clock.SetTimeFactor(10.0f);
  clock.SetPaused(1);
  clock.Initialize();
  EXPECT_EQ(clock.GetTimeGone(), 0.0);
  EXPECT_EQ(clock.GetRawTimeFactor(), 60.0f);
  EXPECT_EQ(clock.IsPaused(), 0);
  EXPECT_EQ(clock.GetTimeFactorMod(), 2.0f);
}

TEST_F(WorldTimeBaseTest, IntervalTimerWindowsOnWorldMilliseconds) {
  TTestTimer timer;
  timer.At(0);
  EXPECT_EQ(timer.Init(1000, 500, 0, 0), &timer);
  EXPECT_EQ(timer.GetInterval(), 1000);

  struct TCase {
    int64_t at;
    int doAction;
    int expired;
    int halftime;
  };
  // Expiry falls at 1000 + 500 = 1500, and half of that, 750, is half-time. The action window lies
  // between interval and expiry: still closed at exactly 1000, closed again at 1500.
  const TCase cases[] = {
      {0, 0, 0, 0},    {749, 0, 0, 0},  {750, 0, 0, 1},  {1000, 0, 0, 1},
      {1200, 1, 0, 1}, {1499, 1, 0, 1}, {1500, 0, 1, 1}, {9000, 0, 1, 1},
  };
  for (const TCase& c : cases) {
    timer.At(c.at);
    EXPECT_EQ(timer.doAction(), c.doAction) << "at " << c.at;
    EXPECT_EQ(timer.isExpired(), c.expired) << "at " << c.at;
    EXPECT_EQ(timer.reachedHalftime(), c.halftime) << "at " << c.at;
  }
  timer.At(0);
  EXPECT_EQ(timer.getTimeGoneInPercents(), -0.5f);  // the action window counts as time left
  // 1 - 500 / 1000 = 0.5, as time 0 gave 1 - 1500 / 1000 = -0.5.
  timer.At(1000);
  EXPECT_EQ(timer.getTimeGoneInPercents(), 0.5f);
  EXPECT_EQ(timer.getTimeUntilExpire(), 500);
  // The share stops at 1, while the time until expiry runs on below zero.
  timer.At(1600);
  EXPECT_EQ(timer.getTimeGoneInPercents(), 1.0f);
  EXPECT_EQ(timer.getTimeUntilExpire(), -100);
}

TEST_F(WorldTimeBaseTest, IntervalTimerResetExpireAndRandomExtra) {
  TTestTimer timer;
  timer.At(5000);
  timer.Init(1000, 0, 0, 0);
  EXPECT_EQ(timer.timer, 5000);
  timer.expire();
  EXPECT_EQ(timer.timer, -1000);
  EXPECT_EQ(timer.isExpired(), 1);

  // The extra comes from the framework's random source, which the test can replay.
  timer.SetRandomness(100, 200);
  timer.SetInterval(2000, 0);
  EXPECT_EQ(timer.GetInterval(), 1000);  // unchanged until the next reset
  // Resetting before both draws makes the timer and the test get the same number. The extra goes
  // into GetInterval only; the interval field keeps the plain 2000.
  ResetMersenneTwister();
  const int32_t expected = 2000 + RandRange(100, 200);
  ResetMersenneTwister();
  timer.SetInterval(2000, 1);
  EXPECT_EQ(timer.GetInterval(), expected);
  EXPECT_EQ(timer.interval, 2000);
  EXPECT_EQ(timer.timer, 5000);

  // A 1 as second argument restarts the timer at the current time, here 6000.
  timer.At(6000);
  timer.SetActionTime(300, 1);
  EXPECT_EQ(timer.timer, 6000);
  EXPECT_EQ(timer.actionTime, 300);
}

}  // namespace

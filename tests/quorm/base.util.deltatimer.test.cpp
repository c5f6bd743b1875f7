#include "quorm/base.util.deltatimer.h"

#include <gtest/gtest.h>

#include "platform/platform.input.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Opens the timer's bookkeeping to the tests.
class TProbeTimer : public TDeltaTimer {
 public:
  using TDeltaTimer::_currentRenderTimePerSecond;
  using TDeltaTimer::_currentSystemUpdateTimePerSecond;
  using TDeltaTimer::_currentUpdateTimePerSecond;
  using TDeltaTimer::_renderTime;
  using TDeltaTimer::_secondGone;
  using TDeltaTimer::_systemUpdateTime;
  using TDeltaTimer::_updateTime;
};

class DeltaTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    Time::GetTimeGone();
  }
  void TearDown() override { ResetFramework(); }

  // Binds counters to the three ticks; each tick may take some clock time.
  void Bind(TDeltaTimer& timer, int32_t updateMs = 0, int32_t systemMs = 0, int32_t renderMs = 0) {
    timer.SetUpdateFunc([this, updateMs] {
      ++updates;
      clock.Advance(updateMs);
      return 0;
    });
    timer.SetSystemUpdateFunc([this, systemMs] {
      ++systemUpdates;
      clock.Advance(systemMs);
      return 0;
    });
    timer.SetRenderFunc([this, renderMs] {
      ++renders;
      clock.Advance(renderMs);
      return 0;
    });
  }
  void Pass(TDeltaTimer& timer, int32_t ms) {
    clock.Advance(ms);
    timer.Loop();
  }

  TFakeClock clock{0};
  int updates = 0, systemUpdates = 0, renders = 0;
};

}  // namespace

TEST_F(DeltaTimerTest, FixedStepsRunOnlyWhenMoreThanAStepHasGathered) {
  struct Case {
    int rate;
    int32_t passMs;
    int expected;
  };
  const Case cases[] = {
      {50, 20, 0},     // exactly one step waits for the next pass
      {50, 21, 1},     //
      {30, 1000, 7},   // a stall is caught up for 250 ms only
      {0, 1000, 0},    // rate 0: never
      {-30, 1000, 0},  // negative: never, and the pass still ends
  };
  for (const Case& c : cases) {
    for (bool system : {false, true}) {
      SCOPED_TRACE(testing::Message() << (system ? "system " : "update ") << c.rate << " per s, "
                                      << c.passMs << " ms");
      updates = systemUpdates = 0;
      TDeltaTimer timer;
      timer.Init(system ? 0 : c.rate, -1, system ? c.rate : 0);
      Bind(timer);
      Pass(timer, c.passMs);
      EXPECT_EQ(system ? systemUpdates : updates, c.expected);
      EXPECT_EQ(system ? updates : systemUpdates, 0);
      EXPECT_EQ(system ? timer.timesSystemUpdated : timer.timesUpdated, c.expected);
    }
  }
}

TEST_F(DeltaTimerTest, StallCountsInFullTowardTheStatisticsSecond) {
  TProbeTimer timer;
  timer.Init(30, -1, 60);
  Pass(timer, 999);
  EXPECT_EQ(timer._secondGone, 999);
  TProbeTimer other;
  other.Init(30, -1, 60);
  Bind(other);
  Pass(other, 1000);
  EXPECT_EQ(updates, 7);
  EXPECT_EQ(other._secondGone, 0);  // the uncapped 1000 ms completed a second
}

TEST_F(DeltaTimerTest, UnlimitedRenderingRendersEveryPassWithoutSleeping) {
  TDeltaTimer timer;
  timer.Init(30, -1, 60);
  Bind(timer);
  EXPECT_EQ(timer.HasLimitedFPS(), 0);
  for (int32_t ms : {0, 16, 17, 0, 300}) Pass(timer, ms);
  EXPECT_EQ(renders, 5);
  EXPECT_EQ(clock.TotalDelay(), 0);
}

TEST_F(DeltaTimerTest, LimitedRenderingDropsTheExcessAndSleeps) {
  TDeltaTimer timer;
  timer.Init(30, 60, 60);
  Bind(timer);
  EXPECT_EQ(timer.HasLimitedFPS(), 1);
  // Passes of 12 ms plus the 1 ms sleep: a render every second pass. Carrying the excess past
  // 1/60 s over would render in 15 of the 20 passes.
  for (int i = 0; i < 20; ++i) Pass(timer, 12);
  EXPECT_EQ(renders, 10);
  EXPECT_EQ(clock.TotalDelay(), 20);

  renders = 0;
  timer.SetRenderRate(0);
  for (int i = 0; i < 5; ++i) Pass(timer, 100);
  EXPECT_EQ(renders, 0);
}

// Nothing is drawn while nobody sees the window (minimised, or covered whole), and no flip waits:
// a pass sleeps until the next update is due, in whole milliseconds past it (33.3 ms at 30 a
// second), not for the system update between; without updates until the next system update, and a
// tenth of a second where no step ever comes. A window that only lost the focus is still seen: it
// is drawn, unpaced.
TEST_F(DeltaTimerTest, AnUnseenWindowRendersNothingAndSleepsUntilTheNextUpdate) {
  struct Case {
    int updates, systemUpdates;
    int64_t sleep;
  };
  const struct {
    const char* what;
    void (*inject)(bool);
    bool unseen;
  } ways[] = {
      {"minimised", InjectMinimised, true},
      {"covered", InjectCovered, true},
      {"focus lost", InjectSuspended, false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    way.inject(true);
    PollSystem();
    for (const Case& c : {Case{30, 60, 34}, Case{0, 60, 17}, Case{0, 0, 100}}) {
      SCOPED_TRACE(testing::Message() << c.updates << " and " << c.systemUpdates << " per s");
      TDeltaTimer timer;
      timer.Init(c.updates, -1, c.systemUpdates);
      Bind(timer);
      const int64_t slept = clock.TotalDelay();
      const int rendered = renders;
      timer.Loop();
      EXPECT_EQ(clock.TotalDelay() - slept, way.unseen ? c.sleep : 0);
      EXPECT_EQ(renders - rendered, way.unseen ? 0 : 1);
    }
    way.inject(false);
    PollSystem();
  }
}

// Out of sight the loop wakes once an update: the system updates due meanwhile run in the same
// pass, two at a time, and a second of passes (the clock moved by their sleeps alone) holds as
// many of each as in sight.
TEST_F(DeltaTimerTest, AnUnseenWindowWakesForTheUpdatesAndKeepsBothRates) {
  InjectMinimised(true);
  PollSystem();
  TDeltaTimer timer;
  timer.Init(30, -1, 60);
  Bind(timer);
  int passes = 0;
  // The bound ends a loop that no longer sleeps.
  while (clock.Now() < 1000 && passes < 1000) {
    timer.Loop();
    ++passes;
  }
  EXPECT_EQ(passes, 30);
  EXPECT_EQ(updates, 29);
  EXPECT_EQ(systemUpdates, 58);
  EXPECT_EQ(renders, 0);
}

TEST_F(DeltaTimerTest, TweenInterpolatesBetweenSteps) {
  TDeltaTimer timer;
  timer.Init(5, -1, 0);
  EXPECT_FLOAT_EQ(timer.GetDelta(), 0.2f);
  Pass(timer, 100);
  EXPECT_FLOAT_EQ(timer.GetTween(), 0.5f);
  EXPECT_FLOAT_EQ(timer.GetTweenResult(10, 0, 1), 5.0f);
  Pass(timer, 99);
  EXPECT_FLOAT_EQ(timer.GetTween(), 0.995f);
  EXPECT_EQ(timer.GetTweenResult(10, 0, 1), 10.0f);
  EXPECT_FLOAT_EQ(timer.GetTweenResult(10, 0, 0), 9.95f);
}

TEST_F(DeltaTimerTest, StatisticsCountEachCompletedSecond) {
  TDeltaTimer timer;
  timer.Init(50, -1, 50);
  Bind(timer);
  // 20 ms passes: the first gathers one step without running it, every later one runs one.
  for (int i = 0; i < 49; ++i) Pass(timer, 20);
  EXPECT_EQ(timer.currentUPS, 0);
  Pass(timer, 20);  // the second completes before this pass runs its ticks
  EXPECT_EQ(timer.currentUPS, 48);
  EXPECT_EQ(timer.currentSUPS, 48);
  EXPECT_EQ(timer.currentFPS, 49);
  EXPECT_EQ(timer.timesUpdated, 1);
  EXPECT_EQ(timer.timesSystemUpdated, 1);
  EXPECT_EQ(timer.timesRendered, 1);
}

TEST_F(DeltaTimerTest, StatisticsMeasureTimeSpentInEachTick) {
  TProbeTimer timer;
  timer.Init(50, -1, 50);
  EXPECT_FLOAT_EQ(timer.GetLoopTimeAverage(), 0.0f);
  Bind(timer, 3, 2, 5);
  Pass(timer, 50);  // two system updates, two updates, one render
  EXPECT_EQ(timer._systemUpdateTime, 4);
  EXPECT_EQ(timer._updateTime, 6);
  EXPECT_EQ(timer._renderTime, 5);
  EXPECT_FLOAT_EQ(timer.GetLoopTimeAverage(), 15.0f);
  Pass(timer, 1000);
  EXPECT_EQ(timer._currentSystemUpdateTimePerSecond, 4);
  EXPECT_EQ(timer._currentUpdateTimePerSecond, 6);
  EXPECT_EQ(timer._currentRenderTimePerSecond, 5);
}

TEST_F(DeltaTimerTest, OneSharedInstance) {
  TDeltaTimer& timer = GetDeltaTimer();
  EXPECT_EQ(&timer, &TDeltaTimer::GetInstance());
  EXPECT_FLOAT_EQ(timer.GetDelta(), 1.0f / 60.0f);
  EXPECT_EQ(timer.HasLimitedFPS(), 0);
  timer.Init(30, -1, 60);
  TDeltaTimer::ResetForTests();
  EXPECT_FLOAT_EQ(GetDeltaTimer().GetDelta(), 1.0f / 60.0f);
}

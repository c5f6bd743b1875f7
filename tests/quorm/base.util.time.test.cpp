/*
 * Checks the millisecond clock, the stop watch and the interval timer without waiting for real
 * time. A fake platform clock drives the static Time functions, whose origins are set by the first
 * read or by a reset, so the order of reads and clock changes matters. The stop watch and created
 * timers follow that clock, while the manual timer replaces the time source and tests the
 * arithmetic alone. Interval extensions come from the shared random generator and are replayed
 * from its start.
 */
#include "quorm/base.util.time.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/platform.system.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
  // As a member it exists before SetUp runs and outlives TearDown, so both resets happen under the
  // fake clock. It starts at 0 for each test.
  TFakeClock clock{0};
};

// Runs on a time source the test sets, as the game's timers run on game time.
class TManualTimer : public TIntervalTimer {
 public:
  int64_t now = 0;

 protected:
  // The interval logic asks this method for the time, so changing "now" is enough to move the
  // timer.
  int64_t _GetTimeGone() override { return now; }
};

}  // namespace

TEST_F(TimeTest, LongCounterCarriesOverThePlatformWrap) {
  clock.Set(2147483647);
  // Needed after moving the clock: the counter must take its starting point from the new reading,
  // not from 0.
  Time::ResetForTests();
  // The long counter is the signed platform value shifted up by 2147483648, so 2147483647 becomes
  // 4294967295. After the wrap the shifted value is 0, and one full round of 4294967296 is added.
  EXPECT_EQ(Time::MilliSecsLong(), 4294967295LL);
  clock.Advance(1);
  EXPECT_EQ(clock.Now(), -2147483647 - 1);
  EXPECT_EQ(Time::MilliSecsLong(), 4294967296LL);
  clock.Advance(1000);
  EXPECT_EQ(Time::MilliSecsLong(), 4294968296LL);
  EXPECT_EQ(Time::GetAppTimeGone(), 1001);
}

TEST_F(TimeTest, TimeGoneCountsFromFirstReadAndCanBeMoved) {
  clock.Advance(700);
  // This first read fixes the origin at clock 700, which is why the next one gives 300 and not
  // 1000.
  EXPECT_EQ(Time::GetTimeGone(), 0);
  clock.Advance(300);
  EXPECT_EQ(Time::GetTimeGone(), 300);
  Time::SetTimeGone(5000);
  EXPECT_EQ(Time::GetTimeGone(), 5000);
  clock.Advance(10);
  EXPECT_EQ(Time::GetTimeGone(), 5010);
  // Program time is not moved along.
  EXPECT_EQ(Time::GetAppTimeGone(), 1010);
}

TEST_F(TimeTest, SystemTimeUsesTheGivenFormat) {
  EXPECT_TRUE(std::regex_match(Time::GetSystemTime("%d.%m.%Y %H:%M"),
                               std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")));
}

TEST_F(TimeTest, StopWatchLeavesOutStoppedStretches) {
  // Fixes the origin at clock 0, so the clock values below equal the time gone.
  Time::GetTimeGone();
  TStopWatch watch;
  EXPECT_EQ(watch.GetTime(), 0);  // never started
  clock.Set(1000);
  watch.Init();
  clock.Set(1500);
  watch.Stop();
  clock.Set(1700);
  EXPECT_EQ(watch.GetTime(), 500);
  clock.Set(2000);
  watch.Start();
  clock.Set(2600);
  // The first stretch of 500 (1000 to 1500) plus the running one of 600 (2000 to 2600); the pause
  // between them does not count.
  EXPECT_EQ(watch.GetTime(), 1100);
  watch.Start();  // running: left alone
  clock.Set(2700);
  EXPECT_EQ(watch.GetTime(), 1200);

  TStopWatch fresh;
  fresh.Start();  // a watch that never ran starts from now
  clock.Set(2750);
  EXPECT_EQ(fresh.GetTime(), 50);
}

TEST_F(TimeTest, IntervalTimerWindows) {
  struct Case {
    int32_t interval, action;
    int64_t offset;
    int doAction, expired;
  };
  // With interval 1000 and action time 200, the action window lies strictly after 1000 and before
  // 1200, and expiry starts at 1200. At exactly 1000 neither holds. Without action time there is
  // no window, and the timer expires at 1000 itself.
  const Case cases[] = {
      {1000, 0, 999, 0, 0},    {1000, 0, 1000, 0, 1},   {1000, 0, 5000, 0, 1},
      {1000, 200, 1000, 0, 0}, {1000, 200, 1001, 1, 0}, {1000, 200, 1199, 1, 0},
      {1000, 200, 1200, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << "/" << c.action << " at +" << c.offset);
    TManualTimer timer;
    // A start other than 0 shows that the windows are measured from Init and not from absolute
    // time.
    timer.now = 40000;
    timer.Init(c.interval, c.action, 0, 0);
    EXPECT_EQ(timer.timer, 40000);
    timer.now += c.offset;
    EXPECT_EQ(timer.doAction(), c.doAction);
    EXPECT_EQ(timer.isExpired(), c.expired);
  }
}

TEST_F(TimeTest, IntervalTimerProgress) {
  TManualTimer timer;
  timer.now = 100;
  timer.Init(1000, 200, 0, 0);
  EXPECT_FLOAT_EQ(timer.getTimeUntilActionInPercents(), 0.0f);
  // The action time is subtracted before dividing by the interval: (0 - 200) / 1000 here and (500
  // - 200) / 1000 = 0.3 further down. At 1300 the quotient would be 1.1 and is held at 1.
  EXPECT_FLOAT_EQ(timer.getTimeGoneInPercents(), -0.2f);
  EXPECT_EQ(timer.reachedHalftime(), 0);
  timer.now = 100 + 599;
  EXPECT_EQ(timer.reachedHalftime(), 0);
  // Half of interval plus action time: (1000 + 200) / 2 = 600.
  timer.now = 100 + 600;
  EXPECT_EQ(timer.reachedHalftime(), 1);
  timer.now = 100 + 500;
  EXPECT_FLOAT_EQ(timer.getTimeUntilActionInPercents(), 0.5f);
  EXPECT_FLOAT_EQ(timer.getTimeGoneInPercents(), 0.3f);
  EXPECT_DOUBLE_EQ(timer.getTimeUntilAction(), 500.0);
  EXPECT_DOUBLE_EQ(timer.getTimeUntilExpire(), 700.0);
  timer.now = 100 + 1300;
  EXPECT_FLOAT_EQ(timer.getTimeUntilActionInPercents(), 1.0f);
  EXPECT_FLOAT_EQ(timer.getTimeGoneInPercents(), 1.0f);
  // The remaining times, unlike the fractions, are not limited and turn negative: 1000 - 1300 and
  // 1200 - 1300.
  EXPECT_DOUBLE_EQ(timer.getTimeUntilAction(), -300.0);
  EXPECT_DOUBLE_EQ(timer.getTimeUntilExpire(), -100.0);
}

TEST_F(TimeTest, IntervalTimerDrawsExtensionsFromThePlatformGenerator) {
  TManualTimer timer;
  timer.Init(1000, 0, 100, 300);
  std::vector<int32_t> intervals{timer.GetInterval()};
  for (int i = 0; i < 50; ++i) {
    timer.reset();
    intervals.push_back(timer.GetInterval());
  }
  // Rewinds the generator so the loop can repeat the draws in their order. This works only while
  // Init and reset take exactly one number each; an extra draw would shift all later values.
  ResetRand();
  for (int32_t used : intervals) {
    EXPECT_GE(used, 1100);
    EXPECT_LE(used, 1300);
    EXPECT_EQ(used, 1000 + Rand(100, 300));
  }
}

TEST_F(TimeTest, IntervalTimerSettersResetOnlyWhenAsked) {
  TManualTimer timer;
  timer.Init(1000, 0, 0, 0);
  timer.now = 300;
  timer.SetInterval(2000, 0);
  timer.SetActionTime(100, 0);
  // Equal bounds make the random extension a fixed 5, so the intervals below can be compared
  // exactly.
  timer.SetRandomness(5, 5);
  EXPECT_EQ(timer.GetInterval(), 1000);
  EXPECT_EQ(timer.timer, 0);
  timer.SetActionTime(100, 1);
  // The reset picks up the values set earlier without one: 2000 from SetInterval plus the
  // extension of 5.
  EXPECT_EQ(timer.GetInterval(), 2005);
  EXPECT_EQ(timer.timer, 300);
  timer.now = 400;
  timer.SetInterval(3000, 1);
  EXPECT_EQ(timer.GetInterval(), 3005);
  EXPECT_EQ(timer.timer, 400);
}

TEST_F(TimeTest, ExpiredTimerCountsFromTimeZero) {
  TManualTimer timer;
  timer.now = 9000;
  timer.Init(1000, 200, 0, 0);
  timer.expire();
  // The start is moved to minus the interval, so at time 199 the timer sees 1199 gone, still
  // inside the action window, and at 200 it sees 1200 and expires.
  EXPECT_EQ(timer.timer, -1000);
  EXPECT_EQ(timer.isExpired(), 1);
  timer.now = 199;
  EXPECT_EQ(timer.isExpired(), 0);
  EXPECT_EQ(timer.doAction(), 1);
  timer.now = 200;
  EXPECT_EQ(timer.isExpired(), 1);
}

TEST_F(TimeTest, CreatedTimerRunsOnTheClock) {
  clock.Advance(50);
  Time::GetTimeGone();
  clock.Advance(250);
  auto timer = TIntervalTimer::Create(1000);
  // The origin was fixed at clock 50, so the timer starts at 250 although the clock shows 300.
  EXPECT_EQ(timer->timer, 250);
  clock.Advance(999);
  EXPECT_EQ(timer->isExpired(), 0);
  clock.Advance(1);
  EXPECT_EQ(timer->isExpired(), 1);
  EXPECT_EQ(timer->doAction(), 0);
}

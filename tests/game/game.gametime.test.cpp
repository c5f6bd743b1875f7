/*
 * Checks the game clock, which runs on top of the real millisecond counter; a fake clock moves
 * that counter by known steps. MilliSecs gives the current reading, while Update gathers the time
 * since the last update into gameMillisecs. This state is static, so the fixture resets it before
 * and after each test.
 */
#include "game/game.gametime.h"

#include <gtest/gtest.h>

#include "platform/platform.system.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

class GameTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTime::ResetForTests();
    ResetFramework();
  }
  void TearDown() override {
    GameTime::ResetForTests();
    ResetFramework();
  }

  TFakeClock clock{1000};
};

TEST_F(GameTimeTest, FirstReadingStartsTheClockOnTheRealCounter) {
  const int64_t real = Time::MilliSecsLong();
  EXPECT_EQ(GameTime::MilliSecs(), real);
  EXPECT_EQ(GameTime::lastGameMillisecsUpdate, real);
  clock.Advance(250);
  EXPECT_EQ(GameTime::MilliSecs(), real + 250);
}

TEST_F(GameTimeTest, UpdatesGatherTheTimeBetweenThem) {
  GameTime::Update();
  // The first update has nothing earlier to measure from: it gathers 0 and only sets the mark from
  // which the 400 and 33 below are counted.
  EXPECT_EQ(GameTime::gameMillisecs, 0);
  EXPECT_EQ(GameTime::lastGameMillisecsUpdate, Time::MilliSecsLong());
  clock.Advance(400);
  GameTime::Update();
  clock.Advance(33);
  GameTime::Update();
  EXPECT_EQ(GameTime::gameMillisecs, 433);
  EXPECT_EQ(GameTime::lastGameMillisecsUpdate, Time::MilliSecsLong());
}

TEST_F(GameTimeTest, OtherSpeedFactorsScaleAndNeverRunBackwards) {
  GameTime::speedFactor = 2.0f;
  const int64_t start = GameTime::MilliSecs();
  clock.Advance(100);
  EXPECT_EQ(GameTime::MilliSecs(), start + 200);
  GameTime::Update();
  EXPECT_EQ(GameTime::gameMillisecs, 200);
  // Gathering must not move the reading. The 200 just change from pending to gathered time, and
  // the next 10 real milliseconds add 20, which gives start + 220.
  EXPECT_EQ(GameTime::MilliSecs(), start + 200);
  clock.Advance(10);
  EXPECT_EQ(GameTime::MilliSecs(), start + 220);
}

TEST_F(GameTimeTest, IntervalTimerRunsOnTheGameClock) {
  TGameTimeIntervalTimer timer;
  EXPECT_EQ(timer.Init(1000, 0, 0, 0), &timer);
  EXPECT_EQ(timer.timer, GameTime::MilliSecs());
  clock.Advance(999);
  EXPECT_EQ(timer.isExpired(), 0);
  clock.Advance(1);
  EXPECT_EQ(timer.isExpired(), 1);

  // The application clock's own reading is not what this timer counts from.
  Time::SetTimeGone(123456);
  timer.reset();
  EXPECT_EQ(timer.timer, GameTime::MilliSecs());
  EXPECT_EQ(timer.getTimeUntilExpire(), 1000.0);
}

TEST_F(GameTimeTest, BaseCreateStillMakesAPlainTimer) {
  // Create is inherited and static, so calling it through the derived name still builds the base
  // class.
  auto timer = TGameTimeIntervalTimer::Create(500);
  EXPECT_EQ(timer->GetClassName(), "TIntervalTimer");
}

}  // namespace

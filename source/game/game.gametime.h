#pragma once
// The game's millisecond clock, which may run at a multiple of real time, and an interval timer
// that runs on it. All clock state is class-wide and lives for the program.

#include <cstdint>

#include "quorm/base.util.time.h"

class GameTime : public Time {
  QUORM_CLASS(GameTime, Time)
 public:
  // The real counter read at the end of the last update; -1 = not started.
  static int64_t lastGameMillisecsUpdate;
  // Game milliseconds gathered by the updates.
  static int64_t gameMillisecs;
  // Game milliseconds per real millisecond.
  static float speedFactor;

  // Adds the scaled real time since the last update; the first call only starts the clock.
  static int Update();
  // The game clock reading: the real counter while the speed factor is 1.
  static int64_t MilliSecs();

  // Back to "not started" at factor 1 (for tests).
  static void ResetForTests();

 private:
  // The real counter when the clock started; the origin of readings at other speed factors.
  static int64_t _startMillisecs;
};

// An interval timer counting game milliseconds instead of the application clock.
class TGameTimeIntervalTimer : public TIntervalTimer {
  QUORM_CLASS(TGameTimeIntervalTimer, TIntervalTimer)
 public:
  TGameTimeIntervalTimer* Init(int32_t interval, int32_t actionTime, int32_t randomnessMin,
                               int32_t randomnessMax) override;

 protected:
  int64_t _GetTimeGone() override;  // NOLINT(bugprone-reserved-identifier): the name callers know
};

#include "game/game.gametime.h"

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(GameTime)
QUORM_REGISTER_CLASS(TGameTimeIntervalTimer)

int64_t GameTime::lastGameMillisecsUpdate = -1;
int64_t GameTime::gameMillisecs = 0;
float GameTime::speedFactor = 1.0f;
int64_t GameTime::_startMillisecs = 0;

void GameTime::ResetForTests() {
  lastGameMillisecsUpdate = -1;
  gameMillisecs = 0;
  speedFactor = 1.0f;
  _startMillisecs = 0;
}

int GameTime::Update() {
  if (lastGameMillisecsUpdate == -1) {
    lastGameMillisecsUpdate = MilliSecs();
  }
  const int64_t now = MilliSecsLong();
  gameMillisecs += SaturateToLong(static_cast<double>(now - lastGameMillisecsUpdate) *
                                  static_cast<double>(speedFactor));
  lastGameMillisecsUpdate = MilliSecsLong();
  return 0;
}

// At factor 1 the game clock is the real counter. At any other factor it counts from the start
// reading: the scaled time gathered by the updates plus the scaled time since the last update.
// That keeps it on the real counter's scale before the first update and never lets it run
// backwards across an update, which the interval timers need.
int64_t GameTime::MilliSecs() {
  if (lastGameMillisecsUpdate == -1) {
    lastGameMillisecsUpdate = MilliSecsLong();
    _startMillisecs = lastGameMillisecsUpdate;
  }
  const int64_t now = MilliSecsLong();
  if (speedFactor == 1.0f) {
    return now;
  }
  return _startMillisecs + gameMillisecs +
         SaturateToLong(static_cast<double>(now - lastGameMillisecsUpdate) *
                        static_cast<double>(speedFactor));
}

TGameTimeIntervalTimer* TGameTimeIntervalTimer::Init(int32_t interval, int32_t actionTime,
                                                     int32_t randomnessMin, int32_t randomnessMax) {
  TIntervalTimer::Init(interval, actionTime, randomnessMin, randomnessMax);
  return this;
}

int64_t TGameTimeIntervalTimer::_GetTimeGone() {
  return GameTime::MilliSecs();
}

/*
 * Extends the platform's wrapping millisecond counter to 64 bits and builds a resettable clock, a
 * stop watch and interval timers on it. Time keeps its state in static fields, which MilliSecsLong
 * updates at each reading. The stop watch and TIntervalTimer both read Time::GetTimeGone, so
 * SetTimeGone shifts them as well. TIntervalCycle holds the interval arithmetic and takes its
 * clock and random extension from CycleNow and DrawExtension, which TIntervalTimer supplies.
 */
#include "quorm/base.util.time.h"

#include <algorithm>

#include "platform/platform.numeric.h"
#include "platform/platform.system.h"

QUORM_REGISTER_CLASS(Time)
QUORM_REGISTER_CLASS(TStopWatch)
QUORM_REGISTER_CLASS(TIntervalTimer)

int64_t Time::startTime = 0;
int64_t Time::appStartTime = 0;
// Holds what the wraps so far add up to, in steps of 4294967296, and not the current time.
int64_t Time::MilliSeconds = 0;
int64_t Time::LastMilliSeconds = 0;
// The clock's first reading happens when this unit starts. The fields above are constant
// initialised, so a read from another unit's start-up before this line is harmless.
bool Time::_unitStarted = Time::StartUnit();

bool Time::StartUnit() {
  appStartTime = MilliSecsLong();
  return true;
}

void Time::ResetForTests() {
  startTime = 0;
  MilliSeconds = 0;
  LastMilliSeconds = 0;
  // Must follow the clearing above: it reads the clock, and an old last reading above the new one
  // would count as a wrap.
  StartUnit();
}

int64_t Time::MilliSecsLong() {
  // Shift the signed counter into 0..2^32-1 so that a wrap shows as a drop in value.
  const int64_t value = static_cast<int64_t>(MilliSecs()) + 2147483648LL;
  // After 4294967295 the shifted value drops to 0; adding 4294967296 makes the result go up by
  // one. This needs at least one call per wrap, which takes about 49.7 days.
  if (value < LastMilliSeconds) {
    MilliSeconds += 4294967296LL;
  }
  LastMilliSeconds = value;
  return MilliSeconds + value;
}

void Time::SetTimeGone(int64_t milliseconds) {
  startTime = MilliSecsLong() - milliseconds;
}

int64_t Time::GetTimeGone() {
  const int64_t now = MilliSecsLong();
  // A startTime of 0 means not started, so the first call begins the count and returns 0.
  if (startTime == 0) {
    startTime = now;
  }
  return now - startTime;
}

int64_t Time::GetAppTimeGone() {
  return MilliSecsLong() - appStartTime;
}

std::string Time::GetSystemTime(const std::string& format) {
  return CurrentDateTime(format.c_str());
}

// --- TStopWatch ---------------------------------------------------------------------------------

namespace {

// The watch counts on 32-bit clock readings; differences wrap like the readings do, which keeps
// them right across the cut and never overflows.
int32_t Diff32(int64_t a, int64_t b) {
  return static_cast<int32_t>(a - b);
}

}  // namespace

int32_t TStopWatch::Now() {
  return static_cast<int32_t>(Time::GetTimeGone());
}

TStopWatch* TStopWatch::Init() {
  Reset();
  return this;
}

int TStopWatch::Reset() {
  // -1 in startTime stands for never started and -1 in stopTime for running, so a reset watch runs
  // at once.
  startTime = Now();
  stopTime = -1;
  pausedTime = 0;
  return 0;
}

int TStopWatch::Stop() {
  stopTime = Now();
  return 0;
}

int TStopWatch::Start() {
  if (startTime == -1) {
    Reset();
  } else if (stopTime != -1) {
    // Adds the pause just ended. Started at 1000, stopped at 3000 and resumed at 5000, the watch
    // has 2000 paused and shows 3000 at 6000.
    pausedTime = Diff32(int64_t{pausedTime} + Now(), stopTime);
    stopTime = -1;
  }
  return 0;
}

int TStopWatch::GetTime() {
  if (startTime == -1) {
    return 0;
  }
  const int32_t end = stopTime != -1 ? stopTime : Now();
  return Diff32(int64_t{end} - startTime, pausedTime);
}

// --- TIntervalCycle -----------------------------------------------------------------------------

void TIntervalCycle::Start(int32_t interval, int32_t actionTime, int32_t randomnessMin,
                           int32_t randomnessMax) {
  this->interval = interval;
  this->actionTime = actionTime;
  SetRandomness(randomnessMin, randomnessMax);
  // Comes last, because it draws the interval from the values set above.
  reset();
}

int32_t TIntervalCycle::GetInterval() {
  return intervalToUse;
}

int TIntervalCycle::SetInterval(int32_t value, int resetTimer) {
  // Without a reset the running cycle keeps its length, since the checks use intervalToUse, which
  // only reset renews.
  interval = value;
  if (resetTimer) {
    reset();
  }
  return 0;
}

int TIntervalCycle::SetRandomness(int32_t min, int32_t max) {
  randomnessMin = min;
  randomnessMax = max;
  return 0;
}

int TIntervalCycle::SetActionTime(int32_t value, int resetTimer) {
  actionTime = value;
  if (resetTimer) {
    reset();
  }
  return 0;
}

int TIntervalCycle::doAction() {
  // Both ends are excluded: with timer 1000, interval 500 and action time 200 this holds from 1501
  // to 1699, and isExpired takes over at 1700.
  const int64_t sinceInterval = CycleNow() - (timer + intervalToUse);
  return (sinceInterval > 0 && sinceInterval < actionTime) ? 1 : 0;
}

int TIntervalCycle::isExpired() {
  return (timer + intervalToUse + actionTime <= CycleNow()) ? 1 : 0;
}

int64_t TIntervalCycle::UntilExpire() {
  return timer + intervalToUse + actionTime - CycleNow();
}

int64_t TIntervalCycle::UntilAction() {
  return timer + intervalToUse - CycleNow();
}

float TIntervalCycle::PartGone(float remaining) const {
  return 1.0f - remaining / static_cast<float>(intervalToUse);
}

int TIntervalCycle::reachedHalftime() {
  const float half =
      static_cast<float>(timer) + static_cast<float>(int64_t{intervalToUse} + actionTime) * 0.5f;
  return (half <= static_cast<float>(CycleNow())) ? 1 : 0;
}

int TIntervalCycle::expire() {
  // Moves the end of the interval to time 0, so isExpired holds once the clock has reached
  // actionTime.
  timer = -int64_t{intervalToUse};
  return 0;
}

int TIntervalCycle::reset() {
  // The draw comes before the clock reading, and happens even for a 0..0 range: a generator is
  // shared, so every reset must use up the same number of draws whatever its bounds.
  const int64_t extension = DrawExtension();
  // Added in 64 bits so that the sum itself cannot overflow; interval 1000 with a draw of 50 runs
  // for 1050.
  intervalToUse = static_cast<int32_t>(int64_t{interval} + extension);
  timer = CycleNow();
  return 0;
}

// --- TIntervalTimer -----------------------------------------------------------------------------

std::shared_ptr<TIntervalTimer> TIntervalTimer::Create(int32_t interval, int32_t actionTime,
                                                       int32_t randomnessMin,
                                                       int32_t randomnessMax) {
  auto timer = std::make_shared<TIntervalTimer>();
  timer->Init(interval, actionTime, randomnessMin, randomnessMax);
  return timer;
}

TIntervalTimer* TIntervalTimer::Init(int32_t interval, int32_t actionTime, int32_t randomnessMin,
                                     int32_t randomnessMax) {
  Start(interval, actionTime, randomnessMin, randomnessMax);
  return this;
}

int64_t TIntervalTimer::_GetTimeGone() {
  return Time::GetTimeGone();
}

int64_t TIntervalTimer::CycleNow() {
  return _GetTimeGone();
}

int64_t TIntervalTimer::DrawExtension() {
  return Rand(randomnessMin, randomnessMax);
}

float TIntervalTimer::getTimeGoneInPercents() {
  // An overdue timer counts as 0 remaining and gives 1.0 without a division. The result is a
  // fraction and not a number up to 100.
  const int64_t remaining = SaturateToLong(std::max(0.0, getTimeUntilExpire()));
  return remaining == 0 ? 1.0f : PartGone(static_cast<float>(remaining));
}

float TIntervalTimer::getTimeUntilActionInPercents() {
  // With 125 of 500 left the part is 0.25 and the result 0.75; once the interval is over it stays
  // at 1.0.
  const double part = std::clamp(getTimeUntilAction() / intervalToUse, 0.0, 1.0);
  return static_cast<float>(1.0 - part);
}

double TIntervalTimer::getTimeUntilExpire() {
  return static_cast<double>(UntilExpire());
}

double TIntervalTimer::getTimeUntilAction() {
  return static_cast<double>(UntilAction());
}

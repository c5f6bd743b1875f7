/*
 * Keeps a count of world seconds and moves it forward by the delta time multiplied with the factor
 * in effect. The setters store the raw factor and the modifier separately, and GetTimeFactor joins
 * them with the pause flag, so Update and the two conversion getters agree on the speed. The
 * interval timer reads the same count in milliseconds through GetTime, so its cycles stretch,
 * shrink and stand still together with the clock.
 */
#include "game/game.world.worldtime.base.h"

#include <algorithm>

#include "platform/platform.numeric.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.random.h"

QUORM_REGISTER_CLASS(TWorldTimeBase)
QUORM_REGISTER_CLASS(TWorldTimeBaseIntervalTimer)

TWorldTimeBase* TWorldTimeBase::Init(double timeGone) {
  SetTimeGone(timeGone);
  return this;
}

int TWorldTimeBase::Initialize() {
  _timeGone = 0.0;
  _timeGoneLastUpdate = -1.0;
  _timeFactor = 60.0f;
  _paused = 0;
  return 0;
}

int TWorldTimeBase::SetTimeFactor(float factor) {
  _timeFactor = std::max(0.0f, factor);
  return 0;
}

// Goes through SetTimeFactor so that a large negative delta stops at 0: a factor of 60 with a
// delta of -90 gives 0, not -30.
int TWorldTimeBase::AdjustTimeFactor(float delta) {
  return SetTimeFactor(delta + _timeFactor);
}

// Pausing hides the stored factor instead of clearing it, so the clock resumes at its old speed.
float TWorldTimeBase::GetTimeFactor() {
  if (_paused) {
    return 0.0f;
  }
  return _timeFactor * GetTimeFactorMod();
}

float TWorldTimeBase::GetRawTimeFactor() {
  return _timeFactor;
}

int TWorldTimeBase::SetTimeFactorMod(float mod) {
  _timeFactorMod = std::max(0.0f, mod);
  return 0;
}

int TWorldTimeBase::AdjustTimeFactorMod(float delta) {
  return SetTimeFactorMod(delta + _timeFactorMod);
}

float TWorldTimeBase::GetTimeFactorMod() {
  return _timeFactorMod;
}

float TWorldTimeBase::GetVirtualMinutesPerSecond() {
  return GetTimeFactor() / 60.0f;
}

// A factor of 60 gives 1 second per world minute, 120 gives 0.5. Zero is caught first because the
// division would yield infinity.
float TWorldTimeBase::GetSecondsPerVirtualMinute() {
  const float factor = GetTimeFactor();
  if (factor == 0.0f) {
    return 0.0f;
  }
  return 60.0f / factor;
}

int TWorldTimeBase::IsPaused() {
  return _paused;
}

int TWorldTimeBase::SetPaused(int flag) {
  _paused = flag;
  return 0;
}

int TWorldTimeBase::SetTimeGone(double time) {
  _timeGone = time;
  _timeGoneLastUpdate = time;
  return 0;
}

double TWorldTimeBase::GetTimeGone() {
  return _timeGone;
}

int64_t TWorldTimeBase::GetMillisecondsGone() {
  return SaturateToLong(_timeGone * 1000.0);
}

int TWorldTimeBase::Update() {
  const float step = GetDeltaTimer().GetDelta() * GetTimeFactor();
  _timeGone += step;
  _timeGoneLastUpdate = _timeGone;
  return 0;
}

// --- TWorldTimeBaseIntervalTimer ----------------------------------------------------------------

int64_t TWorldTimeBaseIntervalTimer::CycleNow() {
  return GetTime()->GetMillisecondsGone();
}

int64_t TWorldTimeBaseIntervalTimer::DrawExtension() {
  return RandRange(randomnessMin, randomnessMax);
}

TWorldTimeBaseIntervalTimer* TWorldTimeBaseIntervalTimer::Init(int32_t interval, int32_t actionTime,
                                                               int32_t randomnessMin,
                                                               int32_t randomnessMax) {
  Start(interval, actionTime, randomnessMin, randomnessMax);
  return this;
}

int64_t TWorldTimeBaseIntervalTimer::getTimeUntilExpire() {
  return UntilExpire();
}

// A remainder of zero or less counts as finished at once; PartGone is only asked while time is
// left.
float TWorldTimeBaseIntervalTimer::getTimeGoneInPercents() {
  const int64_t remaining = std::max<int64_t>(0, getTimeUntilExpire());
  // The remaining time is cut to 32 bits before the single-precision division.
  return remaining == 0 ? 1.0f : PartGone(static_cast<float>(static_cast<int32_t>(remaining)));
}

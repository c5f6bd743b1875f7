#include "quorm/base.util.deltatimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/platform.gfx.h"
#include "platform/platform.input.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TDeltaTimer)

std::shared_ptr<TDeltaTimer> TDeltaTimer::_instance;

namespace {

// Slowest pass that is caught up in full; a longer stall simulates only this much.
constexpr int32_t kMaxCatchUpMs = 250;
// Longest sleep of a pass that draws nothing: without steps to wait for (rates of 0) a pass still
// runs this often, for what ends the program without an event of the window system (a signal).
constexpr int32_t kMaxUnseenWaitMs = 100;

// The pass clock runs on 32-bit readings; differences wrap with them, so they stay right when
// the cut reading wraps and never overflow.
int32_t Now32() {
  return static_cast<int32_t>(Time::GetTimeGone());
}
int32_t Since(int32_t begin) {
  return static_cast<int32_t>(static_cast<uint32_t>(Now32()) - static_cast<uint32_t>(begin));
}

// Seconds per tick. An infinite period keeps the accumulator from ever passing it, so a rate of
// 0 stops that tick kind. A negative period would make the step loop add time instead of using
// it up and never end, so negative update rates stop the tick as well.
float FixedPeriod(int perSecond) {
  if (perSecond <= 0) {
    return std::numeric_limits<float>::infinity();
  }
  return 1.0f / static_cast<float>(perSecond);
}

}  // namespace

TDeltaTimer::TDeltaTimer() {
  Init(60, -1, 60);
}

TDeltaTimer& TDeltaTimer::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TDeltaTimer>();
  }
  return *_instance;
}

void TDeltaTimer::ResetForTests() {
  _instance.reset();
}

TDeltaTimer& GetDeltaTimer() {
  return TDeltaTimer::GetInstance();
}

TDeltaTimer* TDeltaTimer::Init(int updatesPerSecond, int rendersPerSecond,
                               int systemUpdatesPerSecond) {
  SetUpdateRate(updatesPerSecond);
  SetSystemUpdateRate(systemUpdatesPerSecond);
  SetRenderRate(rendersPerSecond);
  Reset();
  return this;
}

int TDeltaTimer::SetRenderRate(int perSecond) {
  // A negative period means "unlimited": the render test below then always holds.
  _renderRate = perSecond == 0 ? std::numeric_limits<float>::infinity()
                               : 1.0f / static_cast<float>(perSecond);
  return 0;
}

int TDeltaTimer::SetUpdateRate(int perSecond) {
  _updateRate = FixedPeriod(perSecond);
  return 0;
}

int TDeltaTimer::SetSystemUpdateRate(int perSecond) {
  _systemUpdateRate = FixedPeriod(perSecond);
  return 0;
}

int TDeltaTimer::Reset() {
  _loopBeginTime = Now32();
  return 0;
}

float TDeltaTimer::GetDelta() {
  return _updateRate;
}

float TDeltaTimer::GetCurrentLoopTime() {
  return static_cast<float>(Since(_loopBeginTime));
}

float TDeltaTimer::GetLoopTimeAverage() {
  if (_loopTimeCount == 0) {
    return 0.0f;
  }
  return _loopTimeSum / static_cast<float>(_loopTimeCount);
}

float TDeltaTimer::GetTween() {
  return _updateAccumulator / _updateRate;
}

float TDeltaTimer::GetTweenResult(float currentValue, float oldValue, int avoidShaking) {
  const float tween = GetTween();
  const float result = currentValue * tween + oldValue * (1.0f - tween);
  if (avoidShaking && std::fabs(result - currentValue) < 0.1f) {
    return currentValue;
  }
  return result;
}

int TDeltaTimer::HasLimitedFPS() {
  return _renderRate > 0.0f ? 1 : 0;
}

int TDeltaTimer::UpdateStatistics() {
  // Summed wide: a pass after a long stall or a moved clock must not overflow the counter.
  _secondGone = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{_secondGone} + _lastLoopTime, INT32_MIN, INT32_MAX));
  if (_secondGone < 1000) {
    return 0;
  }
  // A new statistics second; whatever ran past the full second is not carried over.
  _secondGone = 0;
  currentFPS = timesRendered;
  currentUPS = timesUpdated;
  currentSUPS = timesSystemUpdated;
  timesRendered = 0;
  timesUpdated = 0;
  timesSystemUpdated = 0;
  _loopTimeSum = GetLoopTimeAverage();
  _loopTimeCount = 1;
  _currentUpdateTimePerSecond = _updateTime;
  _currentSystemUpdateTimePerSecond = _systemUpdateTime;
  _currentRenderTimePerSecond = _renderTime;
  _updateTime = 0;
  _systemUpdateTime = 0;
  _renderTime = 0;
  return 0;
}

void TDeltaTimer::RunFixedSteps(float& accumulator, float rate, const TCallback& func, int& count,
                                int64_t& timeSpent) {
  accumulator += static_cast<float>(std::max(0, _lastLoopTime)) / 1000.0f;
  const int64_t begin = Time::GetTimeGone();
  // Strictly greater: exactly one step of time waits for the next pass.
  while (accumulator > rate) {
    if (func) {
      func();
    }
    accumulator = std::max(0.0f, accumulator - rate);
    ++count;
  }
  timeSpent += Time::GetTimeGone() - begin;
}

int TDeltaTimer::RunUpdate() {
  RunFixedSteps(_updateAccumulator, _updateRate, _funcUpdate, timesUpdated, _updateTime);
  return 0;
}

int TDeltaTimer::RunSystemUpdate() {
  RunFixedSteps(_systemUpdateAccumulator, _systemUpdateRate, _funcSystemUpdate, timesSystemUpdated,
                _systemUpdateTime);
  return 0;
}

int TDeltaTimer::RunRender() {
  // What the previous pass took, less what this pass has already spent on its updates.
  _renderAccumulator +=
      std::max(0.0f, static_cast<float>(_lastLoopTime) - GetCurrentLoopTime()) / 1000.0f;
  if (_renderAccumulator <= _renderRate) {
    return 0;
  }
  const int64_t begin = Time::GetTimeGone();
  if (_funcRender) {
    _funcRender();
  }
  // Excess time is dropped: a limited render rate never renders twice to catch up.
  _renderAccumulator = 0.0f;
  ++timesRendered;
  _renderTime += Time::GetTimeGone() - begin;
  return 0;
}

int TDeltaTimer::Loop() {
  _lastLoopTime = Since(_loopBeginTime);
  _loopBeginTime = Now32();
  UpdateStatistics();
  _lastLoopTime = std::min(kMaxCatchUpMs, _lastLoopTime);

  RunSystemUpdate();
  RunUpdate();
  const bool unseen = WindowUnseen();
  if (unseen != _unseen) {
    _unseen = unseen;
    TLogger::Log("TDeltaTimer.Loop",
                 unseen ? "The window is out of sight: no frame is drawn until it shows again."
                        : "The window shows again: frames are drawn.",
                 LOG_DBG);
  }
  if (unseen) {
    RunUnseen();
    return 0;
  }
  RunRender();

  _loopTimeSum += GetCurrentLoopTime();
  ++_loopTimeCount;

  // A limited render rate leaves the loop without a vertical-sync flip to pace it; a short sleep
  // keeps it from spinning while the steps are not yet due.
  if (_renderRate > 0.0f &&
      _systemUpdateRate * 1000.0f + _updateRate * 1000.0f - GetCurrentLoopTime() > 0.0f) {
    Delay(1);
  }
  return 0;
}

// No flip waits for the display here, and the loop would otherwise spin through passes with
// nothing to do. The pass sleeps until the next update is due: the next pass runs one once its
// length passes what the step still lacks (RunFixedSteps runs one for more than a step of time),
// so the sleep lasts that many whole milliseconds and one more, less what this pass took already.
// The system updates due meanwhile run together in that pass, at their rate all the same: waking
// for each of them (twice as often as the game updates) cost as much again as the updates
// themselves. Only without updates (a rate of 0) does the next system update set the sleep. The
// sleep ends early for an event of the window system (WaitForEvents), so a key, the close
// request or the window shown again is taken at once. A step that is due at once still gets a
// millisecond.
void TDeltaTimer::RunUnseen() {
  SkipFrame();
  _loopTimeSum += GetCurrentLoopTime();
  ++_loopTimeCount;
  const bool updates = std::isfinite(_updateRate);
  const float lacking =
      (updates ? _updateRate - _updateAccumulator : _systemUpdateRate - _systemUpdateAccumulator) *
          1000.0f -
      GetCurrentLoopTime();
  const float wait =
      std::clamp(std::floor(lacking) + 1.0f, 1.0f, static_cast<float>(kMaxUnseenWaitMs));
  WaitForEvents(static_cast<int32_t>(wait));
}

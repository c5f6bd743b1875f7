#pragma once
// Fixed-step timing of the main loop: fixed updates, system updates at their own rate, and renders
// either limited to a rate or done once per loop pass, with per-second statistics. While nobody
// sees the window (WindowUnseen) a pass renders nothing and sleeps until the next update is due or
// the window system has an event; the updates and system updates keep their pace. One instance,
// created on first use and kept for the whole program (GetDeltaTimer()). Main thread only; the
// callbacks run inside Loop.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.object.h"

class TDeltaTimer : public TObject {
  QUORM_CLASS(TDeltaTimer, TObject)
 public:
  using TCallback = std::function<int()>;

  // Statistics: counts of the current second and of the last completed one.
  int timesUpdated = 0;
  int timesSystemUpdated = 0;
  int timesRendered = 0;
  int currentUPS = 0;
  int currentSUPS = 0;
  int currentFPS = 0;

  // Sets 60 updates, unlimited rendering and 60 system updates per second.
  TDeltaTimer();

  static TDeltaTimer& GetInstance();
  // Drops the one instance; the next GetInstance creates a fresh one (for tests).
  static void ResetForTests();

  // Rates per second. Restarts the pass clock.
  virtual TDeltaTimer* Init(int updatesPerSecond, int rendersPerSecond, int systemUpdatesPerSecond);
  // Unlimited when negative; 0 never renders.
  virtual int SetRenderRate(int perSecond);
  // 0 or below: that tick never runs.
  virtual int SetUpdateRate(int perSecond);
  virtual int SetSystemUpdateRate(int perSecond);
  // Starts the current pass now.
  virtual int Reset();
  // The fixed step in seconds.
  virtual float GetDelta();
  // Milliseconds spent in the current pass so far.
  virtual float GetCurrentLoopTime();
  virtual float GetLoopTimeAverage();
  // How far the simulation has run into the next step (0..1), for interpolated drawing.
  virtual float GetTween();
  // Interpolates between the previous and the current value by the tween; with `avoidShaking`
  // a result closer than 0.1 to the current value snaps to it.
  virtual float GetTweenResult(float currentValue, float oldValue, int avoidShaking);
  virtual int UpdateStatistics();
  virtual int RunUpdate();
  virtual int RunSystemUpdate();
  virtual int RunRender();
  virtual int HasLimitedFPS();
  // One pass of the main loop.
  virtual int Loop();

  // Binding of the three ticks; an empty function leaves that tick without work.
  void SetUpdateFunc(TCallback func) { _funcUpdate = std::move(func); }
  void SetSystemUpdateFunc(TCallback func) { _funcSystemUpdate = std::move(func); }
  void SetRenderFunc(TCallback func) { _funcRender = std::move(func); }

 protected:
  static std::shared_ptr<TDeltaTimer> _instance;

  // Periods in seconds.
  float _updateRate = 1.0f / 60.0f;
  float _systemUpdateRate = 1.0f / 60.0f;
  float _renderRate = -1.0f;  // not above 0: unlimited
  float _timeFactor = 1.0f;   // kept for users of the timer; the timer itself does not read it
  // Seconds waiting to be run.
  float _updateAccumulator = 0.0f;
  float _systemUpdateAccumulator = 0.0f;
  float _renderAccumulator = 0.0f;
  // Milliseconds spent in each tick kind, this second and in the last completed one.
  int64_t _updateTime = 0;
  int64_t _systemUpdateTime = 0;
  int64_t _currentUpdateTimePerSecond = 0;
  int64_t _currentSystemUpdateTimePerSecond = 0;
  int64_t _renderTime = 0;
  int64_t _currentRenderTimePerSecond = 0;
  TCallback _funcUpdate;
  TCallback _funcSystemUpdate;
  TCallback _funcRender;
  int32_t _loopBeginTime = 0;  // clock (cut to 32 bits) at the start of the current pass
  int32_t _lastLoopTime = 0;   // milliseconds of the previous pass, capped after UpdateStatistics
  float _loopTimeSum = 0.0f;
  int _loopTimeCount = 0;
  int32_t _secondGone = 0;  // milliseconds toward the next statistics second

 private:
  // Runs the fixed steps that `accumulator` holds, one `func` call per `rate` seconds.
  void RunFixedSteps(float& accumulator, float rate, const TCallback& func, int& count,
                     int64_t& timeSpent);
  // The pass of a window nobody sees, in place of the render tick: no frame, and a sleep until
  // the next update is due (without updates, the next system update) or an event comes.
  void RunUnseen();

  bool _unseen = false;  // the last pass found the window unseen (logged as it changes)
};

TDeltaTimer& GetDeltaTimer();

#pragma once
// The world clock: world seconds since the calendar's origin, advanced once per fixed update step
// by the step length times a time factor (world seconds per real second), with a modifier on the
// factor and a pause switch. The calendar (TWorldTime) derives from it.

#include <cstdint>

#include "platform/platform.object.h"
#include "quorm/base.util.time.h"

class TWorldTimeBase : public TObject {
  QUORM_CLASS(TWorldTimeBase, TObject)
  // The game rules step the clock minute by minute through _timeGone themselves.
  friend class TGame;

 public:
  virtual TWorldTimeBase* Init(double timeGone);
  // Time, factor and pause back to their defaults; the modifier stays.
  virtual int Initialize();
  // Negative factors become 0.
  virtual int SetTimeFactor(float factor);
  virtual int AdjustTimeFactor(float delta);
  // The factor in effect: factor times modifier, 0 while paused.
  virtual float GetTimeFactor();
  virtual float GetRawTimeFactor();
  // Negative modifiers become 0.
  virtual int SetTimeFactorMod(float mod);
  virtual int AdjustTimeFactorMod(float delta);
  virtual float GetTimeFactorMod();
  virtual float GetVirtualMinutesPerSecond();
  // Real seconds per world minute; 0 while the clock stands.
  virtual float GetSecondsPerVirtualMinute();
  virtual int IsPaused();
  virtual int SetPaused(int flag);
  virtual int SetTimeGone(double time);
  virtual double GetTimeGone();
  // World milliseconds, truncated.
  virtual int64_t GetMillisecondsGone();
  // Advances the time by one fixed step of the delta timer at the factor in effect.
  virtual int Update();

 protected:
  double _timeGone = 0.0;
  // The time as of the last update; kept along with _timeGone, read by nobody.
  double _timeGoneLastUpdate = -1.0;
  float _timeFactor = 60.0f;
  float _timeFactorMod = 1.0f;
  int _paused = 0;
};

// An interval timer on world milliseconds: a cycle runs its interval (plus a random extra drawn
// from the framework's random source at each reset), then an action window, and is expired from
// then on. A derived class names the clock through GetTime().
class TWorldTimeBaseIntervalTimer : public TObject, public TIntervalCycle {
  QUORM_CLASS(TWorldTimeBaseIntervalTimer, TObject)
 public:
  // The clock the timer reads; must outlive the timer's queries.
  virtual TWorldTimeBase* GetTime() = 0;
  virtual TWorldTimeBaseIntervalTimer* Init(int32_t interval, int32_t actionTime,
                                            int32_t randomnessMin, int32_t randomnessMax);
  // Below 0 while more than the interval remains, 1.0 once expired.
  virtual float getTimeGoneInPercents();
  // Negative once expired.
  virtual int64_t getTimeUntilExpire();

 protected:
  int64_t CycleNow() final;
  int64_t DrawExtension() final;
};

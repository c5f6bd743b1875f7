#pragma once
// The millisecond clock of the whole system, a stop watch and repeating interval timers.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.object.h"

// Class-wide clock: a 64-bit counter built from the platform's wrapping 32-bit counter, the time
// gone since the clock was first read, the time since program start and the local date as text.
// Never instantiated for its state; a derived clock class may add its own class functions.
class Time : public TObject {
  QUORM_CLASS(Time, TObject)
 public:
  // Counter value at the first GetTimeGone; 0 = not yet read.
  static int64_t startTime;
  // Counter value when this unit started (program start).
  static int64_t appStartTime;
  // Carry added for every wrap of the platform counter.
  static int64_t MilliSeconds;
  // The last platform counter value, shifted into 0..4294967295.
  static int64_t LastMilliSeconds;

  // Never runs backwards as long as it is read at least once per wrap period (about 49.7 days).
  static int64_t MilliSecsLong();
  // Moves the start so that GetTimeGone returns `milliseconds` now.
  static void SetTimeGone(int64_t milliseconds);
  // Milliseconds since the first call (which returns 0).
  static int64_t GetTimeGone();
  static int64_t GetAppTimeGone();
  // Local date and time through strftime, at most 255 characters.
  static std::string GetSystemTime(const std::string& format);

  // Forgets every reading and starts the unit afresh on the counter installed now (for tests).
  static void ResetForTests();

 private:
  static bool _unitStarted;
  static bool StartUnit();
};

// Measures a span on Time::GetTimeGone (cut to 32 bits), leaving out the stretches it was stopped.
class TStopWatch : public TObject {
  QUORM_CLASS(TStopWatch, TObject)
 public:
  int32_t startTime = -1;  // -1 = never started
  int32_t stopTime = -1;   // -1 = running
  int32_t pausedTime = 0;

  virtual TStopWatch* Init();
  virtual int Reset();
  virtual int Stop();
  // Starts a watch that never ran, resumes a stopped one, leaves a running one alone.
  virtual int Start();
  // Milliseconds measured so far; 0 for a watch that never started.
  virtual int GetTime();

 private:
  static int32_t Now();
};

// The cycle every interval timer runs, whatever its clock and its source of random extensions:
// a cycle starting at t runs its interval until t + intervalToUse, its action window until
// t + intervalToUse + actionTime, and is expired from then on; only `reset` starts the next
// cycle. A timer class names its clock (CycleNow) and its random draw (DrawExtension); each
// query reads the clock once, after any draw.
class TIntervalCycle {
 public:
  int32_t interval = 0;
  int32_t intervalToUse = 0;  // interval plus this cycle's random extension
  int32_t actionTime = 0;
  int32_t randomnessMin = 0;
  int32_t randomnessMax = 0;
  int64_t timer = 0;  // clock value at the start of the current cycle

  virtual ~TIntervalCycle() = default;
  virtual int32_t GetInterval();
  virtual int SetInterval(int32_t value, int resetTimer);
  // Takes effect at the next reset.
  virtual int SetRandomness(int32_t min, int32_t max);
  virtual int SetActionTime(int32_t value, int resetTimer);
  // 1 strictly inside the action window.
  virtual int doAction();
  virtual int isExpired();
  virtual int reachedHalftime();
  // Puts the end of the interval at time 0 of the clock.
  virtual int expire();
  // Draws this cycle's extension and starts the cycle now.
  virtual int reset();

 protected:
  virtual int64_t CycleNow() = 0;
  // A value from randomnessMin to randomnessMax.
  virtual int64_t DrawExtension() = 0;
  // What Init does: stores the settings and starts the first cycle.
  void Start(int32_t interval, int32_t actionTime, int32_t randomnessMin, int32_t randomnessMax);
  // Negative once expired.
  int64_t UntilExpire();
  int64_t UntilAction();
  // The part of the interval gone while `remaining` (> 0) of the cycle is left; below 0 while
  // more than the interval is left.
  float PartGone(float remaining) const;
};

// An interval timer on the framework clock, its extensions drawn from the platform generator.
// Every reading of "now" goes through _GetTimeGone, so a derived class can run the whole timer on
// another clock.
class TIntervalTimer : public TObject, public TIntervalCycle {
  QUORM_CLASS(TIntervalTimer, TObject)
 public:
  // Always a plain TIntervalTimer.
  static std::shared_ptr<TIntervalTimer> Create(int32_t interval, int32_t actionTime = 0,
                                                int32_t randomnessMin = 0,
                                                int32_t randomnessMax = 0);
  virtual TIntervalTimer* Init(int32_t interval, int32_t actionTime, int32_t randomnessMin,
                               int32_t randomnessMax);
  // Below 0 during the interval when there is an action time, 1.0 once expired.
  virtual float getTimeGoneInPercents();
  // 0 at the start of a cycle, 1 from the end of the interval on.
  virtual float getTimeUntilActionInPercents();
  // Negative once expired.
  virtual double getTimeUntilExpire();
  virtual double getTimeUntilAction();

 protected:
  // The timer's time source; Time::GetTimeGone in the base.
  virtual int64_t _GetTimeGone();  // NOLINT(bugprone-reserved-identifier): the name callers know
  int64_t CycleNow() final;
  int64_t DrawExtension() final;
};

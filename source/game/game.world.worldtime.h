#pragma once
// The game's one world clock and calendar (GetWorldTime()), created on first use and kept for the
// program. World time is a count of world seconds since year 0, day 0, 00:00:00. The calendar is
// compressed: a year has 12 days (four seasons of 3 days) and each world day stands for a month
// of 30 calendar days, so the shown date moves one calendar day every 2,880 world seconds while
// the clock runs through a whole day per world day.
//
// Every query taking a world time t reads a t whose whole-second part is 0 or less as "now"
// (callers pass -1), so the first second after the origin cannot be queried.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.world.worldtime.base.h"

class TWorldTime : public TWorldTimeBase {
  QUORM_CLASS(TWorldTime, TWorldTimeBase)
 public:
  static constexpr int DAYLENGTH = 86400;
  static constexpr int HOURLENGTH = 3600;
  static constexpr int DAYPHASE_DAWN = 0;
  static constexpr int DAYPHASE_DAY = 1;
  static constexpr int DAYPHASE_DUSK = 2;
  static constexpr int DAYPHASE_NIGHT = 3;
  static constexpr int SEASON_SPRING = 1;
  static constexpr int SEASON_SUMMER = 2;
  static constexpr int SEASON_AUTUMN = 3;
  static constexpr int SEASON_WINTER = 4;
  // A range bound of the time descriptions that is not given.
  static constexpr int kOpenRange = -1000000;

  // The day phase as of the last Update.
  int currentPhase = DAYPHASE_DAWN;

  TWorldTime* Init(double timeGone) override;
  // The base defaults, then this class's field defaults.
  int Initialize() override;
  // Judges the day phase on the time before the step, calls the phase hook when it changed, then
  // advances the time.
  int Update() override;

  static TWorldTime& GetInstance();
  // Drops the instance; the next GetInstance makes a fresh one (for tests).
  static void ResetForTests();

  // Building and moving times.
  virtual double MakeTime(int year, int day, int64_t hour, int64_t minute, int64_t second);
  // A date of a 360-day real year (month 1-12, day 1-30) placed proportionally into the game year.
  virtual double MakeRealTime(int year, int month, int day, int hour, int minute, int second);
  virtual int AddTimeGone(int years, int days, double hours, double minutes, double seconds);
  // The time (-1: now, whole seconds) moved by the given amounts.
  virtual int64_t ModifyTime(int64_t time = -1, int years = 0, int days = 0, int64_t hours = 0,
                             int64_t minutes = 0, int64_t seconds = 0);
  // A real date "year-month-day hour:minute:second" (parts may be missing) as a game time.
  virtual int64_t GetTimeGoneFromString(const std::string& text);

  // Set-up.
  // A fixed dawn begin at that hour, or -1 for a dawn that follows the sunrise.
  virtual int SetDawnTimeBegin(int hour);
  // Moves time and start time to the year's first second; ignored for 0 and years below 1930.
  virtual int SetStartYear(int year);
  virtual int GetStartYear();
  virtual int SetTimeStart(double time);
  virtual double GetTimeStart();

  // Calendar queries.
  // Whole minutes of now, counted from the start time when sinceStart is non-zero.
  virtual double GetTimeGoneAsMinute(int sinceStart);
  virtual int GetYearLength();
  // Whole days from the start day to t.
  virtual int GetDaysRun(double t = -1);
  virtual int GetStartHour();
  virtual int GetStartDay();
  // Seconds since midnight.
  virtual float GetDayTime(double t = -1);
  virtual int GetDayHour(double t = -1);
  virtual int GetDayMinute(double t = -1);
  virtual int GetDaySecond(double t = -1);
  virtual float GetDayProgress(double t = -1);
  // SEASON_*; 0 for none.
  virtual int GetSeason(double t = -1);
  virtual std::string GetSeasonName(double t = -1);
  // Hours since the origin.
  virtual int GetHour(double t = -1);
  // Days since the origin.
  virtual int GetDay(double t = -1);
  virtual int GetOnDay(double t = -1);
  // 1-12; with 12 days a year, the day of the year.
  virtual int GetMonth(double t = -1);
  virtual int GetYear(double t = -1);
  // 0 up to below 1.
  virtual float GetYearProgress(double t = -1);
  // The coming hour of the day: 24 during the last hour.
  virtual int GetNextHour();
  virtual int64_t GetNextMidnight(double t = -1);
  // 0 is Monday, counted from the origin.
  virtual int GetWeekday(double t = -1);
  // A negative day stands for the day after today.
  virtual int GetWeekdayByDay(int day);
  virtual int GetDaysPerYear();
  virtual int GetDaysPerSeason();
  virtual int GetDaysPerWeek();
  // The calendar day 1-30 of the month.
  virtual int GetDayOfMonth(double t = -1);
  // 1-12.
  virtual int GetDayOfYear(double t = -1);

  // Texts.
  // "MONDAY" ... "SUNDAY" for 0-6, else "UNKNOWN".
  virtual std::string GetDayName(int weekday);
  // 0-6 for a day name in any letter case, else 0.
  virtual int GetDayFromName(const std::string& name);
  // The day number with the localised word for day and short weekday; -1 for today.
  virtual std::string GetFormattedDay(int day);
  virtual std::string GetFormattedDayLong(int day);
  // "h", "i" and "s" in the format replaced by the two-digit hour, minute and second.
  virtual std::string GetFormattedTime(double t, const std::string& format);
  virtual std::string GetFormattedGameDate(double t, const std::string& format);
  // As GetFormattedTime, then "d" (calendar day), "m" (month), "y" (year), "g" (day of the game,
  // from 1), "w" (day name) and "W" (weekday number), both weekdays counted from the start day.
  virtual std::string GetFormattedDate(double t, const std::string& format);
  // The duration from `from` (-1: now) to `to`.
  virtual std::string GetFormattedTimeDifference(double from, double to, const std::string& format);
  // "d", "h" and "i" replaced by whole days, hours and minutes with their localised units.
  virtual std::string GetFormattedDuration(double duration, const std::string& format);

  // Sun and day phases; times of day in seconds after midnight.
  virtual int GetSunrise(double t = -1);
  virtual int GetSunset(double t = -1);
  virtual float GetDayLightLength(double t = -1);
  virtual float GetDawnDuration(double t = -1);
  virtual float GetDayDuration(double t = -1);
  virtual float GetDuskDuration(double t = -1);
  virtual float GetNightDuration(double t = -1);
  virtual float GetDawnPhaseBegin(double t = -1);
  virtual float GetDayPhaseBegin(double t = -1);
  virtual float GetDuskPhaseBegin(double t = -1);
  virtual float GetNightPhaseBegin(double t = -1);
  virtual int IsNight(double t = -1);
  virtual int IsDawn(double t = -1);
  virtual int IsDay(double t = -1);
  virtual int IsDusk(double t = -1);
  // Phase hooks, called by Update when the phase changes.
  virtual int SetDawn();
  virtual int SetDay();
  virtual int SetDusk();
  virtual int SetNight();
  // DAYPHASE_*, or -1 when the time fits no phase.
  virtual int GetDayPhase(double t = -1);
  virtual std::string GetDayPhaseText(double t = -1);
  // How far the phase of t has run, 0 to below 1; only exactly -1 is "now" here.
  virtual float GetDayPhaseProgress(double t = -1);

  // Time descriptions: world times (whole seconds) described by ranges. Random values come from
  // the framework's random source, both bounds included; -1 means "not given".
  virtual int64_t CalcTime_HoursFromNow(int hours, int hoursMax);
  virtual int64_t CalcTime_DaysFromNowAtHour(int days, int daysMax, int hour, int hourMax);
  // The next day of that weekday (0 = Monday), a week ahead when it is today's.
  virtual int64_t CalcTime_WeekdayAtHour(int weekday, int hour, int hourMax);
  // A real calendar date; a year below 1000 counts from the current year.
  virtual int64_t CalcTime_ExactDate(int year, int yearMax, int month, int monthMax, int day,
                                     int dayMax, int hour, int hourMax, int minute, int minuteMax);
  // A date of the game calendar (day 1 to days per year).
  virtual int64_t CalcTime_ExactGameDate(int year, int yearMax, int day, int dayMax, int hour,
                                         int hourMax, int minute, int minuteMax);
  // One of the above by kind (1-7) with the values as its arguments; -1 when it cannot be made.
  virtual int64_t CalcTime_Auto(int kind, const std::vector<int>& values);

 protected:
  static std::shared_ptr<TWorldTime> _instance;

  double _timeStart = 0.0;
  int _daysPerSeason = 3;
  int _daysPerWeek = 7;
  // Fixed dawn begin in seconds after midnight; 0 or below: dawn follows the sunrise.
  int _dawnTime = -1;

 private:
  // t, or now when t's whole-second part is 0 or less.
  double ResolveTime(double t);
  // The hour part of the time descriptions: a whole hour, or a random whole minute between two.
  int64_t HourPart(int hour, int hourMax);
};

TWorldTime& GetWorldTime();

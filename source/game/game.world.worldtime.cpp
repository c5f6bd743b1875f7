/*
 * Turns the clock's count of world seconds into a calendar, sun times, day phases and texts, and
 * works out target times for later events. A game year has four seasons of a few days each, and
 * the same year is also read as twelve months of 30 calendar days, so one game day can span a
 * whole month. Queries resolve their argument through ResolveTime, and the phase boundaries are
 * chained from dawn onwards, starting at sunrise or a fixed dawn hour. Update records the phase
 * before it advances the clock. The CalcTime functions return absolute world seconds and leave the
 * clock alone.
 */
#include "game/game.world.worldtime.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.stringhelper.h"

QUORM_REGISTER_CLASS(TWorldTime)

std::shared_ptr<TWorldTime> TWorldTime::_instance;

// Creates the clock on first use. The reference stays valid until ResetForTests drops the
// instance, after which the next call builds a fresh one.
TWorldTime& TWorldTime::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TWorldTime>();
  }
  return *_instance;
}

void TWorldTime::ResetForTests() {
  _instance.reset();
}

TWorldTime& GetWorldTime() {
  return TWorldTime::GetInstance();
}

// An argument below one second, so 0 and fractions as well as -1, stands for the current time;
// anything later is used as given.
double TWorldTime::ResolveTime(double t) {
  return SaturateToLong(t) <= 0 ? GetTimeGone() : t;
}

TWorldTime* TWorldTime::Init(double timeGone) {
  SetTimeGone(timeGone);
  return this;
}

// The base reset runs first, then the calendar's own fields. Three days per season make a year of
// 12 days, and a dawn time of -1 lets the sunrise decide when dawn begins.
int TWorldTime::Initialize() {
  TWorldTimeBase::Initialize();
  _timeStart = 0.0;
  _daysPerSeason = 3;
  _daysPerWeek = 7;
  currentPhase = DAYPHASE_DAWN;
  _dawnTime = -1;
  return 0;
}

// The phase is taken from the time before this step, so currentPhase follows a boundary one update
// after the clock has crossed it. A setter is called only when the phase changes.
int TWorldTime::Update() {
  const int phase = GetDayPhase(-1);
  if (phase != currentPhase) {
    switch (phase) {
      case DAYPHASE_NIGHT:
        SetNight();
        break;
      case DAYPHASE_DUSK:
        SetDusk();
        break;
      case DAYPHASE_DAY:
        SetDay();
        break;
      case DAYPHASE_DAWN:
        SetDawn();
        break;
      default:
        break;
    }
  }
  return TWorldTimeBase::Update();
}

// --- Building and moving times ------------------------------------------------------------------

// Counted in double: every whole number up to 2^53 is exact there, and no input overflows.
double TWorldTime::MakeTime(int year, int day, int64_t hour, int64_t minute, int64_t second) {
  // Parts may exceed their usual range and simply carry over, and negative parts subtract. With 12
  // days a year, year 1985 and day 6 make 1985 * 12 + 6 = 23826 days.
  const double days = static_cast<double>(year) * GetDaysPerYear() + day;
  return ((days * 24.0 + static_cast<double>(hour)) * 60.0 + static_cast<double>(minute)) * 60.0 +
         static_cast<double>(second);
}

// The real date's day number in its 360-day year counts from 0 (1 January is day 0), so that the
// date comes back from GetMonth and GetDayOfMonth as given.
double TWorldTime::MakeRealTime(int year, int month, int day, int hour, int minute, int second) {
  // With 12 game days a year, 16 July is real day 195 and becomes game day 6.5. The half day
  // already means noon, and the given hour is added on top: hour 9 ends at 21:00.
  const float realDay = static_cast<float>((month - 1) * 30 + day - 1);
  const float gameDay = realDay * static_cast<float>(GetDaysPerYear()) / 360.0f;
  const double days = static_cast<double>(year) * GetDaysPerYear() + static_cast<double>(gameDay);
  return ((days * 24.0 + hour) * 60.0 + minute) * 60.0 + second;
}

// Shifts the clock itself, unlike ModifyTime, which only returns a moved time. Negative amounts
// turn it back.
int TWorldTime::AddTimeGone(int years, int days, double hours, double minutes, double seconds) {
  const double add =
      seconds + 60.0 * (minutes + 60.0 * (hours + 24.0 * (days + static_cast<double>(years) *
                                                                     GetDaysPerYear())));
  _timeGone += add;
  _timeGoneLastUpdate += add;
  return 0;
}

int64_t TWorldTime::ModifyTime(int64_t time, int years, int days, int64_t hours, int64_t minutes,
                               int64_t seconds) {
  // Only exactly -1 means the current time here; 0 stays the calendar's origin, which ResolveTime
  // would replace.
  if (time == -1) {
    time = SaturateToLong(GetTimeGone());
  }
  return SaturateToLong(static_cast<double>(time) + MakeTime(years, days, hours, minutes, seconds));
}

namespace {

// Always returns at least one part, even for an empty text, so the caller may read the first part
// unchecked. Neighbouring delimiters give empty parts.
std::vector<std::string> Split(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (true) {
    // Without a further delimiter the length passed to substr reaches past the end, and substr
    // cuts it to the rest of the text.
    const size_t end = text.find(delimiter, begin);
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

// A part that was left out counts as 0, so a date without a clock or a clock without seconds can
// still be read.
int PartAsInt(const std::vector<std::string>& parts, size_t index) {
  return index < parts.size() ? ParseInt(parts[index]) : 0;
}

}  // namespace

// The real month becomes the game day; the real day of the month becomes a fraction of that game
// day, which is then spread over its hours and minutes.
int64_t TWorldTime::GetTimeGoneFromString(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ' ');
  const std::vector<std::string> date = Split(parts[0], '-');
  const int year = PartAsInt(date, 0);
  float gameDay = 0.0f;
  if (date.size() > 1) {
    gameDay = static_cast<float>(ParseInt(date[1]) - 1);
    if (date.size() > 2) {
      gameDay +=
          static_cast<float>(GetDaysPerYear()) / 365.0f * static_cast<float>(ParseInt(date[2]));
    }
  }
  std::vector<std::string> clock;
  if (parts.size() > 1) {
    clock = Split(parts[1], ':');
  }
  // For "1985-07-15 10:30" and 12 days a year, gameDay is 6 + 12 / 365 * 15, about 6.493. The
  // fraction gives 11 hours and 50 minutes, the clock adds 10 and 30, and MakeTime carries the 80
  // minutes: day 6 at 22:20.
  const float hours = 24.0f * (gameDay - std::floor(gameDay));
  const float minutes = 60.0f * (hours - std::floor(hours));
  return SaturateToLong(MakeTime(year, SaturateToInt(std::floor(gameDay)),
                                 SaturateToLong(std::floor(hours)) + PartAsInt(clock, 0),
                                 SaturateToLong(std::floor(minutes)) + PartAsInt(clock, 1),
                                 PartAsInt(clock, 2)));
}

// --- Set-up -------------------------------------------------------------------------------------

int TWorldTime::SetDawnTimeBegin(int hour) {
  _dawnTime = hour == -1 ? -1 : hour * HOURLENGTH;
  return 0;
}

// Years before 1930 are ignored without a sign to the caller, as the return value is 0 either way.
// An accepted year moves both the clock and the start to its first midnight, so the days run begin
// at 0.
int TWorldTime::SetStartYear(int year) {
  if (year == 0 || year < 1930) {
    return 0;
  }
  const double start = MakeTime(year, 0, 0, 0, 0);
  SetTimeGone(start);
  SetTimeStart(start);
  return 0;
}

int TWorldTime::GetStartYear() {
  return GetYear(_timeStart);
}

int TWorldTime::SetTimeStart(double time) {
  _timeStart = time;
  return 0;
}

double TWorldTime::GetTimeStart() {
  return _timeStart;
}

// --- Calendar queries ---------------------------------------------------------------------------

double TWorldTime::GetTimeGoneAsMinute(int sinceStart) {
  const double start = sinceStart ? _timeStart : 0.0;
  return std::floor((GetTimeGone() - start) / 60.0);
}

int TWorldTime::GetYearLength() {
  return GetDaysPerYear() * DAYLENGTH;
}

int TWorldTime::GetDaysRun(double t) {
  return GetDay(t) - GetStartDay();
}

// Hours since the calendar's origin, not the hour of the day, because GetHour does not wrap at 24.
int TWorldTime::GetStartHour() {
  return GetHour(_timeStart);
}

int TWorldTime::GetStartDay() {
  return GetDay(_timeStart);
}

// Seconds since midnight, the scale on which the phase boundaries are given as well.
float TWorldTime::GetDayTime(double t) {
  return static_cast<float>(std::fmod(ResolveTime(t), double{DAYLENGTH}));
}

// The hour on the clock face, 0 to 23, while GetHour keeps counting across days. The value is held
// to the 64-bit range before the remainder is taken.
int TWorldTime::GetDayHour(double t) {
  return static_cast<int>(SaturateToLong(std::floor(ResolveTime(t) / DAYLENGTH * 24.0)) % 24);
}

int TWorldTime::GetDayMinute(double t) {
  return static_cast<int>(SaturateToLong(std::floor(ResolveTime(t) / 60.0)) % 60);
}

int TWorldTime::GetDaySecond(double t) {
  return SaturateToInt(std::fmod(ResolveTime(t), 60.0));
}

float TWorldTime::GetDayProgress(double t) {
  return GetDayTime(t) / static_cast<float>(DAYLENGTH);
}

// Winter joins the last month with the first two, so it runs across the turn of the year.
int TWorldTime::GetSeason(double t) {
  switch (GetMonth(t)) {
    case 3:
    case 4:
    case 5:
      return SEASON_SPRING;
    case 6:
    case 7:
    case 8:
      return SEASON_SUMMER;
    case 9:
    case 10:
    case 11:
      return SEASON_AUTUMN;
    case 12:
    case 1:
    case 2:
      return SEASON_WINTER;
    default:
      return 0;
  }
}

std::string TWorldTime::GetSeasonName(double t) {
  switch (GetSeason(t)) {
    case SEASON_SPRING:
      return "SPRING";
    case SEASON_SUMMER:
      return "SUMMER";
    case SEASON_AUTUMN:
      return "AUTUMN";
    case SEASON_WINTER:
      return "WINTER";
    default:
      return "UNKNOWN";
  }
}

int TWorldTime::GetHour(double t) {
  return SaturateToInt(std::floor(ResolveTime(t) / HOURLENGTH));
}

int TWorldTime::GetDay(double t) {
  return SaturateToInt(std::floor(ResolveTime(t) / DAYLENGTH));
}

int TWorldTime::GetOnDay(double t) {
  return GetDay(t) + 1;
}

int TWorldTime::GetMonth(double t) {
  const double years = ResolveTime(t) / GetYearLength();
  return static_cast<int>(SaturateToLong(std::floor(years * 12.0)) % 12) + 1;
}

int TWorldTime::GetYear(double t) {
  return SaturateToInt(std::floor(ResolveTime(t) / GetYearLength()));
}

float TWorldTime::GetYearProgress(double t) {
  return static_cast<float>(std::fmod(ResolveTime(t) / GetYearLength(), 1.0));
}

// Not wrapped: during hour 23 the result is 24.
int TWorldTime::GetNextHour() {
  return GetDayHour(-1) + 1;
}

// At exactly midnight the result is the midnight a full day later. For 90000, 01:00 on day 1, it
// is 90000 + 86400 - 3600 = 172800.
int64_t TWorldTime::GetNextMidnight(double t) {
  t = ResolveTime(t);
  return SaturateToLong(t + DAYLENGTH - std::fmod(t, double{DAYLENGTH}));
}

// Counts weekdays from the calendar's origin, while GetFormattedDate counts them from the start
// day, so the two numbers may differ for the same time. Negative days are raised to 0 to keep the
// remainder usable as an index.
int TWorldTime::GetWeekday(double t) {
  return std::max(0, GetDay(t)) % _daysPerWeek;
}

// The caller's way of counting decides the weekday: day 0 of whatever count is passed in has index
// 0.
int TWorldTime::GetWeekdayByDay(int day) {
  if (day < 0) {
    day = GetOnDay(-1);
  }
  return std::max(0, day) % _daysPerWeek;
}

int TWorldTime::GetDaysPerYear() {
  return 4 * _daysPerSeason;
}

int TWorldTime::GetDaysPerSeason() {
  return _daysPerSeason;
}

int TWorldTime::GetDaysPerWeek() {
  return _daysPerWeek;
}

// The year progress is single precision, as is its product with 360; at the exact start of some
// calendar days that product falls just short and still names the day before.
int TWorldTime::GetDayOfMonth(double t) {
  // The year is spread over 360 calendar days. With 12 game days, each game day covers 30 of them,
  // so the date moves on every 48 world minutes.
  const float calendarDay = GetYearProgress(t) * 360.0f;
  return static_cast<int>(SaturateToLong(std::floor(calendarDay)) % 30) + 1;
}

// Counts from 1: day 23826 in year 1985 of 12-day years gives 23826 - 23820 + 1 = 7.
int TWorldTime::GetDayOfYear(double t) {
  return GetDay(t) - GetYear(t) * GetDaysPerYear() + 1;
}

// --- Sun and day phases -------------------------------------------------------------------------

// Sunrise and sunset follow the year as cosine and sine curves over a 366-day real year (x runs
// over the real day number, 30.5 days a month); 58.1 stretches one radian to about two months.
// With 12 game days a year only the month and the 30th calendar day move the sun.
namespace {

constexpr double kSunCurveStretch = static_cast<double>(58.1f);

double SunDay(int month, int dayOfMonth, int daysPerYear) {
  // Both divisions are whole-number ones, so with 12 days a year the step is 0 up to the 29th and
  // 1 on the 30th. The days per year must lie between 1 and 360, or a divisor becomes 0.
  const int step = dayOfMonth / (360 / daysPerYear);
  return (month - 1) * 30.5 + step;
}

}  // namespace

// Seconds after midnight; the curve itself is in minutes and stays between 260 and 440, or 04:20
// and 07:20. Early January has x = 0 and gives about 07:19, early July has x = 183 and gives about
// 04:21.
int TWorldTime::GetSunrise(double t) {
  const double x = SunDay(GetMonth(t), GetDayOfMonth(t), GetDaysPerYear());
  return SaturateToInt(60.0 * (350.0 + 90.0 * std::cos((x + 8.0) / kSunCurveStretch)));
}

// The curve stays between 985 and 1165 minutes, or 16:25 and 19:25. Early January gives about
// 16:26, early July about 19:24.
int TWorldTime::GetSunset(double t) {
  const double x = SunDay(GetMonth(t), GetDayOfMonth(t), GetDaysPerYear());
  return SaturateToInt(60.0 * (1075.0 + 90.0 * std::sin((x - 83.0) / kSunCurveStretch)));
}

float TWorldTime::GetDayLightLength(double t) {
  return static_cast<float>(GetSunset(t) - GetSunrise(t));
}

// 0.15 of a day is 12960 seconds, or 3 hours 36 minutes, in all seasons. Only day and night change
// their length over the year.
float TWorldTime::GetDawnDuration(double /*t*/) {
  return 0.15f * static_cast<float>(DAYLENGTH);
}

float TWorldTime::GetDayDuration(double t) {
  return GetDayLightLength(t);
}

float TWorldTime::GetDuskDuration(double /*t*/) {
  return 0.15f * static_cast<float>(DAYLENGTH);
}

// 60480 is what dawn and dusk leave of a day: 86400 - 2 * 12960. Taking the daylight from it makes
// the four phases add up to exactly one day, so this number must change along with the two
// durations.
float TWorldTime::GetNightDuration(double t) {
  return 60480.0f - GetDayLightLength(t);
}

// Only a dawn time above 0 overrides the sun. Otherwise dawn ends at sunrise: about 07:19 in early
// January puts its begin at about 03:43.
float TWorldTime::GetDawnPhaseBegin(double t) {
  if (_dawnTime > 0) {
    return static_cast<float>(_dawnTime);
  }
  return static_cast<float>(GetSunrise(t)) - GetDawnDuration(t);
}

// Each later boundary builds on the one before, so a fixed dawn hour moves day, dusk and night
// too. Dawn set to 5 lets the day begin at 08:36 whatever the sunrise, while its length still
// follows the sun.
float TWorldTime::GetDayPhaseBegin(double t) {
  return GetDawnPhaseBegin(t) + GetDawnDuration(t);
}

float TWorldTime::GetDuskPhaseBegin(double t) {
  return GetDayPhaseBegin(t) + GetDayDuration(t);
}

float TWorldTime::GetNightPhaseBegin(double t) {
  return GetDuskPhaseBegin(t) + GetDuskDuration(t);
}

int TWorldTime::IsNight(double t) {
  return GetDayPhase(t) == DAYPHASE_NIGHT ? 1 : 0;
}

int TWorldTime::IsDawn(double t) {
  return GetDayPhase(t) == DAYPHASE_DAWN ? 1 : 0;
}

int TWorldTime::IsDay(double t) {
  return GetDayPhase(t) == DAYPHASE_DAY ? 1 : 0;
}

int TWorldTime::IsDusk(double t) {
  return GetDayPhase(t) == DAYPHASE_DUSK ? 1 : 0;
}

// This and the next three setters only record the phase and do not move the clock. The next Update
// puts the computed phase back if the two differ.
int TWorldTime::SetDawn() {
  currentPhase = DAYPHASE_DAWN;
  return 0;
}

int TWorldTime::SetDay() {
  currentPhase = DAYPHASE_DAY;
  return 0;
}

int TWorldTime::SetDusk() {
  currentPhase = DAYPHASE_DUSK;
  return 0;
}

int TWorldTime::SetNight() {
  currentPhase = DAYPHASE_NIGHT;
  return 0;
}

int TWorldTime::GetDayPhase(double t) {
  const float d = GetDayTime(t);
  const float dawn = GetDawnPhaseBegin(t);
  const float day = GetDayPhaseBegin(t);
  const float dusk = GetDuskPhaseBegin(t);
  const float night = GetNightPhaseBegin(t);
  // Each phase includes its begin and excludes its end, so a boundary second belongs to the later
  // phase alone.
  if (dawn <= d && d < day) {
    return DAYPHASE_DAWN;
  }
  if (day <= d && d < dusk) {
    return DAYPHASE_DAY;
  }
  if (dusk <= d && d < night) {
    return DAYPHASE_DUSK;
  }
  // Night is the one phase in two pieces, from its begin to midnight and from midnight to dawn,
  // hence the "or".
  if (d >= night || d < dawn) {
    return DAYPHASE_NIGHT;
  }
  return -1;
}

std::string TWorldTime::GetDayPhaseText(double t) {
  switch (GetDayPhase(t)) {
    case DAYPHASE_DAWN:
      return "DAWN";
    case DAYPHASE_DAY:
      return "DAY";
    case DAYPHASE_DUSK:
      return "DUSK";
    case DAYPHASE_NIGHT:
      return "NIGHT";
    default:
      return "UKNOWN";
  }
}

// The night runs over midnight into the next dawn; its part after midnight continues the count
// of the evening instead of going negative.
float TWorldTime::GetDayPhaseProgress(double t) {
  // Fixes the current time once, so that the phase and its boundaries below are worked out for the
  // same moment.
  if (t == -1.0) {
    t = GetTimeGone();
  }
  const float d = GetDayTime(t);
  switch (GetDayPhase(t)) {
    case DAYPHASE_DAWN:
      return (d - GetDawnPhaseBegin(t)) / GetDawnDuration(t);
    case DAYPHASE_DAY:
      return (d - GetDayPhaseBegin(t)) / GetDayDuration(t);
    case DAYPHASE_DUSK:
      return (d - GetDuskPhaseBegin(t)) / GetDuskDuration(t);
    case DAYPHASE_NIGHT: {
      const float begin = GetNightPhaseBegin(t);
      // Begin and length both come from the sun at t. In early January night begins at about 20:02
      // and lasts about 7:41, so 01:00 is 4:58 into it, a progress of about 0.65.
      const float sinceBegin = d < begin ? d + static_cast<float>(DAYLENGTH) - begin : d - begin;
      return sinceBegin / GetNightDuration(t);
    }
    default:
      return 0.0f;
  }
}

// --- Texts --------------------------------------------------------------------------------------

namespace {

// The position is the weekday index, with Monday as 0. The names also form the ends of the
// localization keys, so renaming one here breaks its lookup.
constexpr std::array<const char*, 7> kDayNames = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                                  "FRIDAY", "SATURDAY", "SUNDAY"};

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string TWorldTime::GetDayName(int weekday) {
  if (weekday < 0 || weekday >= static_cast<int>(kDayNames.size())) {
    return "UNKNOWN";
  }
  return kDayNames[weekday];
}

// Case does not matter. An unknown name gives 0, which a caller cannot tell from Monday.
int TWorldTime::GetDayFromName(const std::string& name) {
  const std::string upper = UpperCase(name);
  for (size_t i = 0; i < kDayNames.size(); ++i) {
    if (upper == kDayNames[i]) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

// With -1 the days since the start are shown, counted from 0. Day 8 has weekday index 8 % 7 = 1
// and gets the short name of Tuesday.
std::string TWorldTime::GetFormattedDay(int day) {
  if (day == -1) {
    day = GetDaysRun(-1);
  }
  return std::to_string(day) + "." + GetLocale("DAY") + " (" +
         GetLocale("WEEK_SHORT_" + GetDayName(GetWeekdayByDay(day))) + ")";
}

std::string TWorldTime::GetFormattedDayLong(int day) {
  return GetLocale("WEEK_LONG_" + GetDayName(GetWeekdayByDay(day)));
}

// Every "h", "i" and "s" in the format is replaced, so it cannot hold words with these letters.
// For 90300, "h:i" gives "01:05".
std::string TWorldTime::GetFormattedTime(double t, const std::string& format) {
  std::string text = ReplaceAll(format, "h", TwoDigits(GetDayHour(t)));
  text = ReplaceAll(text, "i", TwoDigits(GetDayMinute(t)));
  return ReplaceAll(text, "s", TwoDigits(GetDaySecond(t)));
}

std::string TWorldTime::GetFormattedGameDate(double t, const std::string& format) {
  return GetFormattedDate(t, format);
}

// Each placeholder is replaced in the result of the ones before, so a later placeholder letter
// inside an inserted day name is replaced too ("W" in "WEDNESDAY" when the format holds "W").
// The weekdays of "w" and "W" count from the start day, which is always "MONDAY".
std::string TWorldTime::GetFormattedDate(double t, const std::string& format) {
  const int daysRun = GetDaysRun(t);
  std::string text = GetFormattedTime(t, format);
  text = ReplaceAll(text, "d", TwoDigits(GetDayOfMonth(t)));
  text = ReplaceAll(text, "m", TwoDigits(GetMonth(t)));
  text = ReplaceAll(text, "y", std::to_string(GetYear(t)));
  text = ReplaceAll(text, "g", std::to_string(daysRun + 1));
  text = ReplaceAll(text, "w", GetDayName(GetWeekdayByDay(daysRun)));
  return ReplaceAll(text, "W", std::to_string(GetWeekdayByDay(daysRun)));
}

// Only "from" understands -1 as the current time; "to" is always taken as an absolute time.
std::string TWorldTime::GetFormattedTimeDifference(double from, double to,
                                                   const std::string& format) {
  if (from == -1.0) {
    from = GetTimeGone();
  }
  return GetFormattedDuration(to - from, format);
}

std::string TWorldTime::GetFormattedDuration(double duration, const std::string& format) {
  // Each unit is cut to a whole number and taken off before the next: 100000 seconds give 1 day, 3
  // hours and 46 minutes, and the last 40 seconds are dropped. The split ignores the format, so
  // one without "d" does not turn days into hours.
  const int64_t days = SaturateToLong(duration / DAYLENGTH);
  const int64_t hours =
      SaturateToLong((duration - static_cast<double>(days) * DAYLENGTH) / HOURLENGTH);
  const int64_t minutes = SaturateToLong(
      (duration - static_cast<double>(days) * DAYLENGTH - static_cast<double>(hours) * HOURLENGTH) /
      60.0);
  std::string text = ReplaceAll(format, "d", std::to_string(days) + GetLocale("DAY_SHORT"));
  text = ReplaceAll(text, "h", std::to_string(hours) + GetLocale("HOUR_SHORT"));
  return ReplaceAll(text, "i", std::to_string(minutes) + GetLocale("MINUTE_SHORT"));
}

// --- Time descriptions --------------------------------------------------------------------------

namespace {

// The value, or a random one up to the bound when a bound other than the value is given.
int InRange(int value, int upperBound) {
  if (upperBound != value && upperBound > TWorldTime::kOpenRange) {
    return RandRange(value, upperBound);
  }
  return value;
}

}  // namespace

// Without an upper hour the result falls on the full hour. With one it is drawn in minutes, so 9
// to 11 draws between 540 and 660, and 615 means 10:15.
int64_t TWorldTime::HourPart(int hour, int hourMax) {
  if (hourMax == -1) {
    return int64_t{hour} * HOURLENGTH;
  }
  // Minutes of far-out hours are held to the range of the random source instead of overflowing.
  auto minutes = [](int h) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{h} * 60, INT32_MIN, INT32_MAX));
  };
  return int64_t{RandRange(minutes(hour), minutes(hourMax))} * 60;
}

// Counts from the present moment, so the current minutes and seconds are kept; only whole hours
// are drawn.
int64_t TWorldTime::CalcTime_HoursFromNow(int hours, int hoursMax) {
  const int h = hoursMax == -1 ? hours : RandRange(hours, hoursMax);
  return SaturateToLong(GetTimeGone() + static_cast<double>(h) * HOURLENGTH);
}

// Counts from today's midnight, not from now. With 0 days and an hour that has gone by, the result
// lies in the past.
int64_t TWorldTime::CalcTime_DaysFromNowAtHour(int days, int daysMax, int hour, int hourMax) {
  const int d = daysMax == -1 ? days : RandRange(days, daysMax);
  const double dayStart = MakeTime(0, GetDay(-1) + d, 0, 0, 0);
  return SaturateToLong(dayStart + static_cast<double>(HourPart(hour, hourMax)));
}

int64_t TWorldTime::CalcTime_WeekdayAtHour(int weekday, int hour, int hourMax) {
  // A week has seven days here whatever the calendar's week length.
  const int today = GetWeekday(-1);
  // Today's weekday means a week from now, so the result is never today. From weekday 5 to 1 it is
  // (7 - 5 + 1) % 7 = 3 days.
  const int ahead = weekday == today ? 7 : (7 - today + weekday) % 7;
  const double dayStart = MakeTime(0, GetDay(-1) + ahead, 0, 0, 0);
  return SaturateToLong(dayStart + static_cast<double>(HourPart(hour, hourMax)));
}

// A -1 for month, day, hour or minute draws from its full range, before the upper bound is looked
// at.
int64_t TWorldTime::CalcTime_ExactDate(int year, int yearMax, int month, int monthMax, int day,
                                       int dayMax, int hour, int hourMax, int minute,
                                       int minuteMax) {
  year = InRange(year, yearMax);
  if (month == -1) {
    month = RandRange(1, 12);
  }
  month = InRange(month, monthMax);
  if (day == -1) {
    day = RandRange(1, 30);
  }
  day = InRange(day, dayMax);
  if (hour == -1) {
    hour = RandRange(0, 23);
  }
  hour = InRange(hour, hourMax);
  if (minute == -1) {
    minute = RandRange(0, 59);
  }
  minute = InRange(minute, minuteMax);
  // A small year is an offset to the current one, added after the draw so that the bound is an
  // offset too: 0 to 2 in 1985 gives 1985 to 1987.
  if (year < 1000) {
    year += GetYear(-1);
  }
  return SaturateToLong(MakeRealTime(year, month, day, hour, minute, 0));
}

// The drawn day (1 to days per year) goes to MakeTime as it is, although MakeTime counts days
// from 0: a game date is one day later than its number reads.
int64_t TWorldTime::CalcTime_ExactGameDate(int year, int yearMax, int day, int dayMax, int hour,
                                           int hourMax, int minute, int minuteMax) {
  // The year is absolute here; small values are not added to the current year as
  // CalcTime_ExactDate does.
  if (yearMax != year && yearMax >= 0) {
    year = RandRange(year, yearMax);
  }
  if (day == -1) {
    day = RandRange(1, GetDaysPerYear());
  }
  day = InRange(day, dayMax);
  if (hour == -1) {
    hour = RandRange(0, 23);
  }
  hour = InRange(hour, hourMax);
  if (minute == -1) {
    minute = RandRange(0, 59);
  }
  minute = InRange(minute, minuteMax);
  return SaturateToLong(MakeTime(year, day, hour, minute, 0));
}

// Picks the operation by kind and reads the values by position. An empty list, an unknown kind or
// a single value for kinds 2 and 3 gives -1. Callers should check for it, since the calendar
// queries would read -1 as the current time.
int64_t TWorldTime::CalcTime_Auto(int kind, const std::vector<int>& values) {
  const size_t k = values.size();
  if (k == 0) {
    return -1;
  }
  // A value that is not given is the open bound, which the operations never draw at random.
  auto at = [&values](size_t index) { return index < values.size() ? values[index] : kOpenRange; };
  // (value, upper bound) pairs; a pair without its bound takes the value as bound.
  auto value = [&](size_t pair) { return at(2 * pair); };
  // Giving a lone last value as its own bound makes InRange return it without a draw. With {1985,
  // 1990, 3} the year is drawn and the month is fixed at 3.
  auto bound = [&](size_t pair) { return 2 * pair + 1 < k ? values[2 * pair + 1] : at(2 * pair); };
  switch (kind) {
    case 1:
      return CalcTime_HoursFromNow(values[0], k >= 2 ? values[1] : -1);
    case 2:
      if (k == 1) {
        return -1;
      }
      // The second value changes its meaning with the count: with two values it is the hour, with
      // three or more it is the upper bound of the days and the hour comes third.
      if (k == 2) {
        return CalcTime_DaysFromNowAtHour(values[0], -1, values[1], -1);
      }
      return CalcTime_DaysFromNowAtHour(values[0], values[1], values[2], k >= 4 ? values[3] : -1);
    case 3:
      if (k == 1) {
        return -1;
      }
      return CalcTime_WeekdayAtHour(values[0], values[1], k >= 3 ? values[2] : -1);
    case 4:
      return CalcTime_ExactDate(at(0), kOpenRange, at(1), kOpenRange, at(2), kOpenRange, at(3),
                                kOpenRange, at(4), kOpenRange);
    // Kinds 5 and 7 read pairs, so the month is at index 2, whereas kinds 4 and 6 read single
    // values without bounds.
    case 5:
      return CalcTime_ExactDate(value(0), bound(0), value(1), bound(1), value(2), bound(2),
                                value(3), bound(3), value(4), bound(4));
    case 6:
      return CalcTime_ExactGameDate(at(0), kOpenRange, at(1), kOpenRange, at(2), kOpenRange, at(3),
                                    kOpenRange);
    case 7:
      return CalcTime_ExactGameDate(value(0), bound(0), value(1), bound(1), value(2), bound(2),
                                    value(3), bound(3));
    default:
      return -1;
  }
}

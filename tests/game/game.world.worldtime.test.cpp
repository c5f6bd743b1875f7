/*
 * Checks the game calendar built on the world clock: time is a count of seconds since an origin,
 * and dates, sun, day phases, texts and described future times are worked out from it. A year has
 * 12 world days of 86,400 s, each standing for one month of 30 calendar days. The date getters
 * read a time below 1 as the current time, so tests set the clock first and then pass -1. Setting
 * a start year moves the clock too, so a chosen time must be set after it. Random results are
 * checked by replaying the same draws in the same order.
 */
#include "game/game.world.worldtime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.random.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// 1985 years x 12 days x 86,400 s = 2,058,048,000.
constexpr double kStart1985 = 2058048000.0;  // 00:00 on the first day of 1985

class WorldTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetWorldTime hands out one shared instance that a test may have moved, so it is reset on
    // both sides of a test; w is new for each test anyway.
    TWorldTime::ResetForTests();
    ResetFramework();
    GetDeltaTimer().Init(30, 30, 60);
  }
  void TearDown() override {
    TWorldTime::ResetForTests();
    ResetFramework();
  }

  // Seconds after 00:00 of the first day of 1985, with the game started then.
  void StartAt1985(double offset) {
    w.SetStartYear(1985);
    w.SetTimeGone(kStart1985 + offset);
  }

  TWorldTime w;
};

// --- set-up and the calendar --------------------------------------------------------------------

TEST_F(WorldTimeTest, SingletonStartsAtTheOriginAndIgnoresEarlyStartYears) {
  TWorldTime& world = GetWorldTime();
  EXPECT_EQ(&world, &TWorldTime::GetInstance());
  EXPECT_EQ(world.GetTimeGone(), 0.0);
  EXPECT_EQ(world.GetTimeStart(), 0.0);
  EXPECT_EQ(world.GetRawTimeFactor(), 60.0f);

  // 1930 is the first year accepted: 1929 and 0 leave the clock at the origin.
  world.SetStartYear(1929);
  world.SetStartYear(0);
  EXPECT_EQ(world.GetTimeGone(), 0.0);
  world.SetStartYear(1930);
  EXPECT_EQ(world.GetTimeGone(), world.MakeTime(1930, 0, 0, 0, 0));
  EXPECT_EQ(world.GetTimeStart(), world.GetTimeGone());
  world.SetStartYear(1985);
  EXPECT_EQ(world.GetTimeGone(), kStart1985);
  EXPECT_EQ(world.GetStartYear(), 1985);
  // 1985 x 12 = 23,820 whole days since the origin.
  EXPECT_EQ(world.GetStartDay(), 23820);
  EXPECT_EQ(world.GetStartHour(), 23820 * 24);

  world.SetTimeFactorMod(3.0f);
  world.SetDawnTimeBegin(5);
  // Initialize clears the time, the start and the fixed dawn hour, but keeps the modifier. Dawn is
  // again sunrise minus dawn length, about 13,388 s in month 1, and not 5 x 3600 = 18,000.
  world.Initialize();
  EXPECT_EQ(world.GetTimeGone(), 0.0);
  EXPECT_EQ(world.GetTimeStart(), 0.0);
  EXPECT_EQ(world.GetTimeFactorMod(), 3.0f);
  EXPECT_EQ(world.GetDawnPhaseBegin(world.MakeTime(1985, 0, 12, 0, 0)),
            static_cast<float>(world.GetSunrise(world.MakeTime(1985, 0, 12, 0, 0))) -
                world.GetDawnDuration());
}

TEST_F(WorldTimeTest, CompressedYearOfTwelveDaysInFourSeasons) {
  EXPECT_EQ(w.GetDaysPerYear(), 12);
  EXPECT_EQ(w.GetDaysPerSeason(), 3);
  EXPECT_EQ(w.GetDaysPerWeek(), 7);
  EXPECT_EQ(w.GetYearLength(), 1036800);
  EXPECT_EQ(w.MakeTime(1985, 0, 0, 0, 0), kStart1985);

  // Every world day is a month; seasons by month, winter wrapping over the year's end.
  const int seasons[] = {4, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4};
  // MakeTime counts days from 0, while months and days of the year count from 1, so day 0 is month
  // 1.
  for (int day = 0; day < 12; ++day) {
    const double t = w.MakeTime(1985, day, 12, 0, 0);
    EXPECT_EQ(w.GetMonth(t), day + 1);
    EXPECT_EQ(w.GetDayOfYear(t), day + 1);
    EXPECT_EQ(w.GetYear(t), 1985);
    EXPECT_EQ(w.GetSeason(t), seasons[day]) << "month " << day + 1;
  }
  EXPECT_EQ(w.GetSeasonName(w.MakeTime(1985, 3, 0, 0, 0)), "SPRING");
  EXPECT_EQ(w.GetSeasonName(w.MakeTime(1985, 11, 0, 0, 0)), "WINTER");
  // A calendar day lasts 86,400 / 30 = 2,880 s, so month 12 ends on the 30th.
  const double lastSecond = w.MakeTime(1986, 0, 0, 0, 0) - 1;
  EXPECT_EQ(w.GetYear(lastSecond), 1985);
  EXPECT_EQ(w.GetMonth(lastSecond), 12);
  EXPECT_EQ(w.GetDayOfMonth(lastSecond), 30);
  EXPECT_LT(w.GetYearProgress(lastSecond), 1.0f);
}

TEST_F(WorldTimeTest, DatePartsOfATime) {
  StartAt1985(0);
  EXPECT_EQ(w.GetYear(-1), 1985);
  EXPECT_EQ(w.GetMonth(-1), 1);
  EXPECT_EQ(w.GetDayOfMonth(-1), 1);
  EXPECT_EQ(w.GetDayOfYear(-1), 1);
  EXPECT_EQ(w.GetDayHour(-1), 0);
  EXPECT_EQ(w.GetSeason(-1), TWorldTime::SEASON_WINTER);
  // GetDay counts from 0 and GetOnDay from 1. The weekday is the day count modulo 7 with Monday as
  // 0: 23,820 leaves 6.
  EXPECT_EQ(w.GetDay(-1), 23820);
  EXPECT_EQ(w.GetOnDay(-1), 23821);
  EXPECT_EQ(w.GetWeekday(-1), 6);  // Sunday

  // Three world hours are 3.75 calendar days of 2,880 s.
  const double t = kStart1985 + 3 * 3600;
  EXPECT_EQ(w.GetDayHour(t), 3);
  EXPECT_EQ(w.GetDayOfMonth(t), 4);

  const double u = w.MakeTime(1985, 5, 12, 30, 15);
  EXPECT_EQ(w.GetDayHour(u), 12);
  EXPECT_EQ(w.GetDayMinute(u), 30);
  EXPECT_EQ(w.GetDaySecond(u), 15);
  // 12 x 3600 + 30 x 60 + 15 = 45,015 s since midnight; the progress divides this by the 86,400 s
  // of a day.
  EXPECT_EQ(w.GetDayTime(u), 45015.0f);
  EXPECT_EQ(w.GetDayProgress(u), 45015.0f / 86400.0f);
  // GetHour counts on from the origin, unlike GetDayHour, which starts again at each midnight.
  EXPECT_EQ(w.GetHour(u), (23820 + 5) * 24 + 12);
  EXPECT_EQ(w.GetDayOfMonth(u), 16);  // 165.6 calendar days into the year
  EXPECT_EQ(w.GetNextMidnight(u), static_cast<int64_t>(w.MakeTime(1985, 6, 0, 0, 0)));
  EXPECT_EQ(w.GetDaysRun(u), 5);
}

TEST_F(WorldTimeTest, TimesOfTheFirstSecondMeanNow) {
  StartAt1985(23 * 3600 + 30 * 60);
  for (double t : {-1.0, 0.0, 0.99, -5000.0}) {
    EXPECT_EQ(w.GetDayHour(t), 23) << t;
    EXPECT_EQ(w.GetDayMinute(t), 30) << t;
  }
  // The next hour is not wrapped: 23 is followed by 24, not 0.
  EXPECT_EQ(w.GetNextHour(), 24);
  EXPECT_EQ(w.GetDayHour(1.0), 0);  // one second past the origin is a real time

  // Without a start year the start time 0 reads as now.
  TWorldTime fresh;
  fresh.SetTimeGone(kStart1985 + 7200);
  EXPECT_EQ(fresh.GetStartYear(), 1985);
  EXPECT_EQ(fresh.GetStartHour(), 23820 * 24 + 2);
  // The start and the current time are the same moment here, so no days have run.
  EXPECT_EQ(fresh.GetDaysRun(-1), 0);
}

TEST_F(WorldTimeTest, WeekdaysByDay) {
  StartAt1985(0);
  // The day count is wrapped into the week: 9 modulo 7 = 2.
  EXPECT_EQ(w.GetWeekdayByDay(9), 2);
  EXPECT_EQ(w.GetWeekdayByDay(0), 0);
  // A negative day stands for tomorrow.
  EXPECT_EQ(w.GetWeekdayByDay(-1), 23821 % 7);
  EXPECT_EQ(w.GetDayName(4), "FRIDAY");
  // The name lookup does not wrap, so 7 is not Monday again.
  EXPECT_EQ(w.GetDayName(7), "UNKNOWN");
  EXPECT_EQ(w.GetDayName(-1), "UNKNOWN");
  EXPECT_EQ(w.GetDayFromName("friday"), 4);
  EXPECT_EQ(w.GetDayFromName("Sunday"), 6);
  // An unknown name falls back to 0, the index of Monday.
  EXPECT_EQ(w.GetDayFromName("someday"), 0);
}

TEST_F(WorldTimeTest, MovingAndBuildingTimes) {
  StartAt1985(100.7);
  // The arguments run from years down to seconds; 4 min 5 s make the 245. The fraction of 0.7 s
  // stays on the clock, whereas ModifyTime below returns whole seconds.
  w.AddTimeGone(1, 2, 3, 4, 5);
  EXPECT_DOUBLE_EQ(w.GetTimeGone(), kStart1985 + 100.7 + 1036800 + 2 * 86400 + 3 * 3600 + 245);

  w.SetTimeGone(kStart1985 + 100.7);
  EXPECT_EQ(w.ModifyTime(-1, 3, 0, 0, 0, 0),
            static_cast<int64_t>(kStart1985) + 100 + 3 * int64_t{1036800});
  // A base of 0 is taken literally here and does not mean now: one day plus 2 h 3 min 4 s is
  // 86,400 + 7,384.
  EXPECT_EQ(w.ModifyTime(0, 0, 1, 2, 3, 4), 86400 + 7384);
  EXPECT_EQ(w.GetTimeGoneAsMinute(0), std::floor((kStart1985 + 100.7) / 60));
  // With 1 the minutes count from the start of the game: 100.7 s hold one whole minute.
  EXPECT_EQ(w.GetTimeGoneAsMinute(1), 1.0);
}

TEST_F(WorldTimeTest, RealDatesPlacedIntoTheGameYear) {
  // A real date comes back from the calendar as given.
  const double t = w.MakeRealTime(1990, 3, 10, 0, 0, 0);
  EXPECT_EQ(w.GetYear(t), 1990);
  EXPECT_EQ(w.GetMonth(t), 3);
  EXPECT_EQ(w.GetDayOfMonth(t), 10);
  // Its hours are hours of the game day, which spans the whole month.
  EXPECT_EQ(w.MakeRealTime(1990, 3, 10, 8, 15, 0), t + 8 * 3600 + 15 * 60);
  // MakeRealTime counts month and day from 1, MakeTime its day from 0, so both calls name the
  // first second of 1990.
  EXPECT_EQ(w.MakeRealTime(1990, 1, 1, 0, 0, 0), w.MakeTime(1990, 0, 0, 0, 0));

  EXPECT_EQ(w.GetTimeGoneFromString("1985"), static_cast<int64_t>(kStart1985));
  // The 15th of June is 15/365 of a game year into month 6: day 5, 11:50.
  EXPECT_EQ(w.GetTimeGoneFromString("1985-06-15"),
            static_cast<int64_t>(w.MakeTime(1985, 5, 11, 50, 0)));
  // The time of day is added to the place the date already has within the game day: 11:50 +
  // 10:05:07 = 21:55:07.
  EXPECT_EQ(w.GetTimeGoneFromString("1985-06-15 10:05:07"),
            static_cast<int64_t>(w.MakeTime(1985, 5, 21, 55, 7)));
  // Parts left out add nothing, so a year and month alone give the first second of that month's
  // world day.
  EXPECT_EQ(w.GetTimeGoneFromString("1985-03"), static_cast<int64_t>(w.MakeTime(1985, 2, 0, 0, 0)));
}

// --- sun and day phases -------------------------------------------------------------------------

TEST_F(WorldTimeTest, SunFollowsTheSeason) {
  struct TCase {
    int month;
    int sunrise;
    int sunset;
  };
  // The sun times are seconds since midnight: 26,348 is 07:19:08 and 15,657 is 04:20:57.
  const TCase cases[] = {
      {1, 26348, 59154}, {4, 20237, 65287}, {7, 15657, 69839}, {10, 21806, 63669}};
  for (const TCase& c : cases) {
    const double t = w.MakeTime(1985, c.month - 1, 0, 30, 0);  // calendar day 1
    EXPECT_EQ(w.GetSunrise(t), c.sunrise) << "month " << c.month;
    EXPECT_EQ(w.GetSunset(t), c.sunset) << "month " << c.month;
    EXPECT_EQ(w.GetDayLightLength(t), static_cast<float>(c.sunset - c.sunrise));
    // Dawn and dusk take 12,960 s each, which leaves 60,480 s for day and night together. In month
    // 1 the day lasts 32,806 s and the night 27,674 s.
    EXPECT_EQ(w.GetNightDuration(t), 60480.0f - static_cast<float>(c.sunset - c.sunrise));
  }
  // This is 3 h 36 min plus one single-precision step; the exact comparison relies on float
  // arithmetic.
  EXPECT_EQ(w.GetDawnDuration(), 12960.0009765625f);
  EXPECT_EQ(w.GetDuskDuration(), 12960.0009765625f);
}

TEST_F(WorldTimeTest, DayPhasesWithAutomaticAndFixedDawn) {
  struct TCase {
    int hour;
    int phase;
    const char* text;
  };
  // In month 1 dawn starts at 26,348 - 12,960 = 13,388 s (03:43:08), day at 07:19:08, dusk at
  // 16:25:54 and night at 59,154 + 12,960 = 72,114 s (20:01:54). The hours below fall inside these
  // phases, with night on both sides of midnight.
  const TCase cases[] = {{5, TWorldTime::DAYPHASE_DAWN, "DAWN"},
                         {12, TWorldTime::DAYPHASE_DAY, "DAY"},
                         {17, TWorldTime::DAYPHASE_DUSK, "DUSK"},
                         {21, TWorldTime::DAYPHASE_NIGHT, "NIGHT"},
                         {2, TWorldTime::DAYPHASE_NIGHT, "NIGHT"}};
  for (const TCase& c : cases) {
    const double t = w.MakeTime(1985, 0, c.hour, 0, 0);
    EXPECT_EQ(w.GetDayPhase(t), c.phase) << c.hour;
    EXPECT_EQ(w.GetDayPhaseText(t), c.text) << c.hour;
  }
  const double noon = w.MakeTime(1985, 0, 12, 0, 0);
  EXPECT_EQ(w.GetDayPhaseBegin(noon), 26348.0f);   // the sunrise
  EXPECT_EQ(w.GetDuskPhaseBegin(noon), 59154.0f);  // the sunset
  // Exactly one of the four phase flags may be set at a time.
  EXPECT_EQ(w.IsDay(noon) + w.IsDawn(noon) + w.IsDusk(noon) + w.IsNight(noon), 1);

  // A fixed dawn hour shifts the whole day but leaves the seasonal length of daylight alone. Day
  // starts at 18,000 + 12,960 = 30,960 s, and dusk follows after July's 54,182 s of light, at
  // 85,142 s (23:39:02).
  w.SetDawnTimeBegin(5);
  const double july = w.MakeTime(1985, 6, 12, 0, 0);
  EXPECT_EQ(w.GetDawnPhaseBegin(july), 18000.0f);
  EXPECT_FLOAT_EQ(w.GetDayPhaseBegin(july), 30960.0f);  // 08:36
  EXPECT_FLOAT_EQ(w.GetDuskPhaseBegin(july), 30960.0f + w.GetDayLightLength(july));
  // The first second of a phase belongs to it: 04:59 is still night, 05:00 is dawn.
  EXPECT_EQ(w.GetDayPhase(w.MakeTime(1985, 6, 4, 59, 0)), TWorldTime::DAYPHASE_NIGHT);
  EXPECT_EQ(w.GetDayPhase(w.MakeTime(1985, 6, 5, 0, 0)), TWorldTime::DAYPHASE_DAWN);
}

TEST_F(WorldTimeTest, PhaseProgressRunsFromZeroTowardsOne) {
  const double dayStart = w.MakeTime(1985, 0, 0, 0, 0);
  const float dawn = w.GetDawnPhaseBegin(dayStart + 1);
  EXPECT_EQ(w.GetDayPhaseProgress(dayStart + dawn), 0.0f);
  EXPECT_FLOAT_EQ(w.GetDayPhaseProgress(dayStart + 26348 + (59154 - 26348) / 2.0), 0.5f);
  // The night runs on past midnight instead of going negative.
  const float evening = w.GetDayPhaseProgress(dayStart + 23 * 3600);
  // 02:00 lies before the night's start at 20:01:54 on the same clock, so a plain difference would
  // be negative. Counted across midnight it is 21,486 s into a night of 27,674 s.
  const float morning = w.GetDayPhaseProgress(dayStart + 2 * 3600);
  EXPECT_GT(evening, 0.0f);
  EXPECT_GT(morning, 0.0f);
  EXPECT_LT(morning, 1.0f);

  w.SetTimeGone(dayStart + 12 * 3600);
  EXPECT_EQ(w.GetDayPhaseProgress(-1), w.GetDayPhaseProgress(dayStart + 12 * 3600));
}

TEST_F(WorldTimeTest, UpdateCallsThePhaseHookOnTheTimeBeforeTheStep) {
  w.SetTimeFactor(180.0f);
  w.SetTimeGone(w.MakeTime(1985, 0, 2, 0, 0));
  // Setting the time does not judge the phase: it still reads dawn at 02:00, which is night, until
  // Update runs.
  EXPECT_EQ(w.currentPhase, TWorldTime::DAYPHASE_DAWN);
  w.Update();
  EXPECT_EQ(w.currentPhase, TWorldTime::DAYPHASE_NIGHT);
  EXPECT_EQ(w.GetTimeGone(), w.MakeTime(1985, 0, 2, 0, 0) + (1.0f / 30.0f) * 180.0f);

  // The step that crosses into dawn is still judged as night.
  const double midnight = w.MakeTime(1985, 0, 0, 0, 0);
  const double beforeDawn = midnight + w.GetDawnPhaseBegin(midnight) - 1;
  // One second before dawn, a step of about 6 s crosses the border. The first Update judges the
  // old time and reports night; the second starts after the border and reports dawn.
  w.SetTimeGone(beforeDawn);
  w.Update();
  EXPECT_EQ(w.currentPhase, TWorldTime::DAYPHASE_NIGHT);
  w.Update();
  EXPECT_EQ(w.currentPhase, TWorldTime::DAYPHASE_DAWN);
}

// --- texts --------------------------------------------------------------------------------------

TEST_F(WorldTimeTest, ClockAndDateTexts) {
  // Three world hours are 10,800 s, or 3.75 calendar days, which is why the date already shows the
  // 4th.
  StartAt1985(3 * 3600);
  EXPECT_EQ(w.GetFormattedDate(-1, "h:i"), "03:00");
  EXPECT_EQ(w.GetFormattedDate(-1, "d.m.y"), "04.01.1985");
  EXPECT_EQ(w.GetFormattedDate(-1, "h:i d.m.y"), "03:00 04.01.1985");
  EXPECT_EQ(w.GetFormattedGameDate(-1, "h:i d.m.y"), "03:00 04.01.1985");
  EXPECT_EQ(w.GetFormattedTime(w.MakeTime(1985, 9, 14, 7, 9), "h:i:s"), "14:07:09");
  // Placeholders are replaced wherever they stand, inside words too.
  EXPECT_EQ(w.GetFormattedTime(-1, "this"), "t030000");

  // Day of the game and weekday count from the start day, whatever the calendar weekday.
  EXPECT_EQ(w.GetFormattedDate(-1, "g w W"), "1 MONDAY 0");
  // Two world days on, W gives 2 and g, which counts from 1, gives 3. The name follows from the 2,
  // although the calendar weekday of day 23,822 is Tuesday. The extra 60 s stay within the month's
  // first calendar day.
  w.SetTimeGone(kStart1985 + 2 * 86400 + 60);
  // The "W" of the inserted day name is replaced as well.
  EXPECT_EQ(w.GetFormattedDate(-1, "W, w"), "2, 2EDNESDAY");
  EXPECT_EQ(w.GetFormattedDate(-1, "g. d.m.y"), "3. 01.03.1985");
}

// The HUD shows the clock as "h:i" and the date as "d.m.y". The clock runs through a whole day
// per world day; the date is the compressed calendar's: the day of the month moves every 48 world
// minutes and the month with every world day (twelve to the year), so the clock passing midnight
// starts the next month on its first day.
TEST_F(WorldTimeTest, HudClockAndDateOverTheDays) {
  struct Case {
    int day, minute;  // world day of the game and minute of that day
    const char* clock;
    const char* date;
  };
  // The day of the month is the minute divided by 48, rounded down, plus 1: minute 465 gives 9 + 1
  // = 10, and minute 1,439 gives 29 + 1 = 30. World day 12 is the first of the next year.
  const Case cases[] = {
      {0, 0, "00:00", "01.01.1985"},
      {0, 24, "00:24", "01.01.1985"},
      {0, 47, "00:47", "01.01.1985"},
      {0, 48, "00:48", "02.01.1985"},
      {0, 73, "01:13", "02.01.1985"},
      {0, 75, "01:15", "02.01.1985"},
      {0, 98, "01:38", "03.01.1985"},
      {0, 465, "07:45", "10.01.1985"},
      {0, 12 * 60, "12:00", "16.01.1985"},
      {0, 23 * 60 + 59, "23:59", "30.01.1985"},
      {1, 0, "00:00", "01.02.1985"},
      {1, 30, "00:30", "01.02.1985"},
      {11, 23 * 60 + 59, "23:59", "30.12.1985"},
      {12, 0, "00:00", "01.01.1986"},
      {12, 50, "00:50", "02.01.1986"},
  };
  w.SetStartYear(1985);
  for (const Case& c : cases) {
    w.SetTimeGone(kStart1985 + c.day * 86400.0 + c.minute * 60.0);
    EXPECT_EQ(w.GetFormattedDate(-1, "h:i"), c.clock) << c.day << " " << c.minute;
    EXPECT_EQ(w.GetFormattedDate(-1, "d.m.y"), c.date) << c.day << " " << c.minute;
  }
}

TEST_F(WorldTimeTest, DurationTextsUseTheLocalisedUnits) {
  // 90,061 s are one day, one hour, one minute and one second; the second has no placeholder and
  // is dropped. With no language loaded, the unit's key itself is printed.
  EXPECT_EQ(w.GetFormattedDuration(90061, "d h i"), "1DAY_SHORT 1HOUR_SHORT 1MINUTE_SHORT");

  TTempFolder folder;
  TLocalization::LoadLanguageFile(
      folder.Write("lang_de.txt", "DAY_SHORT = T\nHOUR_SHORT = Std\nMINUTE_SHORT = Min\n").string(),
      "de");
  TLocalization::SetCurrentLanguage("de");
  // Units are cut off, not rounded: 59 s short of a full hour's last minute still prints 59Min.
  EXPECT_EQ(w.GetFormattedDuration(2 * 86400 + 5 * 3600 + 59 * 60 + 59, "d h i"), "2T 5Std 59Min");
  EXPECT_EQ(w.GetFormattedTimeDifference(0, 7200, "h"), "2Std");
  // A first time of -1 stands for the clock's 10,000 s, so the difference is 600 s.
  w.SetTimeGone(10000);
  EXPECT_EQ(w.GetFormattedTimeDifference(-1, 10000 + 600, "i"), "10Min");
}

TEST_F(WorldTimeTest, DayTexts) {
  StartAt1985(2 * 86400 + 3600);
  // The number is the count of days passed, 2, where the placeholder g would print 3. The same
  // count picks the weekday.
  EXPECT_EQ(w.GetFormattedDay(-1), "2.DAY (WEEK_SHORT_WEDNESDAY)");
  EXPECT_EQ(w.GetFormattedDayLong(4), "WEEK_LONG_FRIDAY");

  TTempFolder folder;
  TLocalization::LoadLanguageFile(
      folder.Write("lang_de.txt", "DAY = Tag\nWEEK_SHORT_MONDAY = Mo\nWEEK_LONG_MONDAY = Montag\n")
          .string(),
      "de");
  TLocalization::SetCurrentLanguage("de");
  // Day 7 keeps its number in the text, but the weekday wraps round to Monday.
  EXPECT_EQ(w.GetFormattedDay(7), "7.Tag (Mo)");
  EXPECT_EQ(w.GetFormattedDayLong(14), "Montag");
}

// --- time descriptions --------------------------------------------------------------------------

class WorldTimeDescriptionTest : public WorldTimeTest {
 protected:
  void SetUp() override {
    WorldTimeTest::SetUp();
    // The start day 23,820 has weekday 6, so three days later it is (6 + 3) modulo 7 = 2.
    StartAt1985(3 * 86400 + 5 * 3600 + 17);  // a Wednesday of the calendar, 05:00:17
  }
  int64_t Now() { return static_cast<int64_t>(w.GetTimeGone()); }
  int64_t DayStart(int daysAhead) {
    // Year 0 adds nothing, so the day count since the origin carries the whole date and may run
    // far past 12.
    return static_cast<int64_t>(w.MakeTime(0, w.GetDay(-1) + daysAhead, 0, 0, 0));
  }
};

TEST_F(WorldTimeDescriptionTest, HoursAndDaysFromNow) {
  EXPECT_EQ(w.GetWeekday(-1), 2);
  // Hours are added to the current second, giving 07:00:17, while days at an hour start from
  // midnight and drop the 17 s. An upper bound of -1 means no range.
  EXPECT_EQ(w.CalcTime_HoursFromNow(2, -1), Now() + 7200);
  EXPECT_EQ(w.CalcTime_DaysFromNowAtHour(1, -1, 9, -1), DayStart(1) + int64_t{9} * 3600);

  // The expected draws must follow the order used by the calls: the hours for the first, then day
  // and minute for the second. Another order would give each value the wrong random number.
  ResetMersenneTwister();
  const int hours = RandRange(2, 4);
  const int days = RandRange(3, 1);
  // A range of hours is drawn in minutes, 540 to 660, so the result can fall between full hours.
  const int minute = RandRange(9 * 60, 11 * 60);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_HoursFromNow(2, 4), Now() + int64_t{hours} * 3600);
  EXPECT_EQ(w.CalcTime_DaysFromNowAtHour(3, 1, 9, 11), DayStart(days) + int64_t{minute} * 60);
}

TEST_F(WorldTimeDescriptionTest, NextWeekdayNeverToday) {
  // Today is weekday 2 and 08:00 is still ahead, yet the result is a full week away.
  EXPECT_EQ(w.CalcTime_WeekdayAtHour(2, 8, -1), DayStart(7) + int64_t{8} * 3600);
  EXPECT_EQ(w.CalcTime_WeekdayAtHour(3, 0, -1), DayStart(1));
  // From weekday 2 to 0 the count wraps over the week's end: 0 - 2 + 7 = 5 days.
  EXPECT_EQ(w.CalcTime_WeekdayAtHour(0, 0, -1), DayStart(5));
  const int64_t friday = w.CalcTime_Auto(3, {4, 10});
  EXPECT_EQ(friday, DayStart(2) + int64_t{10} * 3600);
  EXPECT_EQ(w.GetWeekday(static_cast<double>(friday)), 4);
}

TEST_F(WorldTimeDescriptionTest, ExactDates) {
  // A small year is relative to the current one, 1985 + 2 = 1987, while 1990 below is taken as it
  // stands.
  EXPECT_EQ(w.GetYear(static_cast<double>(w.CalcTime_ExactDate(
                2, -1000000, 6, -1000000, 1, -1000000, 0, -1000000, 0, -1000000))),
            1987);
  const int64_t t = w.CalcTime_ExactDate(1990, 1990, 6, 6, 15, 15, 8, 8, 30, 30);
  EXPECT_EQ(t, static_cast<int64_t>(w.MakeRealTime(1990, 6, 15, 8, 30, 0)));

  // A month range with a given day still draws the month.
  ResetMersenneTwister();
  // The equal year bounds use up no draw, so the month gets the first number after the reset.
  const int month = RandRange(3, 5);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_ExactDate(1990, 1990, 3, 5, 5, 5, 10, 10, 30, 30),
            static_cast<int64_t>(w.MakeRealTime(1990, month, 5, 10, 30, 0)));
  // -1 draws a value, and a bound that differs from the drawn value draws again between them.
  ResetMersenneTwister();
  // Two draws are needed: the first replaces the -1, the second runs from that value to 20, even
  // when the first lies above 20.
  const int drawnDay = RandRange(1, 30);
  const int day = RandRange(drawnDay, 20);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_ExactDate(1990, 1990, 3, 3, -1, 20, 10, 10, 30, 30),
            static_cast<int64_t>(w.MakeRealTime(1990, 3, day, 10, 30, 0)));

  // Game dates: the day is passed on as given, the year never relative.
  EXPECT_EQ(w.CalcTime_ExactGameDate(5, 5, 2, 2, 8, 8, 30, 30),
            static_cast<int64_t>(w.MakeTime(5, 2, 8, 30, 0)));
  ResetMersenneTwister();
  // The year is drawn before the day, so the replay must keep this order.
  const int year = RandRange(1990, 1992);
  const int gameDay = RandRange(1, 12);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_ExactGameDate(1990, 1992, -1, TWorldTime::kOpenRange, 0, 0, 0, 0),
            static_cast<int64_t>(w.MakeTime(year, gameDay, 0, 0, 0)));
}

// The kind picks the operation: 1 hours from now, 2 days ahead at an hour, 3 a weekday, 4 and 5
// real dates, 6 and 7 game dates. In 5 and 7 the values come as pairs of bounds.
TEST_F(WorldTimeDescriptionTest, AutoPicksTheOperationByKind) {
  constexpr int N = TWorldTime::kOpenRange;
  EXPECT_EQ(w.CalcTime_Auto(1, {}), -1);
  EXPECT_EQ(w.CalcTime_Auto(8, {1, 2}), -1);
  // Kinds 2 and 3 need at least a day and an hour; a single value gives -1.
  EXPECT_EQ(w.CalcTime_Auto(2, {1}), -1);
  EXPECT_EQ(w.CalcTime_Auto(3, {1}), -1);
  EXPECT_EQ(w.CalcTime_Auto(1, {3}), Now() + int64_t{3} * 3600);
  EXPECT_EQ(w.CalcTime_Auto(2, {1, 9}), DayStart(1) + int64_t{9} * 3600);
  // With three values the first two are the day range and the last is the hour.
  EXPECT_EQ(w.CalcTime_Auto(2, {1, 1, 9}), DayStart(1) + int64_t{9} * 3600);
  // The sixth value is ignored: a date ends at the minute.
  EXPECT_EQ(w.CalcTime_Auto(4, {1990, 3, 10, 8, 15, 99}),
            static_cast<int64_t>(w.MakeRealTime(1990, 3, 10, 8, 15, 0)));
  // Missing values are the open bound itself, not drawn.
  EXPECT_EQ(w.CalcTime_Auto(4, {1990, 3, 10}),
            static_cast<int64_t>(w.MakeRealTime(1990, 3, 10, N, N, 0)));
  EXPECT_EQ(w.CalcTime_Auto(6, {1990, 2, 8, 30}),
            static_cast<int64_t>(w.MakeTime(1990, 2, 8, 30, 0)));

  // Ranges come in pairs; a pair without its bound keeps its value.
  ResetMersenneTwister();
  const int month = RandRange(3, 5);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_Auto(5, {1990, 1990, 3, 5, 10}),
            static_cast<int64_t>(w.MakeRealTime(1990, month, 10, N, N, 0)));
  ResetMersenneTwister();
  // With four values both day and hour have a range. The -1 keeps the day at 1 without a draw, so
  // the first number goes to the time, 480 to 540 minutes.
  const int hour = RandRange(8 * 60, 9 * 60);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_Auto(2, {1, -1, 8, 9}), DayStart(1) + int64_t{hour} * 60);
  ResetMersenneTwister();
  // Game dates draw the hour as a whole number, 6 or 7, instead of in minutes.
  const int gameHour = RandRange(6, 7);
  ResetMersenneTwister();
  EXPECT_EQ(w.CalcTime_Auto(7, {1990, 1990, 4, 4, 6, 7}),
            static_cast<int64_t>(w.MakeTime(1990, 4, gameHour, N, 0)));
}

}  // namespace

/*
 * Checks how a person is created, hired, put to work, tired out and trained, mostly with exact
 * numbers. World time is set by hand through SetNow, a fake clock stands in for the real one, and
 * listeners record the events a person sends, so each test can step through time and compare the
 * results and the order of events. Points come from a chain: an update finds the interval over,
 * picks the next skill the device allows, credits the production and counts the use, which may
 * raise the level. Tests that pin drawn values depend on the state of the shared random generator.
 */
#include "game/game.person.base.h"

#include <gtest/gtest.h>

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

using States = TPersonActionStates;

// One recorded event. The sender is a bare pointer that serves for identity checks and does not
// keep the object alive.
struct Seen {
  std::string trigger;
  TObject* sender;
  std::string worker;  // "workerGUID" of device events
  int skillType;       // "skillType" of production-point events
  int points;
};

class PersonBaseTest : public ::testing::Test {
 protected:
  // The listeners capture the fixture itself, so they must not outlive it. They are registered
  // after the reset, which gives each test a fresh start.
  void SetUp() override {
    TWorldTime::ResetForTests();
    ResetFramework();
    for (const char* trigger :
         {"person.onGoToWork", "person.onGoHome", "person.onCreateProductionPoints",
          "productiondevice.onAssignWorker", "productiondevice.onRemoveAssignedWorker"}) {
      EventManager->registerListenerFunction(trigger, [this](const TEventPtr& e) {
        const auto data = e->GetData();
        // Triggers are registered in mixed case but recorded in lower case, so the expected lists
        // use lower case. A number missing from the event data is stored as -99, which no test
        // expects as a real value.
        seen.push_back({e->getTrigger(), e->GetSender().get(), data->GetString("workerGUID"),
                        data->GetInt("skillType", -99), data->GetInt("points", -99)});
        return 0;
      });
    }
  }
  void TearDown() override {
    TWorldTime::ResetForTests();
    ResetFramework();
  }

  // Takes world time in seconds with fractions. The times a person stores are whole seconds with
  // the fraction cut off, so 5000.9 is kept as 5000.
  static void SetNow(double seconds) { GetWorldTime().SetTimeGone(seconds); }

  std::vector<std::string> Triggers() const {
    std::vector<std::string> result;
    for (const Seen& s : seen) {
      result.push_back(s.trigger);
    }
    return result;
  }

  // A device of the given skills and a production, both assigned to the person.
  void PutToWork(TPersonBase& person, int deviceSkills) {
    device->useableSkills = deviceSkills;
    person.AssignProductionDevice(device);
    person.AssignProduction(production);
    seen.clear();
  }

  TFakeClock clock{1000};
  std::vector<Seen> seen;
  std::shared_ptr<TProductionDevice> device = std::make_shared<TProductionDevice>();
  std::shared_ptr<TProduction> production = std::make_shared<TProduction>();
};

// The constructor's draws, pinned on the unseeded generator's first outputs.
TEST_F(PersonBaseTest, FreshPersonDrawsInOrder) {
  auto person = std::make_shared<TPersonBase>();
  EXPECT_EQ(person->GetGUID(), "entitybase-" + std::to_string(person->id));
  EXPECT_EQ(person->GetCountryCode(), "US");
  EXPECT_EQ(person->energy, 100000);
  EXPECT_EQ(person->GetEnergyPercentage(), 1.0f);
  // These are the values before a recovery level has been drawn; the draw itself is covered by the
  // energy recovery test.
  EXPECT_EQ(person->energyRecoverAt, 50000);
  EXPECT_EQ(person->energyRecoverTo, 60000);
  EXPECT_EQ(person->IsHired(), 0);
  EXPECT_EQ(person->IsFired(), 0);
  EXPECT_EQ(person->timeHired, -1);

  EXPECT_EQ(person->productivityMod, 0.98f);
  EXPECT_EQ(person->energyRecoverMod, 0.90f);
  EXPECT_EQ(person->energyUseMod, 0.98f);
  EXPECT_EQ(person->wageBase, 150);  // drawn 172
  EXPECT_EQ(person->wageMod, 1.03f);
  EXPECT_EQ(person->timeDOB, GetWorldTime().GetTimeGoneFromString("1945-06-28"));
  EXPECT_TRUE(person->workShiftsUnwanted.empty());
  // Shift 4 with a drawn start of 24.
  EXPECT_EQ(person->workShift, 4);
  // The drawn 24 wraps to hour 0, and the end follows from (24 + 9) % 24 = 9.
  EXPECT_EQ(person->workStartHour, 0);
  EXPECT_EQ(person->workEndHour, 9);

  // The next person draws on: 3 (< 50) gives the unwanted shift 1, then shift 4 again.
  TPersonBase second;
  EXPECT_EQ(second.productivityMod, 1.08f);
  EXPECT_EQ(second.wageMod, 0.84f);
  EXPECT_EQ(second.timeDOB, GetWorldTime().GetTimeGoneFromString("1966-2-25"));
  EXPECT_EQ(second.workShiftsUnwanted, std::vector<int>{1});
  EXPECT_EQ(second.workShift, 4);

  // With an empty GUID the getter falls back to a name built from the id, with a different prefix
  // from the one given at creation.
  person->SetGUID("");
  EXPECT_EQ(person->GetGUID(), "person-" + std::to_string(person->id));
}

TEST_F(PersonBaseTest, NamesAndCountry) {
  TPersonBase person;
  person.SetFirstName("Ada");
  // A missing last name leaves no trailing space, and a missing nickname is replaced by the name
  // that is set.
  EXPECT_EQ(person.GetFullName(), "Ada");
  EXPECT_EQ(person.GetNickName(), "Ada");
  person.SetLastName("Byron");
  person.SetNickName("Addy");
  EXPECT_EQ(person.GetFullName(), "Ada Byron");
  EXPECT_EQ(person.GetNickName(), "Addy");
  EXPECT_EQ(person.GetLastName(), "Byron");

  // Without language files the keys come back as they are.
  EXPECT_EQ(person.GetCountry(), "COUNTRY_CODE_US");
  EXPECT_EQ(person.GetCountryLong(), "COUNTRY_NAME_US");
  // An empty code gives an empty text and not a bare key prefix.
  person.countryCode = "";
  EXPECT_EQ(person.GetCountry(), "");
  EXPECT_EQ(person.GetCountryLong(), "");
}

TEST_F(PersonBaseTest, BirthDateIsCompletedAndAgeCountsWholeYears) {
  TPersonBase person;
  struct Case {
    const char* given;
    const char* stored;
  };
  // Missing month and day are filled up with 01, while parts that are given stay as they are, even
  // the one-digit month. An empty text becomes the all-zero date.
  const Case cases[] = {{"", "0000-00-00"},
                        {"1950", "1950-01-01"},
                        {"1950-7", "1950-7-01"},
                        {"1950-7-12", "1950-7-12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    person.SetDayOfBirth(c.given);
    EXPECT_EQ(person.timeDOB, GetWorldTime().GetTimeGoneFromString(c.stored));
  }

  const int64_t year = GetWorldTime().GetYearLength();
  person.timeDOB = 10 * year;
  // Age is the number of full years since birth and never negative here. One second before the
  // third birthday it is still 2, and exactly on it 3. Half a second after birth counts as the
  // same second.
  SetNow(10.0 * year - 1);  // born in the future
  EXPECT_EQ(person.GetAge(), 0);
  SetNow(10.0 * year + 0.5);  // born this very second
  EXPECT_EQ(person.GetAge(), 0);
  SetNow(13.0 * year - 1);
  EXPECT_EQ(person.GetAge(), 2);
  SetNow(13.0 * year);
  EXPECT_EQ(person.GetAge(), 3);
  // World time is still 13 years, so an age of 0 shows that a birth time of 0 is treated as not
  // set.
  person.timeDOB = 0;
  EXPECT_EQ(person.GetAge(), 0);
}

TEST_F(PersonBaseTest, SkillSlotsAndSums) {
  TPersonBase person;
  struct Case {
    int skill;
    bool hasSlot;
  };
  // A slot belongs to a single flag. The value 3 is writing and coding together, matches no single
  // flag and so lands in slot 0. Voice has no slot at all: setters return 0 and getters -1.
  const Case cases[] = {{TSkillTypes::writing, true},
                        {TSkillTypes::animation, true},
                        {3, true},  // no flag: slot 0
                        {TSkillTypes::voice, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    TPersonBase p;
    const int ok = c.hasSlot ? 1 : 0;
    EXPECT_EQ(p.SetSkillLevel(c.skill, 2), ok);
    EXPECT_EQ(p.ModifySkillLevel(c.skill, 1), ok);
    EXPECT_EQ(p.GetSkillLevel(c.skill), c.hasSlot ? 3 : -1);
    EXPECT_EQ(p.SetSkillsUsed(c.skill, 4), ok);
    EXPECT_EQ(p.ModifySkillsUsed(c.skill, 1), ok);
    EXPECT_EQ(p.GetSkillsUsed(c.skill), c.hasSlot ? 5 : -1);
  }
  person.SetSkillLevel(3, 2);
  EXPECT_EQ(person.skillLevels[0], 2);
  EXPECT_EQ(person.GetSkillLevelSum(), 0);  // slot 0 does not count
  // The levels 1 to 5 add up to 15. The average is 2.5 because the sum is divided by 6, which
  // counts slot 0 as a place although its level of 2 is left out of the sum.
  for (int i = 1; i <= 5; ++i) {
    person.SetSkillLevel(TSkillTypes::GetAtIndex(i), i);
  }
  EXPECT_EQ(person.GetSkillLevelSum(), 15);
  EXPECT_EQ(person.GetAverageSkillLevel(), 2.5f);
}

TEST_F(PersonBaseTest, WageGrowsWithTheSkillSum) {
  TPersonBase person;
  person.wageBase = 200;
  person.wageMod = 1.0f;
  EXPECT_EQ(person.CalculateWage(), 200);
  person.SetSkillLevel(TSkillTypes::coding, 10);
  // Fifty times 7.94 would be 397, but just 350 is added, so the wage grows in whole steps of 50.
  // The modifier of 1.03 below is enough to reach the next step, 600 in place of 550.
  EXPECT_EQ(person.CalculateWage(), 200 + 50 * 7);  // 10^0.9 = 7.94
  person.wageMod = 1.03f;
  EXPECT_EQ(person.CalculateWage(), 200 + 50 * 8);
}

TEST_F(PersonBaseTest, HiringFiringAndReleasing) {
  auto person = std::make_shared<TPersonBase>();
  SetNow(5000.9);
  EXPECT_EQ(person->SetFired(), 0);  // not hired
  EXPECT_EQ(person->IsFired(), 0);

  // Marks the wage as paid so that the check below shows hiring to reset it.
  person->wagePaid = 1;
  person->SetHired(1);
  EXPECT_EQ(person->IsHired(), 1);
  EXPECT_EQ(person->GetTimeHired(), 5000);
  EXPECT_EQ(person->GetWage(), person->CalculateWage());
  EXPECT_EQ(person->IsWagePaid(), 0);
  // A wage and a time passed in replace the calculated wage and the current time, even for a
  // person already hired.
  person->SetHired(1, 777, 42);
  EXPECT_EQ(person->GetWage(), 777);
  EXPECT_EQ(person->GetTimeHired(), 42);

  PutToWork(*person, 31);
  SetNow(6000.0);
  // Firing also releases the device and the production, on both sides of each assignment. Just the
  // device release shows up in the recorded events, since the fixture listens to no production
  // trigger.
  EXPECT_EQ(person->SetFired(), 1);
  EXPECT_EQ(person->IsHired(), 0);
  EXPECT_EQ(person->IsFired(), 1);
  EXPECT_EQ(person->timeFired, 6000);
  EXPECT_EQ(person->GetTimeHired(), -1);
  EXPECT_EQ(person->assignedProductionDevice, nullptr);
  EXPECT_EQ(person->assignedProduction, nullptr);
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  EXPECT_EQ(production->GetAssignedWorkerCount(), 0);
  EXPECT_EQ(Triggers(), std::vector<std::string>{"productiondevice.onremoveassignedworker"});

  // Hiring again clears the mark; releasing without firing leaves it as it is.
  person->SetHired(1);
  EXPECT_EQ(person->IsFired(), 0);
  person->SetFired(77);
  EXPECT_EQ(person->timeFired, 77);
  person->SetHired(0);
  EXPECT_EQ(person->IsFired(), 1);
  EXPECT_EQ(person->timeFired, 77);
}

TEST_F(PersonBaseTest, DeviceAndProductionAssignments) {
  auto person = std::make_shared<TPersonBase>();
  const std::string guid = person->GetGUID();
  auto other = std::make_shared<TProductionDevice>();
  SetNow(700.0);

  // The device event sees the person already holding the device.
  bool seatedAtEvent = false;
  // The person must hold the device before the event goes out, or a listener that looks at the
  // person would find no device there.
  EventManager->registerListenerFunction("productiondevice.onAssignWorker", [&](const TEventPtr&) {
    seatedAtEvent = person->assignedProductionDevice != nullptr;
    return 0;
  });
  EXPECT_EQ(person->AssignProductionDevice(device), 1);
  EXPECT_TRUE(seatedAtEvent);
  EXPECT_EQ(person->assignedProductionDeviceTime, 700);
  // Assigning the device already held is refused with 0 and sends nothing. Changing to another
  // device first leaves the old one, which makes four events in all: assign, remove, assign,
  // remove.
  EXPECT_EQ(person->AssignProductionDevice(device), 0);
  EXPECT_EQ(person->AssignProductionDevice(other), 1);
  EXPECT_EQ(device->HasAssignedWorker(guid), 0);
  EXPECT_EQ(other->GetAssignedWorkerAtIndex(0), guid);
  EXPECT_EQ(person->RemoveAssignedProductionDevice(), 1);
  EXPECT_EQ(person->RemoveAssignedProductionDevice(), 0);
  EXPECT_EQ(other->GetAssignedWorkerCount(), 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].trigger, "productiondevice.onremoveassignedworker");
  EXPECT_EQ(seen[1].sender, device.get());
  EXPECT_EQ(seen[2].trigger, "productiondevice.onassignworker");
  EXPECT_EQ(seen[2].sender, other.get());
  EXPECT_EQ(seen[2].worker, guid);

  auto next = std::make_shared<TProduction>();
  EXPECT_EQ(person->AssignProduction(production), 1);
  EXPECT_EQ(person->assignedProductionTime, 700);
  EXPECT_EQ(person->AssignProduction(production), 0);
  SetNow(800.0);
  EXPECT_EQ(person->AssignProduction(next), 1);
  EXPECT_EQ(production->GetAssignedWorkerCount(), 0);
  // The production keeps its own assignment time for each worker, here the 800 of the change and
  // not the 700 of the first production.
  EXPECT_EQ(next->assignedWorkerTimes, std::vector<int64_t>{800});
  EXPECT_EQ(person->RemoveAssignedProduction(), 1);
  EXPECT_EQ(person->RemoveAssignedProduction(), 0);
  EXPECT_EQ(next->GetAssignedWorkerCount(), 0);

  // Null releases rather than crashing.
  person->AssignProductionDevice(device);
  // The return value is 1 because a device was released.
  EXPECT_EQ(person->AssignProductionDevice(nullptr), 1);
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  person->AssignProduction(production);
  EXPECT_EQ(person->AssignProduction(nullptr), 1);
  EXPECT_EQ(production->GetAssignedWorkerCount(), 0);
}

TEST_F(PersonBaseTest, WorkShifts) {
  TPersonBase person;
  struct Case {
    int shift;
    int lowStart;
    int highStart;  // 24 is drawn as 0
  };
  const Case cases[] = {{1, 6, 8}, {2, 10, 14}, {3, 18, 20}, {4, 22, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    // The start hour is random within the shift's range, so each shift is drawn many times to
    // cover the range and its wrap past midnight.
    for (int n = 0; n < 30; ++n) {
      person.SetWorkShift(c.shift);
      EXPECT_EQ(person.workShift, c.shift);
      // Undoes the wrap so that the range can be compared. For shift 4 a start of 0 is below 22
      // and becomes 24, which is the upper limit.
      const int start =
          person.workStartHour < c.lowStart ? person.workStartHour + 24 : person.workStartHour;
      EXPECT_GE(start, c.lowStart);
      EXPECT_LE(start, c.highStart);
      EXPECT_EQ(person.workEndHour, (person.workStartHour + 9) % 24);
      // Every shift, the ones past midnight too, is nine hours at work from its start hour.
      int hours = 0;
      for (int hour = 0; hour < 24; ++hour) {
        hours += person.IsWorkHour(hour) ? 1 : 0;
      }
      EXPECT_EQ(hours, 9) << person.workStartHour << " - " << person.workEndHour;
      EXPECT_TRUE(person.IsWorkHour(person.workStartHour));
      EXPECT_FALSE(person.IsWorkHour(person.workEndHour));
    }
  }

  // With -1 the shift is drawn from those the person has not refused, so shift 4 is the sole
  // choice left.
  person.workShiftsUnwanted = {1, 2, 3};
  for (int n = 0; n < 20; ++n) {
    person.SetWorkShift(-1);
    EXPECT_EQ(person.workShift, 4);
  }

  // Any other value draws any shift, refused ones included: first draw 1, then start 6.
  ResetMersenneTwister();
  person.SetWorkShift(7);
  EXPECT_EQ(person.workShift, 1);
  EXPECT_EQ(person.workStartHour, 6);
  EXPECT_EQ(person.workEndHour, 15);
}

// The hours of the day a shift covers, hour 0 first ("X" at work).
TEST_F(PersonBaseTest, WorkHoursRunFromTheStartHourToTheEndHourAcrossMidnight) {
  struct Case {
    int start, end;
    const char* hours;
  };
  // Each text has one character per hour. The start hour counts and the end hour does not. If the
  // end lies before the start, an hour belongs to the shift when it is at or after the start or
  // before the end: 19 to 4 gives five hours before midnight and four after. Equal hours mean no
  // work, not a full day.
  const Case cases[] = {
      {8, 17, "........XXXXXXXXX......."},                                       // day shift
      {19, 4, "XXXX...............XXXXX"},                                       // night shift
      {22, 7, "XXXXXXX...............XX"}, {15, 0, "...............XXXXXXXXX"},  // ends at midnight
      {0, 9, "XXXXXXXXX..............."},  // starts at midnight
      {23, 0, ".......................X"}, {8, 8, "........................"},  // no shift
  };
  for (const Case& c : cases) {
    TPersonBase person;
    person.workStartHour = c.start;
    person.workEndHour = c.end;
    std::string hours;
    for (int hour = 0; hour < 24; ++hour) {
      EXPECT_EQ(person.IsWorkHour(hour), TPersonBase::IsWorkHour(c.start, c.end, hour));
      hours += person.IsWorkHour(hour) ? 'X' : '.';
    }
    EXPECT_EQ(hours, c.hours) << c.start << " - " << c.end;
  }
}

TEST_F(PersonBaseTest, EnergyRecoverLevels) {
  TPersonBase person;
  // Level 0 draws 71 and 13 percent; in single precision that is 71000, not 70999.
  ResetMersenneTwister();
  person.ResetEnergyRecoverValues();
  EXPECT_EQ(person.energyRecoverLevel, 0);
  EXPECT_EQ(person.energyRecoverAt, 71000);
  EXPECT_EQ(person.energyRecoverTo, 84000);
  EXPECT_EQ(person.GetEnergyRecoverAtPercentage(), 0.71f);
  EXPECT_EQ(person.GetEnergyRecoverToPercentage(), 0.84f);

  struct Range {
    int atLow, atHigh, toLow, toHigh;
  };
  // Limits in percent for four calls in a row: where recovery begins, and how much is added to
  // that for where it ends. Level 1 may thus begin at 55 and end at 62 percent, stored as 55000
  // and 62000. The last two rows are equal because the level stays at 3.
  const Range ranges[] = {{50, 60, 5, 10}, {30, 40, 5, 10}, {5, 20, 5, 10}, {5, 20, 5, 10}};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    // The argument -1 moves on to the next level, while other values name the level directly; 9 is
    // cut to the highest level, 3.
    person.GenerateEnergyRecoverValues(-1);
    EXPECT_EQ(person.energyRecoverLevel, std::min(step + 1, 3));
    const Range& r = ranges[step];
    EXPECT_GE(person.energyRecoverAt, r.atLow * 1000);
    EXPECT_LE(person.energyRecoverAt, r.atHigh * 1000);
    EXPECT_GE(person.energyRecoverTo - person.energyRecoverAt, r.toLow * 1000);
    EXPECT_LE(person.energyRecoverTo - person.energyRecoverAt, r.toHigh * 1000);
  }
  person.GenerateEnergyRecoverValues(9);
  EXPECT_EQ(person.energyRecoverLevel, 3);

  // The work day starts over at level 0 and says so.
  auto shared = std::make_shared<TPersonBase>();
  // Starts from level 2 so that the return to level 0 at the start of work can be seen.
  shared->GenerateEnergyRecoverValues(2);
  shared->OnGoToWork();
  EXPECT_EQ(shared->energyRecoverLevel, 0);
  EXPECT_GE(shared->energyRecoverAt, 65000);
  shared->OnGoHome();
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"person.ongotowork", "person.ongohome"}));
  EXPECT_EQ(seen[0].sender, shared.get());
  EXPECT_EQ(seen[1].sender, shared.get());
}

TEST_F(PersonBaseTest, EnergyStepsOncePerIntervalByState) {
  TPersonBase person;
  // With these modifiers a working step costs 465, which is 500 times 0.93, and an idle step
  // brings 220, which is 200 times 1.1.
  person.energyUseMod = 0.93f;
  person.energyRecoverMod = 1.1f;
  EXPECT_EQ(person.GetEnergyUpdateInterval(), 120);

  person.SetEnergy(50000);
  person.SetActionState(States::WORKING);
  SetNow(119.9);
  EXPECT_EQ(person.UpdateEnergy(), 0);  // the last step counts from 0
  // The stored time is 120 and not 120.5, so the next step is due at 240, and 239.9 is still too
  // early.
  SetNow(120.5);
  EXPECT_EQ(person.UpdateEnergy(), 1);
  EXPECT_EQ(person.energy, 50000 - 465);
  EXPECT_EQ(person.lastEnergyUpdateTime, 120);
  SetNow(239.9);
  EXPECT_EQ(person.UpdateEnergy(), 0);
  // The stored time jumps to 5000 as well, so the missed intervals are dropped and not made up
  // later. The next step is due at 5120.
  SetNow(5000.0);  // many intervals: still one step
  EXPECT_EQ(person.UpdateEnergy(), 1);
  EXPECT_EQ(person.energy, 50000 - 930);

  person.SetActionState(States::IDLE);
  SetNow(5120.0);
  EXPECT_EQ(person.UpdateEnergy(), 1);
  EXPECT_EQ(person.energy, 50000 - 930 + 220);

  // Moving neither costs nor brings energy, but the step still counts with a result of 1 and the
  // interval starts anew.
  person.SetActionState(States::MOVING);
  SetNow(5240.0);
  EXPECT_EQ(person.UpdateEnergy(), 1);
  EXPECT_EQ(person.energy, 50000 - 930 + 220);

  // Clamped at both ends.
  person.SetActionState(States::IDLE);
  // One step of 220 would go past the maximum, and below a step of 465 would take the 100 below
  // zero.
  person.SetEnergy(person.energyMax - 1);
  SetNow(5360.0);
  person.UpdateEnergy();
  EXPECT_EQ(person.energy, person.energyMax);
  person.SetActionState(States::WORKING);
  person.SetEnergy(100);
  SetNow(5480.0);
  person.UpdateEnergy();
  EXPECT_EQ(person.energy, 0);
  person.AddEnergy(-5);
  EXPECT_EQ(person.energy, 0);
  person.SetEnergy(200000);
  EXPECT_EQ(person.energy, person.energyMax);
}

TEST_F(PersonBaseTest, ActionStateAndTaskStampTheirTimes) {
  TPersonBase person;
  Time::GetTimeGone();  // the real clock starts at 0
  clock.Advance(250);
  SetNow(3600.5);
  EXPECT_EQ(person.StartIdling(), 1);
  EXPECT_EQ(person.IsIdling(), 1);
  // Two times are kept for each change: one from the faked real clock, and one from world time cut
  // to whole seconds.
  EXPECT_EQ(person.actionStateTime, 250);
  EXPECT_EQ(person.actionStateWorldTime, 3600);
  clock.Advance(100);
  // Setting the state already held returns 0 and leaves the old times alone, so they keep telling
  // when the state began, even though the clock has moved on.
  EXPECT_EQ(person.SetActionState(States::IDLE), 0);
  EXPECT_EQ(person.actionStateTime, 250);

  EXPECT_EQ(person.SetActionState(States::DESPAWNING), 1);
  EXPECT_EQ(person.IsSpawningOrDespawning(), 1);
  EXPECT_EQ(person.StopIdling(), 1);  // NONE whatever the state was
  EXPECT_EQ(person.actionState, States::NONE);
  EXPECT_EQ(person.IsSpawningOrDespawning(), 0);
  person.SetActionState(States::DESPAWNED);
  EXPECT_EQ(person.IsDespawned(), 1);

  EXPECT_EQ(person.SetCurrentTask(TPersonTasks::GO_TO_SPAWN_POINT), 1);
  EXPECT_EQ(person.currentTaskTime, 350);
  EXPECT_EQ(person.currentTaskWorldTime, 3600);
  EXPECT_EQ(person.SetCurrentTask(TPersonTasks::GO_TO_SPAWN_POINT), 0);
}

TEST_F(PersonBaseTest, SkillRotationFollowsLevelsAndDevice) {
  TCapturedConsole console;
  auto person = std::make_shared<TPersonBase>();
  person->SetSkillLevel(TSkillTypes::writing, 1);
  person->SetSkillLevel(TSkillTypes::gfx, 2);
  // The search starts with the skill after the last one used. From coding it reaches gfx, then
  // wraps round to writing, passes coding because its level is 0 and gets to gfx again. Each
  // choice is also printed to the console as its flag.
  person->lastProductionPointSkillType = TSkillTypes::coding;
  device->useableSkills = 31;
  person->assignedProductionDevice = device;
  const int expected[] = {TSkillTypes::gfx, TSkillTypes::writing, TSkillTypes::gfx};
  for (const int flag : expected) {
    EXPECT_EQ(person->GetNextProductionPointSkillType(), flag);
  }
  EXPECT_EQ(console.Lines(), (std::vector<std::string>{"4", "1", "4"}));

  // Nothing qualifies on an sfx-only device: the last flag stays.
  device->useableSkills = TSkillTypes::sfx;
  EXPECT_EQ(person->GetNextProductionPointSkillType(), TSkillTypes::gfx);
}

TEST_F(PersonBaseTest, CreatingPointsNeedsDeviceAndProduction) {
  TCapturedConsole console;
  auto person = std::make_shared<TPersonBase>();
  person->SetSkillLevel(TSkillTypes::coding, 3);
  // A device and a production are both required. Without either of them the call returns 0 before
  // a skill is chosen, so nothing is printed.
  EXPECT_EQ(person->CreateProductionPoints(), 0);
  person->AssignProductionDevice(device);
  EXPECT_EQ(person->CreateProductionPoints(), 0);
  EXPECT_TRUE(console.Lines().empty());

  PutToWork(*person, 31);
  GetWorldTime().SetStartYear(1985);
  SetNow(GetWorldTime().GetTimeGone() + 3 * 3600 + 5 * 60);
  EXPECT_EQ(person->CreateProductionPoints(), 1);
  EXPECT_EQ(production->GetProductionPoints(TSkillTypes::coding), 3);
  EXPECT_EQ(person->GetSkillsUsed(TSkillTypes::coding), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].trigger, "person.oncreateproductionpoints");
  EXPECT_EQ(seen[0].sender, person.get());
  EXPECT_EQ(seen[0].skillType, TSkillTypes::coding);
  EXPECT_EQ(seen[0].points, 3);
  // The first line comes from the choice of the skill. The second shows 0 uses because it is
  // written before the use is counted, whereas the person already has 1 afterwards.
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{"2",
                                      "03:05 04.01.1985:  create production skill type: 2  "
                                      "skillLevel: 3  points: 3  used: 0"}));
}

TEST_F(PersonBaseTest, LevelUpAtTheUseThresholds) {
  TCapturedConsole console;
  auto person = std::make_shared<TPersonBase>();
  PutToWork(*person, 31);

  person->SetSkillLevel(TSkillTypes::sfx, 1);
  // The call below makes the fiftieth use, which lifts level 1 to 2. The points are credited
  // before that and so still follow level 1.
  person->SetSkillsUsed(TSkillTypes::sfx, 49);
  person->CreateProductionPoints();
  EXPECT_EQ(person->GetSkillLevel(TSkillTypes::sfx), 2);
  EXPECT_EQ(production->GetProductionPoints(TSkillTypes::sfx), 1);  // points of the old level

  person->SetSkillLevel(TSkillTypes::sfx, 3);
  person->SetSkillsUsed(TSkillTypes::sfx, 0);
  // Level 3 needs 250 uses. The loop makes 249 of them and must not change the level; the single
  // call after it makes the last one.
  for (int use = 1; use < 250; ++use) {
    person->CreateProductionPoints();
  }
  EXPECT_EQ(person->GetSkillLevel(TSkillTypes::sfx), 3);
  person->CreateProductionPoints();
  EXPECT_EQ(person->GetSkillLevel(TSkillTypes::sfx), 4);

  // Level 15 has no threshold left.
  person->SetSkillLevel(TSkillTypes::sfx, 15);
  person->SetSkillsUsed(TSkillTypes::sfx, 999999);
  person->CreateProductionPoints();
  EXPECT_EQ(person->GetSkillLevel(TSkillTypes::sfx), 15);
}

TEST_F(PersonBaseTest, WithoutBaseSkillsPointsGoToSlotZero) {
  TCapturedConsole console;
  auto person = std::make_shared<TPersonBase>();
  PutToWork(*person, 31);
  person->skillLevels[0] = 2;
  // With all base skills at 0 no flag is found and the type stays 0, yet the call succeeds. Ten
  // calls at level 2 put 20 points in the production's slot 0.
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(person->CreateProductionPoints(), 1);
  }
  EXPECT_EQ(person->lastProductionPointSkillType, 0);
  EXPECT_EQ(production->productionPoints[0], 20);
  EXPECT_EQ(person->skillsUsed[0], 10);
  EXPECT_EQ(person->skillLevels[0], 2);
}

TEST_F(PersonBaseTest, PointsComeStrictlyAfterEachInterval) {
  TCapturedConsole console;
  auto person = std::make_shared<TPersonBase>();
  person->productivityMod = 1.1f;
  EXPECT_EQ(person->GetProductionPointCreationInterval(), 545);
  person->SetSkillLevel(TSkillTypes::writing, 2);

  // Without assignments nothing happens and the time stays.
  SetNow(10000.0);
  person->Update();
  EXPECT_EQ(person->lastProductionPointCreationTime, 0);

  SetNow(1000.0);
  PutToWork(*person, 31);
  // This is exactly 545 seconds after the assignment, and points need more than that. Counted from
  // the old time of 0 the interval would long be over, so the time is first moved up to the
  // assignment and work before it earns nothing.
  SetNow(1545.0);
  person->UpdateProductionPointCreation();
  EXPECT_EQ(person->lastProductionPointCreationTime, 1000);  // moved up to the assignment
  EXPECT_EQ(production->GetProductionPointsSum(), 0);
  SetNow(1545.5);
  person->Update();
  EXPECT_EQ(production->GetProductionPointsSum(), 2);
  EXPECT_EQ(person->lastProductionPointCreationTime, 1545);
  // Counted from the stored 1545 this is again exactly one interval, so the points come with the
  // next update, at 2091.
  SetNow(2090.0);
  person->Update();
  EXPECT_EQ(production->GetProductionPointsSum(), 2);
  SetNow(2091.0);
  person->Update();
  EXPECT_EQ(production->GetProductionPointsSum(), 4);

  // The action state does not matter; losing the device stops the points.
  person->SetActionState(States::DESPAWNED);
  person->RemoveAssignedProductionDevice();
  SetNow(9000.0);
  person->Update();
  EXPECT_EQ(production->GetProductionPointsSum(), 4);
  EXPECT_EQ(person->lastProductionPointCreationTime, 2091);
  EXPECT_EQ(person->UpdateOnMinute(), 0);
}

}  // namespace

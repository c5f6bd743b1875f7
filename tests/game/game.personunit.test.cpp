/*
 * Runs a person's unit through its working day on a small fake map: spawning, walking to a desk,
 * working, going home and despawning. The fixture builds a fresh game, world time and office, and
 * NewUnit places a person at the spawn point. Two clocks matter: the fake real-time clock, which
 * the update loops move on by 33 ms a step, and the hour of the day, which tests set through
 * SetHour. The unit's behaviour is read from its person's state and task, from its position, and
 * from static hooks that stand in for drawing, thought bubbles and selection.
 */
#include "game/game.personunit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game.fakeofficemap.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

using S = TPersonActionStates;
using T = TPersonTasks;

// 20 x 20 cells: the office in rows 0 to 14, outside below it with the path (column 10) to the
// spawn point (10, 19).
std::string OfficeLayout() {
  std::string layout;
  for (int row = 0; row < 20; ++row) {
    // Outside, ten blocked cells, one free cell and nine blocked cells make up the 20 columns,
    // which leaves column 10 as the way through.
    layout += row < 15 ? std::string(20, ' ') : std::string(10, 'X') + " " + std::string(9, 'X');
    layout += "\n";
  }
  return layout;
}

class PersonUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resets come first, so that GetGameBase hands the fixture a game without leftovers from
    // an earlier test.
    TGame::ResetForTests();
    TWorldTime::ResetForTests();
    ResetFramework();
    Time::SetTimeGone(0);
    game = GetGameBase();
    office = std::make_shared<TFakeOfficeMap>(OfficeLayout());
    game->buildingTileMap = office;
    // The text is noted and no bubble is made, so tests can read what a unit would have shown.
    TTileMapPersonUnit::thoughtBubbleFactory = [this](const std::string& text, int32_t) {
      bubbles.push_back(text);
      return nullptr;
    };
    // Nine o'clock lies within the 8 to 17 shift that NewUnit gives by default.
    SetHour(9);
  }
  void TearDown() override {
    // These hooks are static and hold references to the fixture or to a test's locals, so they
    // have to go before the next test.
    TTileMapPersonUnit::thoughtBubbleFactory = nullptr;
    TTileMapPersonUnit::drawSprite = nullptr;
    TTileMapPersonUnit::drawDebugLine = nullptr;
    TTileMapPersonUnit::isSelectedPerson = nullptr;
    TGame::ResetForTests();
    TWorldTime::ResetForTests();
    ResetFramework();
  }
  void SetHour(int hour) {
    // The day stays the same: going from hour 23 to hour 0 sets the world time back, and what
    // counts for the tests is the hour.
    GetWorldTime().SetTimeGone(GetWorldTime().MakeTime(1985, 2, hour, 0, 0));
  }
  // A unit for a new person, added at the spawn point as the set-up does.
  TTileMapPersonUnitPtr NewUnit(bool hire, int start = 8, int end = 17) {
    auto person = std::make_shared<TPerson>();
    person->workStartHour = start;
    person->workEndHour = end;
    // An employee may come to work, while someone added as a plain person stays an applicant.
    if (hire) {
      game->AddEmployee(person);
    } else {
      game->AddPerson(person);
    }
    auto unit = std::make_shared<TTileMapPersonUnit>();
    // The person has to be bound before the state is set below, because the action state is kept
    // in the person.
    unit->SetPerson(person);
    unit->spriteBaseName = "unit_Man_Office";
    // The cell (3, 3) is just a start; PlaceAtSpawnPoint moves the unit to (10, 19).
    office->AddUnit(unit, 3, 3);
    unit->SetPersonActionState(S::DESPAWNED);
    unit->PlaceAtSpawnPoint();
    return unit;
  }
  std::shared_ptr<TProductionDevice> NewDesk(int col, int row) {
    auto device = game->CreateDevice(1, -1);
    // With the item facing down, the seat is the cell below it: a desk at (4, 4) is worked from
    // (4, 5).
    office->AddDeviceItem(device, game->CreateDeviceItem(device, TLookDirection::DOWN), col, row);
    return device;
  }
  // Updates until the state is reached; false after the limit.
  bool RunUntil(const TTileMapPersonUnitPtr& unit, int state, int limit = 2000) {
    // The default limit covers 2000 x 33 ms = 66 s. The state is checked after an update, so one
    // update runs even if the unit was in that state already.
    for (int i = 0; i < limit; ++i) {
      clock.Advance(33);
      unit->Update();
      if (unit->person->actionState == state) {
        return true;
      }
    }
    return false;
  }

  TFakeClock clock{1000};
  TGamePtr game;
  std::shared_ptr<TFakeOfficeMap> office;
  std::vector<std::string> bubbles;
};

TEST_F(PersonUnitTest, NewUnitWaitsDespawnedAtTheSpawnPoint) {
  auto applicant = NewUnit(false);
  EXPECT_FLOAT_EQ(applicant->col, 10.0f);
  EXPECT_FLOAT_EQ(applicant->row, 19.0f);
  EXPECT_EQ(applicant->lookDirection, TLookDirection::UP);
  // The base velocity is checked as a range, not as one value.
  EXPECT_GE(applicant->baseVelocity, 90.0f);
  EXPECT_LE(applicant->baseVelocity, 100.0f);
  int drawn = 0;
  TTileMapPersonUnit::drawSprite = [&](const std::string&, float, float) { return ++drawn; };
  // The hour lies within the shift, yet an applicant is not hired and so does not set out.
  for (int i = 0; i < 10; ++i) {
    applicant->Update();
  }
  applicant->Render(0, 0, nullptr);
  EXPECT_EQ(applicant->person->actionState, S::DESPAWNED);
  EXPECT_EQ(drawn, 0);
}

// A person at home comes when an hour of its shift has begun; one in the office goes home when
// the hour lies outside its shift. A night shift runs from its start hour past midnight.
TEST_F(PersonUnitTest, ShiftHoursDecideArrivingAndLeaving) {
  struct Case {
    int start, end, hour;
    bool atWork;
  };
  // The start hour belongs to the shift and the end hour does not: 8 - 17 covers 16 but not 17. If
  // the end is smaller than the start, the shift wraps: 19 - 4 covers 23, 0 and 3. An end of 0
  // means up to midnight, and equal hours, as in 8 - 8, give an empty shift.
  const Case cases[] = {{8, 17, 7, false},  {8, 17, 8, true},   {8, 17, 16, true},
                        {8, 17, 17, false}, {19, 4, 18, false}, {19, 4, 19, true},
                        {19, 4, 23, true},  {19, 4, 0, true},   {19, 4, 3, true},
                        {19, 4, 4, false},  {19, 4, 12, false}, {15, 0, 23, true},
                        {15, 0, 0, false},  {8, 8, 8, false},   {8, 8, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " - " + std::to_string(c.end) + " at " +
                 std::to_string(c.hour));
    SetHour(c.hour);
    auto home = NewUnit(true, c.start, c.end);
    home->Update();
    EXPECT_EQ(home->person->actionState, c.atWork ? S::SPAWNING : S::DESPAWNED);
    // Unbinding the person ends this unit's part before the second one is set up with the same
    // hours.
    home->UnsetPerson();

    auto present = NewUnit(true, c.start, c.end);
    // A cell inside the office and the state NONE make the person count as present, so the same
    // hour now decides about leaving.
    present->PlaceOnMapGrid(5, 10);
    present->person->SetActionState(S::NONE);
    present->Update();
    // Comparing both sides checks the two directions at once: out of hours the person is sent
    // home, within them it is not.
    EXPECT_EQ(present->person->currentTask == T::GO_TO_SPAWN_POINT, !c.atWork);
    present->UnsetPerson();
  }
}

// "19 - 4": at work from seven in the evening, at the desk through midnight, home at four.
TEST_F(PersonUnitTest, NightShiftIsWorkedAcrossMidnight) {
  auto device = NewDesk(4, 4);
  SetHour(18);
  auto unit = NewUnit(true, 19, 4);
  unit->Update();
  EXPECT_EQ(unit->person->actionState, S::DESPAWNED);
  SetHour(19);
  ASSERT_TRUE(RunUntil(unit, S::WORKING));
  for (int hour : {23, 0, 3}) {
    SetHour(hour);
    // 100 updates are 3.3 s in each of these hours, enough to notice a worker who gets up at
    // midnight.
    for (int i = 0; i < 100; ++i) {
      clock.Advance(33);
      unit->Update();
    }
    EXPECT_EQ(unit->person->actionState, S::WORKING) << hour;
    EXPECT_EQ(unit->person->assignedProductionDevice, device) << hour;
  }
  SetHour(4);
  // A single update at the end hour is enough to start the way home.
  unit->Update();
  EXPECT_EQ(unit->person->currentTask, T::GO_TO_SPAWN_POINT);
  ASSERT_TRUE(RunUntil(unit, S::DESPAWNED));
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  // Home until the evening.
  for (int hour : {4, 12, 18}) {
    SetHour(hour);
    unit->Update();
    EXPECT_EQ(unit->person->actionState, S::DESPAWNED) << hour;
  }
}

TEST_F(PersonUnitTest, WorkDayFromSpawnToDeskAndHome) {
  auto device = NewDesk(4, 4);  // seat (4, 5), looking left
  auto unit = NewUnit(true);
  int goneToWork = 0;
  int goneHome = 0;
  EventManager->registerListenerFunction("person.onGoToWork",
                                         [&](const TEventPtr&) { return ++goneToWork; });
  EventManager->registerListenerFunction("person.onGoHome",
                                         [&](const TEventPtr&) { return ++goneHome; });

  unit->Update();
  EXPECT_EQ(unit->person->actionState, S::SPAWNING);
  // Spawning lasts one real second, whatever the world does.
  clock.Advance(500);
  unit->Update();
  EXPECT_EQ(unit->person->actionState, S::SPAWNING);
  EXPECT_NEAR(unit->GetSpawnFade(), 0.5f, 0.05f);
  clock.Advance(600);
  // 500 + 600 = 1100 ms have now passed, more than the second that spawning takes.
  unit->Update();
  EXPECT_EQ(unit->person->actionState, S::MOVING);
  EXPECT_EQ(unit->person->currentTask, T::FIND_PRODUCTIONDEVICE);
  EXPECT_EQ(goneToWork, 1);

  ASSERT_TRUE(RunUntil(unit, S::WORKING));
  EXPECT_EQ(unit->person->assignedProductionDevice, device);
  EXPECT_EQ(device->GetAssignedWorkerAtIndex(0), unit->person->GetGUID());
  // The position is a float, and the cast gives the cell.
  EXPECT_EQ(static_cast<int>(unit->col), 4);
  EXPECT_EQ(static_cast<int>(unit->row), 5);
  EXPECT_EQ(unit->lookDirection, TLookDirection::UP);  // the seat's looking direction (2)
  // The unit was idle on the way to its desk, and leaving that state shows this bubble.
  EXPECT_NE(std::find(bubbles.begin(), bubbles.end(), "Stop Idle"), bubbles.end());

  // Production points of this person show above the unit; another person's do not.
  bubbles.clear();
  auto data = std::make_shared<TData>();
  data->AddNumber("points", 3);
  EventManager->triggerEvent(
      TEventSimple::Create("person.onCreateProductionPoints", data, unit->person));
  EventManager->triggerEvent(
      TEventSimple::Create("person.onCreateProductionPoints", data, std::make_shared<TPerson>()));
  // The same data object is used again, so its points must change after the earlier events have
  // been handled.
  data->AddNumber("points", 0);
  EventManager->triggerEvent(
      TEventSimple::Create("person.onCreateProductionPoints", data, unit->person));
  // Positive points get a plus sign and zero does not. The event of the other person adds nothing.
  EXPECT_EQ(bubbles, (std::vector<std::string>{"+3", "0"}));

  // End of the shift: home, the device released on the first step.
  SetHour(17);
  unit->Update();
  EXPECT_EQ(unit->person->currentTask, T::GO_TO_SPAWN_POINT);
  ASSERT_TRUE(RunUntil(unit, S::DESPAWNING));
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  EXPECT_FLOAT_EQ(unit->col, 10.0f);
  EXPECT_FLOAT_EQ(unit->row, 19.0f);
  // 40 updates allow 1.32 s for fading out.
  ASSERT_TRUE(RunUntil(unit, S::DESPAWNED, 40));
  EXPECT_EQ(unit->person->currentTask, T::NONE);
  EXPECT_EQ(goneHome, 1);
}

TEST_F(PersonUnitTest, FiredWorkerWalksHomeAndStaysThere) {
  auto device = NewDesk(4, 4);
  auto unit = NewUnit(true);
  ASSERT_TRUE(RunUntil(unit, S::WORKING));
  game->RemoveEmployee(unit->person, 1);
  // The desk is free as soon as the person is removed, before the unit has had an update.
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  ASSERT_TRUE(RunUntil(unit, S::DESPAWNED));
  // It is still nine o'clock, within the old working hours, so staying at home follows from no
  // longer being employed.
  for (int i = 0; i < 50; ++i) {
    clock.Advance(33);
    unit->Update();
  }
  EXPECT_EQ(unit->person->actionState, S::DESPAWNED);
}

TEST_F(PersonUnitTest, SecondUnitFindsTheDeskTakenAndIdles) {
  NewDesk(4, 4);
  auto first = NewUnit(true);
  ASSERT_TRUE(RunUntil(first, S::WORKING));
  auto second = NewUnit(true);
  // Only the second unit is updated here, for about 9.9 s; the first stays at its desk.
  for (int i = 0; i < 300; ++i) {
    clock.Advance(33);
    second->Update();
  }
  EXPECT_NE(second->person->actionState, S::WORKING);
  EXPECT_EQ(second->person->assignedProductionDevice, nullptr);
  EXPECT_EQ(first->person->assignedProductionDevice->GetAssignedWorkerCount(), 1);
}

// Whether the unit stands on or passes over the cell.
bool Touches(const TTileMapPersonUnit& unit, int32_t col, int32_t row) {
  // A unit between two cells touches both: at col 4.3 the first cast gives 4 and the second, from
  // 5.299, gives 5. Exactly on 4.0 the sum is 4.999, so only cell 4 counts, which adding a full 1
  // would spoil.
  const bool c =
      static_cast<int32_t>(unit.col) == col || static_cast<int32_t>(unit.col + 0.999f) == col;
  const bool r =
      static_cast<int32_t>(unit.row) == row || static_cast<int32_t>(unit.row + 0.999f) == row;
  return c && r;
}

// The desk is sold under its worker and boxes come back onto the seat: the person makes no more
// points, stops working and walks off the blocked cell.
TEST_F(PersonUnitTest, AWorkerWhoseDeskIsSoldWalksOffTheBlockedSeat) {
  auto device = NewDesk(4, 4);  // seat (4, 5)
  auto unit = NewUnit(true);
  ASSERT_TRUE(RunUntil(unit, S::WORKING));
  // With a production assigned, the missing desk is what brings the points down to 0 below.
  unit->person->AssignProduction(std::make_shared<TProduction>());
  game->SellDevice(device);
  office->map->GetTileLayer(0)->mapData->SetWalkable(0, 4, 5);
  EXPECT_EQ(unit->person->assignedProductionDevice, nullptr);
  EXPECT_EQ(unit->person->CreateProductionPoints(), 0);
  // Runs until the unit has left the seat, for 300 updates at most.
  for (int i = 0; i < 300 && Touches(*unit, 4, 5); ++i) {
    clock.Advance(33);
    unit->Update();
  }
  EXPECT_FALSE(Touches(*unit, 4, 5));
  EXPECT_NE(unit->person->actionState, S::WORKING);
  // Leaving once is not enough: the unit must also keep off the cell while it goes on looking for
  // something to do.
  for (int i = 0; i < 300; ++i) {
    clock.Advance(33);
    unit->Update();
    ASSERT_FALSE(Touches(*unit, 4, 5)) << "back on the boxes after " << i << " updates";
  }
}

// A cell on the route is blocked while the person walks (boxes put back there): a cell further
// ahead, or the very cell it is stepping into. It goes round it to the same destination and
// never gets into it (the nearest cell is never the blocked one).
TEST_F(PersonUnitTest, AWalkerGoesRoundACellBlockedOnItsWay) {
  struct TCase {
    int32_t blockedCol;
    // The walk goes from column 10 down to 4. Below 9.5 the cell 7 is still some way ahead, while
    // below 9.9 the step from 10 into cell 9 has just begun.
    float whenColBelow;
  };
  for (const TCase& c : {TCase{7, 9.5f}, TCase{9, 9.9f}}) {
    office->map->GetTileLayer(0)->mapData->SetWalkable(1, c.blockedCol, 10);
    auto unit = NewUnit(true);
    unit->PlaceOnMapGrid(10, 10);
    unit->person->SetActionState(S::NONE);
    unit->SetTarget(4, 10);
    ASSERT_TRUE(unit->path);
    bool blocked = false;
    for (int i = 0; i < 600 && unit->IsMoving(); ++i) {
      clock.Advance(33);
      unit->Update();
      // The cell is blocked once, in the middle of the walk, after the route has been found.
      if (!blocked && unit->col < c.whenColBelow) {
        office->map->GetTileLayer(0)->mapData->SetWalkable(0, c.blockedCol, 10);
        blocked = true;
      }
      // Rounding gives the nearest cell: 9.6 still counts as 10, and 9.4 as 9. A walker that has
      // just started its step can therefore turn back without failing here.
      const bool inside = static_cast<int32_t>(std::round(unit->col)) == c.blockedCol &&
                          static_cast<int32_t>(std::round(unit->row)) == 10;
      ASSERT_FALSE(blocked && inside) << c.blockedCol << ": in the blocked cell after " << i;
    }
    // Without this, a walk during which the cell was not blocked would pass unnoticed.
    EXPECT_TRUE(blocked);
    EXPECT_FLOAT_EQ(unit->col, 4.0f) << c.blockedCol;
    EXPECT_FLOAT_EQ(unit->row, 10.0f) << c.blockedCol;
    unit->UnsetPerson();
  }
}

TEST_F(PersonUnitTest, BindingToAPersonWithADeviceSeatsTheUnit) {
  auto device = NewDesk(6, 2);  // seat (6, 3)
  auto person = std::make_shared<TPerson>();
  game->AddPerson(person);
  person->AssignProductionDevice(device);
  auto unit = std::make_shared<TTileMapPersonUnit>();
  // The unit starts at (1, 1), so the seat position checked below has to come from binding it to
  // the person.
  office->AddUnit(unit, 1, 1);
  unit->SetPerson(person);
  EXPECT_FLOAT_EQ(unit->col, 6.0f);
  EXPECT_FLOAT_EQ(unit->row, 3.0f);
}

TEST_F(PersonUnitTest, LeavingIdleEndsInNone) {
  auto unit = NewUnit(true);
  // Set on the person directly, so the unit shows no bubble yet. The unit's own change of state
  // then ends in NONE although MOVING was asked for.
  unit->person->SetActionState(S::IDLE);
  EXPECT_EQ(unit->SetPersonActionState(S::MOVING), 1);
  EXPECT_EQ(unit->person->actionState, S::NONE);
  EXPECT_EQ(bubbles, std::vector<std::string>{"Stop Idle"});
}

TEST_F(PersonUnitTest, SpareTimeSearchNearTheDoorLooksHigher) {
  auto unit = NewUnit(true);
  unit->person->SetActionState(S::NONE);
  // A failed search must stop the test, because the path is dereferenced next. If the route has no
  // further steps, the target is the step being taken.
  ASSERT_EQ(unit->TargetSparetimeDevice(), 1);
  // The target is the last step of the route: rows 9 to 18 minus the blocked outside.
  const auto target = unit->path->empty() ? unit->targetStep : unit->path->back();
  EXPECT_GE(target->y, 9);
  EXPECT_LE(target->y, 14);
  EXPECT_EQ(unit->person->actionState, S::MOVING);
}

TEST_F(PersonUnitTest, SpawningPersonFadesInAtItsSprite) {
  auto unit = NewUnit(true);
  unit->Update();
  ASSERT_EQ(unit->person->actionState, S::SPAWNING);
  std::vector<std::string> names;
  std::vector<float> alphas;
  std::vector<float> tops;
  // The alpha has to be read during the draw call, as Render puts it back afterwards.
  TTileMapPersonUnit::drawSprite = [&](const std::string& name, float, float y) {
    names.push_back(name);
    alphas.push_back(GetAlpha());
    tops.push_back(y);
    return 1;
  };
  SetAlpha(1.0f);
  // 250 ms of the one second of spawning give an alpha of 0.25. No update runs in between, so
  // Render works out the fade from the clock.
  clock.Advance(250);
  unit->Render(0, 0, nullptr);
  EXPECT_EQ(names, std::vector<std::string>{"unit_Man_Office_idle_up_1"});
  EXPECT_NEAR(alphas.at(0), 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(tops.at(0), unit->GetScreenY() + unit->GetMapInfo()->tileHeight + 12 - 240);
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

TEST_F(PersonUnitTest, DebugOverlayOnlyForTheSelectedPersonInDebugMode) {
  auto unit = NewUnit(true);
  unit->Update();
  std::vector<std::string> lines;
  TTileMapPersonUnit::drawDebugLine = [&](const std::string& text, float, float, float) {
    lines.push_back(text);
  };
  const TPerson* selected = nullptr;
  // The selection is compared by address, and null means that nobody is selected.
  TTileMapPersonUnit::isSelectedPerson = [&](const TPerson& person) { return &person == selected; };
  unit->person->energy = 95500;
  // Puts the static debug flag back when the test ends, even if a check fails.
  const TRestoredValue<int32_t> debug(TGame::debug);
  TGame::debug = 1;
  // The three renders try debug mode without a selection, a selection without debug mode, and then
  // both together.
  unit->Render(0, 0, nullptr);
  EXPECT_TRUE(lines.empty());
  selected = unit->person.get();
  TGame::debug = 0;
  unit->Render(0, 0, nullptr);
  EXPECT_TRUE(lines.empty());
  TGame::debug = 1;
  unit->Render(0, 0, nullptr);
  // Energy is counted in thousandths of a percent here: 95500 is shown as 95.5%. A missing device
  // or path appears as a slash.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "workTime:8 - 17", "Tsk: " + TPersonTasks::GetAsString(T::NONE),
                       "Act: " + TPersonActionStates::GetAsString(S::SPAWNING), "Dev: /", "path:/",
                       "ID:" + unit->GetGUID(), "E: 95.5%", "RE:50.0% -> 60.0%"}));
}

TEST_F(PersonUnitTest, UpdateWithoutPersonThrows) {
  TTileMapPersonUnit unit;
  // A unit must have a person before its first update; without one it throws instead of reading a
  // null person.
  EXPECT_THROW(unit.Update(), std::runtime_error);
}

}  // namespace

/*
 * Pins down how a production gathers points, stamps its start and end from the world clock, tracks
 * its workers and settles its contract inside Update. The clock is global, so the fixture resets
 * it around each test and parks it at 5000.75, from which the whole-number stamps of 5000 come. A
 * contract takes part once its own Start has run, and Update then compares points and deadline to
 * decide the outcome. Fulfilment or failure sets the production's end, which HasEnded checks
 * against the clock.
 */
#include "game/game.production.h"

#include <gtest/gtest.h>

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"

namespace {

class ProductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TWorldTime::ResetForTests();
    // The fraction shows that stamps are cut, not rounded: rounding would store 5001.
    GetWorldTime().SetTimeGone(5000.75);
  }
  void TearDown() override { TWorldTime::ResetForTests(); }

  // The contract comes back unstarted and with no deadline, so a test must call Start itself
  // before Update takes it into account.
  static std::shared_ptr<TProductionContract> Contract(int writing, int coding) {
    auto contract = std::make_shared<TProductionContract>();
    contract->SetRequiredProductionPoints(TSkillTypes::writing, writing);
    contract->SetRequiredProductionPoints(TSkillTypes::coding, coding);
    return contract;
  }
};

TEST_F(ProductionTest, FreshObjectsAndGuids) {
  TProduction production;
  EXPECT_EQ(production.GetGUID(), "entitybase-" + std::to_string(production.id));
  production.SetGUID("");
  EXPECT_EQ(production.GetGUID(), "product-" + std::to_string(production.id));
  EXPECT_EQ(production.timeProductionStart, -1);
  EXPECT_EQ(production.IsRunning(), 0);
  EXPECT_EQ(production.HasEnded(), 0);
  EXPECT_EQ(production.GetProductionPointsSum(), 0);

  TProductionContract contract;
  EXPECT_EQ(contract.timeContractStart, -1);
  EXPECT_EQ(contract.timeContractEnd, -1);
  EXPECT_EQ(contract.IsRunning(), 0);
  contract.Start();
  EXPECT_EQ(contract.IsRunning(), 1);
  EXPECT_EQ(contract.timeContractStart, 5000);
  contract.Finish();
  EXPECT_EQ(contract.IsRunning(), 0);
}

// Both skill tables map flags to slots the same way: 0 for non-flags, none for voice.
TEST_F(ProductionTest, SkillSlots) {
  TProduction production;
  TProductionContract contract;
  struct Case {
    int skill;
    int slot;  // -1: no slot
  };
  const Case cases[] = {{TSkillTypes::writing, 1},
                        {TSkillTypes::coding, 2},
                        {TSkillTypes::gfx, 3},
                        {TSkillTypes::sfx, 4},
                        {TSkillTypes::animation, 5},
                        {0, 0},
                        {3, 0},
                        {TSkillTypes::voice, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    const int ok = c.slot < 0 ? 0 : 1;
    // Setting first overwrites what an earlier case left, so the two cases that share slot 0 both
    // end at 7 + 5 = 12 and not at 24.
    EXPECT_EQ(production.SetProductionPoints(c.skill, 7), ok);
    EXPECT_EQ(production.ModifyProductionPoints(c.skill, 5), ok);
    // A skill without a slot reads as -1, which tells it apart from a slot holding 0 points.
    EXPECT_EQ(production.GetProductionPoints(c.skill), c.slot < 0 ? -1 : 12);
    EXPECT_EQ(contract.SetRequiredProductionPoints(c.skill, 9), ok);
    EXPECT_EQ(contract.GetRequiredProductionPoints(c.skill), c.slot < 0 ? -1 : 9);
    if (c.slot >= 0) {
      EXPECT_EQ(production.productionPoints[c.slot], 12);
      EXPECT_EQ(contract.requiredProductionPoints[c.slot], 9);
    }
  }
  // Slots 0 to 5 hold 12 each; voice added nothing.
  EXPECT_EQ(production.GetProductionPointsSum(), 72);

  TProduction mixed;
  mixed.ModifyProductionPoints(TSkillTypes::writing, 10);
  mixed.ModifyProductionPoints(TSkillTypes::gfx, 4);
  EXPECT_EQ(mixed.GetProductionPointsSum(), 14);
}

TEST_F(ProductionTest, StartAndEndByWorldTime) {
  TProduction production;
  production.StartProduction();
  EXPECT_EQ(production.timeProductionStart, 5000);
  EXPECT_EQ(production.timeProductionEnd, -1);
  EXPECT_EQ(production.IsRunning(), 1);

  production.EndProduction();
  EXPECT_EQ(production.timeProductionEnd, 5000);
  // The end counts as reached at once, as 5000 is not later than 5000.75.
  EXPECT_EQ(production.HasEnded(), 1);
  EXPECT_EQ(production.IsRunning(), 0);

  // An end in the future has not come yet.
  production.timeProductionEnd = 5001;
  // HasEnded is worked out against the clock when asked, so moving the end past 5000.75 makes an
  // ended production run again.
  EXPECT_EQ(production.HasEnded(), 0);
  EXPECT_EQ(production.IsRunning(), 1);

  // Restarting has to clear the leftover end of 5001; otherwise the new run would end as soon as
  // the clock got there.
  production.StartProduction();
  EXPECT_EQ(production.timeProductionEnd, -1);
}

TEST_F(ProductionTest, WorkersKeepOrderAndTimes) {
  TProduction production;
  EXPECT_EQ(production.AssignWorker("a"), 1);
  GetWorldTime().SetTimeGone(6000.9);
  EXPECT_EQ(production.AssignWorker("b"), 1);
  GetWorldTime().SetTimeGone(7000.0);
  EXPECT_EQ(production.AssignWorker("c"), 1);
  EXPECT_EQ(production.AssignWorker("b"), 0);
  EXPECT_EQ(production.GetAssignedWorkerCount(), 3);
  EXPECT_EQ(production.GetAssignedWorkerIndex("B"), -1);  // exact comparison
  EXPECT_EQ(production.HasAssignedWorker("c"), 1);

  EXPECT_EQ(production.RemoveAssignedWorker("b"), 1);
  EXPECT_EQ(production.RemoveAssignedWorker("b"), 0);
  // GUIDs and times are parallel lists: taking out index 1 must erase 6000 from the times too, or
  // c would be paired with b's time.
  EXPECT_EQ(production.assignedWorkerGUIDs, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(production.assignedWorkerTimes, (std::vector<int64_t>{5000, 7000}));
  EXPECT_EQ(production.HasAssignedWorker("b"), 0);
}

TEST_F(ProductionTest, RunningContractIsFulfilledWhenEveryRequirementIsMet) {
  TProduction production;
  production.contract = Contract(100, 150);
  production.StartProduction();
  production.SetProductionPoints(TSkillTypes::writing, 100);
  production.SetProductionPoints(TSkillTypes::coding, 149);
  // Starting the production does not start its contract; without this call Update would leave both
  // alone.
  production.contract->Start();

  production.Update();
  EXPECT_EQ(production.HasEnded(), 0);
  EXPECT_EQ(production.contract->fulfilled, 0);

  // 149 + 1 reaches 150 exactly, and equality is enough.
  production.ModifyProductionPoints(TSkillTypes::coding, 1);
  production.Update();
  EXPECT_EQ(production.contract->fulfilled, 1);
  EXPECT_EQ(production.contract->failed, 0);
  EXPECT_EQ(production.timeProductionEnd, 5000);
  EXPECT_EQ(production.HasEnded(), 1);
  EXPECT_EQ(production.IsRunning(), 0);

  // The contract keeps running: later updates move the end along.
  EXPECT_EQ(production.contract->IsRunning(), 1);
  GetWorldTime().SetTimeGone(8000.0);
  production.Update();
  EXPECT_EQ(production.timeProductionEnd, 8000);
}

TEST_F(ProductionTest, DeadlineFailsTheContractOnlyWhenSetAndPassed) {
  struct Case {
    int64_t deadline;
    bool fails;
  };
  // With the clock at 5000.75, 4000 and 5000 have passed and 5001 has not. -1 means no deadline,
  // although a plain comparison would call it long past.
  const Case cases[] = {{4000, true}, {5000, true}, {5001, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deadline);
    TProduction production;
    production.contract = Contract(100, 150);
    production.contract->timeContractEnd = c.deadline;
    production.SetProductionPoints(TSkillTypes::writing, 100);
    // One point short, so that fulfilment cannot end the production and the deadline alone
    // decides.
    production.SetProductionPoints(TSkillTypes::coding, 149);
    production.StartProduction();
    production.contract->Start();
    production.Update();
    EXPECT_EQ(production.contract->failed, c.fails ? 1 : 0);
    EXPECT_EQ(production.contract->fulfilled, 0);
    EXPECT_EQ(production.HasEnded(), c.fails ? 1 : 0);
  }
}

TEST_F(ProductionTest, UpdateDoesNothingWithoutARunningContract) {
  TProduction bare;
  bare.StartProduction();
  bare.Update();
  EXPECT_EQ(bare.IsRunning(), 1);

  // Met and past the deadline, but never started.
  TProduction production;
  // Zero requirements are met without any points, which leaves the missing Start as the sole
  // reason for Update to do nothing.
  production.contract = Contract(0, 0);
  production.contract->timeContractEnd = 10;
  production.StartProduction();
  production.Update();
  EXPECT_EQ(production.contract->fulfilled, 0);
  EXPECT_EQ(production.contract->failed, 0);
  EXPECT_EQ(production.IsRunning(), 1);

  // A finished contract stops taking part as well.
  production.contract->Start();
  production.contract->Finish();
  production.Update();
  EXPECT_EQ(production.contract->fulfilled, 0);
}

}  // namespace

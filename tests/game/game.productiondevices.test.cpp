/*
 * Covers the worker list of a production device, the events it sends when that list changes, its
 * skill bits and the tables that give price, skills and skill level by type. The fixture listens
 * for both worker events and notes who sent each one, which worker it named and how many workers
 * the device then had. Tests compare that log with the calls they made, which shows that refused
 * calls stay silent and that listeners see the list already updated.
 */
#include "game/game.productiondevices.h"

#include <gtest/gtest.h>

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "quorm/base.util.event.h"
#include "support/test.support.framework.h"

namespace {

// What a listener saw of one worker event.
struct Seen {
  std::string trigger;
  TObject* sender;
  std::string worker;
  // The device's worker count at dispatch time.
  int count;
};

class ProductionDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TWorldTime::ResetForTests();
    ResetFramework();
    GetWorldTime().SetTimeGone(300.5);
    // Two spellings on purpose: the logged triggers come back in lower case, so listeners match
    // whatever the case.
    for (const char* trigger :
         {"ProductionDevice.OnAssignWorker", "productiondevice.onremoveassignedworker"}) {
      // The "?" fallback would show up in the log if an event carried no workerGUID.
      EventManager->registerListenerFunction(trigger, [this](const TEventPtr& event) {
        seen.push_back({event->getTrigger(), event->GetSender().get(),
                        event->GetData()->GetString("workerGUID", "?"),
                        device->GetAssignedWorkerCount()});
        return 0;
      });
    }
  }
  void TearDown() override {
    TWorldTime::ResetForTests();
    ResetFramework();
  }

  // Owned by a shared pointer because a device without one sends its events with no sender, as the
  // last test shows.
  std::shared_ptr<TProductionDevice> device = std::make_shared<TProductionDevice>();
  std::vector<Seen> seen;
};

TEST_F(ProductionDeviceTest, FreshDevice) {
  EXPECT_EQ(device->GetGUID(), "entitybase-" + std::to_string(device->id));
  EXPECT_EQ(device->deviceTypeID, 0);
  EXPECT_EQ(device->upgradeLevel, 1);
  EXPECT_EQ(device->productivityMod, 1.0f);
  EXPECT_EQ(TProductionDevice_Computer().deviceTypeID, TProductionDeviceTypes::COMPUTER);
}

TEST_F(ProductionDeviceTest, AssignAndRemoveFireEventsAfterTheListsChanged) {
  EXPECT_EQ(device->AssignWorker("p1"), 1);
  GetWorldTime().SetTimeGone(420.0);
  EXPECT_EQ(device->AssignWorker("p2"), 1);
  EXPECT_EQ(device->AssignWorker("p3"), 1);
  EXPECT_EQ(device->AssignWorker("p2"), 0);
  EXPECT_EQ(device->assignedWorkerTimes, (std::vector<int64_t>{300, 420, 420}));

  EXPECT_EQ(device->RemoveAssignedWorker("p2"), 1);
  EXPECT_EQ(device->RemoveAssignedWorker("p2"), 0);
  EXPECT_EQ(device->RemoveAssignedWorker("P1"), 0);  // exact comparison
  EXPECT_EQ(device->assignedWorkerGUIDs, (std::vector<std::string>{"p1", "p3"}));
  EXPECT_EQ(device->assignedWorkerTimes, (std::vector<int64_t>{300, 420}));

  // Seven calls but four events: the repeated assign, the second removal and the wrong-case name
  // changed nothing and fired nothing.
  ASSERT_EQ(seen.size(), 4u);
  // Counts already include the change: p3's arrival shows 3, p2's removal 2.
  const int counts[] = {1, 2, 3, 2};
  const char* workers[] = {"p1", "p2", "p3", "p2"};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].trigger, i < 3 ? "productiondevice.onassignworker"
                                     : "productiondevice.onremoveassignedworker");
    EXPECT_EQ(seen[i].sender, device.get());
    EXPECT_EQ(seen[i].worker, workers[i]);
    EXPECT_EQ(seen[i].count, counts[i]);
  }
}

TEST_F(ProductionDeviceTest, RemoveAllWorkersFiresOncePerWorker) {
  // An empty device still reports success, just without events.
  EXPECT_EQ(device->RemoveAssignedWorkers(), 1);
  EXPECT_TRUE(seen.empty());

  device->AssignWorker("a");
  device->AssignWorker("b");
  seen.clear();
  EXPECT_EQ(device->RemoveAssignedWorkers(), 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].worker, "a");
  EXPECT_EQ(seen[1].worker, "b");
  EXPECT_EQ(seen[1].count, 0);
  EXPECT_TRUE(device->assignedWorkerGUIDs.empty());
  EXPECT_TRUE(device->assignedWorkerTimes.empty());
}

TEST_F(ProductionDeviceTest, WorkerLookups) {
  device->AssignWorker("a");
  device->AssignWorker("b");
  EXPECT_EQ(device->GetAssignedWorkerIndex("b"), 1);
  EXPECT_EQ(device->GetAssignedWorkerIndex("c"), -1);
  EXPECT_EQ(device->HasAssignedWorker("a"), 1);
  EXPECT_EQ(device->GetAssignedWorkerAtIndex(0), "a");
  EXPECT_EQ(device->GetAssignedWorkerAtIndex(1), "b");
  EXPECT_EQ(device->GetAssignedWorkerAtIndex(-1), "");
  EXPECT_EQ(device->GetAssignedWorkerAtIndex(2), "");
}

TEST_F(ProductionDeviceTest, UseableSkillsShareBits) {
  device->SetUseableSkill(TSkillTypes::gfx, 1);
  EXPECT_EQ(device->HasUseableSkill(TSkillTypes::gfx), 1);
  // One shared bit is enough: 4 & (4 | 8) is 4. A mask of 0 shares no bit and so cannot match.
  EXPECT_EQ(device->HasUseableSkill(TSkillTypes::gfx | TSkillTypes::sfx), 1);
  EXPECT_EQ(device->HasUseableSkill(TSkillTypes::sfx), 0);
  EXPECT_EQ(device->HasUseableSkill(0), 0);
  device->SetUseableSkill(TSkillTypes::writing, 1);
  device->SetUseableSkill(TSkillTypes::gfx, 0);
  EXPECT_EQ(device->HasUseableSkill(TSkillTypes::gfx | TSkillTypes::sfx), 0);
  EXPECT_EQ(device->useableSkills, TSkillTypes::writing);
}

TEST_F(ProductionDeviceTest, PricesByType) {
  struct Case {
    int type;
    int price;
    int sellPrice;
    int skills;
  };
  // The sell price is half the price, and skills are a sum of bits: 31 is 1 + 2 + 4 + 8 + 16, 20
  // is 4 + 16. Types 9 and 0 share the fallback of 10000 and no skills.
  const Case cases[] = {{1, 3000, 1500, 31}, {2, 7500, 3750, 20}, {3, 2500, 1250, 8},
                        {4, 1000, 500, 20},  {9, 10000, 5000, 0}, {0, 10000, 5000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(TProductionDevice::GetPriceForDevice(c.type), c.price);
    EXPECT_EQ(TProductionDevice::GetSellPriceForDevice(c.type), c.sellPrice);
    EXPECT_EQ(TProductionDevice::GetSkillsForDevice(c.type), c.skills);

    TProductionDevice unpriced;
    unpriced.deviceTypeID = c.type;
    // Order matters here: GetPrice stores the type's price in the device, so the sell price must
    // be asked for first to show that it works from an unset price.
    EXPECT_EQ(unpriced.GetSellPrice(), c.sellPrice);
    EXPECT_EQ(unpriced.price, 0);  // the sell price does not store a price
    EXPECT_EQ(unpriced.GetPrice(), c.price);
    EXPECT_EQ(unpriced.price, c.price);
    EXPECT_EQ(unpriced.GetSellPrice(), c.sellPrice);
  }

  // A stored price wins over the type; odd prices are halved and truncated.
  TProductionDevice priced;
  priced.deviceTypeID = TProductionDeviceTypes::LIGHTBOX;
  priced.price = 1001;
  EXPECT_EQ(priced.GetPrice(), 1001);
  EXPECT_EQ(priced.GetSellPrice(), 500);
}

TEST_F(ProductionDeviceTest, SkillLevelsByType) {
  // Rows: writing, coding, gfx, sfx, animation, voice, no skill; columns: types 1 to 4, other.
  const int skills[] = {1, 2, 4, 8, 16, 32, 0};
  // Skill picks the row and type the column: gfx on type 4 is levels[2][3] = 3. Type 1 gives 1
  // even for voice and for no skill, though its skill mask of 31 leaves voice out.
  const int levels[7][5] = {{3, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {1, 2, 0, 3, 0}, {1, 0, 2, 0, 0},
                            {1, 3, 0, 1, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  const int types[] = {1, 2, 3, 4, 7};
  for (int s = 0; s < 7; ++s) {
    for (int t = 0; t < 5; ++t) {
      EXPECT_EQ(TProductionDevice::GetSkillLevelForDevice(skills[s], types[t]), levels[s][t])
          << "skill " << skills[s] << " type " << types[t];
    }
  }
}

TEST_F(ProductionDeviceTest, DeviceOutsideASharedPointerFiresWithoutSender) {
  // On the stack, no shared pointer owns the device, so the event has no object to hand out as
  // sender; it is sent all the same.
  TProductionDevice local;
  std::vector<TObject*> senders;
  EventManager->registerListenerFunction("productiondevice.onAssignWorker",
                                         [&](const TEventPtr& e) {
                                           senders.push_back(e->GetSender().get());
                                           return 0;
                                         });
  EXPECT_EQ(local.AssignWorker("x"), 1);
  EXPECT_EQ(senders, (std::vector<TObject*>{nullptr}));
}

}  // namespace

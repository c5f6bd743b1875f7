/*
 * Runs the set-up of a new game and checks what it leaves behind: persons, employees, desks,
 * money, the running production, the floor and the walls. The fixture resets the static game and
 * world time, gives the game a fake office map and calls Initialize, so the tests read the layout
 * straight from the fake's lists. One test pins the random choices as a text and so depends on the
 * order of the draws. The last test works without the fixture, on the building map that Initialize
 * provides, and sells the desks again.
 */
#include <gtest/gtest.h>

#include "game.fakeofficemap.h"
#include "game/game.buildingmap.h"
#include "game/game.game.h"
#include "game/game.gameconfig.h"
#include "game/game.gameconstants.h"
#include "game/game.mapitems.h"
#include "game/game.personunit.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.system.h"
#include "quorm/base.util.persongenerator.h"
#include "quorm/base.util.random.h"
#include "support/test.support.framework.h"

namespace {

class NewGameTest : public ::testing::Test {
 protected:
  // The resets come before GetGameBase so that no earlier state is left in the game, and the fake
  // map must be in place before Initialize, which lays the office out on it. The camera starts at
  // 5, 5 so that the later check for -600, -150 proves that Initialize moved it.
  void SetUp() override {
    TWorldTime::ResetForTests();
    TGame::ResetForTests();
    ResetFramework();
    InitPersonGenerator();
    game = GetGameBase();
    office = std::make_shared<TFakeOfficeMap>();
    game->buildingTileMap = office;
    game->camera->area->SetXY(5.0f, 5.0f);
    game->Initialize();
  }
  void TearDown() override {
    TGame::ResetForTests();
    TWorldTime::ResetForTests();
    ResetFramework();
  }
  // Gives the list index of the spot at a grid position, or -1 if there is none. It ties the
  // occupied indexes 3 and 8 to their cells.
  int SpotIndex(int col, int row) {
    for (size_t i = 0; i < office->spots.size(); ++i) {
      if (office->spots[i]->col == col && office->spots[i]->row == row) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  TGamePtr game;
  std::shared_ptr<TFakeOfficeMap> office;
};

TEST_F(NewGameTest, LaysOutPersonsEmployeesDevicesAndProduction) {
  ASSERT_EQ(game->persons.size(), 11u);
  ASSERT_EQ(game->employees.size(), 2u);
  ASSERT_EQ(game->productionDevices.size(), 2u);
  int price = 0;
  for (const auto& device : game->productionDevices) {
    EXPECT_EQ(device->deviceTypeID, 1);
    price += device->GetPrice();
  }
  EXPECT_EQ(game->money, 25000 - price);

  ASSERT_EQ(office->spots.size(), 15u);
  for (size_t i = 0; i < office->spots.size(); ++i) {
    EXPECT_EQ(office->spots[i]->used, (i == 3 || i == 8) ? 1 : 0) << i;
  }
  EXPECT_EQ(SpotIndex(5, 5), 3);
  EXPECT_EQ(SpotIndex(6, 13), 8);

  ASSERT_TRUE(game->currentProduction);
  EXPECT_EQ(game->currentProduction->name, "Project 1");
  EXPECT_EQ(game->currentProduction->GetAssignedWorkerCount(), 2);
  for (const auto& employee : game->employees) {
    EXPECT_EQ(employee->IsHired(), 1);
    EXPECT_EQ(game->currentProduction->HasAssignedWorker(employee->GetGUID()), 1);
  }
  EXPECT_EQ(GetWorldTime().GetStartYear(), 1985);
  EXPECT_FLOAT_EQ(GetWorldTime().GetRawTimeFactor(), 180.0f);
  EXPECT_FLOAT_EQ(game->camera->area->GetX(), -600.0f);
  EXPECT_FLOAT_EQ(game->camera->area->GetY(), -150.0f);

  // Every person is shown by a despawned unit at the spawn point.
  ASSERT_EQ(office->units.size(), 11u);
  for (size_t i = 0; i < office->units.size(); ++i) {
    // The static cast is unchecked, so it relies on the set-up putting nothing but person units in
    // this list, in the order of game->persons.
    auto unit = std::static_pointer_cast<TTileMapPersonUnit>(office->units[i]);
    EXPECT_EQ(unit->person, game->persons[i]);
    EXPECT_EQ(unit->person->actionState, TPersonActionStates::DESPAWNED);
    EXPECT_FLOAT_EQ(unit->col, 10.0f);
    EXPECT_FLOAT_EQ(unit->row, 19.0f);
  }
  EXPECT_EQ(std::static_pointer_cast<TTileMapPersonUnit>(office->units[6])->spriteBaseName,
            "unit_grpWoman");
  EXPECT_EQ(game->persons[6]->avatarSmallSpriteName, "unit_grpWoman_avatar_small");
  EXPECT_EQ(game->persons[6]->gender, 2);
}

TEST_F(NewGameTest, PersonsHaveOneToThreeBaseSkillsAndNames) {
  for (const auto& person : game->persons) {
    EXPECT_FALSE(person->GetFirstName().empty());
    EXPECT_FALSE(person->GetLastName().empty());
    // Voice has no slot of its own, hence -1 rather than 0. Slot 0 belongs to no base skill and
    // has to stay at 0.
    EXPECT_EQ(person->GetSkillLevel(TSkillTypes::voice), -1);
    EXPECT_EQ(person->skillLevels[0], 0);
    EXPECT_LE(person->GetSkillLevelSum(), 15);
  }
}

TEST_F(NewGameTest, FloorWallsAndOutsideBlocks) {
  auto map = office->map;
  auto floor = map->GetTileLayer(0);
  ASSERT_TRUE(floor);
  auto walkable = [&](int c, int r) { return floor->mapData->IsWalkable(c, r); };
  for (auto [c, r] : {std::pair{0, 0}, {1, 5}, {19, 3}, {4, 15}}) {
    EXPECT_EQ(walkable(c, r), 0);
  }
  for (int r = 15; r <= 19; ++r) {
    EXPECT_EQ(walkable(10, r), 1) << r;
  }
  EXPECT_EQ(floor->mapData->GetTile(10, 17)->tileTypeID, 15);
  EXPECT_EQ(floor->mapData->GetTile(5, 5)->tileTypeID, 1);
  const int blockType = floor->mapData->GetTile(0, 0)->tileTypeID;
  EXPECT_GE(blockType, 2);
  EXPECT_LE(blockType, 6);

  // Outside blocks on layer 1: one per blocked cell (the units went there as well).
  auto blocks = map->GetEntityLayer(1);
  ASSERT_TRUE(blocks);
  // Rows 15 to 19 but the path (95), columns 0, 1 and 19 of rows 0 to 14 (45).
  EXPECT_EQ(blocks->entities.size(), 95u + 45u + 11u);

  // Returns the type of the first wall found at the cell, or 0 if there is none, as expected for
  // (10, 7) inside the room.
  auto wallAt = [&](int c, int r) {
    for (const auto& wall : office->walls) {
      if (wall.col == c && wall.row == r) {
        return wall.type;
      }
    }
    return 0;
  };
  EXPECT_EQ(wallAt(2, 0), 1);
  EXPECT_EQ(wallAt(18, 14), 6);
  EXPECT_EQ(wallAt(10, 14), 10);
  EXPECT_EQ(wallAt(9, 14), 8);
  EXPECT_EQ(wallAt(2, 7), 2);
  EXPECT_EQ(wallAt(10, 7), 0);
  // Columns 2 to 18 give 17 walls each in the top and bottom rows, and rows 1 to 13 give 13 on
  // each side, 60 in all. The corners count with the rows, and the door at (10, 14) takes the
  // place of a wall instead of adding one.
  EXPECT_EQ(office->walls.size(), 2u * 17u + 2u * 13u);
}

TEST_F(NewGameTest, RandomDrawsArePinned) {
  // The draws of a fresh process: which persons are hired, the decorations, the start desks.
  std::vector<size_t> hired;
  for (const auto& employee : game->employees) {
    hired.push_back(static_cast<size_t>(
        std::find(game->persons.begin(), game->persons.end(), employee) - game->persons.begin()));
  }
  std::vector<std::vector<int>> decorations;
  for (const auto& d : office->decorations) {
    decorations.push_back({d.type, d.col, d.row, d.direction});
  }
  std::vector<std::string> desks;
  for (const auto& item : office->items) {
    desks.push_back(item.layout.spriteBaseName);
  }
  std::string text;
  for (size_t h : hired) {
    text += std::to_string(h) + " ";
  }
  text += "|";
  for (const auto& d : decorations) {
    text += " " + std::to_string(d[0]) + "@" + std::to_string(d[1]) + "," + std::to_string(d[2]) +
            "/" + std::to_string(d[3]);
  }
  text += " |";
  for (const auto& desk : desks) {
    text += " " + desk;
  }
  // Three parts split by bars: the indexes of the hired persons, the decorations as
  // type@column,row/direction, and the desk sprites. So "5@5,7/0" is type 5 in column 5, row 7,
  // with direction 0. A draw added or moved during the set-up can change everything after it.
  EXPECT_EQ(text,
            "4 6 | 5@5,7/0 5@6,10/3 1@3,11/0 4@17,12/2 5@17,9/3 4@16,1/2 1@9,13/3 | "
            "item_desk_computer_%ON%_right_1x2 item_desk_computer_%ON%_up_2x1");
}

TEST_F(NewGameTest, GoHomeListenerIsRegisteredOnce) {
  ASSERT_EQ(TGame::_eventListeners.size(), 1u);
  const auto first = TGame::_eventListeners[0];
  // Holding the unit keeps it alive after Initialize has cleared the map, so that its person
  // pointer can still be read.
  auto oldUnit = std::static_pointer_cast<TTileMapPersonUnit>(office->units.at(0));
  game->Initialize();
  // The units of the cleared map let go of their persons.
  EXPECT_EQ(oldUnit->person, nullptr);
  // The listener list is static and outlives a single set-up, so a second Initialize must not add
  // another entry, or one event would be handled twice.
  EXPECT_EQ(TGame::_eventListeners.size(), 1u);
  EXPECT_EQ(TGame::_eventListeners[0], first);
  EXPECT_EQ(TGame::_eventListenersRegistered, 1);
}

}  // namespace

namespace {

// The set-up on the game's own building map.
TEST(NewGameOnBuildingMapTest, LaysOutTheOffice) {
  ResetEventManager();
  TWorldTime::ResetForTests();
  TGame::ResetForTests();
  InitPersonGenerator();
  ResetMersenneTwister();
  ResetRand();
  auto game = GetGameBase();
  game->Initialize();
  auto office = std::dynamic_pointer_cast<TGameBuildingOfficeMap>(game->buildingTileMap);
  ASSERT_TRUE(office);
  auto map = office->map;
  EXPECT_EQ(game->persons.size(), 11u);
  EXPECT_EQ(game->employees.size(), 2u);
  ASSERT_EQ(game->productionDevices.size(), 2u);
  ASSERT_EQ(map->buildingSpots.size(), 15u);
  for (size_t i = 0; i < map->buildingSpots.size(); ++i) {
    EXPECT_EQ(map->buildingSpots[i]->used, (i == 3 || i == 8) ? 1 : 0) << i;
  }
  EXPECT_EQ(map->productionDeviceItems.size(), 2u);
  EXPECT_EQ(map->personUnits.size(), 11u);
  auto door = map->GetItemsAtGridPos(10, 14);
  ASSERT_FALSE(door.empty());
  auto wall = std::dynamic_pointer_cast<TTileMapWallItem>(door.front());
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->wallType, TTileMapWallItem::WALL_DOOR_BOTTOM);

  // Selling the start desks (facing right and up) frees their own spots on the real map.
  auto device = game->productionDevices[0];
  const int money = game->money;
  game->SellDevice(device);
  EXPECT_EQ(map->productionDeviceItems.size(), 1u);
  EXPECT_EQ(game->money, money + device->GetSellPrice());
  EXPECT_EQ(map->buildingSpots[3]->used, 0);
  // The first sale took its device out of the list, so the second desk has moved up to index 0.
  game->SellDevice(game->productionDevices.at(0));
  EXPECT_EQ(map->buildingSpots[8]->used, 0);
  for (const auto& spot : map->buildingSpots) {
    EXPECT_EQ(spot->used, 0);
  }
  TGame::ResetForTests();
  TWorldTime::ResetForTests();
  ResetEventManager();
}

}  // namespace

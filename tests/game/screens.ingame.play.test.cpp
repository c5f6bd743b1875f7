// The in-game screen after the program's real preparation (settings, assets, screens) and its
// real set-up of a new game, played with the mouse and keys as a player would: the person lists,
// the datasheets' hire, shift and dismiss buttons, a building spot's sheet with BUY, a device's
// sheet with SELL, the Tab overlay, and money below zero. The picture goes to the recording
// backend; the clock is advanced by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game.app.fixture.h"
#include "game.drawntext.h"
#include "game/common.misc.datasheet.h"
#include "game/game.buildingmap.h"
#include "game/game.floortiles.h"
#include "game/game.gameconstants.h"
#include "game/game.person.datasheet.h"
#include "game/game.personunit.h"
#include "game/game.productiondevices.h"
#include "game/game.world.worldtime.h"
#include "game/screens.ingame.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.util.mathhelper.h"

namespace {

class InGamePlayTest : public MyAppTest {
 protected:
  void SetUp() override {
    MyAppTest::SetUp();
    app.Prepare();
    screen = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().Get("game"));
    ASSERT_TRUE(screen);
    screen->PrepareStart();
    game = GetGameBase();
    office = std::dynamic_pointer_cast<TGameBuildingOfficeMap>(game->buildingTileMap)->map;
    Tick();
  }
  void TearDown() override {
    if (screen) {
      screen->RemoveWidgets();
    }
    // The game goes with its reset, as in the program; nothing here may keep it.
    screen.reset();
    game.reset();
    office.reset();
    TScreenInGame::ResetForTests();
    MyAppTest::TearDown();
  }

  // One fixed-step update of the application with the in-game screen current.
  void Tick() {
    clock.Advance(34);
    PollSystem();
    MOUSEMANAGER->Update();
    KEYMANAGER->Update();
    GUIManager->StartUpdates();
    screen->Update();
    GUIManager->EndUpdates();
  }
  // A click at (x, y), far enough from the last one not to make a double click.
  void ClickAt(float x, float y, int button = 1) {
    clock.Advance(1000);
    InjectMousePosition(static_cast<int>(x), static_cast<int>(y));
    Tick();
    InjectMouseButton(button, true);
    Tick();
    InjectMouseButton(button, false);
    Tick();
    Tick();
  }
  void Click(const TGUIobjectPtr& widget) {
    ASSERT_TRUE(widget);
    ClickAt(widget->GetScreenX() + widget->GetScreenWidth() / 2,
            widget->GetScreenY() + widget->GetScreenHeight() / 2);
  }
  void Press(int key) {
    InjectKey(key, true);
    Tick();
    InjectKey(key, false);
    Tick();
  }
  // A screen point whose map cell is one row above the cell (the screen looks one row lower).
  bool ScreenPointAbove(int32_t col, int32_t row, float& x, float& y) {
    for (int sy = 60; sy < 1080; sy += 4) {
      for (int sx = 0; sx < 1920; sx += 4) {
        if (game->ScreenXYToMapCol(sx, sy) == col && game->ScreenXYToMapRow(sx, sy) == row - 1) {
          x = static_cast<float>(sx);
          y = static_cast<float>(sy);
          return true;
        }
      }
    }
    return false;
  }
  // The first free spot that takes a computer.
  TBuildingSpotPtr FreeComputerSpot() {
    for (const auto& spot : office->buildingSpots) {
      const auto& types = spot->deviceTypeIDs;
      if (!spot->used &&
          std::find(types.begin(), types.end(), TProductionDeviceTypes::COMPUTER) != types.end()) {
        return spot;
      }
    }
    return nullptr;
  }
  // The computer's entry in the open spot sheet's device list.
  TGUIobjectPtr ComputerEntry() {
    for (const auto& entry : screen->spotSheet->buildingSpotProductionDevicesList->entries) {
      if (entry->data->GetInt("deviceTypeID") == TProductionDeviceTypes::COMPUTER) {
        return entry;
      }
    }
    return nullptr;
  }
  TGUIobjectPtr Entry(const TGUISelectListPtr& list, size_t index) {
    return index < list->entries.size() ? list->entries[index] : nullptr;
  }
  std::vector<TDrawCall>& Calls() { return recording.Backend().calls; }

  // Whether a person may be on the cell, worked out from what lies there (the ground's kind and
  // the items themselves), not from the map's walkability grid: floor or path, and no item but
  // the door or a desk's seat.
  bool FreeByWhatLiesThere(int32_t c, int32_t r) {
    auto tile = std::dynamic_pointer_cast<TGameTileMapTile>(office->GetTileAtGridPos(c, r));
    if (!tile || (tile->tileTypeID != 1 && tile->tileTypeID != 15)) {
      return false;
    }
    for (const auto& entity : office->GetEntityLayer(1)->entities) {
      auto item = std::dynamic_pointer_cast<TTileMapItem>(entity);
      if (!item || static_cast<int32_t>(item->col) != c || static_cast<int32_t>(item->row) != r) {
        continue;
      }
      if (auto wall = std::dynamic_pointer_cast<TTileMapWallItem>(item)) {
        if (wall->wallType != TTileMapWallItem::WALL_DOOR_BOTTOM) {
          return false;
        }
        continue;
      }
      // A desk's cell: its layout cell is free only where nothing of the desk stands (the seat).
      auto desk = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(item);
      int32_t layoutCol = 0;
      int32_t layoutRow = 0;
      if (auto dummy = std::dynamic_pointer_cast<TTileMapDummyItem>(item)) {
        desk = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(dummy->GetParentItem());
        layoutCol = item->colOffset;
        layoutRow = item->rowOffset;
      }
      if (!desk) {
        return false;  // boxes, plants, bins
      }
      if (DeskStandsOn(*desk, layoutCol, layoutRow)) {
        return false;
      }
    }
    return true;
  }
  // Whether the desk itself (not its seat) stands on its layout cell.
  static bool DeskStandsOn(TTileMapProductionDeviceItem& desk, int32_t layoutCol,
                           int32_t layoutRow) {
    if (layoutCol < 0 || layoutRow < 0 || layoutCol >= desk.GetCellColSpan() ||
        layoutRow >= desk.GetCellRowSpan()) {
      return false;
    }
    const bool seat = layoutCol == desk.seatCol && layoutRow == desk.seatRow;
    const bool ownCell =
        layoutCol == 0 && layoutRow == 0 && desk.originOffsetCol == 0 && desk.originOffsetRow == 0;
    return !seat && (ownCell || desk.IsCellUsed(layoutCol, layoutRow) != 0);
  }
  // The map's grid agrees with what lies on every cell; the first disagreement, else "".
  std::string GridDisagreement() {
    for (int32_t c = 0; c < 20; ++c) {
      for (int32_t r = 0; r < 20; ++r) {
        const bool grid = office->GetTileLayer(0)->mapData->IsWalkable(c, r) != 0;
        if (grid != FreeByWhatLiesThere(c, r)) {
          return "cell " + std::to_string(c) + "," + std::to_string(r) +
                 (grid ? " is walkable but blocked" : " is blocked but free");
        }
      }
    }
    return "";
  }
  // A route of neighbouring free cells between the two cells, or why there is none.
  std::string RouteProblem(int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow) {
    const std::string name = std::to_string(fromCol) + "," + std::to_string(fromRow) + " -> " +
                             std::to_string(toCol) + "," + std::to_string(toRow);
    auto route = office->FindPath(fromCol, fromRow, toCol, toRow, nullptr);
    if (!route || route->empty()) {
      return name + ": no route";
    }
    int32_t lastCol = fromCol;
    int32_t lastRow = fromRow;
    for (const auto& step : *route) {
      if (std::abs(step->x - lastCol) + std::abs(step->y - lastRow) > 1 ||
          !FreeByWhatLiesThere(step->x, step->y)) {
        return name + ": crosses " + std::to_string(step->x) + "," + std::to_string(step->y);
      }
      lastCol = step->x;
      lastRow = step->y;
    }
    return lastCol == toCol && lastRow == toRow ? "" : name + ": ends elsewhere";
  }
  // Everything a person can be sent along with these desks standing: from the door to each seat
  // and back; each seat looks at a cell of its own desk.
  void ExpectRoutesToEverySeat(const std::string& when) {
    EXPECT_EQ(GridDisagreement(), "") << when;
    for (const auto& desk : office->productionDeviceItems) {
      const int32_t seatCol = desk->GetSeatCol();
      const int32_t seatRow = desk->GetSeatRow();
      EXPECT_EQ(RouteProblem(TTileMapPersonUnit::spawnCol, TTileMapPersonUnit::spawnRow, seatCol,
                             seatRow),
                "")
          << when;
      EXPECT_EQ(RouteProblem(seatCol, seatRow, TTileMapPersonUnit::spawnCol,
                             TTileMapPersonUnit::spawnRow),
                "")
          << when;
      static const int32_t step[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      const int32_t look = desk->GetSeatLookingDirection();
      ASSERT_TRUE(look >= 0 && look < 4) << when;
      const int32_t faced[2] = {seatCol + step[look][0], seatRow + step[look][1]};
      EXPECT_TRUE(DeskStandsOn(*desk, faced[0] - static_cast<int32_t>(desk->col),
                               faced[1] - static_cast<int32_t>(desk->row)))
          << when << ": the seat " << seatCol << "," << seatRow << " does not look at its desk";
    }
  }

  TRecordingGraphics recording;
  TFakeClock clock{1000};
  TMyApp app;
  TScreenInGamePtr screen;
  TGamePtr game;
  TBuildingTileMapPtr office;
};

// A new game lists its nine applicants; hiring one from the datasheet moves the person to the
// employees, a shift button sets the shift and dismissing costs the unpaid wage and brings the
// person back to the applicants.
TEST_F(InGamePlayTest, HireShiftAndDismissFromTheLists) {
  EXPECT_EQ(screen->personLists->applicantsButton->GetValue(), "Applicants(9)");
  EXPECT_EQ(screen->personLists->employeesButton->GetValue(), "Employees(2)");

  Click(screen->personLists->applicantsButton);
  EXPECT_EQ(screen->personLists->openedApplicantsBlock, 1);
  ASSERT_EQ(screen->personLists->applicantsList->entries.size(), 9u);
  Click(Entry(screen->personLists->applicantsList, 0));
  const std::shared_ptr<TPerson> person = screen->personLists->selectedApplicant;
  ASSERT_TRUE(person);
  EXPECT_EQ(screen->personLists->selectedPerson, person);
  EXPECT_EQ(screen->personLists->datasheetApplicant->person, person);

  Click(screen->personLists->datasheetApplicant->buttonHire);
  EXPECT_EQ(person->IsHired(), 1);
  EXPECT_EQ(screen->personLists->selectedEmployee, person);
  EXPECT_EQ(screen->personLists->applicantsButton->GetValue(), "Applicants(8)");
  EXPECT_EQ(screen->personLists->employeesButton->GetValue(), "Employees(3)");
  ASSERT_EQ(screen->personLists->employeesList->entries.size(), 3u);
  EXPECT_EQ(screen->personLists->employeesList->getSelectedEntry()->data->Get("employee"), person);

  int32_t shift = 1;
  while (std::find(person->workShiftsUnwanted.begin(), person->workShiftsUnwanted.end(), shift) !=
             person->workShiftsUnwanted.end() ||
         shift == person->workShift) {
    ++shift;
  }
  ASSERT_LE(shift, 4);
  Click(screen->personLists->datasheetEmployee->buttonShifts[static_cast<size_t>(shift - 1)]);
  EXPECT_EQ(person->workShift, shift);

  const int32_t money = game->money;
  Click(screen->personLists->datasheetEmployee->buttonFire);
  EXPECT_EQ(person->IsHired(), 0);
  EXPECT_EQ(game->money, money - person->GetWage());
  EXPECT_EQ(screen->personLists->selectedApplicant, person);
  EXPECT_EQ(screen->personLists->applicantsButton->GetValue(), "Applicants(9)");

  // One right click drops the person, the next closes the block.
  ClickAt(1000, 700, 2);
  EXPECT_EQ(screen->personLists->selectedPerson, nullptr);
  ClickAt(1000, 700, 2);
  EXPECT_EQ(screen->personLists->openedApplicantsBlock, 0);
  EXPECT_FALSE(screen->personLists->applicantsList->IsVisible());
}

// The employees block shows its list and stays quiet on the console while open.
TEST_F(InGamePlayTest, EmployeesBlockShowsItsListWithoutConsoleLines) {
  Click(screen->personLists->employeesButton);
  ASSERT_EQ(screen->personLists->openedEmployeesBlock, 1);
  EXPECT_TRUE(screen->personLists->employeesList->IsVisible());
  const size_t lines = console.Lines().size();
  for (int i = 0; i < 30; ++i) {
    Tick();
  }
  EXPECT_EQ(console.Lines().size(), lines);
  Calls().clear();
  screen->Render();
  // Both employees' names are drawn in their entries.
  const std::string names = DrawnText(Calls(), GetBitmapFont("default", 12, 1));
  for (const auto& employee : game->employees) {
    std::string name = employee->GetFullName();
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    EXPECT_NE(names.find(name), std::string::npos) << names;
  }
}

// A computer bought on a free spot costs its price and uses the spot; selling it gives the sell
// price back and the spot's boxes block their cells again, as before the purchase. Buying on
// until the money is gone ends the game.
TEST_F(InGamePlayTest, BuyAndSellOnASpotThenBuyIntoGameOver) {
  const TBuildingSpotPtr spot = FreeComputerSpot();
  ASSERT_TRUE(spot);
  // The cells the spot's boxes block before anything is bought there.
  const auto blocked = [&]() {
    std::vector<int32_t> cells;
    for (int32_t c = spot->col - 1; c <= spot->col + 1; ++c) {
      for (int32_t r = spot->row - 1; r <= spot->row + 1; ++r) {
        cells.push_back(static_cast<int32_t>(office->GetItemsAtGridPos(c, r).size()));
        auto tile = office->GetTileAtGridPos(c, r);
        cells.push_back(tile ? tile->walkable : -1);
      }
    }
    return cells;
  };
  const std::vector<int32_t> before = blocked();

  float x = 0;
  float y = 0;
  ASSERT_TRUE(ScreenPointAbove(spot->col, spot->row, x, y));
  ClickAt(x, y);
  ASSERT_EQ(screen->spotSheet->selectedBuildingSpot, spot);
  EXPECT_EQ(screen->spotSheet->openedBuildingSpotBlock, 1);
  EXPECT_FALSE(screen->spotSheet->buildingSpotProductionDeviceBuyButton->IsEnabled());
  Click(ComputerEntry());
  EXPECT_EQ(screen->spotSheet->buildingSpotProductionDeviceBuyButton->GetValue(), "buy Computer");
  EXPECT_TRUE(screen->spotSheet->buildingSpotProductionDeviceBuyButton->IsEnabled());

  const int32_t money = game->money;
  Click(screen->spotSheet->buildingSpotProductionDeviceBuyButton);
  EXPECT_EQ(game->money, money - TProductionDevice::GetPriceForDevice(1));
  EXPECT_EQ(spot->used, 1);
  EXPECT_EQ(screen->spotSheet->openedBuildingSpotBlock, 0);
  const auto device = game->productionDevices.back();
  EXPECT_EQ(device->deviceTypeID, TProductionDeviceTypes::COMPUTER);

  // The device's item is selected where it now stands.
  TTileMapProductionDeviceItemPtr item;
  for (const auto& candidate : office->productionDeviceItems) {
    if (candidate->productionDeviceGUID == device->GetGUID()) {
      item = candidate;
    }
  }
  ASSERT_TRUE(item);
  // A cell of the item where no free spot and no neighbouring item is found first.
  bool found = false;
  for (int32_t c = static_cast<int32_t>(item->col); !found && c <= item->col + 1; ++c) {
    for (int32_t r = static_cast<int32_t>(item->row); !found && r <= item->row + 1; ++r) {
      const auto free = office->GetBuildingSpotByPos(c, r, 1, 1);
      found = (!free || free->used) && office->GetProductionDeviceItemByGridPos(c, r) == item &&
              ScreenPointAbove(c, r, x, y);
    }
  }
  ASSERT_TRUE(found);
  ClickAt(x, y);
  ASSERT_EQ(screen->deviceSheet->selectedProductionDeviceItem, item);
  EXPECT_TRUE(screen->deviceSheet->productionDeviceSellButton->IsVisible());
  EXPECT_EQ(screen->deviceSheet->productionDeviceSellButton->GetValue(), "Sell Computer");
  Calls().clear();
  screen->Render();
  EXPECT_NE(DrawnText(Calls(), GetDatasheetSkin("hud")->fontNormal)
                .find(MathHelper::DottedValue(device->GetSellPrice(), ".", ",", -1) + "$"),
            std::string::npos);

  const int32_t afterBuy = game->money;
  Click(screen->deviceSheet->productionDeviceSellButton);
  EXPECT_EQ(game->money, afterBuy + device->GetSellPrice());
  EXPECT_EQ(spot->used, 0);
  EXPECT_EQ(blocked(), before);

  // Buying on and on, regardless of the money: the first step below zero ends the game.
  while (game->money >= 0) {
    game->BuyDevice(1, spot->col, spot->row);
  }
  Tick();
  EXPECT_EQ(GetScreenManager().GetNext(), GetScreenManager().Get("gameover"));
}

// The office as the game lays it out, furnished spot by spot in every direction its purchase can
// take (each spot bought and sold until it has shown its directions), then on every spot at
// once, then emptied again: the map's walkability always matches what stands on each cell,
// every seat can be reached from the door and left again over free cells only, and each seat
// looks at its desk.
TEST_F(InGamePlayTest, EveryRouteToAndFromEverySeatStaysOnFreeCells) {
  game->money = 100000000;
  ExpectRoutesToEverySeat("new game");
  for (const auto& spot : std::vector<TBuildingSpotPtr>(office->buildingSpots)) {
    if (spot->used) {
      continue;
    }
    const std::string where = "spot " + std::to_string(spot->col) + "," + std::to_string(spot->row);
    std::vector<int32_t> seen;
    for (int purchase = 0; purchase < 8 && seen.size() < spot->directions.size(); ++purchase) {
      game->BuyDevice(spot->deviceTypeIDs.front(), spot->col, spot->row);
      const auto device = game->productionDevices.back();
      const auto desk = office->GetProductionDeviceItemByDeviceGUID(device->GetGUID());
      ASSERT_TRUE(desk) << where;
      const int32_t look = desk->GetLookingDirection();
      if (std::find(seen.begin(), seen.end(), look) == seen.end()) {
        seen.push_back(look);
      }
      ExpectRoutesToEverySeat(where + " facing " + TLookDirection::GetAsString(look));
      game->SellDevice(device);
      EXPECT_EQ(GridDisagreement(), "") << where << " sold";
    }
    EXPECT_FALSE(seen.empty()) << where;
  }
  for (const auto& spot : office->buildingSpots) {
    if (!spot->used) {
      game->BuyDevice(spot->deviceTypeIDs.front(), spot->col, spot->row);
    }
  }
  EXPECT_EQ(office->productionDeviceItems.size(), office->buildingSpots.size());
  ExpectRoutesToEverySeat("every spot furnished");
  for (const auto& device :
       std::vector<std::shared_ptr<TProductionDevice>>(game->productionDevices)) {
    game->SellDevice(device);
    ExpectRoutesToEverySeat("after selling " + device->GetGUID());
  }
}

// The starting staff work at the two starting computers until the player sells both: from then on
// no production point is made (the console shows a "create production" line for each), the two
// stop working and stay on free cells. One of them then takes a miniature table bought on a spot
// whose seat lies inside the spot; when that is sold too, the boxes come back onto the seat and
// the worker walks off them.
TEST_F(InGamePlayTest, SoldDesksMakeNoMorePointsAndTheirWorkersLeaveTheBoxes) {
  // The night shift brings both in at once (a new game starts at midnight).
  for (const auto& employee : game->employees) {
    employee->SetWorkShift(4);
  }
  TWorldTime& world = GetWorldTime();
  const auto units = [&]() {
    std::vector<TTileMapPersonUnitPtr> present;
    for (const auto& employee : game->employees) {
      auto unit =
          std::dynamic_pointer_cast<TTileMapPersonUnit>(office->GetPersonUnit(employee->GetGUID()));
      if (unit && employee->actionState != TPersonActionStates::DESPAWNED) {
        present.push_back(unit);
      }
    }
    return present;
  };
  // Every cell a present person touches, also between two cells, is free.
  std::string strayed;
  const auto tick = [&]() {
    Tick();
    for (const auto& unit : units()) {
      for (const int32_t c :
           {static_cast<int32_t>(unit->col), static_cast<int32_t>(unit->col + 0.999f)}) {
        for (const int32_t r :
             {static_cast<int32_t>(unit->row), static_cast<int32_t>(unit->row + 0.999f)}) {
          if (strayed.empty() && !FreeByWhatLiesThere(c, r)) {
            strayed = unit->person->GetFullName() + " on " + std::to_string(c) + "," +
                      std::to_string(r) + " at " + world.GetFormattedDate(-1, "h:i");
          }
        }
      }
    }
  };
  const auto working = [&](const std::shared_ptr<TProductionDevice>& device) {
    if (device->GetAssignedWorkerCount() != 1) {
      return false;
    }
    auto worker = game->GetPerson(device->GetAssignedWorkerAtIndex(0));
    return worker && worker->actionState == TPersonActionStates::WORKING;
  };
  const auto productionLines = [&]() {
    const auto lines = console.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("create production") != std::string::npos;
    });
  };

  const std::vector<std::shared_ptr<TProductionDevice>> computers = game->productionDevices;
  ASSERT_EQ(computers.size(), 2u);
  while (!(working(computers[0]) && working(computers[1])) && world.GetDayHour(-1) < 6) {
    tick();
  }
  ASSERT_TRUE(working(computers[0]) && working(computers[1])) << world.GetFormattedDate(-1, "h:i");
  // Long enough at the desks to make points.
  while (productionLines() < 2 && world.GetDayHour(-1) < 6) {
    tick();
  }
  ASSERT_GE(productionLines(), 2);

  for (const auto& computer : computers) {
    game->SellDevice(computer);
  }
  const auto afterSale = productionLines();
  Press('2');
  const double saleTime = world.GetTimeGone();
  while (world.GetTimeGone() < saleTime + 2 * 3600) {
    tick();
  }
  EXPECT_EQ(productionLines(), afterSale) << "points made at a sold desk";
  for (const auto& employee : game->employees) {
    EXPECT_EQ(employee->assignedProductionDevice, nullptr);
    EXPECT_NE(employee->actionState, TPersonActionStates::WORKING);
  }
  EXPECT_EQ(strayed, "");

  // A miniature table: its seat is a cell of the spot, boxes stood there before it came. Rested,
  // the two want to work again at once.
  for (const auto& employee : game->employees) {
    employee->SetEnergy(employee->energyMax);
  }
  game->BuyDevice(TProductionDeviceTypes::MINIATURE, 3, 1);
  const auto miniature = game->productionDevices.back();
  ASSERT_EQ(miniature->deviceTypeID, TProductionDeviceTypes::MINIATURE);
  while (!working(miniature) && world.GetDayHour(-1) < 6) {
    tick();
  }
  ASSERT_TRUE(working(miniature)) << world.GetFormattedDate(-1, "h:i");
  const auto worker = game->GetPerson(miniature->GetAssignedWorkerAtIndex(0));
  const auto unit =
      std::dynamic_pointer_cast<TTileMapPersonUnit>(office->GetPersonUnit(worker->GetGUID()));
  const int32_t seatCol = static_cast<int32_t>(unit->col);
  const int32_t seatRow = static_cast<int32_t>(unit->row);
  Press('1');
  game->SellDevice(miniature);
  ASSERT_FALSE(FreeByWhatLiesThere(seatCol, seatRow)) << "no boxes came back onto the seat";
  const auto afterSecondSale = productionLines();
  // The person walks off the boxes it stands in at once (not after a rest of five minutes or
  // more), and is never on a blocked cell again.
  const double secondSale = world.GetTimeGone();
  const auto onSeat = [&]() {
    const bool col = static_cast<int32_t>(unit->col) == seatCol ||
                     static_cast<int32_t>(unit->col + 0.999f) == seatCol;
    const bool row = static_cast<int32_t>(unit->row) == seatRow ||
                     static_cast<int32_t>(unit->row + 0.999f) == seatRow;
    return col && row;
  };
  while (onSeat() && world.GetTimeGone() < secondSale + 240) {
    Tick();
  }
  EXPECT_FALSE(onSeat()) << "still on the boxes at " << world.GetFormattedDate(-1, "h:i");
  strayed.clear();
  while (world.GetTimeGone() < secondSale + 3600) {
    tick();
  }
  EXPECT_EQ(productionLines(), afterSecondSale) << "points made at a sold desk";
  EXPECT_EQ(worker->assignedProductionDevice, nullptr);
  EXPECT_NE(worker->actionState, TPersonActionStates::WORKING);
  EXPECT_FALSE(onSeat());
  EXPECT_EQ(strayed, "");
}

// A computer bought on a free spot gets a worker. The player hires the most skilled applicant,
// buys a computer and puts the three employees on the night shift from their datasheets; from
// midnight they walk in from the door to the free desks, and whoever takes the new computer sits
// at its seat, works, and the points made there go to the project.
TEST_F(InGamePlayTest, ABoughtComputerGetsAWorkerWhoWalksThereAndWorks) {
  Click(screen->personLists->applicantsButton);
  TGUIobjectPtr best;
  for (const auto& entry : screen->personLists->applicantsList->entries) {
    const auto person = std::dynamic_pointer_cast<TPerson>(entry->data->Get("person"));
    if (!best ||
        person->GetSkillLevelSum() >
            std::dynamic_pointer_cast<TPerson>(best->data->Get("person"))->GetSkillLevelSum()) {
      best = entry;
    }
  }
  Click(best);
  const std::shared_ptr<TPerson> hired = screen->personLists->selectedApplicant;
  ASSERT_TRUE(hired);
  ASSERT_GT(hired->GetSkillLevelSum(), 0);
  Click(screen->personLists->datasheetApplicant->buttonHire);
  ASSERT_EQ(hired->IsHired(), 1);
  // Hired during play, the person works on the project like the starting staff.
  EXPECT_EQ(hired->assignedProduction, game->currentProduction);

  // Night shift for everyone: nobody refuses shift 4.
  Click(screen->personLists->employeesButton);
  ASSERT_EQ(screen->personLists->employeesList->entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    Click(Entry(screen->personLists->employeesList, i));
    Click(screen->personLists->datasheetEmployee->buttonShifts[3]);
    EXPECT_EQ(screen->personLists->selectedEmployee->workShift, 4);
  }
  ClickAt(1000, 700, 2);
  ClickAt(1000, 700, 2);

  const TBuildingSpotPtr spot = FreeComputerSpot();
  ASSERT_TRUE(spot);
  float x = 0;
  float y = 0;
  ASSERT_TRUE(ScreenPointAbove(spot->col, spot->row, x, y));
  ClickAt(x, y);
  ASSERT_EQ(screen->spotSheet->selectedBuildingSpot, spot);
  Click(ComputerEntry());
  Click(screen->spotSheet->buildingSpotProductionDeviceBuyButton);
  ASSERT_EQ(spot->used, 1);
  const auto device = game->productionDevices.back();
  const auto item = office->GetProductionDeviceItemByDeviceGUID(device->GetGUID());
  ASSERT_TRUE(item);

  // Until the new computer has someone seated and working (the shift ends at 7 at the earliest).
  TWorldTime& world = GetWorldTime();
  std::shared_ptr<TPerson> worker;
  std::vector<std::string> walked;
  const auto seated = [&]() {
    if (device->GetAssignedWorkerCount() != 1) {
      return false;
    }
    worker = game->GetPerson(device->GetAssignedWorkerAtIndex(0));
    const auto unit = office->GetPersonUnit(worker->GetGUID());
    return worker->actionState == TPersonActionStates::WORKING &&
           static_cast<int32_t>(unit->col) == item->GetSeatCol() &&
           static_cast<int32_t>(unit->row) == item->GetSeatRow();
  };
  while (!seated() && world.GetDayHour(-1) < 7) {
    Tick();
    for (const auto& employee : game->employees) {
      const auto unit = office->GetPersonUnit(employee->GetGUID());
      if (unit->path &&
          std::find(walked.begin(), walked.end(), employee->GetGUID()) == walked.end()) {
        walked.push_back(employee->GetGUID());
      }
    }
  }
  ASSERT_TRUE(seated()) << "the new computer has " << device->GetAssignedWorkerCount()
                        << " workers at " << world.GetFormattedDate(-1, "h:i");
  EXPECT_NE(std::find(walked.begin(), walked.end(), worker->GetGUID()), walked.end());
  EXPECT_EQ(worker->assignedProductionDevice, device);
  EXPECT_EQ(worker->assignedProduction, game->currentProduction);

  // The points the worker makes at the new computer reach the project.
  int32_t made = 0;
  int32_t creations = 0;
  const auto link = EventManager->registerListenerFunction(
      "person.onCreateProductionPoints",
      [&](const TEventPtr& event) {
        made += event->GetData()->GetInt("points");
        ++creations;
        return 0;
      },
      worker);
  const int32_t before = game->currentProduction->GetProductionPointsSum();
  while (creations < 2 && world.GetDayHour(-1) < 7) {
    Tick();
    ASSERT_TRUE(seated()) << world.GetFormattedDate(-1, "h:i") << " workers "
                          << device->GetAssignedWorkerCount() << " state "
                          << (worker ? worker->actionState : -1) << " task "
                          << (worker ? worker->currentTask : -1);
  }
  EventManager->unregisterListenerByLink(link);
  EXPECT_EQ(creations, 2);
  EXPECT_GE(game->currentProduction->GetProductionPointsSum() - before, made);
}

// Tab switches the game's debug mode; the person units then draw the overlay of the person
// selected on the screen through the drawing the game's set-up installs.
TEST_F(InGamePlayTest, TabShowsTheDebugOverlayOfTheSelectedPerson) {
  const std::shared_ptr<TPerson> person = game->employees.at(0);
  const auto unit =
      std::dynamic_pointer_cast<TTileMapPersonUnit>(office->GetPersonUnit(person->GetGUID()));
  ASSERT_TRUE(unit);
  // In the office, so that it is drawn at all.
  person->actionState = TPersonActionStates::IDLE;

  Click(screen->personLists->employeesButton);
  Click(Entry(screen->personLists->employeesList, 0));
  ASSERT_EQ(screen->personLists->selectedPerson, person);
  const auto overlay = [&]() {
    Calls().clear();
    screen->Render();
    return DrawnText(Calls(), GetBitmapFont("default", 11));
  };
  EXPECT_EQ(overlay().find("Tsk:"), std::string::npos);

  Press(9);
  ASSERT_EQ(TGame::debug, 1);
  const std::string shown = overlay();
  EXPECT_NE(shown.find("workTime:" + std::to_string(person->workStartHour) + "-"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("ID:" + unit->GetGUID()), std::string::npos) << shown;

  // Only the selected person: with nobody selected the overlay is gone.
  ClickAt(1000, 700, 2);
  EXPECT_EQ(overlay().find("Tsk:"), std::string::npos);
  Press(9);
  EXPECT_EQ(TGame::debug, 0);
}

// The program as it runs: its own preparation and start, its main loop's passes on a clock
// advanced by hand, the mouse moved and clicked through the platform's input.
class ProgramLoopTest : public MyAppTest {
 protected:
  void SetUp() override {
    MyAppTest::SetUp();
    // Made after the fixture's reset, which forgets the application object.
    app = std::make_unique<TMyApp>();
    app->Prepare();
    EventManager->Init();
    app->Start();
  }
  void TearDown() override {
    if (auto inGame = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().Get("game"))) {
      inGame->RemoveWidgets();
    }
    TScreenInGame::ResetForTests();
    MyAppTest::TearDown();
  }
  void Pass() {
    clock.Advance(34);
    GetDeltaTimer().Loop();
    EventManager->update(0);
  }
  // Passes until the screen of that name is current and no longer fading.
  void WaitForScreen(const std::string& name) {
    for (int i = 0; i < 300; ++i) {
      const auto current = GetScreenManager().GetCurrent();
      if (current && current->GetName() == name && !current->IsFading()) {
        return;
      }
      Pass();
    }
    FAIL() << "the screen " << name << " did not show";
  }
  // A click far enough from the last one not to make a double click.
  void ClickAt(int x, int y) {
    clock.Advance(1000);
    InjectMousePosition(x, y);
    Pass();
    InjectMouseButton(1, true);
    Pass();
    InjectMouseButton(1, false);
    // Input is polled at the end of a pass (the flip) and read by the next pass's updates.
    Pass();
    Pass();
    Pass();
  }
  std::vector<TDrawCall>& Calls() { return recording.Backend().calls; }

  TRecordingGraphics recording;
  TFakeClock clock{1000};
  std::unique_ptr<TMyApp> app;
};

// A fader that notes how many calls the frame held when it drew.
class TNotingFader : public TScreenFader {
 public:
  explicit TNotingFader(const std::vector<TDrawCall>& calls) : _calls(calls) {}
  int Render() override {
    drawnAt = _calls.size();
    return TScreenFader::Render();
  }
  size_t drawnAt = std::string::npos;

 private:
  const std::vector<TDrawCall>& _calls;
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// One whole frame of the program (the screen, its fader, the application's own pass) with the
// applicants list open while the in-game screen fades: every entry's name is drawn once, in the
// screen's pass, and nothing of the list lies above the fader.
TEST_F(ProgramLoopTest, AFrameDrawsEachListEntryOnceBelowTheFader) {
  WaitForScreen("startscreen");
  ClickAt(960, 525);  // Start New Game
  WaitForScreen("game");
  const auto screen = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().GetCurrent());
  ASSERT_TRUE(screen);
  const auto button = screen->personLists->applicantsButton;
  ClickAt(static_cast<int>(button->GetScreenX() + button->GetScreenWidth() / 2),
          static_cast<int>(button->GetScreenY() + button->GetScreenHeight() / 2));
  ASSERT_EQ(screen->personLists->openedApplicantsBlock, 1);
  ASSERT_EQ(screen->personLists->applicantsList->entries.size(), 9u);
  const auto fader = std::make_shared<TNotingFader>(Calls());
  screen->fadeInEffect = fader;
  screen->FadeIn(1.0f);
  Calls().clear();
  Pass();
  ASSERT_LT(fader->drawnAt, Calls().size());
  const auto faderAt = Calls().begin() + static_cast<std::ptrdiff_t>(fader->drawnAt);
  const TBitmapFontPtr font = GetBitmapFont("default", 12, 1);
  const std::string below = DrawnText({Calls().begin(), faderAt}, font);
  const std::string above = DrawnText({faderAt, Calls().end()}, font);
  for (const auto& entry : screen->personLists->applicantsList->entries) {
    std::string name = entry->GetValue();
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    EXPECT_EQ(Occurrences(below, name), 1u) << name << " in " << below;
    EXPECT_EQ(Occurrences(above, name), 0u) << name << " in " << above;
  }
}

// On a slow machine the update that reports a click can come after the click sequence ended:
// "Start New Game" still starts the game.
TEST_F(ProgramLoopTest, AClickReportedLateStillPressesTheButton) {
  WaitForScreen("startscreen");
  clock.Advance(1000);
  InjectMousePosition(960, 525);
  Pass();
  InjectMouseButton(1, true);
  Pass();
  InjectMouseButton(1, false);
  Pass();
  clock.Advance(300);
  Pass();
  Pass();
  WaitForScreen("game");
}

// The HUD's clock and date share one slot: with the game's bold font the time's last figure ends
// left of the date's first.
TEST_F(InGamePlayTest, HudTimeAndDateDoNotOverlap) {
  GetWorldTime().SetTimeGone(GetWorldTime().MakeTime(1985, 11, 23, 59, 0));
  Calls().clear();
  screen->Render();
  const TBitmapFontPtr font = GetBitmapFont("default", 20, 1);
  std::vector<const TDrawCall*> glyphs;
  for (const TDrawCall& c : Calls()) {
    if (c.kind == TDrawKind::ImagePart && c.image == font->spriteSet->image.get() &&
        c.x - c.hx < 860) {
      glyphs.push_back(&c);
    }
  }
  // "hh:mm" and then "dd.mm.yy..." with its shadow: each glyph is drawn twice.
  const std::string time = GetWorldTime().GetFormattedDate(-1, "h:i");
  ASSERT_GT(glyphs.size(), 2 * time.size());
  float timeRight = 0;
  for (size_t i = 0; i < 2 * time.size(); ++i) {
    timeRight = std::max(timeRight, glyphs[i]->x - glyphs[i]->hx + glyphs[i]->width);
  }
  float dateLeft = 1920;
  for (size_t i = 2 * time.size(); i < glyphs.size(); ++i) {
    dateLeft = std::min(dateLeft, glyphs[i]->x - glyphs[i]->hx);
  }
  EXPECT_LT(timeRight, dateLeft);
}

}  // namespace

/*
 * Drives the game object through trading devices, hiring, the world clock, the end of the game,
 * developer keys and contracts. The game and the world time are process-wide, so the fixture
 * resets them around each test and puts a fake office map in place of the building map. Results
 * are read from the game's money and lists, from the spots and items of the fake map, and from the
 * events that Listen() collects. Clock tests set the time first and call HandleWorldTime once to
 * take it over; only later calls step minutes. Two tests go further afield: one measures the real
 * desk pictures on disk, one replays the random draws of a new contract.
 */
#include "game/game.game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "game.fakeofficemap.h"
#include "game/game.gameconfig.h"
#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.input.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.stringhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// A floor of 12 x 16 cells; the door path cell (10, 15) is walkable.
const char* kOffice =
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "            \n"
    "XXXXXXXXXX XX\n";

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TGame::ResetForTests();
    TWorldTime::ResetForTests();
    ResetFramework();
    // Fetched after the resets, so that each test gets a new game and not the one the last test
    // changed.
    game = GetGameBase();
    office = std::make_shared<TFakeOfficeMap>(kOffice);
    game->buildingTileMap = office;
  }
  void TearDown() override {
    TGame::ResetForTests();
    TWorldTime::ResetForTests();
    ResetFramework();
  }
  // Records the triggers (and the first data value as text) of the given events.
  void Listen(std::initializer_list<const char*> triggers) {
    for (const char* trigger : triggers) {
      EventManager->registerListenerFunction(trigger, [this](const TEventPtr& event) {
        // Triggers arrive in lower case whatever case they were registered in, so the expected
        // lists are written in lower case.
        seen.push_back(event->getTrigger());
        // Kept as a bare address for comparing only. An event without a sender is stored as null.
        senders.push_back(event->GetSender().get());
        return 0;
      });
    }
  }
  std::shared_ptr<TPerson> NewPerson() {
    auto person = std::make_shared<TPerson>();
    person->SetSkillLevel(TSkillTypes::coding, 3);
    return person;
  }

  TGamePtr game;
  std::shared_ptr<TFakeOfficeMap> office;
  std::vector<std::string> seen;
  std::vector<TObject*> senders;
};

TEST_F(GameTest, NewGameObjectStartsWithMoneyAndCameraOffset) {
  EXPECT_EQ(game->money, 25000);
  EXPECT_FLOAT_EQ(game->camera->area->GetX(), -600.0f);
  EXPECT_FLOAT_EQ(game->camera->area->GetY(), -150.0f);
  EXPECT_EQ(GetGameBase(), game);
}

TEST_F(GameTest, BuyingPaysThePricePlacesTheItemAndUsesTheSpot) {
  // The spot covers columns 4 and 5 of row 5. The purchase below names column 5, its second cell,
  // yet the item has to land on the spot's first cell, (4, 5). One direction in the list makes the
  // random choice fixed.
  auto spot = office->AddSpot({TLookDirection::DOWN}, {1, 3, 4}, 2, 1, 4, 5);
  game->BuyDevice(1, 5, 5);
  ASSERT_EQ(game->productionDevices.size(), 1u);
  auto device = game->productionDevices[0];
  EXPECT_EQ(device->deviceTypeID, 1);
  EXPECT_EQ(device->useableSkills, TProductionDevice::GetSkillsForDevice(1));
  EXPECT_EQ(game->money, 25000 - device->GetPrice());
  EXPECT_EQ(spot->used, 1);
  EXPECT_EQ(spot->decorated, 0);
  ASSERT_EQ(office->items.size(), 1u);
  EXPECT_EQ(office->items[0].info.deviceGUID, device->GetGUID());
  // The %ON% mark stays in the name; it is replaced by "on" or "off" when a picture is picked.
  EXPECT_EQ(office->items[0].layout.spriteBaseName, "item_desk_computer_%ON%_down_2x1");
  EXPECT_FLOAT_EQ(office->items[0].info.col, 4.0f);
  EXPECT_FLOAT_EQ(office->items[0].info.row, 5.0f);
}

TEST_F(GameTest, BoughtItemCellFollowsTheLookDirection) {
  struct Case {
    int direction;
    int col, row;
  };
  // The item stands at the spot's cell less the origin offset of its layout. Facing right the
  // offset is one column, 6 - 1 = 5; facing up it is one row; facing left or down there is none.
  for (const Case& c : {Case{TLookDirection::LEFT, 6, 6}, Case{TLookDirection::RIGHT, 5, 6},
                        Case{TLookDirection::UP, 6, 5}, Case{TLookDirection::DOWN, 6, 6}}) {
    // A new map for each direction keeps the cells blocked by the previous desk out of the way.
    auto local = std::make_shared<TFakeOfficeMap>(kOffice);
    game->buildingTileMap = local;
    local->AddSpot({c.direction}, {1}, 1, 1, 6, 6);
    game->BuyDevice(1, 6, 6);
    ASSERT_EQ(local->items.size(), 1u) << c.direction;
    EXPECT_FLOAT_EQ(local->items[0].info.col, static_cast<float>(c.col)) << c.direction;
    EXPECT_FLOAT_EQ(local->items[0].info.row, static_cast<float>(c.row)) << c.direction;
  }
}

// The miniature's bench and seat fill its 2 x 2 spot whichever way it faces: the cells its layout
// uses, where the item stands, are the spot's four, the seat one of them.
TEST_F(GameTest, BoughtMiniatureFillsItsSpotWhicheverWayItFaces) {
  for (int direction = 0; direction < 4; ++direction) {
    auto local = std::make_shared<TFakeOfficeMap>(kOffice);
    game->buildingTileMap = local;
    local->AddSpot({direction}, {2}, 2, 2, 6, 6);
    game->BuyDevice(2, 6, 6);
    ASSERT_EQ(local->items.size(), 1u) << direction;
    const TGameDeviceItemLayout& layout = local->items[0].layout;
    const auto col = static_cast<int>(local->items[0].info.col);
    const auto row = static_cast<int>(local->items[0].info.row);
    // Collects the office cells marked X. A blank moves on one column without using it: facing up,
    // the layout starts with a blank row and the item stands at row 5, so the used rows are again
    // 6 and 7.
    std::vector<std::pair<int, int>> used;
    int r = 0;
    int c = 0;
    for (const char cell : layout.cellLayout) {
      if (cell == '\n') {
        ++r;
        c = 0;
        continue;
      }
      if (cell == 'X') {
        used.emplace_back(col + c, row + r);
      }
      ++c;
    }
    // The text is read row by row, so the cells come out in this order and need no sorting.
    EXPECT_EQ(used, (std::vector<std::pair<int, int>>{{6, 6}, {7, 6}, {6, 7}, {7, 7}}))
        << direction;
    // The seat is counted from the item's cell, like the layout text, and not from the spot's.
    const std::pair<int, int> seat{col + layout.seatCellCol, row + layout.seatCellRow};
    EXPECT_NE(std::find(used.begin(), used.end(), seat), used.end()) << direction;
  }
}

TEST_F(GameTest, SellingFreesTheSpotWhateverWayTheDeviceFaces) {
  for (int direction = 0; direction < 4; ++direction) {
    auto local = std::make_shared<TFakeOfficeMap>(kOffice);
    game->buildingTileMap = local;
    auto spot = local->AddSpot({direction}, {1}, 1, 1, 6, 6);
    game->BuyDevice(1, 6, 6);
    // Facing right or up, the item stands one cell off its spot, at (5, 6) or (6, 5), so selling
    // has to find the way back to (6, 6). The list's last device is the one just bought.
    game->SellDevice(game->productionDevices.back());
    EXPECT_EQ(spot->used, 0) << direction;
  }
}

TEST_F(GameTest, BuyingIsRefusedWithoutSuitableSpotButNotForLackOfMoney) {
  TCapturedConsole console;
  // Accepts type 2 only and covers columns 3 and 4 of rows 1 and 2. So (9, 9) meets no spot, while
  // (3, 1) meets one that refuses type 1; neither attempt may cost money or leave a device behind.
  office->AddSpot({0}, {2}, 2, 2, 3, 1);
  game->BuyDevice(1, 9, 9);
  game->BuyDevice(1, 3, 1);
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{"no building spot at 9,9",
                                      "building spot not suitable for device type 1"}));
  EXPECT_TRUE(game->productionDevices.empty());
  EXPECT_EQ(game->money, 25000);

  // Less than the price: the purchase still goes through and takes the money below zero, where
  // Update ends the game.
  game->money = 10;
  game->BuyDevice(2, 3, 1);
  EXPECT_EQ(game->money, 10 - game->productionDevices.at(0)->GetPrice());
  EXPECT_LT(game->money, 0);
}

TEST_F(GameTest, SellingFreesTheSpotRefundsAndAllowsBuyingAgain) {
  Listen({"game.onRemoveProductionDevice"});
  auto spot = office->AddSpot({TLookDirection::LEFT}, {1}, 1, 2, 5, 5);
  game->BuyDevice(1, 5, 5);
  auto device = game->productionDevices.at(0);
  // Gives the sale a worker to release; the count is checked after it.
  device->AssignWorker("person-x");
  const int afterBuy = game->money;
  TCapturedConsole console;
  game->SellDevice(device);
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"device sold: " + device->name});
  EXPECT_EQ(game->money, afterBuy + device->GetSellPrice());
  EXPECT_TRUE(game->productionDevices.empty());
  EXPECT_TRUE(office->items.empty());
  EXPECT_EQ(device->GetAssignedWorkerCount(), 0);
  EXPECT_EQ(spot->used, 0);
  EXPECT_EQ(spot->decorated, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"game.onremoveproductiondevice"});

  // Selling again finds no item and changes nothing.
  game->SellDevice(device);
  EXPECT_EQ(game->money, afterBuy + device->GetSellPrice());

  // Buying at the same place shows that the sale gave back both the spot and the floor cells.
  game->BuyDevice(1, 5, 5);
  EXPECT_EQ(spot->used, 1);
  EXPECT_EQ(game->productionDevices.size(), 1u);
}

TEST_F(GameTest, DeviceListAddRemoveAndLookup) {
  Listen({"game.onAddProductionDevice"});
  // CreateDevice puts the device in the list itself and fires no event, which is why the add after
  // it returns 0 and nothing has been seen.
  auto device = game->CreateDevice(3, 1 | 8);
  EXPECT_EQ(device->useableSkills, 1 | 8);
  EXPECT_EQ(game->AddProductionDevice(device), 0);  // created devices are already listed
  EXPECT_TRUE(seen.empty());
  auto other = std::make_shared<TProductionDevice>();
  EXPECT_EQ(game->AddProductionDevice(other), 1);
  EXPECT_EQ(game->AddProductionDevice(nullptr), 0);
  // Of the three calls to AddProductionDevice only the one that added something fired the event;
  // the duplicate and the null did not.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(senders.at(0), game.get());
  EXPECT_EQ(game->GetProductionDevice(other->GetGUID()), other);
  EXPECT_EQ(game->GetProductionDevice("nobody"), nullptr);
  EXPECT_EQ(game->RemoveProductionDevice(other), 1);
  EXPECT_EQ(game->RemoveProductionDevice(other), 0);
}

TEST_F(GameTest, DeviceItemLayoutByTypeAndDirection) {
  struct Case {
    // The seat is counted in cells from the layout's first character, blank rows and columns
    // included. Subtracting the origin offset gives the cell relative to the spot.
    int type, direction;
    const char* layout;
    int offsetCol, offsetRow, seatCol, seatRow, seatLook;
    const char* sprite;
  };
  // Where blanks lead the layout, the offset skips them: type 2 facing 2 has a blank first row and
  // a row offset of 1. The seat's look equals the direction for 0 and 1 and swaps 2 and 3. An
  // unknown type such as 9 gets an empty layout, zero offsets and a sprite name without a base.
  const Case cases[] = {
      {2, 0, "XX\nXX", 0, 0, 1, 1, 0, "item_desk_miniature_%ON%_left_2x2"},
      {2, 1, " XX\n XX", 1, 0, 1, 0, 1, "item_desk_miniature_%ON%_right_2x2"},
      {2, 2, "  \nXX\nXX", 0, 1, 1, 1, 3, "item_desk_miniature_%ON%_up_2x2"},
      {2, 3, "XX\nXX", 0, 0, 0, 1, 2, "item_desk_miniature_%ON%_down_2x2"},
      {1, 0, "X \nXX", 0, 0, 1, 1, 0, "item_desk_computer_%ON%_left_1x2"},
      {3, 1, "XX\n X", 1, 0, 0, 0, 1, "item_desk_soundpult_%ON%_right_1x2"},
      {4, 2, " X\nXX", 0, 1, 1, 0, 3, "item_desk_lightbox_%ON%_up_2x1"},
      {1, 3, "XX\nX", 0, 0, 0, 1, 2, "item_desk_computer_%ON%_down_2x1"},
      {9, 0, "", 0, 0, 0, 0, 0, "_left_1x1"},
  };
  for (const Case& c : cases) {
    auto device = std::make_shared<TProductionDevice>();
    device->deviceTypeID = c.type;
    const TGameDeviceItemLayout item = game->CreateDeviceItem(device, c.direction);
    EXPECT_EQ(item.cellLayout, c.layout) << c.sprite;
    EXPECT_EQ(item.originOffsetCol, c.offsetCol) << c.sprite;
    EXPECT_EQ(item.originOffsetRow, c.offsetRow) << c.sprite;
    EXPECT_EQ(item.seatCellCol, c.seatCol) << c.sprite;
    EXPECT_EQ(item.seatCellRow, c.seatRow) << c.sprite;
    EXPECT_EQ(item.seatLookingDirection, c.seatLook) << c.sprite;
    EXPECT_EQ(item.spriteBaseName, c.sprite);
  }
}

// The seat of every two-cell desk view lies on the side of its picture where the worker's things
// are: the keyboard, the faders, the pencil ledge of the drawing table. A computer shows its screen
// exactly when the seat is on the viewer's side, where the screen faces the worker.
TEST_F(GameTest, DeskPicturesTurnTheirWorkingSideToTheSeat) {
  struct Kind {
    int type;
    uint32_t colour;  // 0xRRGGBB of the part the worker handles
    float height;     // its height above the floor, in pixels
  };
  const Kind kinds[] = {{1, 0xD7D7D2, 43}, {3, 0xDCDCE1, 50}, {4, 0xC8463C, 49}};
  // Reads the game's own pictures, so the test depends on where the assets folder lies relative to
  // the test data.
  const std::filesystem::path gfx =
      TestDataPath("").parent_path().parent_path().parent_path() / "assets" / "gfx";
  struct Found {
    int count = 0;
    float x = 0;
    float y = 0;
  };
  // Counts the fully opaque pixels close to a colour and returns their mean position. Each channel
  // may differ by up to 12: a red part of 0xD7 (215) accepts 203 to 227.
  const auto find = [](const TPixmap& picture, uint32_t colour) {
    Found found;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        const uint32_t argb = picture.ReadPixel(x, y);
        bool near = (argb >> 24) == 0xFF;
        for (int shift = 0; shift < 24; shift += 8) {
          near = near && std::abs(static_cast<int>((argb >> shift) & 0xFF) -
                                  static_cast<int>((colour >> shift) & 0xFF)) <= 12;
        }
        if (near) {
          ++found.count;
          found.x += static_cast<float>(x);
          found.y += static_cast<float>(y);
        }
      }
    }
    // Without a match the count stays 0 and no division takes place; callers have to look at the
    // count before using the position.
    if (found.count > 0) {
      found.x /= static_cast<float>(found.count);
      found.y /= static_cast<float>(found.count);
    }
    return found;
  };
  for (const Kind& kind : kinds) {
    for (int direction = 0; direction < 4; ++direction) {
      auto device = std::make_shared<TProductionDevice>();
      device->deviceTypeID = kind.type;
      const TGameDeviceItemLayout item = game->CreateDeviceItem(device, direction);
      const std::string name = ReplaceAll(item.spriteBaseName, "%ON%", "off");
      const TPixmapPtr picture = LoadPixmap((gfx / (name + ".png")).string());
      ASSERT_NE(picture, nullptr) << name;
      // A picture of a footprint of w columns and h rows, cells 80 x 40, has the footprint's
      // front corner 11 rows above its lower edge.
      const float w = static_cast<float>(item.size[0] - '0');
      const float h = static_cast<float>(item.size[2] - '0');
      // Turns a point of the footprint, in cells, and a height into a pixel of the picture. For a
      // 2 x 1 desk the middle is (1, 0.5): x = 40 + 0.5 * 40 = 60, and y = height - 11 - 1.5 * 20
      // - z, which for z 43 is height - 84.
      const auto screen = [&](float col, float row, float z) {
        return std::pair<float, float>{
            h * 40 + (col - row) * 40,
            static_cast<float>(picture->Height()) - 11 - (w - col + h - row) * 20 - z};
      };
      const auto middle = screen(w / 2, h / 2, kind.height);
      // Half a cell is added to reach the seat's centre, which may lie outside the picture's
      // footprint. The computer facing down has its seat at (0, 1), so the point is (0.5, 1.5): x
      // = 40 - 40 = 0 and y = height - 74.
      const auto seat =
          screen(static_cast<float>(item.seatCellCol - item.originOffsetCol) + 0.5f,
                 static_cast<float>(item.seatCellRow - item.originOffsetRow) + 0.5f, kind.height);
      const Found handled = find(*picture, kind.colour);
      // Enough pixels to be the part itself and not a few stray ones; it also rules out the empty
      // result.
      EXPECT_GE(handled.count, 20) << name;
      // A positive dot product means that the part and the seat lie on the same side of the
      // middle. In the example above the seat's direction is (-60, 10), so the part must lie
      // mainly to the left. Both points use the part's height, so the height does not shift the
      // result.
      EXPECT_GT((handled.x - middle.first) * (seat.first - middle.first) +
                    (handled.y - middle.second) * (seat.second - middle.second),
                0.0f)
          << name;
      if (kind.type == 1) {
        const std::string lit = ReplaceAll(item.spriteBaseName, "%ON%", "on");
        const TPixmapPtr on = LoadPixmap((gfx / (lit + ".png")).string());
        ASSERT_NE(on, nullptr) << lit;
        // A larger y is nearer the viewer. Facing down, the seat is 10 pixels below the middle, so
        // the colour must appear; with the seat behind the desk it must not.
        EXPECT_EQ(find(*on, 0x5AAAEB).count > 0, seat.second > middle.second) << lit;
      }
    }
  }
}

TEST_F(GameTest, PlacingIsRefusedWhenASeatWouldBeCutOffFromTheDoor) {
  // A corridor of one column (10) leads from the door up to row 0.
  std::string layout;
  // Rows 0 to 2 are open; from row 3 down only column 10 is.
  for (int row = 0; row < 16; ++row) {
    layout += (row < 3 ? "            " : "XXXXXXXXXX XX") + std::string("\n");
  }
  auto local = std::make_shared<TFakeOfficeMap>(layout);
  game->buildingTileMap = local;
  auto device = game->CreateDevice(1, -1);
  // A desk looking up at (9, 5) blocks the corridor below its own seat.
  EXPECT_EQ(game->PlaceDevice(device, 9, 5, TLookDirection::UP), "");
  // A refusal returns an empty string and must leave no item on the map.
  EXPECT_TRUE(local->items.empty());
  // This desk and its seat fit into rows 0 and 1, so the worker can still walk along row 2 to the
  // corridor at column 10.
  EXPECT_NE(game->PlaceDevice(device, 3, 0, TLookDirection::DOWN), "");
  EXPECT_EQ(local->items.size(), 1u);
}

TEST_F(GameTest, HiringAndDismissingFollowTheWageRule) {
  Listen({"game.onAddPerson", "game.onAddEmployee", "game.onRemoveEmployee"});
  auto applicant = NewPerson();
  auto first = NewPerson();
  auto second = NewPerson();
  EXPECT_EQ(game->AddPerson(applicant), 1);
  EXPECT_EQ(game->AddPerson(applicant), 0);
  // Hiring someone the game does not know yet also adds them as a person, and that event comes
  // first, as the list of triggers below shows.
  EXPECT_EQ(game->AddEmployee(first), 1);
  EXPECT_EQ(game->AddEmployee(first), 0);
  EXPECT_EQ(game->AddEmployee(second), 1);
  EXPECT_EQ(game->AddEmployee(nullptr), 0);
  EXPECT_EQ(first->IsHired(), 1);
  EXPECT_EQ(first->GetWage(), first->CalculateWage());
  EXPECT_EQ(game->persons.size(), 3u);
  EXPECT_EQ(game->GetEmployee(applicant->GetGUID()), nullptr);
  EXPECT_EQ(game->GetPerson(applicant->GetGUID()), applicant);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"game.onaddperson", "game.onaddperson", "game.onaddemployee",
                                      "game.onaddperson", "game.onaddemployee"}));

  // Unpaid wage: dismissal costs one wage and marks it paid.
  EXPECT_EQ(game->RemoveEmployee(first, 1), 1);
  EXPECT_EQ(game->money, 25000 - first->GetWage());
  EXPECT_EQ(first->IsWagePaid(), 1);
  EXPECT_EQ(first->IsFired(), 1);
  EXPECT_EQ(first->IsHired(), 0);
  // A dismissed employee leaves the staff but remains among the persons.
  EXPECT_EQ(game->GetPerson(first->GetGUID()), first);
  // The second attempt finds no employee, so it must not charge another wage.
  EXPECT_EQ(game->RemoveEmployee(first, 1), 0);

  // Paid wage: free; not fired when only released. The list element itself may be passed.
  second->SetWagePaid(1);
  // After the first dismissal, element 0 is the second person. The argument refers into the very
  // list that shrinks during the call, so RemoveEmployee must not rely on it once the element is
  // gone.
  EXPECT_EQ(game->RemoveEmployee(game->employees.at(0), 0), 1);
  EXPECT_EQ(game->money, 25000 - first->GetWage());
  EXPECT_EQ(second->IsHired(), 0);
  EXPECT_EQ(second->IsFired(), 0);
  EXPECT_EQ(seen.back(), "game.onremoveemployee");
  EXPECT_EQ(senders.back(), game.get());
}

TEST_F(GameTest, GameSpeedPresetsAreClampedAndSetBothFactors) {
  struct Case {
    int index;
    float timeFactor, entityFactor;
  };
  // Index -1 is treated as 0 and 7 as 3. The time factor is world seconds per real second: 180 /
  // 60 gives 3 world minutes a second, 4860 / 60 gives 81.
  for (const Case& c : {Case{-1, 180, 1.0f}, Case{0, 180, 1.0f}, Case{1, 540, 1.2f},
                        Case{2, 1620, 1.8f}, Case{3, 4860, 3.6f}, Case{7, 4860, 3.6f}}) {
    game->SetGameSpeedPreset(c.index);
    EXPECT_FLOAT_EQ(GetWorldTime().GetRawTimeFactor(), c.timeFactor) << c.index;
    EXPECT_NEAR(TEntity::globalWorldSpeedFactor, c.entityFactor, 1e-5) << c.index;
  }
}

TEST_F(GameTest, MinuteStepsFireTheHooksInOrderAndClearWageMarks) {
  Listen({"Game.OnYear", "Game.OnDay", "Game.OnHour", "Game.OnMinute"});
  std::vector<double> times;
  // A second listener for the same trigger, which reads the time the event carries.
  EventManager->registerListenerFunction("Game.OnYear", [&](const TEventPtr& event) {
    times.push_back(event->GetData()->GetDouble("time"));
    return 0;
  });
  auto employee = NewPerson();
  game->AddEmployee(employee);
  employee->SetWagePaid(1);
  TWorldTime& world = GetWorldTime();
  world.SetStartYear(1985);
  // Day index 11 is the twelfth and last day of the year, so the next minute starts a new hour,
  // day and year at once and all four hooks fire.
  const double lastMinute = world.MakeTime(1985, 11, 23, 59, 0);
  ASSERT_EQ(world.GetDayOfYear(lastMinute), 12);
  world.SetTimeGone(lastMinute);
  // The first call only takes over the current minute; no event is fired for it.
  game->HandleWorldTime();
  EXPECT_EQ(game->lastTimeMinuteGone, static_cast<int64_t>(lastMinute));

  // Less than a minute later nothing happens.
  world.SetTimeGone(lastMinute + 59.5);
  game->HandleWorldTime();
  EXPECT_TRUE(seen.empty());

  world.SetTimeGone(lastMinute + 61.0);
  game->HandleWorldTime();
  EXPECT_EQ(seen, (std::vector<std::string>{"game.onyear", "game.onday", "game.onhour",
                                            "game.onminute"}));
  EXPECT_EQ(senders, (std::vector<TObject*>{nullptr, nullptr, nullptr, nullptr}));
  // The event carries the whole minute stepped to, 60 seconds on, and not the clock's 61.
  EXPECT_EQ(times, std::vector<double>{lastMinute + 60.0});
  EXPECT_EQ(employee->IsWagePaid(), 0);
  EXPECT_EQ(game->lastTimeMinuteGone, static_cast<int64_t>(lastMinute) + 60);
  // The part beyond the whole minute stays on the clock for the next step.
  EXPECT_DOUBLE_EQ(world.GetTimeGone(), lastMinute + 61.0);

  // Several minutes in one go are each stepped once.
  seen.clear();
  // The last stepped minute is at 60 and the clock now at 210 seconds: 150 seconds hold two whole
  // minutes, and 30 seconds are left over.
  world.SetTimeGone(lastMinute + 60.0 + 150.0);
  game->HandleWorldTime();
  EXPECT_EQ(seen, (std::vector<std::string>{"game.onminute", "game.onminute"}));
}

// Ten real seconds of fixed steps step ten times as many world minutes as the speed's factor says:
// the clock keeps what is left of a step shorter than a whole minute.
TEST_F(GameTest, SpeedKeysGiveTheirWorldMinutesPerRealSecond) {
  int minutes = 0;
  EventManager->registerListenerFunction("Game.OnMinute", [&](const TEventPtr&) {
    ++minutes;
    return 0;
  });
  // Thirty fixed steps per second, so the 300 steps of the loop below make ten real seconds.
  GetDeltaTimer().Init(30, -1, 60);
  TWorldTime& world = GetWorldTime();
  for (const auto& [preset, perSecond] : {std::pair{0, 3}, {1, 9}, {2, 27}, {3, 81}}) {
    game->SetGameSpeedPreset(preset);
    world.SetTimeGone(world.MakeTime(1985, 2, 10, 0, 0));
    // The clock has been set back for this preset, so the old minute mark is cleared and one call
    // takes over the new time before counting starts.
    game->lastTimeMinuteGone = 0;
    game->HandleWorldTime();
    minutes = 0;
    for (int step = 0; step < 300; ++step) {
      world.Update();
      game->HandleWorldTime();
    }
    // Float steps may leave the last minute a hair short.
    EXPECT_NEAR(minutes, 10 * perSecond, 1) << preset;
  }
}

// The game's own step at the fastest speed moves the world clock by 2.7 world minutes per fixed
// step; over four world days, across a year's end, the HUD's date follows its clock: the day of the
// month is the 48-minute part of the day the clock shows, and month and year move on exactly when
// the clock passes midnight.
TEST_F(GameTest, HudDateFollowsTheClockThroughTheGameStepAtTheFastestSpeed) {
  GetDeltaTimer().Init(30, -1, 60);
  TWorldTime& world = GetWorldTime();
  world.SetStartYear(1985);
  // 22:00 on the last day of the year, so the first midnight is also the turn of the year.
  world.SetTimeGone(world.MakeTime(1985, 11, 22, 0, 0));
  game->SetGameSpeedPreset(3);
  const double start = world.GetTimeGone();
  int lastMinute = 22 * 60;
  int lastMonth = 12;
  int lastYear = 1985;
  int midnights = 0;
  // 2133 steps of 2.7 minutes are 5759.1 minutes, against 5760 in four days. The run ends just
  // before 22:00, having passed four midnights.
  const int steps = 2133;  // just short of four world days
  for (int step = 0; step < steps; ++step) {
    game->Update();
    const std::string clock = world.GetFormattedDate(-1, "h:i");
    const std::string date = world.GetFormattedDate(-1, "d.m.y");
    int hour = -1, minute = -1, day = -1, month = -1, year = -1;
    ASSERT_EQ(std::sscanf(clock.c_str(), "%d:%d", &hour, &minute), 2) << clock;
    ASSERT_EQ(std::sscanf(date.c_str(), "%d.%d.%d", &day, &month, &year), 3) << date;
    const std::string shown = clock + " " + date;
    const int minuteOfDay = hour * 60 + minute;
    // Adding a day before the remainder keeps the difference positive over midnight: from 23:59 to
    // 00:01 it is 1 - 1439 + 1440 = 2.
    const int advance = (minuteOfDay - lastMinute + 1440) % 1440;
    // A step of 2.7 minutes shows on a clock of whole minutes as 2 or 3.
    EXPECT_TRUE(advance == 2 || advance == 3) << shown;
    // At the very start of a calendar day the single-precision year fraction may still name the
    // day before.
    const int calendarDay = minuteOfDay / 48 + 1;
    EXPECT_TRUE(day == calendarDay || (minuteOfDay % 48 == 0 && day == calendarDay - 1)) << shown;
    // A step moves the clock by 3 minutes at most, so a smaller reading than the last can only
    // mean that midnight has passed.
    if (minuteOfDay < lastMinute) {
      ++midnights;
      // The remainder turns December into January: 12 % 12 + 1 = 1. Only then may the year change
      // too.
      EXPECT_EQ(month, lastMonth % 12 + 1) << shown;
      EXPECT_EQ(year, lastMonth == 12 ? lastYear + 1 : lastYear) << shown;
    } else {
      EXPECT_EQ(month, lastMonth) << shown;
      EXPECT_EQ(year, lastYear) << shown;
    }
    lastMinute = minuteOfDay;
    lastMonth = month;
    lastYear = year;
  }
  EXPECT_EQ(midnights, 4);
  // Four midnights after December the month is April.
  EXPECT_EQ(lastMonth, 4);
  EXPECT_EQ(lastYear, 1986);
  // 81 world minutes per real second, thirty steps to the second.
  EXPECT_NEAR(world.GetTimeGone() - start, steps * 4860.0 / 30.0, 1.0);
}

// Does nothing when drawn or updated; the test needs screens only as named entries the manager can
// switch between.
class TestScreen : public TScreen {
 public:
  int Render() override { return 0; }
  int Update() override { return 0; }
};

TEST_F(GameTest, GameEndsBelowZeroMoney) {
  // The screen manager outlives a test, so it is reset here and again at the end to keep these
  // screens away from other tests.
  TScreenManager::ResetForTests();
  auto ingame = std::make_shared<TestScreen>();
  ingame->Init("game");
  auto gameover = std::make_shared<TestScreen>();
  gameover->Init("gameover");
  GetScreenManager().Set(ingame).Set(gameover);
  GetScreenManager().SetCurrent(ingame);

  // Zero is the boundary: the game goes on with no money and ends only below it.
  game->money = 0;
  game->Update();
  EXPECT_EQ(GetScreenManager().GetNext(), nullptr);
  game->money = -1;
  game->Update();
  EXPECT_EQ(GetScreenManager().GetNext(), gameover);
  TScreenManager::ResetForTests();
}

TEST_F(GameTest, DeveloperKeys) {
  InjectKey(KEY_RIGHT, true);
  float moved = 0.0f;
  float expected = 0.0f;
  for (int step = 0; step < 22; ++step) {
    // The key stays held, but its state has to be polled anew before each call of UpdateDevInput.
    PollSystem();
    const float before = game->camera->area->GetX();
    game->UpdateDevInput();
    moved = game->camera->area->GetX() - before;
    // A held key speeds the camera up by 0.1 per step: 1 at step 0, 1.1 at step 1 and 3.1 at step
    // 21.
    expected = std::min(10.0f, 1.0f + 0.1f * static_cast<float>(step));
    EXPECT_NEAR(moved, expected, 1e-4) << step;
  }
  InjectKey(KEY_RIGHT, false);
  InjectKey(KEY_LEFT, true);
  PollSystem();
  PollSystem();
  game->UpdateDevInput();
  // Changing direction starts again from one pixel; the speed built up to the right is not carried
  // over.
  EXPECT_FLOAT_EQ(TGame::moveXBy, -1.0f);

  InjectKey(KEY_TAB, true);
  InjectKey(KEY_0 + 3, true);
  PollSystem();
  game->UpdateDevInput();
  EXPECT_EQ(TGame::debug, 1);
  // The digit keys count from one and the presets from zero, so key 3 chooses preset 2 with its
  // factor of 1620.
  EXPECT_FLOAT_EQ(GetWorldTime().GetRawTimeFactor(), 1620.0f);
}

TEST_F(GameTest, ContractedProductionDrawsAndEndedProductionPays) {
  GetWorldTime().SetStartYear(1985);
  game->CreateContractedProduction();
  // Restarting the generator replays the numbers the production was made from. The draws below
  // must therefore keep the game's order and ranges exactly.
  ResetMersenneTwister();
  std::array<int, 6> required{};
  const int first = RandRange(1, 6);
  // Drawn even when the first number is 6 and nothing is stored; leaving it out would shift every
  // draw after it.
  const int firstPoints = RandRange(100, 200);
  if (first < 6) {
    required[static_cast<size_t>(first)] = firstPoints;
  }
  for (size_t index = 1; index <= 5; ++index) {
    // From 75 up, a second number is drawn, which may replace the points stored above. Below that
    // no further number is used.
    if (RandRange(0, 100) > 74) {
      required[index] = RandRange(100, 200);
    }
  }
  // Keeps hold of this production, since the game replaces its current one as soon as this one
  // ends.
  auto production = game->currentProduction;
  ASSERT_TRUE(production);
  EXPECT_EQ(production->name, "Project 1");
  EXPECT_EQ(production->contract->requiredProductionPoints, required);
  EXPECT_EQ(production->contract->timeContractEnd, GetWorldTime().ModifyTime(-1, 3, 0, 0, 0, 0));
  EXPECT_EQ(production->IsRunning(), 1);
  // The production runs from the start, but its contract does not until Start is called.
  EXPECT_EQ(production->contract->IsRunning(), 0);

  // A running contract past its deadline fails; the game pays the penalty and starts anew.
  production->contract->Start();
  production->contract->timeContractEnd = 1;
  production->contract->penalty = 500;
  game->Update();
  EXPECT_EQ(game->money, 24500);
  ASSERT_EQ(game->doneProduction.size(), 1u);
  EXPECT_EQ(game->doneProduction[0], production);
  EXPECT_EQ(game->currentProduction->name, "Project 2");

  // A running contract whose every requirement is met is fulfilled; the game earns its profit.
  auto second = game->currentProduction;
  second->contract->Start();
  second->contract->profit = 1200;
  second->contract->penalty = 500;
  // Points equal to the requirement are enough; nothing has to be exceeded.
  second->productionPoints = second->contract->requiredProductionPoints;
  game->Update();
  EXPECT_EQ(second->contract->fulfilled, 1);
  // 24500 + 1200 = 25700: the profit is added and the penalty of 500 set above is not taken.
  EXPECT_EQ(game->money, 25700);
  ASSERT_EQ(game->doneProduction.size(), 2u);
  EXPECT_EQ(game->doneProduction[1], second);
  EXPECT_EQ(game->currentProduction->name, "Project 3");
}

}  // namespace

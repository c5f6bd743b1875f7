/*
 * Exercises a building's tile map by putting spots, decorations, desks and person units on small
 * ten by ten grids and reading back entity lists, walkability, lookups and revisions. The plain
 * map tests share a fixture with a ground layer at index 0 and an entity layer at index 1; an item
 * added to the map lands in the entity layer and writes the walkability of its cells into the
 * ground layer. Drawing is checked on a recording backend that lists draw calls instead of showing
 * them. The last test combines both: it renders a desk next to a spot's boxes and compares what
 * the map picks at a point with what the recorded frame shows there.
 */
#include "game/game.buildingmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.assets.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.productiondevices.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.registry.bitmapfontloader.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imageloader.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.stringhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Stands in for the person unit, which answers the map's two questions itself.
class TPersonLikeUnit : public TTileMapUnit {
 public:
  explicit TPersonLikeUnit(std::string personGUID) : _personGUID(std::move(personGUID)) {}
  // Answering 1 here gets a unit into the map's personUnits on AddUnit; a plain TTileMapUnit joins
  // the entity layer alone.
  int32_t IsPersonUnit() const override { return 1; }
  std::string GetPersonGUID() const override { return _personGUID; }

 private:
  std::string _personGUID;
};

// Gives each test a fresh map whose ground has a tile on all 100 cells. These default tiles are
// walkable, so a cell reading 0 in a test was blocked by something the test placed.
class BuildingMapTest : public ::testing::Test {
 protected:
  // The map member is built with the fixture object, before this runs. The layer indices matter:
  // Items() reads layer 1 and Walkable() reads layer 0.
  void SetUp() override {
    ResetFramework();
    auto ground = map->CreateTileLayer();
    ground->cols = ground->rows = 10;
    ground->mapData = map->CreateMapData(10, 10);
    for (int32_t c = 0; c < 10; ++c) {
      for (int32_t r = 0; r < 10; ++r) {
        ground->mapData->SetTile(std::make_shared<TTileMapTile>(), c, r);
      }
    }
    map->SetLayer(ground, 0);
    map->SetLayer(map->CreateEntityLayer(), 1);
  }
  void TearDown() override { ResetFramework(); }

  TTileMapEntityLayerPtr Items() const { return map->GetEntityLayer(1); }
  int32_t Walkable(int32_t c, int32_t r) const {
    return map->GetTileLayer(0)->mapData->IsWalkable(c, r);
  }
  // Init takes the directions, then the allowed device types, then the spans. Placing also
  // decorates, so a spot made here adds one box entity per cell and uses up random numbers: a 2x1
  // spot leaves two entities behind.
  TBuildingSpotPtr Spot(int32_t col, int32_t row, int32_t colSpan, int32_t rowSpan) {
    auto spot = std::make_shared<TBuildingSpot>();
    spot->Init({3, 2}, {1, 3, 4}, colSpan, rowSpan);
    map->PlaceBuildingSpot(spot, col, row);
    return spot;
  }
  // A computer desk facing down: "XX\nX" with the seat at layout (0, 1).
  std::shared_ptr<TTileMapProductionDeviceItem> Desk() const {
    // The layout marks (0, 0), (1, 0) and (0, 1). The first is the desk's own cell and the other
    // two become dummies, so adding one desk puts three entities on the map.
    auto desk = std::make_shared<TTileMapProductionDeviceItem>();
    desk->SetCellLayout("XX\nX");
    desk->SetSeatCell(0, 1);
    return desk;
  }

  // Must be held by a shared pointer, because placed items refer back to the map through a weak
  // pointer that the tests lock and compare.
  TBuildingTileMapPtr map = std::make_shared<TBuildingTileMap>();
};

TEST_F(BuildingMapTest, NewMapUsesFortyPixelTilesAndItsOwnEntityLayer) {
  EXPECT_EQ(map->mapInfo->tileWidth, 40);
  EXPECT_EQ(map->mapInfo->tileHeight, 40);
  EXPECT_NE(std::dynamic_pointer_cast<TBuildingTileMapEntityLayer>(Items()), nullptr);
  // Without Init a spot already covers one cell and is free.
  const TBuildingSpot spot;
  EXPECT_EQ(spot.colSpan, 1);
  EXPECT_EQ(spot.used, 0);
}

TEST_F(BuildingMapTest, SpotLookupReachesOneCellBeyondTheSpot) {
  // Covers columns 3 to 4 of row 3, so the lookup accepts queries touching columns 3 to 5 and rows
  // 3 to 4. The extra cell lies only to the right and below: (5, 3) and (3, 4) match, (2, 3) does
  // not.
  const auto spot = Spot(3, 3, 2, 1);
  // Its own reach also ends at column 5, so (6, 3) stays outside both spots, while at (5, 3) both
  // match and the earlier one is returned.
  const auto later = Spot(4, 3, 1, 1);  // covers a cell of the first
  struct TCase {
    int32_t col, row, colSpan, rowSpan;
    TBuildingSpotPtr expected;
  };
  const TCase cases[] = {
      {5, 3, 1, 1, spot},      // first column after the spot
      {6, 3, 1, 1, nullptr},   // two after
      {3, 4, 1, 1, spot},      // first row after
      {3, 5, 1, 1, nullptr},   //
      {2, 3, 1, 1, nullptr},   // left of it
      {2, 2, 2, 2, spot},      // a larger query reaching into it
      {4, 3, 1, 1, spot},      // both cover it: the first placed wins
      {7, 3, -5, 0, nullptr},  // spans below 1 count as 1
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(map->GetBuildingSpotByPos(c.col, c.row, c.colSpan, c.rowSpan), c.expected)
        << c.col << "," << c.row;
  }
  EXPECT_NE(later, nullptr);
}

TEST_F(BuildingMapTest, PlacingASpotDecoratesEachCellWithRandomBoxes) {
  // Per cell a direction (0..3), then boxes1 or boxes2; the generator is never seeded.
  const auto spot = Spot(2, 2, 2, 1);
  ASSERT_EQ(spot->decorationItems.size(), 2u);
  const auto first = std::dynamic_pointer_cast<TTileMapDecorationItem>(spot->decorationItems[0]);
  const auto second = std::dynamic_pointer_cast<TTileMapDecorationItem>(spot->decorationItems[1]);
  ASSERT_TRUE(first && second);
  // These names pin the order of the random draws: two for cell (2, 2), then two for (3, 2). One
  // more draw before or between them would change the expected pictures.
  EXPECT_EQ(first->spriteBaseName, "item_item_boxes1_left_1x1");
  EXPECT_EQ(second->spriteBaseName, "item_item_boxes2_up_1x1");
  EXPECT_EQ(first->col, 2);
  EXPECT_EQ(second->col, 3);
  EXPECT_EQ(Items()->entities.size(), 2u);

  // Listed once; placing again moves it and adds further boxes.
  EXPECT_EQ(map->AddBuildingSpot(spot), 0);
  map->PlaceBuildingSpot(spot, 6, 6);
  EXPECT_EQ(map->buildingSpots.size(), 1u);
  EXPECT_EQ(spot->col, 6);
  // Two boxes from the first placement and two from the second. Placing does not clear the old
  // ones, so a caller that wants them gone has to call ClearBuildingSpotDecoration first.
  EXPECT_EQ(spot->decorationItems.size(), 4u);
}

TEST_F(BuildingMapTest, SpotStatePassesToItsDecorationsAndClearingTakesThemOff) {
  // One column by two rows, covering (2, 2) and (2, 3).
  const auto spot = Spot(2, 2, 1, 2);
  spot->SetHighlighted(1);
  spot->SetSelected(1);
  for (const auto& item : spot->decorationItems) {
    EXPECT_EQ(item->IsHighlighted(), 1);
    EXPECT_EQ(item->IsSelected(), 1);
  }
  EXPECT_EQ(spot->IsHighlighted(), 1);

  map->ClearBuildingSpotDecoration(spot);
  EXPECT_TRUE(Items()->entities.empty());
  EXPECT_TRUE(spot->decorationItems.empty());

  // Without a list of its own, the decorations standing on its cells go.
  const auto plant = map->PlaceDecoration(4, 2, 3, 0);
  const auto elsewhere = map->PlaceDecoration(1, 5, 5, 0);
  map->ClearBuildingSpotDecoration(spot);
  ASSERT_EQ(Items()->entities.size(), 1u);
  EXPECT_EQ(Items()->entities[0], elsewhere);

  EXPECT_EQ(map->RemoveBuildingSpot(spot), 1);
  EXPECT_EQ(map->RemoveBuildingSpot(spot), 0);
  // The test still owns the plant, so an empty map pointer means it was detached from the map, not
  // that it was destroyed.
  EXPECT_EQ(plant->map.lock(), nullptr);
}

TEST_F(BuildingMapTest, ADeviceTakesTheSpotsPlaceAndLeavesItDecoratedAgain) {
  // What buying and selling do with the map: boxes off, the desk on, and back.
  const auto spot = Spot(4, 5, 2, 1);
  // The boxes have to go before the desk arrives, otherwise they would turn up next to it in the
  // item lists for (4, 5) and (5, 5) below.
  map->ClearBuildingSpotDecoration(spot);
  spot->used = 1;
  const auto desk = Desk();
  map->AddItem(desk, spot->col, spot->row);
  EXPECT_EQ(map->GetItemsAtGridPos(4, 5), std::vector<TTileMapItemPtr>{desk});
  EXPECT_EQ(map->GetItemsAtGridPos(5, 5).front(), desk);  // then its dummy
  EXPECT_EQ(map->GetProductionDeviceItemByGridPos(5, 5), desk);

  // Selling starts from the desk and finds its spot by position. The desk's area is larger than
  // the 2x1 spot, as it has a second row for the seat; overlapping is enough for a match.
  const auto found =
      map->GetBuildingSpotByPos(static_cast<int32_t>(desk->col), static_cast<int32_t>(desk->row),
                                desk->GetCellColSpan(), desk->GetCellRowSpan());
  ASSERT_EQ(found, spot);
  spot->used = 0;
  // The boxes return while the desk still stands, so for a moment there are five entities: two
  // boxes, the desk and its two dummies. RemoveItem must take just the last three, which leaves
  // the two counted below.
  map->PlaceBuildingSpotDecoration(spot);
  map->RemoveItem(desk);
  EXPECT_EQ(spot->decorationItems.size(), 2u);
  EXPECT_EQ(Items()->entities.size(), 2u);
  EXPECT_EQ(map->buildingSpots.size(), 1u);
  EXPECT_EQ(map->GetProductionDeviceItemByGridPos(5, 5), nullptr);
}

// Every change to what a point of the map shows gives the map a new revision, never one that
// another map has had; a unit walking gives none.
TEST_F(BuildingMapTest, ChangesToWhatTheMapShowsGiveANewRevision) {
  const auto other = std::make_shared<TBuildingTileMap>();
  // Holding the other map's revision too makes the check cover uniqueness across maps, not just
  // change within one.
  std::vector<uint64_t> seen = {other->GetRevision(), map->GetRevision()};
  // Compares against the whole history rather than the last value, so a revision that returned to
  // an earlier number would fail as well. The accepted value is then added, which makes
  // seen.back() the current revision for the no-change checks.
  const auto expectNew = [&](const char* change) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), map->GetRevision()), 0) << change;
    seen.push_back(map->GetRevision());
  };
  const auto spot = Spot(1, 1, 1, 1);
  expectNew("spot placed");
  map->SetSpotUsed(spot, 1);
  expectNew("spot taken");
  const auto desk = Desk();
  map->AddItem(desk, 4, 4);
  expectNew("desk placed");
  // Called on the desk, not the map: a placed desk's change of seat state must reach the map's
  // revision by itself.
  desk->SetSeatUsed(1, "w1");
  expectNew("seat taken");
  // The same state and the same second argument as before, so what the map shows stays the same
  // and the revision must too.
  desk->SetSeatUsed(1, "w1");
  EXPECT_EQ(map->GetRevision(), seen.back()) << "seat taken again";
  auto unit = std::make_shared<TPersonLikeUnit>("p1");
  map->AddUnit(unit, 6, 6);
  unit->PlaceOnMapGrid(7, 6);
  EXPECT_EQ(map->GetRevision(), seen.back()) << "unit placed and walking";
  map->RemoveItem(desk);
  expectNew("desk taken away");
  map->SetSpotUsed(spot, 0);
  expectNew("spot freed");
  map->RemoveBuildingSpot(spot);
  expectNew("spot dropped");
}

TEST_F(BuildingMapTest, SpotDirectionsAndDeviceTypes) {
  TBuildingSpot spot;
  // With a single direction in the list the random choice has one possible result.
  spot.Init({1}, {1, 3}, 1, 2);
  EXPECT_EQ(spot.GetRandomDirection(), 1);
  EXPECT_EQ(spot.IsAllowedDeviceType(3), 1);
  EXPECT_EQ(spot.IsAllowedDeviceType(2), 0);
  spot.Init({}, {}, 1, 1);
  // An empty direction list yields -1, so callers must be ready for a value that is not a
  // direction.
  EXPECT_EQ(spot.GetRandomDirection(), -1);
}

TEST_F(BuildingMapTest, DecorationsByTypeAndDirection) {
  const auto boxes = map->PlaceDecoration(2, 1, 1, 0);
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->spriteBaseName, "item_item_boxes1_left_1x1");
  EXPECT_EQ(map->PlaceDecoration(5, 1, 2, 3)->spriteBaseName, "item_item_plant2_down_1x1");
  // Types 0 and 6 have no picture. The call then returns null and adds nothing, so the entity
  // count stays at the two decorations placed above.
  EXPECT_EQ(map->PlaceDecoration(0, 1, 3, 0), nullptr);
  EXPECT_EQ(map->PlaceDecoration(6, 1, 4, 0), nullptr);
  EXPECT_EQ(Items()->entities.size(), 2u);
  // A decoration blocks its cell.
  EXPECT_EQ(Walkable(1, 1), 0);
}

TEST_F(BuildingMapTest, ItemsWriteTheWalkabilityOfTheirCells) {
  auto open = std::make_shared<TTileMapItem>();
  open->walkable = 1;
  map->AddItem(open, 1, 1);
  // The flag records a real change of the grid, not the mere placing of an item.
  EXPECT_EQ(map->walkabilityChanged, 0);  // already walkable

  // An item blocks unless walkable is set, so both of these are blockers, and they share cell (2,
  // 2) to show that walkability depends on everything standing there.
  auto crate = std::make_shared<TTileMapItem>();
  auto other = std::make_shared<TTileMapItem>();
  EXPECT_EQ(map->AddItem(crate, 2, 2), 1);
  map->AddItem(other, 2, 2);
  EXPECT_EQ(Walkable(2, 2), 0);
  EXPECT_EQ(map->walkabilityChanged, 1);
  EXPECT_EQ(crate->map.lock(), map);

  // A walkable item put on the cell does not open it, and taking one of the two blockers away
  // leaves it blocked while the other still stands there; the last one frees it.
  auto seat = std::make_shared<TTileMapItem>();
  seat->walkable = 1;
  map->AddItem(seat, 2, 2);
  EXPECT_EQ(Walkable(2, 2), 0);
  EXPECT_EQ(map->RemoveItem(crate), 1);
  EXPECT_EQ(Walkable(2, 2), 0);
  EXPECT_EQ(crate->map.lock(), nullptr);
  EXPECT_EQ(crate->mapInfo, nullptr);
  EXPECT_EQ(crate->col, 2);  // keeps its cell
  map->RemoveItem(seat);
  EXPECT_EQ(Walkable(2, 2), 0);
  map->RemoveItem(other);
  EXPECT_EQ(Walkable(2, 2), 1);
  // Puts an item back on the map so that the removal and lookup below fail for lack of the entity
  // layer, not because the item was already gone.
  map->AddItem(other, 2, 2);

  // Without an entity layer nothing happens.
  map->SetLayer(nullptr, 1);
  EXPECT_EQ(map->AddItem(crate, 3, 3), 0);
  EXPECT_EQ(map->RemoveItem(other), 0);
  EXPECT_EQ(map->GetItem(other->GetGUID()), nullptr);
  EXPECT_TRUE(map->GetItemsAtGridPos(2, 2).empty());
  EXPECT_EQ(Walkable(3, 3), 1);
}

TEST_F(BuildingMapTest, DeskFootprintBlocksAllButAFreeSeatAndLeavesWithTheDesk) {
  const auto desk = Desk();
  map->AddItem(desk, 4, 6);
  // Own cell and (5, 6) blocked, the seat (4, 7) free, nothing else touched.
  EXPECT_EQ(Walkable(4, 6), 0);
  EXPECT_EQ(Walkable(5, 6), 0);
  EXPECT_EQ(Walkable(4, 7), 1);
  EXPECT_EQ(Walkable(5, 7), 1);
  // The desk plus a dummy for (5, 6) and one for the seat at (4, 7); the seat has a dummy even
  // while it can be walked on.
  EXPECT_EQ(Items()->entities.size(), 3u);
  ASSERT_EQ(map->productionDeviceItems.size(), 1u);

  // The grid takes the seat's state only when the desk is placed again.
  desk->SetSeatUsed(1, "");
  EXPECT_EQ(Walkable(4, 7), 1);
  // Writes the desk's current seat state into the grid. It must not list the desk a second time,
  // hence the size check after it.
  map->UpdateItemWalkability(desk);
  EXPECT_EQ(Walkable(4, 7), 0);
  EXPECT_EQ(map->productionDeviceItems.size(), 1u);

  map->RemoveItem(desk);
  EXPECT_EQ(Walkable(4, 6), 1);
  EXPECT_EQ(Walkable(5, 6), 1);
  // The seat was blocked by its occupied state a moment ago; taking the desk away has to free that
  // cell too.
  EXPECT_EQ(Walkable(4, 7), 1);
  EXPECT_TRUE(Items()->entities.empty());
  EXPECT_TRUE(map->productionDeviceItems.empty());
}

TEST_F(BuildingMapTest, AChildAtTheItemsOwnCellIsNeverPlaced) {
  // With an origin offset no cell is the item's own: the "X" at (0, 0) is a child at offset 0.
  auto device = std::make_shared<TTileMapProductionDeviceItem>();
  device->originOffsetCol = 1;
  // Marks (0, 0), (1, 0) and (1, 1). With the device at (2, 2) the last two land on (3, 2) and (3,
  // 3), counted from the device's cell without subtracting the origin offset.
  device->SetCellLayout("XX\n X");
  device->SetSeatCell(1, 1);
  ASSERT_EQ(device->childItems.size(), 3u);
  map->AddItem(device, 2, 2);
  EXPECT_EQ(Items()->entities.size(), 3u);  // the device and two dummies
  EXPECT_EQ(device->childItems[0]->map.lock(), nullptr);
  EXPECT_EQ(Walkable(2, 2), 1);  // walkable device on its own cell
  EXPECT_EQ(Walkable(3, 2), 0);
  EXPECT_EQ(Walkable(3, 3), 1);  // the free seat
  map->RemoveItem(device);
  EXPECT_TRUE(Items()->entities.empty());
}

TEST_F(BuildingMapTest, ItemsAtACellIncludeTheOwnerOfACoveringDummy) {
  auto miniature = std::make_shared<TTileMapProductionDeviceItem>();
  miniature->SetCellLayout("XX\nXX");
  map->AddItem(miniature, 3, 3);
  const auto plant = map->PlaceDecoration(4, 5, 5, 0);

  // The miniature covers columns and rows 3 to 4, so (4, 4) holds only a dummy. The lookup puts
  // the owner first and the dummy after it, so a caller taking the front element gets the real
  // item. At (3, 3), the own cell, there is no dummy.
  const auto atDummy = map->GetItemsAtGridPos(4, 4);
  ASSERT_EQ(atDummy.size(), 2u);
  EXPECT_EQ(atDummy[0], miniature);
  EXPECT_NE(std::dynamic_pointer_cast<TTileMapDummyItem>(atDummy[1]), nullptr);
  EXPECT_EQ(map->GetItemsAtGridPos(3, 3), std::vector<TTileMapItemPtr>{miniature});
  EXPECT_EQ(map->GetItemsAtGridPos(5, 5), std::vector<TTileMapItemPtr>{plant});
  EXPECT_TRUE(map->GetItemsAtGridPos(6, 6).empty());
  EXPECT_EQ(map->GetItem(plant->GetGUID()), plant);
  EXPECT_EQ(map->GetItem("entitybase-0"), nullptr);
  EXPECT_EQ(map->GetTileAtGridPos(1, 1), map->GetTile(1, 1, nullptr, 0));
}

TEST_F(BuildingMapTest, DeviceItemLookups) {
  auto device = std::make_shared<TTileMapProductionDeviceItem>();
  device->SetCellLayout("XX");
  // A device item carries two identifiers: this one names the device it shows, GetGUID() names the
  // item itself. The lookups at the end must not mix them up, and the comparison is
  // case-sensitive.
  device->productionDeviceGUID = "entitybase-99";
  map->AddItem(device, 4, 6);
  struct TCase {
    int32_t col, row;
    bool found;
  };
  // The device covers columns 4 to 5 of row 6. As with spots, the search reaches one cell further
  // right and down, so (6, 6) and (4, 7) hit, while (7, 6), (4, 8) and the left neighbour (3, 6)
  // miss.
  for (const TCase c : {TCase{6, 6, true}, TCase{4, 7, true}, TCase{7, 6, false},
                        TCase{3, 6, false}, TCase{4, 8, false}}) {
    EXPECT_EQ(map->GetProductionDeviceItemByGridPos(c.col, c.row) == device, c.found)
        << c.col << "," << c.row;
  }
  EXPECT_EQ(map->GetProductionDeviceItemByDeviceGUID("entitybase-99"), device);
  EXPECT_EQ(map->GetProductionDeviceItemByDeviceGUID("EntityBase-99"), nullptr);
  EXPECT_EQ(map->GetProductionDeviceItemByGUID(device->GetGUID()), device);
  EXPECT_EQ(map->GetProductionDeviceItemByGUID("entitybase-99"), nullptr);
}

TEST_F(BuildingMapTest, PersonUnitsAreListedPerPlacementAndFoundByPerson) {
  auto unit = std::make_shared<TPersonLikeUnit>("entitybase-7");
  auto nobody = std::make_shared<TPersonLikeUnit>("");
  auto plain = std::make_shared<TTileMapUnit>();
  EXPECT_EQ(map->AddUnit(unit, 2, 3), 1);
  // Adding the same unit again does not duplicate it in the entity layer but does list it again:
  // three entities (unit, nobody, plain) and three listings (unit twice, nobody once).
  map->AddUnit(unit, 2, 3);
  map->AddUnit(nobody, 1, 1);
  map->AddUnit(plain, 1, 1);
  EXPECT_EQ(Items()->entities.size(), 3u);
  EXPECT_EQ(map->personUnits.size(), 3u);
  // Placement turns cells into pixels with the 40 pixel tiles: 2 * 40 = 80 and 3 * 40 = 120.
  EXPECT_EQ(unit->GetX(), 80);
  EXPECT_EQ(unit->GetY(), 120);
  EXPECT_EQ(map->walkabilityChanged, 0);
  EXPECT_EQ(map->GetPersonUnit("entitybase-7"), unit);
  // A unit with an empty identifier is on the map, yet searching for an empty one finds nobody.
  EXPECT_EQ(map->GetPersonUnit(""), nullptr);

  EXPECT_EQ(map->RemoveUnit(unit), 1);
  // One removal takes one of the unit's two listings, 3 down to 2.
  EXPECT_EQ(map->personUnits.size(), 2u);
  EXPECT_EQ(unit->map.lock(), nullptr);
  EXPECT_EQ(Items()->entities.size(), 2u);
}

TEST_F(BuildingMapTest, AWalkabilityChangeIsReportedOnceByTheNextUpdate) {
  TCapturedConsole console;
  // Adding a blocker only marks the change; the message comes from Update, which also resets the
  // mark, so the second call prints nothing.
  map->AddItem(std::make_shared<TTileMapItem>(), 1, 1);
  map->Update();
  map->Update();
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"map: walkability changed"});
}

TEST(BuildingTileMapEntityLayerTest, DrawsMembersAndTemporaryEntitiesOnce) {
  TBuildingTileMapEntityLayer layer;
  auto member = std::make_shared<TTileMapEntity>();
  auto guest = std::make_shared<TTileMapEntity>();
  EXPECT_EQ(layer.AddEntity(member), 1);
  EXPECT_EQ(layer.AddEntity(member), 0);
  EXPECT_EQ(layer.AddTemporaryEntity(guest), 1);
  EXPECT_EQ(layer.AddTemporaryEntity(guest), 0);
  // Membership and temporary drawing are separate roles: the first does not stop an entity from
  // gaining the second, but it is still drawn once. Members come first in the drawing order.
  EXPECT_EQ(layer.AddTemporaryEntity(member), 1);
  EXPECT_EQ(layer.GetRenderEntities(), (std::vector<TTileMapEntityPtr>{member, guest}));
  EXPECT_EQ(layer.entities.size(), 1u);

  // Leaving one role keeps an entity drawn while it has the other.
  EXPECT_EQ(layer.RemoveEntity(member), 1);
  EXPECT_EQ(layer.GetRenderEntities().size(), 2u);
  EXPECT_EQ(layer.RemoveTemporaryEntity(member), 1);
  EXPECT_EQ(layer.RemoveTemporaryEntity(member), 0);
  // The guest was only ever temporary, so removing it as a member reports 0 and leaves it drawn.
  EXPECT_EQ(layer.RemoveEntity(guest), 0);
  EXPECT_EQ(layer.GetRenderEntities(), (std::vector<TTileMapEntityPtr>{guest}));
}

class BuildingMapDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto context = Graphics(800, 600);
    ASSERT_NE(context, nullptr);
    // Drops whatever opening the graphics recorded, so the tests can count calls from index 0.
    recording.Backend().calls.clear();
  }
  // Returns the live list, so references to its elements are valid only until the list is cleared
  // or further calls are recorded.
  const std::vector<TDrawCall>& Calls() { return recording.Backend().calls; }

  TRecordingGraphics recording;
};

TEST_F(BuildingMapDrawTest, IsoRectIsTheDiamondInscribedInTheRectangle) {
  // The filled form gives one polygon through the middles of the rectangle's sides: left (10, 40),
  // top (50, 20), right (90, 40), bottom (50, 60). The outline form below gives four lines between
  // the same points, five calls in all.
  TBuildingTileMap::DrawIsoRect(10, 20, 80, 40, 1);
  TBuildingTileMap::DrawIsoRect(10, 20, 80, 40, 0);
  ASSERT_EQ(Calls().size(), 5u);
  EXPECT_EQ(Calls()[0].kind, TDrawKind::Poly);
  EXPECT_EQ(Calls()[0].points, (std::vector<float>{10, 40, 50, 20, 90, 40, 50, 60}));
  const float lines[4][4] = {
      {10, 40, 50, 20}, {50, 20, 90, 40}, {90, 40, 50, 60}, {50, 60, 10, 40}};
  for (int i = 0; i < 4; ++i) {
    const TDrawCall& line = Calls()[static_cast<size_t>(i) + 1];
    EXPECT_EQ(line.kind, TDrawKind::Line);
    // For a line, the recorded width and height hold the end point, not a size.
    EXPECT_EQ((std::vector<float>{line.x, line.y, line.width, line.height}),
              (std::vector<float>(lines[i], lines[i] + 4)));
  }
}

TEST_F(BuildingMapDrawTest, PlaceholderBlockHasADarkerBodyAndATopInTheCurrentColour) {
  SetColor(100, 150, 200);
  // With height 15 the top diamond is lifted from y 100 to 85. It is 80 wide and 40 high, so its
  // middle is at y 105, where the side rectangle starts, and its lowest point is (40, 125), where
  // the front edge begins.
  TBuildingTileMap::DrawDemoBlock(0, 100, 15, 40, 40);
  ASSERT_EQ(Calls().size(), 4u);
  const TDrawCall& floor = Calls()[0];
  const TDrawCall& sides = Calls()[1];
  const TDrawCall& edge = Calls()[2];
  const TDrawCall& top = Calls()[3];
  EXPECT_EQ(floor.kind, TDrawKind::Poly);
  EXPECT_LT(floor.state.b, 200);
  EXPECT_EQ(sides.kind, TDrawKind::Rect);
  EXPECT_EQ((std::vector<float>{sides.x, sides.y, sides.width, sides.height}),
            (std::vector<float>{0, 105, 80, 15}));
  EXPECT_EQ(sides.state.b, floor.state.b);
  EXPECT_EQ(edge.kind, TDrawKind::Line);
  EXPECT_EQ((std::vector<float>{edge.x, edge.y, edge.width, edge.height}),
            (std::vector<float>{40, 125, 40, 139}));
  EXPECT_EQ(top.points, (std::vector<float>{0, 105, 40, 85, 80, 105, 40, 125}));
  EXPECT_EQ(top.state.r, 100);
  EXPECT_EQ(top.state.b, 200);

  // No height: one flat diamond.
  recording.Backend().calls.clear();
  TBuildingTileMap::DrawDemoBlock(0, 100, 0, 40, 40);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].kind, TDrawKind::Poly);
}

// The game's own pictures, loaded as the program loads them, drawn on the recording backend.
class DeskPickTest : public ::testing::Test {
 protected:
  // Order matters: the loaders must be registered and the files be in the working folder before
  // GetAssets reads them by relative path.
  void SetUp() override {
    Reset();
    context = Graphics(800, 600);
    ASSERT_NE(context, nullptr);
    InitLogger();
    InitRegistryLoaders();
    InitRegistryImageLoader();
    InitRegistrySpriteLoader();
    InitRegistryBitmapFontLoader();
    const auto root = TestDataPath("").parent_path().parent_path().parent_path();
    LinkOrCopy(root / "assets", "assets");
    std::filesystem::create_directory("config");
    for (const char* file : {"gui.xml", "hud.xml"}) {
      LinkOrCopy(root / "config" / file, std::filesystem::path("config") / file);
    }
    ASSERT_TRUE(GetAssets());
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    TAssets::ResetForTests();
    ResetFramework();
  }

  // Declared first so that the temporary folder is entered before SetUp links files into it, and
  // is destroyed last, after the graphics objects.
  TTempWorkingFolder folder;
  TRecordingGraphics recording;
  TGraphicsContextPtr context;
};

// The pictures a recorded frame shows at a point, in drawing order, the last on top: each image
// drawn there with an opaque pixel (alpha 128 or more, as the pick counts one).
std::vector<const TImage*> PicturesAt(const std::vector<TDrawCall>& calls, float px, float py) {
  std::vector<const TImage*> shown;
  for (const TDrawCall& call : calls) {
    // Position inside the drawn rectangle, whose top left corner is the draw position minus the
    // handle. With x 100, hx 10 and px 100, u is 10; drawn 40 wide from a part 80 wide starting at
    // sx 160, that is source column 160 + 10 * 80 / 40 = 180.
    const float u = px - (call.x - call.hx);
    const float v = py - (call.y - call.hy);
    // The bounds test also keeps an empty rectangle away from the divisions below, since no u is
    // both at least 0 and less than a width of 0.
    if (call.kind != TDrawKind::ImagePart || u < 0 || v < 0 || u >= call.width ||
        v >= call.height) {
      continue;
    }
    const TPixmapPtr& frame = call.image->frames[static_cast<size_t>(call.frame)];
    const auto x = static_cast<int>(call.sx + u * call.sw / call.width);
    const auto y = static_cast<int>(call.sy + v * call.sh / call.height);
    if ((frame->ReadPixel(x, y) >> 24) >= 128) {
      shown.push_back(call.image);
    }
  }
  return shown;
}

// Pointing at a desk that stands in front of a free spot's boxes, or behind them, picks what the
// frame shows on top there, read off the drawing itself: the desk, the spot through its boxes, or
// nothing. Every desk view is covered, switched off and on: the computer, sound desk, light box
// and miniature facing each way (the game's miniature spots only face left today). Each view's
// layout agrees with how its picture sheet is cut: the pictured cells are exactly the sheet's
// cells, the seat is the cell the sheet leaves empty and faces a pictured one. Each view has a
// picture on every cell but the seat (no placeholder block), reaches over the boxes from in front
// and goes under them from behind.
TEST_F(DeskPickTest, PointingPicksThePictureOnTopInEveryDeskView) {
  using Types = TProductionDeviceTypes;
  using Look = TLookDirection;
  struct TView {
    int type, look;
  };
  const TView views[] = {{Types::COMPUTER, Look::LEFT},  {Types::COMPUTER, Look::RIGHT},
                         {Types::COMPUTER, Look::UP},    {Types::COMPUTER, Look::DOWN},
                         {Types::SOUNDPULT, Look::LEFT}, {Types::SOUNDPULT, Look::RIGHT},
                         {Types::SOUNDPULT, Look::UP},   {Types::SOUNDPULT, Look::DOWN},
                         {Types::LIGHTBOX, Look::LEFT},  {Types::LIGHTBOX, Look::RIGHT},
                         {Types::LIGHTBOX, Look::UP},    {Types::LIGHTBOX, Look::DOWN},
                         {Types::MINIATURE, Look::LEFT}, {Types::MINIATURE, Look::RIGHT},
                         {Types::MINIATURE, Look::UP},   {Types::MINIATURE, Look::DOWN}};
  // The desk's cell by look direction, the boxes standing on (5, 5): every cell of the desk
  // beside theirs and drawn after it (in front), or before it (behind). A miniature facing right
  // or up stands one cell left of or above its bench.
  struct TPlace {
    int col, row;
    bool inFront;
  };
  const auto places = [](const TView& view) {
    if (view.type == Types::MINIATURE) {
      switch (view.look) {
        case Look::RIGHT:
          return std::vector<TPlace>{{4, 6, true}, {3, 3, false}};
        case Look::UP:
          return std::vector<TPlace>{{6, 4, true}, {4, 2, false}};
        case Look::DOWN:
          return std::vector<TPlace>{{6, 5, true}, {3, 4, false}};
        default:
          return std::vector<TPlace>{{6, 5, true}, {4, 3, false}};
      }
    }
    switch (view.look) {
      case Look::LEFT:
        return std::vector<TPlace>{{6, 5, true}, {4, 3, false}};
      case Look::RIGHT:
        return std::vector<TPlace>{{5, 6, true}, {3, 4, false}};
      case Look::UP:
        return std::vector<TPlace>{{6, 4, true}, {3, 3, false}};
      default:
        return std::vector<TPlace>{{5, 6, true}, {3, 4, false}};
    }
  };
  TGame game;
  for (const TView& view : views) {
    auto device = std::make_shared<TProductionDevice>();
    device->deviceTypeID = view.type;
    const TGameDeviceItemLayout layout = game.CreateDeviceItem(device, view.look);
    std::vector<std::string> rows;
    std::istringstream lines(layout.cellLayout);
    for (std::string line; std::getline(lines, line);) {
      rows.push_back(line);
    }
    // True for a marked cell that is not the seat. Cells outside the layout give false instead of
    // reading past a row, which the seat check needs when it steps to a neighbour. For "XX\nX"
    // with the seat at (0, 1), only (0, 0) and (1, 0) are pictured.
    const auto pictured = [&](int col, int row) {
      return row >= 0 && row < static_cast<int>(rows.size()) && col >= 0 &&
             col < static_cast<int>(rows[static_cast<size_t>(row)].size()) &&
             rows[static_cast<size_t>(row)][static_cast<size_t>(col)] == 'X' &&
             (col != layout.seatCellCol || row != layout.seatCellRow);
    };
    for (const int occupied : {0, 1}) {
      const std::string sprites =
          ReplaceAll(layout.spriteBaseName, "%ON%", occupied ? "on" : "off");
      const auto deskPack = GetSpritePackFromRegistry(sprites + "_pack");
      ASSERT_TRUE(deskPack) << sprites;
      std::vector<std::string> cut;
      for (const TSpritePtr& sprite : deskPack->sprites) {
        cut.push_back(sprite->name);
      }
      std::vector<std::string> named;
      for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        // The first row sets the column range, so it must be as long as the longest row.
        for (int col = 0; col < static_cast<int>(rows[0].size()); ++col) {
          if (pictured(col, row)) {
            // Sprite names count from the origin cell, so they can be negative: with an origin
            // offset of 1, column 0 in row 0 ends in "_-1x0".
            named.push_back(sprites + "_" + std::to_string(col - layout.originOffsetCol) + "x" +
                            std::to_string(row - layout.originOffsetRow));
          }
        }
      }
      // The sheet and the layout list their cells in different orders. Sorting leaves a comparison
      // in which a missing, additional or repeated cell shows up.
      std::sort(cut.begin(), cut.end());
      std::sort(named.begin(), named.end());
      EXPECT_EQ(named, cut) << sprites;
      // Left and right run along the columns, up and down along the rows.
      const int lookCol = layout.seatLookingDirection == Look::LEFT    ? -1
                          : layout.seatLookingDirection == Look::RIGHT ? 1
                                                                       : 0;
      const int lookRow = layout.seatLookingDirection == Look::UP     ? -1
                          : layout.seatLookingDirection == Look::DOWN ? 1
                                                                      : 0;
      // If the seat looked in none of the four directions both steps would be 0, and the check
      // would fail on the seat cell itself.
      EXPECT_TRUE(pictured(layout.seatCellCol + lookCol, layout.seatCellRow + lookRow)) << sprites;

      for (const TPlace& place : places(view)) {
        auto map = std::make_shared<TBuildingTileMap>();
        auto ground = map->CreateTileLayer();
        ground->cols = ground->rows = 10;
        // No tiles are set, so the ground adds no pictures and the frame holds only the desk and
        // the boxes.
        ground->mapData = map->CreateMapData(10, 10);
        map->SetLayer(ground, 0);
        map->SetLayer(map->CreateEntityLayer(), 1);
        auto spot = std::make_shared<TBuildingSpot>();
        spot->Init({0}, {1}, 1, 1);
        map->PlaceBuildingSpot(spot, 5, 5);
        auto desk = std::make_shared<TTileMapProductionDeviceItem>();
        desk->originOffsetCol = layout.originOffsetCol;
        desk->originOffsetRow = layout.originOffsetRow;
        desk->SetCellLayout(layout.cellLayout);
        desk->SetSeatCell(layout.seatCellCol, layout.seatCellRow);
        desk->SetSeatUsed(occupied, "");
        desk->spriteBaseName = layout.spriteBaseName;
        // The desk is added after the boxes in both placements, so its being drawn under them when
        // behind has to come from its position, not from the order of adding.
        map->AddItem(desk, place.col, place.row);
        const std::string where = sprites + (place.inFront ? " in front" : " behind");

        recording.Backend().calls.clear();
        map->Render(0, 0, -1, 0, 0, 800, 600, 0);
        const std::vector<TDrawCall> frame = recording.Backend().calls;
        const auto boxSprite = GetSpriteFromRegistry(
            std::dynamic_pointer_cast<TTileMapDecorationItem>(spot->decorationItems[0])
                ->spriteBaseName);
        ASSERT_TRUE(deskPack && deskPack->image && boxSprite) << where;
        // The cells of a desk are parts of one sheet, so comparing image pointers recognises the
        // desk whichever of its cells was drawn.
        const TImage* deskPicture = deskPack->image.get();
        const TImage* boxPicture = boxSprite->parent->image.get();
        // Starts inside out, so the first call sets all four sides and the rest widen the box.
        float left = 800, top = 600, right = 0, bottom = 0;
        for (const TDrawCall& call : frame) {
          // A placeholder block would record polygons, rectangles and lines, so a cell without its
          // picture fails here.
          ASSERT_EQ(call.kind, TDrawKind::ImagePart) << where;
          left = std::min(left, call.x - call.hx);
          top = std::min(top, call.y - call.hy);
          right = std::max(right, call.x - call.hx + call.width);
          bottom = std::max(bottom, call.y - call.hy + call.height);
        }

        int deskOverBoxes = 0, boxesOverDesk = 0;
        // Samples every third pixel and starts one step outside the box, so points that show
        // nothing are tested too.
        for (float py = top - 3; py < bottom + 3; py += 3) {
          for (float px = left - 3; px < right + 3; px += 3) {
            const std::vector<const TImage*> shown = PicturesAt(frame, px, py);
            const TImage* onTop = shown.empty() ? nullptr : shown.back();
            // Only points where both pictures are opaque tell which of them lies on top, so the
            // counters leave out the others.
            const bool both = std::find(shown.begin(), shown.end(), deskPicture) != shown.end() &&
                              std::find(shown.begin(), shown.end(), boxPicture) != shown.end();
            deskOverBoxes += both && onTop == deskPicture ? 1 : 0;
            boxesOverDesk += both && onTop == boxPicture ? 1 : 0;
            const TBuildingTileMap::TPick pick = map->PickDrawnAt(px, py, 0, 0);
            // A result naming both the desk and the spot, or another item, becomes "something
            // else", which never equals what was drawn and therefore fails.
            const char* picked = pick.item == desk && !pick.spot   ? "desk"
                                 : pick.spot == spot && !pick.item ? "spot"
                                 : !pick.item && !pick.spot        ? "nothing"
                                                                   : "something else";
            const char* drawn = onTop == deskPicture  ? "desk"
                                : onTop == boxPicture ? "spot"
                                                      : "nothing";
            ASSERT_STREQ(picked, drawn) << where << " at " << px << "," << py;
          }
        }
        // Requires at least one sampled point where the pictures really overlap in the expected
        // order. Without it, a placement where they never meet would pass while proving nothing
        // about front and back.
        EXPECT_GT(place.inFront ? deskOverBoxes : boxesOverDesk, 0) << where;
      }
    }
  }
}

}  // namespace

/*
 * Exercises what stands on a building map: items over several cells, walls and the door, devices
 * with a seat, units and floating texts. A layout string gives an item dummy children for its
 * further cells, and these enter and leave the map with it. A device item follows its bound
 * production device through worker events, which switch the seat and with it the cells' on or off
 * sprites. The drawing tests render into a recording and compare the recorded calls, whose
 * positions are worked out from the cells.
 */
#include "game/game.mapitems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/game.buildingmap.h"
#include "game/game.productiondevices.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

using TCells = std::vector<std::pair<int32_t, int32_t>>;

// The offsets are positions within the layout, not distances from the item's origin. Children keep
// the order in which they were made, so comparing the list also checks that the layout is read row
// by row.
TCells ChildOffsets(const TTileMapItem& item) {
  TCells cells;
  for (const TTileMapItemPtr& child : item.childItems) {
    cells.emplace_back(child->colOffset, child->rowOffset);
  }
  return cells;
}

TEST(TileMapItemTest, CellLayoutMakesADummyForEveryFurtherCell) {
  struct TCase {
    std::string layout;
    int32_t originCol, originRow;
    int32_t walkable;
    // One entry per cell, row by row, in the width of the first row; the item's own cell stays 0.
    // "XX\nX" gives 0, 1 for the first row and 1, 0 for the second, where the missing character
    // counts as unused.
    std::vector<int32_t> cellsUsed;
    TCells dummies;
  };
  const TCase cases[] = {
      // The top-left "X" is the item's own cell and blocks.
      {"XX\nX", 0, 0, 0, {0, 1, 1, 0}, {{1, 0}, {0, 1}}},
      // With an origin offset no cell is the item's own.
      {" X\nXX", 0, 1, 1, {0, 1, 1, 1}, {{1, 0}, {0, 1}, {1, 1}}},
      {"XX\nXX", 1, 1, 1, {1, 1, 1, 1}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      // Characters past the first row's width are left out.
      {"X\nXXX", 0, 0, 0, {0, 1}, {{0, 1}}},
  };
  for (const TCase& c : cases) {
    // Held by a shared pointer because a child's link to its parent is weak; it could not lead
    // back to an item on the stack.
    auto item = std::make_shared<TTileMapItem>();
    item->originOffsetCol = c.originCol;
    item->originOffsetRow = c.originRow;
    item->SetCellLayout(c.layout);
    EXPECT_EQ(item->walkable, c.walkable) << c.layout;
    EXPECT_EQ(item->cellsUsed, c.cellsUsed) << c.layout;
    EXPECT_EQ(ChildOffsets(*item), c.dummies) << c.layout;
    for (const TTileMapItemPtr& child : item->childItems) {
      EXPECT_EQ(std::dynamic_pointer_cast<TTileMapDummyItem>(child)->GetParentItem(), item);
    }
  }
}

TEST(TileMapItemTest, EmptyLayoutClearsChildrenAndKeepsSpans) {
  auto item = std::make_shared<TTileMapItem>();
  item->SetCellLayout("XX\nXX");
  // Holding the dummy keeps it alive after the layout is cleared. The last check can then tell
  // that its parent link was cut, since the item itself still exists.
  const TTileMapItemPtr old = item->childItems.front();
  item->SetCellLayout("");
  EXPECT_TRUE(item->childItems.empty());
  // No "X" blocks the item's own cell any more, so it is walkable again. The 2 x 2 span and its
  // four entries are left over from the former layout, so they do not tell whether children exist.
  EXPECT_EQ(item->walkable, 1);
  EXPECT_EQ(item->GetCellColSpan(), 2);
  EXPECT_EQ(item->cellsUsed.size(), 4u);
  EXPECT_EQ(old->parent.lock(), nullptr);
}

TEST(TileMapItemTest, CellTestWrapsColumnsAndStopsAtTheLayoutsEnd) {
  TTileMapItem item;
  EXPECT_EQ(item.IsCellUsed(0, 0), 0);  // no layout yet
  item.SetCellLayout("X \nXX");
  struct TCase {
    int32_t c, r, used;
  };
  // The expected values fit the index r * 2 + c % 2 into the entries {0, 0, 1, 1}. (2, 1) wraps to
  // index 2 and is used; (0, 5) gives 10, past the end. The remainder of a negative column stays
  // negative: (-1, 2) gives 4 - 1 = 3, which is used, and (-1, 0) gives -1, which is outside.
  for (const TCase t :
       {TCase{0, 1, 1}, TCase{1, 0, 0}, TCase{1, 1, 1}, TCase{2, 1, 1}, TCase{3, 0, 0},
        TCase{0, 5, 0}, TCase{-1, 1, 0}, TCase{-1, 2, 1}, TCase{-1, 0, 0}}) {
    EXPECT_EQ(item.IsCellUsed(t.c, t.r), t.used) << t.c << "," << t.r;
  }
}

TEST(TileMapItemTest, ChildItemsAreKeptOnceAndLeaveTheMapWithALayoutChange) {
  auto map = std::make_shared<TBuildingTileMap>();
  // The counts below are read from entity layer 1, so it has to be in place before the item is
  // added.
  map->SetLayer(map->CreateEntityLayer(), 1);
  auto item = std::make_shared<TTileMapItem>();
  item->SetCellLayout("XX");
  const TTileMapItemPtr dummy = item->childItems.front();
  // A child already in the list and a null pointer are both turned down with 0. For the index, 0
  // is a hit on the first child, and -1 means not found.
  EXPECT_EQ(item->AddChildItem(dummy), 0);
  EXPECT_EQ(item->AddChildItem(nullptr), 0);
  EXPECT_EQ(item->GetChildItemIndex(dummy), 0);
  EXPECT_EQ(item->GetChildItemIndex(nullptr), -1);

  map->AddItem(item, 2, 2);
  // The item and its one dummy are separate entities of the layer.
  EXPECT_EQ(map->GetEntityLayer(1)->entities.size(), 2u);
  item->SetCellLayout("X\nX");
  EXPECT_EQ(dummy->map.lock(), nullptr);
  EXPECT_EQ(item->HasChildItem(dummy), 0);
  // The new dummy is made but not placed: the item was placed with the old layout.
  EXPECT_EQ(map->GetEntityLayer(1)->entities.size(), 1u);
  // The layout change has already taken the dummy out, so there is nothing left to remove.
  EXPECT_EQ(item->RemoveChildItem(dummy), 0);
}

// The door's frame stands on the front edge of its cell: a person inside the doorway is drawn
// before it (behind the frame), one on the path outside after it; other walls keep their cell's
// depth.
TEST(TileMapItemTest, TheDoorIsOrderedByItsFrontEdge) {
  auto info = std::make_shared<TTileMapInfo>();
  auto door = std::make_shared<TTileMapWallItem>();
  door->wallType = TTileMapWallItem::WALL_DOOR_BOTTOM;
  auto wall = std::make_shared<TTileMapWallItem>();
  wall->wallType = TTileMapWallItem::WALL_BOTTOM;
  for (const auto& item : {door, wall}) {
    item->mapInfo = info;
  }
  door->AlignOnGrid(10, 14);
  wall->AlignOnGrid(11, 14);
  // The depth is x plus y on the grid of 40: column 11 gives 440 and row 14 gives 560.
  EXPECT_EQ(wall->GetRenderDepth(), 440 + 560);
  auto person = std::make_shared<TTileMapUnit>();
  person->mapInfo = info;
  // With x at 400 the person's x plus y is 960, 980 and 996, all short of the door's front edge at
  // 400 + 15 * 40 = 1000. A negative result sorts the first argument earlier. Rows 15 and 15.5
  // give 1000 and 1020, so from the edge onwards the person no longer comes first.
  for (const float row : {14.0f, 14.5f, 14.9f}) {
    person->SetPosition(400, row * 40);
    EXPECT_LT(TTileMap::_SortEntitiesByZ(person.get(), door.get()), 0) << row;
  }
  for (const float row : {15.0f, 15.5f}) {
    person->SetPosition(400, row * 40);
    EXPECT_GE(TTileMap::_SortEntitiesByZ(person.get(), door.get()), 0) << row;
  }
}

TEST(TileMapItemTest, WallsBlockExceptTheDoor) {
  for (int32_t type = 0; type <= 11; ++type) {
    TTileMapWallItem wall;
    wall.wallType = type;
    EXPECT_EQ(wall.IsWalkable(), type == TTileMapWallItem::WALL_DOOR_BOTTOM ? 1 : 0) << type;
  }
}

class DeviceItemTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override {
    // A bound desk keeps listeners registered for its device's events. They are taken off before
    // the framework is reset, and for a desk that was never bound the call is harmless.
    desk->UnsetProductionDevice();
    ResetFramework();
  }

  // Three cells: the desk's own (0, 0), a blocking one at (1, 0) and the seat at (0, 1). The tests
  // reach the last two as childItems[0] and childItems[1], so a change of the layout shifts those
  // indices.
  std::shared_ptr<TTileMapProductionDeviceItem> desk = [] {
    auto item = std::make_shared<TTileMapProductionDeviceItem>();
    item->SetCellLayout("XX\nX");
    item->SetSeatCell(0, 1);
    return item;
  }();
  std::shared_ptr<TProductionDevice> device = std::make_shared<TProductionDevice_Computer>();
};

TEST_F(DeviceItemTest, SeatIsWalkableOnlyWhileFreeOtherCellsNever) {
  const TTileMapItemPtr side = desk->childItems[0];  // (1, 0)
  const TTileMapItemPtr seat = desk->childItems[1];  // (0, 1)
  EXPECT_EQ(seat->IsWalkable(), 1);
  EXPECT_EQ(side->IsWalkable(), 0);
  desk->SetSeatUsed(1, "entitybase-1");
  EXPECT_EQ(seat->IsWalkable(), 0);
  EXPECT_EQ(desk->IsWalkableChild(std::make_shared<TTileMapDummyItem>()), 0);
  EXPECT_EQ(desk->IsWalkableChild(std::make_shared<TTileMapEntity>()), 0);
  // A plain item lets all its children be walked on.
  EXPECT_EQ(TTileMapItem().IsWalkableChild(seat), 1);
}

TEST_F(DeviceItemTest, SeatCellsAndSpriteNamesFollowOriginAndSeat) {
  desk->col = 4;
  desk->row = 6;
  // The seat's map cell is the desk's cell plus the seat's offset: 4 + 0 and 6 + 1.
  EXPECT_EQ(desk->GetSeatCol(), 4);
  EXPECT_EQ(desk->GetSeatRow(), 7);

  desk->spriteBaseName = "item_desk_computer_%ON%_down_2x1";
  desk->SetSeatUsed(1, "");
  EXPECT_EQ(desk->GetCellSpriteName(1, 0), "item_desk_computer_on_down_2x1_1x0");
  EXPECT_EQ(desk->GetCellSpriteName(0, 0), "item_desk_computer_on_down_2x1_0x0");

  TTileMapProductionDeviceItem miniature;
  miniature.spriteBaseName = "item_desk_miniature_%ON%_right_2x2";
  miniature.originOffsetCol = 1;
  miniature.originOffsetRow = 1;
  // The suffix counts from the origin, not from the layout's corner: cell (0, 1) less the origin
  // (1, 1) is -1x0. The placeholder in the name becomes "off" because this seat is free.
  EXPECT_EQ(miniature.GetCellSpriteName(0, 1), "item_desk_miniature_off_right_2x2_-1x0");
  miniature.spriteBaseName.clear();
  EXPECT_EQ(miniature.GetCellSpriteName(0, 1), "");
}

TEST_F(DeviceItemTest, BoundDeviceSwitchesTheSeatThroughItsWorkerEvents) {
  // The worker sits down before the desk is bound, so no event can tell the desk. Binding has to
  // read the device's present state itself.
  device->AssignWorker("entitybase-5");
  desk->SetProductionDevice(device);
  EXPECT_EQ(desk->IsSeatOccupied(), 1);
  EXPECT_EQ(desk->productionDeviceGUID, device->GetGUID());

  device->RemoveAssignedWorker("entitybase-5");
  EXPECT_EQ(desk->IsSeatOccupied(), 0);
  device->AssignWorker("entitybase-6");
  EXPECT_EQ(desk->IsSeatOccupied(), 1);

  // Events of another device do not reach it.
  auto other = std::make_shared<TProductionDevice_Computer>();
  other->AssignWorker("entitybase-7");
  other->RemoveAssignedWorker("entitybase-7");
  EXPECT_EQ(desk->IsSeatOccupied(), 1);

  // Binding again does not register twice; unbinding keeps the seat flag.
  const int listeners = EventManager->GetRegisteredListenersCount();
  desk->SetProductionDevice(device);
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), listeners);
  desk->UnsetProductionDevice();
  desk->UnsetProductionDevice();
  EXPECT_EQ(desk->productionDeviceGUID, "");
  // A binding holds two listeners, and the second unbinding takes off no more than the first did.
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), listeners - 2);
  // Once unbound, the desk no longer hears of the worker leaving, and the seat stays marked as
  // occupied.
  device->RemoveAssignedWorker("entitybase-6");
  EXPECT_EQ(desk->IsSeatOccupied(), 1);

  // A worker event without a GUID still switches the seat.
  desk->onRemoveAssignedWorker(TEventSimple::Create("x"));
  EXPECT_EQ(desk->IsSeatOccupied(), 0);
  desk->SetProductionDevice(nullptr);
  EXPECT_EQ(desk->productionDeviceGUID, "");
}

TEST(TileMapUnitTest, StandsStillWithoutARoute) {
  TTileMapUnit unit;
  EXPECT_EQ(unit.GetWidth(), 40);
  unit.SetVelocity(50, 50);
  unit.Update();
  EXPECT_EQ(unit.GetX(), 0);
  // Without a route the update sets the velocity back to 0, so a speed given from outside does not
  // carry the unit away.
  EXPECT_EQ(unit.velocity->x, 0);
}

TEST(TileMapEventEffectTest, StandsThenRisesFasterAndFades) {
  TDeltaTimer::ResetForTests();
  TTileMapEventEffect effect;
  EXPECT_EQ(effect.lifeTime, 40);
  EXPECT_EQ(effect.velocity->y, -8);
  // Counted in updates: the text keeps its place and full alpha for three of them before it starts
  // to rise.
  effect.stayTime = 3;
  for (int i = 0; i < 3; ++i) {
    effect.Update();
    EXPECT_EQ(effect.GetY(), 0);
    EXPECT_EQ(effect.GetAlphaNow(), 1.0f);
  }
  EXPECT_EQ(effect.stayTime, 0);
  effect.Update();
  EXPECT_LT(effect.GetY(), 0);
  // Each rising update multiplies the speed by 1.1: -8 becomes -8.8, then -9.68.
  EXPECT_FLOAT_EQ(effect.velocity->y, -8.8f);
  effect.Update();
  EXPECT_FLOAT_EQ(effect.velocity->y, -9.68f);
  // Standing takes nothing off the life time. Five updates have run, but only the two rising ones
  // count: 40 - 2 = 38.
  EXPECT_EQ(effect.lifeTime, 38);

  effect.lifeTime = 20;
  // The fade is not linear: with half of the 40 updates left, the alpha is already below a tenth.
  EXPECT_FLOAT_EQ(effect.GetAlphaNow(), 0.09375f);
  effect.lifeTime = 0;
  EXPECT_EQ(effect.GetAlphaNow(), 0.0f);
}

// A spent text leaves its owner at once, and a sibling behind it is still updated in the same
// pass; nothing keeps rising after its time.
TEST(TileMapEventEffectTest, SpentTextsLeaveTheirOwner) {
  TDeltaTimer::ResetForTests();
  auto owner = std::make_shared<TTileMapEntity>();
  auto first = std::make_shared<TTileMapEventEffect>();
  auto second = std::make_shared<TTileMapEventEffect>();
  // With one update left, this text is removed while the owner is still going through its
  // children. The sibling must lose exactly one update in that pass, neither skipped nor updated
  // twice.
  first->lifeTime = 1;
  owner->AddChild(first);
  owner->AddChild(second);
  owner->Update();
  EXPECT_FALSE(owner->HasChild(first));
  ASSERT_TRUE(owner->HasChild(second));
  EXPECT_EQ(second->lifeTime, TTileMapEventEffect::startLifeTime - 1);
  for (int i = 0; i < TTileMapEventEffect::startLifeTime; ++i) {
    owner->Update();
  }
  EXPECT_TRUE(owner->childEntities.empty());
}

// Drawing: without registry sprites every cell shows the placeholder block, which makes the
// cells, the passes and their drawing states visible in the recording.
class MapItemDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    auto context = Graphics(800, 600);
    ASSERT_NE(context, nullptr);
    map->SetLayer(map->CreateEntityLayer(), 1);
    // The base state for the blend values expected of plain draws, and the one that the glow tests
    // expect to find restored.
    SetBlend(ALPHABLEND);
  }
  void TearDown() override { ResetFramework(); }

  // A registry sprite of its own 10 x 30 picture.
  const TImage* AddSprite(const std::string& name) {
    const TImagePtr image = CreateImage(10, 30);
    GetRegistry()->Set(name, std::make_shared<TSprite>()->InitFromImage(image, name));
    images.push_back(image);
    return image.get();
  }
  // The sprites drawn: the picture, its left-bottom corner, blend and colour.
  struct TSpriteDraw {
    const TImage* image;
    float x, y;
    int blend, g;
    bool operator==(const TSpriteDraw&) const = default;
  };
  std::vector<TSpriteDraw> SpriteDraws() {
    std::vector<TSpriteDraw> draws;
    for (const TDrawCall& call : recording.Backend().calls) {
      if (call.kind == TDrawKind::ImagePart) {
        EXPECT_EQ(call.hy, 30);  // aligned at the picture's bottom
        // The horizontal handle is taken off to get the left edge. y stays as it is, because a
        // handle of 30 on a picture 30 high makes it the bottom edge.
        draws.push_back({call.image, call.x - call.hx, call.y, call.state.blend, call.state.g});
      }
    }
    return draws;
  }
  // Keeps the pictures alive, since AddSprite returns raw pointers that the tests compare by
  // identity. The coverage test also writes its pixels through the last entry.
  std::vector<TImagePtr> images;

  // The tops of the placeholder blocks drawn: the block's cell screen point, its height and the
  // blend mode it was drawn in.
  struct TBlock {
    float x, y, height;
    int blend;
    bool operator==(const TBlock&) const = default;
  };
  std::vector<TBlock> Blocks() {
    std::vector<TBlock> blocks;
    for (const TDrawCall& call : recording.Backend().calls) {
      if (call.kind == TDrawKind::Rect) {
        // A block's bottom lies 20 below its cell's screen point, whatever its height. One of
        // height 15 on a cell at y 20 starts at y 25, and 25 + 15 - 20 leads back to 20.
        blocks.push_back({call.x, call.y + call.height - 20, call.height, call.state.blend});
      }
    }
    return blocks;
  }
  void Render() {
    // The recording goes on growing, so it is emptied first and holds the calls of this one pass.
    recording.Backend().calls.clear();
    map->Render(0, 0, -1, 0, 0, 800, 600, 0);
  }

  // As a member it is built before SetUp runs, so it is in place when the graphics are opened
  // there.
  TRecordingGraphics recording;
  TBuildingTileMapPtr map = std::make_shared<TBuildingTileMap>();
};

TEST_F(MapItemDrawTest, DeviceDrawsItsCellsButNotTheSeat) {
  auto desk = std::make_shared<TTileMapProductionDeviceItem>();
  desk->SetCellLayout("XX\nX");
  // The seat falls on map cell (1, 1). It belongs to the layout but is left undrawn, so three
  // cells give two blocks.
  desk->SetSeatCell(0, 1);
  map->AddItem(desk, 1, 0);
  Render();
  // Own cell (1, 0) at screen (40, 20), block 15; cell (2, 0) at (80, 40), block 10.
  EXPECT_EQ(Blocks(), (std::vector<TBlock>{{40, 20, 15, ALPHABLEND}, {80, 40, 10, ALPHABLEND}}));
}

TEST_F(MapItemDrawTest, SelectedAndHoveredDeviceGlowsOnEveryCell) {
  TFakeClock clock;
  auto desk = std::make_shared<TTileMapProductionDeviceItem>();
  desk->SetCellLayout("XX");
  map->AddItem(desk, 0, 0);
  SetAlpha(1.0f);
  desk->SetSelected(1);
  desk->SetHighlighted(1);
  Render();
  const std::vector<TBlock> blocks = Blocks();
  // Per cell: plain, glow, pulse.
  ASSERT_EQ(blocks.size(), 6u);
  // All passes of one cell come before the next cell's: blocks 0 to 2 belong to the first and 3 to
  // 5 to the second.
  for (size_t cell = 0; cell < 2; ++cell) {
    EXPECT_EQ(blocks[cell * 3].blend, ALPHABLEND);
    EXPECT_EQ(blocks[cell * 3 + 1].blend, LIGHTBLEND);
    EXPECT_EQ(blocks[cell * 3 + 2].blend, LIGHTBLEND);
  }
  // The glow in a warm white at 0.7 of the alpha (the block's edge line shows the colour as
  // set); afterwards colour, alpha and blend restored.
  const auto& calls = recording.Backend().calls;
  const auto glow = std::find_if(calls.begin(), calls.end(), [](const TDrawCall& c) {
    return c.state.blend == LIGHTBLEND && c.kind == TDrawKind::Line;
  });
  ASSERT_NE(glow, calls.end());
  EXPECT_EQ(glow->state.g, 240);
  EXPECT_FLOAT_EQ(glow->state.alpha, 0.7f);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_EQ(GetAlpha(), 1.0f);
}

TEST_F(MapItemDrawTest, WallsWithoutASpriteShowTheBlock) {
  for (const int32_t type : {0, 9}) {
    auto wall = std::make_shared<TTileMapWallItem>();
    wall->wallType = type;
    // Separate cells, so that the two blocks can be told apart by position.
    map->AddItem(wall, type == 0 ? 0 : 1, 0);
  }
  Render();
  EXPECT_EQ(Blocks(), (std::vector<TBlock>{{0, 0, 15, ALPHABLEND}, {40, 20, 15, ALPHABLEND}}));
}

TEST_F(MapItemDrawTest, DeviceCellsShowTheOnOrOffSpriteOfTheSeat) {
  const TImage* offOwn = AddSprite("item_desk_computer_off_down_2x1_0x0");
  const TImage* offSide = AddSprite("item_desk_computer_off_down_2x1_1x0");
  const TImage* onOwn = AddSprite("item_desk_computer_on_down_2x1_0x0");
  const TImage* onSide = AddSprite("item_desk_computer_on_down_2x1_1x0");
  auto desk = std::make_shared<TTileMapProductionDeviceItem>();
  desk->spriteBaseName = "item_desk_computer_%ON%_down_2x1";
  desk->SetCellLayout("XX\nX");
  desk->SetSeatCell(0, 1);
  auto device = std::make_shared<TProductionDevice_Computer>();
  desk->SetProductionDevice(device);
  map->AddItem(desk, 1, 0);

  // Own cell (1, 0) at screen (40, 20), its neighbour at (80, 40); 1 right and 42 down.
  Render();
  EXPECT_EQ(SpriteDraws(), (std::vector<TSpriteDraw>{{offOwn, 41, 62, ALPHABLEND, 255},
                                                     {offSide, 81, 82, ALPHABLEND, 255}}));
  // Nothing is called on the desk here. The device's worker event alone occupies the seat, and the
  // next pass picks the other pair of sprites.
  device->AssignWorker("entitybase-1");
  Render();
  EXPECT_EQ(SpriteDraws(), (std::vector<TSpriteDraw>{{onOwn, 41, 62, ALPHABLEND, 255},
                                                     {onSide, 81, 82, ALPHABLEND, 255}}));
  EXPECT_TRUE(Blocks().empty());
  // This fixture's TearDown knows nothing of the desk, so the test takes off the listeners itself.
  desk->UnsetProductionDevice();
}

// A map sprite shows at a point exactly where its drawing puts an opaque pixel: not outside
// its picture and not through a transparent pixel.
TEST_F(MapItemDrawTest, ASpriteCoversThePointsItsDrawingMakesOpaque) {
  const TImage* picture = AddSprite("picture");
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 10; ++x) {
      // The top byte is the alpha. One pixel inside and the whole bottom row get 0x40, which must
      // already count as transparent, while the rest is fully opaque.
      const bool hole = (x == 3 && y == 4) || y == 29;
      images.back()->frames[0]->WritePixel(x, y, hole ? 0x40FFFFFFu : 0xFF808080u);
    }
  }
  recording.Backend().calls.clear();
  // Drawn once to learn where the picture ends up. The expected cover is then measured from the
  // recorded position instead of repeating the drawing's offsets here.
  ASSERT_TRUE(DrawMapSprite("picture", 50, 100));
  const auto draws = SpriteDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].image, picture);
  const float left = draws[0].x;
  const float top = draws[0].y - 30;
  // The scan goes two pixels beyond the picture on each side, so an edge that is off by one shows
  // up.
  for (int y = -2; y < 32; ++y) {
    for (int x = -2; x < 12; ++x) {
      const bool inside = x >= 0 && x < 10 && y >= 0 && y < 29;
      const bool expected = inside && !(x == 3 && y == 4);
      // Half a pixel more aims at the pixel's centre, away from the borders where rounding would
      // decide.
      const auto px = left + static_cast<float>(x) + 0.5f;
      const auto py = top + static_cast<float>(y) + 0.5f;
      EXPECT_EQ(MapSpriteCovers("picture", 50, 100, px, py), expected) << x << "," << y;
    }
  }
  // The point lies inside the picture tested above, but a name without a sprite covers nothing.
  EXPECT_FALSE(MapSpriteCovers("missing", 50, 100, left + 5, top + 5));
}

TEST_F(MapItemDrawTest, DecorationGlowsWhenSelectedAndPulsesWhenHovered) {
  TFakeClock clock;
  Time::ResetForTests();
  Time::SetTimeGone(450);  // sin(450 ms * 0.2 degrees) = 1
  const TImage* boxes = AddSprite("item_item_boxes1_left_1x1");
  const auto decoration = map->PlaceDecoration(2, 0, 0, 0);
  const auto missing = map->PlaceDecoration(1, 1, 0, 0);  // no "item_item_bin_left_1x1"
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  decoration->SetSelected(1);
  decoration->SetHighlighted(1);
  Render();
  EXPECT_EQ(SpriteDraws(), (std::vector<TSpriteDraw>{{boxes, 1, 42, ALPHABLEND, 255},
                                                     {boxes, 1, 42, LIGHTBLEND, 240},
                                                     {boxes, 1, 42, LIGHTBLEND, 255}}));
  const auto& calls = recording.Backend().calls;
  // A decoration glows at 0.9 of the alpha, stronger than the 0.7 of a device's cells. Index 0 is
  // the plain draw, which comes first.
  EXPECT_FLOAT_EQ(calls[1].state.alpha, 0.9f);
  EXPECT_FLOAT_EQ(calls[2].state.alpha, 0.9f);  // 0.7 + 0.2
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_EQ(GetAlpha(), 1.0f);
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(g, 255);
  // The bin has no sprite: the placeholder block, drawn once.
  EXPECT_EQ(Blocks(), (std::vector<TBlock>{{40, 20, 15, ALPHABLEND}}));
  EXPECT_NE(missing, nullptr);
}

TEST_F(MapItemDrawTest, WallsAndTheDoorStandOnTheirCells) {
  const TImage* left = AddSprite("tile_wall_left");
  const TImage* door = AddSprite("tile_door_up_1x1");
  auto wall = std::make_shared<TTileMapWallItem>();
  wall->wallType = TTileMapWallItem::WALL_LEFT;
  auto exit = std::make_shared<TTileMapWallItem>();
  exit->wallType = TTileMapWallItem::WALL_DOOR_BOTTOM;
  map->AddItem(wall, 0, 0);
  map->AddItem(exit, 1, 0);
  Render();
  // Walls and the door have offsets of their own, unlike the 1 and 42 of devices. The wall on (0,
  // 0) ends 40 below its cell's point; the door on (1, 0), whose point is (40, 20), ends 51 below
  // it at 71.
  EXPECT_EQ(SpriteDraws(), (std::vector<TSpriteDraw>{{left, 0, 40, ALPHABLEND, 255},
                                                     {door, 40, 71, ALPHABLEND, 255}}));
}

TEST_F(MapItemDrawTest, FloatingTextIsDrawnAboveItsPointWithTheFadingAlpha) {
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(sans)) {
    GTEST_SKIP() << "fonts-dejavu-core not installed";
  }
  // The font manager is shared, so it is emptied before the test's own "default" font goes in, and
  // again at the end so that later tests do not find it.
  TBitmapFontManager::ResetInstance();
  GetBitmapFontManager()->Add("default", sans, 12, 0);
  TTileMapEventEffect effect;
  effect.value = "+12";
  effect.SetPosition(100, 200);
  effect.lifeTime = 20;
  SetAlpha(0.5f);
  recording.Backend().calls.clear();
  effect.Render(10, 0, nullptr);
  const auto& calls = recording.Backend().calls;
  ASSERT_FALSE(calls.empty());
  for (const TDrawCall& call : calls) {
    // The fading alpha replaces the 0.5 set before and is not multiplied with it.
    EXPECT_FLOAT_EQ(call.state.alpha, 0.09375f);
    // Inside the 80 x 50 block above the point, at its bottom.
    EXPECT_GE(call.x - call.hx, 110);
    EXPECT_LE(call.x - call.hx + call.width, 190);
    EXPECT_GE(call.y - call.hy, 150);
    EXPECT_LE(call.y - call.hy + call.height, 200);
  }
  // Rendering leaves the alpha at 1 and does not bring back the 0.5, so a caller that needs
  // another value has to set it again.
  EXPECT_EQ(GetAlpha(), 1.0f);
  TBitmapFontManager::ResetInstance();
}

}  // namespace

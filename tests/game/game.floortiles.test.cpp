/*
 * Checks what floor tiles, a tile layer and the demo entities draw, by reading the calls a
 * recording graphics backend keeps, and how the camera moves. The fixture opens an 800 x 600
 * context, sets a known colour and clears the recorded calls, so its tests see only their own
 * drawing. Tiles are built by hand without a map, except in the layer test. Sprites are looked up
 * in the global registry, which the sprite test resets at both ends.
 */
#include "game/game.floortiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game.buildingmap.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.registry.h"
#include "support/test.support.h"

namespace {

class FloorTileDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto context = Graphics(800, 600);
    ASSERT_NE(context, nullptr);
    // A colour unlike the tiles' own greys: it shows both that a tile puts the old colour back and
    // which kind fills with the current one.
    SetColor(10, 20, 30);
    recording.Backend().calls.clear();
  }
  const std::vector<TDrawCall>& Calls() { return recording.Backend().calls; }

  std::shared_ptr<TGameTileMapTile> Tile(int32_t kind, int32_t col, int32_t row, int32_t walkable) {
    auto tile = std::make_shared<TGameTileMapTile>();
    tile->tileTypeID = kind;
    tile->col = col;
    tile->row = row;
    tile->walkable = walkable;
    // All expected corner points follow from this cell size of 80 x 40.
    tile->SetSize(80, 40);
    return tile;
  }

  // As a member it exists before SetUp runs, so the context opened there already draws to the
  // recording backend.
  TRecordingGraphics recording;
};

TEST_F(FloorTileDrawTest, PlainTilesAreCheckeredDiamondsWithAnOutline) {
  struct TCase {
    int32_t kind, col, row, walkable;
    int r, g, b;
  };
  // One row further the grey changes from 80 to 90. A blocked cell adds 40 to the red part alone:
  // 80 becomes 120 and 90 becomes 130.
  const TCase cases[] = {
      {0, 3, 4, 1, 80, 80, 80},  {0, 3, 5, 1, 90, 90, 90}, {0, 3, 4, 0, 120, 80, 80},
      {0, 3, 5, 0, 130, 90, 90}, {7, 3, 4, 1, 10, 20, 30},  // the current colour
  };
  for (const TCase& c : cases) {
    recording.Backend().calls.clear();
    Tile(c.kind, c.col, c.row, c.walkable)->Render(100, 50, nullptr);
    // One filled diamond, then four outline lines.
    ASSERT_EQ(Calls().size(), 5u);
    const TDrawCall& fill = Calls()[0];
    // Corners in the order left, top, right, bottom. For a cell at (100, 50) the left one is (100,
    // 50 + 20) and the bottom one (100 + 40, 50 + 40).
    EXPECT_EQ(fill.points, (std::vector<float>{100, 70, 140, 50, 180, 70, 140, 90}));
    EXPECT_EQ((std::vector<int>{fill.state.r, fill.state.g, fill.state.b}),
              (std::vector<int>{c.r, c.g, c.b}))
        << c.kind << " " << c.col << "," << c.row << " " << c.walkable;
    for (size_t i = 1; i < 5; ++i) {
      EXPECT_EQ(Calls()[i].kind, TDrawKind::Line);
      EXPECT_EQ(Calls()[i].state.r, 40);
    }
    int r = 0, g = 0, b = 0;
    GetColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
  }
}

TEST_F(FloorTileDrawTest, FloorGrassAndPathAreSpritesStandingOnTheCell) {
  // Sprites left by another test would hide the fallback checked at the end, where kind 3 must
  // find none.
  TRegistry::ResetInstance();
  struct TCase {
    int32_t kind;
    const char* sprite;
    float bottom;
  };
  // The cell drawn at y 50 ends at 50 + 40 = 90, where the floor picture ends too; the other three
  // reach 11 pixels lower, to 101.
  const TCase cases[] = {{1, "tile_floor_1x1", 90},
                         {2, "tile_grass_1x1", 101},
                         {6, "tile_grass_1x1_5", 101},
                         {15, "tile_path_up_1x1", 101}};
  for (const TCase& c : cases) {
    const TImagePtr image = CreateImage(80, 60);
    GetRegistry()->Set(c.sprite, std::make_shared<TSprite>()->InitFromImage(image, c.sprite));
    recording.Backend().calls.clear();
    Tile(c.kind, 0, 0, 0)->Render(100, 50, nullptr);
    ASSERT_EQ(Calls().size(), 1u) << c.sprite;
    EXPECT_EQ(Calls()[0].image, image.get());
    EXPECT_EQ(Calls()[0].x - Calls()[0].hx, 100);
    // y less the handle is the picture's top edge, and 60 is the picture's height.
    EXPECT_EQ(Calls()[0].y - Calls()[0].hy + 60, c.bottom) << c.sprite;
  }
  // A kind whose sprite is missing falls back to the diamond.
  recording.Backend().calls.clear();
  Tile(3, 0, 0, 1)->Render(100, 50, nullptr);
  EXPECT_EQ(Calls().size(), 5u);
  TRegistry::ResetInstance();
}

TEST_F(FloorTileDrawTest, SelectionPulsesWhiteAndHoverIsGreen) {
  TFakeClock clock(360);  // sin(360 ms * 0.25 degrees) = 1
  const auto tile = Tile(0, 0, 0, 1);
  tile->selected = 1;
  tile->highlighted = 1;
  tile->Render(0, 0, nullptr);
  // Five calls for the plain diamond, then the selection, then the hover on top.
  ASSERT_EQ(Calls().size(), 7u);
  const TDrawCall& selection = Calls()[5];
  const TDrawCall& hover = Calls()[6];
  EXPECT_EQ(selection.kind, TDrawKind::Poly);
  EXPECT_EQ(selection.state.g, 255);
  EXPECT_FLOAT_EQ(selection.state.alpha, 0.65f);
  EXPECT_EQ(hover.state.r, 0);
  EXPECT_EQ(hover.state.g, 255);
  EXPECT_FLOAT_EQ(hover.state.alpha, 0.4f);
  EXPECT_EQ(GetAlpha(), 1.0f);
}

TEST_F(FloorTileDrawTest, ATileLayerDrawsEveryCellAtItsScreenPoint) {
  auto map = std::make_shared<TBuildingTileMap>();
  auto ground = map->CreateTileLayer();
  ground->cols = ground->rows = 2;
  ground->mapData = map->CreateMapData(2, 2);
  // Only cell (1, 0) gets a tile, so five calls in total mean one diamond and nothing for the rest
  // of the layer.
  ground->mapData->SetTile(Tile(0, 1, 0, 1), 1, 0);
  map->SetLayer(ground, 0);
  map->Render(-600, -150, -1, 0, 0, 800, 600, 0);
  ASSERT_EQ(Calls().size(), 5u);
  // Entry 0 is the x of the left corner and entry 3 the y of the top corner, which together are
  // the cell's own screen point.
  EXPECT_EQ(Calls()[0].points[0], 640);  // (1 - 0) * 40 + 600
  EXPECT_EQ(Calls()[0].points[3], 170);  // (1 + 0) * 20 + 150
}

TEST(CameraTest, WithoutATargetItOnlyStopsAndMovesByItsVelocity) {
  TDeltaTimer::ResetForTests();
  TCamera camera;
  // Nothing bounds the view offset.
  camera.SetPosition(-600, -150);
  camera.SetVelocity(30, 0);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetX(), -600 + 30 * GetDeltaTimer().GetDelta());
  // Without a target, Reset leaves the position alone and only clears the velocity.
  camera.SetPosition(-100000, 100000);
  camera.Reset();
  EXPECT_EQ(camera.GetX(), -100000);
  EXPECT_EQ(camera.velocity->x, 0);
}

TEST(CameraTest, FollowsItsTargetsWholeXAndVerticalCentre) {
  TDeltaTimer::ResetForTests();
  auto target = std::make_shared<TEntity>();
  // The vertical centre is 50 + 20 / 2 = 60; with a camera 40 high the view starts at 60 - 20 =
  // 40. Update drops the fraction of x, 100.7 to 100, while Reset takes over the target's position
  // unchanged.
  target->area->Init(100.7f, 50, 10, 20);
  TCamera camera;
  camera.SetSize(0, 40);
  camera.target = target;
  camera.Update();
  EXPECT_EQ(camera.GetX(), 100);
  EXPECT_EQ(camera.GetY(), 40);
  camera.Reset();
  EXPECT_FLOAT_EQ(camera.GetX(), 100.7f);
  EXPECT_EQ(camera.GetY(), 50);
}

TEST(DemoEntityTest, UnitAlignsOnlyWithItsOwnMapInfoAndDrawsADot) {
  ResetMersenneTwister();
  auto parent = std::make_shared<TTileMapEntity>();
  parent->mapInfo = std::make_shared<TTileMapInfo>();
  auto unit = std::make_shared<TTileMapEntityDemoUnit>();
  EXPECT_GE(unit->color->r, 150);
  EXPECT_LE(unit->color->r, 160);
  unit->SetParent(parent);
  // The parent's map info does not count: the unit has none of its own yet, so nothing is aligned.
  EXPECT_EQ(unit->AlignOnGrid(2, 3), 0);
  unit->SetParent(nullptr);
  unit->mapInfo = parent->mapInfo;
  EXPECT_EQ(unit->AlignOnGrid(2, 3), 1);
  // Column 2 and row 3 at 40 pixels each give 80 and 120.
  EXPECT_EQ(unit->GetX(), 80);
  EXPECT_EQ(unit->GetY(), 120);

  TRecordingGraphics recording;
  auto context = Graphics(800, 600);
  ASSERT_NE(context, nullptr);
  // The offset cancels the unit's position, so the dot's numbers are relative to the cell: 32 + 8
  // = 40 and 12 + 8 = 20 put its middle at the centre of an 80 x 40 cell.
  unit->Render(-80, -120, nullptr);
  ASSERT_EQ(recording.Backend().calls.size(), 1u);
  const TDrawCall& dot = recording.Backend().calls[0];
  EXPECT_EQ(dot.kind, TDrawKind::Oval);
  EXPECT_EQ((std::vector<float>{dot.x, dot.y, dot.width, dot.height}),
            (std::vector<float>{32, 12, 16, 16}));
  EXPECT_EQ(dot.state.r, unit->color->r);
}

TEST(DemoEntityTest, BlocksAreOfOneOfFiveHeightsAndDrawNothing) {
  ResetRand();
  for (int i = 0; i < 20; ++i) {
    TTileMapEntityDemoBlock block;
    EXPECT_EQ(block.GetWidth(), 80);
    const auto h = static_cast<int>(block.GetHeight());
    EXPECT_TRUE(h == 50 || h == 60 || h == 70 || h == 80 || h == 90) << h;
    EXPECT_GE(block.color->b, 150);
  }
  TRecordingGraphics recording;
  auto context = Graphics(800, 600);
  ASSERT_NE(context, nullptr);
  // The block must leave this colour as it is, even though it has one of its own.
  SetColor(1, 2, 3);
  TTileMapEntityDemoBlock().Render(0, 0, nullptr);
  EXPECT_TRUE(recording.Backend().calls.empty());
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(r, 1);
}

}  // namespace

/*
 * Tests the tile map's layers, text layouts, route queries, drawing, updates and depth comparison.
 * For drawing, a special map creates tiles and entities that draw rectangles carrying a pass
 * number and a mark, and a recording graphics backend collects them, so an expected picture is a
 * plain list of numbers. The fixture puts a 4 x 4 ground layer at index 0, nothing at index 1 and
 * an entity layer at index 2. Recorded calls and logged updates pile up until a test clears them,
 * so a count covers what happened since the last clear.
 */
#include "game/game.tilemap.base.map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.graphicsmanager.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

using TCells = std::vector<std::pair<int32_t, int32_t>>;

// What the drawing test objects draw: one rectangle at their screen point, its width telling
// the pass and its height the object.
constexpr float kTilePass = 1, kGroundPass = 2, kShadowPass = 3, kBodyPass = 4;

class TMarkedTile : public TTileMapTile {
 public:
  int Render(float x, float y, const TVec2DPtr& /*alignment*/) override {
    DrawRect(x + GetScreenX(), y + GetScreenY(), kTilePass, static_cast<float>(tileTypeID));
    return 0;
  }
};

// The mark identifies the entity both in the recorded rectangles and in the update log. The log is
// borrowed: its owner must keep it alive while the entity may still be updated, and null turns
// logging off.
class TMarkedEntity : public TTileMapEntity {
 public:
  explicit TMarkedEntity(int mark, std::vector<int>* updates = nullptr)
      : _mark(static_cast<float>(mark)), _updates(updates) {}

  int RenderGround(float x, float y, const TVec2DPtr& /*alignment*/) override {
    return Mark(x, y, kGroundPass);
  }
  int RenderShadow(float x, float y, const TVec2DPtr& /*alignment*/) override {
    return Mark(x, y, kShadowPass);
  }
  int Render(float x, float y, const TVec2DPtr& /*alignment*/) override {
    return Mark(x, y, kBodyPass);
  }
  int Update() override {
    if (_updates) {
      _updates->push_back(static_cast<int>(_mark));
    }
    return TTileMapEntity::Update();
  }

 private:
  int Mark(float x, float y, float pass) {
    DrawRect(x + GetScreenX(), y + GetScreenY(), pass, _mark);
    return 0;
  }
  float _mark;
  std::vector<int>* _updates;
};

class TMarkingMap : public TTileMap {
 public:
  int walkabilityReports = 0;
  std::vector<std::string> hooks;

  int onWalkabilityChanged() override {
    ++walkabilityReports;
    return 0;
  }
  int BeforeRenderLayer(const TTileMapLayerPtr& layer) override {
    hooks.push_back("before " + layer->name);
    return 0;
  }
  int AfterRenderLayer(const TTileMapLayerPtr& layer) override {
    hooks.push_back("after " + layer->name);
    return 0;
  }
  // Loading a layout builds its tiles through this method, which is how marked tiles get into the
  // ground layer. The requested type is kept because the tile draws it as its height.
  TTileMapTilePtr CreateTile(int32_t tileType) override {
    auto tile = std::make_shared<TMarkedTile>();
    tile->tileTypeID = tileType;
    return tile;
  }
};

TCells Cells(const TTileMapAStarPathFinderStepListPtr& path) {
  TCells cells;
  if (path) {
    for (const auto& step : *path) {
      cells.emplace_back(step->x, step->y);
    }
  }
  return cells;
}

// Blocked cells of a layer as "#", the rest as ".", rows joined by "|".
std::string Walkability(const TTileMap& map, const TTileMapTileLayerPtr& layer) {
  // Goes through the map's own saving, so it shows cells as the map reports them; a cell without a
  // tile therefore comes out as blocked.
  std::string text = map.SaveLayerLayoutToString(layer);
  for (char& c : text) {
    if (c == '\n') {
      c = '|';
    }
  }
  return text;
}

TEST(TileMapLayers, ByIndexKindAndName) {
  TTileMap map;
  EXPECT_EQ(map.mapInfo->tileWidth, 40);
  EXPECT_TRUE(map.layers.empty());
  auto ground = map.CreateTileLayer();
  ground->name = "ground";
  auto items = map.CreateEntityLayer();
  items->name = "items";
  EXPECT_TRUE(map.layers.empty());  // created, not added

  EXPECT_EQ(map.SetLayer(ground, 0), 1);
  EXPECT_EQ(map.SetLayer(items, 1), 1);
  EXPECT_EQ(map.GetLayer(0)->name, "ground");
  EXPECT_EQ(map.GetLayer(1)->name, "items");
  EXPECT_EQ(map.GetTileLayer(0), ground);
  EXPECT_EQ(map.GetEntityLayer(1), items);
  EXPECT_EQ(map.GetTileLayer(1), nullptr);
  EXPECT_EQ(map.GetEntityLayer(0), nullptr);
  EXPECT_EQ(map.GetLayer(7), nullptr);
  EXPECT_EQ(map.GetLayer(-1), nullptr);

  // A negative index is refused with 0 and leaves the list alone, whereas an index past the end
  // grows it: index 5 on a list of two gives six entries, with null at 2, 3 and 4. Code that walks
  // the layers must expect null entries.
  EXPECT_EQ(map.SetLayer(items, -1), 0);
  EXPECT_EQ(map.layers.size(), 2u);
  EXPECT_EQ(map.SetLayer(items, 5), 1);
  ASSERT_EQ(map.layers.size(), 6u);
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(map.layers[static_cast<size_t>(i)], nullptr);
  }
  EXPECT_EQ(map.SetLayer(nullptr, 1), 1);
  EXPECT_EQ(map.GetLayer(1), nullptr);

  map.SetTileSize(64);
  EXPECT_EQ(map.mapInfo->tileWidth, 64);
  EXPECT_EQ(map.mapInfo->tileHeight, 64);
}

TEST(TileMapLayers, EntityMembershipIsUnique) {
  TTileMapEntityLayer layer;
  auto a = std::make_shared<TTileMapEntity>();
  auto b = std::make_shared<TTileMapEntity>();
  EXPECT_EQ(layer.AddEntity(a), 1);
  EXPECT_EQ(layer.AddEntity(b), 1);
  EXPECT_EQ(layer.AddEntity(a), 0);
  EXPECT_EQ(layer.AddEntity(nullptr), 0);
  EXPECT_EQ(layer.entities, (std::vector<TTileMapEntityPtr>{a, b}));
  // The list used for drawing is the member list itself, not a copy, so sorting it to draw also
  // changes the order in which the entities are updated.
  EXPECT_EQ(&layer.GetRenderEntities(), &layer.entities);
  EXPECT_EQ(layer.RemoveEntity(a), 1);
  EXPECT_EQ(layer.RemoveEntity(a), 0);
  EXPECT_EQ(layer.entities, (std::vector<TTileMapEntityPtr>{b}));
}

TEST(TileMapLayout, LoadingReadsUpperCaseXAsBlocked) {
  // The first line sets the columns and the number of lines the rows. In "xX." only the capital X
  // blocks, giving ".#.". In "X.\r\n..\r\n.." the first line counts three characters with its
  // "\r", while the last has two, so its third cell gets no tile and reads as blocked.
  const struct {
    const char* layout;
    int32_t cols, rows;
    const char* walkability;
  } rows[] = {
      {"XX\n X", 2, 2, "##|.#"},
      {"xX.", 3, 1, ".#."},
      {"X.\r\n..\r\n..", 3, 3, "#..|...|..#"},  // each "\r" is a walkable cell, the last line short
      {"X.\n...\n.X", 2, 3, "#.|..|.#"},        // a long line runs on into the next row
      {"\n", 0, 0, ""},                         // empty first line: untouched
      {"", 0, 0, ""},
  };
  TTileMap map;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.layout);
    auto given = map.CreateTileLayer();
    const auto layer = map.LoadLayerFromString(r.layout, given);
    EXPECT_EQ(layer, given);
    EXPECT_EQ(layer->cols, r.cols);
    EXPECT_EQ(layer->rows, r.rows);
    EXPECT_EQ(Walkability(map, layer), r.walkability);
  }

  // Tiles are type 0, sized like a cell's diamond box; a short line leaves cells without tile.
  map.SetTileSize(50);
  const auto layer = map.LoadLayerFromString("..\n.", nullptr);
  ASSERT_NE(layer, nullptr);
  const auto tile = map.GetTile(1, 0, layer, -1);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->tileTypeID, 0);
  EXPECT_EQ(tile->GetWidth(), 100.0f);
  EXPECT_EQ(tile->GetHeight(), 50.0f);
  EXPECT_EQ(map.GetTile(1, 1, layer, -1), nullptr);
  EXPECT_EQ(map.GetTile(0, 0, nullptr, 0), nullptr);  // no layer on the map

  // Nothing to read keeps what the layer had.
  const TTileMapDataBasePtr grid = layer->mapData;
  for (const char* nothing : {"", "\n.."}) {
    EXPECT_EQ(map.LoadLayerFromString(nothing, layer), layer);
    EXPECT_EQ(layer->mapData, grid);
    EXPECT_EQ(layer->cols, 2);
    EXPECT_EQ(layer->rows, 2);
  }
}

TEST(TileMapLayout, SavingWritesDotsAndHashes) {
  TTileMap map;
  EXPECT_EQ(map.SaveLayerLayoutToString(nullptr), "");
  auto layer = map.LoadLayerFromString("..\n..", nullptr);
  // The value comes first, then column and row, so this blocks column 1 of row 0 and the first
  // saved line becomes ".#".
  layer->mapData->SetWalkable(0, 1, 0);
  const std::string text = map.SaveLayerLayoutToString(layer);
  EXPECT_EQ(text, ".#\n..");
  // "#" is not the loading form of a blocked cell.
  EXPECT_EQ(Walkability(map, map.LoadLayerFromString(text, nullptr)), "..|..");
}

TEST(TileMapPaths, WalkabilityOfTheGroundLayerSteersTheRoutes) {
  TTileMap map;
  map.SetLayer(map.CreateEntityLayer(), 1);
  map.SetLayer(map.LoadLayerFromString("...\n...\n...", nullptr), 0);
  EXPECT_EQ(Cells(map.FindPath(0, 0, 2, 0)), TCells({{0, 0}, {1, 0}, {2, 0}}));

  // Tiles carry the walkability: blocking through a tile changes the next route.
  map.GetTile(1, 0, nullptr, 0)->walkable = 0;
  // The tile at (1, 0) is already closed; closing (1, 1) leaves (1, 2) as the one way through
  // column 1, so the route goes down to row 2 and back up, seven cells instead of three.
  map.GetTileLayer(0)->mapData->SetWalkable(0, 1, 1);
  EXPECT_EQ(Cells(map.FindPath(0, 0, 2, 0)),
            TCells({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}));
  EXPECT_EQ(map.FindPath(0, 0, 1, 1), nullptr);

  // A snapshot can be tried out without touching the layer.
  TTileMapDataSimple trial;
  trial.CopyFrom(*map.GetTileLayer(0)->mapData);
  // With (1, 2) closed as well, column 1 is shut in the copy, while the layer's own grid still has
  // its way round.
  trial.SetWalkable(0, 1, 2);
  EXPECT_EQ(map.FindPath(0, 0, 2, 0, &trial), nullptr);
  EXPECT_NE(map.FindPath(0, 0, 2, 0), nullptr);
}

class TileMapRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    auto gm = GetGraphicsManager();
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    map->SetLayer(map->LoadLayerFromString("....\n....\n....\n....", nullptr), 0);
    map->GetTileLayer(0)->name = "ground";
    items->name = "items";
    map->SetLayer(items, 2);
  }
  void TearDown() override { ResetFramework(); }

  // Depth in these tests is x + y, so (80, 120) and (120, 80) tie at 200. A new entity joins at
  // the end of the list, and that order decides between equal depths.
  std::shared_ptr<TMarkedEntity> AddAt(int mark, float x, float y, float height = 0) {
    auto entity = std::make_shared<TMarkedEntity>(mark, &updates);
    entity->mapInfo = map->mapInfo;
    entity->map = map;
    entity->SetPosition(x, y);
    entity->SetSize(80, height);
    items->AddEntity(entity);
    return entity;
  }

  struct TMark {
    float pass, mark, x, y;
    bool operator==(const TMark&) const = default;
  };
  // Reads the rectangles back in drawing order: width gives the pass, height the mark. Other kinds
  // of draw call are passed over.
  std::vector<TMark> Marks() {
    std::vector<TMark> marks;
    for (const TDrawCall& call : recording.Backend().calls) {
      if (call.kind == TDrawKind::Rect) {
        marks.push_back({call.width, call.height, call.x, call.y});
      }
    }
    return marks;
  }

  TCapturedConsole console;
  TRecordingGraphics recording;
  // Must stay declared before `items`, whose initialiser calls into the map: members are built in
  // declaration order, so swapping the two would use a pointer not yet set.
  std::shared_ptr<TMarkingMap> map = std::make_shared<TMarkingMap>();
  TTileMapEntityLayerPtr items = map->CreateEntityLayer();
  std::vector<int> updates;
};

TEST_F(TileMapRenderTest, TilesAtTheirScreenPointsThenEntitiesByDepthInThreePasses) {
  // Type 7 singles out one tile. With four rows to a column it is drawn at position 3 * 4 + 1 =
  // 13.
  map->GetTile(3, 1, nullptr, 0)->tileTypeID = 7;
  const auto front = AddAt(1, 80, 120);   // depth 200, cell (2, 3)
  const auto back = AddAt(2, 40, 40);     // depth 80
  const auto tie = AddAt(3, 120, 80, 0);  // depth 200, added after `front`
  recording.Backend().calls.clear();

  // The first two arguments are a scroll position that is subtracted from the screen points. The
  // entity at (80, 120) has the screen point (80 - 120, (80 + 120) / 2) = (-40, 100) and is drawn
  // at (-140, 50). Layer index -1 asks for all layers instead of one.
  map->Render(100, 50, -1, 0, 0, 1920, 1080, 0);

  const std::vector<TMark> marks = Marks();
  ASSERT_EQ(marks.size(), 16u + 9u);
  // Tiles column by column, each from row 0 down; column 3, row 1 at (-20, 30).
  EXPECT_EQ(marks[0], (TMark{kTilePass, 0, -100, -50}));
  EXPECT_EQ(marks[13], (TMark{kTilePass, 7, -20, 30}));
  // Entities: lowest depth first, equal depths in list order, all grounds, shadows, bodies.
  const float passes[] = {kGroundPass, kShadowPass, kBodyPass};
  for (int p = 0; p < 3; ++p) {
    const size_t at = 16 + static_cast<size_t>(p) * 3;
    EXPECT_EQ(marks[at], (TMark{passes[p], 2, -100, -10}));
    EXPECT_EQ(marks[at + 1], (TMark{passes[p], 1, -140, 50}));
    EXPECT_EQ(marks[at + 2], (TMark{passes[p], 3, -60, 50}));
  }
  // Drawing reorders the layer's own list.
  EXPECT_EQ(items->entities, (std::vector<TTileMapEntityPtr>{back, front, tie}));
  EXPECT_EQ(map->hooks, (std::vector<std::string>{"before ground", "after ground", "before items",
                                                  "after items"}));
}

// Enough members that an unstable sort would reorder equal depths; a missing member goes last.
TEST_F(TileMapRenderTest, ManyEqualDepthsKeepTheListOrderAndAMissingMemberGoesLast) {
  // Pushed into the list directly because AddEntity refuses null, and placed first so that it
  // takes the sorting to bring it to the end.
  items->entities.push_back(nullptr);
  std::vector<TTileMapEntityPtr> added;
  added.reserve(40);
  for (int i = 0; i < 40; ++i) {
    // i * 7 % 5 runs 0, 2, 4, 1, 3 and repeats, so the forty entities spread over five depths from
    // 0 to 160, eight on each, with list neighbours at different depths.
    added.push_back(AddAt(i, static_cast<float>(i * 7 % 5) * 40, 0));
  }
  std::vector<TTileMapEntityPtr> expected;
  for (int depth = 0; depth < 5; ++depth) {
    for (int i = 0; i < 40; ++i) {
      if (i * 7 % 5 == depth) {
        expected.push_back(added[static_cast<size_t>(i)]);
      }
    }
  }
  expected.push_back(nullptr);

  map->Render(0, 0, -1, 0, 0, 1920, 1080, 0);
  EXPECT_EQ(items->entities, expected);
  // Drawn in that order too.
  std::vector<float> drawn;
  for (const TMark& mark : Marks()) {
    if (mark.pass == kBodyPass) {
      drawn.push_back(mark.mark);
    }
  }
  ASSERT_EQ(drawn.size(), 40u);
  for (size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(items->entities[i], added[static_cast<size_t>(drawn[i])]) << i;
  }
}

TEST_F(TileMapRenderTest, OneLayerByIndexAndInvisibleLayersAreSkippedButUpdated) {
  AddAt(1, 0, 0);
  recording.Backend().calls.clear();
  map->Render(0, 0, 2, 0, 0, 1920, 1080, 0);
  EXPECT_EQ(Marks().size(), 3u);
  EXPECT_EQ(map->hooks, (std::vector<std::string>{"before items", "after items"}));
  // The record is not cleared in between, so a count that stays at 3 shows that a null entry and
  // an index past the end draw nothing.
  map->Render(0, 0, 1, 0, 0, 1920, 1080, 0);  // the null entry
  map->Render(0, 0, 9, 0, 0, 1920, 1080, 0);
  EXPECT_EQ(Marks().size(), 3u);

  items->visible = 0;
  map->hooks.clear();
  recording.Backend().calls.clear();
  map->Render(0, 0, -1, 0, 0, 1920, 1080, 0);
  EXPECT_EQ(Marks().size(), 16u);
  EXPECT_EQ(map->hooks, (std::vector<std::string>{"before ground", "after ground"}));
  // Visibility governs drawing alone, so the hidden layer's entity is still updated. The single
  // log entry also shows that the renders before did not update it.
  map->Update();
  EXPECT_EQ(updates, std::vector<int>{1});
}

TEST_F(TileMapRenderTest, ViewportClipsTheMapAndIsTheWholePictureAfterwards) {
  AddAt(1, 0, 0);
  auto gm = GetGraphicsManager();
  gm->SetViewport(10, 10, 100, 100);
  recording.Backend().calls.clear();
  map->Render(0, 0, 2, 200, 100, 640, 480, 0);
  ASSERT_FALSE(recording.Backend().calls.empty());
  EXPECT_EQ(recording.Backend().calls[0].state.viewX, 10);
  int x, y, w, h;
  gm->GetViewport(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({10, 10, 100, 100}));

  recording.Backend().calls.clear();
  // A last argument of 1 applies the given viewport to each draw call and afterwards sets the
  // whole 1920 x 1080 picture, not the (10, 10, 100, 100) from before. A caller with a viewport of
  // its own has to set it again.
  map->Render(0, 0, 2, 200, 100, 640, 480, 1);
  ASSERT_FALSE(recording.Backend().calls.empty());
  for (const TDrawCall& call : recording.Backend().calls) {
    EXPECT_EQ(
        std::vector<int>({call.state.viewX, call.state.viewY, call.state.viewW, call.state.viewH}),
        std::vector<int>({200, 100, 640, 480}));
  }
  gm->GetViewport(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 1920, 1080}));
}

TEST_F(TileMapRenderTest, UpdateReportsWalkabilityOnceAndWalksTheEntitiesInListOrder) {
  auto walker = AddAt(1, 0, 0);
  AddAt(2, 40, 40);
  walker->worldSpeedFactor = 1.0f;
  walker->baseVelocity = 400.0f;
  walker->SetTarget(3, 0);

  // This is a flag, not a counter: two changes before an update give one report, and the update
  // sets it back to 0.
  map->walkabilityChanged = 1;
  map->walkabilityChanged = 1;
  map->Update();
  EXPECT_EQ(map->walkabilityReports, 1);
  EXPECT_EQ(map->walkabilityChanged, 0);
  map->Update();
  EXPECT_EQ(map->walkabilityReports, 1);
  EXPECT_EQ(updates, (std::vector<int>{1, 2, 1, 2}));

  // The bound of 100 updates keeps the test from hanging if the walker never arrives. Arriving in
  // column 3 means x is exactly 3 * 40 = 120, without overshoot.
  for (int i = 0; i < 100 && walker->IsMoving(); ++i) {
    map->Update();
  }
  EXPECT_EQ(walker->GetX(), 120.0f);
  EXPECT_EQ(walker->GetY(), 0.0f);
  EXPECT_EQ(walker->col, 3.0f);

  // Leaving the layer ends the updates through the map.
  items->RemoveEntity(walker);
  updates.clear();
  map->Update();
  EXPECT_EQ(updates, std::vector<int>{2});
}

TEST(TileMapSort, NonEntitiesGoLast) {
  TTileMapEntity near;
  near.SetPosition(100, 100);
  TTileMapEntity far;
  TObject other;
  EXPECT_GT(TTileMap::_SortEntitiesByZ(&near, &far), 0);
  EXPECT_LT(TTileMap::_SortEntitiesByZ(&far, &near), 0);
  // The first argument is looked at before the second, so a non-entity there gives 1, also when
  // both are null; one in second place after an entity gives -1.
  EXPECT_EQ(TTileMap::_SortEntitiesByZ(&other, &near), 1);
  EXPECT_EQ(TTileMap::_SortEntitiesByZ(&near, nullptr), -1);
  EXPECT_EQ(TTileMap::_SortEntitiesByZ(nullptr, nullptr), 1);
  // Depths further apart than an int reaches keep their order.
  TTileMapEntity lowest, highest;
  // The depths differ by 6e9, more than a 32-bit int can hold (about 2.1e9), so the sign has to
  // come from comparing them, not from a difference converted to int.
  lowest.SetPosition(-3e9f, 0);
  highest.SetPosition(3e9f, 0);
  EXPECT_LT(TTileMap::_SortEntitiesByZ(&lowest, &highest), 0);
  EXPECT_GT(TTileMap::_SortEntitiesByZ(&highest, &lowest), 0);
}

}  // namespace

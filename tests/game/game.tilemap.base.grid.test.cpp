#include "game/game.tilemap.base.grid.h"

#include <gtest/gtest.h>

namespace {

TVec2D Vec(float x, float y) {
  TVec2D v;
  v.x = x;
  v.y = y;
  return v;
}

void ExpectVec(const TVec2DPtr& v, float x, float y) {
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->x, x);
  EXPECT_EQ(v->y, y);
}

TEST(TileMapInfo, GridMapAndScreenOfACell) {
  TTileMapInfo info;
  EXPECT_EQ(info.tileWidth, 40);
  EXPECT_EQ(info.tileHeight, 40);

  // Column 3, row 1 without a camera offset.
  EXPECT_EQ(info.MapGridPosToScreenX(3, 1, 0), 80);
  EXPECT_EQ(info.MapGridPosToScreenY(3, 1, 0), 80);
  ExpectVec(info.MapGridToScreenPos(3, 1, 0, 0), 80, 80);
  // The camera at (100, 50) moves the picture left and up.
  EXPECT_EQ(info.MapGridPosToScreenX(3, 1, 100), -20);
  EXPECT_EQ(info.MapGridPosToScreenY(3, 1, 50), 30);
  ExpectVec(info.MapGridToScreenPos(3, 1, 100, 50), -20, 30);

  // Through map space the same cell lands on the same screen point.
  auto mapPos = info.MapGridPosToMapPos(Vec(3, 1));
  ExpectVec(mapPos, 120, 40);
  ExpectVec(info.MapPosToScreenPos(*mapPos, 100, 50), -20, 30);
  EXPECT_EQ(info.MapXYToScreenX(120, 40, 100), -20);
  EXPECT_EQ(info.MapXYToScreenY(120, 40, 50), 30);

  ExpectVec(info.MapGridPosToMapPos(Vec(2, 3)), 80, 120);
  ExpectVec(info.MapGridXYToMapPos(2, 3), 80, 140);  // half a cell lower

  // Only the x of a grid position is truncated (toward zero); y keeps its fraction.
  EXPECT_EQ(info.MapGridPosToScreenX(0, 0, 12.7f), -12);
  EXPECT_EQ(info.MapGridPosToScreenX(0, 0, -12.7f), 12);
  EXPECT_EQ(info.MapGridPosToScreenY(0.5f, 0, 0), 10);
  EXPECT_EQ(info.MapGridPosToScreenY(0, 0, 0.25f), -0.25f);
  ExpectVec(info.MapGridToScreenPos(0, 0, 12.75f, 0), -12.75f, 0);
}

TEST(TileMapInfo, WidthAndHeightEachScaleTheirOwnAxis) {
  TTileMapInfo info;
  info.tileWidth = 40;
  info.tileHeight = 20;
  EXPECT_EQ(info.ColToMapX(2.5f), 100);
  EXPECT_EQ(info.RowToMapY(2.5f), 50);
  EXPECT_EQ(info.MapXToCol(100), 2.5f);
  EXPECT_EQ(info.MapYToRow(50), 2.5f);
  EXPECT_EQ(info.MapGridPosToScreenX(3, 1, 0), 80);
  EXPECT_EQ(info.MapGridPosToScreenY(3, 1, 0), 40);
  EXPECT_EQ(info.ScreenXYToMapX(0, 0, 0, 0), -20);
  EXPECT_EQ(info.ScreenXYToMapY(0, 0, 0, 0), 10);
}

// The diamond of cell (c, r) drawn with its box's top-left corner at the cell's screen point:
// its four corners and its centre map back to the cell's grid corners and centre.
TEST(TileMapInfo, ScreenPointsOfADiamondMapBackToItsCell) {
  TTileMapInfo info;
  struct Case {
    float dx, dy;  // from the cell's screen point
    float col, row;
  };
  const Case corners[] = {
      {40, 0, 0, 0},    // top
      {0, 20, 0, 1},    // left
      {80, 20, 1, 0},   // right
      {40, 40, 1, 1},   // bottom
      {40, 20, .5, .5}  // centre
  };
  const float offsetX = 100;
  const float offsetY = 50;
  for (int c : {0, 3, 7}) {
    for (int r : {0, 1, 5}) {
      const float sx = static_cast<float>(info.MapGridPosToScreenX(c, r, offsetX));
      const float sy = info.MapGridPosToScreenY(c, r, offsetY);
      for (const Case& k : corners) {
        SCOPED_TRACE(testing::Message()
                     << "cell " << c << "," << r << " at +" << k.dx << "," << k.dy);
        EXPECT_EQ(info.ScreenXYToMapCol(sx + k.dx, sy + k.dy, offsetX, offsetY), c + k.col);
        EXPECT_EQ(info.ScreenXYToMapRow(sx + k.dx, sy + k.dy, offsetX, offsetY), r + k.row);
      }
    }
  }
}

TEST(TileMapDataSimple, CellsAreAddressedByFlatIndexOnly) {
  TTileMapDataSimple grid;
  EXPECT_EQ(grid.SetSize(20, 20), 0);
  ASSERT_EQ(grid.walkable.size(), 400u);
  for (int32_t value : grid.walkable) {
    EXPECT_EQ(value, 0);
  }

  EXPECT_EQ(grid.SetWalkable(7, 0, 1), 1);
  EXPECT_EQ(grid.IsWalkable(0, 1), 7);       // the value as set
  EXPECT_EQ(grid.IsWalkable(20, 0), 7);      // index 20: the next row's first cell
  EXPECT_EQ(grid.SetWalkable(1, -1, 1), 1);  // index 19
  EXPECT_EQ(grid.IsWalkable(19, 0), 1);

  for (int32_t value : {0, 1}) {
    grid.walkable.assign(400, value);
    EXPECT_EQ(grid.IsWalkable(0, 20), 0);
    EXPECT_EQ(grid.IsWalkable(-1, 0), 0);
  }
  EXPECT_EQ(grid.SetWalkable(1, 0, 20), 0);  // index 400
  EXPECT_EQ(grid.SetWalkable(1, -1, 0), 0);
  EXPECT_EQ(grid.walkable, std::vector<int32_t>(400, 1));

  // A simple grid holds no tiles.
  EXPECT_EQ(grid.SetTile(std::make_shared<TTileMapTile>(), 0, 0), 0);
  EXPECT_EQ(grid.GetTile(0, 0), nullptr);
}

TEST(TileMapDataSimple, ResizingKeepsEntriesByFlatIndex) {
  TTileMapDataSimple grid;
  grid.SetSize(3, 2);
  grid.walkable = {1, 2, 3, 4, 5, 6};
  grid.SetSize(4, 2);
  EXPECT_EQ(grid.walkable, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(grid.IsWalkable(0, 1), 5);  // the old cell (1, 1) is now (0, 1)
  grid.SetSize(2, 2);
  EXPECT_EQ(grid.walkable, (std::vector<int32_t>{1, 2, 3, 4}));

  // A negative side stores nothing (and never a positive count from two negatives).
  grid.SetSize(-2, -3);
  EXPECT_TRUE(grid.walkable.empty());
  EXPECT_EQ(grid.IsWalkable(0, 0), 0);
  EXPECT_EQ(grid.SetWalkable(1, 0, 0), 0);
}

TEST(TileMapData, WalkabilityLivesInTheTiles) {
  TTileMapData grid;
  grid.SetSize(3, 3);
  ASSERT_EQ(grid.tiles.size(), 9u);
  EXPECT_EQ(grid.GetTile(1, 1), nullptr);
  EXPECT_EQ(grid.IsWalkable(1, 1), 0);  // no tile
  EXPECT_EQ(grid.SetWalkable(1, 1, 1), 0);

  auto tile = std::make_shared<TTileMapTile>();
  EXPECT_EQ(grid.SetTile(tile, 1, 1), 1);
  EXPECT_EQ(grid.GetTile(1, 1), tile);
  EXPECT_EQ(grid.GetTile(4, 0), tile);  // index 4 again
  EXPECT_EQ(grid.IsWalkable(1, 1), 1);  // a new tile is walkable
  EXPECT_EQ(grid.SetWalkable(0, 1, 1), 1);
  EXPECT_EQ(tile->walkable, 0);
  EXPECT_EQ(grid.IsWalkable(1, 1), 0);

  auto other = std::make_shared<TTileMapTile>();
  EXPECT_EQ(grid.SetTile(other, 1, 1), 1);  // replaces
  EXPECT_EQ(grid.GetTile(1, 1), other);
  EXPECT_EQ(grid.SetTile(tile, 0, 3), 0);
  EXPECT_EQ(grid.SetTile(tile, -1, 0), 0);
  EXPECT_EQ(grid.GetTile(0, 3), nullptr);

  grid.SetSize(2, 2);
  EXPECT_EQ(grid.tiles.size(), 4u);
  EXPECT_EQ(grid.GetTile(0, 2), nullptr);
}

TEST(TileMapDataCopy, SnapshotOfATileGridIsIndependent) {
  TTileMapData tiles;
  tiles.SetSize(2, 2);
  tiles.properties = std::make_shared<TData>();
  tiles.properties->AddString("name", "ground");
  auto a = std::make_shared<TTileMapTile>();
  auto b = std::make_shared<TTileMapTile>();
  b->walkable = 0;
  tiles.SetTile(a, 0, 0);
  tiles.SetTile(b, 1, 0);
  // (0, 1) has no tile, (1, 1) a walkable one.
  tiles.SetTile(std::make_shared<TTileMapTile>(), 1, 1);

  TTileMapDataSimple snapshot;
  EXPECT_EQ(&snapshot.CopyFrom(tiles), &snapshot);
  EXPECT_EQ(snapshot.cols, 2);
  EXPECT_EQ(snapshot.rows, 2);
  EXPECT_EQ(snapshot.walkable, (std::vector<int32_t>{1, 0, 0, 1}));
  ASSERT_NE(snapshot.properties, nullptr);
  EXPECT_NE(snapshot.properties, tiles.properties);
  EXPECT_EQ(snapshot.properties->GetString("name"), "ground");

  snapshot.SetWalkable(0, 0, 0);
  snapshot.SetWalkable(1, 1, 0);
  EXPECT_EQ(a->walkable, 1);
  EXPECT_EQ(b->walkable, 0);

  // Simple from simple: the whole array, independent of the source.
  TTileMapDataSimple second;
  second.CopyFrom(snapshot);
  EXPECT_EQ(second.walkable, snapshot.walkable);
  second.SetWalkable(5, 0, 1);
  EXPECT_EQ(snapshot.IsWalkable(0, 1), 0);
  EXPECT_EQ(second.properties->GetString("name"), "ground");
}

TEST(TileMapDataCopy, TileGridsShareTheirTiles) {
  TTileMapData first;
  first.SetSize(2, 1);
  auto tile = std::make_shared<TTileMapTile>();
  first.SetTile(tile, 1, 0);

  TTileMapData second;
  second.properties = std::make_shared<TData>();
  second.CopyFrom(first);
  EXPECT_EQ(second.properties, nullptr);  // the source had none
  EXPECT_EQ(second.GetTile(1, 0), tile);
  second.SetWalkable(0, 1, 0);
  EXPECT_EQ(first.IsWalkable(1, 0), 0);
  // The arrays themselves are separate.
  second.SetTile(nullptr, 1, 0);
  EXPECT_EQ(first.GetTile(1, 0), tile);

  // From a grid without tiles only the size changes; the old tiles stay and stay reachable
  // where their index still fits.
  TTileMapDataSimple simple;
  simple.SetSize(5, 5);
  first.CopyFrom(simple);
  EXPECT_EQ(first.cols, 5);
  EXPECT_EQ(first.tiles.size(), 2u);
  EXPECT_EQ(first.GetTile(1, 0), tile);
  EXPECT_EQ(first.GetTile(0, 1), nullptr);
  EXPECT_EQ(first.SetTile(tile, 4, 4), 0);
}

}  // namespace

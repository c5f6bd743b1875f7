/*
 * Converts positions between the grid, map and screen spaces, and stores walkability or tiles for
 * a grid of cells. The conversions are pure arithmetic on the two tile sides, so changing a side
 * affects the next call at once. The grids share one addressing scheme: a cell becomes a flat
 * index, which is tested against the length of the vector that holds the cells. SetSize must
 * therefore run before cells can be set, because until then the vector is empty and setters return
 * 0.
 */
#include "game/game.tilemap.base.grid.h"

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TTileMapInfo)
QUORM_REGISTER_CLASS(TTileMapDataBase)
QUORM_REGISTER_CLASS(TTileMapDataSimple)
QUORM_REGISTER_CLASS(TTileMapData)

namespace {

TVec2DPtr NewVec(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

// The flat index when it addresses an entry of a store of `size` entries, else -1.
template <class Store>
int64_t StoredIndex(const TTileMapDataBase& grid, const Store& store, int32_t col, int32_t row) {
  // With 10 columns, (-1, 1) gives index 9 and is accepted as the last cell of row 0; only the
  // flat result is tested.
  const int64_t index = grid.GetTileIndex(col, row);
  // The bound is the store's own length, not cols * rows, since those public fields can change
  // without the store being resized.
  return index >= 0 && index < static_cast<int64_t>(store.size()) ? index : -1;
}

}  // namespace

float TTileMapInfo::MapXToCol(float mapX) const {
  return mapX / static_cast<float>(tileWidth);
}

float TTileMapInfo::MapYToRow(float mapY) const {
  return mapY / static_cast<float>(tileHeight);
}

float TTileMapInfo::RowToMapY(float row) const {
  return row * static_cast<float>(tileHeight);
}

float TTileMapInfo::ColToMapX(float col) const {
  return col * static_cast<float>(tileWidth);
}

TVec2DPtr TTileMapInfo::MapGridPosToMapPos(const TVec2D& gridPos) const {
  return NewVec(ColToMapX(gridPos.x), RowToMapY(gridPos.y));
}

TVec2DPtr TTileMapInfo::MapGridXYToMapPos(float col, float row) const {
  // With 40 x 40 tiles, (2, 3) gives (80, 140), where MapGridPosToMapPos gives (80, 120).
  return NewVec(ColToMapX(col), RowToMapY(row) + 0.5f * static_cast<float>(tileHeight));
}

int32_t TTileMapInfo::MapGridPosToScreenX(float col, float row, float offsetX) const {
  const float x = (col - row) * static_cast<float>(tileWidth) - offsetX;
  return SaturateToInt(x);
}

float TTileMapInfo::MapGridPosToScreenY(float col, float row, float offsetY) const {
  return (col + row) * 0.5f * static_cast<float>(tileHeight) - offsetY;
}

TVec2DPtr TTileMapInfo::MapGridToScreenPos(float col, float row, float offsetX,
                                           float offsetY) const {
  // x is computed here in floats because MapGridPosToScreenX returns an integer and would lose the
  // fraction.
  return NewVec((col - row) * static_cast<float>(tileWidth) - offsetX,
                MapGridPosToScreenY(col, row, offsetY));
}

float TTileMapInfo::MapXYToScreenX(float mapX, float mapY, float offsetX) const {
  // Agrees with the grid-based forms only while both tile sides are equal, since those scale
  // column and row by one side.
  return mapX - mapY - offsetX;
}

float TTileMapInfo::MapXYToScreenY(float mapX, float mapY, float offsetY) const {
  return (mapX + mapY) / 2 - offsetY;
}

TVec2DPtr TTileMapInfo::MapPosToScreenPos(const TVec2D& mapPos, float offsetX,
                                          float offsetY) const {
  return NewVec(mapPos.x - mapPos.y - offsetX, (mapPos.x + mapPos.y) / 2 - offsetY);
}

float TTileMapInfo::ScreenXYToMapX(float screenX, float screenY, float offsetX,
                                   float offsetY) const {
  // Adding screen x to twice screen y cancels map y and leaves twice map x. For cell (0, 0) with
  // 40 x 40 tiles and no offset, the right corner (80, 20) gives 120 / 2 - 20 = 40, which is
  // column 1.
  return ((screenX + offsetX) + 2 * (screenY + offsetY)) / 2 - 0.5f * static_cast<float>(tileWidth);
}

float TTileMapInfo::ScreenXYToMapY(float screenX, float screenY, float offsetX,
                                   float offsetY) const {
  // Here map x cancels instead. The bottom corner (40, 40) of the same cell gives (80 - 40) / 2 +
  // 20 = 40, which is row 1.
  return (2 * (screenY + offsetY) - (screenX + offsetX)) / 2 +
         0.5f * static_cast<float>(tileHeight);
}

float TTileMapInfo::ScreenXYToMapCol(float screenX, float screenY, float offsetX,
                                     float offsetY) const {
  return ScreenXYToMapX(screenX, screenY, offsetX, offsetY) / static_cast<float>(tileWidth);
}

float TTileMapInfo::ScreenXYToMapRow(float screenX, float screenY, float offsetX,
                                     float offsetY) const {
  return ScreenXYToMapY(screenX, screenY, offsetX, offsetY) / static_cast<float>(tileHeight);
}

// --- TTileMapDataBase ---

TTileMapDataBase& TTileMapDataBase::CopyFrom(const TTileMapDataBase& other) {
  // Assigned directly rather than through SetSize, so a subclass's cell storage is not resized by
  // this step.
  cols = other.cols;
  rows = other.rows;
  properties = other.properties ? other.properties->Copy() : nullptr;
  return *this;
}

int32_t TTileMapDataBase::SetSize(int32_t newCols, int32_t newRows) {
  cols = newCols;
  rows = newRows;
  return 0;
}

int64_t TTileMapDataBase::GetTileIndex(int32_t col, int32_t row) const {
  // Both operands are widened before the arithmetic. With 10 columns, (3, 2) gives 23.
  return static_cast<int64_t>(col) + static_cast<int64_t>(row) * cols;
}

int32_t TTileMapDataBase::IsWalkable(int32_t /*col*/, int32_t /*row*/) const {
  return 0;
}

int32_t TTileMapDataBase::SetWalkable(int32_t /*value*/, int32_t /*col*/, int32_t /*row*/) {
  return 0;
}

int32_t TTileMapDataBase::SetTile(const TTileMapTilePtr& /*tile*/, int32_t /*col*/,
                                  int32_t /*row*/) {
  return 0;
}

TTileMapTilePtr TTileMapDataBase::GetTile(int32_t /*col*/, int32_t /*row*/) const {
  return nullptr;
}

size_t TTileMapDataBase::CellCount() const {
  // A negative side would otherwise make a huge (or, with two of them, a positive) count.
  if (cols <= 0 || rows <= 0) {
    return 0;
  }
  return static_cast<size_t>(cols) * static_cast<size_t>(rows);
}

// --- TTileMapDataSimple ---

TTileMapDataBase& TTileMapDataSimple::CopyFrom(const TTileMapDataBase& other) {
  // Must come first: the cell-by-cell path below takes its size from the fields set here.
  TTileMapDataBase::CopyFrom(other);
  if (const auto* simple = dynamic_cast<const TTileMapDataSimple*>(&other)) {
    walkable = simple->walkable;
    return *this;
  }
  // A snapshot of any other grid, taken through its own notion of walkability.
  SetSize(cols, rows);
  for (int32_t col = 0; col < cols; ++col) {
    for (int32_t row = 0; row < rows; ++row) {
      // Overwrites the entries that SetSize kept, so no old walkability survives in the snapshot.
      SetWalkable(other.IsWalkable(col, row), col, row);
    }
  }
  return *this;
}

int32_t TTileMapDataSimple::SetSize(int32_t newCols, int32_t newRows) {
  TTileMapDataBase::SetSize(newCols, newRows);
  // Entries keep their index, not their cell: going from 2 to 3 columns, the value of (0, 1) at
  // index 2 becomes that of (2, 0).
  walkable.resize(CellCount(), 0);
  return 0;
}

int32_t TTileMapDataSimple::IsWalkable(int32_t col, int32_t row) const {
  const int64_t index = StoredIndex(*this, walkable, col, row);
  return index < 0 ? 0 : walkable[static_cast<size_t>(index)];
}

int32_t TTileMapDataSimple::SetWalkable(int32_t value, int32_t col, int32_t row) {
  const int64_t index = StoredIndex(*this, walkable, col, row);
  if (index < 0) {
    return 0;
  }
  walkable[static_cast<size_t>(index)] = value;
  return 1;
}

// --- TTileMapData ---

TTileMapDataBase& TTileMapData::CopyFrom(const TTileMapDataBase& other) {
  TTileMapDataBase::CopyFrom(other);
  if (const auto* data = dynamic_cast<const TTileMapData*>(&other)) {
    // Since the tile objects are shared, SetWalkable on either grid afterwards shows in both,
    // until SetTile replaces the tile in one.
    tiles = data->tiles;
  }
  return *this;
}

int32_t TTileMapData::SetSize(int32_t newCols, int32_t newRows) {
  TTileMapDataBase::SetSize(newCols, newRows);
  tiles.resize(CellCount());
  return 0;
}

int32_t TTileMapData::IsWalkable(int32_t col, int32_t row) const {
  const TTileMapTilePtr tile = GetTile(col, row);
  return tile ? tile->walkable : 0;
}

int32_t TTileMapData::SetWalkable(int32_t value, int32_t col, int32_t row) {
  const TTileMapTilePtr tile = GetTile(col, row);
  // A cell needs a tile before its walkability can be set, so SetTile has to come first.
  if (!tile) {
    return 0;
  }
  tile->walkable = value;
  return 1;
}

int32_t TTileMapData::SetTile(const TTileMapTilePtr& tile, int32_t col, int32_t row) {
  const int64_t index = StoredIndex(*this, tiles, col, row);
  if (index < 0) {
    return 0;
  }
  // A null tile is accepted too: it empties the cell, which then counts as blocked, and still
  // returns 1.
  tiles[static_cast<size_t>(index)] = tile;
  return 1;
}

TTileMapTilePtr TTileMapData::GetTile(int32_t col, int32_t row) const {
  const int64_t index = StoredIndex(*this, tiles, col, row);
  // Null means either an index outside the store or a cell without a tile; callers cannot tell
  // which.
  return index < 0 ? nullptr : tiles[static_cast<size_t>(index)];
}

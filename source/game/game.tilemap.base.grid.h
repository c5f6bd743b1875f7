#pragma once
// Grid geometry and grid data of the isometric tile map.
//
// Three coordinate spaces meet here:
//   grid   - column and row; whole numbers name cells, positions between cells are fractions;
//   map    - flat, axis-aligned: map x = column * tileWidth, map y = row * tileHeight;
//   screen - the isometric picture: screen x = map x - map y - offset x,
//            screen y = (map x + map y) / 2 - offset y,
// where the offset is the camera position (positive offsets move the picture left and up).
// With 40 x 40 tiles a cell is an 80 x 40 diamond; a cell's screen point is the top-left corner
// of the box around its diamond, whose top corner lies tileWidth to the right of that point.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/game.tilemap.base.tile.h"
#include "platform/platform.object.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.vector.h"

class TTileMapInfo;
class TTileMapDataBase;
class TTileMapDataSimple;
class TTileMapData;
using TTileMapInfoPtr = std::shared_ptr<TTileMapInfo>;
using TTileMapDataBasePtr = std::shared_ptr<TTileMapDataBase>;
using TTileMapDataSimplePtr = std::shared_ptr<TTileMapDataSimple>;
using TTileMapDataPtr = std::shared_ptr<TTileMapData>;

// The map's projection and tile size. The tile map owns one and shares it with every entity
// placed on it. All arithmetic is in 32-bit floats; vectors returned are new and the caller's.
class TTileMapInfo : public TObject {
  QUORM_CLASS(TTileMapInfo, TObject)

 public:
  int32_t tileWidth = 40;
  int32_t tileHeight = 40;

  virtual float MapXToCol(float mapX) const;
  virtual float MapYToRow(float mapY) const;
  virtual float RowToMapY(float row) const;
  virtual float ColToMapX(float col) const;
  // (x = column, y = row) to the cell's map point.
  virtual TVec2DPtr MapGridPosToMapPos(const TVec2D& gridPos) const;
  // Half a cell lower than MapGridPosToMapPos.
  virtual TVec2DPtr MapGridXYToMapPos(float col, float row) const;
  // Truncated toward zero.
  virtual int32_t MapGridPosToScreenX(float col, float row, float offsetX) const;
  virtual float MapGridPosToScreenY(float col, float row, float offsetY) const;
  virtual TVec2DPtr MapGridToScreenPos(float col, float row, float offsetX, float offsetY) const;
  virtual float MapXYToScreenX(float mapX, float mapY, float offsetX) const;
  virtual float MapXYToScreenY(float mapX, float mapY, float offsetY) const;
  virtual TVec2DPtr MapPosToScreenPos(const TVec2D& mapPos, float offsetX, float offsetY) const;
  // The inverse of MapXYToScreenX/Y, shifted by half a cell (-x, +y), so that every point of a
  // cell's diamond lands in [col, col + 1] x [row, row + 1]: the top corner at (col, row).
  virtual float ScreenXYToMapX(float screenX, float screenY, float offsetX, float offsetY) const;
  virtual float ScreenXYToMapY(float screenX, float screenY, float offsetX, float offsetY) const;
  // Unrounded; callers that want a cell truncate.
  virtual float ScreenXYToMapCol(float screenX, float screenY, float offsetX, float offsetY) const;
  virtual float ScreenXYToMapRow(float screenX, float screenY, float offsetX, float offsetY) const;
};

// A grid of cols x rows cells that answers walkability. The base stores no cells: every cell is
// blocked and holds no tile. Cells are addressed by the flat index col + row * cols; only that
// index is checked against the storage, so a column past the edge reaches into the next row.
// Setters return 1 when done and 0 when refused.
class TTileMapDataBase : public TObject {
  QUORM_CLASS(TTileMapDataBase, TObject)

 public:
  int32_t cols = 0;
  int32_t rows = 0;
  // Free keyed properties; nothing but CopyFrom touches them.
  TDataPtr properties;

  // Takes the size and a copy of the properties; subclasses add their cells. Returns this grid.
  virtual TTileMapDataBase& CopyFrom(const TTileMapDataBase& other);
  virtual int32_t SetSize(int32_t newCols, int32_t newRows);
  // 64-bit so that no pair of ints overflows.
  virtual int64_t GetTileIndex(int32_t col, int32_t row) const;
  virtual int32_t IsWalkable(int32_t col, int32_t row) const;
  virtual int32_t SetWalkable(int32_t value, int32_t col, int32_t row);
  virtual int32_t SetTile(const TTileMapTilePtr& tile, int32_t col, int32_t row);
  virtual TTileMapTilePtr GetTile(int32_t col, int32_t row) const;

 protected:
  // Entries a cols x rows grid stores: 0 when either side is not positive.
  size_t CellCount() const;
};

// One walkability value per cell (0 blocked, anything else walkable, kept as set). Used for
// snapshots of a tile layer's walkability that can be changed without touching the layer.
class TTileMapDataSimple : public TTileMapDataBase {
  QUORM_CLASS(TTileMapDataSimple, TTileMapDataBase)

 public:
  std::vector<int32_t> walkable;

  // From another simple grid: its whole array. From any other grid: cell by cell through its
  // IsWalkable.
  TTileMapDataBase& CopyFrom(const TTileMapDataBase& other) override;
  // Keeps the old entries by flat index; new cells are blocked.
  int32_t SetSize(int32_t newCols, int32_t newRows) override;
  int32_t IsWalkable(int32_t col, int32_t row) const override;
  int32_t SetWalkable(int32_t value, int32_t col, int32_t row) override;
};

// One tile (or null) per cell; a cell is walkable through its tile's `walkable`.
class TTileMapData : public TTileMapDataBase {
  QUORM_CLASS(TTileMapData, TTileMapDataBase)

 public:
  std::vector<TTileMapTilePtr> tiles;

  // From another TTileMapData: the same tile objects (shared, not copied). From any other grid
  // the tiles stay as they were, even if the size no longer matches them.
  TTileMapDataBase& CopyFrom(const TTileMapDataBase& other) override;
  // Keeps the old entries by flat index; new cells hold no tile.
  int32_t SetSize(int32_t newCols, int32_t newRows) override;
  int32_t IsWalkable(int32_t col, int32_t row) const override;
  int32_t SetWalkable(int32_t value, int32_t col, int32_t row) override;
  int32_t SetTile(const TTileMapTilePtr& tile, int32_t col, int32_t row) override;
  TTileMapTilePtr GetTile(int32_t col, int32_t row) const override;
};

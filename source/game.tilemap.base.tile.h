#pragma once
// A ground tile of a tile layer: its kind, its cell and the walkability the grid data reads.
// Tiles are shared: the layer's grid data holds them and copies of that grid hold the same
// objects, so a change of `walkable` through one grid is seen through every copy.
//
// The drawing side (the entity base and the tile's own Render) joins once the framework's
// entities are in place; until then the tile is the bare data the grids need.

#include <cstdint>
#include <memory>

#include "platform/platform.object.h"

class TTileMapTile;
using TTileMapTilePtr = std::shared_ptr<TTileMapTile>;

class TTileMapTile : public TObject {
  QUORM_CLASS(TTileMapTile, TObject)

 public:
  int32_t tileTypeID = 0;
  int32_t col = 0;
  int32_t row = 0;
  int32_t highlighted = 0;
  int32_t selected = 0;
  // The cell's walkability while the tile sits in a TTileMapData grid.
  int32_t walkable = 1;

  // Tiles are not copied by value anywhere: always null.
  virtual TTileMapTilePtr CopySimple() const;
  virtual int32_t IsWalkable() const { return walkable; }
};

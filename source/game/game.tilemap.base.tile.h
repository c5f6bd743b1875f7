#pragma once
// A ground tile of a tile layer: its kind, its cell and the walkability the grid data reads.
// Tiles are shared: the layer's grid data holds them and copies of that grid hold the same
// objects, so a change of `walkable` through one grid is seen through every copy. The base tile
// draws nothing; the game's floor tiles draw their sprites.

#include <cstdint>
#include <memory>

#include "quorm/base.framework.entity.h"

class TTileMapTile;
using TTileMapTilePtr = std::shared_ptr<TTileMapTile>;

class TTileMapTile : public TEntity {
  QUORM_CLASS(TTileMapTile, TEntity)

 public:
  int32_t tileTypeID = 0;
  // The tile's cell, set by whoever places the tile.
  int32_t col = 0;
  int32_t row = 0;
  int32_t highlighted = 0;
  int32_t selected = 0;
  // The cell's walkability while the tile sits in a TTileMapData grid.
  int32_t walkable = 1;

  // Draws nothing here. Returns 0.
  int Render(float x, float y, const TVec2DPtr& alignment) override;
  // Tiles are not copied by value anywhere: always null.
  virtual TTileMapTilePtr CopySimple() const;
  virtual int32_t IsWalkable() const { return walkable; }
};

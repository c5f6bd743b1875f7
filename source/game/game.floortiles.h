#pragma once
// Three small pieces of the building map's world: the game's ground tile (floor, grass, path or
// a coloured diamond), the camera whose position is the scroll offset of the map view, and two
// placeholder entities for trying the map out (the set-up puts demo blocks on the blocked ground
// cells; nothing creates demo units). Main thread only.

#include <cstdint>
#include <memory>

#include "game/game.tilemap.base.entity.h"
#include "game/game.tilemap.base.tile.h"
#include "quorm/base.framework.entity.h"
#include "quorm/base.util.color.h"

// One ground cell of layer 0, drawn by its tileTypeID: 1 floor, 2 to 6 grass, 15 path (each a
// registry sprite), 0 a diamond in a checker colour, anything else a diamond in the current
// drawing colour. Hover and selection draw an overlay.
class TGameTileMapTile : public TTileMapTile {
  QUORM_CLASS(TGameTileMapTile, TTileMapTile)

 public:
  // Kind 0, walkable, (col + row) even / odd.
  static const TColorPtr tileColorDefault;
  static const TColorPtr tileColorDefault2;
  // Kind 0, not walkable, (col + row) even / odd.
  static const TColorPtr tileColorBlocked;
  static const TColorPtr tileColorBlocked2;
  // Outline of every diamond-drawn tile.
  static const TColorPtr tileColorBorder;

  // Draws with the cell's screen point at (GetScreenX() + x, GetScreenY() + y); the colour is
  // restored afterwards. Returns 0.
  int Render(float x, float y, const TVec2DPtr& alignment) override;
};

// The view: its area position is the scroll offset; nothing bounds it. With a target it
// follows that entity.
class TCamera : public TEntity {
  QUORM_CLASS(TCamera, TEntity)

 public:
  TEntityPtr target;

  TCamera();

  // Moves onto the target (when set) and stops. Returns 0.
  virtual int Reset();
  // Children and movement, then onto the target's whole x and vertical centre. Returns 0.
  int Update() override;
};

// A coloured dot on a cell, for trying routes out.
class TTileMapEntityDemoUnit : public TTileMapEntity {
  QUORM_CLASS(TTileMapEntityDemoUnit, TTileMapEntity)

 public:
  TColorPtr color = std::make_shared<TColor>();

  TTileMapEntityDemoUnit();

  int Render(float x, float y, const TVec2DPtr& alignment) override;
  // Only with its own map info (a parent's does not count): 1 when placed, else 0.
  int AlignOnGrid(int32_t column, int32_t rowIndex) override;
};

// A block of random height on a blocked ground cell; it draws nothing itself.
class TTileMapEntityDemoBlock : public TTileMapEntity {
  QUORM_CLASS(TTileMapEntityDemoBlock, TTileMapEntity)

 public:
  TColorPtr color = std::make_shared<TColor>();

  TTileMapEntityDemoBlock();

  int Render(float x, float y, const TVec2DPtr& alignment) override;
};

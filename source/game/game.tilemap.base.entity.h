#pragma once
// TTileMapEntity: the base of everything that stands or walks on the tile map apart from ground
// tiles (walls, decorations, device items, units, persons). Its position is its area position in
// map coordinates. It keeps its grid cell in step with that position, places itself on a cell,
// and walks an A* route one cell at a time at `baseVelocity`, calling hooks on every step and at
// the destination. It also carries the hover, selection and facing state that subclasses draw,
// and the depth by which the map orders drawing.
//
// The entity observes its map and shares the map's projection; it owns neither. It owns its
// route. Main thread only.

#include <cstdint>
#include <memory>

#include "game/game.tilemap.base.grid.h"
#include "game/game.tilemap.base.pathfinder.h"
#include "quorm/base.framework.entity.h"

class TTileMapEntity;
using TTileMapEntityPtr = std::shared_ptr<TTileMapEntity>;

class TTileMapEntity : public TEntity {
  QUORM_CLASS(TTileMapEntity, TEntity)

 public:
  static constexpr int32_t stepsTillTurn = 0;

  // The projection for grid conversions; set on placement.
  TTileMapInfoPtr mapInfo;
  // The map whose FindPath gives routes (a TTileMap).
  std::weak_ptr<TTileMapRouteSource> map;
  int32_t entityType = 0;
  // The rest of the current route, consumed from the front; null without a route.
  TTileMapAStarPathFinderStepListPtr path;
  // Map position of the step being walked to; null when there is none.
  TVec2DPtr targetPos;
  // The step being walked to; keeps the last step after the destination is reached.
  TTileMapAStarPathFinderStepPtr targetStep;
  // Grid position of the entity, recomputed at the start of every update.
  float col = 0.0f;
  float row = 0.0f;
  // Map units per second of entity time.
  float baseVelocity = 50.0f;
  // Steps reached since a step was last taken from the route.
  int32_t stepsTaken = 0;
  int32_t lookingDirection = 0;
  int32_t highlighted = 0;
  int32_t selected = 0;

  // Recomputes col and row from the position (kept without a map info), then updates the
  // children and moves. Returns 0.
  int Update() override;
  // Walks the route: the reached test, the step handling and the steering, then the framework
  // movement. Without a map info only the framework movement runs. Returns 0.
  int Move() override;

  // The own map info, else the parent's when the parent is a map entity, else null.
  virtual TTileMapInfoPtr GetMapInfo() const;
  // Puts the entity on the cell at rest; a route in progress is planned again to its old
  // destination. Nothing happens without a map info. Returns 0.
  virtual int PlaceOnMapGrid(int32_t column, int32_t rowIndex);
  // Hook for leaving the map; nothing here. Returns 0.
  virtual int RemoveFromMapGrid();
  // Sets the position to the cell's map point (nothing without a map info). Returns 0.
  virtual int AlignOnGrid(int32_t column, int32_t rowIndex);
  // Plans a route to the cell from the cell being walked to (or the own cell) and starts it; an
  // unreachable cell leaves no route. Nothing without a map or map info. Returns 0.
  virtual int SetTarget(int32_t column, int32_t rowIndex);
  // Drops the route; the step being walked to stays. Returns 0.
  virtual int RemoveTarget();
  // Takes the next step from the route. 1 when a new step is being walked to, else 0.
  virtual int SetNextTargetStep();
  // Hooks: every step reached, and the last one. Nothing here. Return 0.
  virtual int OnReachTargetStep();
  virtual int OnReachTarget();
  // 1 while a route has steps left or a step is being walked to.
  virtual int IsMoving() const;
  virtual int SetLookingDirection(int32_t direction);
  virtual int32_t GetLookingDirection() const { return lookingDirection; }
  virtual int SetHighlighted(int32_t flag);
  virtual int32_t IsHighlighted() const { return highlighted; }
  virtual int SetSelected(int32_t flag);
  virtual int32_t IsSelected() const { return selected; }
  // Drawn for every entity of a layer before any shadow and body; nothing here. Return 0.
  virtual int RenderGround(float x, float y, const TVec2DPtr& alignment);
  virtual int RenderShadow(float x, float y, const TVec2DPtr& alignment);
  // x + y + 0.01 * height of the area, truncated: larger lies further to the front.
  virtual int32_t GetRenderDepth() const;
};

#include "game/game.tilemap.base.entity.h"

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TTileMapEntity)

TTileMapInfoPtr TTileMapEntity::GetMapInfo() const {
  if (mapInfo) {
    return mapInfo;
  }
  const auto owner = std::dynamic_pointer_cast<TTileMapEntity>(parent.lock());
  return owner ? owner->GetMapInfo() : nullptr;
}

int TTileMapEntity::PlaceOnMapGrid(int32_t column, int32_t rowIndex) {
  if (!GetMapInfo()) {
    return 0;
  }
  AlignOnGrid(column, rowIndex);
  SetVelocity(0, 0);
  col = static_cast<float>(column);
  row = static_cast<float>(rowIndex);
  if (path && !path->empty() && path->back()) {
    const TTileMapAStarPathFinderStepPtr destination = path->back();
    SetTarget(destination->x, destination->y);
  }
  return 0;
}

int TTileMapEntity::RemoveFromMapGrid() {
  return 0;
}

int TTileMapEntity::AlignOnGrid(int32_t column, int32_t rowIndex) {
  const TTileMapInfoPtr info = GetMapInfo();
  if (info) {
    SetPosition(info->ColToMapX(static_cast<float>(column)),
                info->RowToMapY(static_cast<float>(rowIndex)));
  }
  return 0;
}

// A walker heading for a step plans from that step's cell, so the new route continues where the
// current move ends instead of turning back from the cell it is crossing.
int TTileMapEntity::SetTarget(int32_t column, int32_t rowIndex) {
  const std::shared_ptr<TTileMapRouteSource> owner = map.lock();
  const TTileMapInfoPtr info = GetMapInfo();
  if (!owner || !info) {
    return 0;
  }
  int32_t startCol = 0;
  int32_t startRow = 0;
  if (targetPos) {
    startCol = SaturateToInt(info->MapXToCol(targetPos->x));
    startRow = SaturateToInt(info->MapYToRow(targetPos->y));
  } else {
    startCol = SaturateToInt(info->MapXToCol(GetX()));
    startRow = SaturateToInt(info->MapYToRow(GetY()));
  }
  path = owner->FindPath(startCol, startRow, column, rowIndex, nullptr);
  SetNextTargetStep();
  return 0;
}

int TTileMapEntity::RemoveTarget() {
  path = nullptr;
  return 0;
}

int TTileMapEntity::SetNextTargetStep() {
  const TTileMapInfoPtr info = GetMapInfo();
  if (!path || path->empty() || !info) {
    return 0;
  }
  targetStep = path->front();
  path->pop_front();
  if (!targetStep) {
    targetPos = nullptr;
    return 0;
  }
  targetPos = std::make_shared<TVec2D>()->Init(info->ColToMapX(static_cast<float>(targetStep->x)),
                                               info->RowToMapY(static_cast<float>(targetStep->y)));
  return 1;
}

int TTileMapEntity::OnReachTargetStep() {
  return 0;
}

int TTileMapEntity::OnReachTarget() {
  return 0;
}

int TTileMapEntity::IsMoving() const {
  return (path && !path->empty()) || targetPos ? 1 : 0;
}

int TTileMapEntity::SetLookingDirection(int32_t direction) {
  lookingDirection = direction;
  return 0;
}

int TTileMapEntity::SetHighlighted(int32_t flag) {
  highlighted = flag;
  return 0;
}

int TTileMapEntity::SetSelected(int32_t flag) {
  selected = flag;
  return 0;
}

int TTileMapEntity::RenderGround(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapEntity::RenderShadow(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

int32_t TTileMapEntity::GetRenderDepth() const {
  return SaturateToInt(area->GetX() + area->GetY() + 0.01f * area->GetH());
}

int TTileMapEntity::Update() {
  const TTileMapInfoPtr info = GetMapInfo();
  if (info) {
    col = info->MapXToCol(GetX());
    row = info->MapYToRow(GetY());
  }
  return TEntity::Update();
}

// Walking a route. Each update first asks whether the step being walked to is reached: the
// entity stands exactly on it, or this update's movement would carry it past the step's map
// point on an axis it is moving along. A reached step snaps the entity to the nearest cell, which
// absorbs the overshoot of the last movement, and the next step is taken from the route; after
// the last one the entity stops and does not move in that update. Steering then heads for the
// step axis by axis, so a walk follows the diamond's edges on screen.
//
// Steering does not need a route: an entity whose route was dropped keeps heading for its step,
// without the reached test or the snap, as the game's units expect.
int TTileMapEntity::Move() {
  const TTileMapInfoPtr info = GetMapInfo();
  if (!info) {
    return TEntity::Move();
  }
  bool reached = false;
  if (path && targetStep && targetPos) {
    const float x = GetX();
    const float y = GetY();
    if (x == targetPos->x && y == targetPos->y) {
      reached = true;
    } else {
      const float dt = GetDeltaTime();
      const TVec2DPtr v = GetVelocity();
      const float vx = v ? v->x : 0.0f;
      const float vy = v ? v->y : 0.0f;
      const float nextX = x + dt * vx;
      const float nextY = y + dt * vy;
      const float stepX = info->ColToMapX(static_cast<float>(targetStep->x));
      const float stepY = info->RowToMapY(static_cast<float>(targetStep->y));
      reached = (vx < 0 && nextX < stepX) || (vx > 0 && nextX > stepX) ||
                (vy < 0 && nextY < stepY) || (vy > 0 && nextY > stepY);
    }
  }

  if (path && (!targetPos || reached)) {
    OnReachTargetStep();
    SetPosition(static_cast<float>(SaturateToInt(col + 0.5f) * info->tileWidth),
                static_cast<float>(SaturateToInt(row + 0.5f) * info->tileHeight));
    col = info->MapXToCol(GetX());
    row = info->MapYToRow(GetY());
    ++stepsTaken;
    // A hook that dropped the route leaves nothing to take from it; the entity keeps steering.
    if (path && path->empty() && targetPos) {
      OnReachTarget();
      SetVelocity(0, 0);
      path = nullptr;
      targetPos = nullptr;
      return 0;
    }
    if (SetNextTargetStep() == 1) {
      stepsTaken = 0;
    }
  }

  if (targetStep) {
    const float stepCol = static_cast<float>(targetStep->x);
    const float stepRow = static_cast<float>(targetStep->y);
    const float vx = col < stepCol ? baseVelocity : (col > stepCol ? -baseVelocity : 0.0f);
    const float vy = row < stepRow ? baseVelocity : (row > stepRow ? -baseVelocity : 0.0f);
    SetVelocity(vx, vy);
  }
  return TEntity::Move();
}

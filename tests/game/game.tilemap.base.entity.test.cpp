/*
 * Walks an entity across a small 6 x 6 map and checks where it stands, which step it heads for and
 * which hooks fire. SetTarget plans a route; its first cell becomes targetStep and the rest stays
 * in path, and Update then moves the entity from step to step until the route runs out. The delta
 * timer is global, so the fixture sets a fixed time step for the walks. Placing needs the map info
 * and planning needs the map, so tests go through Place before they walk.
 */
#include "game/game.tilemap.base.entity.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/game.tilemap.base.map.h"
#include "quorm/base.util.deltatimer.h"
#include "support/test.support.framework.h"

namespace {

using TCells = std::vector<std::pair<int32_t, int32_t>>;

// Counts its hooks; optionally sets a new target when the destination is reached.
class TCountingEntity : public TTileMapEntity {
 public:
  int stepsReached = 0;
  int targetsReached = 0;
  bool retargetOnArrival = false;

  int OnReachTargetStep() override {
    ++stepsReached;
    return 0;
  }
  int OnReachTarget() override {
    ++targetsReached;
    // Calls back into SetTarget from inside the arrival, while the entity is still finishing its
    // route.
    if (retargetOnArrival) {
      SetTarget(0, 0);
    }
    return 0;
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

class TileMapEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A step of 1/32 s at 80 units per second: 2.5 map units per update, 16 updates per cell,
    // all exact in floats.
    ResetFramework();
    GetDeltaTimer().Init(32, 32, 32);
    map->SetLayer(
        map->LoadLayerFromString("......\n......\n......\n......\n......\n......", nullptr), 0);
    entity->worldSpeedFactor = 1.0f;
    entity->baseVelocity = 80.0f;
  }
  void TearDown() override { ResetFramework(); }

  void Place(int32_t column, int32_t row) {
    // Map info goes first: without it PlaceOnMapGrid returns 0 and leaves the position alone.
    entity->mapInfo = map->mapInfo;
    entity->map = map;
    entity->PlaceOnMapGrid(column, row);
  }

  // Updates until the entity stops (at most `limit` updates); returns the updates run.
  int WalkToRest(int limit = 1000) {
    int updates = 0;
    while (entity->IsMoving() && updates < limit) {
      entity->Update();
      ++updates;
    }
    return updates;
  }

  TTileMapPtr map = std::make_shared<TTileMap>();
  std::shared_ptr<TCountingEntity> entity = std::make_shared<TCountingEntity>();
};

TEST_F(TileMapEntityTest, WalksTheRouteCellByCellAndStopsExactlyOnTheTarget) {
  Place(2, 3);
  entity->SetTarget(4, 3);
  EXPECT_EQ(entity->IsMoving(), 1);
  ASSERT_NE(entity->targetStep, nullptr);
  // The route begins with the cell the entity stands on, which is why going two cells on counts
  // three steps below.
  EXPECT_EQ(TCells({{entity->targetStep->x, entity->targetStep->y}}), TCells({{2, 3}}));
  EXPECT_EQ(Cells(entity->path), TCells({{3, 3}, {4, 3}}));

  // Every update moves exactly one step length along one axis, except the arriving one.
  int moved = 0;
  int still = 0;
  while (entity->IsMoving() && moved + still < 100) {
    const float x = entity->GetX();
    const float y = entity->GetY();
    entity->Update();
    const float dx = entity->GetX() - x;
    const float dy = entity->GetY() - y;
    if (dx == 0.0f && dy == 0.0f) {
      ++still;
    } else {
      EXPECT_EQ(dx, 2.5f);
      EXPECT_EQ(dy, 0.0f);
      ++moved;
    }
  }
  // Two cells of 40 units at 2.5 per update.
  EXPECT_EQ(moved, 32);
  EXPECT_EQ(still, 1);
  EXPECT_EQ(entity->stepsReached, 3);
  EXPECT_EQ(entity->targetsReached, 1);
  EXPECT_EQ(entity->IsMoving(), 0);
  EXPECT_EQ(entity->path, nullptr);
  EXPECT_EQ(entity->targetPos, nullptr);
  // The last step stays set after arrival, so a non-null targetStep does not mean that the entity
  // is moving.
  ASSERT_NE(entity->targetStep, nullptr);
  EXPECT_EQ(entity->targetStep->x, 4);
  EXPECT_EQ(entity->targetStep->y, 3);
  EXPECT_EQ(entity->GetX(), 160.0f);
  EXPECT_EQ(entity->GetY(), 120.0f);
  EXPECT_EQ(entity->velocity->x, 0.0f);

  // At rest nothing moves any more.
  entity->Update();
  EXPECT_EQ(entity->GetX(), 160.0f);
  EXPECT_EQ(entity->stepsReached, 3);
}

TEST_F(TileMapEntityTest, OverlongStepsSnapOntoTheCell) {
  // 40 map units in 3 updates of 16.67: the third would overshoot and snaps instead.
  entity->baseVelocity = 533.0f;
  Place(1, 1);
  entity->SetTarget(1, 3);
  // Two cells take about six moving updates; a bound of 20 leaves slack but catches an entity that
  // overshoots and does not settle.
  EXPECT_LE(WalkToRest(), 20);
  EXPECT_EQ(entity->targetsReached, 1);
  EXPECT_EQ(entity->GetX(), 40.0f);
  EXPECT_EQ(entity->GetY(), 120.0f);
}

TEST_F(TileMapEntityTest, NewTargetWhileWalkingPlansFromTheStepBeingWalkedTo) {
  Place(2, 3);
  entity->SetTarget(4, 3);
  for (int i = 0; i < 5; ++i) {
    entity->Update();  // now between (2, 3) and (3, 3)
  }
  entity->SetTarget(3, 5);
  ASSERT_NE(entity->targetStep, nullptr);
  EXPECT_EQ(entity->targetStep->x, 3);
  EXPECT_EQ(entity->targetStep->y, 3);
  // The plan begins at (3, 3), now targetStep, and not at the cell behind the entity, which spares
  // it a turn back between cells.
  EXPECT_EQ(Cells(entity->path), TCells({{3, 4}, {3, 5}}));
  WalkToRest();
  EXPECT_EQ(entity->GetX(), 120.0f);
  EXPECT_EQ(entity->GetY(), 200.0f);
}

TEST_F(TileMapEntityTest, WithoutARouteTheEntityKeepsSteeringTowardItsStep) {
  map->GetTileLayer(0)->mapData->SetWalkable(0, 5, 5);
  Place(2, 3);
  entity->SetTarget(4, 3);
  // Twenty updates cover at most 50 units: beyond the 40 of one cell, short of the 80 of two.
  for (int i = 0; i < 20; ++i) {
    entity->Update();  // past (3, 3), heading for (4, 3)
  }
  entity->SetTarget(5, 5);  // blocked
  // The failed plan drops the old path but keeps the destination in targetPos and the step (4, 3),
  // so the entity goes on toward that cell.
  EXPECT_EQ(entity->path, nullptr);
  EXPECT_NE(entity->targetPos, nullptr);
  EXPECT_EQ(entity->IsMoving(), 1);
  const float x = entity->GetX();
  entity->Update();
  EXPECT_GT(entity->GetX(), x);

  // Removing the target leaves the current step in place; stopping here would strand the entity
  // between two cells.
  entity->RemoveTarget();
  EXPECT_EQ(entity->IsMoving(), 1);
  EXPECT_EQ(entity->targetStep->x, 4);

  // Reachable again: the new route starts at the step's cell.
  entity->SetTarget(4, 4);
  EXPECT_EQ(entity->targetStep->x, 4);
  EXPECT_EQ(entity->targetStep->y, 3);
  WalkToRest();
  EXPECT_EQ(entity->GetX(), 160.0f);
  EXPECT_EQ(entity->GetY(), 160.0f);
}

TEST_F(TileMapEntityTest, TargetSetWhileArrivingDoesNotSurvive) {
  entity->retargetOnArrival = true;
  Place(1, 1);
  entity->SetTarget(2, 1);
  WalkToRest();
  EXPECT_EQ(entity->targetsReached, 1);
  EXPECT_EQ(entity->path, nullptr);
  EXPECT_EQ(entity->targetPos, nullptr);
  EXPECT_EQ(entity->IsMoving(), 0);
  // Had the target (0, 0) survived, the entity would rest at 0 and not at 80, the x of column 2.
  EXPECT_EQ(entity->GetX(), 80.0f);
}

TEST_F(TileMapEntityTest, PlacingNeedsAMapInfoAndReplansARouteInProgress) {
  entity->SetPosition(7, 9);
  entity->SetVelocity(3, 3);
  EXPECT_EQ(entity->PlaceOnMapGrid(2, 2), 0);
  EXPECT_EQ(entity->GetX(), 7.0f);
  EXPECT_EQ(entity->GetY(), 9.0f);
  entity->SetTarget(4, 4);  // no map yet: nothing planned
  EXPECT_EQ(entity->path, nullptr);

  Place(2, 2);
  EXPECT_EQ(entity->GetX(), 80.0f);
  EXPECT_EQ(entity->GetY(), 80.0f);
  EXPECT_EQ(entity->velocity->x, 0.0f);
  EXPECT_EQ(entity->velocity->y, 0.0f);
  EXPECT_EQ(entity->col, 2.0f);
  EXPECT_EQ(entity->row, 2.0f);

  entity->SetTarget(2, 5);
  entity->Update();
  entity->Update();
  // Jumped elsewhere mid-walk: the old destination is planned again (from the step's cell).
  entity->PlaceOnMapGrid(0, 0);
  EXPECT_EQ(entity->GetX(), 0.0f);
  ASSERT_NE(entity->path, nullptr);
  // Just the far end is compared, since the route starts from the old step and not from (0, 0).
  EXPECT_EQ(Cells(entity->path).back(), std::make_pair(2, 5));
  WalkToRest();
  EXPECT_EQ(entity->GetX(), 80.0f);
  EXPECT_EQ(entity->GetY(), 200.0f);
}

TEST_F(TileMapEntityTest, ChildrenUseTheMapInfoOfTheirParent) {
  auto child = std::make_shared<TTileMapEntity>();
  EXPECT_EQ(child->GetMapInfo(), nullptr);
  Place(1, 1);
  entity->AddChild(child);
  EXPECT_EQ(child->GetMapInfo(), map->mapInfo);
  auto own = std::make_shared<TTileMapInfo>();
  // An entity's own map info wins over its parent's.
  child->mapInfo = own;
  EXPECT_EQ(child->GetMapInfo(), own);
}

TEST_F(TileMapEntityTest, RenderDepthGrowsTowardTheFront) {
  const struct {
    float x, y, h;
    // The expected depths equal x + y to the nearest whole number: 80 + 120.7 = 200.7 gives 201.
    // The height of 40 adds nothing.
    int32_t depth;
  } rows[] = {
      {80, 120, 40, 200},
      {80, 120.7f, 40, 201},
      {0, 0, 0, 0},
      {-10, 5, 0, -5},
  };
  for (const auto& r : rows) {
    TTileMapEntity e;
    e.SetPosition(r.x, r.y);
    e.SetSize(10, r.h);
    EXPECT_EQ(e.GetRenderDepth(), r.depth) << r.x << "," << r.y;
  }
}

}  // namespace

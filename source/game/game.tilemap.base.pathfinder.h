#pragma once
// A* routes over a tile map's grid data, moving only through walkable cells.
//
// A finder keeps nothing between requests; the tile map makes a new one for each. A route is a
// list of steps from the start cell to the goal cell, both included, each step a neighbour of
// the one before; the caller owns it and consumes it from the front.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "game/game.tilemap.base.grid.h"
#include "platform/platform.object.h"

class TTileMapAStarPathFinderStep;
using TTileMapAStarPathFinderStepPtr = std::shared_ptr<TTileMapAStarPathFinderStep>;
using TTileMapAStarPathFinderStepList = std::list<TTileMapAStarPathFinderStepPtr>;
using TTileMapAStarPathFinderStepListPtr = std::shared_ptr<TTileMapAStarPathFinderStepList>;

// One search node and one step of a route. Steps compare by identity; two steps are at the same
// cell when x and y are equal. A step keeps the chain of its parents alive.
class TTileMapAStarPathFinderStep : public TObject {
  QUORM_CLASS(TTileMapAStarPathFinderStep, TObject)

 public:
  ~TTileMapAStarPathFinderStep() override;

  int32_t x = 0;  // column
  int32_t y = 0;  // row
  // Moves from the start along the parent chain.
  int32_t score_G = 0;
  // Manhattan distance to the goal (0 for the start node).
  int32_t score_H = 0;
  TTileMapAStarPathFinderStepPtr parent;

  // Sets the cell and scores; parent stays. Returns this step.
  virtual TTileMapAStarPathFinderStepPtr init(int32_t col, int32_t row, int32_t g, int32_t h);
};

class TTileMapAStarPathFinder : public TObject {
  QUORM_CLASS(TTileMapAStarPathFinder, TObject)

 public:
  // 0: four neighbours (left, right, up, down); else eight. Every move costs 1 either way.
  int32_t allowDiagonalPaths = 0;
  // Not used by the search.
  TTileMapAStarPathFinderStepList path;

  // The route from the start cell to the goal cell, or null when the goal cannot be reached.
  // Start equal to goal gives that one cell whatever the grid. The start cell itself is never
  // tested for walkability; a start outside the grid gives null.
  virtual TTileMapAStarPathFinderStepListPtr RetrievePath(int32_t startCol, int32_t startRow,
                                                          int32_t goalCol, int32_t goalRow,
                                                          const TTileMapDataBase* grid);
  // The first step of the list at the step's cell, or null.
  virtual TTileMapAStarPathFinderStepPtr GetSimilarStepInList(
      const TTileMapAStarPathFinderStep& step, const TTileMapAStarPathFinderStepList& list) const;
  // The step with the lowest score_G + score_H; among equal sums the one nearest the end.
  virtual TTileMapAStarPathFinderStepPtr GetBestStepFromOpenList(
      const TTileMapAStarPathFinderStepList& list) const;
  // New steps (scores 0, no parent) for the walkable neighbours inside the grid, in search
  // order; none for a null grid.
  virtual std::vector<TTileMapAStarPathFinderStepPtr> RetrieveAdjacentSteps(
      int32_t col, int32_t row, const TTileMapDataBase* grid) const;
};

// Whatever plans routes over its grid for the entities on it: the tile map. Entities know their
// map only by this, since the map in turn holds and updates them.
class TTileMapRouteSource {
 public:
  virtual ~TTileMapRouteSource() = default;
  virtual TTileMapAStarPathFinderStepListPtr FindPath(int32_t startCol, int32_t startRow,
                                                      int32_t targetCol, int32_t targetRow,
                                                      const TTileMapDataBase* grid = nullptr) = 0;
};

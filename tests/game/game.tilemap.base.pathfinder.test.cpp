/*
 * Tests the A* search over tile grids: the routes it picks, the cases without a route, the scores
 * and parents its steps carry, and the helpers that list neighbours and look through step lists. A
 * typical test writes a grid as strings, runs a search and compares the cells passed. Where
 * several routes are equally short, the result rests on the order of neighbours and on the later
 * of two equal steps winning. A plain, slow search built from the same helpers defines the
 * expected routes, and random grids are run through both.
 */
#include "game/game.tilemap.base.pathfinder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TCell = std::pair<int32_t, int32_t>;
using TCells = std::vector<TCell>;

// One string per row, '#' blocked, anything else walkable.
std::shared_ptr<TTileMapDataSimple> Grid(const std::vector<std::string>& lines) {
  // The first line sets the width, so the list must not be empty and no line may be longer than
  // the first. SetWalkable takes the value first, then column and row.
  auto grid = std::make_shared<TTileMapDataSimple>();
  grid->SetSize(static_cast<int32_t>(lines[0].size()), static_cast<int32_t>(lines.size()));
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t col = 0; col < lines[row].size(); ++col) {
      grid->SetWalkable(lines[row][col] == '#' ? 0 : 1, static_cast<int32_t>(col),
                        static_cast<int32_t>(row));
    }
  }
  return grid;
}

std::shared_ptr<TTileMapDataSimple> OpenGrid(int32_t cols, int32_t rows) {
  return Grid(std::vector<std::string>(static_cast<size_t>(rows), std::string(cols, '.')));
}

TCells Cells(const TTileMapAStarPathFinderStepListPtr& route) {
  TCells cells;
  if (route) {
    for (const auto& step : *route) {
      cells.emplace_back(step->x, step->y);
    }
  }
  return cells;
}

TTileMapAStarPathFinderStepListPtr Find(const TTileMapDataBase* grid, TCell from, TCell to,
                                        bool diagonal = false) {
  TTileMapAStarPathFinder finder;
  finder.allowDiagonalPaths = diagonal ? 1 : 0;
  return finder.RetrievePath(from.first, from.second, to.first, to.second, grid);
}

struct TRouteCase {
  const char* name;
  std::vector<std::string> grid;
  TCell from, to;
  bool diagonal;
  TCells route;
};

TEST(PathFinder, RoutesFollowTheTieBreaks) {
  const std::vector<std::string> open3 = {"...", "...", "..."};
  // The first two cases show the tie-break. From (0, 0) to (2, 2) the neighbours come as right,
  // then down, both scoring 1 + 3 = 4; the later one wins, so the route starts downwards. From (2,
  // 2) back to (0, 0) they come as left, then up, and it starts upwards.
  const TRouteCase cases[] = {
      {"down first, then right",
       open3,
       {0, 0},
       {2, 2},
       false,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {"up first, then left",
       open3,
       {2, 2},
       {0, 0},
       false,
       {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {"straight along a row",
       {"....", "....", "....", "...."},
       {0, 0},
       {3, 0},
       false,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"straight along a column",
       {"...", "...", "..."},
       {1, 0},
       {1, 2},
       false,
       {{1, 0}, {1, 1}, {1, 2}}},
      {"around a wall",
       {".#.", ".#.", "..."},
       {0, 0},
       {2, 0},
       false,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
      {"diagonal across", open3, {0, 0}, {2, 2}, true, {{0, 0}, {1, 1}, {2, 2}}},
      {"diagonal between two blocked cells", {".#", "#."}, {0, 0}, {1, 1}, true, {{0, 0}, {1, 1}}},
      {"blocked start with a walkable neighbour",
       {"#..", "...", "..."},
       {0, 0},
       {2, 0},
       false,
       {{0, 0}, {1, 0}, {2, 0}}},
      {"start and goal in the last column and row",
       {"...", "...", "..."},
       {2, 0},
       {2, 2},
       false,
       {{2, 0}, {2, 1}, {2, 2}}},
  };
  for (const TRouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = Grid(c.grid);
    EXPECT_EQ(Cells(Find(grid.get(), c.from, c.to, c.diagonal)), c.route);
  }
}

TEST(PathFinder, NoRouteWhenTheGoalCannotBeReached) {
  auto walled = Grid({"..#.", "..#.", "..#."});
  auto blockedGoal = Grid({"...", "..#"});
  // A missing route is reported as null, not as an empty list, so a caller has to check the
  // pointer before reading steps.
  EXPECT_EQ(Find(walled.get(), {0, 0}, {3, 1}), nullptr);
  EXPECT_EQ(Find(walled.get(), {0, 0}, {3, 1}, true), nullptr);
  EXPECT_EQ(Find(blockedGoal.get(), {0, 0}, {2, 1}), nullptr);
  EXPECT_EQ(Find(blockedGoal.get(), {0, 0}, {3, 0}), nullptr);  // outside the map
  EXPECT_EQ(Find(blockedGoal.get(), {0, 0}, {-1, 0}), nullptr);
  EXPECT_EQ(Find(blockedGoal.get(), {-1, 0}, {0, 0}), nullptr);  // start outside
  EXPECT_EQ(Find(blockedGoal.get(), {0, 7}, {0, 0}), nullptr);
  EXPECT_EQ(Find(Grid({"#.#"}).get(), {0, 0}, {2, 0}), nullptr);  // no walkable neighbour
  EXPECT_EQ(Find(nullptr, {0, 0}, {1, 0}), nullptr);
  TTileMapDataSimple empty;
  EXPECT_EQ(Find(&empty, {0, 0}, {1, 0}), nullptr);
}

TEST(PathFinder, StartEqualToGoalIsOneStepWhateverTheGrid) {
  auto blocked = Grid({"#"});
  TTileMapDataSimple empty;
  for (const TTileMapDataBase* grid : {static_cast<const TTileMapDataBase*>(blocked.get()),
                                       static_cast<const TTileMapDataBase*>(&empty),
                                       static_cast<const TTileMapDataBase*>(nullptr)}) {
    // The grid plays no part here: a blocked cell, an empty grid and no grid give the same single
    // step, without cost or parent.
    auto route = Find(grid, {0, 0}, {0, 0});
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->size(), 1u);
    const auto& step = *route->front();
    EXPECT_EQ(step.x, 0);
    EXPECT_EQ(step.y, 0);
    EXPECT_EQ(step.score_G, 0);
    EXPECT_EQ(step.parent, nullptr);
  }
}

TEST(PathFinder, StepsCarryScoresAndTheirParentChain) {
  auto grid = OpenGrid(4, 4);
  auto route = Find(grid.get(), {0, 0}, {3, 0});
  ASSERT_NE(route, nullptr);
  int32_t moves = 0;
  TTileMapAStarPathFinderStepPtr previous;
  for (const auto& step : *route) {
    EXPECT_EQ(step->score_G, moves);
    // The start keeps an estimate of 0 although its distance is 3. Later steps carry the distance
    // left, so (1, 0) has cost 1 and estimate 2.
    EXPECT_EQ(step->score_H, moves == 0 ? 0 : 3 - step->x);
    EXPECT_EQ(step->parent, previous);
    previous = step;
    ++moves;
  }
  // The caller may consume the route; the steps left keep working.
  route->pop_front();
  // A step holds its parent through a shared pointer, so the start lives on after leaving the list
  // as long as a later step refers to it.
  EXPECT_EQ(route->front()->parent->x, 0);
}

TEST(PathFinder, WalkabilityIsReadThroughTheTiles) {
  TTileMapData grid;
  grid.SetSize(3, 2);
  for (int32_t col = 0; col < 3; ++col) {
    for (int32_t row = 0; row < 2; ++row) {
      grid.SetTile(std::make_shared<TTileMapTile>(), col, row);
    }
  }
  grid.SetTile(nullptr, 1, 0);  // no tile: blocked
  EXPECT_EQ(Cells(Find(&grid, {0, 0}, {2, 0})), (TCells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
  grid.GetTile(1, 1)->walkable = 0;
  EXPECT_EQ(Find(&grid, {0, 0}, {2, 0}), nullptr);
}

// A serpentine of walls with alternating gaps forces a route through every row.
TEST(PathFinder, LongWindingRoute) {
  const int32_t size = 199;
  std::vector<std::string> lines(size, std::string(size, '.'));
  for (int32_t row = 1; row < size; row += 2) {
    lines[static_cast<size_t>(row)] = std::string(size, '#');
    // The gap alternates: row 1 opens at column 198, row 3 at column 0, and the last wall, row
    // 197, at column 198 again. Row 198 is thus entered at the far end from the goal, and the
    // route comes to 100 * 198 + 198 + 1 = 19999 steps.
    lines[static_cast<size_t>(row)][(row / 2) % 2 == 0 ? size - 1 : 0] = '.';
  }
  auto grid = Grid(lines);
  auto route = Find(grid.get(), {0, 0}, {0, size - 1});
  ASSERT_NE(route, nullptr);
  // Every one of the 100 open rows crossed end to end, one move down per row, plus the start.
  EXPECT_EQ(route->size(), static_cast<size_t>(100 * (size - 1) + (size - 1) + 1));
  EXPECT_EQ(Cells(route).back(), (TCell{0, size - 1}));
}

TEST(PathFinder, NeighboursInSearchOrder) {
  auto grid = Grid({"...", ".#.", "..."});
  struct Case {
    TCell cell;
    bool diagonal;
    TCells neighbours;
  };
  // Without diagonals the order is left, right, up, down; with them it goes column by column, each
  // from the top. Since ties go to the later step, another order here would change which of
  // several equal routes is found.
  const Case cases[] = {
      {{1, 1}, false, {{0, 1}, {2, 1}, {1, 0}, {1, 2}}},
      {{0, 1}, false, {{0, 0}, {0, 2}}},  // (1, 1) blocked, column clamped
      {{2, 2}, false, {{1, 2}, {2, 1}}},  // last column and row
      {{1, 1}, true, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {{0, 0}, true, {{0, 1}, {1, 0}}},
  };
  TTileMapAStarPathFinder finder;
  for (const Case& c : cases) {
    finder.allowDiagonalPaths = c.diagonal ? 1 : 0;
    TCells got;
    for (const auto& step : finder.RetrieveAdjacentSteps(c.cell.first, c.cell.second, grid.get())) {
      EXPECT_EQ(step->score_G + step->score_H, 0);
      EXPECT_EQ(step->parent, nullptr);
      got.emplace_back(step->x, step->y);
    }
    EXPECT_EQ(got, c.neighbours) << c.cell.first << "," << c.cell.second << " diagonal "
                                 << c.diagonal;
  }
  EXPECT_TRUE(finder.RetrieveAdjacentSteps(1, 1, nullptr).empty());
}

TEST(PathFinder, ListOperations) {
  TTileMapAStarPathFinder finder;
  auto step = [](int32_t x, int32_t y, int32_t g, int32_t h) {
    return std::make_shared<TTileMapAStarPathFinderStep>()->init(x, y, g, h);
  };
  TTileMapAStarPathFinderStepList list = {step(0, 0, 2, 2), step(1, 0, 1, 3), step(2, 0, 3, 2),
                                          step(1, 0, 0, 9)};
  // Equal sums: the later one wins.
  EXPECT_EQ(finder.GetBestStepFromOpenList(list), *std::next(list.begin()));
  list.push_back(step(5, 5, 0, 1));
  EXPECT_EQ(finder.GetBestStepFromOpenList(list), list.back());
  EXPECT_EQ(finder.GetBestStepFromOpenList({}), nullptr);

  // Only the coordinates are compared, so scores of 7 still match, and the first hit is returned,
  // not the fourth entry, which has the same cell.
  EXPECT_EQ(finder.GetSimilarStepInList(*step(1, 0, 7, 7), list), *std::next(list.begin()));
  EXPECT_EQ(finder.GetSimilarStepInList(*step(0, 1, 0, 0), list), nullptr);
}

// The search written out literally: plain lists, a scan for the best node, membership by scan.
// Slow, but the definition of the routes the fast search must reproduce.
TTileMapAStarPathFinderStepListPtr ReferenceRoute(TTileMapAStarPathFinder& finder, TCell from,
                                                  TCell to, const TTileMapDataBase& grid) {
  // The best open step moves to `closed` until the goal is there or `open` runs dry; the route is
  // then read back through the parents.
  TTileMapAStarPathFinderStepList open;
  TTileMapAStarPathFinderStepList closed;
  auto goal = std::make_shared<TTileMapAStarPathFinderStep>()->init(to.first, to.second, 0, 0);
  open.push_back(
      std::make_shared<TTileMapAStarPathFinderStep>()->init(from.first, from.second, 0, 0));
  while (!open.empty()) {
    auto current = finder.GetBestStepFromOpenList(open);
    open.remove(current);
    closed.push_back(current);
    // The goal counts as reached once it is closed, not when it first turns up as a neighbour, so
    // a cheaper way to it can still replace its parent.
    if (finder.GetSimilarStepInList(*goal, closed)) {
      break;
    }
    for (const auto& next : finder.RetrieveAdjacentSteps(current->x, current->y, &grid)) {
      if (finder.GetSimilarStepInList(*next, closed)) {
        continue;
      }
      next->score_G = current->score_G + 1;
      // A diagonal move also costs 1, while this estimate adds columns and rows: from (0, 0) to
      // (2, 2) it gives 4 where two diagonal moves suffice. With diagonals it can be too high, so
      // the route need not be the shortest; the test asks for the same route, not the best.
      next->score_H = std::abs(to.first - next->x) + std::abs(to.second - next->y);
      next->parent = current;
      auto known = finder.GetSimilarStepInList(*next, open);
      if (!known) {
        open.push_back(next);
      } else if (known->score_G > next->score_G) {
        // Taking the step out and adding it at the end puts it behind steps with the same sum, so
        // it wins ties against them. Changing it in place could give other routes. Its estimate
        // stays, as that depends on the cell alone.
        open.remove(known);
        known->score_G = next->score_G;
        known->parent = current;
        open.push_back(known);
      }
    }
  }
  auto route = std::make_shared<TTileMapAStarPathFinderStepList>();
  // `closed` holds at least the start by now. If the goal was not reached, its last step is some
  // other cell, which the check after the loop turns into null.
  for (auto step = closed.back(); step; step = step->parent) {
    route->push_front(step);
  }
  if (route->back()->x != to.first || route->back()->y != to.second) {
    return nullptr;
  }
  return route;
}

TEST(PathFinder, SameRoutesAsTheLiteralSearchOnRandomGrids) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 300; ++round) {
    const auto cols = static_cast<int32_t>(random() % 14 + 1);
    const auto rows = static_cast<int32_t>(random() % 10 + 1);
    const auto blockedPercent = random() % 45;
    auto grid = std::make_shared<TTileMapDataSimple>();
    grid->SetSize(cols, rows);
    for (auto& cell : grid->walkable) {
      cell = random() % 100 < blockedPercent ? 0 : 1;
    }
    // Start and goal lie inside the grid but may be blocked or the same cell. Braced values are
    // evaluated left to right, which fixes the order of the random draws.
    const TCell from{static_cast<int32_t>(random() % cols), static_cast<int32_t>(random() % rows)};
    const TCell to{static_cast<int32_t>(random() % cols), static_cast<int32_t>(random() % rows)};
    for (bool diagonal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " diagonal " << diagonal);
      TTileMapAStarPathFinder finder;
      finder.allowDiagonalPaths = diagonal ? 1 : 0;
      auto expected = ReferenceRoute(finder, from, to, *grid);
      auto route = finder.RetrievePath(from.first, from.second, to.first, to.second, grid.get());
      ASSERT_EQ(route == nullptr, expected == nullptr);
      if (!route) {
        continue;
      }
      // Equal cells also mean equal length, which the parallel walk with `want` needs; a mismatch
      // ends the test here, before `want` could run past the end.
      ASSERT_EQ(Cells(route), Cells(expected));
      auto want = expected->begin();
      std::set<TCell> seen;
      for (const auto& step : *route) {
        EXPECT_EQ(step->score_G, (*want)->score_G);
        EXPECT_EQ(step->score_H, (*want)->score_H);
        EXPECT_TRUE(seen.insert({step->x, step->y}).second) << "cell twice";
        ++want;
      }
    }
  }
}

}  // namespace

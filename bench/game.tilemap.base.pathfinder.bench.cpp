#include <benchmark/benchmark.h>

#include <random>

#include "game/game.tilemap.base.pathfinder.h"

namespace {

// A square grid with about a quarter of its cells blocked at random (the same ones every run);
// the corners stay open and a route between them exists.
TTileMapDataSimple ScatteredGrid(int32_t size) {
  std::mt19937 random(4711);
  TTileMapDataSimple grid;
  for (;;) {
    grid.SetSize(size, size);
    for (auto& cell : grid.walkable) {
      cell = random() % 4 == 0 ? 0 : 1;
    }
    grid.SetWalkable(1, 0, 0);
    grid.SetWalkable(1, size - 1, size - 1);
    if (TTileMapAStarPathFinder().RetrievePath(0, 0, size - 1, size - 1, &grid)) {
      return grid;
    }
  }
}

// Walls across every other row with the gap alternating sides: one route through every row.
TTileMapDataSimple SerpentineGrid(int32_t size) {
  TTileMapDataSimple grid;
  grid.SetSize(size, size);
  grid.walkable.assign(grid.walkable.size(), 1);
  for (int32_t row = 1; row < size; row += 2) {
    for (int32_t col = 0; col < size; ++col) {
      grid.SetWalkable(0, col, row);
    }
    grid.SetWalkable(1, (row / 2) % 2 == 0 ? size - 1 : 0, row);
  }
  return grid;
}

void BM_RouteAcrossScatteredObstacles(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  const TTileMapDataSimple grid = ScatteredGrid(size);
  TTileMapAStarPathFinder finder;
  finder.allowDiagonalPaths = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.RetrievePath(0, 0, size - 1, size - 1, &grid));
  }
}
BENCHMARK(BM_RouteAcrossScatteredObstacles)
    ->Args({20, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_RouteThroughSerpentine(benchmark::State& state) {
  const int32_t size = 199;
  const TTileMapDataSimple grid = SerpentineGrid(size);
  TTileMapAStarPathFinder finder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.RetrievePath(0, 0, 0, size - 1, &grid));
  }
}
BENCHMARK(BM_RouteThroughSerpentine)->Unit(benchmark::kMicrosecond);

// The worst case for a failed request: the whole reachable area is searched.
void BM_UnreachableGoal(benchmark::State& state) {
  const int32_t size = 200;
  TTileMapDataSimple grid = ScatteredGrid(size);
  grid.SetWalkable(0, size - 2, size - 1);
  grid.SetWalkable(0, size - 1, size - 2);
  TTileMapAStarPathFinder finder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.RetrievePath(0, 0, size - 1, size - 1, &grid));
  }
}
BENCHMARK(BM_UnreachableGoal)->Unit(benchmark::kMicrosecond);

}  // namespace

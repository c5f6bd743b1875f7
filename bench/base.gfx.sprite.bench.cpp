/*
 * Times the AddSprite calls and one lookup on a new pack per iteration, while building the sprites
 * and taking everything down happen with the clock paused.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "quorm/base.gfx.sprite.h"

// Registering a large sprite sheet: every add checks the pack for the name first.
static void BM_AddSprites(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    names.push_back("gfx_tile_" + std::to_string(i));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto pack = std::make_shared<TSpritePack>()->Init(nullptr, "bench");
    std::vector<TSpritePtr> sprites;
    sprites.reserve(count);
    for (const auto& name : names) {
      sprites.push_back(std::make_shared<TSprite>()->Init(pack, name, nullptr));
    }
    state.ResumeTiming();
    for (const auto& sprite : sprites) {
      pack->AddSprite(sprite);
    }
    benchmark::DoNotOptimize(pack->GetSprite("GFX_TILE_0"));
    // The parents must be cleared before the pack and the vector let go, or each iteration would
    // leave its pack and sprites in memory.
    state.PauseTiming();
    for (const auto& sprite : sprites) {
      sprite->parent = nullptr;  // breaks the pack/sprite cycles
    }
    pack.reset();
    sprites.clear();
    state.ResumeTiming();
  }
  // Counts sprites, not passes: one iteration with 40000 names adds 40000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddSprites)->Arg(40000)->Unit(benchmark::kMillisecond);

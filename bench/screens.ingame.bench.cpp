// One frame of the in-game screen on the main thread: the fixed-step update (game step, person
// units, input, GUI) and the drawing of the office and the HUD. Two offices: the new game's
// starting staff, and every spot furnished with all eleven persons hired and walking to or
// working at the devices. Built twice: on the recording backend (no GPU work at all: the CPU
// cost of the game and its drawing calls) and on OpenGL (with a display; the flip does not wait
// for the display). On the recording backend also a whole game year at the top speed: how the
// process's resident memory grows once the first game day has made every cache, picture and
// glyph. On OpenGL the starting office is also drawn in windows of 1280 x 720 and 960 x 540,
// where the designed picture is drawn and scaled onto the window where it changed: the
// difference to 1920 x 1080 is what that scaling costs. Run from the repository root, which
// holds assets/ and config/:
//
//   build/release/bench/bench_ingame_recording
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24"
//   build/release/bench/bench_ingame_gl

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/game.app.h"
#include "game/game.buildingmap.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.init.h"
#include "game/game.world.worldtime.h"
#include "game/screens.ingame.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.system.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"

namespace {

#ifdef VORNIX_BENCH_RECORDING
std::shared_ptr<TRecordingBackend> recording;
#endif

// The program prepared once (window, assets, screens); each benchmark starts a new game.
TScreenInGamePtr InGameScreen() {
  static TScreenInGamePtr screen;
  static std::unique_ptr<TMyApp> app;
  if (!screen) {
    InitVornixGame();
#ifdef VORNIX_BENCH_RECORDING
    recording = std::make_shared<TRecordingBackend>();
    SetDrawBackendOverride(recording);
#endif
    app = std::make_unique<TMyApp>();
    try {
      app->Prepare();
    } catch (...) {
      return nullptr;
    }
    screen = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().Get("game"));
  }
  return screen;
}

void Frame(const TScreenInGamePtr& screen) {
  MOUSEMANAGER->Update();
  KEYMANAGER->Update();
  GUIManager->StartUpdates();
  screen->Update();
  GUIManager->EndUpdates();
  screen->Render();
  Flip(0);
#ifdef VORNIX_BENCH_RECORDING
  recording->calls.clear();
#endif
}

// Every applicant hired and a device bought on every free spot that takes one.
void HireEveryoneAndFurnishEverySpot(const TGamePtr& game) {
  // Hiring changes the list it walks.
  for (const auto& person : std::vector<std::shared_ptr<TPerson>>(game->persons)) {
    game->AddEmployee(person);
  }
  auto office = std::dynamic_pointer_cast<TGameBuildingOfficeMap>(game->buildingTileMap);
  for (const auto& spot : office->map->buildingSpots) {
    if (!spot->used && !spot->deviceTypeIDs.empty()) {
      game->BuyDevice(spot->deviceTypeIDs.front(), spot->col, spot->row);
    }
  }
}

// The whole staff on the day shift in a furnished office, the clock in the middle of the work day
// and a few seconds of updates so the persons are in the office, walking or working.
void Furnish(const TScreenInGamePtr& screen) {
  const TGamePtr game = GetGameBase();
  HireEveryoneAndFurnishEverySpot(game);
  for (const auto& person : game->persons) {
    person->SetWorkShift(1);
  }
  game->money = 1000000;
  TWorldTime& world = GetWorldTime();
  world.SetTimeGone(world.MakeTime(world.GetYear(-1), world.GetDayOfYear(-1), 10, 0, 0));
  game->lastTimeMinuteGone = 0;
  // The world clock stands still from here, so the persons stay in their shift however many
  // frames the measurement takes; they still walk, work and idle.
  world.SetTimeFactor(0);
  for (int i = 0; i < 300; ++i) {
    Frame(screen);
  }
}

void BM_InGameFrame(benchmark::State& state) {
  const TScreenInGamePtr screen = InGameScreen();
  if (!screen) {
    state.SkipWithError("no window");
    return;
  }
  // A fresh game object each time: a new game on an old one would add to its lists.
  TGame::ResetForTests();
  screen->PrepareStart();
  GetGameBase()->money = 1000000;
  if (state.range(0) == 1) {
    Furnish(screen);
  }
  const auto graphics = GetGraphicsManager();
  const int width = static_cast<int>(state.range(1));
  if (graphics->GetWidth() != width) {
    graphics->SetResolution(width, width * 9 / 16);
    graphics->InitGraphics();
  }
  for (auto _ : state) {
    Frame(screen);
  }
  int present = 0;
  for (const auto& person : GetGameBase()->persons) {
    present += person->actionState != TPersonActionStates::DESPAWNED ? 1 : 0;
  }
  state.counters["persons_in_office"] = present;
  state.counters["devices"] = static_cast<double>(GetGameBase()->productionDevices.size());
}
BENCHMARK(BM_InGameFrame)
    ->ArgNames({"furnished", "window"})
    ->Args({0, 1920})
    ->Args({1, 1920})
#ifndef VORNIX_BENCH_RECORDING
    ->Args({0, 1280})
    ->Args({0, 960})
#endif
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

#ifdef VORNIX_BENCH_RECORDING
// Resident memory of the process in bytes (the kernel gives it in kB, which spares asking for
// the page size).
double ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// Twelve game days (the game's year) at the top speed with every applicant hired and every spot
// furnished, drawn every frame. The clock is advanced by hand, 34 ms per frame as in the
// program's fixed step, so the year is the same work on any machine; its wall time is what the
// benchmark reports. Resident memory is read every frame: its growth after the first game day is
// what a long game costs, and should stay near zero (a few MB at most).
void BM_GameYearMemory(benchmark::State& state) {
  const TScreenInGamePtr screen = InGameScreen();
  if (!screen) {
    state.SkipWithError("no window");
    return;
  }
  TGame::ResetForTests();
  screen->PrepareStart();
  const TGamePtr game = GetGameBase();
  HireEveryoneAndFurnishEverySpot(game);
  game->money = 100000000;
  game->SetGameSpeedPreset(3);
  // Taken over from the real counter where it stands, so no update sees a jump.
  int32_t now = MilliSecs();
  SetMilliSecsSource([&now] { return now; });
  TWorldTime& world = GetWorldTime();
  const int64_t startDay = world.GetTimeGone() / 86400;
  const auto day = [&]() { return world.GetTimeGone() / 86400 - startDay; };
  double afterFirstDay = 0;
  double highest = 0;
  for (auto _ : state) {
    while (day() < 1) {
      now += 34;
      Frame(screen);
    }
    afterFirstDay = ResidentBytes();
    highest = afterFirstDay;
    while (day() < 12) {
      now += 34;
      Frame(screen);
      highest = std::max(highest, ResidentBytes());
    }
  }
  SetMilliSecsSource(nullptr);
  if (GetScreenManager().GetCurrent() != screen) {
    state.SkipWithError("the game ended before the year did");
  }
  state.counters["resident_after_first_day_MiB"] = afterFirstDay / (1024 * 1024);
  state.counters["growth_afterwards_KiB"] = (highest - afterFirstDay) / 1024;
}
BENCHMARK(BM_GameYearMemory)->Iterations(1)->Unit(benchmark::kSecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window, its GL objects and the framework's singletons are not torn down by static
  // destructors in an unknown order: the process ends here without them.
  std::quick_exit(0);
}

// Drawing throughput of the OpenGL backend into a 1920 x 1080 picture (run under a display, e.g.
// LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_gfx).
// Each iteration is one frame: clear, draw, flip without waiting for the display.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.font.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"

namespace {

bool OpenPicture() {
  if (CurrentGraphics()) return true;
  if (!Graphics(1920, 1080)) return false;
  SetBlend(ALPHABLEND);
  return true;
}

TImagePtr SpriteImage() {
  auto pixmap = TPixmap::Create(32, 32, PF_RGBA8888);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 16;
      const uint32_t alpha = dx * dx + dy * dy < 256 ? 255u : 64u;
      pixmap->WritePixel(x, y, alpha << 24 | static_cast<uint32_t>(x * 8) << 16 | y * 8);
    }
  }
  return LoadImage(pixmap, FILTEREDIMAGE);
}

void ReportFrames(benchmark::State& state, double itemsPerFrame) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(GetGraphicsDriver()->LastFrameDrawCalls());
  state.counters["items_per_frame"] = itemsPerFrame;
}

void BM_Sprites(benchmark::State& state) {
  if (!OpenPicture()) {
    state.SkipWithError("no display");
    return;
  }
  const auto count = static_cast<int>(state.range(0));
  auto image = SpriteImage();
  std::vector<std::pair<float, float>> positions;
  ResetRand();
  for (int i = 0; i < count; ++i) {
    positions.emplace_back(static_cast<float>(Rand(0, 1888)), static_cast<float>(Rand(0, 1048)));
  }
  SetColor(255, 255, 255);
  SetAlpha(0.8f);
  for (auto _ : state) {
    Cls();
    for (const auto& [x, y] : positions) DrawImage(image, x, y);
    Flip(0);
  }
  SetAlpha(1);
  ReportFrames(state, count);
}
BENCHMARK(BM_Sprites)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextScreen(benchmark::State& state) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path) || !OpenPicture()) {
    state.SkipWithError("no display or no DejaVu font");
    return;
  }
  auto font = LoadImageFont(path, 16, SMOOTHFONT);
  SetImageFont(font);
  const std::string line =
      "The quick brown fox jumps over the lazy dog; 0123456789 office devices, wages & skills. ";
  const int lineHeight = font->Height();
  const int lines = 1080 / lineHeight;
  std::string row;
  while (font->TextWidth(row + line) < 1920) row += line;
  SetColor(255, 255, 255);
  for (auto _ : state) {
    Cls();
    for (int i = 0; i < lines; ++i) DrawText(row, 0, static_cast<float>(i * lineHeight));
    Flip(0);
  }
  SetImageFont(nullptr);
  ReportFrames(state, static_cast<double>(lines) * static_cast<double>(row.size()));
}
BENCHMARK(BM_TextScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

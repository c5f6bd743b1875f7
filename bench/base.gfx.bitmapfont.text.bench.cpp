#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.bitmapfont.h"

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One 14 px font on the recording drawing layer, made on first use.
TBitmapFontPtr Font() {
  static TRecordingGraphics recording;
  static TBitmapFontPtr font;
  if (!font && std::filesystem::exists(kSans) && Graphics(800, 600)) {
    font = GetBitmapFontManager()->Add("sans", kSans, 14, 0);
  }
  return font;
}

std::string Words(size_t length) {
  const std::string words = "Sales rose by twelve percent in the third quarter, well-known ";
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    text += words;
  }
  text.resize(length);
  return text;
}

void Wrap(benchmark::State& state, const std::string& text, float height) {
  const auto font = Font();
  if (!font) {
    state.SkipWithError("no font or no drawing layer");
    return;
  }
  size_t lines = 0;
  for (auto _ : state) {
    lines = font->TextToMultiLine(text, 200, height, 16, true).size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// One word without a break position, wrapped into a 200 px column.
void BM_WrapLongWord(benchmark::State& state) {
  Wrap(state, std::string(static_cast<size_t>(state.range(0)), 'w'), 0);
}
BENCHMARK(BM_WrapLongWord)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);

// Running text, every line of it.
void BM_WrapLongText(benchmark::State& state) {
  Wrap(state, Words(static_cast<size_t>(state.range(0))), 0);
}
BENCHMARK(BM_WrapLongText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);

// A huge value in a box of three lines, as a widget shows it every frame.
void BM_WrapHugeTextInABox(benchmark::State& state) {
  Wrap(state, Words(static_cast<size_t>(state.range(0))), 48);
}
BENCHMARK(BM_WrapHugeTextInABox)
    ->RangeMultiplier(16)
    ->Range(1 << 16, 1 << 26)
    ->Unit(benchmark::kMillisecond);

// The same with one unbreakable word: where its lines break depends on its whole length, which is
// counted.
void BM_WrapHugeWordInABox(benchmark::State& state) {
  Wrap(state, std::string(static_cast<size_t>(state.range(0)), 'w'), 48);
}
BENCHMARK(BM_WrapHugeWordInABox)
    ->RangeMultiplier(16)
    ->Range(1 << 16, 1 << 26)
    ->Unit(benchmark::kMillisecond);

}  // namespace

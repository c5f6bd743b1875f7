#include <benchmark/benchmark.h>

#include <string>

#include "quorm/base.util.localization.h"

// What a language file of 600,000 entries ("a=") under one group costs to read, by the length of
// the group's name: one byte and 1 MiB take about the same, the time growing with the file and not
// with the name's length times its lines. The text is built once per benchmark, outside the timing.

namespace {

void BM_ReadLanguageUnderOneGroup(benchmark::State& state) {
  std::string text = "[" + std::string(static_cast<std::size_t>(state.range(0)), 'g') + "]\n";
  for (int i = 0; i < 600000; ++i) text += "a=\n";
  for (auto _ : state) {
    auto language = TLocalizationLanguage::CreateFromText("lang_en.txt", text, "en");
    benchmark::DoNotOptimize(language);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ReadLanguageUnderOneGroup)
    ->ArgName("group name bytes")
    ->Arg(1)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

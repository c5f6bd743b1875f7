/*
 * Times triggerEvent on one reused event, with the shared EventManager reset before the listeners
 * register and after the loop.
 */
#include <benchmark/benchmark.h>

#include "quorm/base.util.event.h"

// Immediate dispatch cost with 1, 10 and 100 function listeners on one trigger.
static void BM_TriggerEvent(benchmark::State& state) {
  ResetEventManager();
  int calls = 0;
  for (int i = 0; i < state.range(0); ++i) {
    EventManager->registerListenerFunction("App.onUpdate", [&calls](const TEventPtr&) {
      ++calls;
      return 0;
    });
  }
  auto event = TEventSimple::Create("App.onUpdate");
  for (auto _ : state) {
    benchmark::DoNotOptimize(EventManager->triggerEvent(event));
  }
  // One item is one trigger, however many listeners it reaches.
  state.SetItemsProcessed(state.iterations());
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The listeners refer to the local calls, so none may run after this function returns.
  ResetEventManager();
}
BENCHMARK(BM_TriggerEvent)->Arg(1)->Arg(10)->Arg(100);

// The program's start as a player sees it: from exec to the window, and to the first frame of the
// start screen on it. Each run starts the real program (VORNIX_PROGRAM, or the argument
// --program=<path>) in a fresh working folder beside the repository's assets and config, under
// the X server of DISPLAY, and watches the screen through X: the window is there once X knows a
// window of the program's title; the start screen is drawn once a pixel of the row through the
// start button is no longer black (the screen fades in from black, so this is its first frames).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_startup
//
// Times are wall-clock (manual time), in milliseconds; the machine's load changes them a lot.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench.program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string gProgram;
const char* const kTitle = "Vornix v0.11";
constexpr int kButtonRow = 525;  // the "Start New Game" button's row in a 1920 x 1080 window

bool HasTitle(Display* display, Window window) {
  char* name = nullptr;
  const bool match = XFetchName(display, window, &name) && name && std::strcmp(name, kTitle) == 0;
  if (name) {
    XFree(name);
  }
  return match;
}

// The program's window among the top-level windows (and their children, where a window manager
// would put it), or 0.
Window FindWindow(Display* display, Window parent, int depth = 0) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
    return 0;
  }
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (HasTitle(display, children[i])) {
      found = children[i];
    } else if (depth < 2) {
      found = FindWindow(display, children[i], depth + 1);
    }
  }
  if (children) {
    XFree(children);
  }
  return found;
}

int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

bool RowIsDrawn(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return false;
  }
  const int row = std::min(kButtonRow, attributes.height - 1);
  XImage* image = XGetImage(display, window, 0, row, static_cast<unsigned>(attributes.width), 1,
                            AllPlanes, ZPixmap);
  if (!image) {
    return false;
  }
  bool drawn = false;
  for (int x = 0; x < attributes.width && !drawn; ++x) {
    drawn = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
  }
  XDestroyImage(image);
  return drawn;
}

struct TStart {
  double windowMs = 0;
  double drawnMs = 0;
};

TStart StartOnce(Display* display, const fs::path& folder) {
  const auto start = Clock::now();
  TProgramRun program(gProgram, folder);
  const auto ms = [&start] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  TStart result;
  Window window = 0;
  int status = 0;
  while (ms() < 60000) {
    if (program.HasEnded(&status)) {
      throw std::runtime_error("the program ended (status " + std::to_string(status) +
                               ") before its start screen was drawn");
    }
    if (!window) {
      window = FindWindow(display, DefaultRootWindow(display));
      if (window) {
        result.windowMs = ms();
      }
    }
    if (window && RowIsDrawn(display, window)) {
      result.drawnMs = ms();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  program.Stop();
  if (result.drawnMs == 0) {
    throw std::runtime_error("the start screen was not drawn within a minute");
  }
  return result;
}

void BM_Startup(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  XSetErrorHandler(IgnoreXErrors);
  fs::path folder;
  double windowSum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    folder = FreshRunFolder("startup");
    state.ResumeTiming();
    TStart times;
    try {
      times = StartOnce(display, folder);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.SetIterationTime(times.drawnMs / 1000.0);
    windowSum += times.windowMs;
  }
  fs::remove_all(folder);
  XCloseDisplay(display);
  state.counters["window_ms"] = benchmark::Counter(windowSum, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  gProgram = ProgramToMeasure(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// What the program costs while the player does nothing: the CPU time of the real program's
// process per second of wall time, on the start screen and in the office (the starting staff at
// work, nobody touching anything), in windows of 1920 x 1080, 1280 x 720 and 960 x 540. Each case
// starts the program (VORNIX_PROGRAM, or --program=<path>) in a fresh working folder beside the
// repository's assets and config, with a settings file of that size, under the X server of
// DISPLAY. The window most players get is measured too, on screens the designed size does not
// fit (on an X server of the case's own, with openbox where named): started without settings,
// fitted to the screen as at a first start, beside a window of the same size asked for in the
// settings (BM_Idle/office/openbox_1920x1080/fitted, .../asked_1872x1053). So is the office out
// of sight, beside the same office in view: in a 1920 x 1080 window under openbox on a screen of
// 2000 x 1200, minimised with xdotool once the office is reached, after the log says the window
// is out of sight (BM_Idle/office/openbox_2000x1200/minimised and .../in_view). Each case waits
// for the screen's fade-in line in the log (the office is reached by clicking "Start New Game"
// with xdotool), lets a second pass, then reads the process's user and system time
// (/proc/<pid>/stat) across the measured wall time (IDLE_SECONDS in the environment, default 5),
// and how often its threads went to sleep in it (wake_ups_per_s, the voluntary context switches
// of /proc/<pid>/task/*/status): with a tick of 10 ms, /proc's CPU time of a window out of sight
// is a few ticks a second, and the wake-ups say what the loop does without that limit.
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_idle
//
// 100 % is one core. With a software renderer every drawn frame is CPU time, so the figure
// shows how many frames the program draws as much as what one costs; the machine's load
// changes it. Beside it stand the frames of the measured time: drawn whole, by reason (asked of
// the program by SIGUSR1 before and after it, see RedrawCountsLine), drawn in part and not drawn
// at all. A saving lost shows there as whole redraws of one reason.
//
// A Windows program (--program=build/windows/dist/vornix.exe) runs under Wine, once through each
// renderer (OpenGL, Direct3D 11, Direct3D 9; the log must name the one asked for, not a
// fallback), and the CPU time is that of the process Wine runs it in; its office is measured
// minimised and in view too (BM_Idle/office/<renderer>/openbox_2000x1200/...). Wine gives a window
// a frame even without a window manager and opens it only as large as fits the screen with that
// frame: the X server's screen must be larger than the window (2000x1200 for 1920 x 1080). Its
// frame counts are left out: Windows has no SIGUSR1 to ask for them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench.program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string gProgram;
const std::string kWindow = "$(xdotool search --sync --onlyvisible --name '^Vornix' | head -n 1)";
constexpr int kStartButton[2] = {960, 525};  // "Start New Game" in the designed picture

bool LogHas(const fs::path& log, const std::string& line) {
  std::ifstream file(log);
  std::string text;
  while (std::getline(file, text)) {
    if (text.find(line) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void WaitForLine(TProgramRun& program, const fs::path& log, const std::string& line) {
  const auto start = Clock::now();
  while (!LogHas(log, line)) {
    if (program.HasEnded()) {
      throw std::runtime_error("the program ended before the log said: " + line);
    }
    if (Clock::now() - start > std::chrono::minutes(2)) {
      throw std::runtime_error("the log did not say within two minutes: " + line);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The program's counts of frames drawn whole by reason, in part and not at all, in the order of
// its "Frames: ..." console line, which is what the columns are named after.
constexpr std::array<const char*, 9> kFrameColumns = {"new_texture", "exposure",     "size",
                                                      "blend_over",  "many_changes", "other_calls",
                                                      "other",       "in_part",      "unchanged"};

// The numbers of the `nth` (from 0) "Frames:" line of the console, once the program printed it;
// the first number (all whole redraws) is left out.
std::vector<double> FrameCounts(TProgramRun& program, const fs::path& console, size_t nth) {
  const auto start = Clock::now();
  for (;;) {
    std::ifstream file(console);
    std::string text;
    size_t seen = 0;
    while (std::getline(file, text)) {
      if (text.rfind("Frames: ", 0) == 0 && seen++ == nth) {
        std::vector<double> numbers;
        for (size_t pos = 0; pos < text.size();) {
          if (text[pos] >= '0' && text[pos] <= '9') {
            size_t length = 0;
            numbers.push_back(std::stod(text.substr(pos), &length));
            pos += length;
          } else {
            ++pos;
          }
        }
        if (numbers.size() != kFrameColumns.size() + 1) {
          throw std::runtime_error("not a line of frame counts: " + text);
        }
        return {numbers.begin() + 1, numbers.end()};
      }
    }
    if (program.HasEnded()) {
      throw std::runtime_error("the program ended before it printed its frame counts");
    }
    if (Clock::now() - start > std::chrono::minutes(2)) {
      throw std::runtime_error("no frame counts within two minutes");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RunXdotool(const std::string& arguments) {
  if (std::system(("xdotool " + arguments).c_str()) != 0) {
    throw std::runtime_error("xdotool " + arguments + " failed (package xdotool)");
  }
}

// Clicks a point of the designed 1920 x 1080 picture in a window of that size (the picture
// fills the window: every size measured here has the designed shape).
void ClickDesigned(int width, int height, const int point[2]) {
  const int x = point[0] * width / 1920, y = point[1] * height / 1080;
  RunXdotool("mousemove --window " + kWindow + " " + std::to_string(x) + " " + std::to_string(y) +
             " click 1");
}

// Throws unless the window has the size asked for: a smaller one would be measured under the
// wrong name.
void CheckWindowSize(int width, int height) {
  FILE* output = popen(("xdotool getwindowgeometry --shell " + kWindow).c_str(), "r");
  if (!output) {
    throw std::runtime_error("xdotool could not be started");
  }
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, output)) {
    text += buffer;
  }
  pclose(output);
  const std::string asked =
      "WIDTH=" + std::to_string(width) + "\nHEIGHT=" + std::to_string(height) + "\n";
  if (text.find(asked) == std::string::npos) {
    throw std::runtime_error("the window is not " + std::to_string(width) + " x " +
                             std::to_string(height) + " (a larger screen?): " + text);
  }
}

// A renderer of the Windows program: its switch and the name its log gives it.
struct TRenderer {
  const char* name;
  const char* argument;
  const char* logged;
};

// How the window gets its size: from the settings (`askedWidth` x `askedHeight`; none at 0, as
// at a first start, where the window is fitted to the screen), the size it must get, and the
// screen: that of DISPLAY (`screenWidth` 0) or one of the benchmark's own, with or without the
// window manager openbox, whose frame the window fits together with; minimised by the window
// manager once the screen is reached, where asked.
struct TWindowCase {
  int askedWidth = 0, askedHeight = 0;
  int width = 0, height = 0;
  int screenWidth = 0, screenHeight = 0;
  bool windowManager = false;
  bool minimised = false;
};

void BM_Idle(benchmark::State& state, bool office, const TRenderer* renderer, TWindowCase window) {
  if (window.width == 0) {
    window.askedWidth = window.width = static_cast<int>(state.range(0));
    window.askedHeight = window.height = static_cast<int>(state.range(1));
  }
  const int width = window.width, height = window.height;
  const char* secondsText = std::getenv("IDLE_SECONDS");
  const double seconds = secondsText ? std::max(1.0, std::atof(secondsText)) : 5.0;
  fs::path folder;
  double cpuPercentSum = 0, wakeUpsSum = 0;
  std::vector<double> frames(kFrameColumns.size());
  for (auto _ : state) {
    std::optional<TOwnDisplay> display;
    folder = FreshRunFolder("idle");
    if (window.askedWidth > 0) {
      std::ofstream(folder / "config" / "settings.xml")
          << "<data><screen_width value=\"" << window.askedWidth << "\"/><screen_height value=\""
          << window.askedHeight << "\"/></data>";
    }
    try {
      if (window.screenWidth > 0) {
        display.emplace(window.screenWidth, window.screenHeight, window.windowManager);
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    TProgramRun program(
        gProgram, folder,
        renderer ? std::vector<std::string>{renderer->argument} : std::vector<std::string>{});
    try {
      const fs::path log = folder / "log.app.txt";
      WaitForLine(program, log, "Screen \"startscreen\" faded in.");
      if (renderer) {
        // Logged before the fade-in: another name there is a fallback.
        if (!LogHas(log, std::string("Initialized graphics with \"") + renderer->logged + "\".")) {
          throw std::runtime_error(std::string("the program did not open ") + renderer->logged);
        }
      }
      if (renderer || display) {
        CheckWindowSize(width, height);
      }
      if (office) {
        ClickDesigned(width, height, kStartButton);
        WaitForLine(program, log, "Screen \"game\" faded in.");
      }
      if (window.minimised) {
        RunXdotool("windowminimize " + kWindow);
        WaitForLine(program, log, "The window is out of sight");
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const fs::path console = folder / "console.txt";
      std::vector<double> before(frames.size());
      if (!renderer) {
        program.Send(SIGUSR1);
        before = FrameCounts(program, console, 0);
      }
      const double cpuBefore = program.CpuSeconds();
      const double sleepsBefore = program.Sleeps();
      const auto wallBefore = Clock::now();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      const double cpu = program.CpuSeconds() - cpuBefore;
      const double sleeps = program.Sleeps() - sleepsBefore;
      const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
      if (!renderer) {
        program.Send(SIGUSR1);
        const std::vector<double> after = FrameCounts(program, console, 1);
        for (size_t k = 0; k < frames.size(); ++k) {
          frames[k] += after[k] - before[k];
        }
      }
      state.SetIterationTime(wall);
      cpuPercentSum += 100.0 * cpu / wall;
      wakeUpsSum += sleeps / wall;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  fs::remove_all(folder);
  state.counters["cpu_percent"] =
      benchmark::Counter(cpuPercentSum, benchmark::Counter::kAvgIterations);
  state.counters["wake_ups_per_s"] =
      benchmark::Counter(wakeUpsSum, benchmark::Counter::kAvgIterations);
  for (size_t k = 0; k < frames.size() && !renderer; ++k) {
    state.counters[kFrameColumns[k]] =
        benchmark::Counter(frames[k], benchmark::Counter::kAvgIterations);
  }
}

constexpr std::array<TRenderer, 3> kWindowsRenderers = {{{"opengl", "-opengl", "OpenGL"},
                                                         {"directx11", "-directx11", "DirectX 11"},
                                                         {"directx9", "-directx9", "DirectX 9"}}};

// The window a player gets where the designed size does not fit (the settings' numbers stay as
// asked, so every later start does the same), beside the same size asked for in the settings:
// with openbox's frame on a 1920 x 1080 and a 1366 x 768 screen, and without a window manager
// on a 1280 x 720 one.
struct TFittedCase {
  const char* name;
  TWindowCase fitted;
};
constexpr std::array<TFittedCase, 3> kFittedCases = {{
    {"openbox_1920x1080", {0, 0, 1872, 1053, 1920, 1080, true}},
    {"openbox_1366x768", {0, 0, 1328, 747, 1366, 768, true}},
    {"screen_1280x720", {0, 0, 1280, 720, 1280, 720, false}},
}};

// BM_Idle/<screen>[/<renderer>]/w:.../h:..., the renderer only for the Windows program; for the
// Linux program also BM_Idle/<screen>/<fitted case>/fitted and .../asked_<width>x<height>, for
// the Windows program BM_Idle/<screen>/<renderer>/screen_1920x1080/fitted and .../asked_1872x1053.
void Register(const char* screen, bool office) {
  const auto once = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
  };
  const auto sizes = [&](benchmark::internal::Benchmark* b) {
    once(b->Args({1920, 1080})->Args({1280, 720})->Args({960, 540})->ArgNames({"w", "h"}));
  };
  const std::string name = std::string("BM_Idle/") + screen;
  // The office minimised beside the same office in view; the window manager's frame fits
  // beside the designed size on this screen.
  const auto outOfSight = [&](const std::string& base, const TRenderer* renderer) {
    if (!office) {
      return;
    }
    for (const bool minimised : {false, true}) {
      const TWindowCase window{1920, 1080, 1920, 1080, 2000, 1200, true, minimised};
      const std::string full = base + "/openbox_2000x1200/" + (minimised ? "minimised" : "in_view");
      once(benchmark::RegisterBenchmark(full.c_str(), BM_Idle, office, renderer, window));
    }
  };
  if (!IsWindowsProgram(gProgram)) {
    outOfSight(name, nullptr);
    sizes(benchmark::RegisterBenchmark(name.c_str(), BM_Idle, office, nullptr, TWindowCase{}));
    for (const TFittedCase& fitted : kFittedCases) {
      TWindowCase asked = fitted.fitted;
      asked.askedWidth = asked.width;
      asked.askedHeight = asked.height;
      const std::string base = name + "/" + fitted.name;
      const std::string askedName =
          base + "/asked_" + std::to_string(asked.width) + "x" + std::to_string(asked.height);
      once(benchmark::RegisterBenchmark((base + "/fitted").c_str(), BM_Idle, office, nullptr,
                                        fitted.fitted));
      once(benchmark::RegisterBenchmark(askedName.c_str(), BM_Idle, office, nullptr, asked));
    }
    return;
  }
  for (const TRenderer& renderer : kWindowsRenderers) {
    const std::string base = name + "/" + renderer.name;
    outOfSight(base, &renderer);
    sizes(benchmark::RegisterBenchmark(base.c_str(), BM_Idle, office, &renderer, TWindowCase{}));
    // Wine gives the window a frame without a window manager too.
    const TWindowCase fitted{0, 0, 1872, 1053, 1920, 1080, false};
    TWindowCase asked = fitted;
    asked.askedWidth = asked.width;
    asked.askedHeight = asked.height;
    once(benchmark::RegisterBenchmark((base + "/screen_1920x1080/fitted").c_str(), BM_Idle, office,
                                      &renderer, fitted));
    once(benchmark::RegisterBenchmark((base + "/screen_1920x1080/asked_1872x1053").c_str(), BM_Idle,
                                      office, &renderer, asked));
  }
}

}  // namespace

int main(int argc, char** argv) {
  gProgram = ProgramToMeasure(argc, argv);
  Register("start_screen", false);
  Register("office", true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

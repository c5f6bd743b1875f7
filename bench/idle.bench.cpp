// What the program costs while the player does nothing: the CPU time of the real program's
// process per second of wall time, on the start screen and in the office (the starting staff at
// work, nobody touching anything), in windows of 1920 x 1080, 1280 x 720 and 960 x 540. Each case
// starts the program (VORNIX_PROGRAM, or --program=<path>) in a fresh working folder beside the
// repository's assets and config, with a settings file of that size, under the X server of
// DISPLAY; it waits for the screen's fade-in line in the log (the office is reached by clicking
// "Start New Game" with xdotool), lets a second pass, then reads the process's user and system
// time (/proc/<pid>/stat) across the measured wall time (IDLE_SECONDS in the environment, default
// 5).
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_idle
//
// 100 % is one core. With a software renderer every drawn frame is CPU time, so the figure
// shows how many frames the program draws as much as what one costs; the machine's load
// changes it.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string gProgram = VORNIX_PROGRAM;
constexpr int kStartButton[2] = {960, 525};  // "Start New Game" in the designed picture

// User plus system time of the process, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold blanks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    throw std::runtime_error("no /proc stat for the program");
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // State is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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

void WaitForLine(pid_t pid, const fs::path& log, const std::string& line) {
  const auto start = Clock::now();
  while (!LogHas(log, line)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      throw std::runtime_error("the program ended before the log said: " + line);
    }
    if (Clock::now() - start > std::chrono::minutes(2)) {
      throw std::runtime_error("the log did not say within two minutes: " + line);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int Run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Clicks a point of the designed 1920 x 1080 picture in a window of that size (the picture
// fills the window: every size measured here has the designed shape).
void ClickDesigned(int width, int height, const int point[2]) {
  const std::string window = "$(xdotool search --sync --onlyvisible --name '^Vornix' | head -n 1)";
  const int x = point[0] * width / 1920, y = point[1] * height / 1080;
  const std::string command = "xdotool mousemove --window " + window + " " + std::to_string(x) +
                              " " + std::to_string(y) + " click 1";
  if (Run({"sh", "-c", command}) != 0) {
    throw std::runtime_error("xdotool failed (package xdotool)");
  }
}

void BM_Idle(benchmark::State& state, bool office) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const char* secondsText = std::getenv("IDLE_SECONDS");
  const double seconds = secondsText ? std::max(1.0, std::atof(secondsText)) : 5.0;
  const fs::path repo = VORNIX_SOURCE_DIR;
  const fs::path folder = fs::temp_directory_path() / ("vornix-idle-" + std::to_string(getpid()));
  double cpuPercentSum = 0;
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(repo / "assets", folder / "assets");
    fs::copy(repo / "config", folder / "config", fs::copy_options::recursive);
    std::ofstream(folder / "config" / "settings.xml")
        << "<data><screen_width value=\"" << width << "\"/><screen_height value=\"" << height
        << "\"/></data>";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) {
        _exit(127);
      }
      setenv("VORNIX_UNATTENDED", "1", 1);
      if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) {
        (void)quiet;
        dup2(STDOUT_FILENO, STDERR_FILENO);
      }
      execl(gProgram.c_str(), gProgram.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    try {
      const fs::path log = folder / "log.app.txt";
      WaitForLine(pid, log, "Screen \"startscreen\" faded in.");
      if (office) {
        ClickDesigned(width, height, kStartButton);
        WaitForLine(pid, log, "Screen \"game\" faded in.");
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const double cpuBefore = ProcessCpuSeconds(pid);
      const auto wallBefore = Clock::now();
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      const double cpu = ProcessCpuSeconds(pid) - cpuBefore;
      const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
      state.SetIterationTime(wall);
      cpuPercentSum += 100.0 * cpu / wall;
    } catch (const std::exception& e) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      state.SkipWithError(e.what());
      break;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  fs::remove_all(folder);
  state.counters["cpu_percent"] =
      benchmark::Counter(cpuPercentSum, benchmark::Counter::kAvgIterations);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({1280, 720})->Args({960, 540});
  b->ArgNames({"w", "h"})->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
}

BENCHMARK_CAPTURE(BM_Idle, start_screen, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Idle, office, true)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      gProgram = fs::absolute(argv[i] + 10).string();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

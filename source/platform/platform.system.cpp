#include "platform/platform.system.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace {

std::function<int32_t()>& MilliSecsSource() {
  static std::function<int32_t()> source;
  return source;
}

std::function<void(int32_t)>& DelayHandler() {
  static std::function<void(int32_t)> handler;
  return handler;
}

std::function<void(const std::string&)>& ConsoleSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// splitmix64: small, fast and with a fixed start state.
constexpr uint64_t kRandStart = 0x2545F4914F6CDD1DULL;
uint64_t randState = kRandStart;

uint64_t NextRandom() {
  uint64_t z = (randState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int32_t RealMilliSecs() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keep the low 32 bits: the counter wraps like the platform's.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

}  // namespace

int32_t MilliSecs() {
  const auto& source = MilliSecsSource();
  return source ? source() : RealMilliSecs();
}

void Delay(int32_t milliseconds) {
  const auto& handler = DelayHandler();
  if (handler) {
    handler(milliseconds);
  } else if (milliseconds > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void SetMilliSecsSource(std::function<int32_t()> source) {
  MilliSecsSource() = std::move(source);
}
void SetDelayHandler(std::function<void(int32_t)> handler) {
  DelayHandler() = std::move(handler);
}

int32_t Rand(int32_t min, int32_t max) {
  if (min > max) std::swap(min, max);
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int32_t>(min + static_cast<int64_t>(NextRandom() % range));
}

void ResetRand() {
  randState = kRandStart;
}

bool Print(std::string_view line) {
  const auto& sink = ConsoleSink();
  if (sink) {
    sink(std::string(line));
    return true;
  }
  // A stream that failed once stays failed; each line tries again (a console may come back).
  std::clearerr(stdout);
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF;
  return std::fflush(stdout) == 0 && written;
}

#ifdef _WIN32

void PrepareProcess() {}

#else

void PrepareProcess() {
  for (int standard = 0; standard <= 2; ++standard) {
    if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number is taken, which is this one: the ones below are open by now.
    const int opened = open("/dev/null", standard == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != standard) {
      dup2(opened, standard);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

#endif

#ifdef _WIN32

namespace {

// A handle the starter gave: a file, a pipe or a console. A program without a console that was
// started plainly has none (or one that leads nowhere).
bool StartedWithHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachParentConsole() {
  const bool output = StartedWithHandle(STD_OUTPUT_HANDLE);
  const bool errors = StartedWithHandle(STD_ERROR_HANDLE);
  // Attached even when both streams are redirected: Ctrl-C in that console then reaches the
  // program as the close request.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    return;
  }
  // Only the streams that lead nowhere: a redirected one keeps its file or pipe.
  if (!output) {
    static_cast<void>(std::freopen("CONOUT$", "w", stdout));
  }
  if (!errors) {
    static_cast<void>(std::freopen("CONOUT$", "w", stderr));
  }
}

#else

void AttachParentConsole() {}

#endif

void SetConsoleSink(std::function<void(const std::string&)> sink) {
  ConsoleSink() = std::move(sink);
}

std::string CurrentDateTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buffer[256];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

namespace {

std::vector<std::string>& StoredAppArgs() {
  static std::vector<std::string> args;
  return args;
}

}  // namespace

void SetAppArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    args.emplace_back(argv[i] ? argv[i] : "");
  }
  SetAppArgs(std::move(args));
}

void SetAppArgs(std::vector<std::string> args) {
  StoredAppArgs() = std::move(args);
}

const std::vector<std::string>& AppArgs() {
  return StoredAppArgs();
}

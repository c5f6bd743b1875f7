#include "platform/platform.system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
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
bool DelayReplaced() {
  return static_cast<bool>(DelayHandler());
}

void RequireThreads() {
  const unsigned wanted = std::max(1u, std::thread::hardware_concurrency()) + 2;
  std::vector<std::thread> threads;
  threads.reserve(wanted);
  std::mutex lock;
  std::condition_variable released;
  bool done = false;
  std::string refusal;
  // They all live at once, as the driver's would: each waits until the last one is made.
  try {
    for (unsigned i = 0; i < wanted; ++i) {
      threads.emplace_back([&] {
        std::unique_lock<std::mutex> guard(lock);
        released.wait(guard, [&] { return done; });
      });
    }
  } catch (const std::system_error& error) {
    refusal = error.what();
  }
  {
    const std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  released.notify_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (!refusal.empty()) {
    throw std::runtime_error("Vornix cannot make the threads it needs (" + refusal +
                             "): the limit of processes (ulimit -u) or the container's is "
                             "reached.");
  }
}

int32_t Rand(int32_t min, int32_t max) {
  if (min > max) std::swap(min, max);
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int32_t>(min + static_cast<int64_t>(NextRandom() % range));
}

void ResetRand() {
  randState = kRandStart;
}

#ifdef _WIN32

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

void FlushConsole() {}

#else

namespace {

// Where console lines go: written at once to an output that cannot wait (a regular file, or a
// description PrepareProcess made not to wait), else handed to the console's writer thread.
std::atomic<bool> consoleQueued{false};

// Lines for an output the program cannot make not to wait: a socket (a session's journal), and a
// pipe or terminal that /proc refuses to open again (one of another user). One thread writes them
// and waits in the game's place when the reader stops reading; the game only queues. The queue
// holds at most kConsoleQueueBytes: past that lines are dropped and counted, and where the
// console takes lines again it first reads how many it missed. Made once and never destroyed: at
// the process's end the thread may still wait inside a write.
struct TConsoleQueue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::string> lines;
  size_t bytes = 0;
  uint64_t dropped = 0;
  bool writing = false;
  bool started = false;
  bool noThread = false;
};

constexpr size_t kConsoleQueueBytes = size_t{64} << 10;
// How long the end waits for queued lines to reach a console that takes them.
constexpr int kConsoleFlushMilliseconds = 1000;

TConsoleQueue& ConsoleQueue() {
  static TConsoleQueue* const queue = new TConsoleQueue;  // NOLINT: outlives its thread
  return *queue;
}

// Written in one call where it fits, so that a line a full console cannot take is lost whole
// where a buffer would keep a piece for later. A line cut by a full console is ended before the
// next one, so that one starts on a line of its own.
bool WriteToStandardOutput(std::string_view line, bool& lineCut) {
  std::string text;
  text.reserve(line.size() + 2);
  if (lineCut) {
    text += '\n';
  }
  text.append(line);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (done > 0) {
    lineCut = done < text.size();
  }
  return done == text.size();
}

void WriteQueuedLines(TConsoleQueue& queue) {
  bool lineCut = false;
  std::unique_lock<std::mutex> guard(queue.lock);
  for (;;) {
    queue.changed.wait(guard, [&queue] { return !queue.lines.empty(); });
    std::string text;
    for (const std::string& line : queue.lines) {
      text += line;
    }
    queue.lines.clear();
    queue.bytes = 0;
    queue.writing = true;
    guard.unlock();
    // A console that fails (its reader gone) loses what it is given; nothing waits for it.
    static_cast<void>(WriteToStandardOutput(text, lineCut));
    guard.lock();
    queue.writing = false;
    queue.changed.notify_all();
  }
}

// A socket or pipe whose reader is gone (closed its end) says so at once; its writer thread would
// find out only after the line was queued, and lose it unseen.
bool ReaderGone(int output) {
  pollfd state{output, POLLOUT, 0};
  return poll(&state, 1, 0) == 1 && (state.revents & (POLLERR | POLLHUP)) != 0;
}

bool QueueConsoleLine(std::string_view line) {
  if (ReaderGone(STDOUT_FILENO)) {
    return false;
  }
  TConsoleQueue& queue = ConsoleQueue();
  const std::lock_guard<std::mutex> guard(queue.lock);
  if (!queue.started) {
    queue.started = true;
    try {
      std::thread(WriteQueuedLines, std::ref(queue)).detach();
    } catch (const std::system_error&) {
      // No thread to be had (a limit of processes): the lines are lost rather than waited for.
      queue.noThread = true;
    }
  }
  if (queue.noThread || queue.bytes + line.size() + 1 > kConsoleQueueBytes) {
    ++queue.dropped;
    return false;
  }
  if (queue.dropped != 0) {
    std::string note = "(" + std::to_string(queue.dropped) + " console line" +
                       (queue.dropped == 1 ? " was" : "s were") +
                       " dropped here: the console did not take them in time.)\n";
    queue.bytes += note.size();
    queue.lines.push_back(std::move(note));
    queue.dropped = 0;
  }
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text += '\n';
  queue.bytes += text.size();
  queue.lines.push_back(std::move(text));
  queue.changed.notify_all();
  return true;
}

}  // namespace

bool Print(std::string_view line) {
  const auto& sink = ConsoleSink();
  if (sink) {
    sink(std::string(line));
    return true;
  }
  if (consoleQueued) {
    return QueueConsoleLine(line);
  }
  static bool lineCut = false;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text += '\n';
  return WriteToStandardOutput(text, lineCut);
}

void FlushConsole() {
  if (!consoleQueued) {
    return;
  }
  TConsoleQueue& queue = ConsoleQueue();
  std::unique_lock<std::mutex> guard(queue.lock);
  queue.changed.wait_for(guard, std::chrono::milliseconds(kConsoleFlushMilliseconds),
                         [&queue] { return queue.lines.empty() && !queue.writing; });
}

#endif

#ifdef _WIN32

void PrepareProcess() {}

// Ctrl-C in the console reaches the Windows program as the window's close request (SDL's).
bool EndRequested() {
  return false;
}

void StopHereForTest(std::string_view) {}

void EndProceeds() {}
void DisarmEndBackstop() {}
void SetEndBackstopTick(int32_t) {}
void TickEndBackstopForTests() {}

#else

namespace {

// A console that is a pipe or a terminal holds a write while its reader does not read (a pager,
// a terminal paused with Ctrl-S, a stuck log collector), and the game with it. The stream is
// opened once more, through /proc, as a description of the program's own that does not wait:
// the starter's description of the same pipe or terminal (a shell's) keeps waiting, as its owner
// expects. A file or the null device never waits for a reader. A socket, which /proc cannot open,
// and a pipe or terminal that it refuses (another user's) keep what they are, and their lines go
// through the console's writer thread.
void StopWaitingForReader(int standard) {
  struct stat info {};
  if (fstat(standard, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    return;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(standard);
  const int reopened = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (reopened < 0) {
    return;
  }
  dup2(reopened, standard);
  close(reopened);
}

bool CannotWait(int standard) {
  struct stat info {};
  if (fstat(standard, &info) != 0) {
    return true;
  }
  const int flags = fcntl(standard, F_GETFL);
  return S_ISREG(info.st_mode) || (flags != -1 && (flags & O_NONBLOCK) != 0);
}

// A request to end from outside (kEndSignals). The handler only notes it; the game's loop takes it
// as a close request, and a long task (a resource load) asks for it between its steps. The program
// can also sit where nobody asks: a driver or a device that stalls at the start, a display that
// does not answer (its server stopped, the link to it dead) in the middle of a frame or of the end.
// So from the request on, a timer ticks; each tick looks whether the program answered since the
// last (EndRequested, EndProceeds), and after kSilentTicks ticks without an answer the program ends
// there, without its normal end. Handlers may run on any thread: the shared values are atomics.
std::atomic<int> endSignal{0};
std::atomic<unsigned> answers{0};
std::atomic<bool> backstopOff{false};
std::atomic<unsigned> answersSeen{0};
std::atomic<int> silentTicks{0};
std::atomic<long> tickMicroseconds{1000000};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<long>::is_always_lock_free);

constexpr int kSilentTicks = 3;

void ArmBackstop(long microseconds) {
  itimerval tick{};
  tick.it_value.tv_sec = microseconds / 1000000;
  tick.it_value.tv_usec = microseconds % 1000000;
  tick.it_interval = tick.it_value;
  setitimer(ITIMER_REAL, &tick, nullptr);
}

extern "C" void NoteEndRequest(int number) {
  int none = 0;
  if (!endSignal.compare_exchange_strong(none, number) || backstopOff) {
    return;
  }
  answersSeen = answers.load();
  silentTicks = 0;
  ArmBackstop(tickMicroseconds);
}

extern "C" void EndUnansweredRequest(int) {
  if (backstopOff || endSignal == 0) {
    return;
  }
  const unsigned now = answers.load();
  if (now != answersSeen.exchange(now)) {
    silentTicks = 0;
    return;
  }
  if (++silentTicks < kSilentTicks) {
    return;
  }
  static const char kLine[] =
      "Vornix was asked to end and does not answer (its display or a device does not respond); it "
      "ends at once, without its normal end.\n";
  WriteLastLine(kLine, sizeof kLine - 1);
  _exit(1);
}

// A signal mask survives exec, and a starter may hand one on (a launcher's thread that blocks
// signals): a blocked request to end would stay pending for ever, a blocked tick would leave the
// backstop silent. The threads made later take this thread's mask.
void UnblockEndSignals() {
  const sigset_t relied = EndSignalsAndTick();
  pthread_sigmask(SIG_UNBLOCK, &relied, nullptr);
}

void CatchEndRequests() {
  UnblockEndSignals();
  struct sigaction backstop {};
  backstop.sa_handler = EndUnansweredRequest;
  sigemptyset(&backstop.sa_mask);
  backstop.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &backstop, nullptr);
  for (const int number : kEndSignals) {
    struct sigaction before {};
    sigaction(number, nullptr, &before);
    // A program started to ignore these (`nohup`, a shell's background job for Ctrl-C) keeps
    // ignoring them, as its starter asked.
    if (number != SIGTERM && before.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction note {};
    note.sa_handler = NoteEndRequest;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    sigaction(number, &note, nullptr);
  }
}

}  // namespace

sigset_t EndSignalsAndTick() {
  sigset_t relied{};
  sigemptyset(&relied);
  for (const int number : kEndSignals) {
    sigaddset(&relied, number);
  }
  sigaddset(&relied, SIGALRM);
  return relied;
}

// The description may be shared with other processes (a journal's socket): it waits again as
// soon as the line is out or lost.
void WriteLastLine(const char* text, size_t size) {
  const int flags = fcntl(STDERR_FILENO, F_GETFL);
  const bool waits = flags != -1 && (flags & O_NONBLOCK) == 0;
  if (waits) {
    fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
  }
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, size);
  if (waits) {
    fcntl(STDERR_FILENO, F_SETFL, flags);
  }
}

bool EndRequested() {
  if (endSignal == 0) {
    return false;
  }
  ++answers;
  return true;
}

void EndProceeds() {
  ++answers;
}

void DisarmEndBackstop() {
  backstopOff = true;
  if (endSignal != 0) {
    ArmBackstop(0);
  }
}

void SetEndBackstopTick(int32_t milliseconds) {
  tickMicroseconds = milliseconds > 0 ? long{milliseconds} * 1000 : 1000000;
}

void TickEndBackstopForTests() {
  EndUnansweredRequest(SIGALRM);
}

void StopHereForTest(std::string_view point) {
  const char* const at = std::getenv("VORNIX_TEST_STOP_AT");
  if (at != nullptr && point == at) {
    raise(SIGSTOP);
  }
}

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
  StopWaitingForReader(STDOUT_FILENO);
  StopWaitingForReader(STDERR_FILENO);
  consoleQueued = !CannotWait(STDOUT_FILENO);
  CatchEndRequests();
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

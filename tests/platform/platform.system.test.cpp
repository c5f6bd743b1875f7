#include "platform/platform.system.h"

#include <gtest/gtest.h>

#include "platform/platform.shutdown.h"
#include "platform/platform.windowsystem.h"
#include "support/test.support.h"

TEST(System, RandStaysInBoundsAndRepeatsAfterReset) {
  ResetRand();
  std::vector<int32_t> first;
  for (int i = 0; i < 200; ++i) {
    const int32_t v = Rand(3, 5);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
    first.push_back(v);
  }
  ResetRand();
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Rand(3, 5), first[static_cast<size_t>(i)]);
  EXPECT_EQ(Rand(7, 7), 7);
  const int32_t swapped = Rand(10, 1);
  EXPECT_GE(swapped, 1);
  EXPECT_LE(swapped, 10);
  Rand(INT32_MIN, INT32_MAX);  // the full range must not overflow
}

TEST(System, FakeClockAndConsoleSeams) {
  {
    TFakeClock clock(2147483600);
    EXPECT_EQ(MilliSecs(), 2147483600);
    clock.Advance(100);
    EXPECT_EQ(MilliSecs(), -2147483596);  // wrapped like the real counter
    Delay(25);
    EXPECT_EQ(clock.TotalDelay(), 25);
  }
  TCapturedConsole console;
  Print("hello");
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0], "hello");
}

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// Started with its standard descriptors closed, the program's first file would otherwise become
// its standard output. The check runs in a child process, whose descriptors and signals it may
// change; the exit status says which check failed.
TEST(System, PrepareProcessMakesClosedStandardDescriptorsAndFailedWritesHarmless) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(0);
    close(1);
    close(2);
    PrepareProcess();
    struct stat null {};
    stat("/dev/null", &null);
    for (int standard = 0; standard <= 2; ++standard) {
      struct stat opened {};
      if (fstat(standard, &opened) != 0 || opened.st_rdev != null.st_rdev) _exit(10 + standard);
    }
    const int file = open("/dev/null", O_RDONLY);
    if (file <= 2) _exit(20);
    struct sigaction pipe {
    }, size{};
    sigaction(SIGPIPE, nullptr, &pipe);
    sigaction(SIGXFSZ, nullptr, &size);
    if (pipe.sa_handler != SIG_IGN || size.sa_handler != SIG_IGN) _exit(30);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// The requests to end, written out here so that one dropped from the program's list fails.
constexpr int kRequestsToEnd[] = {SIGTERM, SIGINT, SIGHUP};

// Runs `check` in a child process, whose descriptors, signals and timers it may change; the exit
// status says which step failed (0: none). A child that waits for what never comes (a write that
// waits, a backstop that never ends it) is killed after a minute: -2. The child starts as a
// program whose starter ignored none of the requests to end: this test program may itself run
// with some ignored (under nohup, as a script's background job), and the child would keep them
// so, as the program rightly does.
template <typename TCheck>
int InChild(TCheck check) {
  const pid_t child = fork();
  if (child == 0) {
    for (const int number : kRequestsToEnd) std::signal(number, SIG_DFL);
    _exit(check());
  }
  if (child < 0) {
    return -1;
  }
  int status = -1;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -2;
    }
    const timespec step{0, 10000000L};
    nanosleep(&step, nullptr);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

// A pipe whose reader stops reading: a line that does not fit is lost at once, the next one that
// fits is written, and the starter's own description of the pipe still waits.
TEST(System, AFullConsolePipeLosesTheLineInsteadOfWaiting) {
  EXPECT_EQ(InChild([] {
              int ends[2];
              if (pipe(ends) != 0) return 1;
              const int size = fcntl(ends[1], F_SETPIPE_SZ, 4096);
              const std::string full(static_cast<size_t>(size), '-');
              if (write(ends[1], full.data(), full.size()) != size) return 2;
              dup2(ends[1], STDOUT_FILENO);
              PrepareProcess();
              if (Print("lost")) return 3;
              if ((fcntl(ends[1], F_GETFL) & O_NONBLOCK) != 0) return 4;
              std::string drained(full.size(), '\0');
              if (read(ends[0], drained.data(), drained.size()) != size) return 5;
              if (!Print("written")) return 6;
              std::string line(8, '\0');
              if (read(ends[0], line.data(), line.size()) != 8 || line != "written\n") return 7;
              return 0;
            }),
            0);
}

namespace {

// A standard output or error that PrepareProcess cannot make not to wait, full from the start:
// the sending end of a socket pair, or a pipe of another user (the program runs as nobody, and
// /proc refuses to open root's pipe again). Gives the reading end, or 0 where `readerGone` closed
// it.
int FullOutputThatWaits(bool socket, int standard = STDOUT_FILENO, bool readerGone = false) {
  int ends[2];
  if (socket) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return -1;
    const int small = 4096;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  } else {
    if (pipe(ends) != 0) return -1;
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
  }
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const std::string filler(512, '-');
  while (write(ends[1], filler.data(), filler.size()) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  dup2(ends[1], standard);
  close(ends[1]);
  if (readerGone) {
    close(ends[0]);
    ends[0] = 0;
  }
  if (!socket && (setgid(65534) != 0 || setuid(65534) != 0)) return -1;
  return ends[0];
}

// Reads until `text` has come; false at the end of the stream.
bool ReadUntil(int reader, const std::string& text, std::string& read) {
  char buffer[4096];
  while (read.find(text) == std::string::npos) {
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got <= 0) return false;
    read.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

// The backstop counts ticks from a request to end: each tick after which the program answered
// (EndRequested, EndProceeds) starts the count again, and the third silent one ends the program
// with status 1. Past the display and the devices (DisarmEndBackstop, which the platform's end
// calls), no tick ends it. The ticks are given by hand: the timer's own would come only after a
// day. Steps: r the request (SIGTERM), t a tick, q EndRequested, a EndProceeds, d
// DisarmEndBackstop, e EndPlatform.
TEST(System, TheEndsBackstopEndsTheProgramAtTheThirdSilentTick) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"ttttt", 0},   {"rtt", 0},     {"rttt", 1},     {"rqttt", 0},
      {"rqtttt", 1},  {"rttatt", 0},  {"rttatttt", 1}, {"rtatatata", 0},
      {"rdttttt", 0}, {"drttttt", 0}, {"rettttt", 0},
  };
  for (const auto& [steps, status] : cases) {
    EXPECT_EQ(InChild([steps = steps] {
                PrepareProcess();
                SetEndBackstopTick(86400000);
                for (const char step : steps) {
                  switch (step) {
                    case 'r':
                      raise(SIGTERM);
                      break;
                    case 't':
                      TickEndBackstopForTests();
                      break;
                    case 'q':
                      if (!EndRequested()) return 2;
                      break;
                    case 'a':
                      EndProceeds();
                      break;
                    case 'd':
                      DisarmEndBackstop();
                      break;
                    case 'e':
                      EndPlatform();
                      break;
                  }
                }
                return 0;
              }),
              status)
        << steps;
  }
}

// A tick of 20 ms instead of a second: the timer's ticks end a program that does not answer.
constexpr int32_t kTick = 20;

TEST(System, ARequestToEndEndsAProgramThatStopsAnswering) {
  // Nobody answers (a start held somewhere), or the request was taken and the end then stalls
  // (a display that does not respond): the program ends with status 1, not by the signal, also
  // where its last line cannot be written (standard error a socket whose reader stopped).
  for (const bool taken : {false, true}) {
    EXPECT_EQ(InChild([taken] {
                if (taken && FullOutputThatWaits(true, STDERR_FILENO) < 0) return 3;
                PrepareProcess();
                SetEndBackstopTick(kTick);
                raise(SIGTERM);
                if (taken && !EndRequested()) return 2;
                for (;;) pause();
                return 0;
              }),
              1)
        << taken;
  }
  // Past the display and the devices, the end may take its time (the sanitizers' check), with a
  // request before or after: the timer no longer ticks.
  for (const bool requestFirst : {true, false}) {
    EXPECT_EQ(InChild([requestFirst] {
                PrepareProcess();
                SetEndBackstopTick(kTick);
                if (requestFirst) raise(SIGTERM);
                DisarmEndBackstop();
                if (!requestFirst) raise(SIGTERM);
                // Whole, also where a tick interrupts it.
                timespec silent{0, long{10} * kTick * 1000000L};
                while (nanosleep(&silent, &silent) != 0) {
                }
                return 0;
              }),
              0)
        << requestFirst;
  }
  // Each signal is a request to end.
  for (const int number : kRequestsToEnd) {
    EXPECT_EQ(InChild([number] {
                PrepareProcess();
                if (EndRequested()) return 1;
                raise(number);
                return EndRequested() ? 0 : 2;
              }),
              0)
        << number;
  }
  // Started to ignore the terminal's end (nohup) or Ctrl-C (a shell's background job), the
  // program keeps ignoring it; a service's end (SIGTERM) is a request to end all the same.
  const struct {
    int number;
    bool requested;
  } ignored[] = {{SIGTERM, true}, {SIGINT, false}, {SIGHUP, false}};
  for (const auto& c : ignored) {
    EXPECT_EQ(InChild([number = c.number] {
                std::signal(number, SIG_IGN);
                PrepareProcess();
                raise(number);
                return EndRequested() ? 1 : 0;
              }),
              c.requested ? 1 : 0)
        << c.number;
  }
}

// A signal mask survives exec: a starter that blocked the requests to end and the backstop's
// tick (a launcher's thread) hands them on blocked. Each request still reaches the program, and
// one it leaves unanswered still ends it.
TEST(System, SignalsBlockedByTheStarterStillReachTheProgram) {
  // What the program unblocks, and what the starter here blocks: the requests to end and the
  // backstop's tick, and nothing else.
  const sigset_t relied = EndSignalsAndTick();
  for (int number = 1; number < NSIG; ++number) {
    const bool expected =
        number == SIGTERM || number == SIGINT || number == SIGHUP || number == SIGALRM;
    EXPECT_EQ(sigismember(&relied, number) == 1, expected) << number;
  }
  for (const int number : kRequestsToEnd) {
    EXPECT_EQ(InChild([number, relied] {
                pthread_sigmask(SIG_BLOCK, &relied, nullptr);
                PrepareProcess();
                SetEndBackstopTick(kTick);
                raise(number);
                if (!EndRequested()) return 2;
                for (;;) pause();
                return 0;
              }),
              1)
        << number;
  }
}

// The line of a fatal error, the program's last, to a standard error that would wait (a socket
// whose reader stopped, another user's pipe): it is lost, and the end goes on. With a reader that
// reads, it comes whole.
TEST(System, AFatalErrorsLineNeverWaitsForTheConsole) {
  for (const bool socket : {true, false}) {
    EXPECT_EQ(InChild([socket] {
                if (FullOutputThatWaits(socket, STDERR_FILENO) < 0) return 3;
                PrepareProcess();
                NotifyFatalError("Vornix has to stop.", "");
                return 0;
              }),
              0)
        << socket;
  }
  EXPECT_EQ(InChild([] {
              int ends[2];
              if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 1;
              dup2(ends[1], STDERR_FILENO);
              PrepareProcess();
              NotifyFatalError("Vornix has to stop.", "");
              std::string read;
              return ReadUntil(ends[0], "Vornix has to stop.\n", read) ? 0 : 2;
            }),
            0);
}

// The reader stops reading an output that the program cannot make not to wait: the lines queue
// up to the bound and the next ones are dropped, while Print never waits. Once the reader reads
// again, the queued lines come, then how many were dropped, then the next line.
TEST(System, AConsoleThatWaitsGetsItsLinesFromAQueueThatDropsWhatItCannotHold) {
  for (const bool socket : {true, false}) {
    if (!socket && geteuid() != 0) {
      continue;  // only root can make a pipe of another user
    }
    EXPECT_EQ(InChild([socket] {
                const int reader = FullOutputThatWaits(socket);
                if (reader < 0) return 1;
                PrepareProcess();
                if ((fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) != 0) return 2;
                // The queue holds 64 KiB; the thread may have taken as much again before its
                // write began to wait.
                const size_t queueBytes = size_t{64} << 10;
                int queued = 0;
                size_t bytes = 0;
                for (std::string line = "line 0"; Print(line);
                     line = "line " + std::to_string(queued)) {
                  bytes += line.size() + 1;
                  if (++queued > 100000) return 3;
                }
                const size_t refused = ("line " + std::to_string(queued)).size() + 1;
                if (bytes + refused <= queueBytes || bytes > 2 * queueBytes) return 4;
                // The line that did not fit, four times more: none fits.
                const std::string dropped = "line " + std::to_string(queued);
                for (int again = 1; again < 5; ++again) {
                  if (Print(dropped)) return 5;
                }
                // The end gives the queue its second, though nothing is written in it.
                const auto flushed = std::chrono::steady_clock::now();
                FlushConsole();
                if (std::chrono::steady_clock::now() - flushed < std::chrono::seconds(1)) {
                  return 11;
                }
                std::string read;
                const std::string last = "line " + std::to_string(queued - 1) + "\n";
                const std::string note =
                    "(5 console lines were dropped here: the console did not take them in time.)\n";
                if (!ReadUntil(reader, last, read)) return 6;
                if (!Print("after")) return 7;
                if (!ReadUntil(reader, "after\n", read)) return 8;
                if (read.find(last + note + "after\n") == std::string::npos) return 9;
                if (read.find(dropped + "\n") != std::string::npos) return 10;
                return 0;
              }),
              0)
        << (socket ? "socket" : "another user's pipe");
  }
}

// The reader of an output that the program cannot make not to wait is gone (a journal that
// ended): each line is reported lost, none queued to be lost unseen.
TEST(System, PrintSaysALineIsLostWhereTheReaderOfAConsoleThatWaitsIsGone) {
  for (const bool socket : {true, false}) {
    if (!socket && geteuid() != 0) {
      continue;  // only root can make a pipe of another user
    }
    EXPECT_EQ(InChild([socket] {
                if (FullOutputThatWaits(socket, STDOUT_FILENO, true) < 0) return 1;
                PrepareProcess();
                if ((fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK) != 0) return 2;
                for (int line = 0; line < 5; ++line) {
                  if (Print("lost " + std::to_string(line))) return 10 + line;
                }
                return 0;
              }),
              0)
        << (socket ? "socket" : "another user's pipe");
  }
}

TEST(System, PrintSaysWhetherTheLineWasWritten) {
  {
    TConsoleReaderGone gone;
    EXPECT_FALSE(Print("lost"));
    EXPECT_FALSE(Print("lost again"));
  }
  // The console is back: the failure of before does not stick.
  EXPECT_TRUE(Print("written"));
}
#endif

#include "platform/platform.system.h"

#include <gtest/gtest.h>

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

// Runs `check` in a child process, whose descriptors, signals and timers it may change; the exit
// status says which step failed (0: none).
template <typename TCheck>
int InChild(TCheck check) {
  const pid_t child = fork();
  if (child == 0) {
    _exit(check());
  }
  int status = -1;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    return -1;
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

TEST(System, SignalsToEndAreRequestsThatALongTaskOrTheLoopTakes) {
  // Each signal is noted as a request and the program goes on; a request taken by a long task
  // outlives the second in which it must be answered.
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EQ(InChild([number] {
                PrepareProcess();
                if (EndRequested()) return 1;
                raise(number);
                if (!EndRequested()) return 2;
                pause();  // until the backstop's timer has come and gone
                return 0;
              }),
              0)
        << number;
  }
  // Nobody takes it: the start is held somewhere, and the program ends a second later, with
  // status 1 (not by the signal).
  EXPECT_EQ(InChild([] {
              PrepareProcess();
              raise(SIGTERM);
              for (;;) pause();
              return 0;
            }),
            1);
  // Once the loop polls, it takes every request at its next pass, however long a pass lasts.
  EXPECT_EQ(InChild([] {
              PrepareProcess();
              EndRequestsPolled();
              raise(SIGHUP);
              alarm(2);
              pause();
              return EndRequested() ? 0 : 1;
            }),
            0);
  // Started to ignore the terminal's end (nohup), the program keeps ignoring it.
  EXPECT_EQ(InChild([] {
              std::signal(SIGHUP, SIG_IGN);
              PrepareProcess();
              raise(SIGHUP);
              return EndRequested() ? 1 : 0;
            }),
            0);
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

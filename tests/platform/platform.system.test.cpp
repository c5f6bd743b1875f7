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

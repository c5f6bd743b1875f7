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

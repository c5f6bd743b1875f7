// The test programs' main on Windows, which run under Wine.
//
// It ends the process at once after Google Test's report (EndProcessOrReturn says why): a
// program killed by Wine's server after every test had passed was seen on a busy machine.
// Returning from main, exit() and ExitProcess all go through the C library's exit. The last line
// says the program ended of itself, which tests/support/wine-test reads.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/platform.shutdown.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::printf("The test program ends with status %d.\n", status);
  return EndProcessOrReturn(status);
}

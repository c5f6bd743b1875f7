// The test programs' main on Windows, which run under Wine.
//
// Wine's server ends a process by SIGKILL when its Unix side is still there about half a second
// after its last thread ended. Returning from main, exit() and ExitProcess all end that Unix
// side with the C library's exit(), which runs the destructors of every Unix library Wine
// loaded (Mesa's driver with LLVM, X11, ...) after the server has seen the last thread go: on a
// busy machine that took longer, and the program was killed after every test had passed.
// TerminateProcess on the process itself ends its Unix side with _exit(), without them. By then
// Google Test has reported (and written its XML report), and the C streams are flushed; the
// last line says the program ended of itself, which tests/support/wine-test reads.
#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::printf("The test program ends with status %d.\n", status);
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return status;
}

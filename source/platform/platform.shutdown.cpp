/*
 * Winds down sound, then graphics, then the console, before the process ends.
 */
#include "platform/platform.shutdown.h"

#include "platform/platform.audio.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

void EndPlatform() {
  EndProceeds();
  EndAudioOutput();
  // Answers the backstop again, so silent ticks from stopping the sound don't count against the
  // graphics teardown.
  EndProceeds();
  ShutDownGraphics();
  DisarmEndBackstop();
  FlushConsole();
}

int EndProcessOrReturn(int status) {
  std::fflush(nullptr);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
  return status;
}

#include "platform/platform.shutdown.h"

#include "platform/platform.audio.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"

void EndPlatform() {
  EndProceeds();
  EndAudioOutput();
  EndProceeds();
  ShutDownGraphics();
  DisarmEndBackstop();
  FlushConsole();
}

#include "platform/platform.shutdown.h"

#include "platform/platform.audio.h"
#include "platform/platform.gfx.h"

void EndPlatform() {
  EndAudioOutput();
  ShutDownGraphics();
}

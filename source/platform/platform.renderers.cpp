/*
 * Turns a Direct3D version number into a call of that driver's maker, so callers need no platform
 * checks.
 */
#include "platform/platform.renderers.h"

#include "platform/platform.gfx.h"

std::shared_ptr<TDrawBackend> Direct3DDriver(int version) {
#ifdef _WIN32
  switch (version) {
    case 11:
      return Direct3D11Driver();
    case 9:
      return Direct3D9Driver();
    case 7:
      return Direct3D7Driver();
    default:
      return nullptr;
  }
#else
  (void)version;
  return nullptr;
#endif
}

// PNG and JPEG loading on any bytes. A picture that loads must be whole: its first and last
// pixels are readable, and a corner of it converts to another format (only a corner: pictures
// near the size limit are allowed, and converting all of one would spend seconds per input in
// the instrumented pixel loop instead of in the readers).

#include <cstdint>

#include "fuzz.support.h"
#include "platform/platform.pixmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TPixmapPtr pixmap = LoadPixmapFromMemory(data, size);
  if (!pixmap) {
    return 0;
  }
  (void)pixmap->ReadPixel(0, 0);
  (void)pixmap->ReadPixel(pixmap->Width() - 1, pixmap->Height() - 1);
  if (const TPixmapPtr corner = pixmap->Window(0, 0, 64, 64)) {
    (void)corner->Convert(pixmap->Format() == PF_RGB888 ? PF_BGRA8888 : PF_RGB888);
  }
  return 0;
}

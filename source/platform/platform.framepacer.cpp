#include "platform/platform.framepacer.h"

#include <cmath>

#include "platform/platform.system.h"

// Each frame's slot lies one interval after the previous slot, counted in fractions of a
// millisecond, so 60 Hz gives slots 16.67 ms apart rather than 16 or 17. The wait is rounded up
// to whole milliseconds (never a frame early); it may also overshoot as a sleep does, and the
// next slot is still counted from the previous slot, not from the wake-up, so the average rate
// stays the refresh rate. Differences of the 32-bit counter are taken unsigned, which survives
// its wrap-around.
void TFramePacer::FrameShown(int hertz) {
  if (hertz <= 0) {
    _counting = false;
    return;
  }
  const double interval = 1000.0 / hertz;
  const int32_t now = MilliSecs();
  double due = interval;
  if (_counting) {
    const auto elapsed =
        static_cast<double>(static_cast<uint32_t>(now) - static_cast<uint32_t>(_since));
    const double ahead = _due - elapsed;
    if (ahead > 0) {
      Delay(static_cast<int32_t>(std::ceil(ahead)));
      due = ahead + interval;
    }
  }
  _since = now;
  _due = due;
  _counting = true;
}

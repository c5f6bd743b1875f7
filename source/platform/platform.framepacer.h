#pragma once
// Keeps frames from coming faster than a refresh rate where the buffer swap does not wait for the
// display (a software renderer, a driver or virtual display that refuses vertical sync). The
// window backend owns one and calls it after each presented frame; it waits through the
// platform's delay and reads the time from its millisecond counter, so tests drive it with a
// clock advanced by hand.

#include <cstdint>

class TFramePacer {
 public:
  // Call after a frame is presented: waits until one refresh interval after the previous frame's
  // slot. A frame that came late (the drawing took longer) waits for nothing and starts the
  // count anew, so a slow stretch is never made up with a burst of frames. A rate of 0 or below
  // never waits and forgets the count.
  void FrameShown(int hertz);

 private:
  bool _counting = false;
  int32_t _since = 0;  // the counter when the previous frame was shown
  double _due = 0;     // milliseconds after `_since` when the next frame may be shown
};

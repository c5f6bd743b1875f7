#pragma once
// The wait of a driver that hands its frames to a device thread (Direct3D through SDL's renderer)
// for the device to show each frame it presented: it issues an event query after the present and
// polls it until it ends. The wait is bounded: a device whose query does not end (hung, or a
// driver that never answers it) costs one bound, once, and the frames go on. A query still
// pending from a frame given up on is neither issued again nor waited for until it ends. The
// first time it gives up is said on the console. The driver owns one; the time comes from the
// platform's millisecond counter and the polls pause with its delay, so tests drive it with a
// clock advanced by hand.

#include <cstdint>
#include <functional>

// The bound: Direct3D 9 under Wine on a busy machine showed frames up to 5 s after their present.
inline constexpr int32_t kPresentWaitMs = 10000;

class TPresentWait {
 public:
  enum class TPoll { Ended, Pending, Failed };
  enum class TOutcome {
    Shown,     // the query ended
    Failed,    // the query answered with an error (a lost device): the driver makes it anew
    GaveUp,    // not ended within the bound
    Unwaited,  // the query of a frame given up on is still pending
  };

  // After a present: `issue` issues the query, `poll` asks it once whether it ended.
  TOutcome Wait(const std::function<void()>& issue, const std::function<TPoll()>& poll);
  // The driver made its query anew: nothing is pending.
  void Forget() { _pending = false; }

 private:
  bool _pending = false;
  bool _said = false;
};

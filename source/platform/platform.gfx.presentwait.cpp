/*
 * Polls a device's query in a loop with a pause of 1 ms until it ends, fails or the bound passes.
 * A wait that gives up leaves a pending mark, and later calls then poll once and return at once
 * until that query is answered.
 */
#include "platform/platform.gfx.presentwait.h"

#include <string>

#include "platform/platform.system.h"

// Differences of the 32-bit counter are taken unsigned, which survives its wrap-around.
TPresentWait::TOutcome TPresentWait::Wait(const std::function<void()>& issue,
                                          const std::function<TPoll()>& poll) {
  if (_pending) {
    switch (poll()) {
      case TPoll::Pending:
        return TOutcome::Unwaited;
      case TPoll::Failed:
        _pending = false;
        return TOutcome::Failed;
      case TPoll::Ended:
        _pending = false;
        break;
    }
  }
  issue();
  const int32_t start = MilliSecs();
  for (;;) {
    const TPoll answer = poll();
    if (answer == TPoll::Ended) {
      return TOutcome::Shown;
    }
    if (answer == TPoll::Failed) {
      return TOutcome::Failed;
    }
    // The poll comes first, so a query that has ended counts as shown even past the bound.
    if (static_cast<uint32_t>(MilliSecs()) - static_cast<uint32_t>(start) >=
        static_cast<uint32_t>(kPresentWaitMs)) {
      _pending = true;
      if (!_said) {
        _said = true;
        Print("The device has not shown a frame " + std::to_string(kPresentWaitMs) +
              " ms after its present: the frames go on, unwaited until it has.");
      }
      return TOutcome::GaveUp;
    }
    Delay(1);
  }
}

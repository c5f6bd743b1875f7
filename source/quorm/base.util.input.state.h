#pragma once
// What the key manager and the mouse manager share: the status a key or button goes through,
// one step per update tick (normal -> hit -> down while held -> up -> normal), the bounds check
// on key and button numbers, and the flush of the platform's input once per suspension.

#include <cstddef>
#include <cstdint>

#include "platform/platform.windowsystem.h"

namespace InputStatus {

constexpr int32_t kNormal = 0;
constexpr int32_t kHit = 1;
constexpr int32_t kDown = 2;
constexpr int32_t kUp = 4;

// Whether `code` indexes `states`; other codes would read and write beyond the arrays.
template <class Array>
constexpr bool Valid(const Array& states, int32_t code) {
  return code >= 0 && static_cast<size_t>(code) < states.size();
}

constexpr size_t At(int32_t code) {
  return static_cast<size_t>(code);
}

// The status after one update: a press makes a normal key hit; a hit key is down when still
// held, else up; a down key goes up once it is no longer held; an up key is normal again. Any
// other status (a blocked key) stays as it is.
constexpr int32_t Next(int32_t status, bool pressed, bool held) {
  switch (status) {
    case kNormal:
      return pressed ? kHit : kNormal;
    case kHit:
    case kDown:
      return held ? kDown : kUp;
    case kUp:
      return kNormal;
    default:
      return status;
  }
}

// True in the first update of a suspension of the application, the one that flushes the input;
// `processed` remembers that until the application runs again.
inline bool SuspensionBegins(bool& processed) {
  if (!AppSuspended()) {
    processed = false;
    return false;
  }
  if (processed) {
    return false;
  }
  processed = true;
  return true;
}

}  // namespace InputStatus

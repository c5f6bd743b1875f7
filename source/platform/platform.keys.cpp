#include "platform/platform.keys.h"

const TTypingKeys& TypingKeys() {
#ifdef _WIN32
  // Left and right Alt stand in for AltGr here, though nothing reads it in this build; the
  // umlauts sit on the OEM keys of a German layout.
  static const TTypingKeys keys{{164, 165}, {186, 192, 222}, false};
#else
  static const TTypingKeys keys{{3}, {252, 246, 163}, true};
#endif
  return keys;
}

#include "quorm/base.util.input.keymanager.h"

#include "platform/platform.input.h"
#include "quorm/base.util.input.state.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TKeyManager)
QUORM_REGISTER_CLASS(TKeyWrapper)

TKeyManagerPtr KEYMANAGER = std::make_shared<TKeyManager>();
TKeyWrapperPtr KEYWRAPPER = std::make_shared<TKeyWrapper>();
bool TKeyManager::processedAppSuspend = false;

void ResetKeyManagersForTests() {
  KEYMANAGER = std::make_shared<TKeyManager>();
  KEYWRAPPER = std::make_shared<TKeyWrapper>();
  TKeyManager::processedAppSuspend = false;
}

using namespace InputStatus;

namespace {

constexpr int32_t kBlocked = 8;

constexpr size_t kRule = 0;
constexpr size_t kHitDelay = 1;
constexpr size_t kRepeatInterval = 2;
constexpr size_t kNextRepeat = 3;

}  // namespace

// Presses made before this manager existed are not its news.
TKeyManager::TKeyManager() {
  for (int32_t key = 1; key < kKeyCount; ++key) {
    _pressesSeen[At(key)] = KeyPressTotal(key);
  }
}

int32_t TKeyManager::getStatus(int32_t key) const {
  return Valid(_keyStatus, key) ? _keyStatus[At(key)] : kNormal;
}

bool TKeyManager::isNormal(int32_t key) const {
  return getStatus(key) == kNormal;
}

int32_t TKeyManager::isBlocked(int32_t key) const {
  return getStatus(key) & kBlocked;
}

bool TKeyManager::isHit(int32_t key) const {
  return getStatus(key) == kHit;
}

bool TKeyManager::isDown(int32_t key) const {
  return getStatus(key) == kDown;
}

bool TKeyManager::isUp(int32_t key) const {
  return getStatus(key) == kUp;
}

int32_t TKeyManager::blockKey(int32_t key, int64_t milliseconds) {
  if (Valid(_keyStatus, key)) {
    _blockKeyTime[At(key)] = Time::GetAppTimeGone() + milliseconds;
    _keyStatus[At(key)] |= kBlocked;
  }
  return 0;
}

int32_t TKeyManager::resetKey(int32_t key) {
  if (Valid(_keyStatus, key)) {
    _keyStatus[At(key)] = kUp;
  }
  return 4;
}

// A blocked key keeps its state frozen under the block bit, and presses made meanwhile are
// dropped. When the block ends, a key that was hit just before reads normal again (its hit is old
// news), and the usual steps go on from there, so a key still held is seen as down, or as a new
// hit when it was normal. Besides the held state, each step looks at the press total: a press
// since the one that made the hit ends the hit or the hold (up, then normal), and the press still
// waiting then makes the next hit, so neither a short tap nor a quick second tap is lost.
void TKeyManager::Update() {
  const bool flushed = InputStatus::SuspensionBegins(processedAppSuspend);
  if (flushed) {
    FlushKeys();
  }

  const int64_t now = Time::GetAppTimeGone();
  for (int32_t key = 1; key < kKeyCount; ++key) {
    int32_t& status = _keyStatus[At(key)];
    const unsigned total = KeyPressTotal(key);
    unsigned& seen = _pressesSeen[At(key)];
    if (flushed) {
      seen = total;
    }
    if (_blockKeyTime[At(key)] > now) {
      status |= kBlocked;
    } else if (status & kBlocked) {
      status &= ~kBlocked;
      if (status == kHit) {
        status = kNormal;
      }
      seen = total;
    }
    const bool pressedAgain = total != seen;
    const bool held = KeyDown(key);
    const int32_t next = InputStatus::Next(status, pressedAgain || held, held && !pressedAgain);
    // A blocked key drops its presses; a hit takes in those that made it.
    if ((status & kBlocked) || next == kHit) {
      seen = total;
    }
    status = next;
  }
}

TKeyWrapper::TKeyWrapper() {
  for (int32_t key = 0; key < TKeyManager::kKeyCount; ++key) {
    TKeyWrapper::allowKey(key, 3, 600, 100);
  }
}

int32_t TKeyWrapper::allowKey(int32_t key, int64_t rule, int64_t hitTime, int64_t holdTime) {
  if (!Valid(_keySet, key)) {
    return 0;
  }
  auto& set = _keySet[At(key)];
  set[kRule] = rule;
  if (rule & 1) {
    set[kHitDelay] = hitTime;
  }
  if (rule & 2) {
    set[kRepeatInterval] = holdTime;
  }
  return 0;
}

bool TKeyWrapper::pressedKey(int32_t key, int32_t status) {
  if (!Valid(_keySet, key)) {
    return false;
  }
  if (status == -1) {
    status = KEYMANAGER->getStatus(key);
  }
  if (status == kNormal || status == kUp || (status & kBlocked)) {
    return false;
  }
  const int64_t rule = _keySet[At(key)][kRule];
  if ((rule & 1) && status == kHit) {
    return hitKey(key, status);
  }
  if (rule & 2) {
    return holdKey(key, status);
  }
  return false;
}

bool TKeyWrapper::hitKey(int32_t key, int32_t status) {
  if (!Valid(_keySet, key)) {
    return false;
  }
  if (status == -1) {
    status = KEYMANAGER->getStatus(key);
  }
  auto& set = _keySet[At(key)];
  if (status != kHit || !(set[kRule] & 1)) {
    return false;
  }
  set[kNextRepeat] = Time::GetAppTimeGone() + set[kHitDelay];
  return true;
}

bool TKeyWrapper::holdKey(int32_t key, int32_t status) {
  if (!Valid(_keySet, key)) {
    return false;
  }
  if (status == -1) {
    status = KEYMANAGER->getStatus(key);
  }
  auto& set = _keySet[At(key)];
  if (status == kNormal || status == kUp || (status & kBlocked) || !(set[kRule] & 2)) {
    return false;
  }
  const int64_t now = Time::GetAppTimeGone();
  if (now <= set[kNextRepeat]) {
    return false;
  }
  set[kNextRepeat] = now + set[kRepeatInterval];
  return true;
}

void TKeyWrapper::resetKey(int32_t key) {
  if (Valid(_keySet, key)) {
    _keySet[At(key)] = {};
  }
}

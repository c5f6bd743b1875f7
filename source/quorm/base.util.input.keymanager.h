#pragma once
// The keyboard as one update tick sees it. TKeyManager (KEYMANAGER) keeps a state per key code
// 1 to 255 (the platform's virtual key codes): hit, down, up or normal, and can block a key so
// that it reads as none of these for a while. TKeyWrapper (KEYWRAPPER) builds key repeat on top:
// an answer at the hit and then at intervals while the key is held.
// The application loop calls KEYMANAGER->Update() once per update tick; a key that went down and
// up since the update before reads as hit, however often the window was polled in between; both
// live for the whole program (tests reset them). Key code 0 exists but is never updated; codes
// outside 0 to 255 read as normal and change nothing.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/platform.object.h"

class TKeyManager : public TObject {
  QUORM_CLASS(TKeyManager, TObject)

 public:
  static constexpr int32_t kKeyCount = 256;

  TKeyManager();

  // The application's suspension has been handled (keys flushed once).
  static bool processedAppSuspend;

  // A blocked key is neither normal, hit, down nor up.
  virtual bool isNormal(int32_t key) const;
  // 8 while blocked, else 0.
  virtual int32_t isBlocked(int32_t key) const;
  virtual bool isHit(int32_t key) const;
  virtual bool isDown(int32_t key) const;
  virtual bool isUp(int32_t key) const;
  virtual void Update();
  // 0 normal, 1 hit, 2 down, 4 up, plus 8 while blocked.
  virtual int32_t getStatus(int32_t key) const;
  // Blocks the key at once and until `milliseconds` of application time have passed; returns 0.
  virtual int32_t blockKey(int32_t key, int64_t milliseconds);
  // Sets the key to up (dropping a block); returns 4.
  virtual int32_t resetKey(int32_t key);

 protected:
  std::array<int32_t, kKeyCount> _keyStatus{};
  // Application time until which the key is blocked.
  std::array<int64_t, kKeyCount> _blockKeyTime{};
  // The platform's press total of each key as this manager last took it in: a press that came
  // and went between two updates, over any number of polls, still shows as a new total.
  std::array<unsigned, kKeyCount> _pressesSeen{};
};

// Repeat rules per key code: bit 1 answers at the hit, bit 2 repeatedly while held. Every key
// starts with rule 3: the hit, a first repeat 600 ms later, then one every 100 ms.
class TKeyWrapper : public TObject {
  QUORM_CLASS(TKeyWrapper, TObject)

 public:
  TKeyWrapper();

  // hitTime: delay after the hit until the first repeat; holdTime: interval between repeats
  // (both ms; each stored only when the rule has its bit). Returns 0.
  virtual int32_t allowKey(int32_t key, int64_t rule, int64_t hitTime, int64_t holdTime);
  // Whether the key counts as pressed in this update under its rule. Status -1 reads KEYMANAGER.
  virtual bool pressedKey(int32_t key, int32_t status = -1);
  // The hit answer; schedules the first repeat.
  virtual bool hitKey(int32_t key, int32_t status = -1);
  // The repeat answer once the scheduled time has passed; schedules the next one.
  virtual bool holdKey(int32_t key, int32_t status = -1);
  // Forgets the key's rule: it answers false until allowKey is called again.
  virtual void resetKey(int32_t key);

 protected:
  // Per key code: rule, hit delay, repeat interval, application time of the next repeat.
  std::array<std::array<int64_t, 4>, TKeyManager::kKeyCount> _keySet{};
};

using TKeyManagerPtr = std::shared_ptr<TKeyManager>;
using TKeyWrapperPtr = std::shared_ptr<TKeyWrapper>;

extern TKeyManagerPtr KEYMANAGER;
extern TKeyWrapperPtr KEYWRAPPER;

// Fresh KEYMANAGER and KEYWRAPPER with the suspension not handled (for tests).
void ResetKeyManagersForTests();

#pragma once
// The mouse as one update tick sees it: per button hit, held, released and clicked, clicks
// counted over a sequence of presses (single, double, long), press and click positions, how long
// a button has been held, wheel movement, and the position in designed coordinates.
// The one instance is MOUSEMANAGER; the application loop calls its Update() once per update tick
// and everything else reads it during that tick. It lives for the whole program (tests reset it).
//
// Buttons are the platform's numbers 1 left, 2 right, 3 middle; entry 0 of the arrays exists but
// is never updated. Other numbers read as a button that is never pressed and change nothing.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/platform.object.h"
#include "quorm/base.util.vector.h"

class TMouseManager : public TObject {
  QUORM_CLASS(TMouseManager, TObject)

 public:
  static constexpr int32_t kButtonCount = 4;

  // The position of the update before this one.
  TVec2DPtr lastPos = std::make_shared<TVec2D>();
  TVec2DPtr currentPos = std::make_shared<TVec2D>();
  // The position of this update, read directly by the cursor drawing.
  float x = 0;
  float y = 0;
  int32_t lastScrollWheel = 0;
  // Positive when the wheel turned down (towards the user) in this update.
  int32_t scrollWheelMoved = 0;

  // The application's suspension has been handled (buttons flushed once).
  static bool processedAppSuspend;

  virtual int32_t GetButtonCount() const { return kButtonCount; }
  // Forgets the button's press sequence, positions and click; returns 4. Callers that handled a
  // click use it so that nothing later in the same update sees the click again.
  virtual int32_t ResetKey(int32_t button);
  virtual void ResetClicked(int32_t button);
  // With resetHitTime, the press sequence also ends at the next update.
  virtual void ResetLongClicked(int32_t button, bool resetHitTime);
  // A disabled button still reports its status, but no hits and no clicks.
  virtual void Disable(int32_t button);
  virtual void Enable(int32_t button);

  virtual bool isNormal(int32_t button) const;
  // The update in which the press was seen.
  virtual bool isHit(int32_t button) const;
  // Exactly two presses in the sequence that closed in this update; with exactlyTwo false,
  // three or more.
  virtual bool isDoubleClicked(int32_t button, bool exactlyTwo) const;
  virtual bool isSingleClicked(int32_t button) const;
  // The update that handled a release.
  virtual bool isClicked(int32_t button) const;
  virtual bool isShortClicked(int32_t button) const;
  virtual bool isLongClicked(int32_t button) const;
  // Held (not in the update of the press itself).
  virtual bool isDown(int32_t button) const;
  // The update in which the release was seen.
  virtual bool isUp(int32_t button) const;
  // True when the pointer moved in this update (GetMovedDistance() is not 0).
  virtual bool HasMoved() const;
  virtual int32_t GetMovedDistance() const;
  // The first release of the current sequence, or null.
  virtual TVec2DPtr GetClickPosition(int32_t button) const;
  // The latest press of the current sequence, or null.
  virtual TVec2DPtr GetHitPosition(int32_t button) const;
  virtual TVec2DPtr GetPosition() const { return currentPos; }
  virtual float GetX() const { return currentPos->x; }
  virtual float GetY() const { return currentPos->y; }
  // Milliseconds the button has been held, 0 when it is not.
  virtual int64_t GetDownTime(int32_t button) const;
  virtual int32_t GetScrollwheelMovement() const { return scrollWheelMoved; }
  // 0 normal, 1 hit, 2 down, 4 up.
  virtual int32_t GetStatus(int32_t button) const;
  // The presses of the sequence that closed; 0 while a sequence is open.
  virtual int32_t GetClicks(int32_t button) const;
  // Entry 0 is 0, entries 1 to 3 the answer for buttons 1 to 3.
  virtual std::array<int32_t, kButtonCount> GetAllStatusDown() const;
  // Status 1 regardless of the enabled state.
  virtual std::array<int32_t, kButtonCount> GetAllStatusHit() const;
  virtual std::array<int32_t, kButtonCount> GetAllStatusClicked() const;
  virtual std::array<int32_t, kButtonCount> GetAllStatusLongClicked() const;
  virtual std::array<int32_t, kButtonCount> GetAllStatusDoubleClicked() const;

  virtual void UpdateKey(int32_t button);
  // Once per update tick: suspension, wheel, position, buttons 1 to 3.
  virtual void Update();

 protected:
  std::array<TVec2DPtr, kButtonCount> _hitPosition;
  std::array<TVec2DPtr, kButtonCount> _lastHitPosition;
  std::array<TVec2DPtr, kButtonCount> _clickPosition;
  // Where the first press or click this update takes in was made; none when it takes in neither.
  TVec2DPtr _eventPosition;
  std::array<int32_t, kButtonCount> _keyStatus{};
  // Application time when the button went down; 0 = not down.
  std::array<int64_t, kButtonCount> _keyDownTime{};
  // Application time of the latest press of the sequence; 0 = no open sequence.
  std::array<int64_t, kButtonCount> _keyHitTime{};
  std::array<int32_t, kButtonCount> _keyHitCount{};
  std::array<int32_t, kButtonCount> _keyClickCount{};
  std::array<int32_t, kButtonCount> _keyClicked{};
  std::array<int32_t, kButtonCount> _keyLongClicked{};
  // Within this many ms the next press continues the sequence.
  int32_t _doubleClickTime = 250;
  // A press held longer than this many ms (as the platform measured it) is a long click.
  int32_t _longClickTime = 400;
  int32_t _longClickModeEnabled = 1;
  // Swallow the first release of each button.
  int32_t _ignoreFirstClick = 0;
  std::array<int32_t, kButtonCount> _hasIgnoredFirstClick{};
  // Movement (designed units) after which the first release is swallowed again.
  int32_t _minSwipeDistance = 10;
  std::array<int32_t, kButtonCount> _enabled{1, 1, 1, 1};
};

using TMouseManagerPtr = std::shared_ptr<TMouseManager>;

extern TMouseManagerPtr MOUSEMANAGER;

// A fresh MOUSEMANAGER with the suspension not handled (for tests).
void ResetMouseManagerForTests();

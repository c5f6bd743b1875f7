#include "quorm/base.util.input.mousemanager.h"

#include "platform/platform.input.h"
#include "platform/platform.numeric.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.state.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TMouseManager)

TMouseManagerPtr MOUSEMANAGER = std::make_shared<TMouseManager>();
bool TMouseManager::processedAppSuspend = false;

void ResetMouseManagerForTests() {
  MOUSEMANAGER = std::make_shared<TMouseManager>();
  TMouseManager::processedAppSuspend = false;
}

using namespace InputStatus;

namespace {

// A point of the window in the designed picture.
TVec2DPtr PointOf(const TMousePoint& point) {
  return std::make_shared<TVec2D>()->Init(VWindowX(point.x), VWindowY(point.y));
}

}  // namespace

int32_t TMouseManager::ResetKey(int32_t button) {
  if (Valid(_keyStatus, button)) {
    const size_t b = At(button);
    _keyDownTime[b] = 0;
    _keyHitTime[b] = 0;
    _keyStatus[b] = kNormal;
    _keyHitCount[b] = 0;
    _keyClickCount[b] = 0;
    _hitPosition[b] = nullptr;
    _clickPosition[b] = nullptr;
    ResetClicked(button);
  }
  return 4;
}

void TMouseManager::ResetClicked(int32_t button) {
  if (Valid(_keyStatus, button)) {
    _keyClicked[At(button)] = 0;
    _keyLongClicked[At(button)] = 0;
  }
}

void TMouseManager::ResetLongClicked(int32_t button, bool resetHitTime) {
  if (Valid(_keyStatus, button)) {
    _keyLongClicked[At(button)] = 0;
    if (resetHitTime) {
      _keyHitTime[At(button)] = 0;
    }
  }
}

void TMouseManager::Disable(int32_t button) {
  if (Valid(_keyStatus, button)) {
    _enabled[At(button)] = 0;
  }
}

void TMouseManager::Enable(int32_t button) {
  if (Valid(_keyStatus, button)) {
    _enabled[At(button)] = 1;
  }
}

bool TMouseManager::isNormal(int32_t button) const {
  return GetStatus(button) == kNormal;
}

bool TMouseManager::isHit(int32_t button) const {
  return Valid(_keyStatus, button) && _enabled[At(button)] && _keyStatus[At(button)] == kHit;
}

bool TMouseManager::isDoubleClicked(int32_t button, bool exactlyTwo) const {
  if (!Valid(_keyStatus, button) || !_enabled[At(button)]) {
    return false;
  }
  return exactlyTwo ? GetClicks(button) == 2 : GetClicks(button) > 2;
}

bool TMouseManager::isSingleClicked(int32_t button) const {
  return Valid(_keyStatus, button) && _enabled[At(button)] && GetClicks(button) == 1;
}

bool TMouseManager::isClicked(int32_t button) const {
  if (!Valid(_keyStatus, button)) {
    return false;
  }
  const size_t b = At(button);
  return _enabled[b] && _keyClicked[b] && _keyStatus[b] == kNormal && _keyHitCount[b] > 0;
}

bool TMouseManager::isShortClicked(int32_t button) const {
  return isClicked(button) && !isLongClicked(button);
}

bool TMouseManager::isLongClicked(int32_t button) const {
  if (!Valid(_keyStatus, button)) {
    return false;
  }
  const size_t b = At(button);
  return _longClickModeEnabled && _enabled[b] && _keyLongClicked[b] && _keyStatus[b] == kNormal &&
         _keyHitCount[b] > 0;
}

bool TMouseManager::isDown(int32_t button) const {
  if (!Valid(_keyStatus, button)) {
    return false;
  }
  if (_ignoreFirstClick && !_hasIgnoredFirstClick[At(button)]) {
    return false;
  }
  return _keyStatus[At(button)] == kDown;
}

bool TMouseManager::isUp(int32_t button) const {
  return GetStatus(button) == kUp;
}

bool TMouseManager::HasMoved() const {
  return GetMovedDistance() != 0;
}

int32_t TMouseManager::GetMovedDistance() const {
  TVec2D here;
  here.x = static_cast<float>(SaturateToInt(x));
  here.y = static_cast<float>(SaturateToInt(y));
  return SaturateToInt(lastPos->DistanceTo(here));
}

TVec2DPtr TMouseManager::GetClickPosition(int32_t button) const {
  return Valid(_keyStatus, button) ? _clickPosition[At(button)] : nullptr;
}

TVec2DPtr TMouseManager::GetHitPosition(int32_t button) const {
  return Valid(_keyStatus, button) ? _hitPosition[At(button)] : nullptr;
}

int64_t TMouseManager::GetDownTime(int32_t button) const {
  if (!Valid(_keyStatus, button) || _keyDownTime[At(button)] <= 0) {
    return 0;
  }
  return Time::GetAppTimeGone() - _keyDownTime[At(button)];
}

int32_t TMouseManager::GetStatus(int32_t button) const {
  return Valid(_keyStatus, button) ? _keyStatus[At(button)] : kNormal;
}

int32_t TMouseManager::GetClicks(int32_t button) const {
  if (!Valid(_keyStatus, button) || _keyHitTime[At(button)] > 0) {
    return 0;
  }
  return _keyHitCount[At(button)];
}

std::array<int32_t, TMouseManager::kButtonCount> TMouseManager::GetAllStatusDown() const {
  return {0, isDown(1), isDown(2), isDown(3)};
}

std::array<int32_t, TMouseManager::kButtonCount> TMouseManager::GetAllStatusHit() const {
  return {0, _keyStatus[1] == kHit, _keyStatus[2] == kHit, _keyStatus[3] == kHit};
}

std::array<int32_t, TMouseManager::kButtonCount> TMouseManager::GetAllStatusClicked() const {
  return {0, isClicked(1), isClicked(2), isClicked(3)};
}

std::array<int32_t, TMouseManager::kButtonCount> TMouseManager::GetAllStatusLongClicked() const {
  return {0, isLongClicked(1), isLongClicked(2), isLongClicked(3)};
}

std::array<int32_t, TMouseManager::kButtonCount> TMouseManager::GetAllStatusDoubleClicked() const {
  return {0, isDoubleClicked(1, true), isDoubleClicked(2, true), isDoubleClicked(3, true)};
}

// One button through normal -> hit -> down -> up -> normal. The release is handled one update
// after it was seen, and that update reports the click. Presses are counted over a sequence that
// stays open while the button is held and until the double-click time has passed since the
// latest press; only then is the count readable (GetClicks), for the rest of that update, and
// the next update clears it.
void TMouseManager::UpdateKey(int32_t button) {
  if (!Valid(_keyStatus, button)) {
    return;
  }
  const size_t b = At(button);
  const int64_t now = Time::GetAppTimeGone();

  if (_keyHitTime[b] == 0) {
    _keyHitCount[b] = 0;
    _clickPosition[b] = nullptr;
    _hitPosition[b] = nullptr;
  }
  _keyClicked[b] = 0;
  _keyLongClicked[b] = 0;

  const bool held = MouseDown(button);
  const int32_t was = _keyStatus[b];
  // Only a normal button takes in its presses: the platform counts them until asked.
  _keyStatus[b] = InputStatus::Next(was, was == kNormal && MouseHit(button) > 0, held);
  if (_keyStatus[b] == kHit) {  // a new press
    const TVec2DPtr pressed = PointOf(MousePressPoint(button));
    _lastHitPosition[b] = _hitPosition[b] ? _hitPosition[b] : pressed;
    _hitPosition[b] = pressed;
    if (!_eventPosition) {
      _eventPosition = pressed;
    }
    // A press away from the sequence's last one is a click somewhere else, not the next click
    // of a double click: it starts a sequence of its own, with its own click position
    // (otherwise quick clicks on two widgets would both land on the first).
    const float away = _lastHitPosition[b]->DistanceTo(*_hitPosition[b]);
    if (_keyHitTime[b] != 0 && away > static_cast<float>(_minSwipeDistance)) {
      _keyHitCount[b] = 0;
      _clickPosition[b] = nullptr;
    }
  } else if (was == kUp) {
    // The release handled now; a swallowed one ends here too, as staying "up" would report it
    // one update later.
    if (_ignoreFirstClick && !_hasIgnoredFirstClick[b]) {
      _hasIgnoredFirstClick[b] = 1;
      _keyHitTime[b] = 0;
    } else {
      _keyClicked[b] = 1;
      const TVec2DPtr released = PointOf(MouseReleasePoint(button));
      if (!_clickPosition[b]) {
        _clickPosition[b] = released;
      }
      if (!_eventPosition) {
        _eventPosition = released;
      }
      // How long the button was held comes from the platform, which took in the press and the
      // release as they happened: the updates between them can be late on a busy machine, and a
      // quick tap handled late is still a quick tap.
      if (_longClickModeEnabled && _keyHitTime[b] != 0 && MouseHeldTime(button) > _longClickTime) {
        _keyLongClicked[b] = 1;
      }
    }
  }

  if (_keyStatus[b] == kHit) {
    _keyHitCount[b] += 1;
    _keyHitTime[b] = now;
  }
  if (_keyStatus[b] == kNormal && _keyHitCount[b] > 0 && _keyHitTime[b] + _doubleClickTime < now) {
    _keyHitTime[b] = 0;
  }
  if (held) {
    if (!_hasIgnoredFirstClick[b] && _keyDownTime[b] == 0) {
      _keyDownTime[b] = now;
    }
  } else {
    _keyDownTime[b] = 0;
  }
}

void TMouseManager::Update() {
  if (InputStatus::SuspensionBegins(processedAppSuspend)) {
    FlushMouse();
    lastScrollWheel = MouseZ();
    for (int32_t button = 1; button < kButtonCount; ++button) {
      ResetKey(button);
    }
  }

  scrollWheelMoved = 0;
  const int32_t wheel = MouseZ();
  if (wheel != lastScrollWheel) {
    scrollWheelMoved = lastScrollWheel - wheel;
    lastScrollWheel = wheel;
  }

  // The previous update's position, so that GetMovedDistance tells the movement of this one.
  lastPos = currentPos;
  x = VMouseX();
  y = VMouseY();

  if (_ignoreFirstClick) {
    // A swipe arms the swallowing of the first release again.
    TVec2D here;
    here.x = x;
    here.y = y;
    for (size_t b = 0; b < _hitPosition.size(); ++b) {
      if (_hasIgnoredFirstClick[b] && _hitPosition[b] &&
          _hitPosition[b]->DistanceTo(here) > static_cast<float>(_minSwipeDistance)) {
        _hasIgnoredFirstClick[b] = 0;
      }
    }
  }

  _eventPosition = nullptr;
  for (int32_t button = 1; button < kButtonCount; ++button) {
    UpdateKey(button);
  }
  // An update that takes in a press or a click sees the pointer where that was made, though the
  // pointer may have moved on since (the update came late, or a release is handled an update
  // after it was seen): all that judges the click by the pointer (hover, the office, the HUD)
  // then agrees with where the player made it.
  if (_eventPosition) {
    x = _eventPosition->x;
    y = _eventPosition->y;
  }
  // New vectors each update, so a caller that kept GetPosition() keeps that update's position.
  currentPos = std::make_shared<TVec2D>()->Init(x, y);
}

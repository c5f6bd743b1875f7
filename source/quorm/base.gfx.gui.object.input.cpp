// TGUIobject: per-pass mouse handling, keyboard focus, drag and drop, key-press text editing.
//
// The manager updates the objects top-most first and shares one pass state between them (copies
// of the mouse buttons and wheel, the objects that took the hover and the hits). The first
// object that takes the hover or a press records itself there or clears the copied buttons, so
// the objects handled after it (lower ones, and the parents of the taker) leave it alone.
#include <algorithm>
#include <array>

#include "platform/platform.input.h"
#include "platform/platform.keys.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.tooltip.base.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.mathhelper.h"

namespace {

TVec2DPtr Pointer() {
  auto v = std::make_shared<TVec2D>();
  v->SetXY(MOUSEMANAGER->x, MOUSEMANAGER->y);
  return v;
}

TDataPtr ButtonData(int button) {
  auto data = std::make_shared<TData>();
  data->AddNumber("button", button);
  data->Add("coord", Pointer());
  return data;
}

// "coord" only for a given point: a missing point stays missing.
TDataPtr CoordData(const TVec2DPtr& coord) {
  auto data = std::make_shared<TData>();
  if (coord) {
    data->Add("coord", coord);
  }
  return data;
}

}  // namespace

int TGUIobject::Update() {
  if (!IsEnabled()) {
    return 0;
  }
  UpdateChildren();
  if (IsAppearanceChanged()) {
    onStatusAppearanceChange();
    SetAppearanceChanged(false);
  }
  if (TGUIManager::GetInstance()->GetIgnoreMouse()) {
    return 0;
  }
  // Invisible objects are not there for the user: they hold no hover, press or click (a list
  // entry hidden by its show time must not be clickable where it was).
  if (!ShownWithParents()) {
    mouseIsDown = nullptr;
    mouseIsClicked = nullptr;
    SetHovered(false);
    SetState("");
  } else {
    UpdateMouse();
  }
  UpdateOwnTooltip();
  return 0;
}

bool TGUIobject::ShownWithParents() const {
  if (!IsVisible()) {
    return false;
  }
  for (TGUIobjectPtr p = _parent.lock(); p; p = p->_parent.lock()) {
    if (!p->IsVisible()) {
      return false;
    }
  }
  return true;
}

// An update may run several passes (the application's "SYSTEM" pass, then the screen's) that
// share one pass state. An object without a state limit is in each of them; the first pass
// decides its hover, press and clicks, and a later pass leaves them alone. Handled again, it
// would find the press it consumed gone and the hover taken (by itself) and drop its own look.
void TGUIobject::UpdateMouse() {
  TGUIManagerPtr manager = TGUIManager::GetInstance();
  if (!EnterInputPass(*manager)) {
    return;
  }
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  if (manager->UpdateState_mouseButtonDown[1] == 0) {
    mouseIsDown = nullptr;
    SetState("");
  }

  const bool leftClicked = MOUSEMANAGER->isClicked(1) || MOUSEMANAGER->GetClicks(1) > 0;
  const TVec2DPtr testPoint = MouseTestPoint(leftClicked);
  const bool inside = containsXY(testPoint->x, testPoint->y) != 0;
  const bool dragged = isDragged() != 0;
  if (!inside && !dragged) {
    mouseIsClicked = nullptr;
    SetHovered(false);
    SetState("");
  }
  if (inside) {
    OfferScrollwheel(*manager, self);
  }
  if ((!inside && !dragged) || (manager->GetDraggedCount() > 0 && !dragged)) {
    return;
  }

  TakePress(*manager, self, testPoint);
  if (!TakeHover(*manager, self, dragged) || !IsClickable()) {
    return;
  }
  // Right click, or a left long click, counts as the secondary click.
  const bool longClicked = MOUSEMANAGER->isLongClicked(1);
  TakeSecondaryClick(*manager, self, longClicked);
  if (manager->UpdateState_foundHitObject[0] || longClicked) {
    return;
  }
  TakePrimaryClick(*manager, self, leftClicked);
}

bool TGUIobject::EnterInputPass(TGUIManager& manager) {
  const int updateSet = manager.GetUpdateSet();
  if (updateSet != 0 && _inputUpdateSet == updateSet) {
    return false;
  }
  _inputUpdateSet = updateSet;
  // The arrays are sized at Init and every StartUpdates; keep the used indexes valid anyway.
  auto& down = manager.UpdateState_mouseButtonDown;
  auto& hit = manager.UpdateState_mouseButtonHit;
  auto& found = manager.UpdateState_foundHitObject;
  if (down.size() < 3) {
    down.resize(3, 0);
  }
  if (hit.size() < 3) {
    hit.resize(3, 0);
  }
  if (found.size() < 2) {
    found.resize(2, nullptr);
  }
  return true;
}

// A click is judged where it was made, the rest where the pointer is now.
TVec2DPtr TGUIobject::MouseTestPoint(bool leftClicked) const {
  if (leftClicked) {
    if (TVec2DPtr clickPos = MOUSEMANAGER->GetClickPosition(1)) {
      return clickPos->Copy();
    }
  }
  return Pointer();
}

void TGUIobject::OfferScrollwheel(TGUIManager& manager, const TGUIobjectPtr& self) {
  if (manager.UpdateState_mouseScrollwheelMovement == 0) {
    return;
  }
  auto data = std::make_shared<TData>();
  data->AddNumber("value", manager.UpdateState_mouseScrollwheelMovement);
  data->Add("coord", Pointer());
  if (FireGUIEvent("guiobject.OnScrollwheel", data, self)->isAccepted()) {
    manager.UpdateState_mouseScrollwheelMovement = 0;
  }
}

// A clickable object takes the left button's press from the objects below.
void TGUIobject::TakePress(TGUIManager& manager, const TGUIobjectPtr& self,
                           const TVec2DPtr& testPoint) {
  auto& down = manager.UpdateState_mouseButtonDown;
  if (!IsClickable() || !down[1]) {
    return;
  }
  if (!mouseIsDown) {
    if (hasOption(GUI_OPTION_TAKES_FOCUS)) {
      manager.SetFocus(self);
    }
    mouseIsDown = testPoint->Copy();
  }
  down[1] = 0;
  manager.UpdateState_mouseButtonHit[1] = 0;
}

// False when an object handled before took the hover: this one then leaves its look as it is.
bool TGUIobject::TakeHover(TGUIManager& manager, const TGUIobjectPtr& self, bool dragged) {
  if (manager.UpdateState_foundHoverObject) {
    return false;
  }
  if (!dragged) {
    if (!IsHovered()) {
      FireGUIEvent("guiobject.OnMouseEnter", nullptr, self);
      SetHovered(true);
    }
    manager.UpdateState_foundHoverObject = self;
  }
  {
    auto data = std::make_shared<TData>();
    data->Add("coord", Pointer());
    TEventPtr event = TEventSimple::Create("guiobject.OnMouseOver", data, self, nullptr, 0);
    onMouseOver(event);
    EventManager->triggerEvent(event);
  }
  if (mouseIsDown) {
    SetState("active");
    auto data = std::make_shared<TData>();
    data->AddNumber("button", 1);
    FireGUIEvent("guiobject.OnMouseDown", data, self);
  } else {
    SetState("hover");
  }
  return true;
}

void TGUIobject::TakeSecondaryClick(TGUIManager& manager, const TGUIobjectPtr& self,
                                    bool longClicked) {
  auto& found = manager.UpdateState_foundHitObject;
  if ((!MOUSEMANAGER->isClicked(2) && !longClicked) || found[1]) {
    return;
  }
  TEventPtr event = TEventSimple::Create("guiobject.OnClick", ButtonData(2), self, nullptr, 0);
  onClick(event);
  EventManager->triggerEvent(event);
  if (longClicked) {
    manager.UpdateState_mouseButtonHit[1] = 0;
  } else {
    manager.UpdateState_mouseButtonHit[2] = 0;
  }
  found[1] = self;
}

// A hit, a click, and the end of a click sequence as a double or single click; an object that
// took any of them keeps the left button from the objects below.
//
// The mouse manager reports a click in the update after the release, and the end of its sequence
// once 250 ms have passed since the latest press. A press held that long, or an update that comes
// that late (a slow machine), reports both at once: the click still fires its own event first, as
// the controls listen to that one only, and the sequence's event follows as a later update would
// have fired it. A listener that forgets the button's sequence (ResetKey) takes the sequence's
// event with it, as it would have in an earlier update. Three or more presses have no event.
void TGUIobject::TakePrimaryClick(TGUIManager& manager, const TGUIobjectPtr& self,
                                  bool leftClicked) {
  bool took = false;
  if (MOUSEMANAGER->isHit(1)) {
    TEventPtr event = TEventSimple::Create("guiobject.OnHit", ButtonData(1), self, nullptr, 0);
    onHit(event);
    EventManager->triggerEvent(event);
    took = true;
  }
  if (leftClicked) {
    TVec2DPtr clickPos = MOUSEMANAGER->GetClickPosition(1);
    mouseIsClicked = clickPos ? clickPos->Copy() : nullptr;
    if (MOUSEMANAGER->isClicked(1)) {
      TEventPtr event = TEventSimple::Create("guiobject.OnClick", ButtonData(1), self, nullptr, 0);
      onClick(event);
      EventManager->triggerEvent(event);
    }
    if (MOUSEMANAGER->isDoubleClicked(1, true)) {
      TEventPtr event =
          TEventSimple::Create("guiobject.OnDoubleClick", ButtonData(1), self, nullptr, 0);
      onDoubleClick(event);
      EventManager->triggerEvent(event);
    } else if (MOUSEMANAGER->isSingleClicked(1)) {
      TEventPtr event =
          TEventSimple::Create("guiobject.OnSingleClick", ButtonData(1), self, nullptr, 0);
      onSingleClick(event);
      EventManager->triggerEvent(event);
    }
    MOUSEMANAGER->ResetClicked(1);
    took = true;
  }
  if (took) {
    manager.UpdateState_mouseButtonHit[1] = 0;
    manager.UpdateState_foundHitObject[0] = self;
  }
}

void TGUIobject::UpdateOwnTooltip() {
  if (_tooltip && !hasOption(GUI_OPTION_MANAGED) && !hasOption(GUI_OPTION_DRAGGED)) {
    _tooltip->SetOption(TTooltipBase::OPTION_MANUALLY_HOVERED, IsHovered() != 0);
    _tooltip->Update();
  }
}

int TGUIobject::setFocusedObject(const TGUIobjectPtr& obj) {
  TGUIobjectPtr previous = _focusedObject;
  if (obj != previous && previous) {
    FireGUIEvent("guiobject.onRemoveFocus", nullptr, previous, obj);
    previous->removeFocus();
  }
  if (obj) {
    FireGUIEvent("guiobject.onSetFocus", nullptr, obj, previous);
  }
  _focusedObject = obj;
  if (obj) {
    obj->setFocus();
  }
  TGUIManager::GetInstance()->SortLists();
  return 0;
}

int TGUIobject::hasFocus() const {
  return _focusedObject.get() == this ? 1 : 0;
}

int TGUIobject::setFocus() {
  return 1;
}

int TGUIobject::removeFocus() {
  return 1;
}

int TGUIobject::drag(const TVec2DPtr& coord) {
  if (!isDragable() || isDragged()) {
    return 0;
  }
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  positionBackup = GetScreenPos();
  if (FireGUIEvent("guiobject.onTryDrag", CoordData(coord), self)->isVeto()) {
    return 0;
  }
  if (FireGUIEvent("guiobject.onDrag", CoordData(coord), self)->isVeto()) {
    return 0;
  }
  TGUIManagerPtr manager = TGUIManager::GetInstance();
  manager->AddDragged(self);
  manager->SortLists();
  TEventPtr finish = FireGUIEvent("guiobject.onFinishDrag", CoordData(coord), self);
  onFinishDrag(finish);
  return 1;
}

int TGUIobject::dropBackToOrigin() {
  if (!positionBackup) {
    return 0;
  }
  drop(positionBackup, 1);
  return 1;
}

int TGUIobject::drop(TVec2DPtr coord, int force) {
  if (!isDragged()) {
    return 0;
  }
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  if (coord && coord->x == -1) {
    coord = Pointer();
  }
  if (FireGUIEvent("guiobject.onTryDrop", CoordData(coord), self)->isVeto()) {
    return 0;
  }
  auto dropEvent = TGUIDropEvent::Create("guiobject.onDrop", CoordData(coord), self);
  EventManager->triggerEvent(dropEvent);
  if (!force && dropEvent->isVeto()) {
    FireGUIEvent("guiobject.onDropFailed", CoordData(coord), self, dropEvent->GetReceiver());
    return 0;
  }
  TGUIManagerPtr manager = TGUIManager::GetInstance();
  manager->RemoveDragged(self);
  manager->SortLists();
  TEventPtr finish =
      FireGUIEvent("guiobject.onFinishDrop", CoordData(coord), self, dropEvent->GetReceiver());
  onFinishDrop(finish);
  return 1;
}

// Editing works on code points, so a cursor counts characters, not bytes. The special keys act
// in a fixed order; when any of them acted, typed characters wait for a later call.
int TGUIobject::ConvertKeystrokesToText(std::string& text, int& cursor, int keepReturnsOut) {
  std::u32string chars = Utf8ToCodePoints(text);
  const int length = static_cast<int>(chars.size());
  if (cursor == -1 || cursor > length) {
    cursor = length;
  }
  if (cursor < 0) {
    cursor = 0;
  }
  // Character codes, compared with the text's characters: the space and the codes the punctuation
  // keys have as key numbers.
  const std::vector<int> wordStops = {32, 190, 188, 186, 219, 221};
  const bool control = KEYMANAGER->isDown(KEY_LCONTROL) || KEYMANAGER->isDown(KEY_RCONTROL);
  bool acted = false;
  auto commit = [&] { text = CodePointsToUtf8(chars); };

  if (KEYWRAPPER->pressedKey(KEY_BACKSPACE)) {
    acted = true;
    if (cursor > 0) {
      chars.erase(static_cast<size_t>(cursor - 1), 1);
      --cursor;
    }
  }
  for (int key : {KEY_DELETE, KEY_DELETE_CHAR}) {
    if (KEYWRAPPER->pressedKey(key)) {
      acted = true;
      if (cursor < static_cast<int>(chars.size())) {
        chars.erase(static_cast<size_t>(cursor), 1);
      }
    }
  }
  if (KEYWRAPPER->pressedKey(KEY_HOME)) {
    acted = true;
    cursor = 0;
  }
  if (KEYWRAPPER->pressedKey(KEY_END)) {
    acted = true;
    cursor = static_cast<int>(chars.size());
  }
  if (KEYWRAPPER->pressedKey(KEY_LEFT)) {
    acted = true;
    if (control) {
      for (int i = cursor - 1; i >= 0; --i) {
        if (MathHelper::InIntArray(static_cast<int>(chars[static_cast<size_t>(i)]), wordStops)) {
          cursor = i;
          break;
        }
      }
    } else if (cursor > 0) {
      --cursor;
    }
  }
  if (KEYWRAPPER->pressedKey(KEY_RIGHT)) {
    acted = true;
    if (control) {
      for (int i = cursor + 1; i < static_cast<int>(chars.size()); ++i) {
        if (MathHelper::InIntArray(static_cast<int>(chars[static_cast<size_t>(i)]), wordStops)) {
          cursor = i + 1;
          break;
        }
      }
    } else if (cursor < static_cast<int>(chars.size())) {
      ++cursor;
    }
  }
  if (KEYWRAPPER->pressedKey(KEY_ESCAPE)) {
    commit();
    return 0;
  }
  if (acted) {
    commit();
    return 1;
  }

  const bool shift = KEYMANAGER->isDown(KEY_LSHIFT) || KEYMANAGER->isDown(KEY_RSHIFT);
  const TTypingKeys& typingKeys = TypingKeys();
  const bool altGr = std::any_of(typingKeys.altGr.begin(), typingKeys.altGr.end(),
                                 [](int key) { return KEYMANAGER->isDown(key); });
  const std::array<int, 3>& umlautKeys = typingKeys.umlauts;
  const char32_t umlautLower[3] = {U'ü', U'ö', U'ä'};
  const char32_t umlautUpper[3] = {U'Ü', U'Ö', U'Ä'};
  const std::vector<int> specialKeys = {KEY_BACKSPACE, KEY_DELETE, KEY_DELETE_CHAR, KEY_HOME,
                                        KEY_END,       KEY_LEFT,   KEY_RIGHT,       KEY_ESCAPE};

  for (int c = GetChar(); c != 0; c = GetChar()) {
    if (MathHelper::InIntArray(c, specialKeys)) {
      continue;
    }
    if (c < 0) {
      // Special letters arrive as negative codes: umlauts by their keys, and the sharp s.
      for (int i = 0; i < 3; ++i) {
        if (KEYWRAPPER->pressedKey(umlautKeys[i])) {
          chars.push_back(shift ? umlautUpper[i] : umlautLower[i]);
          ++cursor;
        }
      }
      if (c == -33) {
        chars.push_back(U'ß');
        ++cursor;
      }
      continue;
    }
    if (c == KEY_ENTER && keepReturnsOut) {
      continue;
    }
    chars.insert(static_cast<size_t>(std::min<int>(cursor, static_cast<int>(chars.size()))), 1,
                 static_cast<char32_t>(c));
    ++cursor;
  }
  if (typingKeys.euroWithAltGr && altGr && KEYWRAPPER->pressedKey(KEY_E)) {
    chars.push_back(U'€');
  }
  commit();
  return 1;
}

/*
 * Turns presses on the arrow buttons, handle or track into scroll requests sent as events with the
 * scroller as sender. Static listeners receive the children's events and find their scroller
 * through the sender's parent, so buttons and handle must stay direct children of it. Arrow
 * requests carry a direction and leave the value alone, while the handle and the flat track set
 * the value first and then send it as a fraction from 0 to 1. Values flow back through
 * SetCurrentValue, which also moves the handle in TGUIScroller. Layout starts from the arrow
 * buttons: they fix the thickness of the bar, and the handle or track is fitted between them.
 */
#include "quorm/base.gfx.gui.scroller.h"

#include <algorithm>

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.input.mousemanager.h"

QUORM_REGISTER_CLASS(TGUIScrollerBase)
QUORM_REGISTER_CLASS(TGUIScroller)
QUORM_REGISTER_CLASS(TGUIScrollerSimple)

namespace {

TGUIArrowButtonPtr MakeArrowButton(const std::string& direction) {
  auto button = std::make_shared<TGUIArrowButton>();
  // This size also decides the thickness of the whole bar, since Resize reads it from the button.
  button->Create(nullptr, std::make_shared<TVec2D>()->Init(22, 22), direction, "");
  button->spriteButtonBaseName = "gfx_gui_button.rounded";
  // Scrolling must not take the focus from whatever the user works in.
  button->setOption(GUI_OPTION_TAKES_FOCUS, 0);
  return button;
}

std::string LowerDirection(const TGUIArrowButton& button) {
  return LowerCase(button.direction);
}

// The arrow button that sent the event and the scroller it belongs to, or nulls.
std::pair<TGUIArrowButtonPtr, TGUIScrollerBasePtr> ButtonAndScroller(const TEventPtr& event) {
  auto button = std::dynamic_pointer_cast<TGUIArrowButton>(event->GetSender());
  if (!button) return {nullptr, nullptr};
  auto scroller = std::dynamic_pointer_cast<TGUIScrollerBase>(button->GetParent());
  if (!scroller) return {nullptr, nullptr};
  return {button, scroller};
}

}  // namespace

std::shared_ptr<TGUIScrollerBase> TGUIScrollerBase::Create(const TGUIobjectPtr& parent) {
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  setParent(parent);
  guiButtonMinus = MakeArrowButton("UP");
  guiButtonPlus = MakeArrowButton("DOWN");
  setOption(GUI_OPTION_TAKES_FOCUS, 0);
  // Needs the parent and the buttons in place, because it returns without laying anything out if
  // either is missing.
  onStatusAppearanceChange();
  AddChild(guiButtonMinus);
  AddChild(guiButtonPlus);
  AddEventListener(
      EventManager->registerListenerFunction("guiobject.onClick", onButtonClick, guiButtonMinus));
  AddEventListener(
      EventManager->registerListenerFunction("guiobject.onClick", onButtonClick, guiButtonPlus));
  AddEventListener(EventManager->registerListenerFunction("guiobject.onMouseDown", onButtonDown,
                                                          guiButtonMinus));
  AddEventListener(
      EventManager->registerListenerFunction("guiobject.onMouseDown", onButtonDown, guiButtonPlus));
  TGUIManager::GetInstance()->Add(self, 0);
  return SelfAs<TGUIScrollerBase>();
}

int TGUIScrollerBase::Remove() {
  TGUIobject::Remove();
  if (guiButtonMinus) guiButtonMinus->Remove();
  if (guiButtonPlus) guiButtonPlus->Remove();
  return 0;
}

int TGUIScrollerBase::IsAppearanceChanged() const {
  // A change in a button counts as a change of the scroller, because position and thickness are
  // derived from the button size.
  if ((guiButtonMinus && guiButtonMinus->IsAppearanceChanged()) ||
      (guiButtonPlus && guiButtonPlus->IsAppearanceChanged()))
    return 1;
  return TGUIobject::IsAppearanceChanged();
}

int TGUIScrollerBase::onStatusAppearanceChange() {
  // Lay along the right edge of the parent; the owner moves the scroller afterwards.
  TGUIobjectPtr parent = GetParent();
  if (!parent || !guiButtonMinus) return 0;
  rect->position->x = parent->rect->GetW() - guiButtonMinus->rect->GetW();
  rect->position->y = 0;
  // Both parent sizes are passed, but Resize replaces the one across the bar with the button size.
  Resize(parent->rect->GetW(), parent->rect->GetH());
  return 0;
}

int TGUIScrollerBase::Resize(float w, float h) {
  // The bar is as thick as its buttons.
  if (guiButtonMinus) {
    // A vertical bar asked for 300 by 200 with 22 pixel buttons becomes 22 by 200; a horizontal
    // one becomes 300 by 22.
    if (_orientation == 1)
      h = guiButtonMinus->rect->GetH();
    else if (_orientation == 0)
      w = guiButtonMinus->rect->GetW();
  }
  TGUIobject::Resize(w, h);
  if (guiButtonMinus) guiButtonMinus->SetPosition(0, 0);
  // Placed after the resize because the far corner depends on the new size: in a 22 by 200 bar the
  // button lands at 0, 178.
  if (guiButtonPlus)
    guiButtonPlus->SetPosition(GetScreenWidth() - guiButtonPlus->GetScreenWidth(),
                               GetScreenHeight() - guiButtonPlus->GetScreenHeight());
  return 0;
}

int TGUIScrollerBase::SetMinValue(double v) {
  minValue = v;
  // The maximum wins: a minimum above it is pulled down to it. SetMaxValue keeps the same order,
  // which std::clamp in SetCurrentValue relies on. The current value is not clamped again until it
  // is next set.
  if (minValue > maxValue) minValue = maxValue;
  return 0;
}

int TGUIScrollerBase::SetMaxValue(double v) {
  maxValue = v;
  if (minValue > maxValue) minValue = maxValue;
  return 0;
}

int TGUIScrollerBase::SetValueRange(double min, double max) {
  SetMinValue(min);
  SetMaxValue(max);
  return 0;
}

int TGUIScrollerBase::SetCurrentValue(double v) {
  FireGUIEvent("guiobject.onChangeValue", nullptr, SelfAs<TObject>());
  currentValue = std::clamp(v, minValue, maxValue);
  return 0;
}

float TGUIScrollerBase::GetRelativeValue() const {
  // An empty range has no meaningful fraction, and the division below would be by zero.
  if (maxValue == minValue) return 0;
  return static_cast<float>(std::clamp(currentValue / (maxValue - minValue), 0.0, 1.0));
}

double TGUIScrollerBase::SetRelativeValue(float p) {
  // The call is virtual, so in TGUIScroller this also moves the handle. The result returned is the
  // clamped value, not the requested one.
  SetCurrentValue(p * (maxValue - minValue));
  return currentValue;
}

int TGUIScrollerBase::SetOrientation(int orientation) {
  if (orientation == _orientation) return 0;
  _orientation = orientation;
  TGUIobjectPtr parent = GetParent();
  if (orientation != 1) {
    if (guiButtonMinus) guiButtonMinus->SetDirection("UP");
    if (guiButtonPlus) guiButtonPlus->SetDirection("DOWN");
    // The new length is written directly, because Resize(0, 0) below supplies only the thickness
    // from the button.
    if (parent) rect->dimension->y = parent->rect->GetH();
  } else {
    if (guiButtonMinus) guiButtonMinus->SetDirection("LEFT");
    if (guiButtonPlus) guiButtonPlus->SetDirection("RIGHT");
    if (parent) rect->dimension->x = parent->rect->GetW();
  }
  Resize(0, 0);
  return 1;
}

bool TGUIScrollerBase::IsOwnButton(const TGUIobject* button) const {
  return button && (button == guiButtonMinus.get() || button == guiButtonPlus.get());
}

int TGUIScrollerBase::onButtonClick(const TEventPtr& event) {
  auto [button, scroller] = ButtonAndScroller(event);
  // Listeners are static, so the scroller is found from the sender; a button that is a child but
  // neither of the two arrows is ignored.
  if (!button || !scroller->IsOwnButton(button.get())) return 0;
  auto data = std::make_shared<TData>();
  data->AddString("direction", LowerDirection(*button));
  // A completed click names an amount, whereas the request made by a held button in onButtonDown
  // carries only the direction.
  data->AddNumber("scrollAmount", 15);
  FireGUIEvent("guiobject.onScrollPositionChanged", data, scroller);
  return 0;
}

int TGUIScrollerBase::onButtonDown(const TEventPtr& event) {
  auto [button, scroller] = ButtonAndScroller(event);
  if (!button) return 0;
  // The first update of a press asks once; then only a press held long enough repeats.
  const int64_t downTime = MOUSEMANAGER->GetDownTime(1);
  // With mouseDownTime at 250, a down time of 0 passes, 100 is ignored and 250 or more passes
  // again, so holding the button repeats the request for as long as these events arrive.
  if (downTime > 0 && downTime < scroller->mouseDownTime) return 0;
  scroller->begunAMouseDown = 1;
  if (!scroller->IsOwnButton(button.get())) return 0;
  auto data = std::make_shared<TData>();
  data->AddString("direction", LowerDirection(*button));
  FireGUIEvent("guiobject.onScrollPositionChanged", data, scroller);
  return 0;
}

int TGUIScrollerBase::SetButtonStates(int minusEnabled, int plusEnabled) {
  auto apply = [](const TGUIArrowButtonPtr& button, int enabled) {
    // Both sides are reduced to true or false before comparing, so any nonzero number means
    // enabled. Buttons already in the wanted state are left alone, which spares them needless
    // enable and disable calls when the owner calls this often.
    if (!button || (button->IsEnabled() != 0) == (enabled != 0)) return;
    if (enabled)
      button->enable();
    else
      button->disable();
  };
  apply(guiButtonMinus, minusEnabled);
  apply(guiButtonPlus, plusEnabled);
  return 0;
}

int TGUIScrollerBase::ScrollerHasFocus() const {
  return hasFocus() || (guiButtonMinus && guiButtonMinus->hasFocus()) ||
         (guiButtonPlus && guiButtonPlus->hasFocus());
}

int TGUIScrollerBase::Update() {
  TGUIobject::Update();
  if (begunAMouseDown) {
    // Once the repeat has begun, the release must make neither a click nor a long click.
    if (!MOUSEMANAGER->isDown(1))
      begunAMouseDown = 0;
    else
      MOUSEMANAGER->ResetLongClicked(1, true);
  }
  return 0;
}

std::shared_ptr<TGUIScrollerBase> TGUIScroller::Create(const TGUIobjectPtr& parent) {
  // The base must run first to create the arrows. Its layout already reaches TGUIScroller::Resize,
  // which stops early because the handle does not exist yet.
  TGUIScrollerBase::Create(parent);
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  scrollHandle = std::make_shared<TGUISlider>();
  // The length of 100 is provisional; the next Resize fits the handle between the arrows.
  scrollHandle->Create(nullptr, std::make_shared<TVec2D>()->Init(22, 100), "", "");
  scrollHandle->setParent(self);
  // The handle has its own range of 0 to 100 whatever the scroller's range is, so the two exchange
  // only relative values. Zero steps let it move without snapping.
  scrollHandle->SetValueRange(0, 100);
  scrollHandle->steps = 0;
  scrollHandle->SetDirection(TGUISlider::DIRECTION_DOWN);
  scrollHandle->_showFilledGauge = 0;
  scrollHandle->_gaugeAlpha = 0.5f;
  AddChild(scrollHandle);
  // The first listener carries mouse movement of the handle to the scroller, the second brings the
  // handle back in line after requests from elsewhere.
  AddEventListener(EventManager->registerListenerFunction("guislider.setValueByMouse",
                                                          onScrollHandleChange, scrollHandle));
  AddEventListener(EventManager->registerListenerFunction("guiobject.onScrollPositionChanged",
                                                          onScrollPositionChanged, self));
  return SelfAs<TGUIScrollerBase>();
}

int TGUIScroller::SetCurrentValue(double v) {
  TGUIScrollerBase::SetCurrentValue(v);
  // Setting the slider this way does not send "guislider.setValueByMouse", so the handle's
  // listener is not triggered and no loop arises.
  if (scrollHandle) scrollHandle->SetRelativeValue(GetRelativeValue());
  return 0;
}

double TGUIScroller::SetRelativeValue(float p) {
  TGUIScrollerBase::SetRelativeValue(p);
  if (scrollHandle) scrollHandle->SetRelativeValue(GetRelativeValue());
  return currentValue;
}

int TGUIScroller::IsAppearanceChanged() const {
  if (scrollHandle && scrollHandle->IsAppearanceChanged()) return 1;
  return TGUIScrollerBase::IsAppearanceChanged();
}

int TGUIScroller::ScrollerHasFocus() const {
  return TGUIScrollerBase::ScrollerHasFocus() || (scrollHandle && scrollHandle->hasFocus());
}

int TGUIScroller::Resize(float w, float h) {
  TGUIScrollerBase::Resize(w, h);
  if (!scrollHandle || !guiButtonMinus || !guiButtonPlus) return 0;
  const TRectangle& minus = *guiButtonMinus->rect;
  const TRectangle& plus = *guiButtonPlus->rect;
  scrollHandle->_handleDim->x = minus.GetW();
  // The handle reaches 3 pixels under each button.
  if (_orientation == 1) {
    scrollHandle->SetPosition(minus.GetX2() - 3, minus.GetY());
    scrollHandle->Resize(plus.GetX() - minus.GetX2() + 6, minus.GetH());
    scrollHandle->SetDirection(TGUISlider::DIRECTION_RIGHT);
  } else {
    scrollHandle->SetPosition(minus.GetX(), minus.GetY2() - 3);
    // In a bar 200 long with 22 pixel buttons, the handle starts at 19 and is 178 - 22 + 6 = 162
    // long, so it ends at 181.
    scrollHandle->Resize(plus.GetW(), plus.GetY() - minus.GetY2() + 6);
    scrollHandle->SetDirection(TGUISlider::DIRECTION_DOWN);
  }
  return 0;
}

int TGUIScroller::onScrollHandleChange(const TEventPtr& event) {
  auto slider = std::dynamic_pointer_cast<TGUISlider>(event->GetSender());
  if (!slider) return 0;
  auto scroller = std::dynamic_pointer_cast<TGUIScroller>(slider->GetParent());
  if (!scroller) return 0;
  // The scroller takes the new value before the event goes out, so listeners that ask it for its
  // value get the one that matches the percentage.
  scroller->SetRelativeValue(slider->GetRelativeValue());
  // Marks the drag as a held press, so that Update keeps resetting the long click until release.
  if (MOUSEMANAGER->isDown(1)) scroller->begunAMouseDown = 1;
  auto data = std::make_shared<TData>();
  data->AddString("changeType", "percentage");
  data->AddNumber("percentage", slider->GetRelativeValue());
  // Lets onScrollPositionChanged recognise a request that began at the handle and leave the handle
  // alone.
  data->Add("sendingSlider", slider);
  FireGUIEvent("guiobject.onScrollPositionChanged", data, scroller);
  return 0;
}

int TGUIScroller::onScrollPositionChanged(const TEventPtr& event) {
  auto scroller = std::dynamic_pointer_cast<TGUIScroller>(event->GetSender());
  if (!scroller || !scroller->scrollHandle) return 0;
  // A request from the handle itself: it already is where the user put it.
  if (event->GetData()->Get("sendingSlider") == scroller->scrollHandle) return 0;
  scroller->scrollHandle->SetRelativeValue(scroller->GetRelativeValue());
  return 0;
}

int TGUIScrollerSimple::Resize(float w, float h) {
  TGUIScrollerBase::Resize(w, h);
  // Starts from the full area on each layout, since the adjustments below are relative and would
  // otherwise add up.
  progressRect->Init(0, 0, GetScreenWidth(), GetScreenHeight());
  if (!guiButtonMinus || !guiButtonPlus) return 0;
  const TRectangle& m = *guiButtonMinus->rect;
  const TRectangle& p = *guiButtonPlus->rect;
  TVec2D& pos = *progressRect->position;
  TVec2D& dim = *progressRect->dimension;
  // Half as thick as the buttons, centred, from 2 pixels inside the minus button to the plus one.
  if (_orientation == 1) {
    pos.y += m.GetH() / 4;
    dim.y = m.GetH() / 2;
    pos.x += m.GetW() - 2;
    dim.x += -m.GetW() - p.GetW() + 2;
  } else {
    pos.x += m.GetW() / 4;
    dim.x = m.GetW() / 2;
    // For a bar 200 long with 22 pixel buttons, the track starts at 20 and is 200 - 44 + 2 = 158
    // long, ending at 178 where the plus button begins. Across, it starts at 5.5 and is 11 thick.
    pos.y += m.GetH() - 2;
    dim.y += -m.GetH() - p.GetH() + 2;
  }
  return 0;
}

int TGUIScrollerSimple::Update() {
  TGUIScrollerBase::Update();
  // Without the pointer over the scroller the highlight is dropped and no click is looked at.
  if (!IsHovered()) {
    progressRectHovered = 0;
    return 0;
  }
  const float sx = GetScreenX();
  const float sy = GetScreenY();
  // The track is stored relative to the scroller, so mouse positions have the screen origin
  // subtracted first.
  progressRectHovered =
      progressRect->ContainsXY(MOUSEMANAGER->GetX() - sx, MOUSEMANAGER->GetY() - sy) ? 1 : 0;
  if (mouseIsClicked && progressRect->ContainsXY(mouseIsClicked->x - sx, mouseIsClicked->y - sy)) {
    float p = 0;
    // The length check avoids dividing by zero on a track with no room. For a vertical track
    // starting at 20 and 158 long, a click at 99 gives 79 / 158 = 0.5.
    if (_orientation == 1 && progressRect->GetW() > 0)
      p = (mouseIsClicked->x - sx - progressRect->GetX()) / progressRect->GetW();
    else if (_orientation == 0 && progressRect->GetH() > 0)
      p = (mouseIsClicked->y - sy - progressRect->GetY()) / progressRect->GetH();
    SetRelativeValue(p);
    auto data = std::make_shared<TData>();
    data->AddString("changeType", "percentage");
    // Reads the fraction back after clamping instead of sending the raw click position.
    data->AddNumber("percentage", GetRelativeValue());
    FireGUIEvent("guiobject.onScrollPositionChanged", data, SelfAs<TObject>());
    // The click is used up both here and in the mouse manager, so the next update does not handle
    // it a second time.
    mouseIsClicked = nullptr;
    MOUSEMANAGER->ResetKey(1);
  }
  return 0;
}

int TGUIScrollerSimple::DrawContent() {
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  // Colour and alpha are drawing state shared with other objects, so both are saved here and put
  // back at the end.
  const float savedAlpha = GetAlpha();
  const float x = GetScreenX() + progressRect->GetX();
  const float y = GetScreenY() + progressRect->GetY();
  const float w = progressRect->GetW();
  const float h = progressRect->GetH();
  SetAlpha(savedAlpha * GetScreenAlpha() * 0.2f);
  if (progressRectHovered)
    SetColor(125, 0, 0);
  else
    SetColor(125, 50, 50);
  DrawRect(x, y, w, h);
  SetAlpha(savedAlpha * GetScreenAlpha() * 0.5f);
  if (_orientation == 1)
    DrawRect(x + GetRelativeValue() * w, y, 3, h);
  else
    DrawRect(x, y + GetRelativeValue() * h, w, 3);
  SetColor(r, g, b);
  SetAlpha(savedAlpha);
  return 0;
}

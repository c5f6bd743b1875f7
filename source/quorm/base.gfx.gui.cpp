/*
 * Keeps the top-level widgets in drawing order and passes updates, drawing, focus and drops to
 * them. SortObjects defines that order, and List holds it bottom-most first, so Draw walks it
 * forwards while Update and the position search walk it backwards to reach the top-most widget
 * first. StartUpdates copies the mouse state and opens a set of Update passes, and EndUpdates
 * closes it and settles the focus. In both kinds of pass haveToHandleObject filters by visibility,
 * z-range and GUI state. Dragged objects stay in List but are handled from ListDragged.
 */
#include "quorm/base.gfx.gui.h"

#include <algorithm>

#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.tooltip.h"
#include "quorm/base.gfx.renderconfig.h"
#include "quorm/base.gfx.tooltip.base.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TGUIManager)

TGUIManagerPtr GUIManager;
TGUIManagerPtr TGUIManager::_instance;
// Static, so the links outlive a replaced manager and the next one's Init can unregister them.
std::vector<TLinkPtr> TGUIManager::_eventListeners;

namespace {

// A stable merge sort that only asks the comparison "does a sort before b": the drawing order
// is not a strict weak order (ancestry and focus cut across the z-index), so the standard sorts,
// which rely on one, must not see it. Equal objects keep their previous relative order.
template <class Before>
void MergeSort(std::vector<TGUIobjectPtr>& list, Before before) {
  if (list.size() < 2) {
    return;
  }
  std::vector<TGUIobjectPtr> buffer(list.size());
  // Sorted runs of 1, 2, 4 and so on are merged pairwise. With five objects there are three
  // passes, and in the first two the fifth has no partner run and is simply copied.
  for (size_t width = 1; width < list.size(); width *= 2) {
    for (size_t lo = 0; lo < list.size(); lo += 2 * width) {
      // Both bounds are cut to the list's end, so a missing right run becomes an empty range.
      const size_t mid = std::min(lo + width, list.size());
      const size_t hi = std::min(lo + 2 * width, list.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // Take from the right run only when it strictly comes first: that keeps stability.
        if (before(list[j].get(), list[i].get())) {
          buffer[k++] = list[j++];
        } else {
          buffer[k++] = list[i++];
        }
      }
      while (i < mid) {
        buffer[k++] = list[i++];
      }
      while (j < hi) {
        buffer[k++] = list[j++];
      }
    }
    // After the swap the merged runs are in list again, ready for the next width or as the result.
    list.swap(buffer);
  }
}

bool Contains(const std::vector<TGUIobjectPtr>& list, const TGUIobject* obj) {
  return std::any_of(list.begin(), list.end(),
                     [obj](const TGUIobjectPtr& o) { return o.get() == obj; });
}

void Erase(std::vector<TGUIobjectPtr>& list, const TGUIobject* obj) {
  std::erase_if(list, [obj](const TGUIobjectPtr& o) { return o.get() == obj; });
}

}  // namespace

TEventPtr FireGUIEvent(const std::string& trigger, const TDataPtr& data, const TObjectPtr& sender,
                       const TObjectPtr& receiver) {
  TEventPtr event = TEventSimple::Create(trigger, data, sender, receiver, 0);
  EventManager->triggerEvent(event);
  return event;
}

QUORM_REGISTER_CLASS(TGUIDropEvent)

std::shared_ptr<TGUIDropEvent> TGUIDropEvent::Create(const std::string& trigger, TDataPtr data,
                                                     TObjectPtr sender) {
  auto event = std::make_shared<TGUIDropEvent>();
  event->_trigger = LowerCase(trigger);
  // Listeners can add entries such as "dropTarget", so missing data is replaced by an empty
  // container.
  event->_data = data ? std::move(data) : std::make_shared<TData>();
  event->_sender = std::move(sender);
  event->_channel = 0;
  event->_startTime = EventManager->getTicks();
  return event;
}

TGUIManager::TGUIManager() {
  // GetInstance stores the instance only after construction; a manager made any other way
  // still starts initialised.
  if (!_instance) {
    Init();
  }
}

TGUIManagerPtr TGUIManager::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TGUIManager>();
  }
  return _instance;
}

TGUIManager& TGUIManager::Init() {
  // A repeated Init must not leave an earlier onDrop listener registered, or one drop would be
  // handled twice.
  EventManager->unregisterListenersByLinks(_eventListeners);
  _eventListeners.clear();
  _eventListeners.push_back(
      EventManager->registerListenerFunction("guiobject.onDrop", &TGUIManager::onDrop));
  config->AddNumber("panelGap", 10.0);
  // The fixed button count serves while no mouse manager exists yet.
  const int buttons = MOUSEMANAGER ? MOUSEMANAGER->GetButtonCount() : TMouseManager::kButtonCount;
  UpdateState_mouseButtonDown.assign(buttons, 0);
  UpdateState_mouseButtonHit.assign(buttons, 0);
  UpdateState_foundHitObject.assign(buttons, nullptr);
  return *this;
}

int TGUIManager::SetDefaultFont(const TBitmapFontPtr& font) {
  _defaultfont = font;
  return 0;
}

TBitmapFontPtr TGUIManager::GetDefaultFont() {
  // Fetched on first use and then kept until SetDefaultFont replaces it; setting null makes the
  // next call fetch again.
  if (!_defaultfont) {
    _defaultfont = GetBitmapFontManager()->GetDefaultFont();
  }
  return _defaultfont;
}

int TGUIManager::GetDraggedCount() const {
  return static_cast<int>(ListDragged.size());
}

// The result is the position in ListDragged. It is 0 for the first dragged object and also for one
// that isn't in the list.
int TGUIManager::GetDraggedNumber(const TGUIobject* obj) const {
  for (size_t i = 0; i < ListDragged.size(); ++i) {
    if (ListDragged[i].get() == obj) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

int TGUIManager::AddDragged(const TGUIobjectPtr& obj) {
  obj->setOption(GUI_OPTION_DRAGGED, 1);
  // Set before the sort below, which compares these times. For an object already being dragged the
  // time is renewed, but the list is left as it is.
  obj->_timeDragged = static_cast<int>(static_cast<uint32_t>(Time::GetTimeGone()));
  if (Contains(ListDragged, obj.get())) {
    return 0;
  }
  ListDragged.push_back(obj);
  SortByDrawingOrder(ListDragged, true);
  return 1;
}

// Works for an object that isn't being dragged too, which lets Remove call it unconditionally; obj
// itself must not be null.
int TGUIManager::RemoveDragged(const TGUIobjectPtr& obj) {
  obj->setOption(GUI_OPTION_DRAGGED, 0);
  obj->_timeDragged = 0;
  Erase(ListDragged, obj.get());
  return 1;
}

// Finds the top-most object under the drop point that accepts the drop and asks the target's
// listeners; a drop without any accepting object is vetoed, so the dragged object stays dragged
// unless the drop is forced.
int TGUIManager::onDrop(const TEventPtr& event) {
  auto dropped = std::dynamic_pointer_cast<TGUIobject>(event->GetSender());
  if (!dropped) {
    return 0;
  }
  TDataPtr eventData = event->GetData();
  auto point = eventData ? std::dynamic_pointer_cast<TVec2D>(eventData->Get("coord")) : nullptr;
  if (!point) {
    return 0;
  }
  TGUIManagerPtr manager = GetInstance();
  // Top-most first, without a limit, and with dragged objects included.
  std::vector<TGUIobjectPtr> candidates =
      manager->GetObjectsByPos(*point, manager->currentState, 1, GUI_OPTION_ACCEPTS_DROP, 0);
  TGUIobjectPtr target = std::dynamic_pointer_cast<TGUIobject>(event->GetReceiver());
  // Null when the dropped object has no parent.
  TGUIobjectPtr source = dropped->_parent.lock();
  if (!event->isAccepted()) {
    for (const TGUIobjectPtr& candidate : candidates) {
      // The first candidate to accept or veto ends the search; the remaining ones are passed over.
      if (event->isAccepted() || event->isVeto()) {
        continue;
      }
      candidate->onDrop(event);
      if (event->isAccepted()) {
        target = candidate;
        eventData->Add("dropTarget", candidate);
      }
    }
  }
  // A receiver already set on the event counts as a target, even if no candidate accepted.
  if (!target && !event->isAccepted()) {
    event->setVeto();
    return 0;
  }
  // Builds a new container for each event, so entries added by one listener don't show up in the
  // next event. The coordinate object itself is shared.
  auto targetData = [&] {
    auto d = std::make_shared<TData>();
    d->Add("coord", point);
    d->Add("source", source);
    return d;
  };
  // Listeners are asked twice, before the drop and at the drop itself. A veto at the first stage
  // skips the second, and a veto at either is reported as declined and passed back to the original
  // event.
  TEventPtr last = FireGUIEvent("guiobject.onTryDropOnTarget", targetData(), dropped, target);
  if (!last->isVeto()) {
    last = FireGUIEvent("guiobject.onDropOnTarget", targetData(), dropped, target);
  }
  if (last->isVeto()) {
    event->setVeto();
    FireGUIEvent("guiobject.onDropOnTargetDeclined", targetData(), dropped, target);
    return 0;
  }
  FireGUIEvent("guiobject.onDropOnTargetAccepted", targetData(), dropped, target);
  // Only drop events made by TGUIobject::drop can take a new receiver.
  if (auto dropEvent = std::dynamic_pointer_cast<TGUIDropEvent>(event)) {
    dropEvent->SetReceiver(target);
  }
  return 1;
}

int TGUIManager::RestrictViewport(int x, int y, int w, int h) {
  // The push happens even when the size is empty and the viewport stays as it was, so one
  // ResetViewport can follow each call without unbalancing the stack.
  TRenderConfig::Push();
  if (w > 0 && h > 0) {
    GetGraphicsManager()->SetViewport(x, y, w, h);
  }
  return 0;
}

int TGUIManager::ResetViewport() {
  TRenderConfig::Pop();
  return 0;
}

// Returns 1 if the object was already listed. A caller that sets skipCheck saves the search but
// must know that the object is new, since a second entry would be updated and drawn twice.
int TGUIManager::Add(const TGUIobjectPtr& obj, int skipCheck) {
  obj->setOption(GUI_OPTION_MANAGED, 1);
  if (!skipCheck && Contains(List, obj.get())) {
    return 1;
  }
  List.push_back(obj);
  SortLists();
  return 0;
}

// The tests run from strongest to weakest: null, ancestry, dragging, focus, z-index. A focused
// widget with z-index 0 therefore lies above an unfocused one with 100, but below anything being
// dragged.
int TGUIManager::SortObjects(const TGUIobject* a, const TGUIobject* b) {
  if (a && !b) {
    return 1;
  }
  if (!a) {
    return b ? -1 : 0;
  }
  // A child belongs above its ancestors whatever their z-indexes are.
  if (a->HasParent(b)) {
    return 1;
  }
  if (b->HasParent(a)) {
    return -1;
  }
  const bool aDragged = a->hasOption(GUI_OPTION_DRAGGED);
  const bool bDragged = b->hasOption(GUI_OPTION_DRAGGED);
  if (aDragged && bDragged) {
    // The earlier drag wins: an object dragged since 100 lies above one dragged since 250.
    if (a->_timeDragged < b->_timeDragged) {
      return 1;
    }
    if (a->_timeDragged > b->_timeDragged) {
      return -1;
    }
    return 0;
  }
  if (aDragged) {
    return 1;
  }
  if (bDragged) {
    return -1;
  }
  if (a->hasFocus()) {
    return 1;
  }
  if (b->hasFocus()) {
    return -1;
  }
  const int za = a->GetZIndex();
  const int zb = b->GetZIndex();
  if (za > zb) {
    return 1;
  }
  if (za < zb) {
    return -1;
  }
  return 0;
}

int TGUIManager::SortLists() {
  SortByDrawingOrder(List, false);
  return 0;
}

void TGUIManager::SortByDrawingOrder(std::vector<TGUIobjectPtr>& list, bool descending) {
  // Descending order turns the comparison round instead of reversing the list, so equal objects
  // keep their relative order in both directions.
  if (descending) {
    MergeSort(list, [](const TGUIobject* a, const TGUIobject* b) { return SortObjects(a, b) > 0; });
  } else {
    MergeSort(list, [](const TGUIobject* a, const TGUIobject* b) { return SortObjects(a, b) < 0; });
  }
}

// Also ends a drag, since an object left in ListDragged would still be updated and drawn. Null is
// ignored with 0.
int TGUIManager::Remove(const TGUIobjectPtr& obj) {
  if (!obj) {
    return 0;
  }
  obj->setOption(GUI_OPTION_MANAGED, 0);
  Erase(List, obj.get());
  RemoveDragged(obj);
  return 1;
}

int TGUIManager::IsState(const TGUIobject* obj, const TLowerStringPtr& state) const {
  // A null state matches whatever the object is limited to.
  if (!state) {
    return 1;
  }
  return state->HasSplitFieldInSplitText("|", obj->GetLimitToState(), "|") ? 1 : 0;
}

int TGUIManager::haveToHandleObject(const TGUIobject* obj, const TLowerStringPtr& state, int fromZ,
                                    int toZ) const {
  // The parents are tested first, up to the root, so a hidden parent or one outside the z-range or
  // state rules out everything below it.
  if (TGUIobjectPtr parent = obj->_parent.lock()) {
    if (!haveToHandleObject(parent.get(), state, fromZ, toZ)) {
      return 0;
    }
  }
  if (!obj->hasOption(GUI_OPTION_VISIBLE)) {
    return 0;
  }
  const int z = obj->GetZIndex();
  // Both bounds are inclusive: with fromZ at 100 and toZ unlimited, z-index 100 passes and 99
  // doesn't.
  if (!((toZ == kNoZLimit || z <= toZ) && (fromZ == kNoZLimit || z >= fromZ))) {
    return 0;
  }
  // An object without a limit belongs to every state.
  if (state && !obj->GetLimitToState().empty()) {
    return IsState(obj, state);
  }
  return 1;
}

std::vector<TGUIobjectPtr> TGUIManager::GetObjectsByPos(const TVec2D& coord, TLowerStringPtr state,
                                                        int includeDragged, int requiredOptions,
                                                        int limit) {
  // If currentState is null as well, objects aren't filtered by state.
  if (!state) {
    state = currentState;
  }
  std::vector<TGUIobjectPtr> result;
  // Works on a copy, so the walk stays valid if a widget's method changes List.
  const std::vector<TGUIobjectPtr> snapshot = List;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const TGUIobjectPtr& obj = *it;
    // A limit of 0 or less means no limit.
    if (limit > 0 && static_cast<int>(result.size()) >= limit) {
      return result;
    }
    if (!haveToHandleObject(obj.get(), state, kNoZLimit, kNoZLimit)) {
      continue;
    }
    if (!includeDragged && obj->isDragged()) {
      continue;
    }
    // Of the required options, just the accepts-drop bit is tested here.
    if ((requiredOptions & GUI_OPTION_ACCEPTS_DROP) && !obj->hasOption(GUI_OPTION_ACCEPTS_DROP)) {
      continue;
    }
    if (obj->GetScreenRect()->ContainsXY(coord.x, coord.y)) {
      result.push_back(obj);
    }
  }
  return result;
}

TGUIobjectPtr TGUIManager::GetFirstObjectByPos(const TVec2D& coord, TLowerStringPtr state,
                                               int includeDragged, int requiredOptions) {
  std::vector<TGUIobjectPtr> found =
      GetObjectsByPos(coord, std::move(state), includeDragged, requiredOptions, 1);
  return found.empty() ? nullptr : found.front();
}

int TGUIManager::DisplaceGUIobjects(const TLowerStringPtr& state, int dx, int dy) {
  for (const TGUIobjectPtr& obj : List) {
    // Uses the state test alone, so hidden objects are moved too, and a null state moves the whole
    // list.
    if (IsState(obj.get(), state)) {
      obj->rect->MoveXY(static_cast<float>(dx), static_cast<float>(dy));
    }
  }
  return 0;
}

int TGUIManager::SetKeystrokeReceiver(const TGUIobjectPtr& obj) {
  if (obj && obj->hasOption(GUI_OPTION_RECEIVES_KEYSTROKES)) {
    _keystrokeReceivingObject = obj;
  } else {
    // An object that doesn't receive keystrokes clears the receiver, so the keys don't go on to
    // the previous one.
    _keystrokeReceivingObject = nullptr;
  }
  return 0;
}

TGUIobjectPtr TGUIManager::GetFocus() const {
  return TGUIobject::getFocusedObject();
}

int TGUIManager::SetFocus(const TGUIobjectPtr& obj) {
  if (obj) {
    // Noted even if the focus doesn't change: EndUpdates would otherwise take a click on the
    // already focused object for a click beside everything and drop its focus.
    UpdateState_foundFocusObject = obj;
  }
  if (obj == TGUIobject::getFocusedObject()) {
    return 0;
  }
  TGUIobject::setFocusedObject(obj);
  SetKeystrokeReceiver(obj);
  return 1;
}

int TGUIManager::ResetFocus() {
  TGUIobject::setFocusedObject(nullptr);
  SetKeystrokeReceiver(nullptr);
  return 0;
}

// Opens a set of update passes and must come before them. The mouse state is copied so that passes
// for different z-ranges or states share one record, and the found objects are emptied for the new
// set.
int TGUIManager::StartUpdates() {
  const auto down = MOUSEMANAGER->GetAllStatusDown();
  const auto hit = MOUSEMANAGER->GetAllStatusHit();
  UpdateState_mouseScrollwheelMovement = MOUSEMANAGER->GetScrollwheelMovement();
  UpdateState_mouseButtonDown.assign(down.begin(), down.end());
  UpdateState_mouseButtonHit.assign(hit.begin(), hit.end());
  UpdateState_foundFocusObject = nullptr;
  UpdateState_foundHoverObject = nullptr;
  UpdateState_foundHitObject.assign(3, nullptr);
  // The counter is raised before use, so the first set gets 1 and 0 stays free to mean that no set
  // is open.
  _updateSet = ++_updateSetCount;
  return 0;
}

int TGUIManager::EndUpdates() {
  // A click of button 1 that no object claimed through SetFocus during the passes takes the focus
  // away.
  if (MOUSEMANAGER->isClicked(1) && !UpdateState_foundFocusObject && GetFocus()) {
    ResetFocus();
  }
  _ignoreMouse = 0;
  _updateSet = 0;
  return 0;
}

int TGUIManager::UpdateElementswithChangedAppearance() {
  if (elementsWithChangedAppearance.empty()) {
    return 0;
  }
  // The hooks may change the list of flagged objects, so a copy is walked.
  const std::vector<TGUIobjectPtr> snapshot = elementsWithChangedAppearance;
  for (const TGUIobjectPtr& obj : snapshot) {
    if (obj->IsAppearanceChanged()) {
      obj->onStatusAppearanceChange();
      // Cleared after the hook, so a flag the hook raises on its own object, as a button can when
      // its sprite arrives, doesn't remain set.
      obj->SetAppearanceChanged(false);
    }
  }
  return 0;
}

int TGUIManager::Update(const TLowerStringPtr& state, int fromZ, int toZ, int updateTypes) {
  currentState = state;
  // Comes before the widgets' own updates so that they test the mouse against current sizes.
  UpdateElementswithChangedAppearance();
  // Taken before any widget runs and used by both halves: an object dropped during the first half
  // isn't updated again in the second.
  const std::vector<TGUIobjectPtr> dragged = ListDragged;
  if (updateTypes & 1) {
    for (const TGUIobjectPtr& obj : dragged) {
      if (!obj || !haveToHandleObject(obj.get(), state, fromZ, toZ)) {
        continue;
      }
      obj->Update();
      FireGUIEvent("guiobject.onUpdate", nullptr, obj);
    }
  }
  if (updateTypes & 2) {
    const std::vector<TGUIobjectPtr> snapshot = List;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
      const TGUIobjectPtr& obj = *it;
      if (Contains(dragged, obj.get())) {
        continue;
      }
      if (!haveToHandleObject(obj.get(), state, fromZ, toZ)) {
        continue;
      }
      obj->Update();
      // The local pointer keeps the tooltip alive even if its update makes the object let go of
      // it.
      if (TTooltipBasePtr tooltip = obj->_tooltip) {
        tooltip->SetOption(TTooltipBase::OPTION_MANUALLY_HOVERED, obj->IsHovered() != 0);
        tooltip->Update();
      }
      FireGUIEvent("guiobject.onUpdate", nullptr, obj);
    }
  }
  return 0;
}

int TGUIManager::Draw(const TLowerStringPtr& state, int fromZ, int toZ, int drawTypes) {
  currentState = state;
  UpdateElementswithChangedAppearance();
  if (drawTypes & 2) {
    // Tooltips are collected and rendered after the loop so that widgets drawn later don't cover
    // them. Dragged objects are drawn after them and lie on top.
    std::vector<TTooltipBasePtr> tooltips;
    // Walks the list itself (listeners of onDraw must leave the manager alone): index-based so
    // that a misbehaving listener can at worst skip or repeat an object, never crash.
    for (size_t i = 0; i < List.size(); ++i) {
      // A copy of the pointer, so the object survives a listener that removes it from the list.
      TGUIobjectPtr obj = List[i];
      if (Contains(ListDragged, obj.get())) {
        continue;
      }
      if (!haveToHandleObject(obj.get(), state, fromZ, toZ)) {
        continue;
      }
      if (!obj->IsVisible()) {
        continue;
      }
      obj->Draw();
      if (obj->_tooltip && obj->hasOption(GUI_OPTION_ENABLED)) {
        tooltips.push_back(obj->_tooltip);
      }
      FireGUIEvent("guiobject.onDraw", nullptr, obj);
    }
    for (const TTooltipBasePtr& tooltip : tooltips) {
      tooltip->Render(0, 0);
    }
  }
  if (drawTypes & 1) {
    const std::vector<TGUIobjectPtr> dragged = ListDragged;
    // ListDragged is top-most first, so it is walked backwards to draw the top-most object last.
    for (auto it = dragged.rbegin(); it != dragged.rend(); ++it) {
      if (!haveToHandleObject(it->get(), state, fromZ, toZ)) {
        continue;
      }
      (*it)->Draw();
      FireGUIEvent("guiobject.onDraw", nullptr, *it);
    }
  }
  return 0;
}

void InitGUI() {
  InitGUITooltips();
  GUIManager = TGUIManager::GetInstance();
}

void ResetGUIManager() {
  TGUIobject::_focusedObject = nullptr;
  TGUIManager::_instance = nullptr;
  // Creating the new manager runs Init, which unregisters the old one's drop listener. GUIManager
  // holds the old manager until this assignment, so widgets that go with it still find a manager
  // to call.
  GUIManager = TGUIManager::GetInstance();
}

void ResetGUIManagerForTests() {
  TGUIobject::_focusedObject = nullptr;
  TGUIManager::_instance = nullptr;
  TGUIManager::_eventListeners.clear();
  // Stays null until InitGUI runs again; GUI code that uses the global must not run before that.
  GUIManager = nullptr;
}

/*
 * Lays out entries in rows or columns inside a scrollable panel and switches a horizontal and a
 * vertical scroller on as the content overflows. Adding or removing an entry repositions them all,
 * then updates panel size, scroll limits and scrollers; a changed scroller set calls Resize, which
 * comes back to the same update, so the layout is re-entrant and a depth counter tracks it.
 * Scrolling travels as events: the wheel handler fires a position event, and onScroll moves the
 * panel. Drops move an entry between lists by removing and adding it. Entries keep their own
 * timers and take themselves out of their list.
 */
#include "quorm/base.gfx.gui.list.base.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.helper.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TGUIListBase)
QUORM_REGISTER_CLASS(TGUIListItem)

namespace {

TVec2DPtr V(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

// The list travels as the event's sender and the entry under the key "item", so one listener can
// tell apart several lists.
TEventPtr FireItemEvent(const std::string& trigger, const TGUIobjectPtr& entry,
                        const TObjectPtr& list) {
  auto data = std::make_shared<TData>();
  data->Add("item", entry);
  return FireGUIEvent(trigger, data, list);
}

}  // namespace

TGUIListBase::TGUIListBase() {
  // The z part is the step of the entry displacement. It must not be 0, because
  // RecalculateElements uses it as the divisor of fmod, which yields NaN for 0.
  _entryDisplacement->z = 1;
  setOption(GUI_OPTION_ACCEPTS_DROP, 1);
}

TGUIListBasePtr TGUIListBase::Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                     const std::string& limitState) {
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  CreateBase(position, dimension, limitState);
  SetZIndex(0);
  // The scrollers are created before the panel because the panel's first size is the list's less
  // their thickness: a 200 by 100 list with scrollers 16 thick starts with a panel of 184 by 84.
  guiScrollerH = std::make_shared<TGUIScroller>();
  guiScrollerH->Create(self);
  guiScrollerH->SetOrientation(1);
  guiScrollerV = std::make_shared<TGUIScroller>();
  guiScrollerV->Create(self);
  guiEntriesPanel = std::make_shared<TGUIScrollablePanel>();
  guiEntriesPanel->Create(
      nullptr,
      V(rect->GetW() - guiScrollerV->rect->GetW(), rect->GetH() - guiScrollerH->rect->GetH()), "");
  AddChild(guiEntriesPanel);
  AddChild(guiScrollerH);
  AddChild(guiScrollerV);
  // SetScrollerState dereferences both scrollers and can run a whole Resize, so the panel and both
  // scrollers have to exist by now.
  SetScrollerState(0, 0);
  // Clicking into the list area must not move the focus to the panel.
  guiEntriesPanel->setOption(GUI_OPTION_TAKES_FOCUS, 0);
  AddEventListener(
      EventManager->registerListenerFunction("guiobject.OnScrollwheel", onScrollWheel, self));
  AddEventListener(EventManager->registerListenerFunction("guiobject.onScrollPositionChanged",
                                                          onScroll, guiScrollerH));
  AddEventListener(EventManager->registerListenerFunction("guiobject.onScrollPositionChanged",
                                                          onScroll, guiScrollerV));
  // onScrollWheel fires its position event with the list as sender, so the list needs a
  // registration beside those of the two scrollers.
  AddEventListener(
      EventManager->registerListenerFunction("guiobject.onScrollPositionChanged", onScroll, self));
  // This is a default: a later SetAcceptDrop call replaces the listener and its sender limit.
  SetAcceptDrop(BoxString("TGUIListItem"));
  TGUIManager::GetInstance()->Add(self, 0);
  return SelfAs<TGUIListBase>();
}

int TGUIListBase::setListOption(int option, int enable) {
  if (enable)
    _listFlags |= option;
  else
    _listFlags &= ~option;
  return 0;
}

int TGUIListBase::Show() {
  // Cleared so that the next entry drawn records the list as shown once more.
  _entriesShown = 0;
  return TGUIobject::Show();
}

int TGUIListBase::EmptyList() {
  _entriesShown = 0;
  // An entry's Remove calls back into RemoveItem, which erases from entries. Looping over a copy
  // keeps the iteration valid.
  const std::vector<TGUIobjectPtr> copy = entries;
  for (const TGUIobjectPtr& entry : copy) {
    entry->Remove();
    TGUIManager::GetInstance()->Remove(entry);
  }
  // Drops whatever did not take itself out of the list during the loop.
  entries.clear();
  ScrollToFirstItem();
  return 0;
}

int TGUIListBase::SetEntryDisplacement(float x, float y, int stepSize) {
  _entryDisplacement->x = x;
  _entryDisplacement->y = y;
  // A step of 0 or less becomes 1 to stay a valid divisor. A step of 3 shifts entries 3, 6, 9 and
  // so on, counted from 1.
  _entryDisplacement->z = static_cast<float>(std::max(1, stepSize));
  return 0;
}

int TGUIListBase::SetEntriesBlockDisplacement(float x, float y) {
  _entriesBlockDisplacement->x = x;
  _entriesBlockDisplacement->y = y;
  return 0;
}

// Orientation 0 runs the list vertically, 1 horizontally. The value is only stored; entries move
// at the next RecalculateElements.
int TGUIListBase::SetOrientation(int orientation) {
  _orientation = orientation;
  return 0;
}

int TGUIListBase::SetMultiColumn(int enable) {
  // Both sides are reduced to truth values, so any non-zero enable matches an option already set
  // and the relayout is skipped.
  if ((enable != 0) == (hasListOption(GUILIST_OPTION_MULTICOLUMN) != 0)) return 0;
  setListOption(GUILIST_OPTION_MULTICOLUMN, enable);
  RecalculateElements();
  return 0;
}

// Switching this on does not reorder present entries; the next _AddItem sorts the whole vector.
int TGUIListBase::SetAutosortItems(int enable) {
  setListOption(GUILIST_OPTION_AUTOSORT, enable);
  return 0;
}

int TGUIListBase::SetAutoscroll(int enable) {
  setListOption(GUILIST_OPTION_AUTOSCROLL, enable);
  return 0;
}

// DrawBackground draws this widget itself, so the manager gives up the new background and takes
// back the one being replaced. Null just releases the current one.
int TGUIListBase::SetBackground(const TGUIobjectPtr& background) {
  if (guiBackground) TGUIManager::GetInstance()->Add(guiBackground, 0);
  guiBackground = background;
  if (guiBackground) {
    guiBackground->setParent(SelfAs<TGUIobject>());
    TGUIManager::GetInstance()->Remove(guiBackground);
  }
  return 0;
}

int TGUIListBase::SetAcceptDrop(const TObjectPtr& senderLimit) {
  // The old link goes first, otherwise one drop would reach onDropOnTarget twice and the entry
  // would be moved twice.
  if (_dropOnTargetListenerLink) EventManager->unregisterListenerByLink(_dropOnTargetListenerLink);
  _dropOnTargetListenerLink = EventManager->registerListenerFunction(
      "guiobject.onDropOnTarget", onDropOnTarget, senderLimit, SelfAs<TObject>());
  return 0;
}

int TGUIListBase::SetItemLimit(int limit) {
  entriesLimit = limit;
  return 0;
}

int TGUIListBase::ReachedItemLimit() const {
  // A limit of zero or less means unlimited.
  if (entriesLimit <= 0) return 0;
  return static_cast<int>(entries.size()) >= entriesLimit;
}

TGUIobjectPtr TGUIListBase::GetItemByCoord(const TVec2DPtr& coord) {
  const float bottom = GetScreenY() + GetScreenHeight();
  const float right = GetScreenX() + GetScreenWidth();
  for (const TGUIobjectPtr& entry : entries) {
    // An entry that starts below or right of the list ends the search, which relies on entries
    // being held in layout order.
    if (entry->GetScreenY() > bottom || entry->GetScreenX() > right) return nullptr;
    if (entry->GetScreenRect()->ContainsXY(coord->x, coord->y)) return entry;
  }
  return nullptr;
}

// Takes coordinates in the space RecalculateElements positions entries in, not screen coordinates
// as GetItemByCoord does.
TGUIobjectPtr TGUIListBase::GetItemByListPosition(const TVec2DPtr& coord) {
  for (const TGUIobjectPtr& entry : entries) {
    if (entry->rect->GetY() > coord->y || entry->rect->GetX() > coord->x) return nullptr;
    if (entry->rect->ContainsXY(coord->x, coord->y)) return entry;
  }
  return nullptr;
}

// Entries are compared by address, so two with the same content stay distinct.
int TGUIListBase::GetItemIndex(const TObject* obj) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].get() == obj) return static_cast<int>(i);
  return -1;
}

TGUIobjectPtr TGUIListBase::GetItemAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
  return entries[static_cast<size_t>(index)];
}

// With 5 entries, a step of 4 from index 3 aims at 7: clamping gives the last entry, index 4, and
// no clamping gives null. An entry outside the list gives null either way.
TGUIobjectPtr TGUIListBase::GetItemNextToItem(const TGUIobjectPtr& entry, int step, int clamp) {
  const int i = GetItemIndex(entry.get());
  if (i == -1) return nullptr;
  int t = i + step;
  const int count = static_cast<int>(entries.size());
  if (t < 0) {
    if (!clamp) return nullptr;
    t = 0;
  }
  if (t >= count) {
    if (!clamp) return nullptr;
    t = count - 1;
  }
  return GetItemAtIndex(t);
}

// Adds without positioning, so a caller with many entries can run RecalculateElements once at the
// end. Listeners of the first event still find the entry absent from entries; those of the second
// find it stored and sorted.
int TGUIListBase::_AddItem(const TGUIobjectPtr& entry, const TObjectPtr&) {
  TObjectPtr self = SelfAs<TObject>();
  guiEntriesPanel->AddChild(entry);
  FireItemEvent("guiList.addItem", entry, self);
  entries.push_back(entry);
  // Must follow AddChild: an entry with automatic width reads its parent's content width here, and
  // the layout needs the resulting size.
  entry->onParentResize();
  if (hasListOption(GUILIST_OPTION_AUTOSORT)) {
    // The stable sort keeps entries that compare equal in the order they were added. It reorders
    // pointers only; positions follow in RecalculateElements.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TGUIobjectPtr& a, const TGUIobjectPtr& b) { return a->Compare(b.get()) < 0; });
  }
  FireItemEvent("guiList.addedItem", entry, self);
  return 1;
}

int TGUIListBase::_RemoveItem(const TGUIobjectPtr& entry) {
  const int i = GetItemIndex(entry.get());
  // A null entry normally ends here too, which is why the message tests the pointer before asking
  // for an ID.
  if (i < 0) {
    Print("not able to remove item " + std::to_string(entry ? entry->GetID() : 0));
    return 0;
  }
  TObjectPtr self = SelfAs<TObject>();
  // The entry leaves the vector before any event or RemoveChild runs. An entry whose Remove is
  // called in between then gets no from HasItem and does not start a second removal.
  entries.erase(entries.begin() + i);
  FireItemEvent("guiList.removeItem", entry, self);
  guiEntriesPanel->RemoveChild(entry);
  FireItemEvent("guiList.removedItem", entry, self);
  return 1;
}

int TGUIListBase::AddItem(const TGUIobjectPtr& entry, const TObjectPtr& extra) {
  if (!_AddItem(entry, extra)) return 0;
  RecalculateElements();
  return 1;
}

int TGUIListBase::RemoveItem(const TGUIobjectPtr& entry) {
  if (!_RemoveItem(entry)) return 0;
  RecalculateElements();
  return 1;
}

int TGUIListBase::HasItem(const TGUIobject* entry) const {
  return GetItemIndex(entry) >= 0;
}

// Null can also mean that the front widget is not a TGUIListItem, so it does not prove the list
// empty.
TGUIListItemPtr TGUIListBase::GetFirstItem() const {
  return entries.empty() ? nullptr : std::dynamic_pointer_cast<TGUIListItem>(entries.front());
}

TGUIListItemPtr TGUIListBase::GetLastItem() const {
  return entries.empty() ? nullptr : std::dynamic_pointer_cast<TGUIListItem>(entries.back());
}

int TGUIListBase::GetLastItemY() const {
  TGUIListItemPtr last = GetLastItem();
  return last ? SaturateToInt(last->GetScreenY()) : 0;
}

// Entries are placed one after another from the block displacement on. A multi-column list
// wraps an entry that would cross the content edge to a new row (or column), decided with that
// entry's own size; every D.z-th entry except the last is moved by the entry displacement
// without pushing the following ones.
int TGUIListBase::RecalculateElements() {
  const TVec2D& B = *_entriesBlockDisplacement;
  const TVec3D& D = *_entryDisplacement;
  const float startX = B.x, startY = B.y;
  float cx = B.x, cy = B.y;
  entriesDimension->x = B.x;
  entriesDimension->y = B.y;
  const bool multi = hasListOption(GUILIST_OPTION_MULTICOLUMN) != 0;
  const TGUIListItemPtr last = GetLastItem();
  int n = 1;
  for (const TGUIobjectPtr& e : entries) {
    if (!e) continue;
    const float w = e->rect->GetW();
    const float h = e->rect->GetH();
    float px = cx, py = cy;
    if (_orientation == 0) {
      if (multi) {
        // With content 200 wide and entries 90 wide, the first two stand at 0 and 95 because of
        // the gap of 5. The third would span 190 to 280, so it wraps to the start of the next row.
        if (px + w > GetContentScreenWidth()) {
          px = startX;
          py = py + h;
          entriesDimension->y += h;
        }
        cx = px + w + 5;
        cy = py;
      } else {
        cx = px;
        cy = py + h;
        entriesDimension->y += h;
      }
    } else if (_orientation == 1) {
      if (multi) {
        // The same wrap turned by a quarter. In content 100 high, entries 30 high stand at 0, 35
        // and 70; the third ends exactly at 100 and still fits, and the fourth opens a new column.
        if (py + h > GetContentScreenHeight()) {
          px = px + w;
          py = startY;
          entriesDimension->x += w;
        }
        cx = px;
        cy = py + h + 5;
      } else {
        cx = px + w;
        cy = py;
        entriesDimension->x += w;
      }
    }
    if (std::fmod(static_cast<double>(n), static_cast<double>(D.z)) == 0 && e != last) {
      px += D.x;
      py += D.y;
      // Only positive shifts enlarge the content; a negative one does not move the entry past the
      // far edge.
      entriesDimension->x += std::max(0.0f, D.x);
      entriesDimension->y += std::max(0.0f, D.y);
    }
    e->rect->SetXY(px, py);
    ++n;
  }
  UpdateLimitsAndScrollerState();
  return 0;
}

int TGUIListBase::UpdateLimitsAndScrollerState() {
  // Before Create has built the panel there is nothing to size, so an early Resize passes through
  // without effect.
  if (!guiEntriesPanel) return 0;
  guiEntriesPanel->Resize(entriesDimension->x, entriesDimension->y);
  RefreshListLimits();
  // Only content strictly larger than the panel needs a scroller; an exact fit shows none.
  SetScrollerState(entriesDimension->x > guiEntriesPanel->GetScreenWidth() ? 1 : 0,
                   entriesDimension->y > guiEntriesPanel->GetScreenHeight() ? 1 : 0);
  return 0;
}

int TGUIListBase::RefreshListLimits() {
  if (!guiEntriesPanel) return 0;
  const float vw = guiEntriesPanel->GetScreenWidth();
  const float vh = guiEntriesPanel->GetScreenHeight();
  const float cw = entriesDimension->x;
  const float ch = entriesDimension->y;
  const bool autoscroll = hasListOption(GUILIST_OPTION_AUTOSCROLL) != 0;
  const bool scrolled = hasListOption(GUILIST_OPTION_SCROLLED) != 0;
  if (_orientation == 0) {
    // Has to be read before SetLimits, because it compares the position with the old limit.
    // Afterwards a view resting at the end would seem to have left it as soon as an entry was
    // added.
    const int atEnd = IsAtListBottom();
    // Limits are negative offsets: content 300 high in a window 100 high scrolls down to -200.
    if (ch > vh) {
      if (!GetLastItem() || GetLastItemY() == 0)
        guiEntriesPanel->SetLimits(0, 0);
      else
        guiEntriesPanel->SetLimits(0, -(ch - vh));
      // Autoscroll follows new entries until someone scrolls, and after that only while the view
      // rests at the end.
      if (autoscroll && (!scrolled || atEnd)) ScrollToLastItem();
    } else {
      guiEntriesPanel->SetLimits(0, -ch);
    }
  } else if (_orientation == 1) {
    const TVec2D& limit = *guiEntriesPanel->scrollLimit;
    const TVec2D& pos = *guiEntriesPanel->scrollPosition;
    // limit and pos refer to the panel's live vectors, so this too is settled before SetLimits
    // runs. Less than one pixel of distance counts as being at the end.
    const bool atEnd = std::floor(std::fabs(limit.x - pos.x)) < 1;
    if (cw < vw) {
      guiEntriesPanel->SetLimits(-cw, 0);
    } else {
      TGUIListItemPtr last = GetLastItem();
      if (!last)
        guiEntriesPanel->SetLimits(0, 0);
      else
        guiEntriesPanel->SetLimits(-(cw - vw - last->GetScreenWidth()), 0);
      if (autoscroll && (!scrolled || atEnd)) ScrollToLastItem();
    }
  }
  guiScrollerH->SetValueRange(0, cw);
  guiScrollerV->SetValueRange(0, ch);
  return 0;
}

int TGUIListBase::IsAtListBottom() {
  const TVec2D& p = *guiEntriesPanel->scrollPosition;
  const TVec2D& l = *guiEntriesPanel->scrollLimit;
  const int atLimit = std::floor(std::fabs(l.y - p.y)) < 1 ? 1 : 0;
  const float vh = guiEntriesPanel->GetScreenHeight();
  // A scrolled list, or one whose limit is at least a window high, is judged by its limit alone.
  // An unscrolled one with a smaller limit also needs its last entry to start no lower than the
  // window's bottom edge.
  if (std::fabs(l.y) >= vh || p.y != 0) return atLimit;
  TGUIListItemPtr last = GetLastItem();
  if (last && last->GetScreenY() > guiEntriesPanel->GetScreenY() + vh) return 0;
  return 1;
}

// A new scroller set changes the panel's window, so the layout runs again until the set no longer
// changes. Content within a scroller's width of the window on both axes never settles: with the
// horizontal scroller the panel is too low and wants the vertical one, with that one too narrow
// and wants the horizontal one. Going back to a set the layout has already tried therefore
// becomes both scrollers, which always fits: the panel is then as small as it gets, so whatever
// overflowed with one scroller still overflows.
int TGUIListBase::SetScrollerState(int horizontal, int vertical) {
  // Gives each combination its own bit: none 1, horizontal 2, vertical 4, both 8. Several tried
  // combinations then fit in one mask.
  const auto setBit = [](int h, int v) { return 1 << ((h ? 1 : 0) + (v ? 2 : 0)); };
  const int current = setBit(guiScrollerH->hasOption(GUI_OPTION_ENABLED),
                             guiScrollerV->hasOption(GUI_OPTION_ENABLED));
  // Depth 0 is a call from outside and starts a new record; deeper calls come from the Resize
  // below and add to it. For example, from none (1) horizontal is tried (mask 3), the nested call
  // wants vertical (mask 7), and the next wants horizontal again. Bit 2 is already in the mask, so
  // both are switched on and the recursion ends.
  if (_scrollerLayoutDepth == 0) {
    _scrollerSetsTried = current;
  } else if (setBit(horizontal, vertical) != current &&
             (_scrollerSetsTried & setBit(horizontal, vertical)) != 0) {
    horizontal = 1;
    vertical = 1;
  }
  // Set ahead of the reset test below, which reads it. onScroll also ignores events while this
  // option is off.
  setListOption(GUILIST_OPTION_SCROLLABLE, horizontal || vertical);
  const bool changed = horizontal != guiScrollerH->hasOption(GUI_OPTION_ENABLED) ||
                       vertical != guiScrollerV->hasOption(GUI_OPTION_ENABLED);
  if (changed && hasListOption(GUILIST_OPTION_RESET_SCROLL) &&
      !hasListOption(GUILIST_OPTION_SCROLLABLE))
    ScrollToFirstItem();
  // The options are written before Resize, which reads them to decide how much room each scroller
  // takes from the panel.
  guiScrollerH->setOption(GUI_OPTION_ENABLED, horizontal);
  guiScrollerH->setOption(GUI_OPTION_VISIBLE, horizontal);
  guiScrollerV->setOption(GUI_OPTION_ENABLED, vertical);
  guiScrollerV->setOption(GUI_OPTION_VISIBLE, vertical);
  if (changed) {
    _scrollerSetsTried |= setBit(horizontal, vertical);
    ++_scrollerLayoutDepth;
    Resize(0, 0);
    --_scrollerLayoutDepth;
  }
  return 0;
}

TGUIListBasePtr TGUIListBase::FindGUIListBaseParent(const TGUIobjectPtr& widget) {
  if (!widget) return nullptr;
  // A list counts as its own match, so callers may pass either a list or something inside it.
  if (auto list = std::dynamic_pointer_cast<TGUIListBase>(widget)) return list;
  TGUIobjectPtr current = widget;
  while (true) {
    TGUIobjectPtr parent = current->GetParent("", 0);
    // If GetParent hands back the widget itself, the climb has to stop as well, or the loop would
    // never end.
    if (!parent || parent == current) return nullptr;
    if (auto list = std::dynamic_pointer_cast<TGUIListBase>(parent)) return list;
    current = parent;
  }
}

int TGUIListBase::onDrop(const TEventPtr& event) {
  if (event) event->setAccepted(1);
  return 1;
}

// A non-zero result tells onDropOnTarget that a drop onto the entry's own list has been dealt
// with. The 0 here makes such an entry be removed and added again, which puts it last unless the
// list sorts.
int TGUIListBase::HandleDropBack(const TEventPtr&) {
  return 0;
}

int TGUIListBase::onDropOnTarget(const TEventPtr& event) {
  auto item = std::dynamic_pointer_cast<TGUIListItem>(event->GetSender());
  auto toList = std::dynamic_pointer_cast<TGUIListBase>(event->GetReceiver());
  TDataPtr data = event->GetData();
  if (!item || !toList || !data) return 0;
  TGUIListBasePtr fromList = FindGUIListBaseParent(item->GetParent("", 0));
  if (fromList == toList && toList->HandleDropBack(event)) {
    FireGUIEvent("guiobject.onDropBack", nullptr, item, toList);
    return 1;
  }
  // The source lets go before the target takes the entry, so it is never held by two lists. If the
  // target refuses, the source gets it back, and the drop is vetoed only when no list takes it.
  if (fromList) fromList->RemoveItem(item);
  if (toList->AddItem(item, data)) return 1;
  if (fromList && fromList->AddItem(item, nullptr)) return 1;
  event->setVeto(1);
  return 0;
}

int TGUIListBase::onScrollWheel(const TEventPtr& event) {
  auto list = std::dynamic_pointer_cast<TGUIListBase>(event->GetSender());
  const int v = event->GetData() ? event->GetData()->GetInt("value") : 0;
  if (!list || v == 0) return 0;
  std::string direction;
  if (list->_orientation == 0)
    direction = v < 0 ? "up" : "down";
  else if (list->_orientation == 1)
    direction = v < 0 ? "left" : "right";
  if (!direction.empty()) {
    // 25 serves a list without entries. Otherwise the step follows the first entry: height 40 and
    // a factor of 0.5 give 20.
    int amount = 25;
    if (!list->entries.empty() && list->entries.front())
      amount =
          SaturateToInt(list->entries.front()->rect->GetH() * list->scrollItemHeightPercentage);
    auto data = std::make_shared<TData>();
    data->AddString("direction", direction);
    data->AddNumber("scrollAmount", amount);
    // Going through the event rather than scrolling here lets onScroll apply its checks and mark
    // the list as scrolled.
    FireGUIEvent("guiobject.onScrollPositionChanged", data, list);
  }
  event->setAccepted(1);
  return 0;
}

int TGUIListBase::onScroll(const TEventPtr& event) {
  auto sender = std::dynamic_pointer_cast<TGUIobject>(event->GetSender());
  TGUIListBasePtr list = FindGUIListBaseParent(sender);
  TDataPtr data = event->GetData();
  if (!sender || !list || !list->hasListOption(GUILIST_OPTION_SCROLLABLE) || !data) return 0;
  // A held button scrolls 2 pixels per event for half a second, then one more per 100 ms.
  const int64_t t = std::max<int64_t>(0, MOUSEMANAGER->GetDownTime(1) - 500);
  int a0 = static_cast<int>(std::min<int64_t>(20, 2 + t / 100));
  if (list->hasListOption(GUILIST_OPTION_SCROLL_BY_ENTRY)) {
    if (TGUIListItemPtr first = list->GetFirstItem()) {
      int h = SaturateToInt(std::max(first->rect->GetH(), first->GetScreenHeight()));
      // A height of 0 would be a divisor below, so 20 takes its place.
      if (h == 0) h = 20;
      // Rounds up to whole entries: a step of 7 becomes 20 for entries 20 high, and 10 for entries
      // 5 high.
      a0 = SaturateToInt(h * std::ceil(static_cast<double>(a0) / h));
    }
  }
  // An amount in the event, as the wheel handler sends it, takes precedence over the hold-time
  // step.
  const int amount = data->GetInt("scrollAmount", a0);
  const std::string direction = data->GetString("direction");
  // Positions run from 0 down to a negative limit, so up and left add to them while down and right
  // subtract.
  if (direction == "up")
    list->ScrollEntries(0, static_cast<float>(amount));
  else if (direction == "down")
    list->ScrollEntries(0, static_cast<float>(-amount));
  else if (direction == "left")
    list->ScrollEntries(static_cast<float>(amount), 0);
  else if (direction == "right")
    list->ScrollEntries(static_cast<float>(-amount), 0);
  // A percentage names no axis; the scroller that sent it decides which one moves.
  if (data->GetString("changeType") == "percentage") {
    const float p = data->GetFloat("percentage");
    if (sender == list->guiScrollerH)
      list->SetScrollPercentageX(p);
    else if (sender == list->guiScrollerV)
      list->SetScrollPercentageY(p);
  }
  // From here on autoscroll leaves the view alone unless it rests at the end.
  list->setListOption(GUILIST_OPTION_SCROLLED, 1);
  return 0;
}

int TGUIListBase::ScrollEntries(float dx, float dy) {
  guiEntriesPanel->ScrollBy(dx, dy);
  // The percentage is read back from the panel, so the scroller shows where the panel ended up and
  // not what was asked for.
  if (dx != 0) guiScrollerH->SetRelativeValue(GetScrollPercentageX());
  if (dy != 0) guiScrollerV->SetRelativeValue(GetScrollPercentageY());
  return 0;
}

float TGUIListBase::GetScrollPercentageX() const {
  return guiEntriesPanel->GetScrollPercentageX();
}

float TGUIListBase::GetScrollPercentageY() const {
  return guiEntriesPanel->GetScrollPercentageY();
}

float TGUIListBase::SetScrollPercentageX(float p) {
  guiScrollerH->SetRelativeValue(p);
  return guiEntriesPanel->SetScrollPercentageX(p);
}

float TGUIListBase::SetScrollPercentageY(float p) {
  guiScrollerV->SetRelativeValue(p);
  return guiEntriesPanel->SetScrollPercentageY(p);
}

int TGUIListBase::ScrollToFirstItem() {
  // EmptyList calls this as well, possibly on a list whose Create has not run.
  if (!guiEntriesPanel) return 0;
  if (_orientation == 0) {
    guiEntriesPanel->SetScrollPercentageY(0);
    if (guiScrollerV) guiScrollerV->SetRelativeValue(0);
  } else if (_orientation == 1) {
    guiEntriesPanel->SetScrollPercentageX(0);
    if (guiScrollerH) guiScrollerH->SetRelativeValue(0);
  }
  return 0;
}

int TGUIListBase::ScrollToLastItem() {
  if (!guiEntriesPanel) return 0;
  if (_orientation == 0) {
    guiEntriesPanel->SetScrollPercentageY(1);
    if (guiScrollerV) guiScrollerV->SetRelativeValue(1);
  } else if (_orientation == 1) {
    guiEntriesPanel->SetScrollPercentageX(1);
    if (guiScrollerH) guiScrollerH->SetRelativeValue(1);
  }
  return 0;
}

int TGUIListBase::Remove() {
  TGUIobject::Remove();
  if (guiEntriesPanel) guiEntriesPanel->Remove();
  if (guiScrollerH) guiScrollerH->Remove();
  if (guiScrollerV) guiScrollerV->Remove();
  // The panel and scroller pointers are still set at this point, and they have to be: removing an
  // entry detaches it from the panel and runs the layout again.
  EmptyList();
  if (_dropOnTargetListenerLink) {
    EventManager->unregisterListenerByLink(_dropOnTargetListenerLink);
    // Clearing the link keeps a second Remove from unregistering it again.
    _dropOnTargetListenerLink = nullptr;
  }
  return 0;
}

int TGUIListBase::onStatusAppearanceChange() {
  Resize(-1, -1);
  return 0;
}

int TGUIListBase::Resize(float w, float h) {
  TGUIobject::Resize(w, h);
  // These factors take a scroller's thickness off the panel only while it is enabled: content 200
  // wide with a vertical scroller 16 wide leaves 184, or the full 200 when it is off.
  const float hOn = guiScrollerH && guiScrollerH->IsEnabled() ? 1.0f : 0.0f;
  const float vOn = guiScrollerV && guiScrollerV->IsEnabled() ? 1.0f : 0.0f;
  const float CW = GetContentScreenWidth();
  const float CH = GetContentScreenHeight();
  const TVec2D& B = *_entriesBlockDisplacement;
  const float hH = guiScrollerH ? guiScrollerH->rect->GetH() : 0;
  const float vW = guiScrollerV ? guiScrollerV->rect->GetW() : 0;
  if (guiEntriesPanel) {
    guiEntriesPanel->minSize->x =
        CW + B.x - vOn * (guiScrollerV ? guiScrollerV->GetScreenWidth() : 0);
    guiEntriesPanel->minSize->y = CH + B.y - hOn * hH;
    guiEntriesPanel->Resize(CW + B.x - vOn * vW, CH + B.y - hOn * hH);
  }
  // With this option set, a scroller keeps the place and size it was given elsewhere.
  if (guiScrollerH && !guiScrollerH->hasOption(GUI_OPTION_IGNORE_PARENT_POSITION)) {
    guiScrollerH->SetPosition(B.x, CH + B.y - guiScrollerH->guiButtonMinus->rect->GetH());
    // While the vertical scroller is on, the horizontal one stops short of it so the two do not
    // share the corner.
    guiScrollerH->Resize(vOn ? GetScreenWidth() - guiScrollerV->GetScreenWidth() : GetScreenWidth(),
                         0);
  }
  if (guiScrollerV && !guiScrollerV->hasOption(GUI_OPTION_IGNORE_PARENT_POSITION)) {
    guiScrollerV->SetPosition(CW + B.x - guiScrollerV->guiButtonMinus->rect->GetW(), B.y);
    // The gap keeps the vertical scroller clear of the horizontal one.
    guiScrollerV->Resize(0, hOn ? CH - guiScrollerH->GetScreenHeight() - 3 : CH);
  }
  if (guiBackground) {
    TRectanglePtr padding = GetPadding();
    // The negative offset takes the background out over the padding: a left padding of 5 places it
    // at -5, and it spans the widget's full size.
    guiBackground->SetPosition(-padding->GetLeft(), -padding->GetTop());
    guiBackground->Resize(rect->GetW(), rect->GetH());
  }
  // This may enter Resize again through SetScrollerState. Entries are told only afterwards, so
  // automatic widths are taken from the settled panel.
  UpdateLimitsAndScrollerState();
  for (const TGUIobjectPtr& entry : entries)
    if (entry) entry->onParentResize();
  return 0;
}

int TGUIListBase::Update() {
  TGUIobject::Update();
  // The scroll buttons are refreshed on each update, so a button goes inactive once its limit is
  // reached by whatever means, including the wheel.
  if (guiScrollerH && guiScrollerH->IsEnabled())
    guiScrollerH->SetButtonStates(!guiEntriesPanel->ReachedLeftLimit(),
                                  !guiEntriesPanel->ReachedRightLimit());
  if (guiScrollerV && guiScrollerV->IsEnabled())
    guiScrollerV->SetButtonStates(!guiEntriesPanel->ReachedTopLimit(),
                                  !guiEntriesPanel->ReachedBottomLimit());
  _mouseOverArea = THelper::MouseInRect(*GetScreenRect()) ? 1 : 0;
  if (hasListOption(GUILIST_OPTION_HOVER_HIDES_SCROLLERS)) {
    for (const TGUIScrollerBasePtr& s : {guiScrollerH, guiScrollerV}) {
      if (!s) continue;
      if (_mouseOverArea)
        s->Hide();
      else
        s->Show();
    }
  }
  return 0;
}

int TGUIListBase::DrawBackground() {
  // A background widget replaces the colour fill entirely, including the hover colour.
  if (guiBackground) {
    guiBackground->Draw();
    return 0;
  }
  const TRememberedColor remembered;
  const TColor& c = _mouseOverArea ? *backgroundColorHovered : *backgroundColor;
  if (c.a > 0) {
    SetColor(c.r, c.g, c.b);
    SetAlpha(c.a);
    // The panel's rectangle can be as large as its content, so the fill is capped at the list's
    // own size.
    DrawRect(guiEntriesPanel->GetScreenX(), guiEntriesPanel->GetScreenY(),
             std::min(rect->GetW(), guiEntriesPanel->rect->GetW()),
             std::min(rect->GetH(), guiEntriesPanel->rect->GetH()));
  }
  return 0;
}

int TGUIListBase::DrawDebug() {
  if (!_debugMode) return 0;
  const TRememberedColor remembered;
  SetAlpha(0.2f * remembered.Alpha());
  DrawRect(guiEntriesPanel->GetScreenX(), guiEntriesPanel->GetScreenY(),
           guiEntriesPanel->GetScreenWidth(), guiEntriesPanel->GetScreenHeight());
  SetAlpha(remembered.Alpha());
  SetColor(255, 0, 0);
  TRectanglePtr screen = GetScreenRect();
  DrawRect(screen->GetX(), screen->GetY(), screen->GetW(), 1);
  // One less than the far edge keeps the one-pixel frame inside the widget.
  DrawRect(screen->GetX(), screen->GetY2() - 1, screen->GetW(), 1);
  DrawRect(screen->GetX(), screen->GetY(), 1, screen->GetH());
  DrawRect(screen->GetX2() - 1, screen->GetY(), 1, screen->GetH());
  return 0;
}

// --- entries ---------------------------------------------------------------------------------

TGUIListItemPtr TGUIListItem::Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                     const std::string& newValue) {
  // An entry created without a dimension becomes 80 by 20.
  CreateBase(position, dimension ? dimension : V(80, 20), "");
  SetValue(newValue);
  setOption(GUI_OPTION_DRAGABLE, 1);
  TGUIManager::GetInstance()->Add(SelfAs<TGUIobject>(), 0);
  return SelfAs<TGUIListItem>();
}

int TGUIListItem::SetValueColor(const TColorPtr& color) {
  valueColor = color;
  return 0;
}

// Takes a duration and stores a deadline: 2000 set at time 5000 expires after 7000. Zero switches
// expiry off, as Update skips a deadline of 0.
int TGUIListItem::SetLifetime(int milliseconds) {
  initialLifetime = milliseconds;
  lifetime = milliseconds ? Time::GetTimeGone() + milliseconds : 0;
  return 0;
}

int TGUIListItem::SetShowtime(int milliseconds) {
  initialShowtime = milliseconds;
  showtime = milliseconds ? Time::GetTimeGone() + milliseconds : 0;
  return 0;
}

int TGUIListItem::SetListItemOption(int option, int enable) {
  if (enable)
    _listItemFlags |= option;
  else
    _listItemFlags &= ~option;
  return 0;
}

int TGUIListItem::Show() {
  // Restarts the countdown from the stored duration. With the old, passed deadline the next Update
  // would hide the entry again at once.
  SetShowtime(initialShowtime);
  return TGUIobject::Show();
}

int TGUIListItem::onParentResize() {
  if (!HasListItemOption(GUILISTITEM_OPTION_AUTOSIZE_WIDTH)) return TGUIobject::onParentResize();
  Resize(GetParent("", 0)->GetContentScreenWidth(), -1);
  return 1;
}

int TGUIListItem::Remove() {
  // Read before the base Remove, which may detach the entry and leave no way to find its list.
  TGUIobjectPtr parent = GetParent("", 0);
  TGUIobject::Remove();
  // Holding a shared pointer keeps this object alive while the list gives up its own.
  TGUIListItemPtr self = SelfAs<TGUIListItem>();
  if (parent.get() != this) {
    TGUIListBasePtr list = TGUIListBase::FindGUIListBaseParent(parent);
    // Remove and RemoveItem can reach each other. The list erases the entry first, so HasItem
    // turns false and the cycle ends.
    if (list && list->HasItem(this)) list->RemoveItem(self);
  }
  return 1;
}

int TGUIListItem::onClick(const TEventPtr& event) {
  TGUIobject::onClick(event);
  TDataPtr data = event->GetData();
  if (!data) return 0;
  TGUIListBasePtr list = TGUIListBase::FindGUIListBaseParent(SelfAs<TGUIobject>());
  if (list && !list->IsEnabled()) return 0;
  if (data->GetInt("button") != 1) return 0;
  event->setAccepted(1);
  TVec2DPtr clickPos = MOUSEMANAGER->GetClickPosition(1);
  // Without a recorded click the current mouse position stands in.
  if (!clickPos) clickPos = V(MOUSEMANAGER->GetX(), MOUSEMANAGER->GetY());
  // Dragging works by clicks: the first picks the entry up, the next drops it.
  if (isDragged())
    drop(clickPos, 0);
  else
    drag(clickPos);
  FireGUIEvent("GUIListItem.onClick", nullptr, SelfAs<TObject>(), event->GetReceiver());
  return 0;
}

int TGUIListItem::onHit(const TEventPtr&) {
  return 0;
}

int TGUIListItem::Update() {
  TGUIobject::Update();
  const int64_t now = Time::GetTimeGone();
  if (lifetime != 0 && now > lifetime) {
    // The entry has left its list now, so the show time is no longer looked at.
    Remove();
    return 0;
  }
  // Hides the entry but leaves it in the list; a later Show brings it back with a new countdown.
  if (showtime != 0 && IsVisible() && now > showtime) Hide();
  return 0;
}

int TGUIListItem::Draw() {
  // A dragged entry gets no list and so no clipping, which keeps it visible while it is carried
  // outside.
  TGUIListBasePtr list =
      isDragged() ? nullptr : TGUIListBase::FindGUIListBaseParent(SelfAs<TGUIobject>());
  if (list) list->RestrictViewport();
  // An entry outside its list's window puts nothing on the screen.
  if (list && !list->_entriesShown && !list->shownName.empty() && IsVisible() &&
      list->GetScreenRect()->Intersects(*GetScreenRect())) {
    // Set at the first visible entry, so the line is recorded once until Show or EmptyList clears
    // the flag.
    list->_entriesShown = 1;
    TGUIManager::GetInstance()->linesOnceShown.push_back("List \"" + list->shownName +
                                                         "\" shown with its entries.");
  }
  TGUIobject::Draw();
  // Pairs with RestrictViewport above; without it, whatever is drawn next would still be clipped
  // to this list.
  if (list) list->ResetViewport();
  return 0;
}

int TGUIListItem::DrawContent() {
  return DrawValue();
}

int TGUIListItem::DrawValue() {
  // The room runs from the entry's left edge to the parent's content edge, so an entry shifted by
  // the displacement gets a shorter line.
  const int maxWidth = SaturateToInt(GetParent("", 0)->GetContentScreenWidth() - rect->GetX());
  TBitmapFontPtr font = GetFont();
  if (!font) return 0;
  const std::string text = value + " [" + std::to_string(GetID()) + "]";
  // The text is centred by the height of value and then lowered by 2: a height of 12 in an entry
  // 20 high starts 2 + 4 = 6 below the top.
  font->drawBlock(text, GetScreenX() + 5,
                  GetScreenY() + 2 + 0.5f * (rect->GetH() - font->GetHeight(value)),
                  static_cast<float>(maxWidth - 2), rect->GetH(), nullptr, valueColor,
                  TBitmapFont::STYLE_NONE, true, 1.0f, true, false, -1);
  return 0;
}

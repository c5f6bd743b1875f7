// TGUIobject: fields, options, geometry, children, fonts and drawing. The input handling,
// focus and drag and drop are in base.gfx.gui.object.input.cpp.
#include <algorithm>

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.tooltip.base.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.input.mousemanager.h"

QUORM_REGISTER_CLASS(TGUIobject)

float TGUIobject::ghostAlpha = 0.5f;
int TGUIobject::_lastID = 0;
int TGUIobject::_debugMode = 0;
// Shared by all objects, so at most one has the focus; being an owning pointer, it keeps that
// object alive until it is replaced or cleared.
TGUIobjectPtr TGUIobject::_focusedObject;

namespace {

// Compares addresses and drops every match; an object that is not in the list changes nothing.
void EraseFrom(std::vector<TGUIobjectPtr>& list, const TGUIobject* obj) {
  std::erase_if(list, [obj](const TGUIobjectPtr& o) { return o.get() == obj; });
}

}  // namespace

TGUIobject::TGUIobject() {
  // -1 marks a size that has not been set. Resize ignores values that are not positive, so the
  // mark stays until a real size arrives.
  rect->Init(-1, -1, -1, -1);
  contentPosition->SetXY(0.5f, 0.5f);
  mouseIsDown = std::make_shared<TVec2D>();
  mouseIsDown->SetXY(-1, -1);
  // Incremented before use, so the first object gets id 1 and 0 never belongs to an early object.
  _id = ++_lastID;
  scale = TGUIManager::GetInstance()->globalScale;
  setOption(GUI_OPTION_VISIBLE, 1);
  setOption(GUI_OPTION_ENABLED, 1);
  setOption(GUI_OPTION_CLICKABLE, 1);
  setOption(GUI_OPTION_TAKES_FOCUS, 1);
  setOption(GUI_OPTION_RESORT_ON_ADD_CHILD, 1);
}

// A null position means 0, 0. A null dimension passes -1 to Resize, which leaves the present size
// alone in this class. Neither a parent nor the manager is involved here, so a subclass has to add
// itself where it needs to be.
std::nullptr_t TGUIobject::CreateBase(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                      const std::string& limitState) {
  rect->position->SetXY(position ? position->x : 0, position ? position->y : 0);
  Resize(dimension ? dimension->x : -1, dimension ? dimension->y : -1);
  _limitToState = limitState;
  return nullptr;
}

int TGUIobject::SetTypeFont(const TBitmapFontPtr&) {
  return 0;
}

// Null means no font for this type and sends GetFont on to its next source. A subclass with a font
// of its own overrides this together with SetTypeFont.
TBitmapFontPtr TGUIobject::GetTypeFont() const {
  return nullptr;
}

int TGUIobject::SetFont(const TBitmapFontPtr& font) {
  _font = font;
  return 0;
}

// Looks for a font in a fixed order: the object's own, then the type's, then the parent's, then
// the manager's default. With GUI_OPTION_USE_PARENT_FONT the parent comes before the type font,
// which is then asked only when there is no parent. Asking the parent repeats the whole search
// there, including its default.
TBitmapFontPtr TGUIobject::GetFont() {
  TBitmapFontPtr result = _font;
  TGUIobjectPtr parent = _parent.lock();
  if (!result) {
    if (hasOption(GUI_OPTION_USE_PARENT_FONT)) {
      if (parent) {
        result = parent->GetFont();
      } else {
        result = GetTypeFont();
      }
    } else {
      result = GetTypeFont();
      if (!result && parent) {
        result = parent->GetFont();
      }
    }
    if (!result) {
      result = TGUIManager::GetInstance()->GetDefaultFont();
    }
  }
  // A font change anywhere up the chain is noticed only when this object next resolves its font.
  // The last result is stored before the flag is raised, so the same font does not raise it again.
  if (result != _lastFont) {
    _lastFont = result;
    if (!IsAppearanceChanged()) {
      SetAppearanceChanged(true);
    }
  }
  return result;
}

int TGUIobject::SetTooltip(const TTooltipBasePtr& tooltip, int setParentArea) {
  _tooltip = tooltip;
  if (tooltip) {
    if (setParentArea) {
      tooltip->parentArea = rect;
    }
    tooltip->SetOption(TTooltipBase::OPTION_MANUAL_HOVER_CHECK, true);
  }
  return 0;
}

int TGUIobject::SetManaged(bool managed) {
  if (managed) {
    // The manager is called only when the option differs from the request.
    if (!hasOption(GUI_OPTION_MANAGED)) {
      TGUIManager::GetInstance()->Add(SelfAs<TGUIobject>(), 0);
    }
  } else if (hasOption(GUI_OPTION_MANAGED)) {
    TGUIManager::GetInstance()->Remove(SelfAs<TGUIobject>());
  }
  return 0;
}

int TGUIobject::Remove() {
  // This reference keeps the object alive while the parent and the manager let go of theirs;
  // without it the object could be destroyed halfway through.
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  EventManager->unregisterListenerByLimit(self, self);
  EventManager->unregisterListenersByLinks(_registeredEventListener);
  _registeredEventListener.clear();
  if (TGUIobjectPtr parent = _parent.lock()) {
    parent->RemoveChild(self);
  }
  // Each child's Remove calls back into RemoveChild and erases from _children, so the loop has to
  // run over a copy.
  const std::vector<TGUIobjectPtr> children = _children;
  for (const TGUIobjectPtr& child : children) {
    child->Remove();
  }
  _children.clear();
  _childrenReversed.clear();
  TGUIManager::GetInstance()->Remove(self);
  return 1;
}

int TGUIobject::AddEventListener(const TLinkPtr& link) {
  _registeredEventListener.push_back(link);
  return 0;
}

// Looks at every ancestor, not just the direct parent. The object itself does not count, which is
// why AddChild tests for that separately.
int TGUIobject::HasParent(const TGUIobject* obj) const {
  if (!obj) {
    return 0;
  }
  for (TGUIobjectPtr p = _parent.lock(); p; p = p->_parent.lock()) {
    if (p.get() == obj) {
      return 1;
    }
  }
  return 0;
}

TGUIobjectPtr TGUIobject::GetUppermostParent() {
  TGUIobjectPtr top = SelfAs<TGUIobject>();
  for (TGUIobjectPtr p = _parent.lock(); p; p = p->_parent.lock()) {
    top = p;
  }
  return top;
}

// An empty class name asks for the direct parent, and an object without one returns itself.
// Callers that compare the result, as the select list does, thus get a non-null object. Class
// names are compared without regard to case.
TGUIobjectPtr TGUIobject::GetParent(const std::string& className, int strict) {
  TGUIobjectPtr parent = _parent.lock();
  if (className.empty()) {
    return parent ? parent : SelfAs<TGUIobject>();
  }
  if (parent) {
    if (EqualsIgnoreCase(parent->GetClassName(), className)) {
      return parent;
    }
    return parent->GetParent(className, 0);
  }
  return strict ? nullptr : SelfAs<TGUIobject>();
}

int TGUIobject::onFinishDrag(const TEventPtr&) {
  return 1;
}
int TGUIobject::onFinishDrop(const TEventPtr&) {
  return 1;
}

int TGUIobject::onDrop(const TEventPtr& event) {
  if (hasOption(GUI_OPTION_ACCEPTS_DROP)) {
    event->setAccepted();
  }
  return 0;
}

int TGUIobject::onMouseOver(const TEventPtr&) {
  return 0;
}
int TGUIobject::onSingleClick(const TEventPtr&) {
  return 0;
}
int TGUIobject::onDoubleClick(const TEventPtr&) {
  return 0;
}
int TGUIobject::onClick(const TEventPtr&) {
  return 0;
}
int TGUIobject::onHit(const TEventPtr&) {
  return 0;
}

int TGUIobject::AddChild(const TGUIobjectPtr& child) {
  // An object inside itself would make every walk up the parent chain endless.
  if (!child || child.get() == this || HasParent(child.get())) {
    return 0;
  }
  TGUIobjectPtr self = SelfAs<TGUIobject>();
  // Leaving the old parent comes before the new link is set, so the old parent's child lists do
  // not keep the object. It also covers adding a child to the same parent twice: the first entry
  // is erased, and no duplicate is left.
  if (TGUIobjectPtr oldParent = child->_parent.lock()) {
    oldParent->RemoveChild(child);
  }
  child->setParent(self);
  _children.push_back(child);
  _childrenReversed.insert(_childrenReversed.begin(), child);
  TGUIManagerPtr manager = TGUIManager::GetInstance();
  // From here on the parent draws and updates the child, so the manager must not also handle it as
  // a top-level object.
  manager->Remove(child);
  // Both lists hold the same children in opposite orders: _children for drawing, _childrenReversed
  // for updating. A change to one has to be made in the other too.
  TGUIManager::SortByDrawingOrder(_children, false);
  TGUIManager::SortByDrawingOrder(_childrenReversed, true);
  if (hasOption(GUI_OPTION_RESORT_ON_ADD_CHILD)) {
    manager->SortLists();
  }
  child->onAddAsChild(self);
  return 0;
}

int TGUIobject::DeleteChild(const TGUIobjectPtr& child) {
  // The qualified call bypasses any override of RemoveChild in a subclass.
  return TGUIobject::RemoveChild(child);
}

int TGUIobject::RemoveChild(const TGUIobjectPtr& child) {
  if (_children.empty() && _childrenReversed.empty()) {
    return 0;
  }
  EraseFrom(_children, child.get());
  EraseFrom(_childrenReversed, child.get());
  // The child's link to this parent is still in place when the hook runs; nothing here clears it,
  // and AddChild overwrites it.
  child->onRemoveAsChild(SelfAs<TGUIobject>());
  return 0;
}

TGUIobjectPtr TGUIobject::GetChildAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(_children.size())) {
    return nullptr;
  }
  return _children[index];
}

int TGUIobject::UpdateChildren() {
  if (_childrenReversed.empty() || hasOption(GUI_OPTION_NO_CHILD_UPDATE)) {
    return 0;
  }
  // An update may add or remove children, which would invalidate iterators into the live list. The
  // copy also keeps each child alive until its turn is over.
  const std::vector<TGUIobjectPtr> snapshot = _childrenReversed;
  for (const TGUIobjectPtr& child : snapshot) {
    child->Update();
  }
  return 0;
}

int TGUIobject::onAddAsChild(const TGUIobjectPtr&) {
  return 0;
}
int TGUIobject::onRemoveAsChild(const TGUIobjectPtr&) {
  return 0;
}

namespace {

int RestrictTo(const TRectanglePtr& r) {
  // Written as "not greater than zero" so that a NaN size is refused along with zero and negative
  // ones. A result of 0 tells the caller that the viewport was left unchanged.
  if (!r || !(r->GetW() > 0) || !(r->GetH() > 0)) {
    return 0;
  }
  TGUIManager::GetInstance()->RestrictViewport(r->GetIntX(), r->GetIntY(), r->GetIntW(),
                                               r->GetIntH());
  return 1;
}

}  // namespace

int TGUIobject::RestrictContentViewport() {
  return RestrictTo(GetContentScreenRect());
}

int TGUIobject::RestrictViewport() {
  return RestrictTo(GetScreenRect());
}

int TGUIobject::ResetViewport() {
  return TGUIManager::GetInstance()->ResetViewport();
}

int TGUIobject::SetValue(const std::string& text) {
  value = text;
  return 0;
}

int TGUIobject::setOption(int bits, int enable) {
  // bits may combine several options, as in DrawGhost; options outside the mask keep their values.
  _flags = enable ? (_flags | bits) : (_flags & ~bits);
  return 0;
}

int TGUIobject::SetStatus(int bits, int enable) {
  _status = enable ? (_status | bits) : (_status & ~bits);
  return 0;
}

int TGUIobject::SetHovered(bool hovered) {
  return SetStatus(GUI_STATUS_HOVERED, hovered);
}

int TGUIobject::SetSelected(bool selected) {
  // Selecting a selected object, or deselecting an unselected one, ends here, so the hooks and
  // their events run only on a real change.
  if ((IsSelected() != 0) == selected) {
    return 1;
  }
  // The hook runs before the status bit changes, so code called from it still finds the old
  // selection state.
  if (selected) {
    onSelect();
  } else {
    onDeselect();
  }
  SetStatus(GUI_STATUS_SELECTED, selected);
  return 1;
}

// The flag spreads through the whole connected tree; objects already flagged stop the spread,
// so each object is visited once.
int TGUIobject::SetAppearanceChanged(bool changed) {
  // The bit has to be set before the spread begins: parent and children test it, and without it
  // they would call back here endlessly.
  SetStatus(GUI_STATUS_APPEARANCE_CHANGED, changed);
  TGUIManagerPtr manager = TGUIManager::GetInstance();
  // Erased first, so an object flagged repeatedly is listed once. Clearing the flag stops after
  // this step and does not spread to parent or children.
  EraseFrom(manager->elementsWithChangedAppearance, this);
  if (!changed) {
    return 0;
  }
  if (TGUIobjectPtr parent = _parent.lock()) {
    if (!parent->IsAppearanceChanged()) {
      parent->SetAppearanceChanged(true);
    }
  }
  const std::vector<TGUIobjectPtr> children = _children;
  for (const TGUIobjectPtr& child : children) {
    if (!child->IsAppearanceChanged()) {
      child->SetAppearanceChanged(true);
    }
  }
  // Nothing may own the object through a shared pointer yet, for example during construction. It
  // is then flagged but not put in the manager's list.
  if (TGUIobjectPtr self = std::dynamic_pointer_cast<TGUIobject>(weak_from_this().lock())) {
    manager->elementsWithChangedAppearance.push_back(self);
  }
  return 0;
}

int TGUIobject::SetContentChanged(bool changed) {
  return SetStatus(GUI_STATUS_APPEARANCE_CHANGED, changed);
}

int TGUIobject::onStatusAppearanceChange() {
  return 0;
}

int TGUIobject::onSelect() {
  FireGUIEvent("GUIObject.onSelect", nullptr, SelfAs<TGUIobject>());
  return 0;
}

int TGUIobject::onDeselect() {
  FireGUIEvent("GUIObject.onDeselect", nullptr, SelfAs<TGUIobject>());
  return 0;
}

int TGUIobject::Show() {
  return setOption(GUI_OPTION_VISIBLE, 1);
}
int TGUIobject::Hide() {
  return setOption(GUI_OPTION_VISIBLE, 0);
}
int TGUIobject::enable() {
  return setOption(GUI_OPTION_ENABLED, 1);
}

int TGUIobject::disable() {
  if (!IsEnabled()) {
    return 0;
  }
  // Disabling comes first, then everything the mouse or keyboard had in progress is dropped: the
  // click, the hover, the state and the focus. Otherwise a disabled object could go on looking or
  // acting as if in use.
  setOption(GUI_OPTION_ENABLED, 0);
  mouseIsClicked = nullptr;
  if (IsHovered()) {
    SetHovered(false);
  }
  SetState("");
  if (hasFocus()) {
    removeFocus();
  }
  return 0;
}

// Zero or a negative value keeps that side, so one side can be changed alone: Resize(120, 0) sets
// the width to 120 and leaves the height.
int TGUIobject::Resize(float w, float h) {
  if (w > 0) {
    rect->SetW(w);
  }
  if (h > 0) {
    rect->SetH(h);
  }
  return 0;
}

int TGUIobject::onParentResize() {
  return 0;
}

int TGUIobject::SetPosition(float x, float y) {
  rect->SetXY(x, y);
  return 0;
}

int TGUIobject::Move(float dx, float dy) {
  rect->MoveXY(dx, dy);
  return 0;
}

int TGUIobject::SetHandlePosition(float x, float y) {
  // A new vector replaces the old one, so code holding the earlier pointer keeps the earlier
  // values.
  handlePosition = std::make_shared<TVec2D>();
  handlePosition->SetXY(x, y);
  return 0;
}

int TGUIobject::SetContentPosition(float x, float y) {
  contentPosition = std::make_shared<TVec2D>();
  contentPosition->SetXY(x, y);
  return 0;
}

// Two values are relative: 0 means one above the parent, -1 means level with it. Anything else is
// taken as it is. With a root at 0, a child at 0 gives 1, a grandchild at 0 gives 2, and a
// grandchild at -1 gives 1. Without a parent the two stay 0 and -1.
int TGUIobject::GetZIndex() const {
  TGUIobjectPtr parent = _parent.lock();
  if (zIndex == 0) {
    return parent ? parent->GetZIndex() + 1 : 0;
  }
  if (zIndex == -1) {
    return parent ? parent->GetZIndex() : -1;
  }
  return zIndex;
}

int TGUIobject::SetZIndex(int z) {
  zIndex = z;
  // Children with relative values move along with this object, so the order has to be worked out
  // again.
  TGUIManager::GetInstance()->SortLists();
  return 0;
}

int TGUIobject::SetState(const std::string& name, int) {
  // The name is stored with a leading dot, so "hover" becomes ".hover"; an empty name clears the
  // state without leaving a dot behind.
  state = name.empty() ? "" : "." + name;
  return 0;
}

int TGUIobject::SetPadding(float top, float left, float bottom, float right) {
  GetPadding()->setTLBR(top, left, bottom, right);
  // Zero sizes leave the rectangle as it is; the call gives overrides of Resize the chance to lay
  // out their content for the new padding.
  Resize(0, 0);
  return 0;
}

TRectanglePtr TGUIobject::GetPadding() {
  // Created on first use, so the result is not null, but merely asking for it allocates.
  if (!_padding) {
    _padding = std::make_shared<TRectangle>();
  }
  return _padding;
}

int TGUIobject::setParent(const TGUIobjectPtr& parent) {
  // Sets just the upward link; AddChild maintains the parent's lists. The link is weak, so a child
  // does not keep its parent alive.
  _parent = parent;
  return 0;
}

int TGUIobject::isClicked() {
  // A click on a disabled object is discarded on reading and does not come back when the object is
  // enabled again.
  if (!IsEnabled()) {
    mouseIsClicked = nullptr;
  }
  return mouseIsClicked ? 1 : 0;
}

int TGUIobject::SetLimitToState(const std::string& stateNames) {
  _limitToState = stateNames;
  return 0;
}

std::string TGUIobject::GetLimitToState() const {
  // An object without a limit takes that of the nearest ancestor that has one; the result is empty
  // when none does.
  if (_limitToState.empty()) {
    if (TGUIobjectPtr parent = _parent.lock()) {
      return parent->GetLimitToState();
    }
  }
  return _limitToState;
}

float TGUIobject::GetScreenAlpha() const {
  TGUIobjectPtr parent = _parent.lock();
  // Alpha multiplies down the tree: 0.5 inside a parent of 0.5 gives 0.25.
  return parent ? alpha * parent->GetScreenAlpha() : alpha;
}

float TGUIobject::GetScreenWidth() const {
  return rect->GetW();
}
float TGUIobject::GetScreenHeight() const {
  return rect->GetH();
}

TVec2DPtr TGUIobject::GetScreenPos() const {
  auto pos = std::make_shared<TVec2D>();
  pos->SetXY(GetScreenX(), GetScreenY());
  return pos;
}

// A dragged object follows the mouse; several dragged objects fan out 5 pixels right and 7
// down from each other. With a grab handle, the grab point stays under the pointer on both axes.
float TGUIobject::GetScreenX() const {
  // While a ghost is drawn, GUI_OPTION_IGNORE_DRAG_POSITION skips this branch, and the object
  // reports its place in the layout instead of the mouse's.
  if (hasOption(GUI_OPTION_DRAGGED) && !hasOption(GUI_OPTION_IGNORE_DRAG_POSITION)) {
    const float n = static_cast<float>(TGUIManager::GetInstance()->GetDraggedNumber(this));
    if (!handle) {
      // Without a grab handle the object is centred on the pointer: mouse at 200, width 80 and n =
      // 1 give 200 - 40 + 5 = 165.
      return MOUSEMANAGER->x - GetScreenWidth() / 2 + 5 * n;
    }
    return MOUSEMANAGER->x - handle->x + 5 * n;
  }
  TGUIobjectPtr parent = _parent.lock();
  if (parent && !hasOption(GUI_OPTION_IGNORE_PARENT_POSITION)) {
    // Measures from the parent's outer edge rather than from its content area, for parts such as
    // borders that sit inside the padding.
    if (hasOption(GUI_OPTION_IGNORE_PARENT_PADDING)) {
      return parent->GetScreenX() + rect->GetX();
    }
    return parent->GetContentScreenX() + rect->GetX();
  }
  return rect->GetX();
}

// Mirrors GetScreenX step by step; a change to the drag or parent rules has to be made in both, or
// the axes drift apart.
float TGUIobject::GetScreenY() const {
  if (hasOption(GUI_OPTION_DRAGGED) && !hasOption(GUI_OPTION_IGNORE_DRAG_POSITION)) {
    const float n = static_cast<float>(TGUIManager::GetInstance()->GetDraggedNumber(this));
    if (!handle) {
      return MOUSEMANAGER->y - GetScreenHeight() / 2 + 7 * n;
    }
    return MOUSEMANAGER->y - handle->y + 7 * n;
  }
  TGUIobjectPtr parent = _parent.lock();
  if (parent && !hasOption(GUI_OPTION_IGNORE_PARENT_POSITION)) {
    if (hasOption(GUI_OPTION_IGNORE_PARENT_PADDING)) {
      return parent->GetScreenY() + rect->GetY();
    }
    return parent->GetContentScreenY() + rect->GetY();
  }
  return rect->GetY();
}

float TGUIobject::GetScreenX2() const {
  // The edge lies just past the object: x 10 with width 80 gives 90.
  return GetScreenX() + GetScreenWidth();
}
float TGUIobject::GetScreenY2() const {
  return GetScreenY() + GetScreenHeight();
}
int TGUIobject::GetX() const {
  // Relative to the parent, and cut towards zero: 12.9 gives 12 and -0.5 gives 0. The screen
  // methods keep the fraction.
  return static_cast<int>(rect->GetX());
}
int TGUIobject::GetY() const {
  return static_cast<int>(rect->GetY());
}
int TGUIobject::GetWidth() const {
  return static_cast<int>(rect->GetW());
}
int TGUIobject::GetHeight() const {
  return static_cast<int>(rect->GetH());
}
float TGUIobject::GetContentX() {
  return GetPadding()->GetLeft();
}
float TGUIobject::GetContentY() {
  return GetPadding()->GetTop();
}

float TGUIobject::GetContentWidth() {
  // Starts from the whole-number width, unlike GetContentScreenWidth: a width of 80.5 with 5 of
  // padding on each side gives 70 here and 70.5 there.
  return static_cast<float>(GetWidth()) - GetPadding()->GetLeft() - GetPadding()->GetRight();
}

float TGUIobject::GetContentHeight(int) {
  return static_cast<float>(GetHeight()) - GetPadding()->GetTop() - GetPadding()->GetBottom();
}

// The padding is read without creating it, so that these stay usable from const screen
// position code of the children.
namespace {
// Absent padding counts as zero, which matches the new rectangle GetPadding would create.
float PadLeft(const TRectanglePtr& p) {
  return p ? p->GetLeft() : 0;
}
float PadTop(const TRectanglePtr& p) {
  return p ? p->GetTop() : 0;
}
float PadRight(const TRectanglePtr& p) {
  return p ? p->GetRight() : 0;
}
float PadBottom(const TRectanglePtr& p) {
  return p ? p->GetBottom() : 0;
}
}  // namespace

float TGUIobject::GetContentScreenX() {
  return GetScreenX() + PadLeft(_padding);
}
float TGUIobject::GetContentScreenY() {
  return GetScreenY() + PadTop(_padding);
}

float TGUIobject::GetContentScreenWidth() {
  return GetScreenWidth() - PadLeft(_padding) - PadRight(_padding);
}

float TGUIobject::GetContentScreenHeight() {
  return GetScreenHeight() - PadTop(_padding) - PadBottom(_padding);
}

int TGUIobject::SetHandle(const TVec2DPtr& v) {
  handle = v;
  return 0;
}

// The content area is not cut down to the parents' areas, unlike the result of GetScreenRect.
TRectanglePtr TGUIobject::GetContentScreenRect() {
  auto r = std::make_shared<TRectangle>();
  r->Init(GetContentScreenX(), GetContentScreenY(), GetContentScreenWidth(),
          GetContentScreenHeight());
  return r;
}

TRectanglePtr TGUIobject::GetScreenRect() {
  auto own = std::make_shared<TRectangle>();
  // Dragged objects may leave their parent, so they are not clipped to it.
  if (hasOption(GUI_OPTION_DRAGGED) || hasOption(GUI_OPTION_IGNORE_PARENT_LIMITS)) {
    return own->Init(GetScreenX(), GetScreenY(), GetScreenWidth(), GetScreenHeight());
  }
  TGUIobjectPtr parent = _parent.lock();
  if (!parent) {
    // A copy, so that a caller changing the result does not move the object.
    return rect->Copy();
  }
  TRectanglePtr parentRect = parent->GetScreenRect();
  if (!parentRect) {
    return own->Init(0, 0, -1, -1);
  }
  own->Init(GetScreenX(), GetScreenY(), GetScreenWidth(), GetScreenHeight());
  // Since the parent's area is already clipped by its own parents, one overlap here takes in the
  // whole chain. An object from x 90 to 130 in a parent ending at 100 keeps a width of 10.
  TRectanglePtr overlap = own->IntersectRect(*parentRect);
  if (overlap && overlap->GetW() > 0 && overlap->GetH() > 0) {
    overlap->SetXY(std::max(overlap->GetX(), own->GetX()), std::max(overlap->GetY(), own->GetY()));
    return overlap;
  }
  return own;
}

// Paints from back to front: background, content, children, overlay, tooltips. Each of the first
// four can be replaced by its own custom function, while _customDraw replaces all of them and the
// tooltip pass as well.
int TGUIobject::Draw() {
  if (!IsVisible()) {
    return 0;
  }
  const float savedAlpha = GetAlpha();
  const bool disabled = !IsEnabled();
  if (disabled) {
    // Scales the current alpha instead of setting a fixed one, so fading already in effect is
    // kept; the saved value is put back below.
    SetAlpha(savedAlpha * 0.5f);
  }
  if (_customDraw) {
    _customDraw(*this);
  } else {
    if (_customDrawBackground) {
      _customDrawBackground(*this);
    } else {
      DrawBackground();
    }
    if (_customDrawContent) {
      _customDrawContent(*this);
    } else {
      DrawContent();
    }
    if (_customDrawChildren) {
      _customDrawChildren(*this);
    } else {
      DrawChildren();
    }
    if (_customDrawOverlay) {
      _customDrawOverlay(*this);
    } else {
      DrawOverlay();
    }
    DrawTooltips();
  }
  if (disabled) {
    SetAlpha(savedAlpha);
  }
  // Comes after the alpha is restored, so the tooltip of a disabled object is not dimmed with it.
  if (_tooltip && !hasOption(GUI_OPTION_MANAGED) && !hasOption(GUI_OPTION_DRAGGED)) {
    _tooltip->Render(0, 0);
  }
  return 0;
}

int TGUIobject::DrawBackground() {
  return 0;
}
int TGUIobject::DrawOverlay() {
  return 0;
}

int TGUIobject::DrawGhost() {
  const float savedAlpha = GetAlpha();
  // Both options must be on for the whole of Draw: GetScreenX and GetScreenY read the first to
  // place the ghost where the object sits in its parent. They are cleared afterwards so that the
  // dragged object follows the mouse again.
  setOption(GUI_OPTION_IGNORE_DRAG_POSITION | GUI_OPTION_DRAWING_GHOST, 1);
  SetAlpha(ghostAlpha * savedAlpha);
  Draw();
  SetAlpha(savedAlpha);
  setOption(GUI_OPTION_IGNORE_DRAG_POSITION | GUI_OPTION_DRAWING_GHOST, 0);
  return 0;
}

int TGUIobject::DrawChildren() {
  if (_children.empty() || !IsVisible()) {
    return 0;
  }
  // Drawing can run custom functions that change the child list, so the loop uses a copy.
  const std::vector<TGUIobjectPtr> children = _children;
  for (const TGUIobjectPtr& child : children) {
    // A dragged child leaves just its ghost here; the skip keeps it from also being drawn in this
    // pass at the mouse position.
    if (child->isDragged()) {
      child->DrawGhost();
      continue;
    }
    if (!child->IsVisible()) {
      continue;
    }
    if (!child->IsEnabled()) {
      SetAlpha(GetAlpha() * 0.5f);
      child->Draw();
      SetAlpha(GetAlpha() * 2.0f);
    } else {
      child->Draw();
    }
  }
  return 0;
}

int TGUIobject::DrawTooltips() {
  // A hidden object ends the walk, so tooltips of its descendants are not drawn either.
  if (!IsVisible()) {
    return 0;
  }
  const std::vector<TGUIobjectPtr> children = _children;
  for (const TGUIobjectPtr& child : children) {
    child->DrawTooltips();
  }
  return 0;
}

int TGUIobject::containsXY(float x, float y) {
  // The parents must contain the point too. GetScreenRect returns the full, unclipped area when an
  // object lies wholly outside its parent, so without this test an entry scrolled out of view
  // could still be hit. A dragged object skips the test because it may be outside its parent.
  if (!isDragged()) {
    if (TGUIobjectPtr parent = _parent.lock()) {
      if (!parent->containsXY(x, y)) {
        return 0;
      }
    }
  }
  return GetScreenRect()->ContainsXY(x, y) ? 1 : 0;
}

TVec2DPtr TGUIobject::DrawBaseFormText(const std::string& text, float x, float y) {
  TColorPtr color = TColor::CreateGrey(100, 1.0f);
  if (IsHovered()) {
    color = TColor::CreateGrey(50, 1.0f);
  }
  // Tested last, so the disabled grey wins over the hovered one.
  if (!IsEnabled()) {
    color = TColor::CreateGrey(150, 1.0f);
  }
  TBitmapFontPtr font = GetFont();
  // Callers that use the returned size must expect null when no font is found.
  if (!font) {
    return nullptr;
  }
  return font->drawStyled(text, x, y, color, TBitmapFont::STYLE_EMBOSS, true, 0.5f);
}

#pragma once
// The GUI core: the manager of the top-level widgets (TGUIManager, global GUIManager) and the
// base widget TGUIobject that every widget class derives from.
//
// The manager owns the managed top-level objects and runs the update and drawing passes for one
// GUI state at a time; a child object is owned and handled by its parent instead. Widgets are
// made with make_shared and then set up by their class's Create, which registers them with the
// manager (registration needs the shared owner, so it never happens in a constructor).
// Everything runs on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.lowerstring.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TGUIobject;
class TGUIManager;
class TTooltipBase;
class TBitmapFont;
using TGUIobjectPtr = std::shared_ptr<TGUIobject>;
using TGUIManagerPtr = std::shared_ptr<TGUIManager>;
using TTooltipBasePtr = std::shared_ptr<TTooltipBase>;
using TBitmapFontPtr = std::shared_ptr<TBitmapFont>;

// Option bits of TGUIobject::_flags.
constexpr int GUI_OPTION_DRAGGED = 1;
constexpr int GUI_OPTION_VISIBLE = 2;
constexpr int GUI_OPTION_ENABLED = 4;
constexpr int GUI_OPTION_CLICKABLE = 8;
constexpr int GUI_OPTION_DRAGABLE = 16;
constexpr int GUI_OPTION_MANAGED = 32;
constexpr int GUI_OPTION_IGNORE_PARENT_POSITION = 64;
constexpr int GUI_OPTION_IGNORE_DRAG_POSITION = 128;
constexpr int GUI_OPTION_IGNORE_PARENT_PADDING = 256;
constexpr int GUI_OPTION_IGNORE_PARENT_LIMITS = 512;
constexpr int GUI_OPTION_ACCEPTS_DROP = 1024;
constexpr int GUI_OPTION_RECEIVES_KEYSTROKES = 2048;
constexpr int GUI_OPTION_TAKES_FOCUS = 4096;
constexpr int GUI_OPTION_DRAWING_GHOST = 8192;
constexpr int GUI_OPTION_USE_PARENT_FONT = 16384;
constexpr int GUI_OPTION_RESORT_ON_ADD_CHILD = 32768;
constexpr int GUI_OPTION_NO_CHILD_UPDATE = 65536;

// Status bits of TGUIobject::_status.
constexpr int GUI_STATUS_HOVERED = 1;
constexpr int GUI_STATUS_SELECTED = 2;
constexpr int GUI_STATUS_APPEARANCE_CHANGED = 4;

// The keeper of the top-level GUI objects: drawing order, dragged objects, per-pass mouse state,
// focus, keystroke receiver and default font. One instance for the program's life.
class TGUIManager : public TObject {
  QUORM_CLASS(TGUIManager, TObject)

 public:
  // Unbounded side of a z-range in Update and Draw.
  static constexpr int kNoZLimit = -1000;

  float globalScale = 1.0f;
  TLowerStringPtr currentState;
  TDataPtr config = std::make_shared<TData>();
  // Bottom-most first.
  std::vector<TGUIobjectPtr> List;
  // The object dragged first comes first.
  std::vector<TGUIobjectPtr> ListDragged;
  std::vector<TGUIobjectPtr> elementsWithChangedAppearance;
  // Lines for the log once the frame being drawn is on the screen: the application writes them
  // after its flip, so a test of the real program that reads one finds the picture it speaks of.
  std::vector<std::string> linesOnceShown;
  // Per-pass copies of the mouse state, indexed by button number (index 0 unused).
  std::vector<int> UpdateState_mouseButtonDown;
  std::vector<int> UpdateState_mouseButtonHit;
  int UpdateState_mouseScrollwheelMovement = 0;
  // Entry 0: the taker of a left hit or click; entry 1: of a right or left long click.
  std::vector<TGUIobjectPtr> UpdateState_foundHitObject;
  TGUIobjectPtr UpdateState_foundHoverObject;
  TGUIobjectPtr UpdateState_foundFocusObject;

  TGUIManager();

  static TGUIManagerPtr GetInstance();
  virtual TGUIManager& Init();
  virtual int SetDefaultFont(const TBitmapFontPtr& font);
  virtual TBitmapFontPtr GetDefaultFont();
  virtual int GetDraggedCount() const;
  virtual int GetDraggedNumber(const TGUIobject* obj) const;
  virtual int AddDragged(const TGUIobjectPtr& obj);
  virtual int RemoveDragged(const TGUIobjectPtr& obj);
  // Listener of "guiobject.onDrop": finds the drop target.
  static int onDrop(const TEventPtr& event);
  virtual int RestrictViewport(int x, int y, int w, int h);
  virtual int ResetViewport();
  virtual int Add(const TGUIobjectPtr& obj, int skipCheck = 0);
  // 1 when a belongs above b, -1 below, 0 equal.
  static int SortObjects(const TGUIobject* a, const TGUIobject* b);
  virtual int SortLists();
  // Stable sort with SortObjects: bottom-most first, or top-most first when descending.
  static void SortByDrawingOrder(std::vector<TGUIobjectPtr>& list, bool descending);
  virtual int Remove(const TGUIobjectPtr& obj);
  virtual int IsState(const TGUIobject* obj, const TLowerStringPtr& state) const;
  virtual int haveToHandleObject(const TGUIobject* obj, const TLowerStringPtr& state, int fromZ,
                                 int toZ) const;
  // Top-most first.
  virtual std::vector<TGUIobjectPtr> GetObjectsByPos(const TVec2D& coord,
                                                     TLowerStringPtr state = nullptr,
                                                     int includeDragged = 1,
                                                     int requiredOptions = 0, int limit = 0);
  virtual TGUIobjectPtr GetFirstObjectByPos(const TVec2D& coord, TLowerStringPtr state = nullptr,
                                            int includeDragged = 1, int requiredOptions = 0);
  virtual int DisplaceGUIobjects(const TLowerStringPtr& state, int dx, int dy);
  virtual TGUIobjectPtr GetKeystrokeReceiver() const { return _keystrokeReceivingObject; }
  virtual int SetKeystrokeReceiver(const TGUIobjectPtr& obj);
  virtual TGUIobjectPtr GetFocus() const;
  virtual int SetFocus(const TGUIobjectPtr& obj);
  virtual int ResetFocus();
  virtual int StartUpdates();
  virtual int EndUpdates();
  virtual int UpdateElementswithChangedAppearance();
  // Bit 1 of the types: dragged objects; bit 2: the others.
  virtual int Update(const TLowerStringPtr& state, int fromZ = kNoZLimit, int toZ = kNoZLimit,
                     int updateTypes = 3);
  virtual int Draw(const TLowerStringPtr& state, int fromZ = kNoZLimit, int toZ = kNoZLimit,
                   int drawTypes = 3);

  int GetIgnoreMouse() const { return _ignoreMouse; }
  // Number of the open set of update passes (from StartUpdates to EndUpdates); 0 outside one.
  int GetUpdateSet() const { return _updateSet; }

 protected:
  TBitmapFontPtr _defaultfont;
  int _ignoreMouse = 0;
  int _updateSet = 0;
  int _updateSetCount = 0;
  TGUIobjectPtr _keystrokeReceivingObject;

  static TGUIManagerPtr _instance;
  static std::vector<TLinkPtr> _eventListeners;

  friend void ResetGUIManager();
  friend void ResetGUIManagerForTests();
};

extern TGUIManagerPtr GUIManager;

// Unit start-up: the GUI tooltips' shared offset, then GUIManager. Safe to call again.
void InitGUI();
// A fresh manager, no focus and no focused object: the program's end drops the widgets this way
// while the managers they call exist; tests start from it.
void ResetGUIManager();
// No manager, no focused object and no listener of the manager's, as before InitGUI (tests).
void ResetGUIManagerForTests();

// The base widget. Position and size are relative to the parent's content area (or the
// screen); children are owned by their parent, and the parent link is weak.
class TGUIobject : public TObject {
  QUORM_CLASS(TGUIobject, TObject)

 public:
  using TDrawFunction = std::function<int(TGUIobject&)>;

  TRectanglePtr rect = std::make_shared<TRectangle>();
  int zIndex = 0;
  TVec2DPtr positionBackup;
  TDataPtr data = std::make_shared<TData>();
  float scale = 1.0f;
  float alpha = 1.0f;
  TVec2DPtr handlePosition = std::make_shared<TVec2D>();
  TVec2DPtr contentPosition = std::make_shared<TVec2D>();
  std::string state;
  std::string value;
  TVec2DPtr mouseIsClicked;
  TVec2DPtr mouseIsDown;
  TVec2DPtr handle;
  TDrawFunction _customDraw;
  TDrawFunction _customDrawBackground;
  TDrawFunction _customDrawContent;
  TDrawFunction _customDrawChildren;
  TDrawFunction _customDrawOverlay;

  // Alpha factor of a drag ghost.
  static float ghostAlpha;
  static int _lastID;
  // Widgets draw their debug frames only while this is non-zero.
  static int _debugMode;

  TGUIobject();

  virtual std::nullptr_t CreateBase(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                    const std::string& limitState);
  // The widget class's own font; each widget class overrides both with its own storage.
  virtual int SetTypeFont(const TBitmapFontPtr& font);
  virtual TBitmapFontPtr GetTypeFont() const;
  virtual int SetFont(const TBitmapFontPtr& font);
  virtual TBitmapFontPtr GetFont();
  virtual int SetTooltip(const TTooltipBasePtr& tooltip, int setParentArea = 1);
  virtual TTooltipBasePtr GetTooltip() const { return _tooltip; }
  virtual int SetManaged(bool managed);
  virtual int Remove();
  virtual int AddEventListener(const TLinkPtr& link);
  // Whether obj is an ancestor of this object.
  virtual int HasParent(const TGUIobject* obj) const;
  virtual TGUIobjectPtr GetUppermostParent();
  virtual TGUIobjectPtr GetParent(const std::string& className = "", int strict = 0);
  virtual int onFinishDrag(const TEventPtr& event);
  virtual int onFinishDrop(const TEventPtr& event);
  virtual int onDrop(const TEventPtr& event);
  virtual int onMouseOver(const TEventPtr& event);
  virtual int onSingleClick(const TEventPtr& event);
  virtual int onDoubleClick(const TEventPtr& event);
  virtual int onClick(const TEventPtr& event);
  virtual int onHit(const TEventPtr& event);
  virtual int AddChild(const TGUIobjectPtr& child);
  virtual int DeleteChild(const TGUIobjectPtr& child);
  virtual int RemoveChild(const TGUIobjectPtr& child);
  virtual TGUIobjectPtr GetChildAtIndex(int index) const;
  virtual int UpdateChildren();
  virtual int onAddAsChild(const TGUIobjectPtr& parent);
  virtual int onRemoveAsChild(const TGUIobjectPtr& parent);
  virtual int RestrictContentViewport();
  virtual int RestrictViewport();
  virtual int ResetViewport();
  static int setFocusedObject(const TGUIobjectPtr& obj);
  static TGUIobjectPtr getFocusedObject() { return _focusedObject; }
  virtual int hasFocus() const;
  // Hooks: the object got or lost the focus.
  virtual int setFocus();
  virtual int removeFocus();
  virtual std::string GetValue() const { return value; }
  virtual int SetValue(const std::string& text);
  virtual int hasOption(int bits) const { return (_flags & bits) != 0; }
  virtual int setOption(int bits, int enable = 1);
  virtual int HasStatus(int bits) const { return (_status & bits) != 0; }
  virtual int SetStatus(int bits, int enable = 1);
  virtual int IsHovered() const { return HasStatus(GUI_STATUS_HOVERED); }
  virtual int SetHovered(bool hovered);
  virtual int IsSelected() const { return HasStatus(GUI_STATUS_SELECTED); }
  virtual int SetSelected(bool selected);
  virtual int IsAppearanceChanged() const { return HasStatus(GUI_STATUS_APPEARANCE_CHANGED); }
  virtual int SetAppearanceChanged(bool changed);
  virtual int IsContentChanged() const { return HasStatus(GUI_STATUS_APPEARANCE_CHANGED); }
  virtual int SetContentChanged(bool changed);
  virtual int onStatusAppearanceChange();
  virtual int onSelect();
  virtual int onDeselect();
  virtual int isDragable() const { return hasOption(GUI_OPTION_DRAGABLE); }
  virtual int isDragged() const { return hasOption(GUI_OPTION_DRAGGED); }
  virtual int IsClickable() const { return hasOption(GUI_OPTION_CLICKABLE); }
  virtual int IsVisible() const { return hasOption(GUI_OPTION_VISIBLE); }
  virtual int Show();
  virtual int Hide();
  virtual int enable();
  virtual int disable();
  virtual int IsEnabled() const { return hasOption(GUI_OPTION_ENABLED); }
  // Values of 0 or less keep the current width or height.
  virtual int Resize(float w = 0, float h = 0);
  virtual int onParentResize();
  virtual int SetPosition(float x, float y);
  virtual int Move(float dx, float dy);
  virtual int SetHandlePosition(float x, float y);
  virtual int SetContentPosition(float x, float y);
  virtual int GetZIndex() const;
  virtual int SetZIndex(int z);
  virtual int SetState(const std::string& name, int force = 0);
  virtual std::string GetState() const { return state; }
  virtual int SetPadding(float top, float left, float bottom, float right);
  virtual TRectanglePtr GetPadding();
  virtual int drag(const TVec2DPtr& coord);
  virtual int dropBackToOrigin();
  virtual int drop(TVec2DPtr coord, int force = 0);
  virtual int setParent(const TGUIobjectPtr& parent);
  virtual int isClicked();
  virtual int SetLimitToState(const std::string& stateNames);
  virtual std::string GetLimitToState() const;
  virtual float GetScreenAlpha() const;
  virtual float GetScreenWidth() const;
  virtual float GetScreenHeight() const;
  virtual TVec2DPtr GetScreenPos() const;
  virtual float GetScreenX() const;
  virtual float GetScreenY() const;
  virtual float GetScreenX2() const;
  virtual float GetScreenY2() const;
  virtual int GetX() const;
  virtual int GetY() const;
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual float GetContentX();
  virtual float GetContentY();
  virtual float GetContentWidth();
  virtual float GetContentHeight(int unused = 0);
  virtual float GetContentScreenX();
  virtual float GetContentScreenY();
  virtual float GetContentScreenWidth();
  virtual float GetContentScreenHeight();
  virtual int SetHandle(const TVec2DPtr& v);
  virtual TVec2DPtr GetHandle() const { return handle; }
  virtual TRectanglePtr GetRect() const { return rect; }
  virtual TVec2DPtr GetDimension() const { return rect->dimension; }
  virtual TRectanglePtr GetContentScreenRect();
  // Clipped to the parents' screen rectangles; never null.
  virtual TRectanglePtr GetScreenRect();
  virtual int Draw();
  // Every concrete widget class draws its content here.
  virtual int DrawContent() = 0;
  virtual int DrawBackground();
  virtual int DrawOverlay();
  virtual int DrawGhost();
  virtual int DrawChildren();
  virtual int DrawTooltips();
  virtual int containsXY(float x, float y);
  // Per-pass input handling.
  virtual int Update();
  virtual TVec2DPtr DrawBaseFormText(const std::string& text, float x, float y);
  // Applies this update's key presses to text and cursor; 0 when Escape was pressed.
  static int ConvertKeystrokesToText(std::string& text, int& cursor, int keepReturnsOut = 0);

  int GetID() const { return _id; }
  int GetFlags() const { return _flags; }
  int GetStatusBits() const { return _status; }
  int GetTimeDragged() const { return _timeDragged; }
  const std::vector<TGUIobjectPtr>& GetChildren() const { return _children; }
  const std::vector<TGUIobjectPtr>& GetChildrenReversed() const { return _childrenReversed; }

 protected:
  TTooltipBasePtr _tooltip;
  std::vector<TGUIobjectPtr> _children;
  std::vector<TGUIobjectPtr> _childrenReversed;
  int _id = 0;
  TRectanglePtr _padding;
  int _flags = 0;
  int _status = 0;
  TBitmapFontPtr _font;
  TBitmapFontPtr _lastFont;
  int _timeDragged = 0;
  std::weak_ptr<TGUIobject> _parent;
  std::string _limitToState;
  std::vector<TLinkPtr> _registeredEventListener;

  static TGUIobjectPtr _focusedObject;

  // The update set whose passes already handled this object's input (see UpdateMouse).
  int _inputUpdateSet = 0;

  // Mouse handling of Update once the children and the appearance are done.
  void UpdateMouse();
  // Its steps, in order. False when an earlier pass of this update set handled the object.
  bool EnterInputPass(TGUIManager& manager);
  TVec2DPtr MouseTestPoint(bool leftClicked) const;
  void OfferScrollwheel(TGUIManager& manager, const TGUIobjectPtr& self);
  void TakePress(TGUIManager& manager, const TGUIobjectPtr& self, const TVec2DPtr& testPoint);
  bool TakeHover(TGUIManager& manager, const TGUIobjectPtr& self, bool dragged);
  void TakeSecondaryClick(TGUIManager& manager, const TGUIobjectPtr& self, bool longClicked);
  void TakePrimaryClick(TGUIManager& manager, const TGUIobjectPtr& self, bool leftClicked);
  // Visible, and so are all its parents.
  bool ShownWithParents() const;
  void UpdateOwnTooltip();

  friend class TGUIManager;
  friend void ResetGUIManager();
  friend void ResetGUIManagerForTests();
};

// The event that TGUIobject::drop fires as "guiobject.onDrop": a plain event on channel 0 whose
// receiver the manager's drop search can set to the target it found.
class TGUIDropEvent : public TEventSimple {
  QUORM_CLASS(TGUIDropEvent, TEventSimple)

 public:
  static std::shared_ptr<TGUIDropEvent> Create(const std::string& trigger, TDataPtr data,
                                               TObjectPtr sender);
  void SetReceiver(TObjectPtr receiver) { _receiver = std::move(receiver); }
};

// Creates the event on channel 0 and triggers it at once; returns it for the veto test.
TEventPtr FireGUIEvent(const std::string& trigger, const TDataPtr& data, const TObjectPtr& sender,
                       const TObjectPtr& receiver = nullptr);

#pragma once
// The scrollable list widget and its entry.
//
// TGUIListBase owns an ordered collection of entries, lays them out one after another inside a
// scrollable entries panel (every entry is a child of that panel) and shows a horizontal and a
// vertical scroller only while the entries overflow the window. It reports content changes with
// "guiList.addItem" / "guiList.addedItem" / "guiList.removeItem" / "guiList.removedItem" and is a
// drop target that moves dragged entries from their old list into itself.
//
// TGUIListItem is the entry: a text value with optional lifetime and show time, stretched to
// the list's width, picked up and put down by left clicks, announcing clicks with
// "GUIListItem.onClick".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.panel.scrollablepanel.h"
#include "quorm/base.gfx.gui.scroller.h"
#include "quorm/base.util.color.h"

class TGUIListBase;
class TGUIListItem;
using TGUIListBasePtr = std::shared_ptr<TGUIListBase>;
using TGUIListItemPtr = std::shared_ptr<TGUIListItem>;

constexpr int GUILIST_OPTION_AUTOSCROLL = 1;
constexpr int GUILIST_OPTION_HOVER_HIDES_SCROLLERS = 2;
constexpr int GUILIST_OPTION_MULTICOLUMN = 4;
constexpr int GUILIST_OPTION_AUTOSORT = 8;
constexpr int GUILIST_OPTION_SCROLLED = 16;
constexpr int GUILIST_OPTION_SCROLLABLE = 32;
constexpr int GUILIST_OPTION_RESET_SCROLL = 64;
constexpr int GUILIST_OPTION_SCROLL_BY_ENTRY = 128;

constexpr int GUILISTITEM_OPTION_AUTOSIZE_WIDTH = 1;

class TGUIListBase : public TGUIobject {
  QUORM_CLASS(TGUIListBase, TGUIobject)

 public:
  // Drawn instead of the plain background rectangle when set.
  TGUIobjectPtr guiBackground;
  TColorPtr backgroundColor = TColor::Create(0, 0, 0, 0);
  TColorPtr backgroundColorHovered = TColor::Create(0, 0, 0, 0);
  // Parent of all entries; its visible size is the viewing window.
  std::shared_ptr<TGUIScrollablePanel> guiEntriesPanel;
  TGUIScrollerBasePtr guiScrollerH;
  TGUIScrollerBasePtr guiScrollerV;
  // Total extent of the laid-out entries.
  TVec2DPtr entriesDimension = std::make_shared<TVec2D>();
  int _listFlags = GUILIST_OPTION_AUTOSORT + GUILIST_OPTION_RESET_SCROLL;
  // Share of the first entry's height scrolled per wheel step.
  float scrollItemHeightPercentage = 0.5f;
  std::vector<TGUIobjectPtr> entries;
  // 0 or less: no limit.
  int entriesLimit = -1;
  int _mouseOverArea = 0;
  TLinkPtr _dropOnTargetListenerLink;
  // x, y: extra offset of every z-th entry.
  TVec3DPtr _entryDisplacement = std::make_shared<TVec3D>();
  TVec2DPtr _entriesBlockDisplacement = std::make_shared<TVec2D>();
  // 0 vertical, 1 horizontal; any other value lays nothing out.
  int _orientation = 0;
  // The scroller layout in progress: how deep it runs and which scroller sets (bit per set,
  // horizontal + 2 * vertical) it has tried.
  int _scrollerLayoutDepth = 0;
  int _scrollerSetsTried = 0;
  // Named, the list has the first frame that draws an entry of it logged once shown
  // ("List \"<name>\" shown with its entries."), again after each Show or EmptyList.
  std::string shownName;
  int _entriesShown = 0;

  TGUIListBase();

  int Remove() override;
  int Show() override;
  int onDrop(const TEventPtr& event) override;
  int onStatusAppearanceChange() override;
  int Resize(float w = 0, float h = 0) override;
  int DrawContent() override { return 0; }
  int DrawBackground() override;
  int Update() override;

  virtual TGUIListBasePtr Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                 const std::string& limitState = "");
  virtual int hasListOption(int option) const { return (_listFlags & option) != 0; }
  virtual int setListOption(int option, int enable = 1);
  virtual int EmptyList();
  virtual int SetEntryDisplacement(float x, float y, int stepSize = 1);
  virtual int SetEntriesBlockDisplacement(float x, float y);
  virtual int SetOrientation(int orientation);
  virtual int SetMultiColumn(int enable);
  virtual int SetAutosortItems(int enable);
  virtual int SetAutoscroll(int enable);
  virtual int SetBackground(const TGUIobjectPtr& background);
  virtual int SetAcceptDrop(const TObjectPtr& senderLimit);
  virtual int SetItemLimit(int limit);
  virtual int ReachedItemLimit() const;
  virtual TGUIobjectPtr GetItemByCoord(const TVec2DPtr& coord);
  virtual TGUIobjectPtr GetItemByListPosition(const TVec2DPtr& coord);
  virtual int GetItemIndex(const TObject* obj) const;
  virtual TGUIobjectPtr GetItemAtIndex(int index) const;
  virtual TGUIobjectPtr GetItemNextToItem(const TGUIobjectPtr& entry, int step, int clamp);
  virtual int _AddItem(const TGUIobjectPtr& entry, const TObjectPtr& extra);
  virtual int _RemoveItem(const TGUIobjectPtr& entry);
  virtual int AddItem(const TGUIobjectPtr& entry, const TObjectPtr& extra = nullptr);
  virtual int RemoveItem(const TGUIobjectPtr& entry);
  virtual int HasItem(const TGUIobject* entry) const;
  virtual int IsAtListBottom();
  virtual TGUIListItemPtr GetFirstItem() const;
  virtual TGUIListItemPtr GetLastItem() const;
  virtual int GetLastItemY() const;
  virtual int RecalculateElements();
  virtual int UpdateLimitsAndScrollerState();
  virtual int RefreshListLimits();
  virtual int SetScrollerState(int horizontal, int vertical);
  static TGUIListBasePtr FindGUIListBaseParent(const TGUIobjectPtr& widget);
  // Hook for subclasses that handle a drop back onto the entry's own list.
  virtual int HandleDropBack(const TEventPtr& event);
  static int onDropOnTarget(const TEventPtr& event);
  static int onScrollWheel(const TEventPtr& event);
  static int onScroll(const TEventPtr& event);
  virtual int ScrollEntries(float dx, float dy);
  virtual float GetScrollPercentageY() const;
  virtual float GetScrollPercentageX() const;
  virtual float SetScrollPercentageX(float p);
  virtual float SetScrollPercentageY(float p);
  virtual int ScrollToFirstItem();
  virtual int ScrollToLastItem();
  virtual int DrawDebug();
};

class TGUIListItem : public TGUIobject {
  QUORM_CLASS(TGUIListItem, TGUIobject)

 public:
  // Application time at which the entry removes itself; 0 = never.
  int64_t lifetime = 0;
  int initialLifetime = 0;
  // Application time at which the entry hides itself; 0 = never.
  int64_t showtime = 0;
  // Restarted by Show.
  int initialShowtime = 0;
  TColorPtr valueColor = TColor::Create(0, 0, 0, 1);
  int positionNumber = 0;
  int _listItemFlags = GUILISTITEM_OPTION_AUTOSIZE_WIDTH;

  int Remove() override;
  int onClick(const TEventPtr& event) override;
  int onHit(const TEventPtr& event) override;
  int Show() override;
  int onParentResize() override;
  int Draw() override;
  int DrawContent() override;
  int Update() override;

  // A null dimension makes the entry 80 x 20.
  virtual TGUIListItemPtr Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                 const std::string& value);
  virtual int SetValueColor(const TColorPtr& color);
  virtual int SetLifetime(int milliseconds);
  virtual int SetShowtime(int milliseconds);
  virtual int HasListItemOption(int option) const { return (_listItemFlags & option) != 0; }
  virtual int SetListItemOption(int option, int enable = 1);
  virtual int DrawValue();
};

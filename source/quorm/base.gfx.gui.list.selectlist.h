#pragma once
// A list in which a left click selects one entry at a time, announced with
// "GUISelectList.onSelectEntry"; its entry stays in place when clicked and draws a highlight band
// while hovered or selected. The selected entry is kept by reference until the next selection.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.list.base.h"

class TGUISelectList;
class TGUISelectListItem;
using TGUISelectListPtr = std::shared_ptr<TGUISelectList>;
using TGUISelectListItemPtr = std::shared_ptr<TGUISelectListItem>;

class TGUISelectList : public TGUIListBase {
  QUORM_CLASS(TGUISelectList, TGUIListBase)

 public:
  TGUIobjectPtr selectedEntry;

  int Remove() override;
  TGUIListBasePtr Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                         const std::string& limitState = "") override;

  virtual int RegisterListeners();
  // Listener of "GUIListItem.onClick"; ignores entries of other lists.
  virtual int onClickOnEntry(const TEventPtr& event);
  virtual int SelectEntry(const TGUIListItemPtr& entry);
  // Fires no event of its own.
  virtual int DeselectEntry();
  virtual TGUIobjectPtr getSelectedEntry() const { return selectedEntry; }
};

class TGUISelectListItem : public TGUIListItem {
  QUORM_CLASS(TGUISelectListItem, TGUIListItem)

 public:
  int Draw() override;
  int DrawContent() override;
  int DrawBackground() override;
  // Not dragable, unlike the plain list item.
  TGUIListItemPtr Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                         const std::string& value) override;
  int DrawValue() override;
};

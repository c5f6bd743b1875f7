#pragma once
// TInGameWidgets: what the parts of the in-game screen (the person lists, the spot sheet, the
// device sheet) share: their lists and buttons as they are made, the entry a selection event
// names, and how their list entries draw shades and texts, with the entries' colours. Main thread
// only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.event.h"

class TRememberedColor;

struct TInGameWidgets {
  // The GUI state of every widget of the in-game screen.
  static constexpr const char* kState = "INGAME";
  // The sheets' lists are this wide and centred; their buttons share the column.
  static constexpr int32_t kSheetListWidth = 300;
  static constexpr float kSheetButtonY = 350;

  // Entry names (black) and their second lines (grey 150, grey 90).
  static TColorPtr itemEntryHeaderColor;
  static TColorPtr itemEntrySubColor;
  static TColorPtr itemEntrySubColor2;

  // The designed width of the picture.
  static int32_t DesignedWidth();
  // A select list of the in-game state, hidden until its block or sheet shows it.
  static TGUISelectListPtr CreateList(float x, float y, float w, float h);
  // A button with the sheets' button sprite, in the GUI state given ("" for none).
  static TGUIButtonPtr CreateButton(float x, float y, float w, float h, const std::string& caption,
                                    const std::string& state);
  // Takes a widget out of the GUI and drops it.
  template <class T>
  static void Remove(std::shared_ptr<T>& widget) {
    if (widget) {
      widget->Remove();
      widget.reset();
    }
  }
  // A new list entry of the width showing the value, its content drawn by the drawer.
  static TGUISelectListItemPtr CreateEntry(float width, const std::string& value,
                                           int (*drawContent)(TGUIobject&));
  // Registers the listener's method for the trigger (from the sender only, when given) and
  // appends the link.
  static void Listen(std::vector<TLinkPtr>& links, const std::string& trigger,
                     const TObjectPtr& listener, const std::string& method,
                     const TObjectPtr& sender);
  // The select list that sent a selection event and its selected entry; null when either is
  // missing.
  static TGUISelectListItemPtr SelectedEntryOf(const TEventPtr& event);

  // A grey square or line under an entry's content, at a share of the remembered alpha.
  static void DrawShade(const TRememberedColor& remembered, int grey, float share, float x, float y,
                        float w, float h);
  // Entry text in the font "default" of the size and style, top-left aligned, not truncated.
  static void DrawEntryText(int size, int style, const std::string& text, float x, float y, float w,
                            float h, const TColorPtr& color);
};

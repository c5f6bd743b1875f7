/*
 * Builds and draws the small pieces that the in-game sheets have in common: lists, buttons, list
 * entries, listener links, shades and entry texts. Everything here is static and keeps no record
 * of the widgets made, so the caller holds what it gets back. The entry colours are the shared
 * state, created once at program start.
 */
#include "game/screens.ingame.widgets.h"

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.graphicsmanager.h"

// Black, made directly: the shared colour constants may not exist yet while statics start.
TColorPtr TInGameWidgets::itemEntryHeaderColor = TColor::Create(0, 0, 0, 1.0f);
TColorPtr TInGameWidgets::itemEntrySubColor = TColor::CreateGrey(150, 1.0f);
TColorPtr TInGameWidgets::itemEntrySubColor2 = TColor::CreateGrey(90, 1.0f);

namespace {

constexpr const char* kSheetButtonSprite = "gfx_gui_button.datasheet";

TVec2DPtr V(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

}  // namespace

// Asked for anew on each call, so a sheet is centred by the width that holds when it opens.
int32_t TInGameWidgets::DesignedWidth() {
  return GetGraphicsManager()->GetWidth();
}

// The list comes back hidden and its owner shows it; CreateButton leaves hiding to the caller.
TGUISelectListPtr TInGameWidgets::CreateList(float x, float y, float w, float h) {
  auto list = std::make_shared<TGUISelectList>();
  list->Create(V(x, y), V(w, h), kState);
  list->Hide();
  return list;
}

TGUIButtonPtr TInGameWidgets::CreateButton(float x, float y, float w, float h,
                                           const std::string& caption, const std::string& state) {
  auto button = std::make_shared<TGUIButton>()->Create(V(x, y), V(w, h), caption, state);
  button->spriteName = kSheetButtonSprite;
  return button;
}

TGUISelectListItemPtr TInGameWidgets::CreateEntry(float width, const std::string& value,
                                                  int (*drawContent)(TGUIobject&)) {
  auto entry = std::make_shared<TGUISelectListItem>();
  // The place is left at 0, 0 for the list to arrange. The height of 34 is what the entry drawing
  // counts on: a 30 pixel picture from 2 down and a dividing line at 33.
  entry->Create(V(0, 0), V(width, 34), value);
  entry->SetListItemOption(GUILISTITEM_OPTION_AUTOSIZE_WIDTH, 1);
  entry->_customDrawContent = drawContent;
  entry->setOption(GUI_OPTION_USE_PARENT_FONT, 1);
  return entry;
}

void TInGameWidgets::Listen(std::vector<TLinkPtr>& links, const std::string& trigger,
                            const TObjectPtr& listener, const std::string& method,
                            const TObjectPtr& sender) {
  links.push_back(EventManager->registerListenerMethod(trigger, listener, method, sender, nullptr));
}

// A missing event, a sender that is not a select list and a list with nothing selected all give
// null, so callers need just one test.
TGUISelectListItemPtr TInGameWidgets::SelectedEntryOf(const TEventPtr& event) {
  auto list = event ? std::dynamic_pointer_cast<TGUISelectList>(event->GetSender()) : nullptr;
  return list ? std::dynamic_pointer_cast<TGUISelectListItem>(list->getSelectedEntry()) : nullptr;
}

void TInGameWidgets::DrawShade(const TRememberedColor& remembered, int grey, float share, float x,
                               float y, float w, float h) {
  SetColor(grey, grey, grey);
  // Scaled rather than set, so a half faded entry gets a half faded shade: 0.5 remembered and a
  // share of 0.5 give 0.25.
  SetAlpha(remembered.Alpha() * share);
  DrawRect(x, y, w, h);
  // Without this the picture or text drawn next would take on the shade's grey and alpha.
  remembered.Restore();
}

void TInGameWidgets::DrawEntryText(int size, int style, const std::string& text, float x, float y,
                                   float w, float h, const TColorPtr& color) {
  if (auto font = GetBitmapFont("default", size, style)) {
    font->drawBlock(text, x, y, w, h, ALIGN_LEFT_TOP, color, TBitmapFont::STYLE_NONE, true, 1.0f,
                    false, false, -1);
  }
}

/*
 * Keeps one entry of a list selected, starting from the click events that entries send out.
 * Creation registers the listener; each click is then checked for its sender's parent and mouse
 * button before the selection moves and the select event is fired. The list and its entries share
 * only the entry's selected status, which the entry reads back while drawing its highlight band.
 */
#include "quorm/base.gfx.gui.list.selectlist.h"

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"

QUORM_REGISTER_CLASS_WITH(TGUISelectList, [](TTypeInfo& t) {
  t.Method("onClickOnEntry", &TGUISelectList::onClickOnEntry);
})
QUORM_REGISTER_CLASS(TGUISelectListItem)

TGUIListBasePtr TGUISelectList::Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                       const std::string& limitState) {
  TGUIListBase::Create(position, dimension, limitState);
  RegisterListeners();
  return SelfAs<TGUIListBase>();
}

int TGUISelectList::RegisterListeners() {
  AddEventListener(EventManager->registerListenerMethod("GUIListItem.onClick", SelfAs<TObject>(),
                                                        "onClickOnEntry"));
  return 0;
}

int TGUISelectList::onClickOnEntry(const TEventPtr& event) {
  if (!event) return 0;
  auto entry = std::dynamic_pointer_cast<TGUIListItem>(event->GetSender());
  // Every select list hears every entry click: only this list's own entries count.
  if (!entry || !guiEntriesPanel || entry->GetParent("", 0) != guiEntriesPanel) return 0;
  TDataPtr data = event->GetData();
  // Missing data, or data without a "button" value, counts as button 1 and so selects.
  if (!data || data->GetInt("button", 1) == 1) SelectEntry(entry);
  return 0;
}

int TGUISelectList::SelectEntry(const TGUIListItemPtr& entry) {
  if (!entry || !HasItem(entry.get())) return 0;
  // The old entry must be released first so that two are not selected at once. Picking the
  // selected entry again therefore deselects and reselects it, and the event fires again.
  DeselectEntry();
  selectedEntry = entry;
  entry->SetSelected(true);
  auto data = std::make_shared<TData>();
  data->Add("entry", entry);
  FireGUIEvent("GUISelectList.onSelectEntry", data, SelfAs<TObject>());
  return 0;
}

int TGUISelectList::DeselectEntry() {
  if (auto item = std::dynamic_pointer_cast<TGUIListItem>(selectedEntry)) {
    item->SetSelected(false);
    selectedEntry = nullptr;
  }
  return 0;
}

int TGUISelectList::Remove() {
  TGUIListBase::Remove();
  // The selection holds its own reference, so the entry is removed explicitly even if it has
  // already left the list.
  if (selectedEntry) {
    selectedEntry->Remove();
    selectedEntry = nullptr;
  }
  return 0;
}

TGUIListItemPtr TGUISelectListItem::Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                           const std::string& newValue) {
  CreateBase(position, dimension ? dimension : std::make_shared<TVec2D>()->Init(80, 20), "");
  SetValue(newValue);
  TGUIManager::GetInstance()->Add(SelfAs<TGUIobject>(), 0);
  return SelfAs<TGUIListItem>();
}

int TGUISelectListItem::Draw() {
  return TGUIListItem::Draw();
}

int TGUISelectListItem::DrawContent() {
  return DrawValue();
}

int TGUISelectListItem::DrawBackground() {
  const TRememberedColor remembered;
  const float w = static_cast<float>(SaturateToInt(GetScreenWidth()));
  // Hover is tested first, so an entry that is both hovered and selected gets the full band, not
  // the half-transparent one.
  if (IsHovered()) {
    SetColor(250, 210, 100);
    DrawRect(GetScreenX(), GetScreenY(), w, GetScreenHeight());
    SetColor(255, 255, 255);
  } else if (IsSelected()) {
    SetColor(250, 210, 100);
    SetAlpha(remembered.Alpha() * 0.5f);
    DrawRect(GetScreenX(), GetScreenY(), w, GetScreenHeight());
  }
  return 0;
}

int TGUISelectListItem::DrawValue() {
  TBitmapFontPtr font = GetFont();
  if (!font) return 0;
  const int x = SaturateToInt(GetScreenX() + 5);
  // Centres the text vertically, then lowers it by 2: in an entry 20 high, a text 12 high starts
  // at 2 + 0.5 * 8 = 6 below the top.
  const int y = SaturateToInt(GetScreenY() + 2 + 0.5f * (rect->GetH() - font->GetHeight(value)));
  font->draw(value, static_cast<float>(x), static_cast<float>(y), valueColor, true);
  return 0;
}

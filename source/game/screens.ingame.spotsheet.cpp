/*
 * Lets the player pick a device type for a free building spot and buy it. Opening the sheet fills
 * the list from the selected spot, each entry carrying its type id; a selection copies that id
 * into the part, and the caption, the button's state, the price and skills and finally the
 * purchase all read it from there. The widgets have to exist before the sheet is opened or closed,
 * since those steps use them unchecked. Buying goes through the game interface, held weakly, and
 * clears the selected spot.
 */
#include "game/screens.ingame.spotsheet.h"

#include <string>

#include "game/common.misc.helper.h"
#include "game/game.gameconstants.h"
#include "game/game.productiondevices.h"
#include "game/screens.ingame.sheetframe.h"
#include "game/screens.ingame.widgets.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.spriteloader.h"

// These names must match the strings that Listen passes, because a listener is looked up by name;
// renaming one side alone would cut the event off from its handler without a compile error.
QUORM_REGISTER_CLASS_WITH(TInGameSpotSheet, [](TTypeInfo& t) {
  t.Method("OnClickBuildingSpotProductionBuyButton",
           &TInGameSpotSheet::OnClickBuildingSpotProductionBuyButton);
  t.Method("OnSelectBuildingSpotProductionDeviceListEntry",
           &TInGameSpotSheet::OnSelectBuildingSpotProductionDeviceListEntry);
})

namespace {

struct TPictureBox {
  float x, y, w, h;
};

// The largest box of the picture's shape, in whole pixels, that fits the square, centred in it.
TPictureBox FitInSquare(int width, int height, float x, float y, int side) {
  // A picture without a size gets an empty box, which also keeps the divisions below from dividing
  // by zero.
  if (width <= 0 || height <= 0) {
    return {x, y, 0, 0};
  }
  // The longer side fills the square and the other is scaled down. A 60 by 40 picture in a square
  // of 30 becomes 30 wide and 40 * 30 / 60 = 20 high, and is moved down by (30 - 20) / 2 = 5. The
  // product is taken in 64 bits so that it can't overflow before the division.
  const int w =
      width >= height ? side : SaturateToInt(static_cast<double>(int64_t{width} * side / height));
  const int h =
      width >= height ? SaturateToInt(static_cast<double>(int64_t{height} * side / width)) : side;
  return {x + static_cast<float>((side - w) / 2), y + static_cast<float>((side - h) / 2),
          static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

TInGameSpotSheet::TInGameSpotSheet(std::weak_ptr<TInGameGameAccess> game)
    : _game(std::move(game)) {}

void TInGameSpotSheet::CreateWidgets() {
  if (buildingSpotProductionDevicesList) {
    return;
  }
  // The list is made just past the right edge of the designed width; OpenBuildingSpotBlock moves
  // it to its real place. CreateList hides it already, while the button has to be hidden here.
  buildingSpotProductionDevicesList =
      TInGameWidgets::CreateList(static_cast<float>(TInGameWidgets::DesignedWidth()), 40,
                                 TInGameWidgets::kSheetListWidth, 136);
  buildingSpotProductionDevicesList->shownName = "devices";
  buildingSpotProductionDeviceBuyButton =
      TInGameWidgets::CreateButton(610, 15, 300, 28, "", TInGameWidgets::kState);
  buildingSpotProductionDeviceBuyButton->Hide();
}

// Call this after CreateWidgets, as both widgets are passed as the senders to listen to. The part
// must already be held by a shared_ptr for shared_from_this to work.
void TInGameSpotSheet::Listen(std::vector<TLinkPtr>& links) {
  TInGameWidgets::Listen(links, "GUISelectList.onSelectEntry", shared_from_this(),
                         "OnSelectBuildingSpotProductionDeviceListEntry",
                         buildingSpotProductionDevicesList);
  TInGameWidgets::Listen(links, "guiobject.onClick", shared_from_this(),
                         "OnClickBuildingSpotProductionBuyButton",
                         buildingSpotProductionDeviceBuyButton);
}

void TInGameSpotSheet::RemoveWidgets() {
  TInGameWidgets::Remove(buildingSpotProductionDevicesList);
  TInGameWidgets::Remove(buildingSpotProductionDeviceBuyButton);
}

int TInGameSpotSheet::OpenBuildingSpotBlock() {
  openedBuildingSpotBlock = 1;
  const auto& list = buildingSpotProductionDevicesList;
  // Centres the list, and the button takes the same left edge: a designed width of 1024 and a list
  // 300 wide give 362.
  const float column = static_cast<float>(SaturateToInt(
      (static_cast<float>(TInGameWidgets::DesignedWidth()) - list->GetScreenWidth()) / 2));
  list->Show();
  list->SetPosition(column, 150);
  // Emptied first, otherwise the types of the spot opened before would stay above the new ones.
  list->EmptyList();
  buildingSpotProductionDeviceBuyButton->SetPosition(column, TInGameWidgets::kSheetButtonY);
  buildingSpotProductionDeviceBuyButton->Show();
  // Has to be reset before CaptionBuyButton, which builds its text from this id.
  selectedBuildingSpotProductionDeviceTypeID = -1;
  // Nothing is chosen in a new list: a caption left from the last spot would offer a device
  // the player has not picked, perhaps one this spot does not even take.
  CaptionBuyButton();
  if (selectedBuildingSpot) {
    const auto entryWidth = static_cast<float>(SaturateToInt(list->GetContentScreenWidth()));
    for (const int32_t type : selectedBuildingSpot->deviceTypeIDs) {
      auto entry = TInGameWidgets::CreateEntry(
          entryWidth, GetLocale("DEVICE_" + TProductionDeviceTypes::GetAsString(type)),
          &DrawBuildingSpotProductionDevicesListEntryContent);
      // The id travels with the entry under this key; the selection handler and the drawing
      // function read it back by the same key, so all three must agree.
      entry->data->AddNumber("deviceTypeID", type);
      list->AddItem(entry);
    }
  }
  list->RecalculateElements();
  list->Resize(-1, -1);
  return 0;
}

// Only hides the widgets. The list's entries and the chosen type stay until the next opening
// resets them, and the selected spot is left to the code that clears it.
int TInGameSpotSheet::CloseBuildingSpotBlock() {
  openedBuildingSpotBlock = 0;
  buildingSpotProductionDevicesList->Hide();
  buildingSpotProductionDeviceBuyButton->Hide();
  return 0;
}

int TInGameSpotSheet::UpdateBuildingSpotSheet() {
  if (buildingSpotProductionDeviceBuyButton) {
    // The state is taken from the chosen id on each update rather than set by the handlers, so the
    // -1 set on opening disables the button without further calls.
    if (selectedBuildingSpotProductionDeviceTypeID >= 0) {
      buildingSpotProductionDeviceBuyButton->enable();
    } else {
      buildingSpotProductionDeviceBuyButton->disable();
    }
  }
  return 0;
}

int TInGameSpotSheet::RenderBuildingSpotSheet(const TDatasheetSkinPtr& skin) {
  if (!skin || !buildingSpotProductionDevicesList) {
    return 0;
  }
  const int32_t type = selectedBuildingSpotProductionDeviceTypeID;
  TSheetFrame::TDetails details;
  details.header = GetLocaleUCFirst("PRODUCTION_DEVICES");
  details.headerDY = -1;
  details.label = GetLocaleUCFirst("PRICE");
  // Price and skills are asked for only with a real type; with none chosen both places show the
  // same dash text.
  details.value =
      type > 0 ? TSheetFrame::PriceText(TProductionDevice::GetPriceForDevice(type)) : "-/-";
  details.showSkills = type > 0;
  details.skills = type > 0 ? TProductionDevice::GetSkillsForDevice(type) : 0;
  details.deviceType = type;
  details.noSkillsText = "-/-";
  TSheetFrame::Render(skin, buildingSpotProductionDevicesList, details);
  return 0;
}

int TInGameSpotSheet::OnSelectBuildingSpotProductionDeviceListEntry(const TEventPtr& event) {
  // The choice is read from the list that sent the event, as its currently selected entry. With no
  // such entry the earlier choice stays and 0 is returned instead of 1.
  const TGUISelectListItemPtr entry = TInGameWidgets::SelectedEntryOf(event);
  if (!entry) {
    return 0;
  }
  selectedBuildingSpotProductionDeviceTypeID = entry->data->GetInt("deviceTypeID", 0);
  CaptionBuyButton();
  return 1;
}

void TInGameSpotSheet::CaptionBuyButton() {
  const int32_t type = selectedBuildingSpotProductionDeviceTypeID;
  if (type > 0) {
    buildingSpotProductionDeviceBuyButton->SetCaption(
        GetLocale("BUY") + " " +
        GetLocaleUCFirst("DEVICE_" + TProductionDeviceTypes::GetAsString(type)));
  } else {
    buildingSpotProductionDeviceBuyButton->SetCaption("");
  }
}

int TInGameSpotSheet::OnClickBuildingSpotProductionBuyButton(const TEventPtr& /*event*/) {
  if (selectedBuildingSpotProductionDeviceTypeID > 0 && selectedBuildingSpot) {
    // If the game object is already gone nothing is bought, but the selection below still ends.
    // The spot's column and row are read here, before the pointer is cleared.
    if (const auto game = _game.lock()) {
      game->GameBuyDevice(selectedBuildingSpotProductionDeviceTypeID, selectedBuildingSpot->col,
                          selectedBuildingSpot->row);
    }
    // Dropped whatever the purchase did; the sheet closes in the same update.
    selectedBuildingSpot = nullptr;
  }
  return 0;
}

int TInGameSpotSheet::DrawBuildingSpotProductionDevicesListEntryContent(TGUIobject& widget) {
  auto* entry = dynamic_cast<TGUISelectListItem*>(&widget);
  if (!entry) {
    return 0;
  }
  const int type = entry->data->GetInt("deviceTypeID", -1);
  const float sx = entry->GetScreenX();
  const float sy = entry->GetScreenY();
  const float sw = entry->GetScreenWidth();
  const float sh = entry->GetScreenHeight();
  // Taken before anything is drawn, so that both shades below are scaled from the alpha the entry
  // was given and can put the drawing state back.
  const TRememberedColor remembered;
  if (type >= 0) {
    // The square covers 2 to 32 in both directions, so the texts start at 34, clear of the
    // picture, and their width of sw - 36 ends 2 short of the right edge.
    TInGameWidgets::DrawShade(remembered, 120, 0.5f, sx + 2, sy + 2, 30, 30);
    const std::string name = TProductionDeviceTypes::GetAsString(type);
    if (auto picture = GetSpriteFromRegistry("item_desk_" + name + "_list")) {
      // Whole and inside its own entry: the list cuts off whatever stands out of an entry, and
      // a picture rising into the entry above would be read as that entry's device.
      const TPictureBox box =
          FitInSquare(picture->GetWidth(true), picture->GetHeight(true), sx + 2, sy + 2, 30);
      picture->DrawArea(box.x, box.y, box.w, box.h);
    }
    TInGameWidgets::DrawEntryText(12, 1, GetLocaleUCFirst("DEVICE_" + name), sx + 34, sy + 2,
                                  sw - 36, 20, TInGameWidgets::itemEntryHeaderColor);
    TInGameWidgets::DrawEntryText(
        12, 0,
        "price: " +
            MathHelper::DottedValue(TProductionDevice::GetPriceForDevice(type), ".", ",", -1) +
            " " + GetLocale("CURRENCY"),
        sx + 34, sy + 14, sw - 36, sh - 2, TInGameWidgets::itemEntrySubColor);
  }
  // The dividing line fills the last pixel row of an entry 34 high, the height CreateEntry gives
  // it. It is drawn even when the entry carries no type.
  TInGameWidgets::DrawShade(remembered, 100, 0.3f, sx + 2, sy + 33, sw - 4, 1);
  return 0;
}

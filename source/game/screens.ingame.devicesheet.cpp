/*
 * Shows the selected device's price and skills around an upgrades list, and sells the device on a
 * click. CreateWidgets has to run first, because opening and closing use the list and the button
 * unchecked; Listen then ties the button's click to the sell handler. Opening asks the game access
 * for the device type to decide on the button, while rendering looks the device up again for its
 * price and skills. The sell handler hands the selected item to the game and then clears the
 * selection that the other methods read.
 */
#include "game/screens.ingame.devicesheet.h"

#include <string>
#include <utility>

#include "game/common.misc.helper.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.productiondevices.h"
#include "game/screens.ingame.sheetframe.h"
#include "game/screens.ingame.widgets.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.localization.h"

// Listen names the handler by this string, so the two spellings have to stay the same.
QUORM_REGISTER_CLASS_WITH(TInGameDeviceSheet, [](TTypeInfo& t) {
  t.Method("OnClickProductionDeviceSellButton",
           &TInGameDeviceSheet::OnClickProductionDeviceSellButton);
})

TInGameDeviceSheet::TInGameDeviceSheet(std::weak_ptr<TInGameGameAccess> game)
    : _game(std::move(game)) {}

// The list stands for both widgets in this check: they are made together, so a second call leaves
// the existing pair alone.
void TInGameDeviceSheet::CreateWidgets() {
  if (productionDeviceUpgradesList) {
    return;
  }
  productionDeviceUpgradesList =
      TInGameWidgets::CreateList(static_cast<float>(TInGameWidgets::DesignedWidth()), 40,
                                 TInGameWidgets::kSheetListWidth, 136);
  // Caption and position are provisional; OpenProductionDeviceBlock sets both before it shows the
  // button.
  productionDeviceSellButton =
      TInGameWidgets::CreateButton(610, 15, 300, 28, "", TInGameWidgets::kState);
  productionDeviceSellButton->Hide();
}

void TInGameDeviceSheet::Listen(std::vector<TLinkPtr>& links) {
  TInGameWidgets::Listen(links, "guiobject.onClick", shared_from_this(),
                         "OnClickProductionDeviceSellButton", productionDeviceSellButton);
}

void TInGameDeviceSheet::RemoveWidgets() {
  TInGameWidgets::Remove(productionDeviceUpgradesList);
  TInGameWidgets::Remove(productionDeviceSellButton);
}

int TInGameDeviceSheet::OpenProductionDeviceBlock() {
  openedProductionDeviceBlock = 1;
  // Type 0 covers three cases alike: nothing selected, the game access gone, or a device the game
  // does not know.
  int32_t type = 0;
  if (selectedProductionDeviceItem) {
    if (const auto game = _game.lock()) {
      type = game->GameDeviceTypeOfItem(selectedProductionDeviceItem);
    }
  }
  const int32_t width = TInGameWidgets::DesignedWidth();
  const auto& list = productionDeviceUpgradesList;
  list->Show();
  // Half of the leftover width goes to the left: a width of 1000 and a list 400 wide give x = 300.
  list->SetPosition(
      static_cast<float>(SaturateToInt((static_cast<float>(width) - list->GetScreenWidth()) / 2)),
      150);
  list->EmptyList();
  // A device the game no longer knows cannot be sold.
  if (type > 0) {
    productionDeviceSellButton->SetPosition(
        static_cast<float>((width - TInGameWidgets::kSheetListWidth) / 2),
        TInGameWidgets::kSheetButtonY);
    // Built anew on opening, so the caption follows the current device type and the current texts.
    productionDeviceSellButton->SetCaption(
        GetLocaleUCFirst("SELL") + " " +
        GetLocaleUCFirst("DEVICE_" + TProductionDeviceTypes::GetAsString(type)));
    productionDeviceSellButton->Show();
  } else {
    productionDeviceSellButton->Hide();
  }
  return 0;
}

// Hides the widgets but keeps them and the selection, so the block can be opened again.
int TInGameDeviceSheet::CloseProductionDeviceBlock() {
  openedProductionDeviceBlock = 0;
  productionDeviceUpgradesList->Hide();
  productionDeviceSellButton->Hide();
  return 0;
}

int TInGameDeviceSheet::RenderProductionDeviceSheet(const TDatasheetSkinPtr& skin,
                                                    int32_t spotType) {
  if (!skin || !productionDeviceUpgradesList) {
    return 0;
  }
  // Stays null without a selection, which lets spotType supply the price and skills below; a found
  // device takes precedence over it.
  std::shared_ptr<TProductionDevice> device;
  if (selectedProductionDeviceItem) {
    device = GetGameBase()->GetProductionDevice(selectedProductionDeviceItem->productionDeviceGUID);
  }
  TSheetFrame::TDetails details;
  details.header = GetLocaleUCFirst("PRODUCTION_DEVICE_UPGRADES");
  details.label = GetLocaleUCFirst("SELL_PRICE");
  if (device) {
    details.value = TSheetFrame::PriceText(device->GetSellPrice());
    details.showSkills = true;
    details.skills = device->useableSkills;
    details.deviceType = device->deviceTypeID;
  } else if (spotType > 0) {
    details.value = TSheetFrame::PriceText(TProductionDevice::GetSellPriceForDevice(spotType));
    details.showSkills = true;
    details.skills = TProductionDevice::GetSkillsForDevice(spotType);
    details.deviceType = spotType;
  } else {
    details.value = "-/-";
  }
  const TSheetFrame frame = TSheetFrame::Render(skin, productionDeviceUpgradesList, details);
  if (auto font = GetBitmapFont("default", 12)) {
    const auto fx = [](int v) { return static_cast<float>(v); };
    for (const auto& [text, dy] : {std::pair<const char*, int>{"SORRY DUDES...", 20},
                                   std::pair<const char*, int>{"NOT IMPLEMENTED YET", 35}}) {
      font->drawBlock(text, fx(frame.x + 5), fx(frame.y + dy), fx(frame.w - 10), 20,
                      ALIGN_LEFT_CENTER, skin->textColorNeutral, TBitmapFont::STYLE_NONE, true,
                      1.0f, true, true, -1);
    }
  }
  return 0;
}

int TInGameDeviceSheet::OnClickProductionDeviceSellButton(const TEventPtr& /*event*/) {
  if (selectedProductionDeviceItem) {
    if (const auto game = _game.lock()) {
      game->GameSellDeviceOfItem(selectedProductionDeviceItem);
    }
    // Cleared after the sale, which still needs the item, and also when the game access is gone; a
    // second click then finds nothing to sell.
    selectedProductionDeviceItem = nullptr;
  }
  return 0;
}

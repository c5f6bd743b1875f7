#pragma once
// TInGameDeviceSheet: the sheet of the device the player selected on the office map: its sell
// price and skills below an upgrades list that stays empty (upgrades are not offered), and the
// SELL button, whose click sells the device and ends the selection; a device the game no longer
// knows gets no SELL button. The sheet is open while a device item is selected. The in-game
// screen owns the part and selects the item. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/common.misc.datasheet.h"
#include "game/game.buildingmap.h"
#include "game/screens.ingame.gameaccess.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.util.event.h"

class TInGameDeviceSheet : public TObject {
  QUORM_CLASS(TInGameDeviceSheet, TObject)

 public:
  // The item whose sheet is open; set by the screen, dropped by a right click or a sale.
  TTileMapProductionDeviceItemPtr selectedProductionDeviceItem;
  int32_t openedProductionDeviceBlock = 0;
  // Never gets entries.
  std::shared_ptr<TGUISelectList> productionDeviceUpgradesList;
  // Never made.
  std::shared_ptr<TGUIButton> productionDeviceUpgradesBuyButton;
  std::shared_ptr<TGUIButton> productionDeviceSellButton;

  explicit TInGameDeviceSheet(std::weak_ptr<TInGameGameAccess> game = {});

  // The list and the button, once, hidden.
  void CreateWidgets();
  // Registers the part's listeners, appending their links.
  void Listen(std::vector<TLinkPtr>& links);
  // Takes the widgets out of the GUI and drops them.
  void RemoveWidgets();

  // Shows the list, and the SELL button named after the device while the game knows it.
  int OpenProductionDeviceBlock();
  int CloseProductionDeviceBlock();
  int UpdateProductionDeviceSheet() { return 0; }
  // The frame around the list with the device's sell price and skills; without a device those
  // of the type chosen last on a spot's sheet (spotType, when above 0). Nothing without a skin.
  int RenderProductionDeviceSheet(const TDatasheetSkinPtr& skin, int32_t spotType);
  int RefreshProductionDevicesUpgradesList() { return 0; }

  // Listener method; found by name when the event manager dispatches.
  virtual int OnClickProductionDeviceSellButton(const TEventPtr& event);

 private:
  std::weak_ptr<TInGameGameAccess> _game;
};

using TInGameDeviceSheetPtr = std::shared_ptr<TInGameDeviceSheet>;

#pragma once
// TInGameSpotSheet: the sheet of the free building spot the player selected on the office map:
// the list of the device types the spot takes, each with its picture and price, the chosen
// type's price and skills below it, and the BUY button, whose click buys the chosen type onto the
// spot and ends the selection. The sheet is open while a spot is selected. The in-game screen
// owns the part and selects the spot. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/common.misc.datasheet.h"
#include "game/game.buildingmap.h"
#include "game/screens.ingame.gameaccess.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.util.event.h"

class TInGameSpotSheet : public TObject {
  QUORM_CLASS(TInGameSpotSheet, TObject)

 public:
  // The spot whose sheet is open; set by the screen, dropped by a right click or a purchase.
  TBuildingSpotPtr selectedBuildingSpot;
  int32_t openedBuildingSpotBlock = 0;
  std::shared_ptr<TGUISelectList> buildingSpotProductionDevicesList;
  std::shared_ptr<TGUIButton> buildingSpotProductionDeviceBuyButton;
  // -1: no device type chosen.
  int32_t selectedBuildingSpotProductionDeviceTypeID = -1;

  explicit TInGameSpotSheet(std::weak_ptr<TInGameGameAccess> game = {});

  // The list and the button, once, hidden.
  void CreateWidgets();
  // Registers the part's listeners, appending their links.
  void Listen(std::vector<TLinkPtr>& links);
  // Takes the widgets out of the GUI and drops them.
  void RemoveWidgets();

  // Shows the list of the selected spot's device types with none chosen.
  int OpenBuildingSpotBlock();
  int CloseBuildingSpotBlock();
  // The BUY button is enabled while a type is chosen.
  int UpdateBuildingSpotSheet();
  // The frame around the list with the chosen type's price and skills; nothing without a skin.
  int RenderBuildingSpotSheet(const TDatasheetSkinPtr& skin);
  // The list is made when the sheet opens; nothing to refresh.
  int RefreshBuildingSpotProductionDevicesList() { return 0; }
  // Draws a device type's entry, called by the GUI.
  static int DrawBuildingSpotProductionDevicesListEntryContent(TGUIobject& entry);

  // Listener methods; found by name when the event manager dispatches.
  virtual int OnClickBuildingSpotProductionBuyButton(const TEventPtr& event);
  virtual int OnSelectBuildingSpotProductionDeviceListEntry(const TEventPtr& event);

 private:
  // The buy button names the device chosen in the list; empty while none is chosen.
  void CaptionBuyButton();

  std::weak_ptr<TInGameGameAccess> _game;
};

using TInGameSpotSheetPtr = std::shared_ptr<TInGameSpotSheet>;

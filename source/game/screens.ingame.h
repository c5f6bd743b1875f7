#pragma once
// TScreenInGame: the screen the game is played on. It is made of parts, each with its own
// widgets, state and listeners: the HUD (TInGameHud), the person lists with their datasheets
// (TInGamePersonLists), the sheet of a free building spot (TInGameSpotSheet) and the sheet of a
// device (TInGameDeviceSheet). The screen itself advances the game clock each update, lets Escape
// lead to the game-over screen, runs the game step, turns the mouse over the office map into
// hovering and selecting a spot or a device item (whose sheet then opens) and sends the HUD's
// clicks and right clicks to the parts. Each frame it draws the map through the game, then the
// parts. Its widgets belong to the GUI state "INGAME", whose update and drawing passes the screen
// runs itself. Main thread only.
//
// The game's map and actions are reached through the protected Game* operations below, which
// tests override to drive the screen on a small map; the parts ask the game through the same
// operations. The person lists, money and production are read from GetGameBase().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/common.misc.datasheet.h"
#include "game/game.buildingmap.h"
#include "game/game.mapitems.h"
#include "game/game.person.h"
#include "game/screens.ingame.devicesheet.h"
#include "game/screens.ingame.gameaccess.h"
#include "game/screens.ingame.hud.h"
#include "game/screens.ingame.personlists.h"
#include "game/screens.ingame.spotsheet.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.lowerstring.h"

class TScreenInGame : public TScreen, private TInGameGameAccess {
  QUORM_CLASS(TScreenInGame, TScreen)

 public:
  TInGameHud hud;
  // Made on the first entry, with the widgets.
  TInGamePersonListsPtr personLists;
  TInGameSpotSheetPtr spotSheet;
  TInGameDeviceSheetPtr deviceSheet;

  TBuildingSpotPtr hoveredBuildingSpot;
  TTileMapProductionDeviceItemPtr hoveredProductionDeviceItem;
  // The mouse's map cell at the last update; -1 forces a new hover lookup.
  int32_t mouseOverCol = 0;
  int32_t mouseOverRow = 0;
  // The pointer at the last hover lookup: a move inside a cell may reach another picture.
  int32_t mouseOverX = -1;
  int32_t mouseOverY = -1;
  // The map as the last hover lookup saw it: where it was drawn and its revision.
  struct TMapView {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint64_t revision = 0;
    bool operator==(const TMapView&) const = default;
  };
  TMapView mouseOverView;

  static TLowerStringPtr ingameState;
  static std::shared_ptr<TDatasheetSkin> skinHUD;
  // The links of the parts' listeners, renewed on every entry.
  static std::vector<TLinkPtr> _eventListeners;

  TScreenPtr Init(const std::string& screenName) override;
  // Set-up on every entry: widgets once, then lists, listeners and a new game.
  int PrepareStart() override;
  int Render() override;
  int Update() override;
  int RunAfterFadeIn() override;
  int ExtraRender() override;

  // UpdateGameGUI, the person lists' buttons and the HUD, then the HUD's clicks and right
  // clicks.
  virtual int UpdateInterface();
  // The "INGAME" widgets, the person selection and the sheets following the map selection.
  virtual int UpdateGameGUI();
  virtual int RenderInterface();
  // The person blocks, datasheets and sheets, then the "INGAME" widgets over them.
  virtual int RenderGameGUI();

  // The parts' operations, as the screen hands them on.
  virtual int OpenBuildingSpotBlock();
  virtual int CloseBuildingSpotBlock();
  virtual int OpenProductionDeviceBlock();
  virtual int CloseProductionDeviceBlock();
  virtual int OpenApplicantsBlock();
  virtual int CloseApplicantsBlock();
  virtual int OpenEmployeesBlock();
  virtual int CloseEmployeesBlock();
  virtual int DrawFinancesBlock(float x, float y, float w, float h);
  virtual int DrawTimeBlock(float x, float y, float w, float h);
  virtual int DrawProjectBlock(float x, float y, float w, float h);
  virtual int UpdateBuildingSpotSheet();
  virtual int RenderBuildingSpotSheet();
  virtual int UpdateProductionDeviceSheet();
  virtual int RenderProductionDeviceSheet();
  virtual int RefreshBuildingSpotProductionDevicesList();
  virtual int RefreshProductionDevicesUpgradesList();
  virtual int RefreshApplicantsList();
  virtual int RefreshEmployeesList();
  // The content drawers of the list entries (device types, persons), called by the GUI.
  static int DrawBuildingSpotProductionDevicesListEntryContent(TGUIobject& entry);
  static int DrawEmployeeStationListEntryContent(TGUIobject& entry);

  // Takes the screen's widgets out of the GUI and drops them; a list holds its scrollers in a
  // cycle that only its removal breaks. The owner calls this before it lets the screen go.
  int RemoveWidgets();

  // Puts the class globals back to their start values, listeners unregistered (the program's end
  // and tests).
  static void ReleaseShared();
  static void ResetForTests() { ReleaseShared(); }

 protected:
  // The game object's side of the screen (GetGameBase()); tests override these to drive the
  // screen on a small map without a running game.
  virtual int GameInitialize();
  virtual int GameUpdate();
  virtual int GameRender();
  virtual int32_t GameScreenXYToMapCol(int32_t x, int32_t y);
  virtual int32_t GameScreenXYToMapRow(int32_t x, int32_t y);
  // Null when the game's office map is not a building map.
  virtual TBuildingTileMapPtr GameBuildingMap();
  // What the building map shows on top at the screen point, as the game draws it.
  virtual TBuildingTileMap::TPick GamePickDrawnAt(int32_t x, int32_t y);
  // The offsets the game draws the building map at and the map's revision (0 without a map).
  virtual TMapView GameMapView();
  virtual int32_t GameMoney();
  virtual int32_t GameCursorState();
  // Empty: no current production.
  virtual std::string GameCurrentProductionName();
  int32_t GameEmployeesCount() override;
  int32_t GameApplicantsCount() override;
  int32_t GameReputation() override;
  int GameAddEmployee(const std::shared_ptr<TPerson>& person) override;
  int GameRemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire) override;
  int GameBuyDevice(int32_t deviceTypeID, int32_t col, int32_t row) override;
  int GameSellDeviceOfItem(const TTileMapProductionDeviceItemPtr& item) override;
  int32_t GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& item) override;

 private:
  // The parts, made once; they reach the game through this screen while it lives.
  void CreateParts();
  // The hovered spot and item under the mouse, looked up again only when the pointer moved or,
  // while nothing is selected, the map moved or changed under it.
  void UpdateMapHover();
  // A left click on the hovered spot or item selects it; a right click drops the selection.
  void UpdateMapSelection();
};

using TScreenInGamePtr = std::shared_ptr<TScreenInGame>;

#pragma once
// TScreenInGame: the screen the game is played on. Each update it advances the game clock, lets
// Escape lead to the game-over screen, runs the game step and then turns the player's mouse into
// hovering and selecting building spots and device items on the office map, opening the HUD's
// person blocks and the sheets of a selected spot or device, and the clicks on those into calls of
// the game rules. Each frame it draws the map through the game and then its HUD. Its widgets belong
// to the GUI state "INGAME", whose update and drawing passes the screen runs itself. Main thread
// only.
//
// The game's map and actions are reached through the protected Game* operations below, which
// tests override to drive the screen on a small map; the person lists, money and production are
// read from GetGameBase().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game.buildingmap.h"
#include "game.mapitems.h"
#include "game.person.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.lowerstring.h"

class TGUISelectList;
class TPersonDatasheet;
class TDatasheetSkin;

class TScreenInGame : public TScreen {
  QUORM_CLASS(TScreenInGame, TScreen)

 public:
  std::shared_ptr<TGUIButton> employeesButton;
  std::shared_ptr<TGUIButton> applicantsButton;
  std::shared_ptr<TGUISelectList> employeesList;
  std::shared_ptr<TGUISelectList> applicantsList;
  std::shared_ptr<TPerson> selectedApplicant;
  std::shared_ptr<TPerson> selectedEmployee;
  // The person chosen last in either list; while set the map is not hovered.
  std::shared_ptr<TPerson> selectedPerson;
  int32_t hoveredProjectBlock = 0;
  int32_t hoveredFinancesBlock = 0;
  int32_t hoveredTimeBlock = 0;
  int32_t hoveredApplicantsBlock = 0;
  int32_t hoveredEmployeesBlock = 0;
  int32_t hoveredDevicesBlock = 0;
  TBuildingSpotPtr hoveredBuildingSpot;
  TTileMapProductionDeviceItemPtr hoveredProductionDeviceItem;
  TBuildingSpotPtr selectedBuildingSpot;
  TTileMapProductionDeviceItemPtr selectedProductionDeviceItem;
  // The mouse's map cell at the last update; -1 forces a new hover lookup.
  int32_t mouseOverCol = 0;
  int32_t mouseOverRow = 0;
  // The pointer at the last hover lookup: a move inside a cell may reach another picture.
  int32_t mouseOverX = -1;
  int32_t mouseOverY = -1;
  std::shared_ptr<TPersonDatasheet> datasheetApplicant;
  std::shared_ptr<TPersonDatasheet> datasheetEmployee;
  int32_t openedEmployeesBlock = 0;
  int32_t openedApplicantsBlock = 0;
  int32_t openedBuildingSpotBlock = 0;
  std::shared_ptr<TGUISelectList> buildingSpotProductionDevicesList;
  std::shared_ptr<TGUIButton> buildingSpotProductionDeviceBuyButton;
  // -1: no device type chosen.
  int32_t selectedBuildingSpotProductionDeviceTypeID = -1;
  int32_t openedProductionDeviceBlock = 0;
  // Device upgrades are not offered, so this list never gets entries.
  std::shared_ptr<TGUISelectList> productionDeviceUpgradesList;
  std::shared_ptr<TGUIButton> productionDeviceUpgradesBuyButton;
  std::shared_ptr<TGUIButton> productionDeviceSellButton;

  static TLowerStringPtr ingameState;
  static TColorPtr itemEntryHeaderColor;
  static TColorPtr itemEntrySubColor;
  static TColorPtr itemEntrySubColor2;
  static std::shared_ptr<TDatasheetSkin> skinHUD;
  static std::vector<TLinkPtr> _eventListeners;

  TScreenPtr Init(const std::string& screenName) override;
  // Set-up on every entry: widgets once, then lists, listeners and a new game.
  int PrepareStart() override;
  int Render() override;
  int Update() override;
  int RunAfterFadeIn() override;
  int ExtraRender() override;

  virtual int UpdateInterface();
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
  virtual int RenderInterface();
  virtual int UpdateGameGUI();
  virtual int RenderGameGUI();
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

  // Listener methods; found by name when the event manager dispatches.
  virtual int OnClickPersonDatasheetFire(const TEventPtr& event);
  virtual int OnClickPersonDatasheetHire(const TEventPtr& event);
  virtual int OnClickPersonDatasheetWorkShift(const TEventPtr& event);
  virtual int onRemoveEmployee(const TEventPtr& event);
  virtual int onAddEmployee(const TEventPtr& event);
  virtual int onAddPerson(const TEventPtr& event);
  virtual int OnSelectEmployeeListEntry(const TEventPtr& event);
  virtual int OnSelectApplicantListEntry(const TEventPtr& event);
  virtual int OnClickProductionDeviceSellButton(const TEventPtr& event);
  virtual int OnClickBuildingSpotProductionBuyButton(const TEventPtr& event);
  virtual int OnSelectBuildingSpotProductionDeviceListEntry(const TEventPtr& event);
  virtual int OnClickApplicationsButton(const TEventPtr& event);
  virtual int OnClickEmployeesButton(const TEventPtr& event);

  // Takes the screen's widgets out of the GUI and drops them; a list holds its scrollers in a
  // cycle that only its removal breaks. The owner calls this before it lets the screen go.
  int RemoveWidgets();

  // Puts the class globals back to their start values, listeners unregistered (the program's end
  // and tests).
  static void ReleaseShared();
  static void ResetForTests() { ReleaseShared(); }

 protected:
  // What a HUD button's caption was last made from: it is made again only when the count, the
  // language or the button changes, so a long translated text costs nothing per update.
  struct TCaptionSource {
    std::weak_ptr<TGUIButton> button;
    int32_t count = -1;
    int version = -1;
  };
  TCaptionSource _employeesCaption;
  TCaptionSource _applicantsCaption;
  static void RefreshCountCaption(const std::shared_ptr<TGUIButton>& button, const char* key,
                                  int32_t count, TCaptionSource& source);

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
  virtual int32_t GameMoney();
  virtual int32_t GameCursorState();
  // Empty: no current production.
  virtual std::string GameCurrentProductionName();
  virtual int32_t GameEmployeesCount();
  virtual int32_t GameApplicantsCount();
  virtual int32_t GameReputation();
  virtual int GameAddEmployee(const std::shared_ptr<TPerson>& person);
  virtual int GameRemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire);
  virtual int GameBuyDevice(int32_t deviceTypeID, int32_t col, int32_t row);
  // Sells the device of the item; 0 when the game does not know it.
  virtual int GameSellDeviceOfItem(const TTileMapProductionDeviceItemPtr& item);
  // The device type of the item's device; 0 when the game does not know the device.
  virtual int32_t GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& item);

  // Rebuilds a person list from the persons, each entry holding its person under the key; keeps
  // the selection when its person is still listed, else clears it.
  void RefreshPersonList(const std::shared_ptr<TGUISelectList>& list,
                         const std::vector<std::shared_ptr<TPerson>>& persons,
                         const std::string& key, std::shared_ptr<TPerson>& selection);

  int SelectPersonOfEntry(const TEventPtr& event, const std::string& key,
                          const std::shared_ptr<TGUISelectList>& otherList,
                          std::shared_ptr<TPerson>& otherSelection,
                          std::shared_ptr<TPerson>& selection);

  // The buy button names the device chosen in the spot's list; empty while none is chosen.
  void CaptionBuyButton();

  // Registers one listener method and keeps its link.
  void Listen(const std::string& trigger, const std::string& method, const TObjectPtr& sender);
};

using TScreenInGamePtr = std::shared_ptr<TScreenInGame>;

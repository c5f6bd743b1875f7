/*
 * Runs the office view during play. Each frame advances the game, finds what lies under the
 * pointer, turns clicks into a selection and then brings the sheets and blocks in line with it.
 * The selection is held by the sheet parts and the hover by this screen, so a sheet opens or
 * closes as a result of a changed selection. PrepareStart has to run before Update, because it
 * creates the parts that Update uses without testing them. The parts reach the game through the
 * access methods at the end.
 */
#include "game/screens.ingame.h"

#include "game/game.assets.h"
#include "game/game.game.h"
#include "game/game.game.officemap.h"
#include "game/game.gametime.h"
#include "game/game.personunit.h"
#include "game/screens.ingame.widgets.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"

QUORM_REGISTER_CLASS(TScreenInGame)

TLowerStringPtr TScreenInGame::ingameState = TLowerString::Create(TInGameWidgets::kState);
// Fetched again on every entry by PrepareStart and handed to the parts at each draw; ReleaseShared
// drops it.
std::shared_ptr<TDatasheetSkin> TScreenInGame::skinHUD;
// Links of the listeners registered by the three parts, kept so that they can be unregistered
// before the next entry or at the end.
std::vector<TLinkPtr> TScreenInGame::_eventListeners;

namespace {

constexpr int32_t kKeyEscape = 27;

// The person units draw their debug overlay (while Tab has it on) for the person selected on the
// in-game screen while that screen is current, in the bitmap font "default" of size 11.
void InstallPersonUnitDebugHooks() {
  TTileMapPersonUnit::isSelectedPerson = [](const TPerson& person) {
    // The screen is looked up on each call instead of being captured, so the hook keeps no screen
    // alive and answers false while another screen is current. Persons are compared by address: an
    // equal copy does not count as selected.
    auto screen = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().GetCurrent());
    return screen && screen->personLists && screen->personLists->selectedPerson.get() == &person;
  };
  TTileMapPersonUnit::drawDebugLine = [](const std::string& text, float x, float y, float width) {
    if (auto font = GetBitmapFont("default", 11)) {
      font->drawBlock(text, x, y, width, 12);
    }
  };
}

}  // namespace

// Undoes what PrepareStart put into shared places: the person unit hooks, the event listeners and
// the skin. The event manager is tested first, so the rest is still cleared when it no longer
// exists. A later PrepareStart sets all of it up again.
void TScreenInGame::ReleaseShared() {
  TTileMapPersonUnit::isSelectedPerson = nullptr;
  TTileMapPersonUnit::drawDebugLine = nullptr;
  if (EventManager) {
    EventManager->unregisterListenersByLinks(_eventListeners);
  }
  _eventListeners.clear();
  skinHUD = nullptr;
}

// The parts exist only after the first PrepareStart, hence the tests. Only their widgets go; the
// part objects stay, and the next PrepareStart calls CreateWidgets on the same ones.
int TScreenInGame::RemoveWidgets() {
  if (personLists) {
    personLists->RemoveWidgets();
  }
  if (spotSheet) {
    spotSheet->RemoveWidgets();
  }
  if (deviceSheet) {
    deviceSheet->RemoveWidgets();
  }
  return 0;
}

TScreenPtr TScreenInGame::Init(const std::string& screenName) {
  return TScreen::Init(screenName);
}

void TScreenInGame::CreateParts() {
  // The three parts are made together, so personLists stands for all of them. Later entries keep
  // the same parts and whatever state they hold.
  if (personLists) {
    return;
  }
  // The parts ask the game through this screen; they must not keep it alive.
  const std::shared_ptr<TInGameGameAccess> game(SelfAs<TScreenInGame>(),
                                                static_cast<TInGameGameAccess*>(this));
  // The pointer handed over shares the screen's own reference count while pointing at its game
  // access base. A part that stored it as a shared pointer would form a cycle, since the screen
  // owns the part.
  personLists = std::make_shared<TInGamePersonLists>(game);
  spotSheet = std::make_shared<TInGameSpotSheet>(game);
  deviceSheet = std::make_shared<TInGameDeviceSheet>(game);
}

int TScreenInGame::PrepareStart() {
  skinHUD = GetDatasheetSkin("hud");
  CreateParts();
  personLists->CreateWidgets();
  spotSheet->CreateWidgets();
  deviceSheet->CreateWidgets();

  // New sheets on every entry; the old ones must stop listening first.
  personLists->RenewDatasheets();
  personLists->RefreshEmployeesList();
  personLists->RefreshApplicantsList();
  personLists->employeesList->Hide();
  personLists->applicantsList->Hide();

  // Without this, a second entry would leave the earlier registrations in place beside the new
  // ones.
  EventManager->unregisterListenersByLinks(_eventListeners);
  _eventListeners.clear();
  personLists->Listen(_eventListeners);
  spotSheet->Listen(_eventListeners);
  deviceSheet->Listen(_eventListeners);

  InstallPersonUnitDebugHooks();
  // The game is initialised after the listeners are registered, so an event it raises while
  // starting finds them in place.
  GameInitialize();
  return TScreen::PrepareStart();
}

int TScreenInGame::RunAfterFadeIn() {
  return TScreen::RunAfterFadeIn();
}

// The order matters: hover is found first because the selection takes what is hovered, and the
// selection comes before the interface because the sheets follow it. A click on a free spot
// therefore opens its sheet in the same frame.
int TScreenInGame::Update() {
  GameTime::Update();

  if (KEYMANAGER->isHit(kKeyEscape)) {
    // Reset so the application does not take the same hit as a request to quit.
    KEYMANAGER->resetKey(kKeyEscape);
    KEYMANAGER->blockKey(kKeyEscape, 150);
    // The fade is asked of whichever screen is current. The frame then goes on, so game and
    // interface still get this update.
    auto current = GetScreenManager().GetCurrent();
    if (current) {
      current->FadeToScreen(GetScreenManager().Get("gameover"), 0.2f, 1);
    }
  }

  GameUpdate();
  UpdateMapHover();
  UpdateMapSelection();
  UpdateInterface();

  auto sound = GetSoundManager();
  if (sound && !sound->IsPlaying()) {
    sound->defaultMusicVolume = 0.3f;
    sound->musicVolume = 0.3f;
    sound->nextMusicVolume = 0.3f;
    sound->PlayMusicPlaylist("default");
  }
  return 0;
}

// Finds the one spot or item to highlight, and does the lookup only when the pointer or the view
// changed. Pixels are compared as well as cells, because two points in the same cell can lie on
// different pictures.
void TScreenInGame::UpdateMapHover() {
  const auto mouseX = static_cast<int32_t>(MOUSEMANAGER->x);
  const auto mouseY = static_cast<int32_t>(MOUSEMANAGER->y);
  const int32_t col = GameScreenXYToMapCol(mouseX, mouseY);
  const int32_t row = GameScreenXYToMapRow(mouseX, mouseY);
  const TMapView view = GameMapView();
  const bool nothingSelected =
      !spotSheet->selectedBuildingSpot && !deviceSheet->selectedProductionDeviceItem;
  const bool pointerMoved =
      col != mouseOverCol || row != mouseOverRow || mouseX != mouseOverX || mouseY != mouseOverY;
  // A scroll, a purchase or a sale may put another picture under a still pointer; that counts
  // only while the lookup could find one. A selected spot stays highlighted until the pointer
  // leaves it.
  const bool mapChanged = view != mouseOverView && nothingSelected && !personLists->selectedPerson;
  if (!pointerMoved && !mapChanged) {
    return;
  }
  mouseOverCol = col;
  mouseOverRow = row;
  mouseOverX = mouseX;
  mouseOverY = mouseY;
  // Stored only when a lookup goes ahead. A scroll or map change under a still pointer while
  // something is selected thus stays unequal to this value and is noticed once the selection ends.
  mouseOverView = view;
  // The highlight is set on the spot or item itself, so it must be taken off before the pointer to
  // it is dropped; otherwise it would stay lit.
  if (hoveredBuildingSpot) {
    hoveredBuildingSpot->SetHighlighted(0);
  }
  if (hoveredProductionDeviceItem) {
    hoveredProductionDeviceItem->SetHighlighted(0);
  }
  hoveredBuildingSpot = nullptr;
  hoveredProductionDeviceItem = nullptr;

  const TBuildingTileMapPtr map = GameBuildingMap();
  // Leaves with nothing hovered, so a click on the map selects nothing while a person is selected.
  if (personLists->selectedPerson || !map) {
    return;
  }
  // The picture on top under the pointer decides, as the player sees the office: a desk's
  // screen in front of a spot's boxes is the desk's.
  const TBuildingTileMap::TPick drawn =
      nothingSelected ? GamePickDrawnAt(mouseX, mouseY) : TBuildingTileMap::TPick{};
  if (drawn.spot || drawn.item) {
    hoveredBuildingSpot = drawn.spot;
    hoveredProductionDeviceItem = drawn.item;
    if (hoveredBuildingSpot) {
      hoveredBuildingSpot->SetHighlighted(1);
    }
    if (hoveredProductionDeviceItem) {
      hoveredProductionDeviceItem->SetHighlighted(1);
    }
  } else if (nothingSelected) {
    // Bare floor: the cell below the mouse cell, as the pictures stand up from their cell.
    hoveredBuildingSpot = map->GetBuildingSpotByPos(col, row + 1, 1, 1);
    // A used spot gives way so that the device item at the same cell can be looked up instead.
    // With the mouse in column 4, row 6, both lookups ask for column 4, row 7.
    if (hoveredBuildingSpot && hoveredBuildingSpot->used) {
      hoveredBuildingSpot = nullptr;
    }
    if (hoveredBuildingSpot) {
      hoveredBuildingSpot->SetHighlighted(1);
    } else {
      hoveredProductionDeviceItem = map->GetProductionDeviceItemByGridPos(col, row + 1);
      if (hoveredProductionDeviceItem) {
        hoveredProductionDeviceItem->SetHighlighted(1);
      }
    }
  }
}

void TScreenInGame::UpdateMapSelection() {
  // References to the sheets' own pointers: assigning here changes the selection that
  // UpdateGameGUI reads later in the frame.
  TBuildingSpotPtr& selectedSpot = spotSheet->selectedBuildingSpot;
  TTileMapProductionDeviceItemPtr& selectedItem = deviceSheet->selectedProductionDeviceItem;
  // A sheet covers the person blocks: they stay closed while it is open.
  if (selectedSpot || selectedItem) {
    CloseApplicantsBlock();
    CloseEmployeesBlock();
  }

  if (MOUSEMANAGER->isClicked(1) && hoveredBuildingSpot) {
    selectedSpot = hoveredBuildingSpot;
    selectedSpot->SetSelected(1);
    Print("select spot");
    // Uses up the click, so that it does not also select an item below or open a block in
    // UpdateInterface.
    MOUSEMANAGER->ResetKey(1);
  }
  if (MOUSEMANAGER->isClicked(1) && hoveredProductionDeviceItem) {
    selectedItem = hoveredProductionDeviceItem;
    selectedItem->SetSelected(1);
    Print("select item");
    MOUSEMANAGER->ResetKey(1);
  }

  if (MOUSEMANAGER->isClicked(2)) {
    if (selectedSpot) {
      selectedSpot->SetSelected(0);
      selectedSpot = nullptr;
      MOUSEMANAGER->ResetKey(2);
      // An impossible last cell makes the next UpdateMapHover look again even when the pointer has
      // not moved, so the highlight matches the new state.
      mouseOverCol = mouseOverRow = -1;
    } else if (selectedItem) {
      selectedItem->SetSelected(0);
      selectedItem = nullptr;
      MOUSEMANAGER->ResetKey(2);
      mouseOverCol = mouseOverRow = -1;
    }
  }
}

// The hover flags of the bar are read by the click tests, so hud.Update comes before them. A right
// click closes one block at a time, applicants first; one that already cleared a map selection was
// reset there and closes nothing here. A block opened while a sheet is open lasts only until the
// next UpdateMapSelection.
int TScreenInGame::UpdateInterface() {
  UpdateGameGUI();
  personLists->UpdateButtons();
  hud.Update();

  if (MOUSEMANAGER->isClicked(1)) {
    if (hud.hoveredApplicantsBlock) {
      OpenApplicantsBlock();
      MOUSEMANAGER->ResetKey(1);
    } else if (hud.hoveredEmployeesBlock) {
      OpenEmployeesBlock();
      MOUSEMANAGER->ResetKey(1);
    }
  }
  if (MOUSEMANAGER->isClicked(2)) {
    if (personLists->openedApplicantsBlock) {
      CloseApplicantsBlock();
      MOUSEMANAGER->ResetKey(2);
    } else if (personLists->openedEmployeesBlock) {
      CloseEmployeesBlock();
      MOUSEMANAGER->ResetKey(2);
    }
  }
  return 0;
}

int TScreenInGame::UpdateGameGUI() {
  GUIManager->Update(ingameState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  personLists->UpdateDatasheets();

  // Each sheet is open exactly while its spot or item is selected.
  const bool spotSelected = spotSheet->selectedBuildingSpot != nullptr;
  const bool itemSelected = deviceSheet->selectedProductionDeviceItem != nullptr;
  if (spotSelected && !spotSheet->openedBuildingSpotBlock) {
    OpenBuildingSpotBlock();
  }
  if (itemSelected && !deviceSheet->openedProductionDeviceBlock) {
    OpenProductionDeviceBlock();
  }
  if (!spotSelected && spotSheet->openedBuildingSpotBlock) {
    CloseBuildingSpotBlock();
  }
  if (!itemSelected && deviceSheet->openedProductionDeviceBlock) {
    CloseProductionDeviceBlock();
  }

  // Tested after the opening and closing above: a sheet opened in this frame is updated at once,
  // and one just closed is not.
  if (spotSheet->openedBuildingSpotBlock) {
    UpdateBuildingSpotSheet();
  }
  if (deviceSheet->openedProductionDeviceBlock) {
    UpdateProductionDeviceSheet();
  }
  return 0;
}

int TScreenInGame::Render() {
  Cls();
  if (auto assets = GetAssets(); assets && assets->bg) {
    assets->bg->Draw(0, 0, -1, nullptr, 1.0f);
  }
  GameRender();
  RenderInterface();
  return 0;
}

int TScreenInGame::ExtraRender() {
  return 0;
}

int TScreenInGame::RenderInterface() {
  // Holds the drawing colour found on entry, which is set again at the end so that colours used by
  // the interface do not reach later drawing. The cursor comes after everything else to lie on
  // top.
  auto remembered = TColor::Create(0, 0, 0, 1.0f)->get();
  RenderGameGUI();
  hud.RenderHoverBoxes(skinHUD);
  hud.RenderBar(skinHUD, remembered, GameMoney(), GameCurrentProductionName());
  // Not in the GUI manager, so drawn here.
  if (personLists) {
    personLists->RenderButtons();
  }
  hud.RenderCursor(GameCursorState());
  remembered->setRGBA();
  return 0;
}

int TScreenInGame::RenderGameGUI() {
  if (personLists) {
    personLists->RenderBlocks(skinHUD);
  }
  if (spotSheet && spotSheet->openedBuildingSpotBlock) {
    RenderBuildingSpotSheet();
  }
  if (deviceSheet && deviceSheet->openedProductionDeviceBlock) {
    RenderProductionDeviceSheet();
  }
  // Drawn after the blocks and sheets so that the widgets appear on them, with the same state and
  // limits as in UpdateGameGUI, so the widgets shown are the ones updated.
  GUIManager->Draw(ingameState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  return 0;
}

// From here on, calls are passed to the part that holds the state; drawing calls add the skin,
// which belongs to this screen.
int TScreenInGame::OpenBuildingSpotBlock() {
  return spotSheet->OpenBuildingSpotBlock();
}
int TScreenInGame::CloseBuildingSpotBlock() {
  return spotSheet->CloseBuildingSpotBlock();
}
int TScreenInGame::OpenProductionDeviceBlock() {
  return deviceSheet->OpenProductionDeviceBlock();
}
int TScreenInGame::CloseProductionDeviceBlock() {
  return deviceSheet->CloseProductionDeviceBlock();
}
int TScreenInGame::OpenApplicantsBlock() {
  return personLists->OpenApplicantsBlock();
}
int TScreenInGame::CloseApplicantsBlock() {
  return personLists->CloseApplicantsBlock();
}
int TScreenInGame::OpenEmployeesBlock() {
  return personLists->OpenEmployeesBlock();
}
int TScreenInGame::CloseEmployeesBlock() {
  return personLists->CloseEmployeesBlock();
}
int TScreenInGame::DrawFinancesBlock(float x, float y, float w, float h) {
  return hud.DrawFinancesBlock(skinHUD, x, y, w, h);
}
int TScreenInGame::DrawTimeBlock(float x, float y, float w, float h) {
  return hud.DrawTimeBlock(skinHUD, x, y, w, h);
}
int TScreenInGame::DrawProjectBlock(float x, float y, float w, float h) {
  return hud.DrawProjectBlock(skinHUD, x, y, w, h);
}
int TScreenInGame::UpdateBuildingSpotSheet() {
  return spotSheet->UpdateBuildingSpotSheet();
}
int TScreenInGame::RenderBuildingSpotSheet() {
  return spotSheet->RenderBuildingSpotSheet(skinHUD);
}
int TScreenInGame::UpdateProductionDeviceSheet() {
  return deviceSheet->UpdateProductionDeviceSheet();
}
// Without a device the sheet falls back on the type last chosen in a spot's list.
int TScreenInGame::RenderProductionDeviceSheet() {
  return deviceSheet->RenderProductionDeviceSheet(
      skinHUD, spotSheet->selectedBuildingSpotProductionDeviceTypeID);
}
int TScreenInGame::RefreshBuildingSpotProductionDevicesList() {
  return spotSheet->RefreshBuildingSpotProductionDevicesList();
}
int TScreenInGame::RefreshProductionDevicesUpgradesList() {
  return deviceSheet->RefreshProductionDevicesUpgradesList();
}
int TScreenInGame::RefreshApplicantsList() {
  return personLists->RefreshApplicantsList();
}
int TScreenInGame::RefreshEmployeesList() {
  return personLists->RefreshEmployeesList();
}
int TScreenInGame::DrawBuildingSpotProductionDevicesListEntryContent(TGUIobject& entry) {
  return TInGameSpotSheet::DrawBuildingSpotProductionDevicesListEntryContent(entry);
}
int TScreenInGame::DrawEmployeeStationListEntryContent(TGUIobject& entry) {
  return TInGamePersonLists::DrawEmployeeStationListEntryContent(entry);
}

// The access methods ask for the game on each call and keep no pointer to it, so they follow along
// if the game object is replaced.
int TScreenInGame::GameInitialize() {
  return GetGameBase()->Initialize();
}
int TScreenInGame::GameUpdate() {
  return GetGameBase()->Update();
}
int TScreenInGame::GameRender() {
  return GetGameBase()->Render();
}

int32_t TScreenInGame::GameScreenXYToMapCol(int32_t x, int32_t y) {
  return GetGameBase()->ScreenXYToMapCol(x, y);
}

int32_t TScreenInGame::GameScreenXYToMapRow(int32_t x, int32_t y) {
  return GetGameBase()->ScreenXYToMapRow(x, y);
}

TBuildingTileMap::TPick TScreenInGame::GamePickDrawnAt(int32_t x, int32_t y) {
  const TBuildingTileMapPtr map = GameBuildingMap();
  const auto& camera = GetGameBase()->camera;
  // With a map but no camera, the empty pick sends UpdateMapHover on to its lookup by cell.
  if (!map || !camera) {
    return {};
  }
  // The offsets the map is drawn at.
  return map->PickDrawnAt(static_cast<float>(x), static_cast<float>(y),
                          SaturateToInt(camera->area->GetX()), SaturateToInt(camera->area->GetY()));
}

// What decides which picture lies under a still pointer: the drawn offsets and the map's revision.
// The offsets are made whole just as in GamePickDrawnAt, so a camera move from 12.2 to 12.4 does
// not count as a change.
TScreenInGame::TMapView TScreenInGame::GameMapView() {
  const TBuildingTileMapPtr map = GameBuildingMap();
  const auto& camera = GetGameBase()->camera;
  TMapView view;
  if (camera) {
    view.offsetX = SaturateToInt(camera->area->GetX());
    view.offsetY = SaturateToInt(camera->area->GetY());
  }
  view.revision = map ? map->GetRevision() : 0;
  return view;
}

TBuildingTileMapPtr TScreenInGame::GameBuildingMap() {
  // Null when the game has no office map or holds another kind; the callers here test for that.
  auto office = std::dynamic_pointer_cast<TGameBuildingOfficeMap>(GetGameBase()->buildingTileMap);
  return office ? office->map : nullptr;
}

int32_t TScreenInGame::GameMoney() {
  return GetGameBase()->money;
}
int32_t TScreenInGame::GameCursorState() {
  return GetGameBase()->cursorState;
}

std::string TScreenInGame::GameCurrentProductionName() {
  auto production = GetGameBase()->currentProduction;
  return production ? production->name : "";
}

int32_t TScreenInGame::GameEmployeesCount() {
  return static_cast<int32_t>(GetGameBase()->employees.size());
}

int32_t TScreenInGame::GameApplicantsCount() {
  return GetGameBase()->applicantsCount;
}
int32_t TScreenInGame::GameReputation() {
  return GetGameBase()->reputation;
}

// A person hired from the datasheet works on the running project like the starting staff;
// otherwise a new hire would sit at a desk and never make a point.
int TScreenInGame::GameAddEmployee(const std::shared_ptr<TPerson>& person) {
  const TGamePtr game = GetGameBase();
  // A refused person is left untouched and gets no project.
  if (game->AddEmployee(person) == 0) {
    return 0;
  }
  if (game->currentProduction) {
    person->AssignProduction(game->currentProduction);
  }
  return 1;
}

int TScreenInGame::GameRemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire) {
  return GetGameBase()->RemoveEmployee(person, fire);
}

int TScreenInGame::GameBuyDevice(int32_t deviceTypeID, int32_t col, int32_t row) {
  return GetGameBase()->BuyDevice(deviceTypeID, col, row);
}

int TScreenInGame::GameSellDeviceOfItem(const TTileMapProductionDeviceItemPtr& item) {
  // The item carries only the device's GUID, so the game has to find the device. No item or no
  // match sells nothing and gives 0.
  auto device = item ? GetGameBase()->GetProductionDevice(item->productionDeviceGUID) : nullptr;
  return device ? GetGameBase()->SellDevice(device) : 0;
}

int32_t TScreenInGame::GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& item) {
  auto device = item ? GetGameBase()->GetProductionDevice(item->productionDeviceGUID) : nullptr;
  return device ? device->deviceTypeID : 0;
}

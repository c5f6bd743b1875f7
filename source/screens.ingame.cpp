/*
 * Runs the office screen: each Update advances the clock and the game, finds what the mouse points
 * at, turns clicks into selections and then updates the GUI. The selected person, spot and device
 * item are the shared state. Clicks and event handlers change them, and UpdateGameGUI opens or
 * closes the matching sheets afterwards. PrepareStart has to run before the first Update, since it
 * creates the lists, buttons and sheets and registers the listeners. The methods beginning with
 * Game pass requests on to the one game object.
 */
#include "screens.ingame.h"

#include "common.misc.datasheet.h"
#include "common.misc.helper.h"
#include "game.game.h"
#include "game.game.officemap.h"
#include "game.gameconstants.h"
#include "game.gametime.h"
#include "game.person.datasheet.h"
#include "game.personunit.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.helper.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"

// Listen names its handlers by string, so a new handler needs an entry here, spelled exactly as in
// the PrepareStart call that registers it.
QUORM_REGISTER_CLASS_WITH(TScreenInGame, [](TTypeInfo& t) {
  t.Method("OnClickPersonDatasheetFire", &TScreenInGame::OnClickPersonDatasheetFire);
  t.Method("OnClickPersonDatasheetHire", &TScreenInGame::OnClickPersonDatasheetHire);
  t.Method("OnClickPersonDatasheetWorkShift", &TScreenInGame::OnClickPersonDatasheetWorkShift);
  t.Method("onRemoveEmployee", &TScreenInGame::onRemoveEmployee);
  t.Method("onAddEmployee", &TScreenInGame::onAddEmployee);
  t.Method("onAddPerson", &TScreenInGame::onAddPerson);
  t.Method("OnSelectEmployeeListEntry", &TScreenInGame::OnSelectEmployeeListEntry);
  t.Method("OnSelectApplicantListEntry", &TScreenInGame::OnSelectApplicantListEntry);
  t.Method("OnClickProductionDeviceSellButton", &TScreenInGame::OnClickProductionDeviceSellButton);
  t.Method("OnClickBuildingSpotProductionBuyButton",
           &TScreenInGame::OnClickBuildingSpotProductionBuyButton);
  t.Method("OnSelectBuildingSpotProductionDeviceListEntry",
           &TScreenInGame::OnSelectBuildingSpotProductionDeviceListEntry);
  t.Method("OnClickApplicationsButton", &TScreenInGame::OnClickApplicationsButton);
  t.Method("OnClickEmployeesButton", &TScreenInGame::OnClickEmployeesButton);
})

TLowerStringPtr TScreenInGame::ingameState = TLowerString::Create("INGAME");
// Black, made directly: the shared colour constants may not exist yet while statics start.
TColorPtr TScreenInGame::itemEntryHeaderColor = TColor::Create(0, 0, 0, 1.0f);
TColorPtr TScreenInGame::itemEntrySubColor = TColor::CreateGrey(150, 1.0f);
TColorPtr TScreenInGame::itemEntrySubColor2 = TColor::CreateGrey(90, 1.0f);
std::shared_ptr<TDatasheetSkin> TScreenInGame::skinHUD;
// Static like the skin, so the links outlive a single screen object and the next PrepareStart, or
// ReleaseShared, can still unregister them.
std::vector<TLinkPtr> TScreenInGame::_eventListeners;

namespace {

constexpr int32_t kKeyEscape = 27;
constexpr const char* kSheetButtonSprite = "gfx_gui_button.datasheet";
// The sheets' lists are 300 wide and centred; their buttons share the column.
constexpr int32_t kSheetListWidth = 300;
// The sheet lists are created 136 high and placed at y 150, so they end at 286 and leave 64 free
// above the button.
constexpr float kSheetButtonY = 350;

TVec2DPtr V(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

// Lists start hidden; the blocks and sheets show them.
TGUISelectListPtr CreateList(float x, float y, float w, float h) {
  auto list = std::make_shared<TGUISelectList>();
  list->Create(V(x, y), V(w, h), "INGAME");
  list->Hide();
  return list;
}

// The two block buttons pass an empty state because the screen drives them itself. The sheet
// buttons pass INGAME, the state UpdateGameGUI hands to the GUI manager.
TGUIButtonPtr CreateButton(float x, float y, float w, float h, const std::string& caption,
                           const std::string& state) {
  auto button = std::make_shared<TGUIButton>()->Create(V(x, y), V(w, h), caption, state);
  button->spriteName = kSheetButtonSprite;
  return button;
}

int32_t DesignedWidth() {
  return GetGraphicsManager()->GetWidth();
}

// The select list that sent a selection event and its selected entry; null when either is
// missing.
TGUISelectListItemPtr SelectedEntryOf(const TEventPtr& event) {
  auto list = event ? std::dynamic_pointer_cast<TGUISelectList>(event->GetSender()) : nullptr;
  return list ? std::dynamic_pointer_cast<TGUISelectListItem>(list->getSelectedEntry()) : nullptr;
}

// Gives null when the event, its data or the object under the key is missing, and also when that
// object is not a TPerson. The handlers take null as nothing to do.
std::shared_ptr<TPerson> PersonFrom(const TEventPtr& event, const std::string& key) {
  if (!event || !event->GetData()) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<TPerson>(event->GetData()->Get(key));
}

}  // namespace

namespace {

// The person units draw their debug overlay (while Tab has it on) for the person selected on the
// in-game screen while that screen is current, in the bitmap font "default" of size 11.
void InstallPersonUnitDebugHooks() {
  // The lambda captures nothing and looks the current screen up on each call, so the static hook
  // neither keeps a screen alive nor points to one that is gone. Persons are compared by address,
  // not by content.
  TTileMapPersonUnit::isSelectedPerson = [](const TPerson& person) {
    auto screen = std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().GetCurrent());
    return screen && screen->selectedPerson.get() == &person;
  };
  TTileMapPersonUnit::drawDebugLine = [](const std::string& text, float x, float y, float width) {
    if (auto font = GetBitmapFont("default", 11)) {
      font->drawBlock(text, x, y, width, 12);
    }
  };
}

}  // namespace

// Undoes the static parts of PrepareStart: the debug hooks, the listener links and the skin. The
// links are cleared even when the event manager no longer exists. A later PrepareStart sets all of
// them up again.
void TScreenInGame::ReleaseShared() {
  TTileMapPersonUnit::isSelectedPerson = nullptr;
  TTileMapPersonUnit::drawDebugLine = nullptr;
  if (EventManager) {
    EventManager->unregisterListenersByLinks(_eventListeners);
  }
  _eventListeners.clear();
  skinHUD = nullptr;
}

// Resetting the pointers matters as much as removing the widgets: PrepareStart creates a list and
// its button only when the list pointer is null. The two therefore have to be dropped together, or
// the next entry would replace just one of them or neither.
int TScreenInGame::RemoveWidgets() {
  for (auto* list : {&employeesList, &applicantsList, &buildingSpotProductionDevicesList,
                     &productionDeviceUpgradesList}) {
    if (*list) {
      (*list)->Remove();
      list->reset();
    }
  }
  for (auto* button : {&employeesButton, &applicantsButton, &buildingSpotProductionDeviceBuyButton,
                       &productionDeviceSellButton}) {
    if (*button) {
      (*button)->Remove();
      button->reset();
    }
  }
  return 0;
}

TScreenPtr TScreenInGame::Init(const std::string& screenName) {
  return TScreen::Init(screenName);
}

// The link is kept so that the registration can be taken back later. shared_from_this needs a
// screen that is already owned by a shared_ptr, so this cannot be called from the constructor.
void TScreenInGame::Listen(const std::string& trigger, const std::string& method,
                           const TObjectPtr& sender) {
  _eventListeners.push_back(
      EventManager->registerListenerMethod(trigger, shared_from_this(), method, sender, nullptr));
}

// Widgets are made once and kept for later entries, while the datasheets and listeners are renewed
// on every entry. The lists must exist before the refresh calls fill them, and before Listen
// passes them on as senders.
int TScreenInGame::PrepareStart() {
  skinHUD = GetDatasheetSkin("hud");
  const auto width = static_cast<float>(DesignedWidth());
  constexpr float kListWidth = 170;
  if (!employeesList) {
    // At a width of 1600 the employees list and its button both start at x = 1420, since 1600 -
    // 170 - 10 equals 1600 - 180. The applicants pair starts at 1230, as 1600 - 340 - 30 equals
    // 1600 - 370, which leaves a gap of 20 between the lists. Changing kListWidth alone would
    // break this alignment.
    employeesList = CreateList(width - kListWidth - 10, 40, kListWidth, 238);
    // The screen updates and draws the block buttons itself, so the manager must not.
    employeesButton = CreateButton(width - 180, 5, 120, 25, GetLocale("EMPLOYEES"), "");
    GUIManager->Remove(employeesButton);
  }
  if (!applicantsList) {
    applicantsList = CreateList(width - 2 * kListWidth - 30, 40, kListWidth, 238);
    applicantsButton = CreateButton(width - 370, 5, 120, 25, GetLocale("APPLICANTS"), "");
    GUIManager->Remove(applicantsButton);
  }
  if (!buildingSpotProductionDevicesList) {
    // Only a parking place at the right edge of the screen. OpenBuildingSpotBlock moves the list
    // and its button to the centre before they are used, and the upgrades list below is handled
    // the same way.
    buildingSpotProductionDevicesList = CreateList(width, 40, kSheetListWidth, 136);
    buildingSpotProductionDeviceBuyButton = CreateButton(610, 15, 300, 28, "", "INGAME");
    buildingSpotProductionDeviceBuyButton->Hide();
  }
  if (!productionDeviceUpgradesList) {
    productionDeviceUpgradesList = CreateList(width, 40, kSheetListWidth, 136);
    productionDeviceSellButton = CreateButton(610, 15, 300, 28, "", "INGAME");
    productionDeviceSellButton->Hide();
  }

  // New sheets on every entry; the old ones must stop listening first.
  if (datasheetApplicant) {
    datasheetApplicant->Destroy();
  }
  if (datasheetEmployee) {
    datasheetEmployee->Destroy();
  }
  datasheetApplicant = std::make_shared<TPersonDatasheet>();
  datasheetEmployee = std::make_shared<TPersonDatasheet>();

  RefreshEmployeesList();
  RefreshApplicantsList();
  employeesList->Hide();
  applicantsList->Hide();

  // Without this a second entry would register every handler again, and one event would then run
  // it twice.
  EventManager->unregisterListenersByLinks(_eventListeners);
  _eventListeners.clear();
  Listen("game.onRemoveEmployee", "onRemoveEmployee", nullptr);
  Listen("game.onAddEmployee", "onAddEmployee", nullptr);
  Listen("game.onAddPerson", "onAddPerson", nullptr);
  // Three lists fire the same trigger, so the sender decides which handler an event is meant for.
  // The button clicks below are told apart in the same way, while the game and datasheet events
  // pass no sender.
  Listen("GUISelectList.onSelectEntry", "OnSelectEmployeeListEntry", employeesList);
  Listen("GUISelectList.onSelectEntry", "OnSelectApplicantListEntry", applicantsList);
  Listen("GUISelectList.onSelectEntry", "OnSelectBuildingSpotProductionDeviceListEntry",
         buildingSpotProductionDevicesList);
  Listen("guiobject.onClick", "OnClickProductionDeviceSellButton", productionDeviceSellButton);
  Listen("guiobject.onClick", "OnClickBuildingSpotProductionBuyButton",
         buildingSpotProductionDeviceBuyButton);
  Listen("guiobject.onClick", "OnClickApplicationsButton", applicantsButton);
  Listen("guiobject.onClick", "OnClickEmployeesButton", employeesButton);
  Listen("persondatasheet.onClickFire", "OnClickPersonDatasheetFire", nullptr);
  Listen("persondatasheet.onClickHire", "OnClickPersonDatasheetHire", nullptr);
  Listen("persondatasheet.onClickWorkShift", "OnClickPersonDatasheetWorkShift", nullptr);

  InstallPersonUnitDebugHooks();
  // Comes after the listeners, so that persons or employees announced while the game sets itself
  // up can reach the handlers and the lists.
  GameInitialize();
  return TScreen::PrepareStart();
}

int TScreenInGame::RunAfterFadeIn() {
  return TScreen::RunAfterFadeIn();
}

int TScreenInGame::Update() {
  GameTime::Update();

  if (KEYMANAGER->isHit(kKeyEscape)) {
    // Reset so the application does not take the same hit as a request to quit.
    KEYMANAGER->resetKey(kKeyEscape);
    KEYMANAGER->blockKey(kKeyEscape, 150);
    auto current = GetScreenManager().GetCurrent();
    if (current) {
      current->FadeToScreen(GetScreenManager().Get("gameover"), 0.2f, 1);
    }
  }

  GameUpdate();

  const auto mouseX = static_cast<int32_t>(MOUSEMANAGER->x);
  const auto mouseY = static_cast<int32_t>(MOUSEMANAGER->y);
  const int32_t col = GameScreenXYToMapCol(mouseX, mouseY);
  const int32_t row = GameScreenXYToMapRow(mouseX, mouseY);

  // The hover is worked out again only when the pointer or the cell under it has changed. The cell
  // is compared as well because it can change under a resting mouse, for instance when the view
  // moves.
  if (col != mouseOverCol || row != mouseOverRow || mouseX != mouseOverX || mouseY != mouseOverY) {
    mouseOverCol = col;
    mouseOverRow = row;
    mouseOverX = mouseX;
    mouseOverY = mouseY;
    // The old highlights go before the new pick, otherwise every spot and device the mouse has
    // crossed would stay lit.
    if (hoveredBuildingSpot) {
      hoveredBuildingSpot->SetHighlighted(0);
    }
    if (hoveredProductionDeviceItem) {
      hoveredProductionDeviceItem->SetHighlighted(0);
    }
    hoveredBuildingSpot = nullptr;
    hoveredProductionDeviceItem = nullptr;

    const TBuildingTileMapPtr map = GameBuildingMap();
    // While a person is selected nothing gets hovered, so a click on that person's sheet cannot
    // select the furniture behind it. The same holds once a spot or a device item is selected.
    if (!selectedPerson && map) {
      const bool nothingSelected = !selectedBuildingSpot && !selectedProductionDeviceItem;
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
        // A used spot is dropped so that the device item of the same cell is looked up instead.
        // With the mouse over column 4 and row 6, both lookups ask for column 4 and row 7.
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
  }

  // Repeated in every update while a spot or device item is selected, so the person blocks cannot
  // stay open beside its sheet. Closing them also drops the selected applicant and employee.
  if (selectedBuildingSpot || selectedProductionDeviceItem) {
    CloseApplicantsBlock();
    CloseEmployeesBlock();
  }

  // The reset uses the click up. Otherwise the device item test below and the block areas in
  // UpdateInterface would react to the same press.
  if (MOUSEMANAGER->isClicked(1) && hoveredBuildingSpot) {
    selectedBuildingSpot = hoveredBuildingSpot;
    selectedBuildingSpot->SetSelected(1);
    Print("select spot");
    MOUSEMANAGER->ResetKey(1);
  }
  if (MOUSEMANAGER->isClicked(1) && hoveredProductionDeviceItem) {
    selectedProductionDeviceItem = hoveredProductionDeviceItem;
    selectedProductionDeviceItem->SetSelected(1);
    Print("select item");
    MOUSEMANAGER->ResetKey(1);
  }

  // One right click drops one selection, the spot before the device item. The sheet closes later
  // in this same update, when UpdateGameGUI finds the selection empty. Setting the remembered cell
  // to -1 makes the next update look for a hover again, even if the mouse rests on its map cell.
  if (MOUSEMANAGER->isClicked(2)) {
    if (selectedBuildingSpot) {
      selectedBuildingSpot->SetSelected(0);
      selectedBuildingSpot = nullptr;
      MOUSEMANAGER->ResetKey(2);
      mouseOverCol = mouseOverRow = -1;
    } else if (selectedProductionDeviceItem) {
      selectedProductionDeviceItem->SetSelected(0);
      selectedProductionDeviceItem = nullptr;
      MOUSEMANAGER->ResetKey(2);
      mouseOverCol = mouseOverRow = -1;
    }
  }

  UpdateInterface();

  auto sound = GetSoundManager();
  // The volumes are set before the playlist starts, so its first piece already plays at 0.3.
  if (sound && !sound->IsPlaying()) {
    sound->defaultMusicVolume = 0.3f;
    sound->musicVolume = 0.3f;
    sound->nextMusicVolume = 0.3f;
    sound->PlayMusicPlaylist("default");
  }
  return 0;
}

// The GUI and the sheets come first. A right click that closes a person's sheet is used up there
// and does not close the list behind it as well.
int TScreenInGame::UpdateInterface() {
  UpdateGameGUI();
  const int32_t c = DesignedWidth() / 2;

  if (employeesButton) {
    RefreshCountCaption(employeesButton, "EMPLOYEES", GameEmployeesCount(), _employeesCaption);
    employeesButton->Update();
  }
  if (applicantsButton) {
    RefreshCountCaption(applicantsButton, "APPLICANTS", GameApplicantsCount(), _applicantsCaption);
    applicantsButton->Update();
  }

  // The areas are measured from the screen centre. At a width of 1600 the centre is 800, so time
  // covers x 450 to 650, finances 700 to 900, project 950 to 1150, applicants 1170 to 1370 and
  // employees 1390 to 1590. Only the last two respond to a click below.
  hoveredTimeBlock = THelper::MouseIn(c - 350, 0, 200, 40) ? 1 : 0;
  hoveredFinancesBlock = THelper::MouseIn(c - 100, 0, 200, 40) ? 1 : 0;
  hoveredProjectBlock = THelper::MouseIn(c + 150, 0, 200, 40) ? 1 : 0;
  hoveredApplicantsBlock = THelper::MouseIn(c + 370, 0, 200, 40) ? 1 : 0;
  hoveredEmployeesBlock = THelper::MouseIn(c + 590, 0, 200, 40) ? 1 : 0;

  if (MOUSEMANAGER->isClicked(1)) {
    if (hoveredApplicantsBlock) {
      OpenApplicantsBlock();
      MOUSEMANAGER->ResetKey(1);
    } else if (hoveredEmployeesBlock) {
      OpenEmployeesBlock();
      MOUSEMANAGER->ResetKey(1);
    }
  }
  // With both blocks open the applicants close first, and a second right click closes the
  // employees.
  if (MOUSEMANAGER->isClicked(2)) {
    if (openedApplicantsBlock) {
      CloseApplicantsBlock();
      MOUSEMANAGER->ResetKey(2);
    } else if (openedEmployeesBlock) {
      CloseEmployeesBlock();
      MOUSEMANAGER->ResetKey(2);
    }
  }
  return 0;
}

// Builds the caption only when the button, the count or the loaded texts have changed, because
// this runs in every update. Three employees give the localized word followed by (3). The button
// is remembered weakly, so a button rebuilt after RemoveWidgets no longer matches and receives its
// caption.
void TScreenInGame::RefreshCountCaption(const std::shared_ptr<TGUIButton>& button, const char* key,
                                        int32_t count, TCaptionSource& source) {
  if (source.button.lock() == button && source.count == count &&
      source.version == TLocalization::textsVersion) {
    return;
  }
  button->SetCaption(GetLocaleUCFirst(key) + "(" + std::to_string(count) + ")");
  source = {button, count, TLocalization::textsVersion};
}

int TScreenInGame::UpdateGameGUI() {
  // Runs before the selections are read below, so a choice made by a handler during this call
  // takes effect in the same update.
  GUIManager->Update(ingameState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);

  // The first right click only lets go of the person. The list stays open until the next one,
  // because the click is reset here before UpdateInterface looks at it.
  if (MOUSEMANAGER->isClicked(2) && selectedPerson) {
    MOUSEMANAGER->ResetKey(2);
    selectedPerson = nullptr;
    selectedEmployee = nullptr;
    selectedApplicant = nullptr;
  }

  // Centres a sheet 360 wide: a width of 1600 gives x = 620. Both datasheets use this place, which
  // is why selecting an entry on one side clears the other side.
  const int32_t sheetX = (DesignedWidth() - 360) / 2;
  if (datasheetApplicant) {
    datasheetApplicant->person = selectedApplicant;
    if (selectedApplicant) {
      datasheetApplicant->Update(sheetX, 100);
    }
  }
  if (datasheetEmployee) {
    datasheetEmployee->person = selectedPerson;
    if (selectedEmployee) {
      datasheetEmployee->Update(sheetX, 100);
    }
  }

  // The opened flags turn a lasting selection into a single call. Opening empties and refills the
  // list, so doing it in every update would throw away the entry the player has just picked.
  if (selectedBuildingSpot && !openedBuildingSpotBlock) {
    OpenBuildingSpotBlock();
  }
  if (selectedProductionDeviceItem && !openedProductionDeviceBlock) {
    OpenProductionDeviceBlock();
  }
  if (!selectedBuildingSpot && openedBuildingSpotBlock) {
    CloseBuildingSpotBlock();
  }
  if (!selectedProductionDeviceItem && openedProductionDeviceBlock) {
    CloseProductionDeviceBlock();
  }

  if (openedBuildingSpotBlock) {
    UpdateBuildingSpotSheet();
  }
  if (openedProductionDeviceBlock) {
    UpdateProductionDeviceSheet();
  }
  return 0;
}

int TScreenInGame::UpdateBuildingSpotSheet() {
  if (buildingSpotProductionDeviceBuyButton) {
    // Opening the sheet sets the type to -1, which keeps the button disabled until an entry has
    // been chosen.
    if (selectedBuildingSpotProductionDeviceTypeID >= 0) {
      buildingSpotProductionDeviceBuyButton->enable();
    } else {
      buildingSpotProductionDeviceBuyButton->disable();
    }
  }
  return 0;
}

int TScreenInGame::UpdateProductionDeviceSheet() {
  return 0;
}
int TScreenInGame::RefreshBuildingSpotProductionDevicesList() {
  return 0;
}
int TScreenInGame::RefreshProductionDevicesUpgradesList() {
  return 0;
}

int TScreenInGame::OpenBuildingSpotBlock() {
  openedBuildingSpotBlock = 1;
  const auto& list = buildingSpotProductionDevicesList;
  // The button takes the same column as the list. A screen width of 1600 and a list width of 300
  // give (1600 - 300) / 2 = 650 for both.
  const float column = static_cast<float>(
      SaturateToInt((static_cast<float>(DesignedWidth()) - list->GetScreenWidth()) / 2));
  list->Show();
  list->SetPosition(column, 150);
  list->EmptyList();
  buildingSpotProductionDeviceBuyButton->SetPosition(column, kSheetButtonY);
  buildingSpotProductionDeviceBuyButton->Show();
  selectedBuildingSpotProductionDeviceTypeID = -1;
  // Nothing is chosen in a new list: a caption left from the last spot would offer a device
  // the player has not picked, perhaps one this spot does not even take.
  CaptionBuyButton();
  if (selectedBuildingSpot) {
    const auto entryWidth = static_cast<float>(SaturateToInt(list->GetContentScreenWidth()));
    // Offers just the device types this spot takes. Each entry carries its type as data, and the
    // selection handler reads the type back from there rather than from the caption.
    for (const int32_t type : selectedBuildingSpot->deviceTypeIDs) {
      auto entry = std::make_shared<TGUISelectListItem>();
      entry->Create(V(0, 0), V(entryWidth, 34),
                    GetLocale("DEVICE_" + TProductionDeviceTypes::GetAsString(type)));
      entry->SetListItemOption(GUILISTITEM_OPTION_AUTOSIZE_WIDTH, 1);
      entry->data->AddNumber("deviceTypeID", type);
      entry->_customDrawContent = &TScreenInGame::DrawBuildingSpotProductionDevicesListEntryContent;
      entry->setOption(GUI_OPTION_USE_PARENT_FONT, 1);
      list->AddItem(entry);
    }
  }
  // Done once after the last entry has been added, when the content of the list is complete.
  list->RecalculateElements();
  list->Resize(-1, -1);
  return 0;
}

// Hides the widgets and nothing more. UpdateGameGUI calls this when the spot is already
// deselected, and the next opening empties the list and resets the chosen type.
int TScreenInGame::CloseBuildingSpotBlock() {
  openedBuildingSpotBlock = 0;
  buildingSpotProductionDevicesList->Hide();
  buildingSpotProductionDeviceBuyButton->Hide();
  return 0;
}

int TScreenInGame::OpenProductionDeviceBlock() {
  openedProductionDeviceBlock = 1;
  // Stays 0 without a selected item, and GameDeviceTypeOfItem also answers 0 when the game finds
  // no device for the item. Both cases end in the branch that hides the sell button.
  int32_t type = 0;
  if (selectedProductionDeviceItem) {
    type = GameDeviceTypeOfItem(selectedProductionDeviceItem);
  }
  const auto& list = productionDeviceUpgradesList;
  list->Show();
  list->SetPosition(static_cast<float>(SaturateToInt(
                        (static_cast<float>(DesignedWidth()) - list->GetScreenWidth()) / 2)),
                    150);
  list->EmptyList();
  // A device the game no longer knows cannot be sold.
  if (type > 0) {
    productionDeviceSellButton->SetPosition(
        static_cast<float>((DesignedWidth() - kSheetListWidth) / 2), kSheetButtonY);
    productionDeviceSellButton->SetCaption(
        GetLocaleUCFirst("SELL") + " " +
        GetLocaleUCFirst("DEVICE_" + TProductionDeviceTypes::GetAsString(type)));
    productionDeviceSellButton->Show();
  } else {
    productionDeviceSellButton->Hide();
  }
  return 0;
}

int TScreenInGame::CloseProductionDeviceBlock() {
  openedProductionDeviceBlock = 0;
  productionDeviceUpgradesList->Hide();
  productionDeviceSellButton->Hide();
  return 0;
}

// Does not close the employees block, so both lists can be open side by side. The flag is what the
// right click in UpdateInterface tests.
int TScreenInGame::OpenApplicantsBlock() {
  openedApplicantsBlock = 1;
  applicantsList->Show();
  return 0;
}

int TScreenInGame::OpenEmployeesBlock() {
  openedEmployeesBlock = 1;
  employeesList->Show();
  Print("open");
  return 0;
}

int TScreenInGame::CloseApplicantsBlock() {
  openedApplicantsBlock = 0;
  applicantsList->Hide();
  applicantsList->DeselectEntry();
  // Has to be compared before selectedApplicant is cleared, otherwise the applicant would remain
  // in selectedPerson. A selectedPerson that comes from the employees list is kept.
  if (selectedPerson == selectedApplicant) {
    selectedPerson = nullptr;
  }
  selectedApplicant = nullptr;
  return 0;
}

int TScreenInGame::CloseEmployeesBlock() {
  openedEmployeesBlock = 0;
  employeesList->Hide();
  employeesList->DeselectEntry();
  // The same order as in CloseApplicantsBlock: compare first, then clear. Here a selected
  // applicant survives.
  if (selectedPerson == selectedEmployee) {
    selectedPerson = nullptr;
  }
  selectedEmployee = nullptr;
  return 0;
}

// Both person lists are rebuilt the same way; they differ in whom they list, the data key of
// the person and which selection they keep.
void TScreenInGame::RefreshPersonList(const TGUISelectListPtr& list,
                                      const std::vector<std::shared_ptr<TPerson>>& persons,
                                      const std::string& key, std::shared_ptr<TPerson>& selection) {
  // The entries are made anew, so a selected entry cannot be carried over. The person is
  // remembered instead, and the new entry holding the same object is selected at the end. If the
  // person is no longer in the list, the selection passed in becomes null.
  list->EmptyList();
  list->DeselectEntry();
  // Without sorting the entries keep the order of the persons passed in.
  list->setListOption(GUILIST_OPTION_AUTOSORT, 0);
  const auto entryWidth = static_cast<float>(SaturateToInt(list->GetContentScreenWidth()));
  TGUIListItemPtr remembered;
  // The persons must not be null, as the name is read from each; both callers leave null entries
  // out.
  for (const auto& person : persons) {
    auto entry = std::make_shared<TGUISelectListItem>();
    entry->Create(V(0, 0), V(entryWidth, 34), person->GetFullName());
    entry->SetListItemOption(GUILISTITEM_OPTION_AUTOSIZE_WIDTH, 1);
    entry->data->Add(key, person);
    entry->_customDrawContent = &TScreenInGame::DrawEmployeeStationListEntryContent;
    entry->setOption(GUI_OPTION_USE_PARENT_FONT, 1);
    list->AddItem(entry);
    if (person == selection) {
      remembered = entry;
    }
  }
  list->RecalculateElements();
  list->Resize(-1, -1);
  if (remembered) {
    // Selecting fires the list's selection event, whose handler sets the selection again.
    list->SelectEntry(remembered);
  } else {
    selection = nullptr;
  }
}

// Besides filling the list this stores the number of applicants in the game, where the button
// caption picks it up. With five persons of whom two are hired the count becomes 3.
int TScreenInGame::RefreshApplicantsList() {
  const TGamePtr game = GetGameBase();
  std::vector<std::shared_ptr<TPerson>> applicants;
  for (const auto& person : game->persons) {
    if (person && person->IsHired() == 0) {
      applicants.push_back(person);
    }
  }
  game->applicantsCount = static_cast<int32_t>(applicants.size());
  RefreshPersonList(applicantsList, applicants, "person", selectedApplicant);
  return 0;
}

int TScreenInGame::RefreshEmployeesList() {
  std::vector<std::shared_ptr<TPerson>> employees;
  for (const auto& person : GetGameBase()->employees) {
    if (person) {
      employees.push_back(person);
    }
  }
  // The data key has to match the one OnSelectEmployeeListEntry reads. Employees are stored under
  // "employee" and applicants under "person".
  RefreshPersonList(employeesList, employees, "employee", selectedEmployee);
  return 0;
}

// Both lists are rebuilt because a person who leaves the staff can turn up among the applicants.
// onAddEmployee does the same for the opposite move.
int TScreenInGame::onRemoveEmployee(const TEventPtr& /*event*/) {
  RefreshEmployeesList();
  RefreshApplicantsList();
  return 0;
}

int TScreenInGame::onAddEmployee(const TEventPtr& /*event*/) {
  RefreshEmployeesList();
  RefreshApplicantsList();
  return 0;
}

int TScreenInGame::onAddPerson(const TEventPtr& event) {
  // Only a person the office's reputation already reaches is a new applicant.
  auto person = PersonFrom(event, "person");
  // The comparison is strict: with a reputation of 10 a person whose minimum is 9 refreshes the
  // list, and one whose minimum is 10 does not.
  if (person && person->reputationMinimum < GameReputation()) {
    RefreshApplicantsList();
  }
  return 0;
}

// The person of the list entry just selected becomes the selection of its side; the other list
// loses its selection.
int TScreenInGame::SelectPersonOfEntry(const TEventPtr& event, const std::string& key,
                                       const TGUISelectListPtr& otherList,
                                       std::shared_ptr<TPerson>& otherSelection,
                                       std::shared_ptr<TPerson>& selection) {
  // Returns 0 and leaves both selections as they were when the event has no list as sender or the
  // list has no selected entry.
  const TGUISelectListItemPtr entry = SelectedEntryOf(event);
  if (!entry) {
    return 0;
  }
  // The other side is cleared before the new person is set, so that the applicant and employee
  // sheets are not both updated at the same place. RefreshPersonList also comes through here when
  // it selects the remembered entry again.
  otherList->DeselectEntry();
  otherSelection = nullptr;
  selection = std::dynamic_pointer_cast<TPerson>(entry->data->Get(key));
  selectedPerson = selection;
  return 1;
}

int TScreenInGame::OnSelectEmployeeListEntry(const TEventPtr& event) {
  return SelectPersonOfEntry(event, "employee", applicantsList, selectedApplicant,
                             selectedEmployee);
}

int TScreenInGame::OnSelectApplicantListEntry(const TEventPtr& event) {
  return SelectPersonOfEntry(event, "person", employeesList, selectedEmployee, selectedApplicant);
}

int TScreenInGame::OnSelectBuildingSpotProductionDeviceListEntry(const TEventPtr& event) {
  const TGUISelectListItemPtr entry = SelectedEntryOf(event);
  if (!entry) {
    return 0;
  }
  // The chosen type drives the caption now and the purchase later. Picking an entry of type 3
  // names that device on the button, and a click then buys type 3 for the cell of the selected
  // spot.
  selectedBuildingSpotProductionDeviceTypeID = entry->data->GetInt("deviceTypeID", 0);
  CaptionBuyButton();
  return 1;
}

void TScreenInGame::CaptionBuyButton() {
  const int32_t type = selectedBuildingSpotProductionDeviceTypeID;
  // After the sheet opens the type is -1, so the caption is emptied until an entry is selected.
  if (type > 0) {
    buildingSpotProductionDeviceBuyButton->SetCaption(
        GetLocale("BUY") + " " +
        GetLocaleUCFirst("DEVICE_" + TProductionDeviceTypes::GetAsString(type)));
  } else {
    buildingSpotProductionDeviceBuyButton->SetCaption("");
  }
}

int TScreenInGame::OnClickBuildingSpotProductionBuyButton(const TEventPtr& /*event*/) {
  if (selectedBuildingSpotProductionDeviceTypeID > 0 && selectedBuildingSpot) {
    // The cell is read from the spot before the pointer is cleared, since this screen may hold the
    // last reference to it.
    GameBuyDevice(selectedBuildingSpotProductionDeviceTypeID, selectedBuildingSpot->col,
                  selectedBuildingSpot->row);
    // Dropped whatever the purchase did; the sheet closes in the same update.
    selectedBuildingSpot = nullptr;
  }
  return 0;
}

int TScreenInGame::OnClickProductionDeviceSellButton(const TEventPtr& /*event*/) {
  if (selectedProductionDeviceItem) {
    // The item is still needed to find its device, so it is let go only after the sale.
    // UpdateGameGUI then sees no selection and closes the sheet.
    GameSellDeviceOfItem(selectedProductionDeviceItem);
    selectedProductionDeviceItem = nullptr;
  }
  return 0;
}

int TScreenInGame::OnClickPersonDatasheetHire(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  if (!person) {
    return 0;
  }
  // The person changes sides before the game is told. When onAddEmployee rebuilds the lists,
  // RefreshEmployeesList then finds the person as the selected employee and selects the new entry,
  // so the sheet stays with the same person.
  if (person == selectedApplicant) {
    selectedApplicant = nullptr;
    selectedEmployee = person;
  }
  return GameAddEmployee(person) != 0 ? 1 : 0;
}

int TScreenInGame::OnClickPersonDatasheetFire(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  if (!person) {
    return 0;
  }
  // The reverse of hiring: the person becomes the selected applicant first, so that the rebuilt
  // applicants list can find and select the new entry.
  if (person == selectedEmployee) {
    selectedEmployee = nullptr;
    selectedApplicant = person;
  }
  return GameRemoveEmployee(person, 1) != 0 ? 1 : 0;
}

int TScreenInGame::OnClickPersonDatasheetWorkShift(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  if (!person) {
    return 0;
  }
  // A person was found above, so the event and its data exist. The value -1 stands for a missing
  // shift and leaves the person's shift unchanged.
  const int shift = event->GetData()->GetInt("shift", -1);
  if (shift != -1) {
    person->SetWorkShift(shift);
  }
  return 0;
}

int TScreenInGame::OnClickApplicationsButton(const TEventPtr& /*event*/) {
  OpenApplicantsBlock();
  return 0;
}

int TScreenInGame::OnClickEmployeesButton(const TEventPtr& /*event*/) {
  OpenEmployeesBlock();
  return 0;
}

// Like the other wrappers this uses the game object directly, so one has to exist before the
// screen is prepared.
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
  // Without a map or camera the pick is empty, and Update goes on to its lookup by map cell.
  if (!map || !camera) {
    return {};
  }
  // The offsets the map is drawn at.
  return map->PickDrawnAt(static_cast<float>(x), static_cast<float>(y),
                          SaturateToInt(camera->area->GetX()), SaturateToInt(camera->area->GetY()));
}

// Null when the game's building map is not an office map or the office holds no map. Update then
// leaves everything unhovered.
TBuildingTileMapPtr TScreenInGame::GameBuildingMap() {
  auto office = std::dynamic_pointer_cast<TGameBuildingOfficeMap>(GetGameBase()->buildingTileMap);
  return office ? office->map : nullptr;
}

int32_t TScreenInGame::GameMoney() {
  return GetGameBase()->money;
}
int32_t TScreenInGame::GameCursorState() {
  return GetGameBase()->cursorState;
}

// Gives an empty string while no production is running.
std::string TScreenInGame::GameCurrentProductionName() {
  auto production = GetGameBase()->currentProduction;
  return production ? production->name : "";
}

int32_t TScreenInGame::GameEmployeesCount() {
  return static_cast<int32_t>(GetGameBase()->employees.size());
}

int32_t TScreenInGame::GameApplicantsCount() {
  // Not counted here: the number is the one RefreshApplicantsList stored at its last run.
  return GetGameBase()->applicantsCount;
}
int32_t TScreenInGame::GameReputation() {
  return GetGameBase()->reputation;
}

// A person hired from the datasheet works on the running project like the starting staff;
// otherwise a new hire would sit at a desk and never make a point.
int TScreenInGame::GameAddEmployee(const std::shared_ptr<TPerson>& person) {
  const TGamePtr game = GetGameBase();
  // A person the game did not take gets no production, and the caller receives 0.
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
  // The map item knows its device only by GUID, so the device is looked up in the game. Without an
  // item or a matching device nothing is sold and the result is 0.
  auto device = item ? GetGameBase()->GetProductionDevice(item->productionDeviceGUID) : nullptr;
  return device ? GetGameBase()->SellDevice(device) : 0;
}

int32_t TScreenInGame::GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& item) {
  auto device = item ? GetGameBase()->GetProductionDevice(item->productionDeviceGUID) : nullptr;
  // Zero stands for no device, which works because the sheet treats only types above 0 as
  // something to sell.
  return device ? device->deviceTypeID : 0;
}

/*
 * Keeps the employee and applicant lists, their buttons and two datasheets in step with one
 * selected person. A refresh rebuilds a list from the game's persons and selects the remembered
 * one again; the list's selection event then leads to SelectPersonOfEntry, which sets that side's
 * selection and selectedPerson and clears the other side. UpdateDatasheets hands the selection to
 * the sheets before RenderBlocks draws them. Hiring and firing move the selection to the other
 * side before calling the game, and the employee events rebuild both lists. Widgets must be
 * created before listening, opening or refreshing.
 */
#include "game/screens.ingame.personlists.h"

#include "game/common.misc.helper.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/screens.ingame.widgets.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"

// Listen refers to these handlers by name, so a renamed handler needs the same string in both
// places.
QUORM_REGISTER_CLASS_WITH(TInGamePersonLists, [](TTypeInfo& t) {
  t.Method("OnClickPersonDatasheetFire", &TInGamePersonLists::OnClickPersonDatasheetFire);
  t.Method("OnClickPersonDatasheetHire", &TInGamePersonLists::OnClickPersonDatasheetHire);
  t.Method("OnClickPersonDatasheetWorkShift", &TInGamePersonLists::OnClickPersonDatasheetWorkShift);
  t.Method("onRemoveEmployee", &TInGamePersonLists::onRemoveEmployee);
  t.Method("onAddEmployee", &TInGamePersonLists::onAddEmployee);
  t.Method("onAddPerson", &TInGamePersonLists::onAddPerson);
  t.Method("OnSelectEmployeeListEntry", &TInGamePersonLists::OnSelectEmployeeListEntry);
  t.Method("OnSelectApplicantListEntry", &TInGamePersonLists::OnSelectApplicantListEntry);
  t.Method("OnClickApplicationsButton", &TInGamePersonLists::OnClickApplicationsButton);
  t.Method("OnClickEmployeesButton", &TInGamePersonLists::OnClickEmployeesButton);
})

namespace {

// The datasheets stand in the middle of the picture, below the HUD.
constexpr int32_t kDatasheetY = 100;

// Update and Render both take x from here, so a sheet reacts to the mouse where it is drawn. A
// width of 1280 gives (1280 - 360) / 2 = 460.
int32_t DatasheetX() {
  return (TInGameWidgets::DesignedWidth() - 360) / 2;
}

// Gives null for a missing event, missing data or an object that is not a person, so callers need
// a single check.
std::shared_ptr<TPerson> PersonFrom(const TEventPtr& event, const std::string& key) {
  if (!event || !event->GetData()) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<TPerson>(event->GetData()->Get(key));
}

}  // namespace

TInGamePersonLists::TInGamePersonLists(std::weak_ptr<TInGameGameAccess> game)
    : _game(std::move(game)) {}

// The two sides are guarded separately, so a repeated call makes just what is not there yet.
void TInGamePersonLists::CreateWidgets() {
  const auto width = static_cast<float>(TInGameWidgets::DesignedWidth());
  constexpr float kListWidth = 170;
  if (!employeesList) {
    // With a width of 1280 the list starts at 1280 - 170 - 10 = 1100 and ends 10 px before the
    // right edge.
    employeesList = TInGameWidgets::CreateList(width - kListWidth - 10, 40, kListWidth, 238);
    employeesButton =
        TInGameWidgets::CreateButton(width - 180, 5, 120, 25, GetLocale("EMPLOYEES"), "");
    // Taken out of the GUI manager because UpdateButtons and RenderButtons update and draw the
    // button by hand; the member pointer keeps it alive.
    GUIManager->Remove(employeesButton);
    employeesList->shownName = "employees";
  }
  if (!applicantsList) {
    // With a width of 1280 the list starts at 1280 - 340 - 30 = 910 and ends at 1080, 20 px left
    // of the employees list.
    applicantsList = TInGameWidgets::CreateList(width - 2 * kListWidth - 30, 40, kListWidth, 238);
    applicantsButton =
        TInGameWidgets::CreateButton(width - 370, 5, 120, 25, GetLocale("APPLICANTS"), "");
    GUIManager->Remove(applicantsButton);
    applicantsList->shownName = "applicants";
  }
}

// An old sheet is destroyed before its pointer is replaced, as it can no longer be reached from
// here afterwards. On the first run there is none to destroy.
void TInGamePersonLists::RenewDatasheets() {
  if (datasheetApplicant) {
    datasheetApplicant->Destroy();
  }
  if (datasheetEmployee) {
    datasheetEmployee->Destroy();
  }
  // The new sheets get their person at the next UpdateDatasheets.
  datasheetApplicant = std::make_shared<TPersonDatasheet>();
  datasheetEmployee = std::make_shared<TPersonDatasheet>();
}

// Needs this object to be held by a shared pointer, and the lists and buttons to exist, since they
// are passed as senders.
void TInGamePersonLists::Listen(std::vector<TLinkPtr>& links) {
  const TObjectPtr self = shared_from_this();
  const auto listen = [&](const std::string& trigger, const std::string& method,
                          const TObjectPtr& sender) {
    TInGameWidgets::Listen(links, trigger, self, method, sender);
  };
  listen("game.onRemoveEmployee", "onRemoveEmployee", nullptr);
  listen("game.onAddEmployee", "onAddEmployee", nullptr);
  listen("game.onAddPerson", "onAddPerson", nullptr);
  // Both lists use the same trigger, so the sender is what separates the employee handler from the
  // applicant handler. The two button clicks below work the same way.
  listen("GUISelectList.onSelectEntry", "OnSelectEmployeeListEntry", employeesList);
  listen("GUISelectList.onSelectEntry", "OnSelectApplicantListEntry", applicantsList);
  listen("guiobject.onClick", "OnClickApplicationsButton", applicantsButton);
  listen("guiobject.onClick", "OnClickEmployeesButton", employeesButton);
  // No sender is named for the sheets, so these links do not depend on the sheet objects that
  // RenewDatasheets replaces.
  listen("persondatasheet.onClickFire", "OnClickPersonDatasheetFire", nullptr);
  listen("persondatasheet.onClickHire", "OnClickPersonDatasheetHire", nullptr);
  listen("persondatasheet.onClickWorkShift", "OnClickPersonDatasheetWorkShift", nullptr);
}

void TInGamePersonLists::RemoveWidgets() {
  TInGameWidgets::Remove(employeesList);
  TInGameWidgets::Remove(applicantsList);
  TInGameWidgets::Remove(employeesButton);
  TInGameWidgets::Remove(applicantsButton);
}

// Captions are brought up to date before the buttons update. When the game access is gone the
// counts show as 0.
void TInGamePersonLists::UpdateButtons() {
  const auto game = _game.lock();
  if (employeesButton) {
    RefreshCountCaption(employeesButton, "EMPLOYEES", game ? game->GameEmployeesCount() : 0,
                        _employeesCaption);
    employeesButton->Update();
  }
  if (applicantsButton) {
    RefreshCountCaption(applicantsButton, "APPLICANTS", game ? game->GameApplicantsCount() : 0,
                        _applicantsCaption);
    applicantsButton->Update();
  }
}

// The source records what the caption was last built from, and the caption is set again only when
// part of that differs. The text version catches changed texts while the count stays the same; the
// button is compared so that a newly made one gets its caption even with an equal count.
void TInGamePersonLists::RefreshCountCaption(const std::shared_ptr<TGUIButton>& button,
                                             const char* key, int32_t count,
                                             TCaptionSource& source) {
  if (source.button.lock() == button && source.count == count &&
      source.version == TLocalization::textsVersion) {
    return;
  }
  button->SetCaption(GetLocaleUCFirst(key) + "(" + std::to_string(count) + ")");
  source = {button, count, TLocalization::textsVersion};
}

void TInGamePersonLists::UpdateDatasheets() {
  // The click is used up only when a person is selected; otherwise it stays available to whoever
  // else asks for a right click in this update.
  if (MOUSEMANAGER->isClicked(2) && selectedPerson) {
    MOUSEMANAGER->ResetKey(2);
    // The three go together: the sheets are drawn by the side's own pointer, so clearing
    // selectedPerson alone would leave one open.
    selectedPerson = nullptr;
    selectedEmployee = nullptr;
    selectedApplicant = nullptr;
  }
  if (datasheetApplicant) {
    // Handed over even when null, so that the sheet does not hold on to a person who is no longer
    // selected.
    datasheetApplicant->person = selectedApplicant;
    if (selectedApplicant) {
      datasheetApplicant->Update(DatasheetX(), kDatasheetY);
    }
  }
  if (datasheetEmployee) {
    datasheetEmployee->person = selectedPerson;
    if (selectedEmployee) {
      datasheetEmployee->Update(DatasheetX(), kDatasheetY);
    }
  }
}

// A missing skin leaves out the boxes around the lists, while the datasheets are still asked to
// render.
void TInGamePersonLists::RenderBlocks(const TDatasheetSkinPtr& skin) {
  if (skin) {
    // The boxes reach 25 px above and below their list, the header strip above it.
    const float left = skin->GetContentPadding()->GetLeft();
    const float right = skin->GetContentPadding()->GetRight();
    const auto drawBlock = [&](const TGUISelectListPtr& list) {
      // For a list at y 40 and 238 high, the header strip spans 15 to 35, the body 35 to 283 and
      // the border 7 to 295. The border comes last and is widened by the skin's padding on both
      // sides.
      const int x = SaturateToInt(list->GetScreenX());
      const int y = SaturateToInt(list->GetScreenY());
      const int w = SaturateToInt(list->GetScreenWidth());
      const int h = SaturateToInt(list->GetScreenHeight());
      skin->RenderContent(x, y - 25, w, 20, "1_top");
      skin->RenderContent(x, y - 5, w, h + 10, "2");
      skin->RenderBorder(SaturateToInt(static_cast<float>(x) - left), y - 33,
                         SaturateToInt(static_cast<float>(w) + left + right), h + 50);
    };
    if (openedEmployeesBlock && employeesList) {
      drawBlock(employeesList);
    }
    if (openedApplicantsBlock && applicantsList) {
      drawBlock(applicantsList);
    }
  }
  // Decided by the side's pointer, not by selectedPerson. Selecting on one side clears the other,
  // which keeps the two sheets from being drawn over each other in the same place.
  if (selectedApplicant && datasheetApplicant) {
    datasheetApplicant->Render(DatasheetX(), kDatasheetY);
  }
  if (selectedEmployee && datasheetEmployee) {
    datasheetEmployee->Render(DatasheetX(), kDatasheetY);
  }
}

void TInGamePersonLists::RenderButtons() {
  if (employeesButton) {
    employeesButton->Draw();
  }
  if (applicantsButton) {
    applicantsButton->Draw();
  }
}

// Opening only shows the list; its entries come from RefreshApplicantsList.
int TInGamePersonLists::OpenApplicantsBlock() {
  openedApplicantsBlock = 1;
  applicantsList->Show();
  return 0;
}

int TInGamePersonLists::OpenEmployeesBlock() {
  openedEmployeesBlock = 1;
  employeesList->Show();
  Print("open");
  return 0;
}

int TInGamePersonLists::CloseApplicantsBlock() {
  openedApplicantsBlock = 0;
  applicantsList->Hide();
  applicantsList->DeselectEntry();
  // Compared before selectedApplicant is cleared, as the test would otherwise run against null. If
  // an employee is selected, the two differ and selectedPerson survives the closing of the
  // applicants.
  if (selectedPerson == selectedApplicant) {
    selectedPerson = nullptr;
  }
  selectedApplicant = nullptr;
  return 0;
}

int TInGamePersonLists::CloseEmployeesBlock() {
  openedEmployeesBlock = 0;
  employeesList->Hide();
  employeesList->DeselectEntry();
  // The same order as for the applicants: an applicant's selection outlives the closing of the
  // employees list.
  if (selectedPerson == selectedEmployee) {
    selectedPerson = nullptr;
  }
  selectedEmployee = nullptr;
  return 0;
}

// Both person lists are rebuilt the same way; they differ in whom they list, the data key of
// the person and which selection they keep.
void TInGamePersonLists::RefreshPersonList(const TGUISelectListPtr& list,
                                           const std::vector<std::shared_ptr<TPerson>>& persons,
                                           const std::string& key,
                                           std::shared_ptr<TPerson>& selection) {
  list->EmptyList();
  list->DeselectEntry();
  // Automatic sorting is off, so the entries keep the order of the given persons.
  list->setListOption(GUILIST_OPTION_AUTOSORT, 0);
  const auto entryWidth = static_cast<float>(SaturateToInt(list->GetContentScreenWidth()));
  TGUIListItemPtr remembered;
  // The persons must not be null; both callers filter them. That also means an empty selection
  // matches no entry.
  for (const auto& person : persons) {
    auto entry = TInGameWidgets::CreateEntry(entryWidth, person->GetFullName(),
                                             &DrawEmployeeStationListEntryContent);
    // The key has to be one that the selection handler of this list and the entry drawer read
    // back: "employee" or "person".
    entry->data->Add(key, person);
    list->AddItem(entry);
    if (person == selection) {
      // Should a person be listed twice, the later entry is the one selected.
      remembered = entry;
    }
  }
  list->RecalculateElements();
  list->Resize(-1, -1);
  if (remembered) {
    // Selecting fires the list's selection event, whose handler sets the selection again.
    list->SelectEntry(remembered);
  } else {
    // The selection is a reference to the member of this side, so a person who left the list is
    // dropped there as well.
    selection = nullptr;
  }
}

int TInGamePersonLists::RefreshApplicantsList() {
  const TGamePtr game = GetGameBase();
  std::vector<std::shared_ptr<TPerson>> applicants;
  for (const auto& person : game->persons) {
    if (person && person->IsHired() == 0) {
      applicants.push_back(person);
    }
  }
  // Counts the filtered persons, not the whole vector: five persons of whom two are hired give 3.
  game->applicantsCount = static_cast<int32_t>(applicants.size());
  RefreshPersonList(applicantsList, applicants, "person", selectedApplicant);
  return 0;
}

// Takes the game's employees as they are, without asking IsHired; null entries are left out.
int TInGamePersonLists::RefreshEmployeesList() {
  std::vector<std::shared_ptr<TPerson>> employees;
  for (const auto& person : GetGameBase()->employees) {
    if (person) {
      employees.push_back(person);
    }
  }
  RefreshPersonList(employeesList, employees, "employee", selectedEmployee);
  return 0;
}

// Both lists are rebuilt because a person who stops being an employee may turn up among the
// applicants.
int TInGamePersonLists::onRemoveEmployee(const TEventPtr& /*event*/) {
  RefreshEmployeesList();
  RefreshApplicantsList();
  return 0;
}

// The reverse move: a new employee has to leave the applicants list as well.
int TInGamePersonLists::onAddEmployee(const TEventPtr& /*event*/) {
  RefreshEmployeesList();
  RefreshApplicantsList();
  return 0;
}

int TInGamePersonLists::onAddPerson(const TEventPtr& event) {
  // Only a person the office's reputation already reaches is a new applicant.
  auto person = PersonFrom(event, "person");
  const auto game = _game.lock();
  // The comparison is strict: a minimum of 10 does not refresh the list at a reputation of 10, but
  // does at 11. Without a person or the game access nothing happens.
  if (person && game && person->reputationMinimum < game->GameReputation()) {
    RefreshApplicantsList();
  }
  return 0;
}

// The person of the list entry just selected becomes the selection of its side; the other list
// loses its selection.
int TInGamePersonLists::SelectPersonOfEntry(const TEventPtr& event, const std::string& key,
                                            const TGUISelectListPtr& otherList,
                                            std::shared_ptr<TPerson>& otherSelection,
                                            std::shared_ptr<TPerson>& selection) {
  // Without a selected entry the current selection stays as it is and the result is 0.
  const TGUISelectListItemPtr entry = TInGameWidgets::SelectedEntryOf(event);
  if (!entry) {
    return 0;
  }
  otherList->DeselectEntry();
  otherSelection = nullptr;
  // Null when the entry holds no person under the key; selectedPerson then becomes null too.
  selection = std::dynamic_pointer_cast<TPerson>(entry->data->Get(key));
  selectedPerson = selection;
  return 1;
}

// Key, other list and the two references decide the side: the selection to clear is passed before
// the one to set.
int TInGamePersonLists::OnSelectEmployeeListEntry(const TEventPtr& event) {
  return SelectPersonOfEntry(event, "employee", applicantsList, selectedApplicant,
                             selectedEmployee);
}

int TInGamePersonLists::OnSelectApplicantListEntry(const TEventPtr& event) {
  return SelectPersonOfEntry(event, "person", employeesList, selectedEmployee, selectedApplicant);
}

int TInGamePersonLists::OnClickPersonDatasheetHire(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  const auto game = _game.lock();
  if (!person || !game) {
    return 0;
  }
  // The selection moves first, because a refresh keeps only a person its list contains. If the
  // employee event is handled during the call below, the employees refresh finds the person in
  // selectedEmployee and selects the new entry, so the sheet stays open across the hire. A person
  // who is not the selected applicant leaves the selection alone.
  if (person == selectedApplicant) {
    selectedApplicant = nullptr;
    selectedEmployee = person;
  }
  return game->GameAddEmployee(person) != 0 ? 1 : 0;
}

int TInGamePersonLists::OnClickPersonDatasheetFire(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  const auto game = _game.lock();
  if (!person || !game) {
    return 0;
  }
  // The counterpart of hiring: the person becomes the selected applicant before the game is
  // called, so that the applicants refresh can select the new entry.
  if (person == selectedEmployee) {
    selectedEmployee = nullptr;
    selectedApplicant = person;
  }
  // The second argument sets the fire flag; the result is reduced to 1 or 0.
  return game->GameRemoveEmployee(person, 1) != 0 ? 1 : 0;
}

int TInGamePersonLists::OnClickPersonDatasheetWorkShift(const TEventPtr& event) {
  auto person = PersonFrom(event, "person");
  if (!person) {
    return 0;
  }
  // The event and its data need no further check, since PersonFrom found a person in them. A
  // missing shift reads as -1 and leaves the person's shift unchanged.
  const int shift = event->GetData()->GetInt("shift", -1);
  if (shift != -1) {
    person->SetWorkShift(shift);
  }
  return 0;
}

// Opens the block and never closes it: a click while it is open just shows the list again.
int TInGamePersonLists::OnClickApplicationsButton(const TEventPtr& /*event*/) {
  OpenApplicantsBlock();
  return 0;
}

int TInGamePersonLists::OnClickEmployeesButton(const TEventPtr& /*event*/) {
  OpenEmployeesBlock();
  return 0;
}

// Serves both lists, which is why it tries the key "employee" and then "person". A widget that is
// no list entry, or an entry without a person, draws nothing.
int TInGamePersonLists::DrawEmployeeStationListEntryContent(TGUIobject& widget) {
  auto* entry = dynamic_cast<TGUISelectListItem*>(&widget);
  if (!entry) {
    return 0;
  }
  auto person = std::dynamic_pointer_cast<TPerson>(entry->data->Get("employee"));
  if (!person) {
    person = std::dynamic_pointer_cast<TPerson>(entry->data->Get("person"));
  }
  if (!person) {
    return 0;
  }
  const float sx = entry->GetScreenX();
  const float sy = entry->GetScreenY();
  const float sw = entry->GetScreenWidth();
  const float sh = entry->GetScreenHeight();
  const TRememberedColor remembered;
  if (auto avatar = std::dynamic_pointer_cast<TSprite>(person->GetAvatarSmall())) {
    TInGameWidgets::DrawShade(remembered, 120, 0.5f, sx + 2, sy + 2, 30, 30);
    avatar->Draw(sx, sy + 2, -1, nullptr, 1.0f);
  } else {
    // Without a small avatar a plain 30 by 30 box fills the place, so the text beside it does not
    // shift.
    DrawRect(sx + 2, sy + 2, 30, 30);
  }
  // The text starts right of the picture and stops 2 px before the edge: an entry 170 wide gives
  // 134 px of text, from 34 to 168.
  TInGameWidgets::DrawEntryText(12, 1, person->GetFullName(), sx + 34, sy + 2, sw - 36, 20,
                                TInGameWidgets::itemEntryHeaderColor);
  // Applicants get no working hours. For an employee the hours are always written, and just their
  // colour tells whether the person is despawned.
  if (person->IsHired() != 0) {
    const bool away = person->actionState == TPersonActionStates::DESPAWNED;
    TInGameWidgets::DrawEntryText(
        11, 0,
        "working: " + std::to_string(person->workStartHour) + " - " +
            std::to_string(person->workEndHour),
        sx + 34, sy + 14, sw - 36, sh - 2,
        away ? TInGameWidgets::itemEntrySubColor : TInGameWidgets::itemEntrySubColor2);
  }
  TInGameWidgets::DrawShade(remembered, 100, 0.3f, sx + 2, sy + 33, sw - 4, 1);
  return 0;
}

#pragma once
// TInGamePersonLists: the two person blocks of the in-game screen, applicants and employees:
// the HUD button that opens each block with the count in its caption, the list of the block, and
// the datasheet of the person chosen in a list with its hire, dismiss and work shift buttons,
// whose clicks become the game's hires, dismissals and shifts. At most one person is chosen at a
// time. The in-game screen owns the part, makes its widgets on its first entry and renews the
// datasheets, the list contents and the listeners on every entry. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/common.misc.datasheet.h"
#include "game/game.person.datasheet.h"
#include "game/game.person.h"
#include "game/screens.ingame.gameaccess.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.event.h"

class TInGamePersonLists : public TObject {
  QUORM_CLASS(TInGamePersonLists, TObject)

 public:
  // Kept out of the GUI manager: the part updates and draws them itself.
  std::shared_ptr<TGUIButton> employeesButton;
  std::shared_ptr<TGUIButton> applicantsButton;
  std::shared_ptr<TGUISelectList> employeesList;
  std::shared_ptr<TGUISelectList> applicantsList;
  std::shared_ptr<TPerson> selectedApplicant;
  std::shared_ptr<TPerson> selectedEmployee;
  // The person chosen last in either list; while set the map is not hovered.
  std::shared_ptr<TPerson> selectedPerson;
  std::shared_ptr<TPersonDatasheet> datasheetApplicant;
  std::shared_ptr<TPersonDatasheet> datasheetEmployee;
  int32_t openedEmployeesBlock = 0;
  int32_t openedApplicantsBlock = 0;

  explicit TInGamePersonLists(std::weak_ptr<TInGameGameAccess> game = {});

  // The buttons and lists, once; the lists hidden.
  void CreateWidgets();
  // New datasheets; the old ones stop listening first.
  void RenewDatasheets();
  // Registers the part's listeners, appending their links.
  void Listen(std::vector<TLinkPtr>& links);
  // Takes the widgets out of the GUI and drops them.
  void RemoveWidgets();

  // The buttons' captions from the counts, then the buttons' own update (their clicks).
  void UpdateButtons();
  // A right click drops the chosen person; the datasheet of the chosen side follows it.
  void UpdateDatasheets();
  // The boxes of the open blocks (none without a skin) and the datasheet of the chosen side.
  void RenderBlocks(const TDatasheetSkinPtr& skin);
  void RenderButtons();

  int OpenApplicantsBlock();
  // Closing a block drops its list's selection.
  int CloseApplicantsBlock();
  int OpenEmployeesBlock();
  int CloseEmployeesBlock();
  // Rebuilt from the game's persons, keeping the chosen person's entry selected while listed;
  // the applicants list also sets the game's applicants count.
  int RefreshApplicantsList();
  int RefreshEmployeesList();
  // Draws a person's entry in either list, called by the GUI.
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
  virtual int OnClickApplicationsButton(const TEventPtr& event);
  virtual int OnClickEmployeesButton(const TEventPtr& event);

 private:
  // What a button's caption was last made from: it is made again only when the count, the
  // language or the button changes, so a long translated text costs nothing per update.
  struct TCaptionSource {
    std::weak_ptr<TGUIButton> button;
    int32_t count = -1;
    int version = -1;
  };
  static void RefreshCountCaption(const std::shared_ptr<TGUIButton>& button, const char* key,
                                  int32_t count, TCaptionSource& source);
  // Rebuilds a person list from the persons, each entry holding its person under the key; keeps
  // the selection when its person is still listed, else clears it.
  static void RefreshPersonList(const std::shared_ptr<TGUISelectList>& list,
                                const std::vector<std::shared_ptr<TPerson>>& persons,
                                const std::string& key, std::shared_ptr<TPerson>& selection);
  int SelectPersonOfEntry(const TEventPtr& event, const std::string& key,
                          const std::shared_ptr<TGUISelectList>& otherList,
                          std::shared_ptr<TPerson>& otherSelection,
                          std::shared_ptr<TPerson>& selection);

  std::weak_ptr<TInGameGameAccess> _game;
  TCaptionSource _employeesCaption;
  TCaptionSource _applicantsCaption;
};

using TInGamePersonListsPtr = std::shared_ptr<TInGamePersonLists>;

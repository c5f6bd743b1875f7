#pragma once
// The info sheet of one person (an applicant or an employee) on the in-game screen: name,
// avatar, dates, wage, hours, assignments, skills and energy, with buttons to hire or fire the
// person and to choose a work shift. The in-game screen owns two sheets and writes the person to
// show into `person` on every update pass; a sheet without a person does nothing. Clicks become
// "persondatasheet.onClickHire", "persondatasheet.onClickFire" (data "person") and
// "persondatasheet.onClickWorkShift" ("person", "shift" 1 to 4), sent by the sheet; the screen
// acts on them. The buttons are kept out of the GUI manager: the sheet updates and draws them.
// Drawn through the one datasheet skin. Main thread only.

#include <memory>
#include <vector>

#include "game/game.person.h"
#include "platform/platform.object.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.event.h"

class TPersonDatasheet;
using TPersonDatasheetPtr = std::shared_ptr<TPersonDatasheet>;

class TPersonDatasheet : public TObject {
  QUORM_CLASS(TPersonDatasheet, TObject)
 public:
  std::shared_ptr<TPerson> person;  // null: the sheet is inactive
  TGUIButtonPtr buttonHire;         // shown while the person is not hired
  TGUIButtonPtr buttonFire;         // shown while the person is hired
  // Index i stands for work shift i + 1.
  std::vector<TGUIButtonPtr> buttonShifts;
  // Hire, fire, shift 1 to 4.
  std::vector<TLinkPtr> _eventListeners;

  // The caption colour the sheet's buttons are made with.
  static TColorPtr buttonCaptionColor;

  TPersonDatasheet();
  ~TPersonDatasheet() override;
  TPersonDatasheet(const TPersonDatasheet&) = delete;
  TPersonDatasheet& operator=(const TPersonDatasheet&) = delete;

  // Stops listening, releases the person and takes the buttons out of the GUI manager; the
  // sheet fires no events afterwards. Returns 0.
  virtual int Destroy();
  // Turns a click of one of the sheet's buttons into the sheet's own event. Returns 0.
  virtual int OnClickButton(const TEventPtr& event);
  // The 360 pixel wide sheet with its top-left corner at (x, y). Returns 0.
  virtual int Render(int x, int y);
  // Places, configures and updates the buttons (clicks are detected here). Returns 0.
  virtual int Update(int x, int y);
  virtual int RepositionGUIElements(int x, int y);
};

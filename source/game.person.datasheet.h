#pragma once
// The info sheet of one person (an applicant or an employee) on the in-game screen: name,
// avatar, dates, wage, hours, assignments, skills and energy. The in-game screen owns two sheets
// and writes the person to show into `person` on every update pass; a sheet without a person does
// nothing. Drawn through the one datasheet skin. Main thread only.

#include <memory>

#include "game.person.h"
#include "platform/platform.object.h"
#include "quorm/base.util.color.h"

class TPersonDatasheet;
using TPersonDatasheetPtr = std::shared_ptr<TPersonDatasheet>;

class TPersonDatasheet : public TObject {
  QUORM_CLASS(TPersonDatasheet, TObject)
 public:
  std::shared_ptr<TPerson> person;  // null: the sheet is inactive

  // The caption colour the sheet's buttons are made with.
  static TColorPtr buttonCaptionColor;

  TPersonDatasheet() = default;
  ~TPersonDatasheet() override;
  TPersonDatasheet(const TPersonDatasheet&) = delete;
  TPersonDatasheet& operator=(const TPersonDatasheet&) = delete;

  // Releases the person. Returns 0.
  virtual int Destroy();
  // The 360 pixel wide sheet with its top-left corner at (x, y). Returns 0.
  virtual int Render(int x, int y);
};

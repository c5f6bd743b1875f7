/*
 * Draws the detail sheet of one person and turns clicks on its buttons into events that carry the
 * person, leaving the hiring, firing or shift change to the listeners. The buttons live outside
 * the GUI manager, so the sheet itself passes Update and Draw on to them. Update and Render both
 * take the sheet's corner, place the buttons from it and do nothing while no person is set. The
 * hire and fire buttons share one spot, and the person's hired state decides which of them is
 * updated and drawn.
 */
#include "game/game.person.datasheet.h"

#include <algorithm>
#include <string>

#include "game/common.misc.datasheet.h"
#include "game/common.misc.helper.h"
#include "game/game.gameconstants.h"
#include "game/game.production.h"
#include "game/game.productiondevices.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.tooltip.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.stringhelper.h"
#include "quorm/base.util.vector.h"

QUORM_REGISTER_CLASS(TPersonDatasheet)

TColorPtr TPersonDatasheet::buttonCaptionColor = TColor::CreateGrey(50, 1.0f);

namespace {

constexpr int kSheetWidth = 360;
const std::string kNone = "-/-";

// Labels are styled single lines; values and the other texts are blocks that cut what does not
// fit.
void DrawLabel(const TBitmapFontPtr& font, const std::string& text, float x, float y,
               const TColorPtr& color) {
  // A missing font skips the text, so the rest of the sheet is still drawn.
  if (font) {
    font->drawStyled(text, x, y, color, TBitmapFont::STYLE_NONE, true, 0.5f);
  }
}

void DrawText(const TBitmapFontPtr& font, const std::string& text, float x, float y, float w,
              float h, const TVec2DPtr& alignment, const TColorPtr& color, bool centerSingleLine) {
  if (font) {
    font->drawBlock(text, x, y, w, h, alignment, color, TBitmapFont::STYLE_NONE, true, 1.0f, true,
                    centerSingleLine, -1);
  }
}

TVec2DPtr V(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

// A sheet button, kept out of the GUI manager, with a tooltip below it.
TGUIButtonPtr MakeButton(int w, const std::string& caption, const std::string& tooltipTitle,
                         const std::string& tooltipText) {
  // The position given here does not last: RepositionGUIElements moves the button before it is
  // updated or drawn.
  auto button = std::make_shared<TGUIButton>()->Create(V(610, 15), V(static_cast<float>(w), 28), "",
                                                       "INGAME");
  button->spriteName = "gfx_gui_button.datasheet";
  auto tooltip = std::make_shared<TGUITooltipBase>();
  tooltip->Initialize(GetLocaleUCFirst(tooltipTitle), GetLocaleUCFirst(tooltipText),
                      std::make_shared<TRectangle>()->Init(0, 0, -1, -1));
  tooltip->_minContentDim = V(120, -1);
  tooltip->_maxContentDim = V(150, -1);
  tooltip->SetOrientationPreset("BOTTOM", 2);
  button->SetTooltip(tooltip, 1);
  button->SetCaption(caption, TPersonDatasheet::buttonCaptionColor);
  GUIManager->Remove(button);
  return button;
}

}  // namespace

TPersonDatasheet::TPersonDatasheet() {
  // The caption stays empty until Update writes the daily wage into it.
  buttonHire = MakeButton(330, "", "JOB__HIRE", "JOB__CLICK_TO_HIRE_THIS_PERSON");
  buttonFire =
      MakeButton(330, GetLocaleUCFirst("FIRE"), "JOB__FIRE", "JOB__CLICK_TO_FIRE_THIS_PERSON");
  // The order is a rule: index i stands for shift i + 1, and both Update and OnClickButton count
  // on it.
  for (int i = 0; i < 4; ++i) {
    buttonShifts.push_back(MakeButton(75, GetLocaleUCFirst("JOB__SHIFT" + std::to_string(i + 1)),
                                      "JOB__ASSIGN_SHIFT", "JOB__CLICK_TO_ASSIGN_SHIFT"));
  }

  // The listeners call back into this sheet; Destroy (run by the destructor at the latest)
  // unregisters them before the sheet goes.
  EventManager->unregisterListenersByLinks(_eventListeners);
  _eventListeners.clear();
  std::vector<TGUIButtonPtr> buttons = {buttonHire, buttonFire};
  buttons.insert(buttons.end(), buttonShifts.begin(), buttonShifts.end());
  // The buttons share one handler, which tells them apart by the sender of the event.
  for (const TGUIButtonPtr& button : buttons) {
    _eventListeners.push_back(EventManager->registerListenerFunction(
        "guiobject.onClick", [this](const TEventPtr& event) { return OnClickButton(event); },
        button));
  }
}

TPersonDatasheet::~TPersonDatasheet() {
  Destroy();
  Print("Deleted TPersonDatasheet");
}

// Also runs from the destructor, so both managers are tested for null before use. The button
// objects are kept, but without a person Update and Render return at once.
int TPersonDatasheet::Destroy() {
  if (EventManager) {
    EventManager->unregisterListenersByLinks(_eventListeners);
  }
  _eventListeners.clear();
  person.reset();
  if (GUIManager) {
    if (buttonHire) {
      GUIManager->Remove(buttonHire);
    }
    if (buttonFire) {
      GUIManager->Remove(buttonFire);
    }
    for (const TGUIButtonPtr& button : buttonShifts) {
      GUIManager->Remove(button);
    }
  }
  return 0;
}

int TPersonDatasheet::OnClickButton(const TEventPtr& event) {
  // A sender that is not a button gives null here, and the event is ignored.
  const auto button = std::dynamic_pointer_cast<TGUIButton>(event->GetSender());
  if (!button) {
    return 0;
  }
  // Needs the sheet to be owned by a shared_ptr when a button is clicked; otherwise this call
  // throws.
  const TObjectPtr self = shared_from_this();
  auto data = std::make_shared<TData>();
  data->Add("person", person);
  if (button == buttonFire) {
    EventManager->triggerEvent(TEventSimple::Create("persondatasheet.onClickFire", data, self));
  } else if (button == buttonHire) {
    EventManager->triggerEvent(TEventSimple::Create("persondatasheet.onClickHire", data, self));
  } else {
    const auto found = std::find(buttonShifts.begin(), buttonShifts.end(), button);
    if (found != buttonShifts.end()) {
      // The position in the list becomes the shift number: the third button has index 2 and sends
      // 3.
      data->AddNumber("shift", static_cast<double>(found - buttonShifts.begin() + 1));
      EventManager->triggerEvent(
          TEventSimple::Create("persondatasheet.onClickWorkShift", data, self));
    }
  }
  return 0;
}

int TPersonDatasheet::Update(int x, int y) {
  if (!person) {
    return 0;
  }
  // The buttons are moved before their own updates below, so these work with the current place of
  // the sheet.
  RepositionGUIElements(x, y);
  const bool hired = person->IsHired() != 0;
  if (!hired) {
    // Calculated anew on each update, so the offer follows the skills. It is the amount SetHired
    // fixes when it is called without a wage.
    const std::string wage = std::to_string(person->CalculateWage()) + " " + GetLocale("CURRENCY");
    buttonHire->SetCaption(ReplaceAll(GetLocaleUCFirst("JOB__HIRE_FOR_X_A_DAY"), "%X%", wage));
  }
  for (int n = 1; n <= 4; ++n) {
    const TGUIButtonPtr& button = buttonShifts[static_cast<size_t>(n - 1)];
    const auto& unwanted = person->workShiftsUnwanted;
    // Tested before the unwanted list, because SetWorkShift accepts an unwanted shift when it is
    // asked for by number. Such a shift then still shows as the current one.
    if (hired && person->workShift == n) {
      // Always clickable, whatever an earlier person on this sheet left: choosing the current
      // shift again is harmless.
      button->spriteName = "gfx_gui_button.datasheet.positive";
      button->enable();
    } else if (std::find(unwanted.begin(), unwanted.end(), n) != unwanted.end()) {
      button->spriteName = "gfx_gui_button.datasheet.negative";
      button->disable();
    } else {
      // For an applicant the unwanted shifts stand out as well, but none of the four buttons can
      // be clicked.
      button->spriteName = "gfx_gui_button.datasheet";
      if (hired) {
        button->enable();
      } else {
        button->disable();
      }
    }
  }
  (hired ? buttonFire : buttonHire)->Update();
  for (const TGUIButtonPtr& button : buttonShifts) {
    button->Update();
  }
  return 0;
}

int TPersonDatasheet::RepositionGUIElements(int x, int y) {
  const auto fx = [](int v) { return static_cast<float>(v); };
  buttonHire->SetPosition(fx(x + 13), fx(y + 300));
  buttonFire->SetPosition(fx(x + 13), fx(y + 300));
  for (size_t i = 0; i < buttonShifts.size(); ++i) {
    // Buttons 75 wide at steps of 85 leave gaps of 10. The second starts at x + 98, and the fourth
    // ends at x + 343, inside the sheet's 360.
    buttonShifts[i]->SetPosition(fx(x + 13 + 85 * static_cast<int>(i)), fx(y + 260));
  }
  return 0;
}

int TPersonDatasheet::Render(int x, int y) {
  if (!person) {
    return 0;
  }
  const TDatasheetSkinPtr skin = GetDatasheetSkin("person");
  // Taken before the sheet changes colour or alpha. The picture frame scales its alpha from this
  // one, and Restore brings the state back near the end.
  const TRememberedColor remembered;

  const int contentW = skin->GetContentW(kSheetWidth);
  const int cx = x + skin->GetContentX(0);
  int cy = y + skin->GetContentY(0);
  const int barH = static_cast<int>(skin->GetBarSize(100, -1, "bar")->GetY());
  const int barBlockH = 2 * barH + 10;
  // The 290 is the sum of the fixed blocks below, 18 + 130 + 50 + 52 + 40. A change to one of
  // those heights has to be made here too, or the border no longer fits.
  const int sheetH =
      static_cast<int>(290.0f + static_cast<float>(barBlockH) + skin->contentPadding->GetTop() +
                       skin->contentPadding->GetBottom());
  const bool hired = person->IsHired() != 0;
  const auto fx = [](int v) { return static_cast<float>(v); };

  // Title.
  skin->RenderContent(cx, cy, contentW, 18, "1_top");
  DrawText(GetBitmapFont("default", 12), GetLocaleUCFirst("PERSON_DETAILS"), fx(cx + 5), fx(cy - 1),
           fx(contentW - 10), 18, ALIGN_LEFT_CENTER, skin->textColorNeutral, true);
  cy += 18;

  // Details.
  skin->RenderContent(cx, cy, contentW, 130, "1");
  // The text lines move row, while cy stays at the top of the block and can later advance by the
  // block's height.
  int row = cy;
  // Without a picture, or with an object that is not a sprite, the frame is left out as well; the
  // text does not depend on it.
  if (const auto avatar = std::dynamic_pointer_cast<TSprite>(person->GetAvatar())) {
    const int aw = avatar->GetWidth(true);
    const int ah = avatar->GetHeight(true);
    // Aligned to the right: the frame is 2 wider than the picture and ends 5 before the edge. With
    // a contentW of 340 and a picture 60 wide it runs from cx + 273 to cx + 335.
    const int ax = cx + contentW - 5 - aw - 2;
    const int ay = row + 2;
    // A thin dark frame around a white card behind the picture.
    SetAlpha(remembered.Alpha() * 0.5f);
    SetColor(0, 0, 0);
    DrawRect(fx(ax), fx(ay), fx(aw + 2), fx(ah - 1));
    SetColor(255, 255, 255);
    DrawRect(fx(ax + 1), fx(ay + 1), fx(aw), fx(ah - 3));
    // Only the frame and the card are drawn at half the alpha; the picture gets the full
    // remembered value again.
    SetAlpha(remembered.Alpha());
    avatar->Draw(fx(ax + 1), fx(ay + 1), -1, ALIGN_LEFT_TOP, 1.0f);
  }
  row += 4;
  DrawText(GetBitmapFont("default", 14, 1), person->GetFullName(), fx(cx + 5), fx(row),
           fx(contentW - 10), 20, ALIGN_LEFT_TOP, skin->textColorNeutral, true);
  row += 22;

  TWorldTime& worldTime = GetWorldTime();
  // An applicant shows "-/-" in each line but the birth date. The working hours are drawn at
  // construction, so they exist before hiring and have to be hidden on purpose.
  const std::string values[6][2] = {
      {"JOB__DOB", worldTime.GetFormattedDate(static_cast<double>(person->timeDOB), "d.m.y") +
                       " (age: " + std::to_string(person->GetAge()) + ")"},
      {"JOB__HIRED",
       hired ? worldTime.GetFormattedDate(static_cast<double>(person->GetTimeHired()), "d.m.y")
             : kNone},
      {"JOB__WAGE", hired ? std::to_string(person->GetWage()) + " " + GetLocale("CURRENCY") +
                                " / " + GetLocale("DAY")
                          : kNone},
      {"JOB__WORKING",
       hired ? std::to_string(person->workStartHour) + " - " + std::to_string(person->workEndHour)
             : kNone},
      {"DEVICE",
       hired && person->assignedProductionDevice ? person->assignedProductionDevice->name : kNone},
      {"PRODUCTION",
       hired && person->assignedProduction ? person->assignedProduction->name : kNone},
  };
  for (const auto& entry : values) {
    DrawLabel(skin->fontBold, GetLocaleUCFirst(entry[0]) + ":", fx(cx + 5), fx(row - 1),
              skin->textColorLabel);
    DrawText(skin->fontNormal, entry[1], fx(cx + 85), fx(row), fx(contentW - 10), 20,
             ALIGN_LEFT_TOP, skin->textColorLabel, false);
    // Six steps of 14 after the 26 used above bring row to 110 of the block's 130.
    row += 14;
  }

  // Skills: writing to animation in three rows of two, two and one.
  cy += 130;
  skin->RenderContent(cx, cy, contentW, 50, "1");
  int skillY = cy + 3;
  DrawLabel(skin->fontBold, GetLocaleUCFirst("JOB__SKILLS") + ":", fx(cx + 5), fx(skillY),
            skin->textColorLabel);
  for (int n = 1; n <= 5; ++n) {
    const int skill = TSkillTypes::GetAtIndex(n);
    // Even numbers go 150 further right, and the row moves down only after them, so skill 4 stands
    // at cx + 225 in the second row and 5 begins the third.
    const int sx = cx + 75 + (n % 2 == 0 ? 150 : 0);
    DrawLabel(skin->fontBold, GetLocale("SKILL_" + TSkillTypes::GetAsString(skill)) + ":", fx(sx),
              fx(skillY), skin->textColorLabel);
    DrawText(skin->fontNormal, std::to_string(person->GetSkillLevel(skill)), fx(sx + 80),
             fx(skillY), 20, 20, ALIGN_RIGHT_TOP, skin->textColorLabel, false);
    if (n % 2 == 0) {
      skillY += 15;
    }
  }

  // Energy.
  cy += 50;
  skin->RenderContent(cx, cy, contentW, barBlockH, "1");
  cy += 4;
  // The bar is given the fraction from 0 to 1, not the raw energy.
  skin->RenderBar(fx(cx + 5), fx(cy), 200, 12, person->GetEnergyPercentage(), -1, "bar");
  DrawText(skin->fontSemiBold, GetLocaleUCFirst("ENERGY"), fx(cx + 210), fx(cy), 85, 15, nullptr,
           skin->textColorLabel, false);
  cy += barH + 1 + 18;

  // Work shift; its buttons sit on this block.
  skin->RenderContent(cx, cy, contentW, 52, "1");
  DrawLabel(skin->fontBold, GetLocaleUCFirst("JOB__SHIFT") + ":", fx(cx + 5), fx(cy + 4),
            skin->textColorLabel);
  cy += 52;

  // The bottom block carries the hire or fire button on a slightly bluish ground.
  SetColor(235, 235, 245);
  skin->RenderContent(cx, cy, contentW, 40, "1_bottom");
  // Without this the border and the buttons would be drawn with the colour of the bottom block.
  remembered.Restore();

  skin->RenderBorder(x, y, kSheetWidth, sheetH);

  // Placed again here, so the buttons stay on the sheet even if it is rendered at another spot
  // than in the last Update. They are drawn last because they lie on top of the blocks.
  RepositionGUIElements(x, y);
  (hired ? buttonFire : buttonHire)->Draw();
  for (const TGUIButtonPtr& button : buttonShifts) {
    button->Draw();
  }
  return 0;
}

// The in-game screen's sheets (a building spot's device list with price and skills, a device with
// its sell price) and the content drawers of its list entries. Drawing only: nothing here changes
// the game.

#include <cstdint>
#include <string>

#include "common.misc.datasheet.h"
#include "common.misc.helper.h"
#include "game.game.h"
#include "game.gameconstants.h"
#include "game.productiondevices.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "screens.ingame.h"

namespace {

// Both sheets take their prices from here, so that buying and selling prices look the same.
std::string PriceText(int price) {
  return MathHelper::DottedValue(price, ".", ",", -1) + " " + GetLocale("CURRENCY");
}

// What the details area of a sheet lists.
struct TSheetDetails {
  std::string header;
  float headerDY = 0;  // header text offset from the frame's top
  // Label and value form the price line. RenderSheet adds the colon itself, so the label is given
  // without one.
  std::string label;
  std::string value;
  bool showSkills = false;  // false: "-/-" or nothing, see noSkillsText
  int skills = 0;           // skill flags
  int deviceType = 0;       // for the skill levels
  std::string noSkillsText;
};

// The frame both sheets share, around the sheet's list: a header strip, the list's body, a
// details area with a price line and the device's skills two to a line, and the border.
// Returns the frame's top-left corner and width for text drawn into the list area.
struct TSheetFrame {
  int x, y, w;
};

// Needs a skin and a list, which both callers check first. The parts stack down from the header
// strip, and the total height adds 40 to list and details: 20 for the strip and 20 for the border,
// which starts 8 px above the frame and ends 12 px below it.
TSheetFrame RenderSheet(const TDatasheetSkinPtr& skin, const TGUIobjectPtr& list,
                        const TSheetDetails& details) {
  // The frame is derived from the list, so it follows when the list moves or changes size. A list
  // at (100, 200) sized 180 by 150 gives x 98, y 175, w 184 and listH 155; the details then start
  // at 350, exactly where the list ends.
  const int x = SaturateToInt(list->GetScreenX() - 2);
  const int y = SaturateToInt(list->GetScreenY() - 25);
  const int w = SaturateToInt(list->GetScreenWidth() + 4);
  const int listH = SaturateToInt(list->GetScreenHeight() + 5);
  const int totalH = listH + 100 + 40;
  const auto fx = [](int v) { return static_cast<float>(v); };

  skin->RenderContent(x, y, w, 20, "1_top");
  if (auto font = GetBitmapFont("default", 12)) {
    font->drawBlock(details.header, fx(x + 5), fx(y) + details.headerDY, fx(w - 10), 20,
                    ALIGN_LEFT_CENTER, skin->textColorNeutral, TBitmapFont::STYLE_NONE, true, 1.0f,
                    true, true, -1);
  }
  skin->RenderContent(x, y + 20, w, listH, "2");
  skin->RenderContent(x, y + 20 + listH, w, 100, "1");

  // Labels and values use the skin's own fonts. A missing font drops just those texts, while the
  // layout goes on unchanged.
  const auto label = [&](const std::string& text, float lx, float ly) {
    if (skin->fontBold) {
      skin->fontBold->drawStyled(text, lx, ly, skin->textColorLabel, TBitmapFont::STYLE_NONE, true,
                                 0.5f);
    }
  };
  const auto value = [&](const std::string& text, float vx, float vy, float vw,
                         const TVec2DPtr& alignment) {
    if (skin->fontNormal) {
      skin->fontNormal->drawBlock(text, vx, vy, vw, 20, alignment, skin->textColorLabel,
                                  TBitmapFont::STYLE_NONE, true, 1.0f, true, false, -1);
    }
  };

  float line = fx(y + 20 + listH);
  label(details.label + ":", fx(x + 5), line);
  value(details.value, fx(x + 75), line, fx(w - 10), ALIGN_LEFT_TOP);
  line += 14;
  label(GetLocaleUCFirst("PRODUCTION_DEVICE__SKILLS") + ":", fx(x + 5), line);
  if (details.showSkills) {
    // Counts the skills shown, not the loop's index, so skipped skills leave no gaps. If only the
    // third and fifth are set, they become numbers 1 and 2 and share one line, at x + 75 and x +
    // 175.
    int count = 0;
    for (int index = 1; index <= 5; ++index) {
      const int skill = TSkillTypes::GetAtIndex(index);
      // The skills are bit flags, so one AND tells whether the device has this skill.
      if ((details.skills & skill) == 0) {
        continue;
      }
      ++count;
      const float column = fx(count % 2 == 1 ? x + 75 : x + 175);
      label(GetLocale("SKILL_" + TSkillTypes::GetAsString(skill)) + ":", column, line);
      // The level is aligned to the right in a block that ends 90 px after the column's start, 10
      // px before the next column begins.
      value(std::to_string(TProductionDevice::GetSkillLevelForDevice(skill, details.deviceType)),
            column + 70, line, 20, ALIGN_RIGHT_TOP);
      // The line moves on only after the right-hand column. A third skill therefore starts a new
      // line on the left.
      if (count % 2 == 0) {
        line += 15;
      }
    }
  } else if (!details.noSkillsText.empty()) {
    value(details.noSkillsText, fx(x + 75), line, fx(w - 10), ALIGN_LEFT_TOP);
  }

  const float left = skin->GetContentPadding()->GetLeft();
  const float right = skin->GetContentPadding()->GetRight();
  skin->RenderBorder(SaturateToInt(fx(x) - left), y - 8, SaturateToInt(fx(w) + left + right),
                     totalH);
  return {x, y, w};
}

// A grey square or line under an entry's content, at a share of the remembered alpha.
void DrawShade(const TRememberedColor& remembered, int grey, float share, float x, float y, float w,
               float h) {
  SetColor(grey, grey, grey);
  // The share scales the alpha in force when the entry began, so the shade fades together with its
  // entry: 0.8 at a share of 0.5 gives 0.4. Colour and alpha are restored afterwards, so callers
  // need not reset them.
  SetAlpha(remembered.Alpha() * share);
  DrawRect(x, y, w, h);
  remembered.Restore();
}

struct TPictureBox {
  float x, y, w, h;
};

// The largest box of the picture's shape, in whole pixels, that fits the square, centred in it.
TPictureBox FitInSquare(int width, int height, float x, float y, int side) {
  // Keeps a picture without a size from causing a division by zero below; the empty box then draws
  // no area.
  if (width <= 0 || height <= 0) {
    return {x, y, 0, 0};
  }
  // The longer side takes the full square and the other is scaled by the same ratio, so small
  // pictures are enlarged as well. Multiplying in 64 bits before dividing avoids overflow and an
  // early loss of the fraction. For 60 by 40 in a square of 30 this gives 30 by 20.
  const int w =
      width >= height ? side : SaturateToInt(static_cast<double>(int64_t{width} * side / height));
  const int h =
      width >= height ? SaturateToInt(static_cast<double>(int64_t{height} * side / width)) : side;
  // Half of the free space goes before the picture, rounded down to a whole pixel: 30 by 20 in a
  // square of 30 is moved down by 5.
  return {x + static_cast<float>((side - w) / 2), y + static_cast<float>((side - h) / 2),
          static_cast<float>(w), static_cast<float>(h)};
}

// Both entry drawers write through this helper. When the font is not available the text is left
// out and the rest of the entry still appears.
void DrawEntryText(int size, int style, const std::string& text, float x, float y, float w, float h,
                   const TColorPtr& color) {
  if (auto font = GetBitmapFont("default", size, style)) {
    font->drawBlock(text, x, y, w, h, ALIGN_LEFT_TOP, color, TBitmapFont::STYLE_NONE, true, 1.0f,
                    false, false, -1);
  }
}

}  // namespace

int TScreenInGame::RenderBuildingSpotSheet() {
  if (!skinHUD || !buildingSpotProductionDevicesList) {
    return 0;
  }
  // In this sheet only types above 0 count as chosen. Otherwise price and skills both read "-/-"
  // and the device tables are not asked, since showSkills also guards the level lookup in
  // RenderSheet.
  const int32_t type = selectedBuildingSpotProductionDeviceTypeID;
  TSheetDetails details;
  details.header = GetLocaleUCFirst("PRODUCTION_DEVICES");
  details.headerDY = -1;
  details.label = GetLocaleUCFirst("PRICE");
  details.value = type > 0 ? PriceText(TProductionDevice::GetPriceForDevice(type)) : "-/-";
  details.showSkills = type > 0;
  details.skills = type > 0 ? TProductionDevice::GetSkillsForDevice(type) : 0;
  details.deviceType = type;
  details.noSkillsText = "-/-";
  RenderSheet(skinHUD, buildingSpotProductionDevicesList, details);
  return 0;
}

// Takes its figures from the first source that exists: the selected item's device, then the type
// from the spot's list, then "-/-".
int TScreenInGame::RenderProductionDeviceSheet() {
  if (!skinHUD || !productionDeviceUpgradesList) {
    return 0;
  }
  std::shared_ptr<TProductionDevice> device;
  // The device is looked up by its GUID on every draw instead of being kept, so the sheet shows
  // its present values.
  if (selectedProductionDeviceItem) {
    device = GetGameBase()->GetProductionDevice(selectedProductionDeviceItem->productionDeviceGUID);
  }
  // Without a device the sheet falls back on the type last chosen in a spot's list.
  const int32_t type = selectedBuildingSpotProductionDeviceTypeID;
  TSheetDetails details;
  details.header = GetLocaleUCFirst("PRODUCTION_DEVICE_UPGRADES");
  details.label = GetLocaleUCFirst("SELL_PRICE");
  // A real device supplies its own sell price and usable skills; the branch after this one has
  // only the general figures of its type.
  if (device) {
    details.value = PriceText(device->GetSellPrice());
    details.showSkills = true;
    details.skills = device->useableSkills;
    details.deviceType = device->deviceTypeID;
  } else if (type > 0) {
    details.value = PriceText(TProductionDevice::GetSellPriceForDevice(type));
    details.showSkills = true;
    details.skills = TProductionDevice::GetSkillsForDevice(type);
    details.deviceType = type;
  } else {
    // Neither showSkills nor noSkillsText is set here, so the skills label stands without a value.
    details.value = "-/-";
  }
  const TSheetFrame frame = RenderSheet(skinHUD, productionDeviceUpgradesList, details);
  if (auto font = GetBitmapFont("default", 12)) {
    const auto fx = [](int v) { return static_cast<float>(v); };
    for (const auto& [text, dy] : {std::pair<const char*, int>{"SORRY DUDES...", 20},
                                   std::pair<const char*, int>{"NOT IMPLEMENTED YET", 35}}) {
      font->drawBlock(text, fx(frame.x + 5), fx(frame.y + dy), fx(frame.w - 10), 20,
                      ALIGN_LEFT_CENTER, skinHUD->textColorNeutral, TBitmapFont::STYLE_NONE, true,
                      1.0f, true, true, -1);
    }
  }
  return 0;
}

// Static, because the GUI calls it with the entry as its only argument: the device type comes from
// the entry's data and the position from its screen rectangle. A widget that is not a select list
// item is left undrawn.
int TScreenInGame::DrawBuildingSpotProductionDevicesListEntryContent(TGUIobject& widget) {
  auto* entry = dynamic_cast<TGUISelectListItem*>(&widget);
  if (!entry) {
    return 0;
  }
  // An entry without a type yields -1 and gets only its separating line.
  const int type = entry->data->GetInt("deviceTypeID", -1);
  const float sx = entry->GetScreenX();
  const float sy = entry->GetScreenY();
  const float sw = entry->GetScreenWidth();
  const float sh = entry->GetScreenHeight();
  // Captured before anything is drawn, since each shade takes its alpha from this and returns to
  // it.
  const TRememberedColor remembered;
  if (type >= 0) {
    DrawShade(remembered, 120, 0.5f, sx + 2, sy + 2, 30, 30);
    const std::string name = TProductionDeviceTypes::GetAsString(type);
    if (auto picture = GetSpriteFromRegistry("item_desk_" + name + "_list")) {
      // Whole and inside its own entry: the list cuts off whatever stands out of an entry, and
      // a picture rising into the entry above would be read as that entry's device.
      const TPictureBox box =
          FitInSquare(picture->GetWidth(true), picture->GetHeight(true), sx + 2, sy + 2, 30);
      picture->DrawArea(box.x, box.y, box.w, box.h);
    }
    // The text starts 2 px to the right of the 30 px square, and the width of sw - 36 makes it end
    // 2 px before the entry's right edge.
    DrawEntryText(12, 1, GetLocaleUCFirst("DEVICE_" + name), sx + 34, sy + 2, sw - 36, 20,
                  itemEntryHeaderColor);
    DrawEntryText(
        12, 0,
        "price: " +
            MathHelper::DottedValue(TProductionDevice::GetPriceForDevice(type), ".", ",", -1) +
            " " + GetLocale("CURRENCY"),
        sx + 34, sy + 14, sw - 36, sh - 2, itemEntrySubColor);
  }
  // The separator lies one pixel below the square, which ends at sy + 32.
  DrawShade(remembered, 100, 0.3f, sx + 2, sy + 33, sw - 4, 1);
  return 0;
}

int TScreenInGame::DrawEmployeeStationListEntryContent(TGUIobject& widget) {
  auto* entry = dynamic_cast<TGUISelectListItem*>(&widget);
  if (!entry) {
    return 0;
  }
  // Entries hold their person under one of two keys, so one drawer can serve employee and
  // applicant lists. "employee" is tried first, and an entry with neither is left blank.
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
  // The cast gives null both for a missing avatar and for one that is not a sprite. In either case
  // a plain square in the current colour fills the place, so the text keeps its position.
  if (auto avatar = std::dynamic_pointer_cast<TSprite>(person->GetAvatarSmall())) {
    DrawShade(remembered, 120, 0.5f, sx + 2, sy + 2, 30, 30);
    avatar->Draw(sx, sy + 2, -1, nullptr, 1.0f);
  } else {
    DrawRect(sx + 2, sy + 2, 30, 30);
  }
  DrawEntryText(12, 1, person->GetFullName(), sx + 34, sy + 2, sw - 36, 20, itemEntryHeaderColor);
  // Working hours are shown for hired persons only, so an applicant's entry has just the name.
  if (person->IsHired() != 0) {
    // The colour of the hours tells whether the person is there: itemEntrySubColor while
    // despawned, itemEntrySubColor2 in any other state.
    const bool away = person->actionState == TPersonActionStates::DESPAWNED;
    DrawEntryText(11, 0,
                  "working: " + std::to_string(person->workStartHour) + " - " +
                      std::to_string(person->workEndHour),
                  sx + 34, sy + 14, sw - 36, sh - 2, away ? itemEntrySubColor : itemEntrySubColor2);
  }
  DrawShade(remembered, 100, 0.3f, sx + 2, sy + 33, sw - 4, 1);
  return 0;
}

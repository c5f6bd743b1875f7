/*
 * Draws a sheet's frame around a list, working outwards from the list's position and size on the
 * screen. The pieces go down from top to bottom: header strip, body, details background, then the
 * texts over that background, and last the border around everything. Nothing is kept between
 * calls, so the caller hands in its texts and skill flags on every draw.
 */
#include "game/screens.ingame.sheetframe.h"

#include "game/common.misc.helper.h"
#include "game/game.gameconstants.h"
#include "game/game.productiondevices.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"

std::string TSheetFrame::PriceText(int price) {
  return MathHelper::DottedValue(price, ".", ",", -1) + " " + GetLocale("CURRENCY");
}

TSheetFrame TSheetFrame::Render(const TDatasheetSkinPtr& skin, const TGUIobjectPtr& list,
                                const TDetails& details) {
  // The frame stands 2 pixels out on each side of the list, and its 20 high header strip starts 25
  // above it. The body therefore begins 5 above the list, and the 5 added to its height makes it
  // end level with the list's bottom.
  const int x = SaturateToInt(list->GetScreenX() - 2);
  const int y = SaturateToInt(list->GetScreenY() - 25);
  const int w = SaturateToInt(list->GetScreenWidth() + 4);
  const int listH = SaturateToInt(list->GetScreenHeight() + 5);
  // The strip and the details take 120; the other 20 are the border's, which starts 8 above the
  // strip and ends 12 below the details. A list 136 high gives a body of 141 and a total of 281.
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
    int count = 0;
    for (int index = 1; index <= 5; ++index) {
      const int skill = TSkillTypes::GetAtIndex(index);
      if ((details.skills & skill) == 0) {
        continue;
      }
      ++count;
      // Only skills that are set are counted, so no gaps appear. Of three, the first stands at x +
      // 75, the second beside it at x + 175, and the third at x + 75 again, 15 lower.
      const float column = fx(count % 2 == 1 ? x + 75 : x + 175);
      label(GetLocale("SKILL_" + TSkillTypes::GetAsString(skill)) + ":", column, line);
      value(std::to_string(TProductionDevice::GetSkillLevelForDevice(skill, details.deviceType)),
            column + 70, line, 20, ALIGN_RIGHT_TOP);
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

/*
 * Turns the mouse position into hover flags and draws the top bar, the boxes below hovered slots
 * and the cursor. Positions are offsets from the middle of the designed width, and the hit zones
 * in Update repeat those of the slots in RenderBar, so the two have to change together. Update
 * goes before RenderHoverBoxes, which reads the flags it left. The slots are drawn through a
 * shared draw colour that is tinted for the background and then put back.
 */
#include "game/screens.ingame.hud.h"

#include <algorithm>
#include <functional>

#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.helper.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.spriteloader.h"

namespace {

// The text is centred in a block from y 0, so its middle lies at 23.5, close to the middle of the
// slot background (7 to 38, middle 22.5).
constexpr float kHudTextHeight = 47.0f;
// Equal to the width of the hover zones in Update.
constexpr float kSlotWidth = 200.0f;
// Room kept between a project box value and the box's right edge.
constexpr float kProjectBlockInset = 5.0f;

// Offsets in pixels, subtracted from the mouse position when the cursor is drawn.
struct TCursorHotSpot {
  float dx;
  float dy;
};
// Per cursor state: where the frame's tip sits relative to its top-left corner.
constexpr TCursorHotSpot kCursorHotSpots[] = {{9, 2}, {11, 8}, {11, 16}, {11, 8}};

// The slots and zones are laid out from the middle of the designed width.
int32_t Centre() {
  // Whole-number division: a width of 1281 gives 640.
  return GetGraphicsManager()->GetWidth() / 2;
}

// The tint applies to the background alone. The remembered colour is set again before the
// callback, whose drawing therefore lies over the background and under the frame. The callback may
// be empty; both colours must be set.
void DrawHudSlot(float x, const TColorPtr& tint, const TColorPtr& remembered,
                 const std::function<void()>& beforeFrame) {
  tint->setRGB();
  if (auto bg = GetSpriteFromRegistry("gfx_hud_top_main_bg")) {
    bg->DrawArea(x, 7, kSlotWidth, 31);
  }
  remembered->setRGB();
  if (beforeFrame) {
    beforeFrame();
  }
  if (auto frame = GetSpriteFromRegistry("gfx_hud_top_main")) {
    frame->DrawArea(x, 0, kSlotWidth, -1);
  }
}

// A hover box below the HUD: the skin's body area and its border around it. False without a
// skin, which draws nothing.
bool DrawHoverBox(const TDatasheetSkinPtr& skin, float x, float y, float w, float h) {
  if (!skin) {
    return false;
  }
  // The body is 20 px shorter than the box: a height of 200 gives 180.
  skin->RenderContent(SaturateToInt(x), SaturateToInt(y), SaturateToInt(w), SaturateToInt(h - 20),
                      "2");
  return true;
}

// Needs a skin, so callers come here after DrawHoverBox returned true. The border is widened by
// the padding: with 5 px on both sides, x 100 and width 200 become 95 and 210. It starts 8 px
// above the body and ends 12 px below it.
void DrawHoverBoxBorder(const TDatasheetSkinPtr& skin, float x, float y, float w, float h) {
  const float left = skin->GetContentPadding()->GetLeft();
  const float right = skin->GetContentPadding()->GetRight();
  skin->RenderBorder(SaturateToInt(x - left), SaturateToInt(y - 8), SaturateToInt(w + left + right),
                     SaturateToInt(h));
}

}  // namespace

// The zones do not overlap, so the pointer sets at most one flag; the others fall back to 0. With
// a width of 1280 the middle is 640 and the time zone spans x 290 to 490.
void TInGameHud::Update() {
  const int32_t c = Centre();
  hoveredTimeBlock = THelper::MouseIn(c - 350, 0, 200, 40) ? 1 : 0;
  hoveredFinancesBlock = THelper::MouseIn(c - 100, 0, 200, 40) ? 1 : 0;
  hoveredProjectBlock = THelper::MouseIn(c + 150, 0, 200, 40) ? 1 : 0;
  hoveredApplicantsBlock = THelper::MouseIn(c + 370, 0, 200, 40) ? 1 : 0;
  hoveredEmployeesBlock = THelper::MouseIn(c + 590, 0, 200, 40) ? 1 : 0;
}

void TInGameHud::RenderHoverBoxes(const TDatasheetSkinPtr& skin) {
  const auto c = static_cast<float>(Centre());
  if (hoveredTimeBlock) {
    DrawTimeBlock(skin, c - 350, 35, 200, 100);
  }
  if (hoveredFinancesBlock) {
    DrawFinancesBlock(skin, c - 100, 35, 200, 100);
  }
  if (hoveredProjectBlock) {
    // Wider than its slot but centred under it: the slot spans c + 150 to c + 350, the box c + 135
    // to c + 365, both around c + 250.
    DrawProjectBlock(skin, c + 135, 35, 230, 200);
  }
}

void TInGameHud::RenderBar(const TDatasheetSkinPtr& skin, const TColorPtr& remembered,
                           int32_t money, const std::string& production) {
  const int32_t width = GetGraphicsManager()->GetWidth();
  const auto c = static_cast<float>(width / 2);
  if (auto top = GetSpriteFromRegistry("gfx_hud_top")) {
    top->DrawArea(0, 0, static_cast<float>(width), -1);
  }
  DrawHudSlot(c - 350, TColor::Create(220, 220, 220, 1.0f), remembered, nullptr);
  DrawHudSlot(c - 100, TColor::Create(220, 230, 220, 1.0f), remembered, nullptr);
  // The project bar stays half filled; it does not follow the production.
  DrawHudSlot(c + 150, TColor::Create(220, 220, 220, 1.0f), remembered, [&]() {
    // The bar leaves 7 px free at both ends of the 200 px slot. The skin is checked here because
    // the rest of the top bar is drawn without one.
    if (skin) {
      skin->RenderBar(c + 157, 32, 186, 10, 0.5f, -1.0f, "bar_project");
    }
  });

  // Without the font the slots stay, but carry no text.
  auto font = GetBitmapFont("default", 20, 1);
  if (!font) {
    return;
  }
  const auto drawHud = [&](const std::string& text, float x, const TVec2DPtr& alignment) {
    font->drawBlock(text, x, 0, kSlotWidth, kHudTextHeight, alignment, nullptr,
                    TBitmapFont::STYLE_SHADOW, true, 1.0f, true, false, -1);
  };
  // Time and date share one slot by shifting their blocks: the time starts 20 px inside the left
  // edge at c - 330, the date ends 20 px inside the right edge at c - 170.
  drawHud(GetWorldTime().GetFormattedDate(-1, "h:i"), c - 330, ALIGN_LEFT_CENTER);
  drawHud(GetWorldTime().GetFormattedDate(-1, "d.m.y"), c - 370, ALIGN_RIGHT_CENTER);
  drawHud(MathHelper::DottedValue(money, ".", ",", -1) + GetLocale("CURRENCY"), c - 100,
          ALIGN_CENTER_CENTER);
  drawHud(production.empty() ? GetLocale("NO_PRODUCTION") : production, c + 150,
          ALIGN_CENTER_CENTER);
}

void TInGameHud::RenderCursor(int32_t cursorState) {
  // The state indexes the four hot spots and also picks the sprite frame, so a further state needs
  // an entry there and a wider range here.
  if (cursorState < 0 || cursorState > 3) {
    return;
  }
  if (auto cursor = GetSpriteFromRegistry("gfx_mousecursor")) {
    const TCursorHotSpot& hot = kCursorHotSpots[cursorState];
    // The hot spot is taken off so that the tip meets the mouse: state 1 with the mouse at (100,
    // 50) draws the sprite at (89, 42).
    cursor->Draw(MOUSEMANAGER->x - hot.dx, MOUSEMANAGER->y - hot.dy, cursorState, nullptr, 1.0f);
  }
}

int TInGameHud::DrawTimeBlock(const TDatasheetSkinPtr& skin, float x, float y, float w, float h) {
  if (DrawHoverBox(skin, x, y, w, h)) {
    DrawHoverBoxBorder(skin, x, y, w, h);
  }
  return 0;
}

int TInGameHud::DrawFinancesBlock(const TDatasheetSkinPtr& skin, float x, float y, float w,
                                  float h) {
  if (DrawHoverBox(skin, x, y, w, h)) {
    DrawHoverBoxBorder(skin, x, y, w, h);
  }
  return 0;
}

int TInGameHud::DrawProjectBlock(const TDatasheetSkinPtr& skin, float x, float y, float w,
                                 float h) {
  if (!DrawHoverBox(skin, x, y, w, h)) {
    return 0;
  }
  const auto production = GetGameBase()->currentProduction;
  auto bold = GetBitmapFont("default", 12, 1);
  auto normal = GetBitmapFont("default", 12);
  // Without a production or one of the fonts the box stays empty but still gets its border.
  if (production && bold && normal) {
    const TColorPtr grey = TColor::CreateGrey(100, 1.0f);
    float line = y + 20;
    // Draws one label and value, then moves the shared line down 15 px. Eight lines follow from y
    // + 20, so the last starts at y + 125, inside the 180 px body.
    const auto row = [&](const std::string& label, const std::string& value) {
      bold->draw(label, x + 5, line, grey);
      normal->draw(value, x + 140, line, grey);
      line += 15;
    };
    // The start's time and date are wider than the value column: they end at the box's right
    // edge instead of running over it.
    const std::string started = GetWorldTime().GetFormattedDate(
        static_cast<double>(production->timeProductionStart), "h:i d.m.y");
    bold->draw(GetLocale("STARTED") + ":", x + 5, line, grey);
    // The smaller x wins: with x 0, w 230 and a text 100 px wide, the start moves from 140 to 125
    // and the text ends at 225.
    normal->draw(started, std::min(x + 140, x + w - kProjectBlockInset - normal->GetWidth(started)),
                 line, grey);
    line += 15;
    row(GetLocale("ASSIGNED_EMPLOYEES") + ":",
        std::to_string(production->assignedWorkerGUIDs.size()));
    row(GetLocale("PRODUCTION_VALUES") + ":",
        std::to_string(production->GetProductionPointsSum()) + " " + GetLocale("POINTS"));
    // The index counts from 1 and is turned into a skill constant, which the text and point
    // lookups use.
    for (int index = 1; index <= 5; ++index) {
      const int skill = TSkillTypes::GetAtIndex(index);
      normal->draw(GetLocale(TSkillTypes::GetAsString(skill)), x + 15, line, grey);
      normal->draw(std::to_string(production->GetProductionPoints(skill)), x + 140, line, grey);
      // Required points exist only with a contract; otherwise the reached points stand alone.
      if (production->contract) {
        normal->draw(
            " / " + std::to_string(production->contract->GetRequiredProductionPoints(skill)),
            x + 165, line, grey);
      }
      line += 15;
    }
  }
  DrawHoverBoxBorder(skin, x, y, w, h);
  return 0;
}

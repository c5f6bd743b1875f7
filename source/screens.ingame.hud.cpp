// The drawing half of the in-game screen: the map through the game, the HUD bar with time, date,
// money and production, the hover boxes, the "INGAME" widgets and the cursor. Nothing here changes
// the game.

#include <algorithm>
#include <functional>

#include "common.misc.datasheet.h"
#include "game.assets.h"
#include "game.game.h"
#include "game.gameconstants.h"
#include "game.person.datasheet.h"
#include "game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "screens.ingame.h"

namespace {

// Each HUD text is centred vertically in a block of this height that starts at y 0, so time, date,
// money and production sit on one line.
constexpr float kHudTextHeight = 47.0f;
// Frame and text blocks share this width, which is why a centred text given the slot's x lands in
// the middle of its frame.
constexpr float kSlotWidth = 200.0f;
// Room kept between a project box value and the box's right edge.
constexpr float kProjectBlockInset = 5.0f;

// The offset is subtracted from the mouse position, so the tip of the picture, not its corner,
// marks the pointed pixel.
struct TCursorHotSpot {
  float dx;
  float dy;
};
// Per cursor state: where the frame's tip sits relative to its top-left corner.
constexpr TCursorHotSpot kCursorHotSpots[] = {{9, 2}, {11, 8}, {11, 16}, {11, 8}};

// Draws one slot in layers: tinted background, whatever beforeFrame draws, then the frame on top.
// The drawing colour is shared state, so the tint has to be taken back before the callback and the
// frame, or both would be coloured too. A missing sprite only leaves out its own layer.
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

}  // namespace

// Draws from back to front: what comes later covers what came before, so the interface has to
// follow the map. Without assets or a background picture the map is drawn on the cleared screen.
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
  // Holds the drawing colour to return to. The slots set only its RGB part between their layers;
  // the full RGBA is set once at the end, so every path through this method has to reach that last
  // call.
  auto remembered = TColor::Create(0, 0, 0, 1.0f)->get();
  const int32_t width = GetGraphicsManager()->GetWidth();
  // The integer division keeps the centre on a whole pixel. At a width of 800, c is 400 and the
  // three slots start at 50, 300 and 550.
  const float c = static_cast<float>(width / 2);

  // Lists and sheets come first, so that the hover boxes and then the HUD bar lie over them where
  // they overlap.
  RenderGameGUI();

  if (hoveredTimeBlock) {
    DrawTimeBlock(c - 350, 35, 200, 100);
  }
  if (hoveredFinancesBlock) {
    DrawFinancesBlock(c - 100, 35, 200, 100);
  }
  // This box is wider than its slot but shares its middle: c + 135 + 115 and c + 150 + 100 both
  // give c + 250.
  if (hoveredProjectBlock) {
    DrawProjectBlock(c + 135, 35, 230, 200);
  }

  if (auto top = GetSpriteFromRegistry("gfx_hud_top")) {
    top->DrawArea(0, 0, static_cast<float>(width), -1);
  }
  DrawHudSlot(c - 350, TColor::Create(220, 220, 220, 1.0f), remembered, nullptr);
  DrawHudSlot(c - 100, TColor::Create(220, 230, 220, 1.0f), remembered, nullptr);
  // The project bar stays half filled; it does not follow the production.
  DrawHudSlot(c + 150, TColor::Create(220, 220, 220, 1.0f), remembered, [&]() {
    // The bar leaves 7 px free on either side of the 200 px slot (7 + 186 + 7). It is drawn
    // through the callback so that the slot's frame covers its edges.
    if (skinHUD) {
      skinHUD->RenderBar(c + 157, 32, 186, 10, 0.5f, -1.0f, "bar_project");
    }
  });

  auto font = GetBitmapFont("default", 20, 1);
  if (font) {
    const auto drawHud = [&](const std::string& text, float x, const TVec2DPtr& alignment) {
      font->drawBlock(text, x, 0, kSlotWidth, kHudTextHeight, alignment, nullptr,
                      TBitmapFont::STYLE_SHADOW, true, 1.0f, true, false, -1);
    };
    // Time and date share the left slot, which spans c - 350 to c - 150. Their blocks are shifted
    // by 20 px each way, so the time begins 20 px inside the left edge and the date ends 20 px
    // inside the right one.
    drawHud(GetWorldTime().GetFormattedDate(-1, "h:i"), c - 330, ALIGN_LEFT_CENTER);
    drawHud(GetWorldTime().GetFormattedDate(-1, "d.m.y"), c - 370, ALIGN_RIGHT_CENTER);
    drawHud(MathHelper::DottedValue(GameMoney(), ".", ",", -1) + GetLocale("CURRENCY"), c - 100,
            ALIGN_CENTER_CENTER);
    std::string production = GameCurrentProductionName();
    if (production.empty()) {
      production = GetLocale("NO_PRODUCTION");
    }
    drawHud(production, c + 150, ALIGN_CENTER_CENTER);
  }

  // Not in the GUI manager, so drawn here.
  if (employeesButton) {
    employeesButton->Draw();
  }
  if (applicantsButton) {
    applicantsButton->Draw();
  }

  const int32_t cursorState = GameCursorState();
  // The state is both the index into the four hot spots and the frame of the sprite, so this check
  // also guards the array access; any other state draws no cursor. With state 2 and the mouse at
  // (100, 100), frame 2 is drawn at (89, 84). The cursor comes last to stay above everything else.
  if (cursorState >= 0 && cursorState <= 3) {
    if (auto cursor = GetSpriteFromRegistry("gfx_mousecursor")) {
      const TCursorHotSpot& hot = kCursorHotSpots[cursorState];
      cursor->Draw(MOUSEMANAGER->x - hot.dx, MOUSEMANAGER->y - hot.dy, cursorState, nullptr, 1.0f);
    }
  }

  remembered->setRGBA();
  return 0;
}

// Paints the panels behind the person lists and the sheets first and runs the GUI pass last,
// because the panels would otherwise cover the widgets that belong on them. Without a skin the
// list panels are left out, but the widgets are still drawn.
int TScreenInGame::RenderGameGUI() {
  if (skinHUD) {
    // The boxes reach 25 px above and below their list, the header strip above it.
    const float left = skinHUD->GetContentPadding()->GetLeft();
    const float right = skinHUD->GetContentPadding()->GetRight();
    // The panel is derived from the list's current place on the screen. For a list at y 100 with
    // height 200, the strip spans 75 to 95, the body 95 to 305 and the border 67 to 317.
    const auto drawBlock = [&](const TGUISelectListPtr& list) {
      const int x = SaturateToInt(list->GetScreenX());
      const int y = SaturateToInt(list->GetScreenY());
      const int w = SaturateToInt(list->GetScreenWidth());
      const int h = SaturateToInt(list->GetScreenHeight());
      skinHUD->RenderContent(x, y - 25, w, 20, "1_top");
      skinHUD->RenderContent(x, y - 5, w, h + 10, "2");
      skinHUD->RenderBorder(SaturateToInt(static_cast<float>(x) - left), y - 33,
                            SaturateToInt(static_cast<float>(w) + left + right), h + 50);
    };
    if (openedEmployeesBlock && employeesList) {
      drawBlock(employeesList);
    }
    if (openedApplicantsBlock && applicantsList) {
      drawBlock(applicantsList);
    }
  }
  // Centres a sheet taken as 360 px wide: a screen width of 800 gives 220. Both person sheets use
  // the same spot, so the employee's would cover the applicant's.
  const int32_t sheetX = (GetGraphicsManager()->GetWidth() - 360) / 2;
  if (selectedApplicant && datasheetApplicant) {
    datasheetApplicant->Render(sheetX, 100);
  }
  if (selectedEmployee && datasheetEmployee) {
    datasheetEmployee->Render(sheetX, 100);
  }
  if (openedBuildingSpotBlock) {
    RenderBuildingSpotSheet();
  }
  if (openedProductionDeviceBlock) {
    RenderProductionDeviceSheet();
  }
  GUIManager->Draw(ingameState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  return 0;
}

namespace {

// A hover box below the HUD: the skin's body area and its border around it. False without a
// skin, which draws nothing.
bool DrawHoverBox(const TDatasheetSkinPtr& skin, float x, float y, float w, float h) {
  if (!skin) {
    return false;
  }
  skin->RenderContent(SaturateToInt(x), SaturateToInt(y), SaturateToInt(w), SaturateToInt(h - 20),
                      "2");
  return true;
}

// Needs a skin, so callers use it only after DrawHoverBox returned true. For a box at y 35 with
// height 100, the body spans 35 to 115 and the border 27 to 127.
void DrawHoverBoxBorder(const TDatasheetSkinPtr& skin, float x, float y, float w, float h) {
  const float left = skin->GetContentPadding()->GetLeft();
  const float right = skin->GetContentPadding()->GetRight();
  skin->RenderBorder(SaturateToInt(x - left), SaturateToInt(y - 8), SaturateToInt(w + left + right),
                     SaturateToInt(h));
}

}  // namespace

int TScreenInGame::DrawTimeBlock(float x, float y, float w, float h) {
  if (DrawHoverBox(skinHUD, x, y, w, h)) {
    DrawHoverBoxBorder(skinHUD, x, y, w, h);
  }
  return 0;
}

int TScreenInGame::DrawFinancesBlock(float x, float y, float w, float h) {
  if (DrawHoverBox(skinHUD, x, y, w, h)) {
    DrawHoverBoxBorder(skinHUD, x, y, w, h);
  }
  return 0;
}

int TScreenInGame::DrawProjectBlock(float x, float y, float w, float h) {
  if (!DrawHoverBox(skinHUD, x, y, w, h)) {
    return 0;
  }
  const auto production = GetGameBase()->currentProduction;
  auto bold = GetBitmapFont("default", 12, 1);
  auto normal = GetBitmapFont("default", 12);
  // Without a production or one of the fonts the box keeps its body and border but stays empty.
  if (production && bold && normal) {
    const TColorPtr grey = TColor::CreateGrey(100, 1.0f);
    // The y of the next text row, moved on by 15 after each one. With y at 35 the start time is at
    // 55, the employees at 70, the points at 85 and the five skills at 100 to 160.
    float line = y + 20;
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
    // With x 535 and w 230 the text must end at 760. A text 100 px wide therefore starts at 660
    // instead of the column's 675, while a narrow one stays in the column.
    normal->draw(started, std::min(x + 140, x + w - kProjectBlockInset - normal->GetWidth(started)),
                 line, grey);
    line += 15;
    row(GetLocale("ASSIGNED_EMPLOYEES") + ":",
        std::to_string(production->assignedWorkerGUIDs.size()));
    row(GetLocale("PRODUCTION_VALUES") + ":",
        std::to_string(production->GetProductionPointsSum()) + " " + GetLocale("POINTS"));
    // The index counts from 1 and is only a position; GetAtIndex turns it into the skill value
    // that the point lookups take.
    for (int index = 1; index <= 5; ++index) {
      const int skill = TSkillTypes::GetAtIndex(index);
      normal->draw(GetLocale(TSkillTypes::GetAsString(skill)), x + 15, line, grey);
      normal->draw(std::to_string(production->GetProductionPoints(skill)), x + 140, line, grey);
      // A production may have no contract. Its points are then shown alone, without the required
      // amount beside them.
      if (production->contract) {
        normal->draw(
            " / " + std::to_string(production->contract->GetRequiredProductionPoints(skill)),
            x + 165, line, grey);
      }
      line += 15;
    }
  }
  DrawHoverBoxBorder(skinHUD, x, y, w, h);
  return 0;
}

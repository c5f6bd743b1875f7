// The drawing half of the in-game screen: the map through the game, the HUD bar with time, date,
// money and production, the hover boxes, the "INGAME" widgets and the cursor. Nothing here changes
// the game.

#include <functional>

#include "common.misc.datasheet.h"
#include "game.assets.h"
#include "game.person.datasheet.h"
#include "game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "screens.ingame.h"

namespace {

constexpr float kHudTextHeight = 47.0f;
constexpr float kSlotWidth = 200.0f;

struct TCursorHotSpot {
  float dx;
  float dy;
};
// Per cursor state: where the frame's tip sits relative to its top-left corner.
constexpr TCursorHotSpot kCursorHotSpots[] = {{9, 2}, {11, 8}, {11, 16}, {11, 8}};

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
  auto remembered = TColor::Create(0, 0, 0, 1.0f)->get();
  const int32_t width = GetGraphicsManager()->GetWidth();
  const float c = static_cast<float>(width / 2);

  RenderGameGUI();

  if (hoveredTimeBlock) {
    DrawTimeBlock(c - 350, 35, 200, 100);
  }
  if (hoveredFinancesBlock) {
    DrawFinancesBlock(c - 100, 35, 200, 100);
  }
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
  if (cursorState >= 0 && cursorState <= 3) {
    if (auto cursor = GetSpriteFromRegistry("gfx_mousecursor")) {
      const TCursorHotSpot& hot = kCursorHotSpots[cursorState];
      cursor->Draw(MOUSEMANAGER->x - hot.dx, MOUSEMANAGER->y - hot.dy, cursorState, nullptr, 1.0f);
    }
  }

  remembered->setRGBA();
  return 0;
}

int TScreenInGame::RenderGameGUI() {
  // The person block boxes and the sheets' contents are drawn here once the lists are wired in.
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

// The hover boxes and the sheets are skin boxes; without a skin nothing is drawn.
int TScreenInGame::DrawTimeBlock(float, float, float, float) {
  return 0;
}
int TScreenInGame::DrawFinancesBlock(float, float, float, float) {
  return 0;
}
int TScreenInGame::DrawProjectBlock(float, float, float, float) {
  return 0;
}
int TScreenInGame::RenderBuildingSpotSheet() {
  return 0;
}
int TScreenInGame::RenderProductionDeviceSheet() {
  return 0;
}

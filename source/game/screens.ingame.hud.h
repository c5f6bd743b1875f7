#pragma once
// TInGameHud: the bar along the top of the in-game screen: the slots of time and date, money and
// the current production, the boxes that open below a slot while the mouse is over it (the
// project box lists the production's points), the click zones of the two person blocks, and the
// mouse cursor drawn last. The in-game screen owns it, updates it and hands it what to show.
// Main thread only.

#include <cstdint>
#include <string>

#include "game/common.misc.datasheet.h"
#include "quorm/base.util.color.h"

class TInGameHud {
 public:
  // Mouse over a slot or click zone, as of the last update; hoveredDevicesBlock is never set.
  int32_t hoveredProjectBlock = 0;
  int32_t hoveredFinancesBlock = 0;
  int32_t hoveredTimeBlock = 0;
  int32_t hoveredApplicantsBlock = 0;
  int32_t hoveredEmployeesBlock = 0;
  int32_t hoveredDevicesBlock = 0;

  // Takes the hover flags from the mouse position.
  void Update();

  // The hover boxes of the hovered slots; none without a skin.
  void RenderHoverBoxes(const TDatasheetSkinPtr& skin);
  // The bar, its slots and their texts; production is the name shown in the project slot.
  // Each slot's frame is drawn in the remembered colour.
  void RenderBar(const TDatasheetSkinPtr& skin, const TColorPtr& remembered, int32_t money,
                 const std::string& production);
  // The cursor frame of the state at the mouse; a state outside 0 to 3 draws none.
  void RenderCursor(int32_t cursorState);

  // The hover boxes, (x, y) their top-left corner: the time and money boxes are empty, the
  // project box lists the game's current production. Each returns 0.
  int DrawTimeBlock(const TDatasheetSkinPtr& skin, float x, float y, float w, float h);
  int DrawFinancesBlock(const TDatasheetSkinPtr& skin, float x, float y, float w, float h);
  int DrawProjectBlock(const TDatasheetSkinPtr& skin, float x, float y, float w, float h);
};

#pragma once
// The frame both sheets of the in-game screen (a free spot's device list, a device's sell
// sheet) draw around their list: a header strip, the list's body, a details area with a price
// line and the device's skills two to a line, and the border, through the datasheet skin.
// Drawing only. Main thread only.

#include <string>

#include "game/common.misc.datasheet.h"
#include "quorm/base.gfx.gui.h"

struct TSheetFrame {
  // What the details area lists.
  struct TDetails {
    std::string header;
    float headerDY = 0;  // header text offset from the frame's top
    std::string label;
    std::string value;
    bool showSkills = false;  // false: noSkillsText, when there is one
    int skills = 0;           // skill flags
    int deviceType = 0;       // for the skill levels
    std::string noSkillsText;
  };

  // The frame's top-left corner and width, for text drawn into the list area.
  int x = 0;
  int y = 0;
  int w = 0;

  // Draws the frame around the list; the skin must be set.
  static TSheetFrame Render(const TDatasheetSkinPtr& skin, const TGUIobjectPtr& list,
                            const TDetails& details);
  // A money amount as the sheets show it: dotted, one blank, the currency.
  static std::string PriceText(int price);
};

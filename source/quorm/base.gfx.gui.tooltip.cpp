/*
 * Draws a tooltip's background and an arrow towards the area it explains, and works out how far
 * the content must stay from the edges. The background sprite is looked up by name and may turn up
 * late, so Update asks for it on each pass, and the cached padding is dropped when the real sprite
 * arrives. SetOrientationPreset picks the arrow from the side the tooltip is placed on; the draw
 * step may flip it when the tooltip was mirrored.
 */
#include "quorm/base.gfx.gui.tooltip.h"

#include <algorithm>

#include "platform/platform.unicode.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUITooltipBase)

TVec2DPtr TGUITooltipBase::_defaultOffset;

namespace {

constexpr const char* kPlaceholderSprite = "defaultsprite";

// The registry's sprite of that name, or its placeholder sprite while the name is missing.
TSpritePtr SpriteByName(const std::string& name) {
  return GetSpriteFromRegistry(name, nullptr);
}

}  // namespace

void InitGUITooltips() {
  if (!TGUITooltipBase::_defaultOffset) {
    TGUITooltipBase::_defaultOffset = std::make_shared<TVec2D>();
    TGUITooltipBase::_defaultOffset->SetXY(0, -5);
  }
}

TTooltipBasePtr TGUITooltipBase::Initialize(const std::string& titleText,
                                            const std::string& contentText,
                                            const TRectanglePtr& ownArea) {
  TTooltipBase::Initialize(titleText, contentText, ownArea);
  return SelfAs<TGUITooltipBase>();
}

TVec2DPtr TGUITooltipBase::GetOffset() {
  if (offset) {
    return offset;
  }
  // Made on demand, so a tooltip works even if nobody called InitGUITooltips first. The shared
  // object itself is returned: changing it shifts the tooltips that have no offset of their own.
  InitGUITooltips();
  return _defaultOffset;
}

TRectanglePtr TGUITooltipBase::GetContentPadding() {
  if (!_effectiveContentPadding) {
    TRectanglePtr base = TTooltipBase::GetContentPadding();
    TRectanglePtr border;
    if (TSpritePtr sprite = GetBGSprite()) {
      border = sprite->GetNinePatchContentBorder();
    }
    auto padding = std::make_shared<TRectangle>();
    padding->setTLBR(std::max(base->GetTop(), border ? border->GetTop() : 0.0f),
                     std::max(base->GetLeft(), border ? border->GetLeft() : 0.0f),
                     std::max(base->GetBottom(), border ? border->GetBottom() : 0.0f),
                     std::max(base->GetRight(), border ? border->GetRight() : 0.0f));
    // Assigned only after GetBGSprite has run, because that call may clear this cache. Each side
    // takes the larger value: a base padding of 6 with a sprite border of 9 gives 9.
    _effectiveContentPadding = padding;
  }
  return _effectiveContentPadding;
}

int TGUITooltipBase::SetOrientationPreset(const std::string& direction, int distance) {
  TTooltipBase::SetOrientationPreset(direction, distance);
  const std::string dir = UpperCase(direction);
  // The arrow points back at the owner, so a tooltip on the left gets a right arrow. Letter case
  // does not matter, and any other text, "TOP" included, gives the down arrow.
  if (dir == "LEFT") {
    _arrowType = ARROW_RIGHT;
  } else if (dir == "RIGHT") {
    _arrowType = ARROW_LEFT;
  } else if (dir == "BOTTOM") {
    _arrowType = ARROW_UP;
  } else {
    _arrowType = ARROW_DOWN;
  }
  return 0;
}

// While the named sprite is missing the registry's placeholder is held; its name never matches,
// so every call asks again. Once the real sprite arrives the padding is recomputed from it.
TSpritePtr TGUITooltipBase::GetBGSprite() {
  if (!_bgSprite || _bgSprite->GetName() != bgSpriteName) {
    _bgSprite = SpriteByName(bgSpriteName);
    if (_bgSprite && _bgSprite->GetName() != kPlaceholderSprite) {
      _effectiveContentPadding = nullptr;
    }
  }
  return _bgSprite;
}

bool TGUITooltipBase::Update() {
  GetBGSprite();
  return TTooltipBase::Update();
}

int TGUITooltipBase::_DrawBackground(int x, int y, int w, int h) {
  // The hook replaces the whole background: neither the sprite nor the arrow is drawn after it.
  if (_customDrawBackground) {
    _customDrawBackground(*this, x, y, w, h);
    return 0;
  }
  if (TSpritePtr sprite = GetBGSprite()) {
    sprite->DrawArea(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                     static_cast<float>(h), -1, TSprite::BORDER_NONE, nullptr);
  }
  _DrawArrow(x, y, w, h);
  return 0;
}

// The arrow sits outside the tooltip's edge on the side facing the owner's area, centred on
// the part of that edge that lies over or beside the owner's area.
int TGUITooltipBase::_DrawArrow(int, int, int, int) {
  int type = _arrowType;
  if (type == ARROW_NONE) {
    return 0;
  }
  // Only the local copy is flipped; _arrowType keeps the preset's side, so the arrow turns back
  // once the option is gone.
  if (HasOption(OPTION_MIRRORED_RENDER_POSITION)) {
    switch (type) {
      case ARROW_UP:
        type = ARROW_DOWN;
        break;
      case ARROW_DOWN:
        type = ARROW_UP;
        break;
      case ARROW_LEFT:
        type = ARROW_RIGHT;
        break;
      case ARROW_RIGHT:
        type = ARROW_LEFT;
        break;
      default:
        break;
    }
  }
  const float sx = static_cast<float>(GetScreenX());
  const float sy = static_cast<float>(GetScreenY());
  const float sw = static_cast<float>(GetScreenWidth());
  const float sh = static_cast<float>(GetScreenHeight());
  // Read from the cache without computing it. It can be null here, for example when GetBGSprite
  // has just dropped it; the insets then count as 0.
  const TRectanglePtr& p = _effectiveContentPadding;
  const float pl = p ? p->GetLeft() : 0, pr = p ? p->GetRight() : 0;
  const float pt = p ? p->GetTop() : 0, pb = p ? p->GetBottom() : 0;
  const bool horizontalSpan = type == ARROW_UP || type == ARROW_DOWN;
  float spanPos;
  if (parentArea) {
    // The overlap of the padded edge with the owner's area. With the edge running from 105 to 175
    // and the area from 150 to 300, start is 150, end is 175 and the arrow sits at 162.5. Without
    // an overlap start exceeds end, and the arrow lands midway between the two.
    int start, end;
    if (horizontalSpan) {
      start = static_cast<int>(std::max(sx + pl, parentArea->GetX()));
      end = static_cast<int>(std::min(sx + sw - pr, parentArea->GetX2()));
    } else {
      start = static_cast<int>(std::max(sy + pt, parentArea->GetY()));
      end = static_cast<int>(std::min(sy + sh - pb, parentArea->GetY2()));
    }
    spanPos = static_cast<float>(start + end) * 0.5f;
  } else {
    spanPos = horizontalSpan ? sx + 0.5f * sw : sy + 0.5f * sh;
  }
  std::string name;
  float x = 0, y = 0;
  TVec2DPtr align;
  switch (type) {
    case ARROW_UP:
      name = "gfx_gui_tooltip.arrow.up", x = spanPos, y = sy, align = ALIGN_CENTER_BOTTOM;
      break;
    case ARROW_DOWN:
      name = "gfx_gui_tooltip.arrow.down", x = spanPos, y = sy + sh, align = ALIGN_CENTER_TOP;
      break;
    case ARROW_LEFT:
      name = "gfx_gui_tooltip.arrow.left", x = sx, y = spanPos, align = ALIGN_RIGHT_CENTER;
      break;
    default:
      name = "gfx_gui_tooltip.arrow.right", x = sx + sw, y = spanPos, align = ALIGN_LEFT_CENTER;
      break;
  }
  if (TSpritePtr arrow = SpriteByName(name)) {
    arrow->Draw(x, y, -1, align, 1.0f, false);
  }
  return 0;
}

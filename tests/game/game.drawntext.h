#pragma once
// Reads back what a bitmap font drew on the recording backend: every glyph is an image part of
// the font's glyph picture, so the text is rebuilt from the glyph each part was cut from (blanks
// draw nothing). Optionally only the glyphs drawn in a colour of that red, or those whose left
// edge lies in [minX, maxX).

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.gfx.backend.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"

inline std::string DrawnText(const std::vector<TDrawCall>& calls, const TBitmapFontPtr& font,
                             int red = -1, float minX = -std::numeric_limits<float>::max(),
                             float maxX = std::numeric_limits<float>::max()) {
  if (!font || !font->spriteSet) {
    return "";
  }
  std::map<std::pair<float, float>, char> codes;
  for (size_t code = 32; code < 128 && code < font->charsSprites.size(); ++code) {
    if (const TSpritePtr& glyph = font->charsSprites[code]) {
      codes[{glyph->area->GetX(), glyph->area->GetY()}] = static_cast<char>(code);
    }
  }
  std::string text;
  for (const TDrawCall& c : calls) {
    const float left = c.x - c.hx;
    if (c.kind == TDrawKind::ImagePart && c.image == font->spriteSet->image.get() &&
        (red < 0 || c.state.r == red) && left >= minX && left < maxX) {
      text += codes[{c.sx, c.sy}];
    }
  }
  return text;
}

#pragma once
// Reads back what a bitmap font drew on the recording backend: every glyph is an image part of
// the font's glyph picture, so the text is rebuilt, as UTF-8, from the glyph each part was cut
// from (blanks draw nothing). Every glyph the font holds is known, not only ASCII: names and
// texts of the game use letters beyond it. A part cut from no glyph comes out as U+FFFD.
// Optionally only the glyphs drawn in a colour of that red, or those whose left edge lies in
// [minX, maxX).

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"

inline std::string DrawnText(const std::vector<TDrawCall>& calls, const TBitmapFontPtr& font,
                             int red = -1, float minX = -std::numeric_limits<float>::max(),
                             float maxX = std::numeric_limits<float>::max()) {
  if (!font || !font->spriteSet) {
    return "";
  }
  // Glyphs that share one picture (a font's stand-in for several codes) read as the lowest.
  std::map<std::pair<float, float>, char32_t> codes;
  for (size_t code = 32; code < font->charsSprites().size(); ++code) {
    if (const TSpritePtr& glyph = font->charsSprites()[code]) {
      codes.emplace(std::make_pair(glyph->area->GetX(), glyph->area->GetY()),
                    static_cast<char32_t>(code));
    }
  }
  std::string text;
  for (const TDrawCall& c : calls) {
    const float left = c.x - c.hx;
    if (c.kind == TDrawKind::ImagePart && c.image == font->spriteSet->image.get() &&
        (red < 0 || c.state.r == red) && left >= minX && left < maxX) {
      const auto found = codes.find({c.sx, c.sy});
      AppendUtf8(text, found != codes.end() ? found->second : U'\uFFFD');
    }
  }
  return text;
}

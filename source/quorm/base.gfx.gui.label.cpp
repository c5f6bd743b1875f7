/*
 * Measures and draws a text value, optionally combined with a sprite whose placement depends on a
 * mode. Measuring is lazy: GetValueDimension computes the size once and keeps it in
 * _valueDimensionCache, which the setters for font, value, size and sprite mode clear. DrawContent
 * takes that measurement and the sprite, then places both inside the screen rectangle inset by
 * contentDisplacement. The sprite is resolved by name in GetSprite, so setting a name costs no
 * registry lookup until something measures or draws.
 */
#include "quorm/base.gfx.gui.label.h"

#include "platform/platform.gfx.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUILabel)

TBitmapFontPtr TGUILabel::_typeDefaultFont;

TGUILabel::TGUILabel() = default;

void TGUILabel::ResetTypeDefaultsForTests() {
  _typeDefaultFont = nullptr;
}

TGUILabelPtr TGUILabel::Create(const TVec2DPtr& pos, const std::string& text,
                               const TColorPtr& textColor, const std::string& limitState) {
  CreateBase(pos, nullptr, limitState);
  SetContentPosition(0, 0.5f);
  SetValue(text);
  // A null colour keeps the member's default, opaque black.
  if (textColor) {
    color = textColor;
  }
  auto self = SelfAs<TGUILabel>();
  // Registration comes last, so the manager receives a label whose text and colour are already
  // set.
  GUIManager->Add(self, 0);
  return self;
}

// The font is static: a call through one label changes what GetTypeFont returns for every label.
int TGUILabel::SetTypeFont(const TBitmapFontPtr& font) {
  _typeDefaultFont = font;
  return 0;
}

TBitmapFontPtr TGUILabel::GetTypeFont() const {
  return _typeDefaultFont;
}

int TGUILabel::SetFont(const TBitmapFontPtr& font) {
  TGUIobject::SetFont(font);
  _valueDimensionCache = nullptr;
  return 0;
}

int TGUILabel::SetValue(const std::string& text) {
  TGUIobject::SetValue(text);
  _valueDimensionCache = nullptr;
  return 0;
}

int TGUILabel::Resize(float w, float h) {
  TGUIobject::Resize(w, h);
  // The width decides between one line and a wrapped block, so a measurement does not survive a
  // resize.
  _valueDimensionCache = nullptr;
  return 0;
}

int TGUILabel::onStatusAppearanceChange() {
  _valueDimensionCache = nullptr;
  Resize(-1, -1);
  return 0;
}

int TGUILabel::SetContentDisplacement(const TVec2DPtr& v) {
  // Null leaves the inset as it is. Copying the numbers keeps the label independent of the
  // caller's vector.
  if (v) {
    contentDisplacement->SetXY(v->x, v->y);
  }
  return 0;
}

int TGUILabel::SetValueColor(const TColorPtr& c) {
  if (c) {
    color = c->Copy();
  }
  return 0;
}

int TGUILabel::SetValueEffect(int type, float special) {
  valueEffectType = type;
  valueEffectSpecial = special;
  return 0;
}

int TGUILabel::SetSpriteName(const std::string& name) {
  spriteName = name;
  return 0;
}

// The sprite stays only while its name equals spriteName; otherwise the next GetSprite replaces it
// with a registry lookup.
int TGUILabel::SetSprite(const TSpritePtr& sprite) {
  _sprite = sprite;
  return 0;
}

int TGUILabel::SetValueSpriteMode(int mode) {
  valueSpriteMode = mode;
  _valueDimensionCache = nullptr;
  return 0;
}

TSpritePtr TGUILabel::GetSprite() {
  // With neither sprite nor name this returns null without a lookup. While the registry answers
  // with a sprite of another name, the test stays true and each call looks again, so one
  // registered later takes over.
  if ((!_sprite && !spriteName.empty()) || (_sprite && _sprite->GetName() != spriteName)) {
    _sprite = GetSpriteFromRegistry(spriteName, nullptr);
    // The placeholder sprite raises no change, or the repeated lookups would flag one on every
    // call.
    if (_sprite && _sprite->GetName() != "defaultsprite") {
      SetAppearanceChanged(true);
    }
  }
  return _sprite;
}

// Callers get the cached vector itself, so they must not modify it.
TVec2DPtr TGUILabel::GetValueDimension() {
  if (_valueDimensionCache) {
    return _valueDimensionCache;
  }
  float maxW = static_cast<float>(static_cast<int>(rect->GetW()));
  float maxH = static_cast<float>(static_cast<int>(rect->GetH()));
  const TSpritePtr s = GetSprite();
  if (s) {
    switch (valueSpriteMode) {
      case MODE_SPRITE_ONLY:
        _valueDimensionCache = std::make_shared<TVec2D>()->Init(
            static_cast<float>(s->GetWidth(true)), static_cast<float>(s->GetHeight(true)));
        return _valueDimensionCache;
      case MODE_SPRITE_LEFT_OF_TEXT:
      case MODE_SPRITE_RIGHT_OF_TEXT:
        // The text gets what the sprite leaves, and the sprite is added back afterwards. In a
        // label 100 wide with a sprite 16 wide the text may use 84; a text 40 wide then yields 56.
        maxW -= static_cast<float>(s->GetWidth(true));
        break;
      case MODE_SPRITE_ABOVE_TEXT:
      case MODE_SPRITE_BELOW_TEXT:
        maxH -= static_cast<float>(s->GetHeight(true));
        break;
      // The numbered variants, such as MODE_SPRITE_LEFT_OF_TEXT2, land here: no room is reserved
      // and the result is the text's size alone.
      default:
        break;
    }
  }

  const TBitmapFontPtr font = GetFont();
  TVec2DPtr result;
  if (font) {
    const float tw = font->GetWidth(value);
    // Only a text narrower than the label counts as one line; an exact fit is measured as a
    // wrapped block.
    if (maxW > 0 && tw < maxW) {
      result = std::make_shared<TVec2D>()->Init(tw, font->GetHeight(value));
    } else {
      result = font->GetBlockDimension(value, maxW, maxH, -1);
    }
  }
  if (!result) {
    result = std::make_shared<TVec2D>();
  }

  if (s) {
    switch (valueSpriteMode) {
      case MODE_SPRITE_LEFT_OF_TEXT:
      case MODE_SPRITE_RIGHT_OF_TEXT:
        result->x += static_cast<float>(s->GetWidth(true));
        break;
      case MODE_SPRITE_ABOVE_TEXT:
      case MODE_SPRITE_BELOW_TEXT:
        result->y += static_cast<float>(s->GetHeight(true));
        break;
      default:
        break;
    }
  }
  _valueDimensionCache = result;
  return result;
}

int TGUILabel::DrawContent() {
  const float X = GetScreenX();
  const float Y = GetScreenY();
  const float W = GetScreenWidth();
  const float H = GetScreenHeight();
  const float dx = contentDisplacement->x;
  const float dy = contentDisplacement->y;

  const TRememberedColor remembered;
  // Multiplying keeps the alpha in effect on entry: 0.5 there and a screen alpha of 0.5 give 0.25.
  SetAlpha(remembered.Alpha() * GetScreenAlpha());

  const TVec2DPtr d = GetValueDimension();
  const TSpritePtr s = GetSprite();
  const TBitmapFontPtr font = GetFont();
  const float sw = s ? static_cast<float>(s->GetWidth(true)) : 0.0f;
  const float sh = s ? static_cast<float>(s->GetHeight(true)) : 0.0f;
  // The inset cancels out, leaving the vertical middle moved up by one: Y 10 and H 20 give 19 for
  // any dy.
  const float cy = Y + dy + (H - 2 * dy) / 2 - 1;

  // Returns the extent of the drawn block, which the right-of and below modes need to place the
  // sprite after the text.
  auto drawText = [&](float x, float y, float w, float h) -> TVec2DPtr {
    if (!font) {
      return std::make_shared<TVec2D>();
    }
    return font->drawBlock(value, x, y, w, h, contentPosition, color, valueEffectType, true,
                           valueEffectSpecial, true, false, -1);
  };
  auto drawSprite = [&](float x, float y, const TVec2DPtr& alignment) {
    s->Draw(x, y, -1, alignment, 1.0f, false);
  };

  // drawSprite dereferences s unchecked, so a label without a sprite has to end up in the
  // text-only branch.
  const int mode = s ? valueSpriteMode : MODE_TEXT_ONLY;
  switch (mode) {
    case MODE_SPRITE_ONLY:
      drawSprite(X + W / 2, Y + H / 2, ALIGN_CENTER_CENTER);
      break;
    case MODE_SPRITE_LEFT_OF_TEXT:
      drawText(X + dx + sw, Y + dy, W - 2 * dx, H - 2 * dy);
      drawSprite(X + dx, cy, ALIGN_LEFT_CENTER);
      break;
    case MODE_SPRITE_LEFT_OF_TEXT2:
      drawText(X + dx, Y + dy, W - 2 * dx, H - 2 * dy);
      drawSprite(X + dx, cy, ALIGN_LEFT_CENTER);
      break;
    case MODE_SPRITE_LEFT_OF_TEXT3:
      drawText(X + dx, Y + dy, W - 2 * dx, H - 2 * dy);
      // In this mode d->x is the text width alone, so this is the left edge of centred text, and
      // the sprite ends there. With W 200 and a text 80 wide that is X + 60.
      drawSprite(X + (W - d->x) / 2, cy, ALIGN_RIGHT_CENTER);
      break;
    case MODE_SPRITE_RIGHT_OF_TEXT: {
      const TVec2DPtr r = drawText(X + dx, Y + dy, W - 2 * dx - sw, H - 2 * dy);
      drawSprite(X + dx + r->x, Y + dy + r->y / 2, nullptr);
      break;
    }
    case MODE_SPRITE_RIGHT_OF_TEXT2: {
      const TVec2DPtr r = drawText(X + dx, Y + dy, W - 2 * dx, H - 2 * dy);
      drawSprite(X + dx + r->x, Y + dy + r->y / 2, nullptr);
      break;
    }
    case MODE_SPRITE_ABOVE_TEXT:
      // The sprite sits centred on the top edge; the text runs in a rectangle grown by the
      // sprite height so that it can settle below it.
      drawSprite(X + W / 2, Y + dy, ALIGN_CENTER_CENTER);
      drawText(X + dx + sw, Y + dy, W - 2 * dx, H - 2 * dy + sh);
      break;
    case MODE_SPRITE_BELOW_TEXT: {
      const TVec2DPtr r = drawText(X + dx, Y + dy, W - 2 * dx, H - 2 * dy);
      drawSprite(X + W / 2, Y + dy + r->y, ALIGN_CENTER_CENTER);
      break;
    }
    default:  // text only, and the right-of-text-3 mode, which places no sprite
      drawText(X + dx, Y + dy, W - 2 * dx, H - 2 * dy);
      break;
  }

  return 0;
}

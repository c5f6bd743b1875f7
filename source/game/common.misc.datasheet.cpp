/*
 * Draws and measures the parts that datasheets are made of: content areas, the border, boxes,
 * messages and progress bars. Callers fetch the one shared skin through GetDatasheetSkin; it is
 * built on the first request from the font manager and the sprite registry. Sprite names are put
 * together from the skin's base key, a part and a type, so a new type needs only a sprite with the
 * right name. Boxes and messages share DrawStrip for drawing and GetStripSize for measuring. The
 * content methods turn a sheet's outer frame into the area inside its padding.
 */
#include "game/common.misc.datasheet.h"

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TDatasheetSkin)

TDatasheetSkinPtr TDatasheetSkin::defaultSkin;

namespace {

TSpritePtr Sprite(const std::string& name) {
  return GetSpriteFromRegistry(name);
}

// A missing sprite counts as height 0, so measuring works without it.
float SpriteHeight(const TSpritePtr& sprite) {
  return sprite ? static_cast<float>(sprite->GetHeight(true)) : 0.0f;
}

// Draws nothing for a missing sprite. The clip limits what is visible without changing the area
// the sprite is stretched over.
void DrawSpriteArea(const TSpritePtr& sprite, float x, float y, float w, float h,
                    const TRectanglePtr& clip = nullptr) {
  if (sprite) {
    sprite->DrawArea(x, y, w, h, -1, TSprite::BORDER_NONE, clip);
  }
}

// A missing sprite gets a fresh default rectangle, which lets callers read the insets without a
// null test.
TRectanglePtr ContentBorder(const TSpritePtr& sprite) {
  return sprite ? sprite->GetNinePatchContentBorder() : std::make_shared<TRectangle>();
}

}  // namespace

// Fonts and border padding are read once and kept, so the fonts and the border sprite must be
// loaded before the first GetSkin call.
TDatasheetSkinPtr TDatasheetSkin::CreateDefault() {
  auto skin = std::make_shared<TDatasheetSkin>();
  skin->textColorGood = TColor::Create(45, 80, 10, 1.0f);
  skin->textColorNeutral = TColor::CreateGrey(25, 1.0f);
  skin->textColorLabel = TColor::CreateGrey(75, 1.0f);
  skin->textColorWarning = TColor::Create(80, 45, 10, 1.0f);
  skin->textColorBad = TColor::Create(80, 10, 10, 1.0f);

  const auto fonts = GetBitmapFontManager();
  skin->defaultFont = fonts->baseFont;
  skin->fontNormal = fonts->baseFont;
  skin->fontBold = fonts->baseFontBold;
  // A base font of size 12 gives a small font of 11. Without a base font the size is 0 and the
  // request goes out with -1, the value the thin font passes as well.
  const int normalSize = skin->fontNormal ? skin->fontNormal->FSize : 0;
  skin->fontSmall = fonts->Get("default", normalSize - 1, -1);
  skin->fontSemiBold = fonts->Get("defaultThin", -1, 1);
  skin->fontCaption = fonts->Get("default", 13, 1);

  // The border sprite's content insets are shared by every sheet; its bottom row is one pixel
  // into the frame, so the content may run one pixel lower.
  const TSpritePtr border = Sprite(skin->spriteBaseKey + "_border");
  if (border) {
    skin->contentPadding->CopyFrom(border->GetNinePatchContentBorder());
  }
  skin->contentPadding->SetBottom(skin->contentPadding->GetBottom() - 1.0f);
  return skin;
}

// The name has no influence: every request gets the same skin.
TDatasheetSkinPtr TDatasheetSkin::GetSkin(const std::string& /*name*/) {
  if (!defaultSkin) {
    defaultSkin = CreateDefault();
  }
  return defaultSkin;
}

// Gives up the class's own reference. Sheets that still hold the skin keep it alive, and the next
// GetSkin builds a new one with the fonts and sprites of that time.
void TDatasheetSkin::Release() {
  defaultSkin.reset();
}

int TDatasheetSkin::RenderContent(int x, int y, int width, int height,
                                  const std::string& contentType) {
  DrawSpriteArea(Sprite(spriteBaseKey + "_content_" + contentType), static_cast<float>(x),
                 static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
  return 0;
}

int TDatasheetSkin::RenderBorder(int x, int y, int width, int height) {
  DrawSpriteArea(Sprite(spriteBaseKey + "_border"), static_cast<float>(x), static_cast<float>(y),
                 static_cast<float>(width), static_cast<float>(height));
  return 0;
}

// Draws from back to front: strip, icon, text. The text height is separate from the height because
// a negative height is passed on to the sprite as it is, while the text block needs a real number.
int TDatasheetSkin::DrawStrip(const std::string& spriteName, int x, int y, int width, int height,
                              const std::string& text, const std::string& iconName, int textHeight,
                              const TBitmapFontPtr& font, const TVec2DPtr& alignment,
                              const TColorPtr& color) {
  const TSpritePtr sprite = Sprite(spriteName);
  DrawSpriteArea(sprite, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height));
  if (!iconName.empty()) {
    const TSpritePtr icon = Sprite(spriteBaseKey + "_icon_" + iconName);
    if (icon) {
      // The icon sits at the strip's outer corner in its own size; the content insets apply only
      // to the text.
      icon->Draw(static_cast<float>(x), static_cast<float>(y), -1, ALIGN_LEFT_TOP, 1.0f);
    }
  }
  if (text.empty()) {
    return 0;
  }
  const TBitmapFontPtr useFont = font ? font : GetDefaultFont();
  if (!useFont) {
    return 0;
  }
  // Keeps the text inside the strip's frame: with insets of 6 left and 4 right, a strip 200 wide
  // leaves 190 for the text, starting 6 pixels in.
  const TRectanglePtr cb = ContentBorder(sprite);
  const float l = cb->GetLeft(), t = cb->GetTop(), r = cb->GetRight(), b = cb->GetBottom();
  useFont->drawBlock(text, static_cast<float>(x) + l, static_cast<float>(y) + t,
                     static_cast<float>(width) - (l + r), static_cast<float>(textHeight) - (t + b),
                     alignment, color, TBitmapFont::STYLE_NONE, true, 1.0f, true, true, -1);
  return 0;
}

int TDatasheetSkin::RenderBox(int x, int y, int width, int height, const std::string& text,
                              const std::string& iconName, const std::string& boxType,
                              const TBitmapFontPtr& font, const TVec2DPtr& alignment,
                              const std::string& textColorKey) {
  int textHeight = height;
  // A negative height means the natural one. It is measured on the neutral box, whatever type is
  // drawn, and is needed only when there is text.
  if (!text.empty() && height < 0) {
    textHeight = static_cast<int>(
        GetBoxSize(width, height, text, iconName, "neutral", nullptr, nullptr)->GetY());
  }
  // Without a colour key of its own the text takes the colour named like the box type; an unknown
  // name gives a null colour.
  const std::string key = textColorKey.empty() ? boxType : textColorKey;
  return DrawStrip(spriteBaseKey + "_box_" + boxType, x, y, width, height, text, iconName,
                   textHeight, font, alignment ? alignment : ALIGN_CENTER_CENTER,
                   GetTextColor(key));
}

// A height above 0 is taken as given. Otherwise the taller of strip and icon decides: a strip of
// 20 with an icon of 24 gives 24. The width is passed through unchanged.
TVec2DPtr TDatasheetSkin::GetStripSize(const std::string& spriteName, int width, int height,
                                       const std::string& iconName) {
  const float w = static_cast<float>(width);
  if (height > 0) {
    return std::make_shared<TVec2D>()->Init(w, static_cast<float>(height));
  }
  float h = SpriteHeight(Sprite(spriteName));
  if (!iconName.empty()) {
    const float iconH = SpriteHeight(Sprite(spriteBaseKey + "_icon_" + iconName));
    if (iconH > h) {
      h = iconH;
    }
  }
  return std::make_shared<TVec2D>()->Init(w, h);
}

// Text, font and alignment do not count, so a long text does not make the box taller.
TVec2DPtr TDatasheetSkin::GetBoxSize(int width, int height, const std::string& /*text*/,
                                     const std::string& iconName, const std::string& boxType,
                                     const TBitmapFontPtr& /*font*/,
                                     const TVec2DPtr& /*alignment*/) {
  return GetStripSize(spriteBaseKey + "_box_" + boxType, width, height, iconName);
}

// Works like RenderBox, but aligns the text to the left by default and takes its colour from the
// message type alone.
int TDatasheetSkin::RenderMessage(int x, int y, int width, int height, const std::string& text,
                                  const std::string& iconName, const std::string& msgType,
                                  const TBitmapFontPtr& font, const TVec2DPtr& alignment) {
  int textHeight = height;
  if (!text.empty() && height < 0) {
    textHeight = static_cast<int>(
        GetMessageSize(width, height, text, iconName, "neutral", nullptr, nullptr)->GetY());
  }
  return DrawStrip(spriteBaseKey + "_msg_" + msgType, x, y, width, height, text, iconName,
                   textHeight, font, alignment ? alignment : ALIGN_LEFT_CENTER,
                   GetTextColor(msgType));
}

TVec2DPtr TDatasheetSkin::GetMessageSize(int width, int height, const std::string& /*text*/,
                                         const std::string& iconName, const std::string& msgType,
                                         const TBitmapFontPtr& /*font*/,
                                         const TVec2DPtr& /*alignment*/) {
  return GetStripSize(spriteBaseKey + "_msg_" + msgType, width, height, iconName);
}

int TDatasheetSkin::RenderBar(float x, float y, int width, int height, float progress,
                              float secondProgress, const std::string& barType) {
  const TSpritePtr background = Sprite(spriteBaseKey + "_" + barType + "_unfilled");
  const TSpritePtr fill = Sprite(spriteBaseKey + "_" + barType + "_filled");
  // Only -1 asks for the sprite's own height; other values are used as given.
  if (height == -1) {
    height = static_cast<int>(SpriteHeight(background));
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  DrawSpriteArea(background, x, y, w, h);

  const TRectanglePtr cb = ContentBorder(background);
  const float left = cb->GetLeft();
  // Cut to whole pixels. Both fills below use this width, so their shared edge falls on the same
  // spot.
  const float inner = static_cast<float>(static_cast<int>(w - left - cb->GetRight()));
  if (secondProgress > progress) {
    // The part still to come shows faintly behind the reached part.
    SetAlpha(GetAlpha() * 0.25f);
    // The fill is stretched over the whole inner width and only clipped, so its pattern does not
    // shrink with the value. With an inner width of 200, progress 0.25 and second progress 0.75,
    // the clip starts 50 pixels in and is 100 wide.
    DrawSpriteArea(fill, x + left, y, inner, h,
                   std::make_shared<TRectangle>()->Init(x + left + progress * inner, y,
                                                        inner * (secondProgress - progress), h));
    // Undoes the factor 0.25 from above. The two must stay reciprocal, or each bar would change
    // the opacity of whatever is drawn after it.
    SetAlpha(GetAlpha() * 4.0f);
  }
  // At 0 or below just the background, and possibly the faint part, is visible.
  if (progress > 0) {
    DrawSpriteArea(fill, x + left, y, inner, h,
                   std::make_shared<TRectangle>()->Init(x + left, y, inner * progress, h));
  }
  return 0;
}

TVec2DPtr TDatasheetSkin::GetBarSize(int width, int height, const std::string& barType) {
  if (height == -1) {
    height = static_cast<int>(SpriteHeight(Sprite(spriteBaseKey + "_" + barType + "_filled")));
  }
  return std::make_shared<TVec2D>()->Init(static_cast<float>(width), static_cast<float>(height));
}

// Hands out the skin's own rectangle and not a copy: a change made by a caller shifts the content
// of every sheet.
TRectanglePtr TDatasheetSkin::GetContentPadding() {
  return contentPadding;
}

// Here and in the three methods below fractions are cut off, so the results are whole pixels.
int TDatasheetSkin::GetContentX(float x) {
  return static_cast<int>(x + contentPadding->GetLeft());
}

int TDatasheetSkin::GetContentY(float y) {
  return static_cast<int>(y + contentPadding->GetTop());
}

// Both sides are taken off: a sheet 360 wide with 5 pixels of padding on each side leaves 350.
int TDatasheetSkin::GetContentW(float width) {
  return static_cast<int>(width - contentPadding->GetLeft() - contentPadding->GetRight());
}

int TDatasheetSkin::GetContentH(float height) {
  return static_cast<int>(height - contentPadding->GetTop() - contentPadding->GetBottom());
}

// Upper and lower case do not matter. An unknown key gives null, so callers must be ready for a
// missing colour; the others are the skin's shared objects.
TColorPtr TDatasheetSkin::GetTextColor(const std::string& key) {
  const std::string k = LowerCase(key);
  if (k == "good") {
    return textColorGood;
  }
  if (k == "neutral") {
    return textColorNeutral;
  }
  if (k == "bad") {
    return textColorBad;
  }
  if (k == "warning") {
    return textColorWarning;
  }
  if (k == "label") {
    return textColorLabel;
  }
  return nullptr;
}

TBitmapFontPtr TDatasheetSkin::GetDefaultFont() {
  // Asks the font manager again when the skin was built before a base font existed; the result can
  // still be null, which DrawStrip tests for.
  return defaultFont ? defaultFont : GetBitmapFontManager()->baseFont;
}

TDatasheetSkinPtr GetDatasheetSkin(const std::string& name) {
  return TDatasheetSkin::GetSkin(name);
}

/*
 * Turns font files into bitmap fonts whose glyphs are packed into one char map image, and hands
 * them out by name, size and style. Create loads a file or shares the tables of a living font with
 * the same file, size and style; InitFont then loads the glyphs, runs the effects and paints the
 * char map, in that order. Static counters of loaded fonts and glyph pixels bound what all fonts
 * take together. The style class keeps stacks of name, size, style and colour, and resolves them
 * to a font through the manager, which creates missing variants on request.
 */
#include "quorm/base.gfx.bitmapfont.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TBitmapFontChar)
QUORM_REGISTER_CLASS(TBitmapFont)
QUORM_REGISTER_CLASS(TBitmapFontStyle)
QUORM_REGISTER_CLASS(TBitmapFontManager)

TPixmapPtr TBitmapFont::drawToPixmap;
TVec2DPtr TBitmapFont::pixmapOrigin = std::make_shared<TVec2D>();
// Own black and white: the colour unit's constants may not be made yet while these are.
TColorPtr TBitmapFont::shadowColor = TColor::Create(0, 0, 0, 1.0f);
TColorPtr TBitmapFont::embossColor = TColor::Create(255, 255, 255, 1.0f);
int64_t TBitmapFont::_allGlyphPixels = 0;
int TBitmapFont::_loadedFonts = 0;

TBitmapFont::~TBitmapFont() {
  // Gives this font's share back to the totals. A font that draws from another's tables has
  // counted neither pixels nor a file of its own unless it loaded glyphs later, so nothing is
  // given back twice.
  _allGlyphPixels -= _glyphPixels;
  if (_loadedOwnFile) {
    --_loadedFonts;
  }
}

TBitmapFontPtr TBitmapFontManager::systemFont;
int TBitmapFontManager::_defaultFlags = 4;
std::shared_ptr<TBitmapFontManager> TBitmapFontManager::_instance;

std::shared_ptr<TImageFont> LoadTrueTypeFont(const std::string& file, int size, int style,
                                             TFileResult* read, TFontFileTotals* totals) {
  // The platform loader already gives smooth fonts filtered, mipmapped glyph images.
  return LoadImageFont(file, size, style, read, totals);
}

namespace {

// Fonts rendered from their own file, by file, size and style, while they live.
std::map<std::tuple<std::string, int, int>, std::weak_ptr<TBitmapFont>>& RenderedFonts() {
  // Weak entries let a font die with its last user; an expired one locks to null and is
  // overwritten when that file is next loaded at this size and style.
  static std::map<std::tuple<std::string, int, int>, std::weak_ptr<TBitmapFont>> fonts;
  return fonts;
}

std::string WhyNotLoaded(TFileResult read) {
  switch (read) {
    case TFileResult::Missing:
      return "is missing";
    case TFileResult::NotRegular:
    case TFileResult::Linked:
      return "is no regular file";
    case TFileResult::TooLarge:
      return "has more than " + std::to_string(kMaxFontFileBytes) +
             " bytes, the most a font file may have";
    case TFileResult::Failed:
      return "cannot be read";
    case TFileResult::Ok:
      break;
  }
  // Reached when the file was read without trouble, yet no font came out of it.
  return "is no font";
}

int ClampedFontSize(int size) {
  const int clamped = std::clamp(size, TBitmapFont::kMinSize, TBitmapFont::kMaxSize);
  if (clamped != size) {
    TLogger::Log("TBitmapFont.Create",
                 "Font size " + std::to_string(size) + " is out of range, " +
                     std::to_string(clamped) + " is used.",
                 LOG_WRN);
  }
  return clamped;
}

}  // namespace

// --- TBitmapFontChar ----------------------------------------------------------------------------

TBitmapFontCharPtr TBitmapFontChar::Init(TImagePtr image, float x, float y, float w, float h,
                                         float advance) {
  img = std::move(image);
  area->Init(x, y, w, h);
  charWidth = advance;
  return SelfAs<TBitmapFontChar>();
}

// --- TBitmapFont: construction and glyphs -------------------------------------------------------

TBitmapFontPtr TBitmapFont::Create(const std::string& name, const std::string& file, int size,
                                   int style) {
  // Clamped first, so that the unique id, the sharing key and the loader all work with the size
  // really used.
  size = ClampedFontSize(size);
  auto font = std::make_shared<TBitmapFont>();
  font->FName = name;
  font->FFile = file;
  font->FSize = size;
  font->FStyle = style;
  font->uniqueID = name + "_" + file + "_" + std::to_string(size) + "_" + std::to_string(style);
  font->gfx = CurrentGraphics();
  // The name is no part of the key: two names for one file at the same size and style share one
  // set of glyphs.
  const auto key = std::make_tuple(FileIdentity(file), size, style);
  if (const auto same = file.empty() ? nullptr : RenderedFonts()[key].lock()) {
    // The new font gets its own name and id but draws from the tables and char map of the living
    // one, so InitFont is not run. The tables are copied only once one of the two writes to them.
    font->FImageFont = same->FImageFont;
    font->_glyphs = same->_glyphs;
    font->spriteSet = same->spriteSet;
    font->MaxSigns = same->MaxSigns;
    font->glyphCount = same->glyphCount;
    font->ExtraChars = same->ExtraChars;
    font->displaceY = same->displaceY;
    // Refers to the source font until this one paints a char map of its own.
    font->_sharedFrom = same;
    return font;
  }
  TFileResult read = TFileResult::Ok;
  // The budget counts fonts loaded from their own file, not shared ones: with a budget of 3 and 3
  // loaded, a fourth file gets the drawing layer's font, while a sharer has already returned
  // above.
  const bool room = _loadedFonts < loadedFontsBudget;
  // A file shared with a font alive costs nothing more; any other is decided from its size
  // before it is read.
  TFontFileTotals totals;
  totals.heldLimit = fontFileBytesBudget;
  font->FImageFont = room ? LoadTrueTypeFont(file, size, style, &read, &totals) : nullptr;
  if (font->FImageFont) {
    // Entered only when the file itself was loaded. A font that fell back to the drawing layer's
    // font stays out, so a later request for the file tries to load it again.
    RenderedFonts()[key] = font;
    font->_loadedOwnFile = true;
    ++_loadedFonts;
  } else if (!room && !file.empty()) {
    font->FImageFont = GetImageFont();
    TLogger::Log("TBitmapFont.Create",
                 "Font \"" + ShownPath(file) + "\" at " + std::to_string(size) +
                     " px is not loaded: " + std::to_string(loadedFontsBudget) +
                     " fonts (a file at one size and style) are loaded already, the most there "
                     "may be. The drawing layer's font is used.",
                 LOG_LOAD | LOG_ERR);
  } else if (totals.pastHeld) {
    font->FImageFont = GetImageFont();
    TLogger::Log("TBitmapFont.Create",
                 "Font \"" + ShownPath(file) + "\" at " + std::to_string(size) +
                     " px is not loaded: the font files held together would pass " +
                     std::to_string(fontFileBytesBudget) +
                     " bytes, the most there may be. The drawing layer's font is used.",
                 LOG_LOAD | LOG_ERR);
  } else if (totals.pastBudget) {
    font->FImageFont = GetImageFont();
    TLogger::Log("TBitmapFont.Create",
                 "Font \"" + ShownPath(file) + "\" at " + std::to_string(size) +
                     " px is not loaded: its file has " + std::to_string(totals.bytes) +
                     " bytes, and " + FileBudgetState() + ". The drawing layer's font is used.",
                 LOG_LOAD | LOG_ERR);
  } else {
    font->FImageFont = GetImageFont();
    // The system font names no file: taking the layer's font is what it is for.
    if (!file.empty() && font->FImageFont) {
      TLogger::Log("TBitmapFont.Create",
                   "Font \"" + ShownPath(file) +
                       "\" could not be loaded, the drawing layer's font is used. The file " +
                       WhyNotLoaded(read) + ".",
                   LOG_WRN);
    }
  }
  // Even the fallback may be missing, when the drawing layer has no font. Nothing has been counted
  // or entered by then.
  if (!font->FImageFont) {
    throw std::runtime_error("TBitmapFont.Create: font \"" + ShownPath(file) + "\" not found.");
  }
  font->InitFont(nullptr);
  return font;
}

// Copy on write: every change to the tables goes through here, so a font sharing them keeps what
// it had. The copy takes over the pointers, not the glyphs behind them, so an entry must be
// replaced rather than its glyph changed. Fetch the reference anew for each write, since a font
// created in between may have begun to share the tables.
TBitmapFontGlyphs& TBitmapFont::OwnGlyphs() {
  // Only fonts hold the tables, so more than one owner means another font draws from them.
  if (_glyphs.use_count() > 1) {
    _glyphs = std::make_shared<TBitmapFontGlyphs>(*_glyphs);
  }
  return *_glyphs;
}

void TBitmapFont::SetCharsEffectFunction(int position, TBitmapFontCharEffect function,
                                         TDataPtr config) {
  // Positions count from 1. Setting position 3 in an empty list makes three entries, of which the
  // first two stay empty. The effect shows only after the glyphs are next loaded through InitFont.
  if (position < 1) {
    return;
  }
  const auto index = static_cast<size_t>(position - 1);
  if (index >= _charsEffectFunc.size()) {
    _charsEffectFunc.resize(index + 1);
    _charsEffectFuncConfig.resize(index + 1);
  }
  _charsEffectFunc[index] = std::move(function);
  _charsEffectFuncConfig[index] = std::move(config);
}

void TBitmapFont::ApplyCharsEffect(const TDataPtr& config) {
  if (_charsEffectFunc.empty()) {
    return;
  }
  for (size_t code = 0; code < chars().size(); ++code) {
    // A copy of the pointer, which keeps the glyph alive while the effects run, even if the table
    // is replaced meanwhile.
    TBitmapFontCharPtr glyph = chars()[code];
    if (!glyph) {
      continue;
    }
    for (size_t i = 0; i < _charsEffectFunc.size(); ++i) {
      // A position left empty between two set ones is simply passed over.
      if (!_charsEffectFunc[i]) {
        continue;
      }
      const TDataPtr& own = _charsEffectFuncConfig[i];
      // Effects are chained in order of position, each working on the glyph the one before
      // returned. An effect's own configuration takes the place of the common one; the two are not
      // merged.
      glyph = _charsEffectFunc[i](*this, static_cast<int>(code), glyph, own ? own : config);
    }
    // Owned anew at each write: an effect may make a font (a variant it measures with) that
    // shares these tables meanwhile.
    OwnGlyphs().chars[code] = glyph;
  }
}

TBitmapFontPtr TBitmapFont::GetVariant(int size, int style) {
  // Goes through the manager by name, so a variant that exists already is returned and a new one
  // is added to the manager's list. A value of -1 keeps this font's size or style.
  return GetBitmapFont(FName, size == -1 ? FSize : size, style == -1 ? FStyle : style);
}

void TBitmapFont::InitFont(const TDataPtr& config) {
  // The order matters: effects may change a glyph's size, and the char map reserves its places
  // from the sizes they leave. Loading puts fresh glyphs into the table first, so repeating the
  // call does not apply an effect on top of its own earlier result.
  LoadCharsFromImgFont(FImageFont);
  ApplyCharsEffect(config);
  CreateCharmapImage(CreateCharmap(1));
}

void TBitmapFont::LoadExtendedCharacters() {
  // Lifts the limit on the character codes, then builds everything again. The char map becomes
  // this font's own, even if it was shared until now.
  MaxSigns = -1;
  InitFont(nullptr);
}

void TBitmapFont::LoadCharsFromImgFont(const std::shared_ptr<TImageFont>& imgFont) {
  if (!imgFont) {
    return;
  }
  const int count = imgFont->CountGlyphs();
  const int limit = MaxSigns == -1 ? count : MaxSigns;
  if (ExtraChars.empty()) {
    for (const char* extra : {"€", "…", "“", "”", "„", "«", "»", "▼", "◀", "▶", "■"}) {
      ExtraChars += extra;
    }
  }
  glyphCount = count;

  // The glyphs are loaded in code order until the font's share of the glyph budget is used up,
  // so the work and the memory stay bounded whatever size and file are given: a font of the
  // largest size would otherwise take gigabytes once every glyph of a large font is asked for.
  const int64_t others = _allGlyphPixels - _glyphPixels;
  // Large fonts must leave this part of the common budget untouched, so small ones can still be
  // loaded after them.
  const int64_t reserved = FSize > kSmallFontSize ? kSmallFontsReserve : 0;
  // The smaller of the font's own limit and what is left for all fonts, and never below 0. At 0,
  // glyphs with a pixel area still fail the check below, while empty ones such as a blank pass.
  const int64_t allowance =
      std::max<int64_t>(0, std::min(kMaxGlyphPixels, kMaxAllGlyphPixels - reserved - others));
  int64_t used = 0;
  int leftOutFrom = -1;
  // Loads one character if the font has it and the budget allows. The first glyph that does not
  // fit ends the loading for all later calls, even for smaller glyphs, so the loaded set does not
  // depend on which ones happen to fit.
  auto loadChar = [&](int code, bool measureCapitals) {
    if (leftOutFrom >= 0) {
      return;
    }
    const int index = imgFont->CharToGlyph(code);
    if (index < 0 || index > count) {
      return;
    }
    const auto glyph = imgFont->LoadGlyph(index);
    if (!glyph) {
      return;
    }
    const int64_t pixels = static_cast<int64_t>(std::max(glyph->width, 0.0f)) *
                           static_cast<int64_t>(std::max(glyph->height, 0.0f));
    // With an allowance of 1000 and 900 used, a glyph of 12 x 10 needs 120 and is left out.
    // Subtracting on this side keeps the sum from growing past the limit before it is checked.
    if (pixels > allowance - used) {
      leftOutFrom = code;
      return;
    }
    used += pixels;
    // The smallest y among these codes becomes the font's vertical displacement. It can only go
    // down, also when the glyphs are loaded again.
    if (measureCapitals && code >= 65 && code <= 94) {
      displaceY = std::min(displaceY, glyph->y);
    }
    resizeChars(code);
    OwnGlyphs().chars[static_cast<size_t>(code)] = std::make_shared<TBitmapFontChar>()->Init(
        glyph->image, glyph->x, glyph->y, glyph->width, glyph->height, glyph->advance);
  };
  // Here the limit applies to character codes. The extra characters below lie mostly beyond it,
  // such as the euro sign at 8364, and are loaded whatever MaxSigns says.
  for (int code = 0; code < limit; ++code) {
    loadChar(code, true);
  }
  for (const char32_t c : Utf8ToCodePoints(ExtraChars)) {
    // Not measured, so symbols with an unusual top edge cannot shift the text.
    loadChar(static_cast<int>(c), false);
  }
  _glyphPixels = used;
  _allGlyphPixels = others + used;
  if (leftOutFrom >= 0) {
    TLogger::Log("TBitmapFont.LoadCharsFromImgFont",
                 "Font \"" + ShownPath(FFile) + "\" at " + std::to_string(FSize) +
                     " px: its glyphs take more than " + std::to_string(allowance) +
                     " pixels (at most " + std::to_string(kMaxGlyphPixels) + " per font and " +
                     std::to_string(kMaxAllGlyphPixels) + " for all fonts, " +
                     std::to_string(kSmallFontsReserve) + " of them kept for fonts of up to " +
                     std::to_string(kSmallFontSize) + " px); the characters from code " +
                     std::to_string(leftOutFrom) + " on are left out.",
                 LOG_LOAD | LOG_ERR);
  }
}

namespace {

// Makes the index valid and adds a third of the old length as room, so that filling codes one by
// one does not resize each time. Length 300 and code 300 give 300 + 100 + 1 = 401 entries. New
// entries are null pointers, which the loops over the tables skip.
template <typename T>
void GrowToHold(std::vector<T>& array, int code) {
  const auto length = static_cast<int>(array.size());
  if (code >= length) {
    array.resize(static_cast<size_t>(code) + static_cast<size_t>(length / 3) + 1);
  }
}

}  // namespace

void TBitmapFont::resizeChars(int code) {
  GrowToHold(OwnGlyphs().chars, code);
}

void TBitmapFont::resizeCharsSprites(int code) {
  GrowToHold(OwnGlyphs().charsSprites, code);
}

// Reserves a place for each glyph, named by its code in decimal, which is how the painting step
// finds the glyph again. Spacing is added once per axis: a glyph of 10 x 14 with spacing 1 takes
// 11 x 15.
TSpriteAtlasPtr TBitmapFont::CreateCharmap(int spacing) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  for (size_t code = 0; code < chars().size(); ++code) {
    if (const auto& glyph = chars()[code]) {
      // The spacing keeps neighbouring glyphs from touching, also when filtered.
      atlas->AddElement(std::to_string(code),
                        SaturateToInt(glyph->area->GetW() + static_cast<float>(spacing)),
                        SaturateToInt(glyph->area->GetH() + static_cast<float>(spacing)));
    }
  }
  return atlas;
}

void TBitmapFont::CreateCharmapImage(const TSpriteAtlasPtr& atlas) {
  // The atlas has its final size only now that all the elements are in.
  auto pixmap = TPixmap::Create(atlas->w, atlas->h, _pixmapFormat, 4);
  // Places of an earlier char map would point into pixels that are gone; a pack of its own,
  // since the one before may be another font's too.
  OwnGlyphs().charsSprites.clear();
  spriteSet = std::make_shared<TSpritePack>()->Init(nullptr, uniqueID + "_charmap");
  _sharedFrom = nullptr;
  if (!pixmap) {
    // Only a font of the largest sizes with every glyph loaded gets here: it draws nothing.
    TLogger::Log("TBitmapFont.CreateCharmapImage",
                 "Char map of " + std::to_string(atlas->w) + " x " + std::to_string(atlas->h) +
                     " for \"" + FName + "\" is too large.",
                 LOG_ERR);
    spriteSet->image = nullptr;
    return;
  }
  // Cleared before painting, since the places do not cover the whole pixmap.
  pixmap->ClearPixels(0);
  // The atlas keeps its elements in ascending name order already.
  for (const auto& [name, rect] : atlas->elements) {
    // Turns the element's name back into the character code. The atlas order is that of names, not
    // of numbers, which does no harm because each sprite is stored by its code.
    const int code = ParseInt(name);
    if (code < 0 || code >= static_cast<int>(chars().size())) {
      continue;
    }
    const auto& glyph = chars()[static_cast<size_t>(code)];
    // A glyph without an image keeps its metrics in the character table but gets no sprite.
    if (!glyph || !glyph->img) {
      continue;
    }
    if (const auto glyphPixels = LockImage(glyph->img)) {
      DrawImageOnImage(glyphPixels, pixmap, SaturateToInt(rect->GetX()),
                       SaturateToInt(rect->GetY()));
    }
    UnlockImage(glyph->img);
    resizeCharsSprites(code);
    OwnGlyphs().charsSprites[static_cast<size_t>(code)] =
        std::make_shared<TSprite>()->Init(spriteSet, name, rect, nullptr, 0, nullptr, 0);
  }
  // Made last, from the finished pixmap. The sprites above were given the pack, so the pack has to
  // receive the image for them to draw.
  spriteSet->image = LoadImage(pixmap, IsSmooth() ? -1 : 0);
}

// --- TBitmapFontStyle ---------------------------------------------------------------------------

void TBitmapFontStyle::Reset() {
  fontNames.clear();
  fontSizes.clear();
  colors.clear();
  fontStyles[0] = 0;
  fontStyles[1] = 0;
}

TBitmapFontStyle& TBitmapFontStyle::Push(const std::string& name, int size, int style,
                                         const TColorPtr& color) {
  PushFontName(name);
  PushFontSize(size);
  PushFontStyle(style);
  PushColor(color);
  return *this;
}

void TBitmapFontStyle::PushColor(const TColorPtr& color) {
  // Null repeats the colour in force, so each push still has an entry for its pop to take.
  colors.push_back(color ? color : GetColor());
}

TColorPtr TBitmapFontStyle::PopColor() {
  if (colors.empty()) {
    return nullptr;
  }
  auto last = colors.back();
  colors.pop_back();
  return last;
}

// Bits 1 and 2 are counted separately instead of stacked, so nested styles add up. Pushing 1 and
// then 3 gives the counts 2 and 1; popping 3 leaves 1 and 0, so bit 1 is still on. Other bits are
// ignored.
void TBitmapFontStyle::PushFontStyle(int style) {
  if (style & 1) {
    ++fontStyles[0];
  }
  if (style & 2) {
    ++fontStyles[1];
  }
}

// The caller names the style to take off, as no order is remembered. A count at 0 stays there, so
// a surplus pop cannot spoil a later push.
int TBitmapFontStyle::PopFontStyle(int style) {
  if ((style & 1) && fontStyles[0] > 0) {
    --fontStyles[0];
  }
  if ((style & 2) && fontStyles[1] > 0) {
    --fontStyles[1];
  }
  return GetFontStyle();
}

void TBitmapFontStyle::PushFontSize(int size) {
  // Size 0 repeats the size in force, or stores 0 when none was pushed, and so keeps pushes and
  // pops paired.
  fontSizes.push_back(std::to_string(size == 0 ? GetFontSize() : size));
}

int TBitmapFontStyle::PopFontSize() {
  if (fontSizes.empty()) {
    return 0;
  }
  const int size = ParseInt(fontSizes.back());
  fontSizes.pop_back();
  return size;
}

void TBitmapFontStyle::PushFontName(const std::string& name) {
  fontNames.push_back(name);
}

// Returns the name taken off, not the one now in force; GetFontName gives that. Size and colour
// pop the same way, whereas PopFontStyle returns what remains.
std::string TBitmapFontStyle::PopFontname() {
  if (fontNames.empty()) {
    return "";
  }
  std::string name = fontNames.back();
  fontNames.pop_back();
  return name;
}

TColorPtr TBitmapFontStyle::GetColor() {
  if (!colors.empty()) {
    return colors.back();
  }
  // Without a pushed colour the drawing layer's current colour and alpha apply, read afresh at
  // each call.
  int r = 0, g = 0, b = 0;
  ::GetColor(r, g, b);
  return TColor::Create(r, g, b, GetAlpha());
}

std::string TBitmapFontStyle::GetFontName() const {
  return fontNames.empty() ? "" : fontNames.back();
}

int TBitmapFontStyle::GetFontSize() const {
  return fontSizes.empty() ? 0 : ParseInt(fontSizes.back());
}

int TBitmapFontStyle::GetFontStyle() const {
  // Builds the style from the counts: 2 and 1 give 3, 0 and 1 give 2.
  return (fontStyles[0] > 0 ? 1 : 0) + (fontStyles[1] > 0 ? 2 : 0);
}

TBitmapFontPtr TBitmapFontStyle::GetFont() const {
  return GetBitmapFont(GetFontName(), GetFontSize(), GetFontStyle());
}

// --- TBitmapFontManager -------------------------------------------------------------------------

std::shared_ptr<TBitmapFontManager> TBitmapFontManager::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TBitmapFontManager>();
  }
  return _instance;
}

void TBitmapFontManager::ResetInstance() {
  _instance.reset();
  // The system font is static and not owned by the manager, so it has to be dropped separately.
  systemFont.reset();
}

TBitmapFontPtr TBitmapFontManager::GetDefaultFont() {
  if (_defaultFont) {
    return _defaultFont;
  }
  if (!systemFont) {
    // The empty file name leads Create to the drawing layer's font. It stays out of the manager's
    // list and serves until a first font is added.
    systemFont = TBitmapFont::Create("SystemFont", "", 12, 4);
  }
  return systemFont;
}

TBitmapFontPtr TBitmapFontManager::Get(const std::string& name, int size, int style) {
  std::string lowerName = LowerCase(name);
  if (lowerName.empty()) {
    lowerName = "default";
  }
  // With the flags at 4, style 1 becomes 5. A style of -1 has all bits set and stays -1, so the
  // tests for an open style below still work.
  style |= _defaultFlags;
  // The default font is only consulted where the request leaves something open: a fresh program
  // without any image font could not make one, and a fully given request must still work.
  if (lowerName == "default" && size == -1 && style == -1) {
    return GetDefaultFont();
  }
  if (size == -1) {
    size = GetDefaultFont()->FSize;
  }
  if (style == -1) {
    style = GetDefaultFont()->FStyle;
  }
  // Clamped before the search, so that asking again finds the clamped font.
  size = ClampedFontSize(size);
  // A variant of a registered name reuses the file of a font with that name and style.
  const TBitmapFont* sameStyle = nullptr;
  // An exact match ends the search, the earliest in the list winning. Otherwise the last font with
  // this name and style lends its file: asking for size 20 when only size 12 is listed loads the
  // same file at 20.
  for (const auto& font : List) {
    if (font->FName != lowerName || font->FStyle != style) {
      continue;
    }
    sameStyle = font.get();
    if (font->FSize == size) {
      return font;
    }
  }
  // An unknown name is not refused: it is added with the default font's file, and the next request
  // for it finds that entry.
  return Add(lowerName, sameStyle ? sameStyle->FFile : GetDefaultFont()->FFile, size, style);
}

TBitmapFontPtr TBitmapFontManager::Copy(const std::string& sourceName, const std::string& newName,
                                        int size, int style) {
  const auto source = Get(sourceName, size, style);
  auto font = TBitmapFont::Create(newName, source->FFile, size, style);
  List.push_back(font);
  return font;
}

TBitmapFontPtr TBitmapFontManager::Add(const std::string& name, const std::string& file, int size,
                                       int style) {
  const std::string lowerName = LowerCase(name);
  // As in Get, the default font is asked only for what the call leaves open.
  if (size == -1) {
    size = GetDefaultFont()->FSize;
  }
  style |= _defaultFlags;
  if (style == -1) {
    style = GetDefaultFont()->FStyle;
  }
  const std::string fontFile = file.empty() ? GetDefaultFont()->FFile : file;
  auto font = TBitmapFont::Create(lowerName, fontFile, size, style);
  // Added without looking for an equal entry; with two alike, Get returns the earlier one.
  List.push_back(font);
  // The first font added becomes the default and takes over from the system font. Until this point
  // GetDefaultFont, as called above, still answers with the system font.
  if (!_defaultFont) {
    _defaultFont = font;
  }
  if (!baseFont) {
    baseFont = font;
  }
  if (!baseFontBold && (style & 1)) {
    baseFontBold = font;
  }
  return font;
}

std::shared_ptr<TBitmapFontManager> GetBitmapFontManager() {
  return TBitmapFontManager::GetInstance();
}

TBitmapFontPtr GetBitmapFont(const std::string& name, int size, int style) {
  return GetBitmapFontManager()->Get(name, size, style);
}

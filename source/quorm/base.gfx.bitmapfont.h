#pragma once
// Bitmap fonts: every glyph of a TrueType font at one size and style, rendered once, packed into
// one char map image and drawn glyph by glyph, with an inline markup for colour, bold and italic
// (base.gfx.bitmapfont.text.cpp). The font manager keeps every font made and creates missing size
// and style variants on demand from the file registered for a name. Fonts are shared by
// reference and live for the whole run (the manager never drops one). Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.font.h"
#include "platform/platform.gfx.h"
#include "platform/platform.object.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.gfx.spriteatlas.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TBitmapFont;
class TBitmapFontChar;
class TBitmapFontStyle;
class TBitmapFontManager;
using TBitmapFontPtr = std::shared_ptr<TBitmapFont>;
using TBitmapFontCharPtr = std::shared_ptr<TBitmapFontChar>;
using TBitmapFontStylePtr = std::shared_ptr<TBitmapFontStyle>;

// Opens a TrueType file at the size with the style bits (1 bold, 2 italic, 4 smooth) as an image
// font with room for all its glyphs; smooth fonts get filtered, mipmapped glyph images. Null when
// the file cannot be loaded; `read` and `totals`, when given, as for TTrueTypeFont::Load.
[[nodiscard]] std::shared_ptr<TImageFont> LoadTrueTypeFont(const std::string& file, int size,
                                                           int style, TFileResult* read = nullptr,
                                                           TFontFileTotals* totals = nullptr);

// One glyph: its bitmap, where that sits against the pen position and the top of the line box
// (area x, y) and how large it is (area w, h), and the pen advance.
class TBitmapFontChar : public TObject {
  QUORM_CLASS(TBitmapFontChar, TObject)
 public:
  TRectanglePtr area = std::make_shared<TRectangle>();
  float charWidth = 0;
  TImagePtr img;

  virtual TBitmapFontCharPtr Init(TImagePtr image, float x, float y, float w, float h,
                                  float advance);
};

// Takes (font, character code, glyph, configuration) and gives the glyph to use instead (the same
// object changed, or a new one).
using TBitmapFontCharEffect = std::function<TBitmapFontCharPtr(
    TBitmapFont& font, int code, TBitmapFontCharPtr glyph, const TDataPtr& config)>;

// The glyph tables of a font, by character code. Fonts of one file, size and style draw from one
// such object: a resource file may define one font a thousand times, and with its extra characters
// a font's tables hold some 13,000 entries each. A font copies them before it changes them.
struct TBitmapFontGlyphs {
  // Null where the font has none.
  std::vector<TBitmapFontCharPtr> chars = std::vector<TBitmapFontCharPtr>(256);
  // They point to the font's spriteSet as their pack but are not in its list of sprites.
  std::vector<TSpritePtr> charsSprites;
};

class TBitmapFont : public TObject {
  QUORM_CLASS(TBitmapFont, TObject)
 public:
  static constexpr int STYLE_NONE = 0;
  static constexpr int STYLE_EMBOSS = 1;
  static constexpr int STYLE_SHADOW = 2;
  static constexpr int STYLE_GLOW = 3;

  std::string FName;  // lower case when made by the manager
  std::string FFile;
  int FSize = 0;
  int FStyle = 0;  // bits: 1 bold, 2 italic, 4 smooth
  std::shared_ptr<TImageFont> FImageFont;
  // The pack of the char map image all glyphs are drawn from.
  TSpritePackPtr spriteSet;
  int MaxSigns = 256;  // character codes loaded; -1 = every glyph of the font
  int glyphCount = 0;
  std::string ExtraChars;  // characters loaded whatever MaxSigns says
  TGraphicsContextPtr gfx;
  std::string uniqueID;
  // Smallest top offset of the capitals, taken off every glyph's y when drawing.
  float displaceY = 100.0f;
  float lineHeightModifier = 1.2f;
  float spaceWidthModifier = 1.0f;
  int tabWidth = 15;
  // Styled drawing starts at whole pixels.
  int drawAtFixedPoints = 1;

  // While set, drawing writes into this pixmap instead of the screen, shifted by pixmapOrigin.
  static TPixmapPtr drawToPixmap;
  static TVec2DPtr pixmapOrigin;
  static TColorPtr shadowColor;
  static TColorPtr embossColor;

  // Pixel sizes a font may have; sizes outside are logged and clamped, since a glyph table at
  // thousands of pixels takes gigabytes and many seconds to render.
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 512;
  // Pixels the glyph bitmaps of one font may take, and of all fonts alive together. Each glyph
  // pixel is held about three times (glyph image, char map, its texture), so the limits keep the
  // fonts within some 200 MB; the game's fonts take about 20,000 each. Glyphs past the limit are
  // left out (they draw nothing), with one error line naming the file.
  static constexpr int64_t kMaxGlyphPixels = int64_t{4} << 20;
  static constexpr int64_t kMaxAllGlyphPixels = int64_t{16} << 20;
  // Of all fonts' share, this much is kept for fonts of up to kSmallFontSize pixels, so that a
  // few huge fonts never leave the text of the game's own small ones without glyphs.
  static constexpr int kSmallFontSize = 64;
  static constexpr int64_t kSmallFontsReserve = int64_t{4} << 20;
  // Fonts (a file at one size and style) loaded at once. Each costs about 250 KB before any
  // glyph (the face, its size, the tables), so this keeps that part within some 64 MB; the game
  // loads a few dozen. A font past it is refused with a line and drawn in the layer's font.
  static constexpr int kMaxLoadedFonts = 256;
  // The budget in force: kMaxLoadedFonts, lowered by tests that would otherwise load 256 fonts.
  static inline int loadedFontsBudget = kMaxLoadedFonts;
  // Bytes of font files held at once (each font file is kept whole while a font of it lives):
  // two files of the largest size, or six of the largest common fonts of every script. A font
  // whose file would pass it is refused with a line and drawn in the layer's font.
  static constexpr std::size_t kMaxAllFontFileBytes = std::size_t{128} << 20;
  // The budget in force: kMaxAllFontFileBytes, lowered by tests that would otherwise read
  // hundreds of megabytes.
  static inline std::size_t fontFileBytesBudget = kMaxAllFontFileBytes;
  // Fonts alive that loaded a file of their own.
  static int LoadedFonts() { return _loadedFonts; }

  ~TBitmapFont() override;

  const std::vector<TBitmapFontCharPtr>& chars() const { return _glyphs->chars; }
  const std::vector<TSpritePtr>& charsSprites() const { return _glyphs->charsSprites; }
  // The tables to change: this font's alone, copied first while another font draws from them.
  TBitmapFontGlyphs& OwnGlyphs();

  // Renders the font, or shares the glyphs and char map of a font alive of the same file (by what
  // it is, not how it is named), size and style (so that many definitions of one font cost one
  // font); refuses more than kMaxLoadedFonts; falls back to the platform's
  // current image font (the drawing layer's own one when nothing else is set) with a log line when
  // the file cannot be loaded, and throws only when there is none either.
  static TBitmapFontPtr Create(const std::string& name, const std::string& file, int size,
                               int style);

  // Positions count from 1; the configuration goes with the function.
  virtual void SetCharsEffectFunction(int position, TBitmapFontCharEffect function,
                                      TDataPtr config = nullptr);
  virtual void ApplyCharsEffect(const TDataPtr& config);
  // -1 keeps the font's own size or style.
  virtual TBitmapFontPtr GetVariant(int size = -1, int style = -1);
  // Loads the glyphs, applies the effects and builds the char map.
  virtual void InitFont(const TDataPtr& config);
  // Loads every glyph of the font (not only the first 256 codes) and rebuilds the char map.
  virtual void LoadExtendedCharacters();
  virtual void LoadCharsFromImgFont(const std::shared_ptr<TImageFont>& imgFont);
  // Grow the arrays (by a third more) so that the code fits.
  virtual void resizeChars(int code);
  virtual void resizeCharsSprites(int code);
  virtual TSpriteAtlasPtr CreateCharmap(int spacing);
  virtual void CreateCharmapImage(const TSpriteAtlasPtr& atlas);
  virtual int IsBold() const { return FStyle & 1; }
  virtual int IsSmooth() const { return FStyle & 4; }

  // --- text (base.gfx.bitmapfont.text.cpp); dimensions are (width, height) ---

  // Non-zero when the font has the "…" glyph.
  virtual int HasEllipsis();
  virtual std::string GetEllipsis();
  // Full: the height from the highest ascender to the lowest descender; else above the baseline.
  virtual int GetMaxCharHeight(bool full = true);
  virtual float GetWidth(const std::string& text);
  virtual float GetHeight(const std::string& text);
  // The last argument is not used.
  virtual float GetBlockHeight(const std::string& text, float width, float height,
                               float unused = -1);
  virtual float GetBlockWidth(const std::string& text, float width, float height,
                              float unused = -1);
  virtual TVec2DPtr GetBlockDimension(const std::string& text, float width, float height,
                                      float fixedLineHeight = -1);
  // Null draws on screen again (true); an image or pixmap becomes the target (false).
  static bool SetRenderTarget(const TObjectPtr& target);
  // Wraps the text into lines of at most the width (0 = unlimited) while they fit the height
  // (0 = unlimited); a cut text ends in the ellipsis.
  virtual std::vector<std::string> TextToMultiLine(const std::string& text, float width,
                                                   float height, float lineHeight,
                                                   bool wrapLastLine = true);
  virtual TVec2DPtr drawLinesBlock(const std::vector<std::string>& lines, float x, float y,
                                   float width, float height, const TVec2DPtr& alignment,
                                   const TColorPtr& color, int effect = STYLE_NONE,
                                   bool doDraw = true, float strength = 1.0f, bool ignored = true,
                                   bool singleLine = false, float fixedLineHeight = -1);
  virtual TVec2DPtr drawBlock(const std::string& text, float x, float y, float width, float height,
                              const TVec2DPtr& alignment = nullptr,
                              const TColorPtr& color = nullptr, int effect = STYLE_NONE,
                              bool doDraw = true, float strength = 1.0f, bool wrapLastLine = true,
                              bool singleLine = false, float fixedLineHeight = -1);
  // Text on a grey box of the given alpha.
  virtual TVec2DPtr drawWithBG(const std::string& text, float x, float y, float bgAlpha = 0.3f,
                               int bgGrey = 0, int effect = STYLE_NONE);
  virtual int ProcessCommand(const std::string& command, const std::string& payload,
                             TBitmapFontStyle& style);
  virtual TVec2DPtr draw(const std::string& text, float x, float y,
                         const TColorPtr& color = nullptr, bool doDraw = true);
  // Strength -1 means 1.0.
  virtual TVec2DPtr drawStyled(const std::string& text, float x, float y,
                               const TColorPtr& color = nullptr, int effect = STYLE_NONE,
                               bool doDraw = true, float strength = -1);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual TVec2DPtr __drawStyled(const std::string& text, float x, float y, const TColorPtr& color,
                                 int effect, bool doDraw, float strength, TBitmapFontStyle& style);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual TVec2DPtr __draw(const std::string& text, float x, float y, const TColorPtr& color,
                           bool doDraw, TBitmapFontStyle& style);

 protected:
  std::vector<TBitmapFontCharEffect> _charsEffectFunc;
  std::vector<TDataPtr> _charsEffectFuncConfig;
  int _pixmapFormat = PF_A8;
  int _maxCharHeight = 0;  // 0 = not measured yet
  int _maxCharHeightAboveBaseline = 0;
  int _hasEllipsis = -1;  // -1 = not measured yet
  // Glyph pixels loaded for this font, and for all fonts alive.
  int64_t _glyphPixels = 0;
  static int64_t _allGlyphPixels;
  // Whether this font loaded a file of its own (and counts in _loadedFonts, the fonts that did).
  bool _loadedOwnFile = false;
  static int _loadedFonts;
  // Shared with the fonts of the same file, size and style until one of them changes its glyphs.
  std::shared_ptr<TBitmapFontGlyphs> _glyphs = std::make_shared<TBitmapFontGlyphs>();
  // The font whose glyphs and char map this one draws with, until it loads its own; kept alive
  // with it, so that the glyphs stay counted once.
  TBitmapFontPtr _sharedFrom;

  // Draws the glyph of the code at the position with the colour in use.
  void DrawGlyph(int code, float x, float y, const TColorPtr& color);

  // What measuring a single line can note for wrapping: after each code point, the width the
  // line would measure if it ended there. Once the pen is past `stopBeyond` and pens can only
  // move on, no longer line can measure less, so the measuring stops there.
  struct TPrefixWidths {
    std::vector<float> widths;
    float stopBeyond = 0;
  };
  // One pass of DrawSplitLines over its lines: the pen, the markup state and the transform.
  class TLineRun;
  // The interpreter behind __draw, over text already split into lines.
  TVec2DPtr DrawSplitLines(const std::vector<std::u32string_view>& lines, float x, float y,
                           const TColorPtr& color, bool doDraw, TBitmapFontStyle& style,
                           TPrefixWidths* prefixWidths);
};

// The markup state of one drawing call: stacks of font names, sizes and colours and the bold and
// italic nesting counts.
class TBitmapFontStyle : public TObject {
  QUORM_CLASS(TBitmapFontStyle, TObject)
 public:
  std::vector<std::string> fontNames;
  std::vector<std::string> fontSizes;  // decimal texts
  int fontStyles[2] = {0, 0};          // bold count, italic count
  std::vector<TColorPtr> colors;
  int ignoreColorTag = 0;  // colour commands are ignored while above 0
  int ignoreStyleTags = 0;

  virtual void Reset();
  virtual TBitmapFontStyle& Push(const std::string& name, int size, int style,
                                 const TColorPtr& color);
  // Null pushes GetColor().
  virtual void PushColor(const TColorPtr& color);
  virtual TColorPtr PopColor();
  virtual void PushFontStyle(int style);
  virtual int PopFontStyle(int style);
  // 0 pushes GetFontSize().
  virtual void PushFontSize(int size);
  virtual int PopFontSize();
  virtual void PushFontName(const std::string& name);
  virtual std::string PopFontname();
  // The last colour, or the drawing layer's colour and alpha when there is none.
  virtual TColorPtr GetColor();
  virtual std::string GetFontName() const;
  virtual int GetFontSize() const;
  virtual int GetFontStyle() const;
  virtual TBitmapFontPtr GetFont() const;
};

// Keeps every font made and answers requests by name, size and style. A singleton.
class TBitmapFontManager : public TObject {
  QUORM_CLASS(TBitmapFontManager, TObject)
 public:
  TBitmapFontPtr baseFont;
  TBitmapFontPtr baseFontBold;
  TBitmapFontPtr baseFontItalic;
  TBitmapFontPtr baseFontSmall;
  TBitmapFontPtr _defaultFont;
  std::vector<TBitmapFontPtr> List;  // in creation order

  // Made on the first need of a default font while none is registered.
  static TBitmapFontPtr systemFont;
  // Added to every requested style: fonts are smooth.
  static int _defaultFlags;

  static std::shared_ptr<TBitmapFontManager> GetInstance();
  // A fresh manager and no system font (tests).
  static void ResetInstance();

  virtual TBitmapFontPtr GetDefaultFont();
  // An empty name means "default"; -1 for size or style means the default font's.
  virtual TBitmapFontPtr Get(const std::string& name, int size = -1, int style = -1);
  // A font of the source's file under a new name (kept as given, not lower-cased).
  virtual TBitmapFontPtr Copy(const std::string& sourceName, const std::string& newName, int size,
                              int style);
  virtual TBitmapFontPtr Add(const std::string& name, const std::string& file, int size, int style);

 private:
  static std::shared_ptr<TBitmapFontManager> _instance;
};

std::shared_ptr<TBitmapFontManager> GetBitmapFontManager();
TBitmapFontPtr GetBitmapFont(const std::string& name = "", int size = -1, int style = -1);

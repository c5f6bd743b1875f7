// Text drawing and measuring of TBitmapFont: the markup interpreter, text effects, wrapping into
// blocks. Measuring runs the very same code with drawing switched off, so measured and drawn sizes
// always agree.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"

namespace {

constexpr char32_t kBar = U'|';
constexpr char32_t kBackslash = U'\\';
constexpr char32_t kTab = 9;
constexpr char32_t kSpace = 32;

// Carriage returns count as line breaks of their own (a CR LF pair makes two).
std::vector<std::u32string> SplitLines(const std::string& text) {
  std::vector<std::u32string> lines(1);
  for (const char32_t c : Utf8ToCodePoints(text)) {
    if (c == U'\r' || c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

TColorPtr ReadDrawColor() {
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  return TColor::Create(r, g, b, GetAlpha());
}

void SetDrawColor(const TColor& color) {
  SetColor(color.r, color.g, color.b);
  SetAlpha(color.a);
}

// The line gap below a line of height h: the modifier's share of it, rounded up.
float LineGap(int h, float modifier) {
  return std::ceil(static_cast<float>(h) * (modifier - 1.0f));
}

}  // namespace

// --- markup --------------------------------------------------------------------------------------

int TBitmapFont::ProcessCommand(const std::string& command, const std::string& payload,
                                TBitmapFontStyle& style) {
  if (command == "color") {
    if (style.ignoreColorTag > 0) {
      return 0;
    }
    const auto values = Split(payload, ',');
    if (values.size() >= 3) {
      const float alpha =
          values.size() >= 4 ? static_cast<float>(ParseInt(values[3])) / 255.0f : 1.0f;
      style.PushColor(
          TColor::Create(ParseInt(values[0]), ParseInt(values[1]), ParseInt(values[2]), alpha));
    } else {
      style.PushColor(style.GetColor()->Copy());
    }
  } else if (command == "/color") {
    if (style.ignoreColorTag <= 0) {
      style.PopColor();
    }
  } else if (command == "b") {
    style.PushFontStyle(1);
  } else if (command == "/b") {
    style.PopFontStyle(1);
  } else if (command == "i") {
    style.PushFontStyle(2);
  } else if (command == "/i") {
    style.PopFontStyle(2);
  }
  return 0;
}

void TBitmapFont::DrawGlyph(int code, float x, float y, const TColorPtr& color) {
  const auto& sprite = charsSprites()[static_cast<size_t>(code)];
  if (drawToPixmap) {
    sprite->DrawOnImage(drawToPixmap, SaturateToInt(x + pixmapOrigin->x),
                        SaturateToInt(y + pixmapOrigin->y), -1, nullptr, color);
  } else {
    sprite->Draw(x, y, -1, nullptr, 1.0f);
  }
}

TVec2DPtr TBitmapFont::__draw(const std::string& text, float x, float y, const TColorPtr& color,
                              bool doDraw, TBitmapFontStyle& style) {
  const auto lines = SplitLines(text);
  return DrawSplitLines(std::vector<std::u32string_view>(lines.begin(), lines.end()), x, y, color,
                        doDraw, style, nullptr);
}

// The markup interpreter. A command runs from one unescaped bar to the next and may span a line
// break; glyphs come from the style font (this font's variant for the current bold and italic
// state), and the pen moves by the glyph advances. Line heights only grow from line to line, and
// the gap between two lines is added twice: once after the first line and once before the second.
class TBitmapFont::TLineRun {
 public:
  TLineRun(TBitmapFont& font, float x, float y, TColorPtr inUse, bool doDraw,
           TBitmapFontStyle& style, TPrefixWidths* prefixWidths);

  // One line of the text; false once the prefix widths have seen enough (the line still counts).
  bool RunLine(std::u32string_view line, bool first, bool last);
  // The width of the widest line and the height of all of them.
  TVec2DPtr Size() const { return std::make_shared<TVec2D>()->Init(_width, _penY); }

 private:
  TBitmapFont& _font;
  const float _x, _y;
  const bool _doDraw;
  TBitmapFontStyle& _style;
  TPrefixWidths* const _prefixWidths;
  TColorPtr _inUse;
  TBitmapFontPtr _styleFont;
  const std::u32string _extra;

  // The drawing layer's transform, applied to the glyph offsets.
  int _rotation = 0;
  float _ix = 1, _iy = 0, _jx = 0, _jy = 1;

  float _penX = 0, _penY = 0, _width = 0;
  int _h = 0;
  bool _inCommand = false;
  std::string _commandText;
  char32_t _last = 0;
  // Whether no character can move the pen back, as far as the transform and the spacing tell;
  // a glyph of negative advance turns it off when met.
  bool _forwardOnly = false;

  void ReadTransform();
  // Wide characters outside the loaded 256 codes load the font's every glyph first.
  void LoadGlyphsFor(char32_t c);
  void ReadCommandCharacter(char32_t c);
  void RunCommand();
  // Outside a command: a bar opens one, a backslash before a bar escapes it (true), anything else
  // is drawn.
  bool ReadCharacter(std::u32string_view line, size_t i);
  void DrawCharacter(char32_t c);
  // Notes the width the line would measure if it ended at this character; true to stop.
  bool NotePrefixWidth(char32_t c, bool escape, float penBefore);
  const TBitmapFontChar* GlyphOf(char32_t c) const;
  // Where the pen stands after the character is drawn; turned text moves down, not along.
  float PenXAfter(char32_t c, const TBitmapFontChar* glyph, float pen) const;
  float NextTabStop(float pen) const;
};

TBitmapFont::TLineRun::TLineRun(TBitmapFont& font, float x, float y, TColorPtr inUse, bool doDraw,
                                TBitmapFontStyle& style, TPrefixWidths* prefixWidths)
    : _font(font),
      _x(x),
      _y(y),
      _doDraw(doDraw),
      _style(style),
      _prefixWidths(prefixWidths),
      _inUse(std::move(inUse)),
      _styleFont(style.GetFont()),
      _extra(Utf8ToCodePoints(font.ExtraChars)) {
  ReadTransform();
  _forwardOnly = font.tabWidth > 0 &&
                 (_rotation == 90 || _rotation == -90 ||
                  (_rotation == 180 ? _ix <= 0 : _ix >= 0 && font.spaceWidthModifier >= 0));
}

void TBitmapFont::TLineRun::ReadTransform() {
  _rotation = SaturateToInt(GetRotation());
  float scaleX = 1, scaleY = 1;
  GetScale(scaleX, scaleY);
  const double radians = static_cast<double>(GetRotation()) * 3.14159265358979323846 / 180.0;
  const auto cosR = static_cast<float>(std::cos(radians));
  const auto sinR = static_cast<float>(std::sin(radians));
  _ix = cosR * scaleX;
  _iy = -sinR * scaleY;
  _jx = sinR * scaleX;
  _jy = cosR * scaleY;
}

bool TBitmapFont::TLineRun::RunLine(std::u32string_view line, bool first, bool last) {
  if (!first) {
    _penY += LineGap(_h, _styleFont->lineHeightModifier);
  }
  _penX = 0;
  bool stopped = false;
  for (size_t i = 0; i < line.size() && !stopped; ++i) {
    const char32_t c = line[i];
    const float penBefore = _penX;
    LoadGlyphsFor(c);
    bool escape = false;
    if (_inCommand) {
      ReadCommandCharacter(c);
    } else {
      escape = ReadCharacter(line, i);
    }
    if (_prefixWidths) {
      stopped = NotePrefixWidth(c, escape, penBefore);
    }
  }
  _width = std::max(_width, _penX);
  _penY += static_cast<float>(_h);
  if (!last) {
    _penY += LineGap(_h, _styleFont->lineHeightModifier);
  }
  return !stopped;
}

void TBitmapFont::TLineRun::LoadGlyphsFor(char32_t c) {
  if (c > 256 && _font.MaxSigns == 256 && _font.glyphCount > 256 &&
      _extra.find(c) == std::u32string::npos) {
    _font.LoadExtendedCharacters();
  }
}

void TBitmapFont::TLineRun::ReadCommandCharacter(char32_t c) {
  if (c != kBar) {
    AppendUtf8(_commandText, c);
  } else {
    RunCommand();
  }
}

// The command may change the colour and the style font of everything after it.
void TBitmapFont::TLineRun::RunCommand() {
  _inCommand = false;
  const auto parts = Split(_commandText, '=');
  _font.ProcessCommand(parts[0], parts.size() > 1 ? parts[1] : "", _style);
  _inUse = _style.GetColor()->Copy();
  if (_doDraw) {
    SetDrawColor(*_inUse);
  }
  _styleFont = _style.GetFont();
}

bool TBitmapFont::TLineRun::ReadCharacter(std::u32string_view line, size_t i) {
  const char32_t c = line[i];
  bool escape = false;
  if (c == kBar && _last != kBackslash) {
    _inCommand = true;
    _commandText.clear();
  } else if (c == kBackslash && i + 1 < line.size() && line[i + 1] == kBar) {
    escape = true;  // not drawn itself; the bar after it is
  } else {
    DrawCharacter(c);
  }
  _last = c;
  return escape;
}

// Spaces and control characters only move the pen; a visible glyph also sets the line height.
void TBitmapFont::TLineRun::DrawCharacter(char32_t c) {
  const TBitmapFontChar* glyph = GlyphOf(c);
  if (glyph) {
    const auto code = static_cast<size_t>(c);
    const float ox = glyph->area->GetX(), oy = glyph->area->GetY();
    const float dx = ox * _ix + oy * _iy;
    const float dy = ox * _jx + oy * _jy;
    if (c > kSpace) {
      _h = SaturateToInt(std::max(static_cast<float>(_h), glyph->area->GetH()));
      if (_doDraw && code < _styleFont->charsSprites().size() && _styleFont->charsSprites()[code]) {
        _styleFont->DrawGlyph(
            static_cast<int>(code), static_cast<float>(SaturateToInt(_x + _penX + dx)),
            static_cast<float>(SaturateToInt(_y + _penY + dy - _styleFont->displaceY)), _inUse);
      }
    }
    if (_rotation == -90) {
      _penY -= std::min(static_cast<float>(_h), glyph->area->GetW());
    } else if (_rotation == 90) {
      _penY += std::min(static_cast<float>(_h), glyph->area->GetW());
    }
  }
  _penX = PenXAfter(c, glyph, _penX);
}

bool TBitmapFont::TLineRun::NotePrefixWidth(char32_t c, bool escape, float penBefore) {
  // A line ending in an escape's backslash has no bar after it: it draws the backslash.
  const float endedHere = escape ? PenXAfter(c, GlyphOf(c), _penX) : _penX;
  _prefixWidths->widths.push_back(std::max(0.0f, endedHere));
  _forwardOnly = _forwardOnly && _penX >= penBefore;
  return _forwardOnly && _penX > _prefixWidths->stopBeyond;
}

const TBitmapFontChar* TBitmapFont::TLineRun::GlyphOf(char32_t c) const {
  const auto code = static_cast<size_t>(c);
  return code < _styleFont->chars().size() ? _styleFont->chars()[code].get() : nullptr;
}

float TBitmapFont::TLineRun::PenXAfter(char32_t c, const TBitmapFontChar* glyph, float pen) const {
  if (!glyph) {
    return c == kTab ? NextTabStop(pen) : pen;
  }
  if (_rotation == -90 || _rotation == 90) {
    return pen;
  }
  if (_rotation == 180) {
    return pen - glyph->charWidth * _ix;
  }
  if (c == kSpace) {
    return pen + glyph->charWidth * _ix * _font.spaceWidthModifier;
  }
  if (c == kTab) {
    return NextTabStop(pen);
  }
  return pen + glyph->charWidth * _ix;
}

// In 64 bits: a pen far out with a narrow tab would overflow the next stop's int.
float TBitmapFont::TLineRun::NextTabStop(float pen) const {
  const int tabWidth = _font.tabWidth;
  return static_cast<float>(
      (static_cast<int64_t>(SaturateToInt(pen / static_cast<float>(tabWidth))) + 1) * tabWidth);
}

// The colour in use starts as the given one (its alpha times the drawing layer's) or the drawing
// layer's own, and the drawing layer gets its colour back at the end.
TVec2DPtr TBitmapFont::DrawSplitLines(const std::vector<std::u32string_view>& lines, float x,
                                      float y, const TColorPtr& color, bool doDraw,
                                      TBitmapFontStyle& style, TPrefixWidths* prefixWidths) {
  TColorPtr previous;
  TColorPtr inUse;
  if (doDraw) {
    previous = ReadDrawColor();
    if (color) {
      inUse = color->Copy();
      inUse->a *= previous->a;
    } else {
      inUse = previous->Copy();
    }
    SetDrawColor(*inUse);
  }
  style.PushColor(inUse);
  TLineRun run(*this, x, y, inUse, doDraw, style, prefixWidths);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!run.RunLine(lines[i], i == 0, i + 1 == lines.size())) {
      break;
    }
  }
  if (doDraw) {
    SetDrawColor(*previous);
  }
  style.PopColor();
  return run.Size();
}

TVec2DPtr TBitmapFont::draw(const std::string& text, float x, float y, const TColorPtr& color,
                            bool doDraw) {
  TBitmapFontStyle style;
  style.Push(FName, FSize, FStyle, color);
  return __draw(text, x, y, color, doDraw, style);
}

TVec2DPtr TBitmapFont::drawStyled(const std::string& text, float x, float y, const TColorPtr& color,
                                  int effect, bool doDraw, float strength) {
  TBitmapFontStyle style;
  style.Push(FName, FSize, FStyle, color);
  return __drawStyled(text, x, y, color, effect, doDraw, strength, style);
}

TVec2DPtr TBitmapFont::__drawStyled(const std::string& text, float x, float y,
                                    const TColorPtr& color, int effect, bool doDraw, float strength,
                                    TBitmapFontStyle& style) {
  if (strength == -1.0f) {
    strength = 1.0f;
  }
  if (drawAtFixedPoints) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
  TColorPtr previous;
  if (doDraw) {
    previous = ReadDrawColor();
    const float a = previous->a;
    // Effect passes keep their own colour: colour commands are ignored while they draw.
    auto pass = [&](float alpha, float px, float py, const TColorPtr& passColor) {
      ++style.ignoreColorTag;
      SetAlpha(alpha);
      __draw(text, px, py, passColor, true, style);
      --style.ignoreColorTag;
    };
    switch (effect) {
      case STYLE_EMBOSS:
        pass(strength * 0.5f * a, x, y + 1, embossColor);
        break;
      case STYLE_SHADOW:
        pass(strength * 0.5f * a, x + 1, y + 1, shadowColor);
        break;
      case STYLE_GLOW:
        SetColor(shadowColor->r, shadowColor->g, shadowColor->b);
        pass(strength * 0.25f * a, x - 2, y, nullptr);
        pass(strength * 0.25f * a, x + 2, y, nullptr);
        pass(strength * 0.25f * a, x, y - 2, nullptr);
        pass(strength * 0.25f * a, x, y + 2, nullptr);
        pass(strength * 0.5f * a, x + 1, y + 1, nullptr);
        pass(strength * 0.5f * a, x - 1, y - 1, nullptr);
        break;
      default:
        break;
    }
    SetAlpha(a);
  }
  auto result = __draw(text, x, y, color, doDraw, style);
  if (doDraw) {
    SetDrawColor(*previous);
  }
  return result;
}

TVec2DPtr TBitmapFont::drawWithBG(const std::string& text, float x, float y, float bgAlpha,
                                  int bgGrey, int effect) {
  const auto previous = ReadDrawColor();
  const auto size = drawStyled(text, 0, 0, nullptr, effect, false, -1);
  SetAlpha(bgAlpha);
  SetColor(bgGrey, bgGrey, bgGrey);
  DrawRect(x, y, size->x, size->y);
  SetDrawColor(*previous);
  TBitmapFontStyle style;
  style.Push(FName, FSize, FStyle, previous);
  return __drawStyled(text, x, y, previous, effect, true, -1, style);
}

// --- measuring -----------------------------------------------------------------------------------

float TBitmapFont::GetWidth(const std::string& text) {
  return draw(text, 0, 0, nullptr, false)->x;
}

float TBitmapFont::GetHeight(const std::string& text) {
  return draw(text, 0, 0, nullptr, false)->y;
}

int TBitmapFont::GetMaxCharHeight(bool full) {
  int& stored = full ? _maxCharHeight : _maxCharHeightAboveBaseline;
  if (stored == 0) {
    stored = SaturateToInt(GetHeight(full ? "gQ'_" : "abCDE"));
  }
  return stored;
}

int TBitmapFont::HasEllipsis() {
  if (_hasEllipsis == -1) {
    _hasEllipsis = SaturateToInt(GetWidth("…"));
  }
  return _hasEllipsis;
}

std::string TBitmapFont::GetEllipsis() {
  return HasEllipsis() ? "…" : "...";
}

TVec2DPtr TBitmapFont::GetBlockDimension(const std::string& text, float width, float height,
                                         float fixedLineHeight) {
  return drawBlock(text, 0, 0, width, height, nullptr, nullptr, STYLE_NONE, false, 1.0f, true,
                   false, fixedLineHeight);
}

float TBitmapFont::GetBlockWidth(const std::string& text, float width, float height, float) {
  return GetBlockDimension(text, width, height, -1)->x;
}

float TBitmapFont::GetBlockHeight(const std::string& text, float width, float height, float) {
  return GetBlockDimension(text, width, height, -1)->y;
}

bool TBitmapFont::SetRenderTarget(const TObjectPtr& target) {
  if (!target) {
    drawToPixmap = nullptr;
    return true;
  }
  if (const auto image = std::dynamic_pointer_cast<TImage>(target)) {
    drawToPixmap = LockImage(image, 0);
  } else if (const auto pixmap = std::dynamic_pointer_cast<TPixmap>(target)) {
    drawToPixmap = pixmap;
  }
  return false;
}

// --- blocks --------------------------------------------------------------------------------------

namespace {

bool IsLineBreak(char32_t c) {
  return c == U'\r' || c == U'\n';
}

// A line may end after the first space of a run of spaces, and after a hyphen.
bool IsBreak(char32_t c, char32_t previous) {
  return c == U'-' || (c == U' ' && previous != U' ');
}

// One paragraph of a UTF-8 text at a time, decoded only as far as the wrapping looks into it, so
// that a huge text in a small box costs about what the box shows. Indices count code points from
// the paragraph's start.
class TParagraphReader {
 public:
  static constexpr size_t npos = std::u32string::npos;

  explicit TParagraphReader(std::string_view text) : _text(text) {}

  // Moves on to the next paragraph; false when the text has none left.
  bool Next() {
    if (_begun) {
      while (!_ended) {
        if (_pos >= _text.size()) {
          MarkEnded(false);
        } else if (IsLineBreak(DecodeUtf8(_text, _pos))) {
          MarkEnded(true);
        }
      }
      if (!_brokenOff) {
        return false;
      }
    }
    _begun = true;
    _held.clear();
    _breaks.clear();
    _ended = false;
    _brokenOff = false;
    _length = npos;
    _farBreak = npos;
    _farBreakFrom = npos;
    return true;
  }

  // The code points held: at least `count` of them unless the paragraph is shorter.
  std::u32string_view Held(size_t count) {
    while (_held.size() < count && !_ended) {
      if (_pos >= _text.size()) {
        MarkEnded(false);
        break;
      }
      const char32_t c = DecodeUtf8(_text, _pos);
      if (IsLineBreak(c)) {
        MarkEnded(true);
        break;
      }
      if (IsBreak(c, _held.empty() ? 0 : _held.back())) {
        _breaks.push_back(_held.size());
      }
      _held.push_back(c);
    }
    return _held;
  }
  // All of the paragraph is held.
  bool Complete() const { return _ended; }
  // The break positions among the characters held, in order.
  const std::vector<size_t>& Breaks() const { return _breaks; }

  size_t Length() {
    if (_ended) {
      return _held.size();
    }
    if (_length == npos) {
      PeekOn(npos);
    }
    return _length;
  }
  // Whether a line break follows the paragraph.
  bool BrokenOff() {
    if (_ended) {
      return _brokenOff;
    }
    Length();
    return _lengthBrokenOff;
  }

  // The first break position at `from` or later that is not the paragraph's last character;
  // npos for none.
  size_t FirstBreakFrom(size_t from) {
    const auto found = std::lower_bound(_breaks.begin(), _breaks.end(), from);
    size_t at = found != _breaks.end() ? *found : npos;
    if (at == npos && !_ended) {
      if (_farBreakFrom == npos || _farBreakFrom > from ||
          (_farBreak != npos && _farBreak < from)) {
        _farBreakFrom = from;
        _farBreak = PeekOn(from);
      }
      at = _farBreak;
    }
    return at != npos && at + 1 >= Length() ? npos : at;
  }

 private:
  void MarkEnded(bool brokenOff) {
    _ended = true;
    _brokenOff = brokenOff;
  }
  // Reads on past what is held without keeping anything: up to the first break at `breakFrom` or
  // later (giving its position), or to the paragraph's end (giving npos and noting the length).
  size_t PeekOn(size_t breakFrom) {
    size_t pos = _pos;
    size_t index = _held.size();
    char32_t previous = _held.empty() ? 0 : _held.back();
    while (pos < _text.size()) {
      const char32_t c = DecodeUtf8(_text, pos);
      if (IsLineBreak(c)) {
        _length = index;
        _lengthBrokenOff = true;
        return npos;
      }
      if (index >= breakFrom && IsBreak(c, previous)) {
        return index;
      }
      previous = c;
      ++index;
    }
    _length = index;
    _lengthBrokenOff = false;
    return npos;
  }

  std::string_view _text;
  size_t _pos = 0;  // the next byte to decode
  bool _begun = false;
  std::u32string _held;
  std::vector<size_t> _breaks;
  bool _ended = false;
  bool _brokenOff = false;
  size_t _length = npos;  // npos until counted
  bool _lengthBrokenOff = false;
  size_t _farBreak = npos;
  size_t _farBreakFrom = npos;
};

// How much further than the width's worth the first measuring of a line decodes; doubled each
// time it does not reach past the width.
constexpr size_t kFirstLook = 32;

}  // namespace

// Wrapping takes each line from the front of what remains of a paragraph: the widest candidate
// is cut back to its last break position (after the first space of a run of spaces, or after a
// hyphen) until it fits; without a break (or in a last paragraph that must not wrap) it loses two
// characters at a time. Paragraphs and lines stop when the height runs out; a paragraph cut short
// ends in the ellipsis. Without a height limit a line always takes at least one character, so a
// width narrower than any character cannot make the wrapping run forever; with one, a line height
// that does not use the height up ends the paragraph after one empty line.
//
// The candidates are not measured one by one, which would take time quadratic in the length of a
// long word. One pass over the front of the rest notes the width of every prefix, and it stops at
// the first character that takes the pen past the width: when pens only move on, every longer
// candidate is too wide as well, and the walk over the candidates jumps straight to the first one
// the pass has a width for. Where that jump lands after losing two characters at a time depends
// on the length of the rest, which is then counted without keeping the characters. The lines come
// out exactly as measuring every candidate whole would give them: a text cut after the backslash
// of an escaped bar draws that backslash, and the pass notes it so. Drawing mirrored or turned, a
// negative space width, or a glyph of negative advance met on the way lets the pen move back; the
// pass then measures the whole rest (a negative advance only after the pen has passed the width
// is not seen).
std::vector<std::string> TBitmapFont::TextToMultiLine(const std::string& text, float width,
                                                      float height, float lineHeight,
                                                      bool wrapLastLine) {
  std::vector<std::string> result;
  const bool heightsCount = height > 0;
  float remainingHeight = height;
  TParagraphReader paragraph(text);
  TPrefixWidths measured;
  measured.stopBeyond = width;

  // How many code points from `start` on the next line takes.
  auto fittingLength = [&](size_t start, bool mayBreak) -> size_t {
    if (width <= 0) {
      return paragraph.Length() - start;
    }
    std::u32string_view rest;
    for (size_t look = kFirstLook;; look *= 2) {
      rest = paragraph.Held(start + look).substr(start);
      measured.widths.clear();
      TBitmapFontStyle style;
      style.Push(FName, FSize, FStyle, nullptr);
      DrawSplitLines({rest}, 0, 0, nullptr, false, style, &measured);
      // A pass that ends on the last character held may have taken an escape for a backslash.
      if (measured.widths.size() < rest.size() || paragraph.Complete()) {
        break;
      }
    }
    const auto known = static_cast<ptrdiff_t>(measured.widths.size());
    const auto& breaks = paragraph.Breaks();
    // A line starts afresh: a space at its very front begins a run whatever stood before it.
    const bool breakAtFront = mayBreak && !rest.empty() && (rest[0] == U' ' || rest[0] == U'-');
    // The last character at most `upTo` after the front that the line may end after; -1: none.
    auto lastBreak = [&](ptrdiff_t upTo) -> ptrdiff_t {
      if (!mayBreak || upTo < 0) {
        return -1;
      }
      const auto after =
          std::upper_bound(breaks.begin(), breaks.end(), start + static_cast<size_t>(upTo));
      if (after != breaks.begin() && *std::prev(after) > start) {
        return static_cast<ptrdiff_t>(*std::prev(after) - start);
      }
      return breakAtFront ? 0 : -1;
    };

    ptrdiff_t n = 0;
    if (paragraph.Complete() && static_cast<ptrdiff_t>(rest.size()) == known) {
      n = known;  // the whole rest was measured
    } else if (const ptrdiff_t within = lastBreak(known - 1); within >= 0) {
      n = within + 1;
    } else {
      // No break among what was measured: every break further on is passed over as too wide,
      // down to the first one, and from there the line loses two characters at a time.
      const size_t first = mayBreak ? paragraph.FirstBreakFrom(start + 1) : TParagraphReader::npos;
      const auto from = static_cast<ptrdiff_t>(
          first != TParagraphReader::npos ? first - start + 1 : paragraph.Length() - start);
      n = std::max<ptrdiff_t>(from - 2 * ((from - known + 1) / 2), 0);
    }
    while (n > 0 && measured.widths[static_cast<size_t>(n - 1)] > width) {
      const ptrdiff_t at = lastBreak(n - 2);  // never after the line's own last character
      n = at >= 0 ? at + 1 : std::max<ptrdiff_t>(n - 2, 0);
    }
    return static_cast<size_t>(n);
  };

  // The height is looked at first: passing over the rest of a paragraph cut short means reading it.
  while (!(heightsCount && remainingHeight < lineHeight) && paragraph.Next()) {
    const bool mayBreak = wrapLastLine || paragraph.BrokenOff();
    size_t start = 0;
    bool restLeft = false;
    do {
      size_t length = fittingLength(start, mayBreak);
      if (length == 0 && !heightsCount && !paragraph.Held(start + 1).substr(start).empty()) {
        length = 1;
      }
      result.push_back(CodePointsToUtf8(paragraph.Held(start + length).substr(start, length)));
      const float before = remainingHeight;
      remainingHeight -= lineHeight;
      start += length;
      restLeft = paragraph.Held(start + 1).size() > start;
      if (length == 0 && !(remainingHeight < before)) {
        break;
      }
    } while (restLeft && (!heightsCount || remainingHeight >= lineHeight));

    if (restLeft) {
      std::string& lastLine = result.back();
      const std::string ellipsis = GetEllipsis();
      if (width > 0 && GetWidth(lastLine + ellipsis) > width) {
        const std::size_t count = CodePointCount(lastLine);
        lastLine = Utf8Substr(lastLine, 0, count >= 3 ? count - 3 : 0);
        lastLine += ellipsis;
      } else {
        lastLine += ellipsis;
      }
    }
  }
  return result;
}

TVec2DPtr TBitmapFont::drawLinesBlock(const std::vector<std::string>& lines, float x, float y,
                                      float width, float height, const TVec2DPtr& alignment,
                                      const TColorPtr& color, int effect, bool doDraw,
                                      float strength, bool, bool singleLine,
                                      float fixedLineHeight) {
  const bool fixed = fixedLineHeight > 0;
  float lh = static_cast<float>(GetMaxCharHeight(true));
  if (fixed) {
    lh = fixedLineHeight;
  } else if (lines.size() == 1 && singleLine) {
    lh = static_cast<float>(GetMaxCharHeight(false));
  }
  const float gap = lh * (lineHeightModifier - 1.0f);
  float blockHeight = lh * static_cast<float>(lines.size());
  if (!fixed && lines.size() > 1) {
    blockHeight += gap;
  }
  if (alignment && alignment->y != 0 && height > 0) {
    y += alignment->y * (height - blockHeight);
  }
  const float top = y;
  TBitmapFontStyle style;
  style.Push(FName, FSize, FStyle, color);
  float maxWidth = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float w = GetWidth(lines[i]);
    maxWidth = std::max(maxWidth, w);
    float lineX = x;
    if (doDraw && alignment && alignment->x != 0 && width > 0) {
      lineX = x + alignment->x * (width - w);
    }
    const auto drawn = __drawStyled(lines[i], lineX, y, color, effect, doDraw, strength, style);
    if (fixed) {
      y += fixedLineHeight;
    } else {
      y += std::max(lh, drawn->y);
      if (lines.size() > 1 && i + 1 < lines.size()) {
        y += gap;
      }
    }
  }
  return std::make_shared<TVec2D>()->Init(maxWidth, y - top);
}

TVec2DPtr TBitmapFont::drawBlock(const std::string& text, float x, float y, float width,
                                 float height, const TVec2DPtr& alignment, const TColorPtr& color,
                                 int effect, bool doDraw, float strength, bool wrapLastLine,
                                 bool singleLine, float fixedLineHeight) {
  const auto lines = TextToMultiLine(text, width, height,
                                     static_cast<float>(GetMaxCharHeight(true)), wrapLastLine);
  return drawLinesBlock(lines, x, y, width, height, alignment, color, effect, doDraw, strength,
                        true, singleLine, fixedLineHeight);
}

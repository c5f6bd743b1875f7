// Text drawing and measuring of TBitmapFont: the markup interpreter, text effects, wrapping into
// blocks. Measuring runs the very same code with drawing switched off, so measured and drawn sizes
// always agree.

#include <algorithm>
#include <cmath>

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
  const auto& sprite = charsSprites[static_cast<size_t>(code)];
  if (drawToPixmap) {
    sprite->DrawOnImage(drawToPixmap, SaturateToInt(x + pixmapOrigin->x),
                        SaturateToInt(y + pixmapOrigin->y), -1, nullptr, color);
  } else {
    sprite->Draw(x, y, -1, nullptr, 1.0f);
  }
}

// The markup interpreter. A command runs from one unescaped bar to the next and may span a line
// break; glyphs come from the style font (this font's variant for the current bold and italic
// state), and the pen moves by the glyph advances. Line heights only grow from line to line, and
// the gap between two lines is added twice: once after the first line and once before the second.
TVec2DPtr TBitmapFont::__draw(const std::string& text, float x, float y, const TColorPtr& color,
                              bool doDraw, TBitmapFontStyle& style) {
  const auto lines = SplitLines(text);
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
  const int rotation = SaturateToInt(GetRotation());
  style.PushColor(inUse);

  // The drawing layer's transform, applied to the glyph offsets.
  float scaleX = 1, scaleY = 1;
  GetScale(scaleX, scaleY);
  const double radians = static_cast<double>(GetRotation()) * 3.14159265358979323846 / 180.0;
  const auto cosR = static_cast<float>(std::cos(radians));
  const auto sinR = static_cast<float>(std::sin(radians));
  const float ix = cosR * scaleX, iy = -sinR * scaleY, jx = sinR * scaleX, jy = cosR * scaleY;

  TBitmapFontPtr styleFont = style.GetFont();
  float penX = 0, penY = 0, width = 0;
  int h = 0;
  bool inCommand = false;
  std::string commandText;
  char32_t last = 0;
  const auto extra = Utf8ToCodePoints(ExtraChars);

  auto nextTabStop = [this](float pen) {
    return static_cast<float>((SaturateToInt(pen / static_cast<float>(tabWidth)) + 1) * tabWidth);
  };

  for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
    const std::u32string& line = lines[lineIndex];
    if (lineIndex > 0) {
      penY += LineGap(h, styleFont->lineHeightModifier);
    }
    penX = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const char32_t c = line[i];
      if (c > 256 && MaxSigns == 256 && glyphCount > 256 && extra.find(c) == std::u32string::npos) {
        LoadExtendedCharacters();
      }
      if (inCommand) {
        if (c != kBar) {
          AppendUtf8(commandText, c);
          continue;
        }
        inCommand = false;
        const auto parts = Split(commandText, '=');
        ProcessCommand(parts[0], parts.size() > 1 ? parts[1] : "", style);
        inUse = style.GetColor()->Copy();
        if (doDraw) {
          SetDrawColor(*inUse);
        }
        styleFont = style.GetFont();
        continue;
      }
      if (c == kBar && last != kBackslash) {
        inCommand = true;
        commandText.clear();
      } else if (c == kBackslash && i + 1 < line.size() && line[i + 1] == kBar) {
        // The escape itself is not drawn; the bar after it is.
      } else {
        const auto code = static_cast<size_t>(c);
        const TBitmapFontChar* glyph =
            code < styleFont->chars.size() ? styleFont->chars[code].get() : nullptr;
        if (!glyph) {
          if (c == kTab) {
            penX = nextTabStop(penX);
          }
        } else {
          const float ox = glyph->area->GetX(), oy = glyph->area->GetY();
          const float dx = ox * ix + oy * iy;
          const float dy = ox * jx + oy * jy;
          if (c > kSpace) {
            h = SaturateToInt(std::max(static_cast<float>(h), glyph->area->GetH()));
            if (doDraw && code < styleFont->charsSprites.size() && styleFont->charsSprites[code]) {
              styleFont->DrawGlyph(
                  static_cast<int>(code), static_cast<float>(SaturateToInt(x + penX + dx)),
                  static_cast<float>(SaturateToInt(y + penY + dy - styleFont->displaceY)), inUse);
            }
          }
          if (rotation == -90) {
            penY -= std::min(static_cast<float>(h), glyph->area->GetW());
          } else if (rotation == 90) {
            penY += std::min(static_cast<float>(h), glyph->area->GetW());
          } else if (rotation == 180) {
            penX -= glyph->charWidth * ix;
          } else if (c == kSpace) {
            penX += glyph->charWidth * ix * spaceWidthModifier;
          } else if (c == kTab) {
            penX = nextTabStop(penX);
          } else {
            penX += glyph->charWidth * ix;
          }
        }
      }
      last = c;
    }
    width = std::max(width, penX);
    penY += static_cast<float>(h);
    if (lineIndex + 1 < lines.size()) {
      penY += LineGap(h, styleFont->lineHeightModifier);
    }
  }
  if (doDraw) {
    SetDrawColor(*previous);
  }
  style.PopColor();
  return std::make_shared<TVec2D>()->Init(width, penY);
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

// Wrapping takes each line from the front of what remains of a paragraph: the widest candidate
// is cut back to its last break position (after the first space of a run of spaces, or after a
// hyphen) until it fits; without a break (or in a last paragraph that must not wrap) it loses two
// characters at a time. Paragraphs and lines stop when the height runs out; a paragraph cut short
// ends in the ellipsis. Without a height limit a line always takes at least one character, so a
// width narrower than any character cannot make the wrapping run forever.
std::vector<std::string> TBitmapFont::TextToMultiLine(const std::string& text, float width,
                                                      float height, float lineHeight,
                                                      bool wrapLastLine) {
  const auto paragraphs = SplitLines(text);
  std::vector<std::string> result;
  const bool heightsCount = height > 0;
  float remainingHeight = height;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (heightsCount && remainingHeight < lineHeight) {
      break;
    }
    const bool lastParagraph = p + 1 == paragraphs.size();
    std::u32string rest = paragraphs[p];
    do {
      std::u32string candidate = rest;
      while (width > 0 && !candidate.empty() && GetWidth(CodePointsToUtf8(candidate)) > width) {
        size_t breakAt = 0;
        if (!lastParagraph || wrapLastLine) {
          for (size_t i = 0; i + 1 < candidate.size(); ++i) {
            const bool spaceStartsRun =
                candidate[i] == U' ' && (i == 0 || candidate[i - 1] != U' ');
            if (spaceStartsRun || candidate[i] == U'-') {
              breakAt = i + 1;
            }
          }
        }
        if (breakAt > 0) {
          candidate.resize(breakAt);
        } else {
          candidate.resize(candidate.size() >= 2 ? candidate.size() - 2 : 0);
        }
      }
      if (candidate.empty() && !rest.empty() && !heightsCount) {
        candidate = rest.substr(0, 1);
      }
      result.push_back(CodePointsToUtf8(candidate));
      remainingHeight -= lineHeight;
      rest.erase(0, candidate.size());
    } while (!rest.empty() && (!heightsCount || remainingHeight >= lineHeight));

    if (!rest.empty()) {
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

// Text drawing, markup and wrapping, against the recording drawing backend. The fonts used here
// are made monospaced by a glyph effect (every glyph 10 wide, 20 high, no offsets), so that every
// position is known exactly.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "support/test.support.framework.h"

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TBitmapFontCharPtr MonoGlyph(TBitmapFont&, int, const TBitmapFontCharPtr& glyph, const TDataPtr&) {
  return std::make_shared<TBitmapFontChar>()->Init(glyph->img, 0, 0, 10, 20, 10);
}

void MakeMono(const TBitmapFontPtr& font) {
  font->SetCharsEffectFunction(1, MonoGlyph);
  font->InitFont(nullptr);
  font->displaceY = 0;
}

// One drawn glyph as the recording saw it.
struct TDrawn {
  std::string text;  // the character
  bool bold = false;
  float x = 0, y = 0;
  int r = 0, g = 0, b = 0;
  float alpha = 0;
};

// Wrapping as plainly stated: every candidate line is measured whole, and a line too wide loses
// everything after its last break position, or else two characters, until it fits. Slow; the
// yardstick for the real wrapping over many generated texts.
std::vector<std::string> PlainWrap(TBitmapFont& font, const std::string& text, float width,
                                   float height, float lineHeight, bool wrapLastLine) {
  std::vector<std::u32string> paragraphs(1);
  for (const char32_t c : Utf8ToCodePoints(text)) {
    if (c == U'\r' || c == U'\n') {
      paragraphs.emplace_back();
    } else {
      paragraphs.back() += c;
    }
  }
  std::vector<std::string> lines;
  float remaining = height;
  for (size_t p = 0; p < paragraphs.size() && (height <= 0 || remaining >= lineHeight); ++p) {
    const bool mayBreak = p + 1 < paragraphs.size() || wrapLastLine;
    std::u32string rest = paragraphs[p];
    do {
      std::u32string line = rest;
      while (width > 0 && !line.empty() && font.GetWidth(CodePointsToUtf8(line)) > width) {
        size_t cut = 0;
        for (size_t i = 0; mayBreak && i + 1 < line.size(); ++i) {
          if ((line[i] == U' ' && (i == 0 || line[i - 1] != U' ')) || line[i] == U'-') cut = i + 1;
        }
        line.resize(cut > 0 ? cut : line.size() >= 2 ? line.size() - 2 : 0);
      }
      if (line.empty() && !rest.empty() && height <= 0) line = rest.substr(0, 1);
      lines.push_back(CodePointsToUtf8(line));
      remaining -= lineHeight;
      rest.erase(0, line.size());
    } while (!rest.empty() && (height <= 0 || remaining >= lineHeight));
    if (!rest.empty()) {
      std::string& last = lines.back();
      if (width > 0 && font.GetWidth(last + font.GetEllipsis()) > width) {
        const size_t count = CodePointCount(last);
        last = Utf8Substr(last, 0, count >= 3 ? count - 3 : 0);
      }
      last += font.GetEllipsis();
    }
  }
  return lines;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "fonts-dejavu-core not installed";
    ResetFramework();
    ASSERT_TRUE(Graphics(800, 600));
    font = GetBitmapFontManager()->Add("mono", kSans, 20, 0);
    bold = GetBitmapFont("mono", 20, 1);
    MakeMono(font);
    MakeMono(bold);
  }
  void TearDown() override {
    CloseGraphics();
    ResetFramework();
  }

  std::vector<TDrawn> Drawn() {
    std::vector<TDrawn> out;
    for (const auto& call : recording.Backend().calls) {
      if (call.kind != TDrawKind::ImagePart) continue;
      TDrawn d;
      for (const auto& f : {font, bold}) {
        if (call.image != f->spriteSet->image.get()) continue;
        d.bold = f == bold;
        for (size_t code = 0; code < f->charsSprites().size(); ++code) {
          const auto& sprite = f->charsSprites()[code];
          if (sprite && sprite->area->GetX() == call.sx && sprite->area->GetY() == call.sy) {
            d.text = CodePointsToUtf8(std::u32string(1, static_cast<char32_t>(code)));
          }
        }
      }
      d.x = call.x, d.y = call.y;
      d.r = call.state.r, d.g = call.state.g, d.b = call.state.b;
      d.alpha = call.state.alpha;
      out.push_back(d);
    }
    return out;
  }
  std::string DrawnText() {
    std::string out;
    for (const auto& d : Drawn()) out += d.text;
    return out;
  }

  TRecordingGraphics recording;
  TBitmapFontPtr font, bold;
};

TEST_F(Text, GlyphsAreDrawnFromTheCharMapAtThePenPositionInTheColourInUse) {
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  const auto size = font->draw("ab", 100, 50);
  EXPECT_EQ(size->x, 20);
  EXPECT_EQ(size->y, 20);
  const auto calls = recording.Backend().calls;
  ASSERT_EQ(calls.size(), 2u);
  const auto& place = font->charsSprites()['b']->area;
  EXPECT_EQ(calls[1].x, 110);
  EXPECT_EQ(calls[1].y, 50);
  EXPECT_EQ(calls[1].width, place->GetW());
  EXPECT_EQ(calls[1].height, place->GetH());
  EXPECT_EQ(calls[1].sw, place->GetW());
  EXPECT_EQ(calls[1].sh, place->GetH());
  EXPECT_EQ(calls[1].hx, 0);
  const auto drawn = Drawn();
  EXPECT_EQ(drawn[0].text + drawn[1].text, "ab");
  EXPECT_EQ(drawn[0].r, 10);
  EXPECT_EQ(drawn[0].g, 20);
  EXPECT_EQ(drawn[0].b, 30);
  EXPECT_EQ(drawn[0].alpha, 0.5f);

  // A colour given to the call is multiplied by the alpha in use; both come back afterwards.
  recording.Backend().calls.clear();
  font->draw("a", 0, 0, TColor::Create(200, 0, 0, 0.5f));
  EXPECT_EQ(Drawn()[0].r, 200);
  EXPECT_EQ(Drawn()[0].alpha, 0.25f);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(GetAlpha(), 0.5f);

  // The offsets of a glyph and the font's displacement move it.
  font->chars()['a']->area->position->SetXY(3, 7);
  font->displaceY = 2;
  recording.Backend().calls.clear();
  font->draw("xa", 0, 0);
  EXPECT_EQ(Drawn()[1].x, 13);
  EXPECT_EQ(Drawn()[1].y, 5);
}

TEST_F(Text, MarkupEscapesStylesAndCommands) {
  struct Case {
    std::string text, drawn, boldMask;
  };
  const Case cases[] = {
      {"a\\|b", "a|b", "000"},    {"a\\b", "a\\b", "000"},
      {"a|b|c", "ac", "01"},      {"|b||b|a|/b|b|/b|c|/b|d", "abcd", "1100"},
      {"|i|a|/i|b", "ab", "00"},  // the italic variant draws from another font
      {"a|b", "a", "0"},          // a command never closed draws nothing
      {"|unknown=1|a", "a", "0"}, {"a|b\n|c", "ac", "01"},  // a command across a line break
  };
  for (const auto& c : cases) {
    recording.Backend().calls.clear();
    font->draw(c.text, 0, 0);
    std::string mask;
    for (const auto& d : Drawn()) mask += d.bold ? "1" : "0";
    if (c.text.rfind("|i|", 0) == 0) {
      EXPECT_EQ(Drawn().size(), 2u);
      EXPECT_EQ(Drawn()[1].text, "b") << c.text;
      EXPECT_NE(recording.Backend().calls[0].image, font->spriteSet->image.get());
      continue;
    }
    EXPECT_EQ(DrawnText(), c.drawn) << c.text;
    EXPECT_EQ(mask, c.boldMask) << c.text;
  }
  // Commands take no room.
  EXPECT_EQ(font->GetWidth("|color=255,0,0|abc|/color|"), font->GetWidth("abc"));
  EXPECT_EQ(font->GetWidth("abc"), 30);
  EXPECT_EQ(font->GetWidth("a\\|b"), 30);
}

TEST_F(Text, ColourCommands) {
  SetAlpha(0.5f);
  const auto blue = TColor::Create(0, 0, 255, 1);
  font->draw("|color=255,0,0|r|/color|p", 0, 0, blue);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].r, 255);
  EXPECT_EQ(drawn[0].alpha, 1.0f);  // a commanded colour is used as given
  EXPECT_EQ(drawn[1].r, 0);
  EXPECT_EQ(drawn[1].b, 255);
  EXPECT_EQ(drawn[1].alpha, 0.5f);

  recording.Backend().calls.clear();
  font->draw("|color=255,0,0,128|x", 0, 0, blue);
  EXPECT_EQ(Drawn()[0].alpha, 128.0f / 255.0f);

  // Fewer than three values repeat the colour in use; an unmatched "/color" removes the colour
  // the call started with, leaving the call's colour as given.
  recording.Backend().calls.clear();
  font->draw("|color=1,2|x|/color|y|/color|z|/color|w", 0, 0, blue);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  const float alphas[] = {0.5f, 0.5f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn[i].b, 255);
    EXPECT_EQ(drawn[i].alpha, alphas[i]) << i;  // the last as the drawing layer has it now
  }
}

TEST_F(Text, EffectPassesKeepTheirOwnColour) {
  font->drawStyled("|color=255,0,0|a", 5.7f, 3.2f, TColor::Create(0, 255, 0, 1),
                   TBitmapFont::STYLE_SHADOW);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  // The shadow: one pixel down and right, at half alpha, entirely in the shadow colour.
  EXPECT_EQ(drawn[0].x, 6);
  EXPECT_EQ(drawn[0].y, 4);
  EXPECT_EQ(drawn[0].r + drawn[0].g + drawn[0].b, 0);
  EXPECT_EQ(drawn[0].alpha, 0.5f);
  // The text itself at whole pixels, in the commanded colour.
  EXPECT_EQ(drawn[1].x, 5);
  EXPECT_EQ(drawn[1].y, 3);
  EXPECT_EQ(drawn[1].r, 255);
  EXPECT_EQ(drawn[1].g, 0);

  recording.Backend().calls.clear();
  font->drawStyled("a", 10, 10, TColor::Create(0, 255, 0, 1), TBitmapFont::STYLE_EMBOSS, true,
                   0.5f);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].y, 11);
  EXPECT_EQ(drawn[0].r + drawn[0].g + drawn[0].b, 255 * 3);
  EXPECT_EQ(drawn[0].alpha, 0.25f);

  recording.Backend().calls.clear();
  font->drawStyled("a", 10, 10, TColor::Create(0, 255, 0, 1), TBitmapFont::STYLE_GLOW);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 7u);
  const float glow[6][3] = {{8, 10, 0.25f},  {12, 10, 0.25f}, {10, 8, 0.25f},
                            {10, 12, 0.25f}, {11, 11, 0.5f},  {9, 9, 0.5f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(drawn[i].x, glow[i][0]) << i;
    EXPECT_EQ(drawn[i].y, glow[i][1]) << i;
    EXPECT_EQ(drawn[i].alpha, glow[i][2]) << i;
    EXPECT_EQ(drawn[i].g, 0) << i;
  }
  EXPECT_EQ(drawn[6].g, 255);
  EXPECT_EQ(GetAlpha(), 1.0f);

  // Measuring runs no pass.
  recording.Backend().calls.clear();
  EXPECT_EQ(font->drawStyled("ab", 0, 0, nullptr, TBitmapFont::STYLE_GLOW, false)->x, 20);
  EXPECT_TRUE(recording.Backend().calls.empty());
}

TEST_F(Text, LineHeightsGapsAndTabs) {
  // Each gap is ceil(20 x 0.2000000477) = 5, added once after a line and once before the next.
  EXPECT_EQ(font->GetHeight("a\nb"), 50);
  EXPECT_EQ(font->GetHeight("a\rb"), 50);
  EXPECT_EQ(font->GetHeight("a\r\nb"), 80);  // two breaks; the empty line keeps the height
  EXPECT_EQ(font->GetHeight(" "), 0);
  EXPECT_EQ(font->GetWidth("abc\nd"), 30);

  font->draw("a\tb", 0, 0);
  font->draw("aaa\tb", 0, 100);
  font->draw("a\nb", 0, 200);
  const auto drawn = Drawn();
  EXPECT_EQ(drawn[1].x, 15);  // pen 10 -> next stop 15
  EXPECT_EQ(drawn[5].x, 45);  // pen 30 -> 45
  EXPECT_EQ(drawn[7].y, 230);
  EXPECT_EQ(font->GetWidth("a\t"), 15);

  font->spaceWidthModifier = 2;
  EXPECT_EQ(font->GetWidth("a b"), 40);
}

TEST_F(Text, MaxCharHeightAndEllipsis) {
  EXPECT_EQ(font->GetMaxCharHeight(true), 20);
  EXPECT_EQ(font->GetMaxCharHeight(false), 20);
  EXPECT_EQ(font->GetEllipsis(), "…");
  // A font without the glyph ends cut lines with three dots.
  const auto plain = GetBitmapFont("mono", 21, 0);
  plain->OwnGlyphs().chars[0x2026] = nullptr;
  EXPECT_EQ(plain->GetEllipsis(), "...");
}

TEST_F(Text, WrappingIntoLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(font->TextToMultiLine("one two three", 85, 0, 20, true), (Lines{"one two ", "three"}));
  // A last paragraph that must not wrap is cut two characters at a time.
  EXPECT_EQ(font->TextToMultiLine("one two three", 85, 0, 20, false), (Lines{"one two", " three"}));
  EXPECT_EQ(font->TextToMultiLine("one two three", 85, 0, 20, false)[1], " three");
  EXPECT_EQ(font->TextToMultiLine("well-known  words", 70, 0, 20, true),
            (Lines{"well-", "known ", " words"}));
  // Out of height: the cut paragraph ends in the ellipsis; later paragraphs are left out.
  EXPECT_EQ(font->TextToMultiLine("aaa bbb ccc", 40, 20, 20, true), (Lines{"a…"}));
  EXPECT_EQ(font->TextToMultiLine("aaa bbb ccc", 90, 20, 20, true), (Lines{"aaa bbb …"}));
  EXPECT_EQ(font->TextToMultiLine("a\nb\nc", 100, 20, 20, true), (Lines{"a"}));
  EXPECT_EQ(font->TextToMultiLine("a\n\nb", 0, 0, 20, true), (Lines{"a", "", "b"}));
  // Narrower than any character: one character per line, and the wrapping ends.
  EXPECT_EQ(font->TextToMultiLine("abc", 5, 0, 20, true), (Lines{"a", "b", "c"}));
}

// A word of a mebibyte wraps line by line (the glyphs are 10 wide: the word loses two characters
// at a time from its full length, so the lines of an even length keep 8), and a block with a
// height draws only the lines that fit.
TEST_F(Text, AVeryLongWordWrapsIntoLinesThatFitAndGiveItBack) {
  const std::string word(size_t{1} << 20, 'w');
  const auto lines = font->TextToMultiLine(word, 95, 0, 20, true);
  ASSERT_EQ(lines.size(), word.size() / 8);
  std::string joined;
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 8u);
    joined += line;
  }
  EXPECT_EQ(joined, word);

  font->drawBlock(word, 0, 0, 95, 40);
  EXPECT_EQ(DrawnText(), std::string(16, 'w') + "…");
}

// Glyphs without height make lines of height 0: where nothing fits the width, one empty line
// ends the paragraph instead of ever more of them.
TEST_F(Text, LinesWithoutHeightEndAParagraphWhereNothingFits) {
  const auto flat = GetBitmapFont("mono", 22, 0);
  flat->SetCharsEffectFunction(
      1, [](TBitmapFont&, int, const TBitmapFontCharPtr& glyph, const TDataPtr&) {
        return std::make_shared<TBitmapFontChar>()->Init(glyph->img, 0, 0, 10, 0, 10);
      });
  flat->InitFont(nullptr);
  ASSERT_EQ(flat->GetMaxCharHeight(true), 0);
  EXPECT_EQ(flat->TextToMultiLine("abc\nd", 5, 40, 0, true), (std::vector<std::string>{"…", "…"}));
  EXPECT_EQ(
      flat->drawBlock("abc", 0, 0, 5, 40, nullptr, nullptr, TBitmapFont::STYLE_NONE, false)->x, 10);
}

// Ordinary text in a proportional font, markup and escapes included: these lines are what the
// wrapping has always given, and must stay so.
TEST_F(Text, WrappingOrdinaryTextInAProportionalFont) {
  const auto sans = GetBitmapFontManager()->Add("sans", kSans, 14, 0);
  struct Case {
    std::string text;
    float width, height;
    bool wrapLastLine;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"The quick brown fox jumps over the lazy dog.",
       100,
       0,
       true,
       {"The quick ", "brown fox ", "jumps over ", "the lazy dog."}},
      {"The quick brown fox jumps over the lazy dog.",
       100,
       0,
       false,
       {"The quick br", "own fox jump", "s over the laz", "y dog."}},
      {"well-known  double  spaces and a trailing space ",
       60,
       0,
       true,
       {"well-", "known ", " double ", " spaces ", "and a ", "trailing ", "space "}},
      {"|b|Bold words|/b| and |i|italic|/i| text with |color=255,0,0|colour|/color| inside",
       90,
       0,
       true,
       {"|b|Bold words|/b| ", "and |i|italic|/i| ", "text with ", "|color=255,0,0|colour|/color| ",
        "inside"}},
      {"a \\|bar\\| b c \\\\|b|x|/b| \\|\\|\\|\\|\\|",
       40,
       0,
       true,
       {"a ", "\\|bar\\| ", "b c ", "\\\\|b|x|/b| ", "\\|\\|\\|\\|\\|"}},
      {"Donaudampfschifffahrtsgesellschaftskapitän",
       60,
       0,
       true,
       {"Donaud", "ampfsc", "hifffahr", "tsgesell", "schaftsk", "apitän"}},
      {"see Donaudampfschifffahrtsgesellschaftskapitän here",
       70,
       0,
       true,
       {"see ", "Donauda", "mpfschif", "ffahrtsg", "esellsch", "aftskapitä", "n here"}},
      {"first line\r\nsecond, longer line of text\nthird",
       80,
       50,
       true,
       {"first line", "", "second, …"}},
      {"a\tb\tc d\te\tfff ggg", 40, 0, true, {"a\tb\t", "c ", "d\te\tff", "f ggg"}},
      {"Supercalifragilisticexpialidocious", 50, 32, true, {"Superc", "alifr…"}},
      {"abc", 3, 40, true, {"", "…"}},
      {"text |color=1,2,3 never closed and more",
       40,
       0,
       true,
       {"text |color=1,2,3 never closed and more"}},
      {"a-b-c-d-e-f-g-h", 30, 0, true, {"a-b-", "c-d-", "e-f-", "g-h"}},
      {"Grüße aus Köln – schön, “quoted” …",
       60,
       0,
       true,
       {"Grüße ", "aus ", "Köln – ", "schön, ", "“quoted", "” …"}},
      {"short\n\nlines\n", 200, 0, false, {"short", "", "lines", ""}},
      {"one two three four five six seven", 75, 40, false, {"one two t", "hree fo…"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sans->TextToMultiLine(c.text, c.width, c.height, 16, c.wrapLastLine), c.lines)
        << c.text << " in " << c.width << " x " << c.height;
  }
}

// Generated texts of words, runs of spaces, hyphens, tabs, markup and escapes wrap exactly as
// the plain statement says, also where spaces have a negative width.
TEST_F(Text, WrappingMatchesThePlainStatementOnGeneratedTexts) {
  const auto sans = GetBitmapFontManager()->Add("sans", kSans, 14, 0);
  const std::vector<std::string> pieces = {"word",     "longerword",
                                           " ",        "  ",
                                           "-",        "|b|",
                                           "|/b|",     "\\|",
                                           "\\",       "|color=10,20,30|",
                                           "|/color|", "\t",
                                           "ä",        "Donaudampfschiff",
                                           "i",        "W",
                                           "\n",       "|i",
                                           "…",        "Ж"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (const float spaceWidth : {1.0f, -1.0f}) {
    sans->spaceWidthModifier = spaceWidth;
    // Long words with a break, an escape or a hyphen only far behind their front come first.
    std::vector<std::string> texts = {std::string(100, 'x') + " y", std::string(101, 'x') + " y",
                                      std::string(61, 'x') + "\\|" + std::string(40, 'y'),
                                      std::string(70, 'x') + "-", std::string(90, 'x') + "- z"};
    for (int t = 0; t < 40; ++t) {
      std::string text;
      for (uint32_t n = next(24) + 1; n > 0; --n) text += pieces[next(pieces.size())];
      texts.push_back(text);
    }
    for (const auto& text : texts) {
      for (const float width : {1.0f, 9.0f, 30.0f, 47.0f, 80.0f, 130.0f}) {
        for (const float height : {0.0f, 16.0f, 45.0f}) {
          for (const bool wrapLast : {true, false}) {
            ASSERT_EQ(sans->TextToMultiLine(text, width, height, 16, wrapLast),
                      PlainWrap(*sans, text, width, height, 16, wrapLast))
                << text << " in " << width << " x " << height << (wrapLast ? "" : " unwrapped last")
                << " spaces x " << spaceWidth;
          }
        }
      }
    }
  }
}

TEST_F(Text, BlocksAreAlignedInsideTheirBox) {
  const auto center = std::make_shared<TVec2D>()->Init(0.5f, 0.5f);
  const auto size = font->drawBlock("ab\ncd", 0, 0, 100, 100, center);
  // Two lines of 20 and one gap of 20 x 0.2000000477.
  EXPECT_FLOAT_EQ(size->y, 44.000001f);
  EXPECT_EQ(size->x, 20);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].x, 40);
  EXPECT_EQ(drawn[0].y, 28);  // 0.5 x (100 - 44.000001) is 28 in single precision
  EXPECT_EQ(drawn[2].x, 40);
  EXPECT_EQ(drawn[2].y, 52);
  EXPECT_FLOAT_EQ(font->GetBlockHeight("ab cd", 30, 0), 44.000001f);
  EXPECT_EQ(font->GetBlockWidth("ab cd", 30, 0), 30);  // "ab " keeps its space
  EXPECT_EQ(font->GetBlockDimension("ab\ncd", 0, 0, 30)->y, 60);

  // Markup state carries from line to line.
  recording.Backend().calls.clear();
  font->drawBlock("|b|a\nb", 0, 0, 0, 0);
  EXPECT_TRUE(Drawn()[1].bold);

  recording.Backend().calls.clear();
  font->drawBlock("a\nb", 0, 0, 0, 0, nullptr, nullptr, 0, true, 1, true, false, 30);
  EXPECT_EQ(Drawn()[1].y, 30);
}

TEST_F(Text, BackgroundBoxBehindText) {
  SetColor(1, 2, 3);
  font->drawWithBG("ab", 10, 20, 0.25f, 128);
  const auto& calls = recording.Backend().calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, TDrawKind::Rect);
  EXPECT_EQ(calls[0].x, 10);
  EXPECT_EQ(calls[0].width, 20);
  EXPECT_EQ(calls[0].height, 20);
  EXPECT_EQ(calls[0].state.r, 128);
  EXPECT_EQ(calls[0].state.alpha, 0.25f);
  EXPECT_EQ(calls[1].state.r, 1);
}

TEST_F(Text, DrawingIntoAPixmap) {
  const auto target = TPixmap::Create(60, 40, PF_RGBA8888);
  target->ClearPixels(0);
  EXPECT_FALSE(TBitmapFont::SetRenderTarget(target));
  EXPECT_EQ(TBitmapFont::drawToPixmap, target);
  TBitmapFont::pixmapOrigin->SetXY(10, 2);
  font->draw("a", 5, 3, TColor::Create(255, 0, 0, 1));
  TBitmapFont::pixmapOrigin->SetXY(0, 0);
  EXPECT_TRUE(recording.Backend().calls.empty());

  // The glyph's pixels, tinted red, at (5 + 10, 3 + 2).
  const auto& area = font->charsSprites()['a']->area;
  const auto charmap = font->spriteSet->image->frames[0];
  int inked = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 15 && x < 15 + area->GetW() && y >= 5 && y < 5 + area->GetH();
      const uint32_t expected = inside
                                    ? charmap->ReadPixel(static_cast<int>(area->GetX()) + x - 15,
                                                         static_cast<int>(area->GetY()) + y - 5) &
                                          0xFFFF0000u
                                    : 0;
      ASSERT_EQ(target->ReadPixel(x, y), expected) << x << "," << y;
      inked += expected != 0;
    }
  }
  EXPECT_GT(inked, 20);

  const auto image = CreateImage(8, 8);
  EXPECT_FALSE(TBitmapFont::SetRenderTarget(image));
  EXPECT_EQ(TBitmapFont::drawToPixmap, image->frames[0]);
  EXPECT_FALSE(TBitmapFont::SetRenderTarget(std::make_shared<TColor>()));
  EXPECT_EQ(TBitmapFont::drawToPixmap, image->frames[0]);
  EXPECT_TRUE(TBitmapFont::SetRenderTarget(nullptr));
  EXPECT_FALSE(TBitmapFont::drawToPixmap);
}

TEST_F(Text, CharactersBeyondTheFirst256LoadTheWholeFont) {
  EXPECT_FALSE(font->chars()[0x416]);
  font->draw("Ж€", 0, 0);
  EXPECT_EQ(font->MaxSigns, -1);
  ASSERT_GT(font->chars().size(), 0x416u);
  EXPECT_TRUE(font->chars()[0x416]);
  EXPECT_EQ(DrawnText(), "Ж€");
  EXPECT_EQ(font->chars()[0x416]->charWidth, 10);  // the effects ran again
}

}  // namespace

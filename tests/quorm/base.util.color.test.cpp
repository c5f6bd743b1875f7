/*
 * Checks TColor by building small colours, running one conversion or adjustment and comparing the
 * result, mostly as text, so that channel rounding and alpha are pinned together. Channels are
 * integers and alpha is a float, which is why many expected values are the truncated or rounded-up
 * form of an exact product. The calls change the object they are made on and can be chained, so
 * most checks start from a fresh colour. The colour list and the drawing state are shared outside
 * a single colour: tests using the list clear it before and after, and the drawing test depends on
 * the order of its calls.
 */
#include "quorm/base.util.color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"

namespace {

TColorPtr C(int r, int g, int b, float a = 1.0f) {
  return TColor::Create(r, g, b, a);
}

TEST(Color, NewColourIsOpaqueBlack) {
  EXPECT_EQ(std::make_shared<TColor>()->ToString(), "0, 0, 0, 1.00000000");
  EXPECT_EQ(TColor::clRed->ToString(), "255, 0, 0, 1.00000000");
  EXPECT_EQ(C(1, 2, 3)->ToRGBString("-"), "1-2-3");
}

TEST(Color, Names) {
  EXPECT_EQ(TColor::FromName("RED", 0.5f)->ToString(), "255, 0, 0, 0.500000000");
  EXPECT_EQ(TColor::FromName("Blue", 0.25f)->ToString(), "0, 0, 255, 0.250000000");
  EXPECT_EQ(TColor::FromName("black", 1)->ToString(), "0, 0, 0, 1.00000000");
  // An unknown name gives opaque white and drops the requested alpha, so the 0.5 passed here is
  // not in the result.
  EXPECT_EQ(TColor::FromName("purple", 0.5f)->ToString(), "255, 255, 255, 1.00000000");
  // The constants themselves are never handed out.
  TColorPtr white = TColor::FromName("white", 0.1f);
  EXPECT_NE(white, TColor::clWhite);
  EXPECT_EQ(TColor::clWhite->a, 1.0f);
}

TEST(Color, PackedValues) {
  // The top byte is 0x80, so the signed value is negative. ARGB_Alpha must still give 128, which a
  // sign-extending shift without a mask would not.
  const auto packed = static_cast<int32_t>(0x80FF8000U);
  EXPECT_EQ(C(255, 128, 0, 0.5f)->ToInt(), packed);  // ceil(127.5) = 128
  EXPECT_EQ(ARGB_Alpha(packed), 128);
  EXPECT_EQ(ARGB_Red(packed), 255);
  EXPECT_EQ(ARGB_Green(packed), 128);
  EXPECT_EQ(ARGB_Blue(packed), 0);
  auto back = std::make_shared<TColor>()->FromInt(packed);
  EXPECT_EQ(back->ToRGBString(","), "255,128,0");
  // The trip is not exact for alpha: 0.5 was rounded up to byte 128, which reads back as about
  // 0.50196.
  EXPECT_EQ(back->a, static_cast<float>(128 / 255.0));

  // 0x1FF keeps its low byte 0xFF, which lands in the blue byte, and the last argument 0x10 lands
  // in the red byte.
  EXPECT_EQ(RGBA_Color(0x80, 0x1FF, 0x80, 0x10), static_cast<int32_t>(0x801080FFU));
  // Alpha above 1 wraps in the unmasked sum rather than overflowing.
  EXPECT_EQ(C(0, 0, 0, 2.0f)->ToInt(), static_cast<int32_t>(0xFE000000U));
}

TEST(Color, EveryAlphaByteSurvivesTheRoundTrip) {
  auto color = std::make_shared<TColor>();
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    const auto packed = static_cast<int32_t>(alpha << 24 | 0x123456U);
    // ToInt rounds alpha up, so a product a hair above a whole number would raise the byte by one.
    // The loop proves that this happens for none of the 256 values.
    EXPECT_EQ(color->FromInt(packed)->ToInt(), packed) << alpha;
    const std::string hex = color->ToHex();
    // For alpha 255 the text has six digits and no alpha pair, so the round trip relies on the
    // fresh colour being opaque already.
    EXPECT_EQ(std::make_shared<TColor>()->FromHex(hex)->ToInt(), packed) << hex;
  }
}

TEST(Color, Hex) {
  EXPECT_EQ(C(255, 128, 0)->ToHex(), "FF8000");
  // In hex text alpha is the last pair, whereas ToInt puts it in the top byte.
  EXPECT_EQ(C(255, 128, 0, 0.5f)->ToHex(), "FF800080");
  EXPECT_EQ(C(-1, 256, 10)->ToHex(), "FF000A");  // low bytes

  auto c = C(1, 2, 3, 0.25f);
  c->FromHex("#FF8000");
  EXPECT_EQ(c->ToString(), "255, 128, 0, 0.250000000");
  c->FromHex("FF800080");
  EXPECT_EQ(c->a, static_cast<float>(128 / 255.0));
  // Blue is 0 here because the string before it set blue to 00.
  c->FromHex("10zz");  // a pair without digits reads 0; missing pairs leave channels alone
  EXPECT_EQ(c->ToRGBString(","), "16,0,0");
  // The fifth pair is ignored; the fourth gives alpha 4 / 255.
  c->FromHex("0102030405");
  EXPECT_EQ(c->ToString(), "1, 2, 3, 0.0156862754");
}

TEST(Color, HSL) {
  float h = 0, s = 0, l = 0;
  C(255, 0, 0)->ToHSL(h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 0.5f);
  auto c = C(0, 0, 0, 0.3f);
  c->FromHSL(0, 1, 0.5f);
  EXPECT_EQ(c->ToString(), "255, 0, 0, 0.300000012");
  c->FromHSL(0.7f, 0.00001f, 0.5f);  // grey
  EXPECT_EQ(c->ToRGBString(","), "127,127,127");

  // Computed in single precision: 0.6275 * 255 and friends land just below whole numbers.
  EXPECT_EQ(C(200, 100, 50)->AdjustBrightness(-0.2f)->ToRGBString(","), "160,79,39");
  // Saturation 0.6 is halved to 0.3, giving 162.5, 112.5 and 87.5 before truncation.
  EXPECT_EQ(C(200, 100, 50)->AdjustSaturation(-0.5f)->ToRGBString(","), "162,112,87");
}

TEST(Color, HSV) {
  float h = 0, s = 0, v = 0;
  C(255, 128, 0)->ToHSV(h, s, v);
  EXPECT_FLOAT_EQ(h, 60 * 128 / 255.0f);
  EXPECT_EQ(s, 1);
  // ToHSV reports the value on a scale of 0 to 1, while FromHSV below takes it on a scale of 0 to
  // 255.
  EXPECT_EQ(v, 1);
  C(255, 0, 128)->ToHSV(h, s, v);  // red-dominant with green below blue: negative hue
  EXPECT_FLOAT_EQ(h, -60 * 128 / 255.0f);
  // h and s still hold nonzero results from the call before, so the zeros show that black writes
  // both.
  C(0, 0, 0)->ToHSV(h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);

  EXPECT_EQ(C(9, 9, 9)->FromHSV(0, 0, 255, 0.5f)->ToString(), "255, 255, 255, 0.500000000");
  EXPECT_EQ(C(9, 9, 9)->FromHSV(120, 1, 255, 1)->ToRGBString(","), "0,255,0");
  EXPECT_EQ(C(9, 9, 9)->FromHSV(240, 0.5f, 200, 1)->ToRGBString(","), "100,100,200");
  // A negative sector leaves the channels and still sets alpha.
  EXPECT_EQ(C(9, 9, 9)->FromHSV(-90, 1, 255, 0.5f)->ToString(), "9, 9, 9, 0.500000000");
}

TEST(Color, MonochromeTable) {
  struct Case {
    uint32_t argb;
    bool tolerant;
    bool allowTransparent;
    int expected;
  };
  // With tolerance a spread of one passes (128, 128, 129) and a spread of two fails (127, 128,
  // 129). Both tolerant hits return the red byte. Alpha 0 is refused unless allowed, while alpha 1
  // is enough to count; -1 means not grey, since 0 is a valid result for black.
  const Case cases[] = {
      {0xFF808081U, true, false, 128},  {0xFF808081U, false, false, -1},
      {0x00808080U, false, false, -1},  {0x00808080U, false, true, 128},
      {0xFF7F8081U, true, false, -1},   {0xFF000000U, false, false, 0},
      {0x01FFFFFFU, false, false, 255}, {0xFF818080U, true, false, 129},
  };
  for (const Case& c : cases) {
    const auto argb = static_cast<int32_t>(c.argb);
    EXPECT_EQ(isMonochrome(argb, c.tolerant, c.allowTransparent), c.expected) << std::hex << c.argb;
    auto color = std::make_shared<TColor>()->FromInt(argb);
    EXPECT_EQ(color->isMonochrome(c.tolerant, c.allowTransparent), c.expected)
        << std::hex << c.argb;
  }
}

TEST(Color, Distances) {
  // The exact distance is sqrt(3 * 255 * 255) = 441.67, cut to a whole number.
  EXPECT_EQ(TColor::clBlack->GetEuclideanDistance(*TColor::clWhite), 441);
  EXPECT_NEAR(TColor::clBlack->GetCIELABDelta(*TColor::clWhite), 100, 0.01);
  EXPECT_EQ(TColor::clRed->GetCIELABDelta_CIE76(*TColor::clRed), 0);

  float L = 0, a = 0, b = 0;
  TColor::clWhite->ToLAB(L, a, b);
  EXPECT_NEAR(L, 100, 0.01);
  // The four-digit matrix leaves white a hundredth off neutral.
  EXPECT_NEAR(a, 0, 0.05);
  EXPECT_NEAR(b, 0, 0.05);
  EXPECT_NEAR(TColor::clWhite->GetCIELABDelta_ByLAB(100, 0, 0), 0, 0.05);

  // Lab and back lands within one step of every channel (the way back truncates).
  auto orange = C(200, 100, 50);
  orange->ToLAB(L, a, b);
  auto back = C(0, 0, 0, 0.5f);
  back->FromLab(L, a, b);
  EXPECT_NEAR(back->r, 200, 1);
  EXPECT_NEAR(back->g, 100, 1);
  EXPECT_NEAR(back->b, 50, 1);
  EXPECT_EQ(back->a, 0.5f);
  // Outside the gamut nothing is clamped.
  EXPECT_GT(C(0, 0, 0)->FromXYZ(0, 0, 200)->b, 255);
}

TEST(Color, MixingAndAdjusting) {
  EXPECT_EQ(TColor::CreateFromMix(*C(0, 0, 0, 0), *C(255, 255, 100, 1), 0.5f)->ToString(),
            "127, 127, 50, 0.500000000");
  // A mix factor above 1 acts as 1.
  EXPECT_EQ(C(10, 20, 30, 0.2f)->Mix(*C(200, 100, 0, 0.8f), 2.0f)->ToString(),
            C(10, 20, 30, 0.2f)->Mix(*C(200, 100, 0, 0.8f), 1.0f)->ToString());
  EXPECT_EQ(C(100, 200, 0)->AdjustRelative(0.5f)->ToRGBString(","), "150,255,0");
  EXPECT_EQ(C(100, 200, 5)->AdjustFactor(-10)->ToRGBString(","), "90,190,0");
  // INT32_MAX plus a channel does not fit in an int, so the addition has to be guarded before the
  // clamp to 255.
  EXPECT_EQ(C(100, 200, 5)->AdjustFactor(INT32_MAX)->ToRGBString(","), "255,255,255");
  // The last argument chooses between replacing the channels (true) and adding to them (false);
  // both ways clamp to 0..255.
  EXPECT_EQ(C(100, 200, 5)->AdjustRGB(-5, 300, 7, true)->ToRGBString(","), "0,255,7");
  EXPECT_EQ(C(100, 200, 5)->AdjustRGB(-5, 300, 7, false)->ToRGBString(","), "95,255,12");
  // Adding is not clamped, so alpha can pass 1; with true the value replaces the old alpha.
  EXPECT_FLOAT_EQ(C(0, 0, 0, 0.5f)->AdjustAlpha(0.7f, false)->a, 1.2f);
  EXPECT_EQ(C(0, 0, 0, 0.5f)->AdjustAlpha(0.7f, true)->a, 0.7f);

  // Full desaturation leaves the perceived brightness in every channel.
  auto c = C(200, 100, 50);
  // Read before the next call, which overwrites the channels it is computed from.
  const float brightness = c->GetBrightness();
  c->AdjustSaturationRGB(-1);
  EXPECT_EQ(c->r, static_cast<int>(brightness));
  EXPECT_EQ(c->g, c->r);
  EXPECT_EQ(c->b, c->r);
}

TEST(Color, ListByIdentity) {
  TColor::list.clear();
  auto a = C(1, 2, 3, 0.5f)->AddToList();
  auto b = C(1, 2, 3, 0.5f)->AddToList();
  a->AddToList();  // moves to the end
  ASSERT_EQ(TColor::list.size(), 2u);
  EXPECT_EQ(TColor::list.back(), a);
  // Both entries have equal values; b is found because moving a to the end left b in front.
  EXPECT_EQ(TColor::getFromListByRGBA(1, 2, 3, 0.5f), b);
  // Alpha is matched exactly, without tolerance.
  EXPECT_EQ(TColor::getFromListByRGBA(1, 2, 3, 0.50001f), nullptr);
  EXPECT_EQ(TColor::getFromList(*C(1, 2, 3, 0.5f)), b);
  TColor::list.clear();
}

TEST(Color, CopyFromNullChangesNothing) {
  auto c = C(1, 2, 3, 0.5f);
  c->CopyFrom(nullptr);
  EXPECT_EQ(c->ToString(), "1, 2, 3, 0.500000000");
  c->CopyFrom(TColor::clBlue);
  EXPECT_EQ(c->ToString(), "0, 0, 255, 1.00000000");
  EXPECT_EQ(TColor::CreateGrey(7, 0.5f)->ToString(), "7, 7, 7, 0.500000000");
}

}  // namespace

namespace {

TEST(Color, MovesIntoAndOutOfTheDrawingState) {
  TRecordingGraphics recording;
  // Differs from the colour's own 0.5, so the checks can tell whether setRGB or setRGBA wrote the
  // alpha.
  SetAlpha(0.25f);
  const auto c = C(10, 20, 30, 0.5f);
  EXPECT_EQ(c->setRGB(), c);
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{10, 20, 30}));
  EXPECT_EQ(GetAlpha(), 0.25f);
  EXPECT_EQ(c->setRGBA(), c);
  EXPECT_EQ(GetAlpha(), 0.5f);

  C(40, 50, 60)->setCls();
  GetClsColor(r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{40, 50, 60}));
  GetColor(r, g, b);
  EXPECT_EQ(r, 10);  // the current colour stays

  const auto read = C(0, 0, 0);
  EXPECT_EQ(read->get(), read);
  EXPECT_EQ(read->ToString(), "10, 20, 30, 0.500000000");
  EXPECT_EQ(read->getFromClsColor(), read);
  EXPECT_EQ(read->ToString(), "40, 50, 60, 0.500000000");  // the alpha is the drawing alpha
}

}  // namespace

// A colour made as a plain value works; the colour list keeps what it holds alive, so a plain
// colour is listed as a copy.
TEST(Color, PlainValuesChainAndAreListedAsCopies) {
  TColor::list.clear();
  TColor c;
  c.FromHex("#FF0000");
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  // A shared pointer to the local c itself would dangle, or free stack memory, once the test
  // returns.
  const TColorPtr listed = c.AddToList();
  EXPECT_NE(listed.get(), &c);
  EXPECT_EQ(listed->r, 255);
  EXPECT_EQ(TColor::getFromList(c), listed);
  TColor::list.clear();
}

// A text drawn for real (Xvfb with Mesa in the test command): ink lands where the glyphs are.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.gfx.h"
#include "quorm/base.gfx.bitmapfont.h"

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(BitmapFontGl, TextInkAppearsInsideTheGlyphBoxesOnly) {
  if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "fonts-dejavu-core not installed";
  if (!Graphics(320, 240)) GTEST_SKIP() << "no display";
  TBitmapFontManager::ResetInstance();
  ResetDrawState();
  SetClsColor(0, 0, 0);
  Cls();
  const auto font = GetBitmapFontManager()->Add("sans", kSans, 32, 0);
  SetBlend(ALPHABLEND);
  SetColor(255, 0, 0);
  const auto size = font->draw("HI", 50, 40);
  const auto picture = GrabPixmap(0, 0, 320, 240);
  ASSERT_TRUE(picture);

  // The box of each glyph as drawn: pen position plus offsets, less the font's displacement.
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  float pen = 50;
  for (const char c : std::string("HI")) {
    const auto& glyph = font->chars()[static_cast<size_t>(c)];
    const int x = static_cast<int>(pen + glyph->area->GetX());
    const int y = static_cast<int>(40 + glyph->area->GetY() - font->displaceY);
    boxes.push_back({x, y, x + static_cast<int>(glyph->area->GetW()),
                     y + static_cast<int>(glyph->area->GetH())});
    pen += glyph->charWidth;
  }
  EXPECT_FLOAT_EQ(size->x, pen - 50);

  int inside = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint32_t pixel = picture->ReadPixel(x, y);
      const bool inked = (pixel & 0xFFFFFFu) != 0;
      bool inBox = false;
      for (const auto& b : boxes) inBox = inBox || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
      if (inked && !inBox) ADD_FAILURE() << "ink outside the glyphs at " << x << "," << y;
      if (inked) {
        ++inside;
        EXPECT_EQ(pixel & 0xFFFFu, 0u) << "not red at " << x << "," << y;
      }
    }
  }
  // The stems of H and I are solid: a good part of the boxes is inked.
  EXPECT_GT(inside, 200);
  const auto& h = boxes[0];
  EXPECT_EQ(picture->ReadPixel(h.x0 + 1, (h.y0 + h.y1) / 2), 0xFFFF0000u);
  TBitmapFontManager::ResetInstance();
  ResetDrawState();
}

}  // namespace

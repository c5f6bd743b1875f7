/*
 * Checks the datasheet skin's colours, fonts, insets and drawing by the calls that reach a
 * recording graphics backend, not by pixels. A test registers small pictures under the names the
 * skin looks up, draws through the skin and then filters the recorded calls by picture or font.
 * Calls pile up from one draw to the next, so a test clears them before a step whose draws it
 * wants to see alone.
 */
#include "game/common.misc.datasheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.sheetpictures.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.registry.h"

namespace {

// Sprites of plain pictures (drawn as one stretched piece) with chosen content insets, the
// fonts of a DejaVu "default" family, and the one skin made afresh for every test.
class DatasheetSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp before Start, but gtest still runs TearDown, so Finish is also called
    // without a Start.
    if (!TSheetPictures::HaveFont()) {
      GTEST_SKIP() << "fonts-dejavu-core not installed";
    }
    TSheetPictures::Start();
    // A 40 x 40 picture with insets in the order top, left, bottom, right. The fractional left one
    // shows where the skin truncates.
    border = pictures.Add("gfx_datasheet_border", 40, 40, 5, 4.5f, 6, 3);
    // Drops anything recorded during the set-up, so a test begins with an empty list.
    calls().clear();
  }
  void TearDown() override { TSheetPictures::Finish(); }

  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }

  // Whole-picture draws of one sprite picture: target rectangle and the state's alpha.
  struct TArea {
    float x, y, w, h;
    float alpha;
    // Compares floats exactly, which holds because the expected areas are whole numbers with alpha
    // 1.
    bool operator==(const TArea&) const = default;
  };
  std::vector<TArea> Areas(const TImage* image) {
    return PictureDraws<TArea>(calls(), image, [](const TDrawCall& c) {
      // A call records where the handle lies; taking the handle off gives the top left corner.
      return TArea{c.x - c.hx, c.y - c.hy, c.width, c.height, c.state.alpha};
    });
  }
  // The glyph draws of a font.
  std::vector<TDrawCall> Glyphs(const TBitmapFontPtr& font) {
    std::vector<TDrawCall> glyphs;
    for (const TDrawCall& c : calls()) {
      // A font's glyphs are parts of its own picture, so the picture tells normal from bold text.
      if (c.kind == TDrawKind::ImagePart && c.image == font->spriteSet->image.get()) {
        glyphs.push_back(c);
      }
    }
    return glyphs;
  }

  TRecordingGraphics recording;
  TSheetPictures pictures;
  const TImage* border = nullptr;
};

TEST_F(DatasheetSkinTest, OneSkinWithColoursFontsAndTheBordersInsets) {
  const TDatasheetSkinPtr skin = GetDatasheetSkin("hud");
  // Another name yields the same object, not an equal one: these are pointer comparisons.
  EXPECT_EQ(GetDatasheetSkin("person"), skin);
  EXPECT_EQ(TDatasheetSkin::defaultSkin, skin);

  struct TCase {
    std::string key;
    int r, g, b;
  };
  // The mixed spellings show that the case of a key does not matter.
  const TCase colours[] = {{"good", 45, 80, 10},
                           {"NEUTRAL", 25, 25, 25},
                           {"bad", 80, 10, 10},
                           {"Warning", 80, 45, 10},
                           {"label", 75, 75, 75}};
  for (const TCase& c : colours) {
    const TColorPtr colour = skin->GetTextColor(c.key);
    ASSERT_NE(colour, nullptr) << c.key;
    EXPECT_EQ(colour->r, c.r) << c.key;
    EXPECT_EQ(colour->g, c.g) << c.key;
    EXPECT_EQ(colour->b, c.b) << c.key;
    EXPECT_EQ(colour->a, 1.0f) << c.key;
  }
  // A key must match as a whole; beginning with "neutral" is not enough.
  EXPECT_EQ(skin->GetTextColor("neutralish"), nullptr);

  const auto fonts = GetBitmapFontManager();
  EXPECT_EQ(skin->fontNormal, fonts->baseFont);
  EXPECT_EQ(skin->GetDefaultFont(), fonts->baseFont);
  EXPECT_EQ(skin->fontBold, fonts->baseFontBold);
  EXPECT_EQ(skin->fontSmall->FSize, 11);
  EXPECT_EQ(skin->fontCaption->FSize, 13);
  EXPECT_TRUE(skin->fontCaption->IsBold());
  EXPECT_TRUE(skin->fontSemiBold->IsBold());

  // Insets (top 5, left 4.5, bottom 6, right 3): the bottom is one less than the border's.
  const TRectanglePtr padding = skin->GetContentPadding();
  EXPECT_EQ(padding, skin->contentPadding);
  EXPECT_EQ(padding->GetBottom(), 5.0f);
  // The sprite still says 6 after the skin took one off, so the padding must not be the sprite's
  // own rectangle.
  EXPECT_EQ(GetSpriteFromRegistry("gfx_datasheet_border")->GetNinePatchContentBorder()->GetBottom(),
            6.0f);
  EXPECT_EQ(skin->GetContentX(10), 14);  // 14.5 truncated
  EXPECT_EQ(skin->GetContentY(10), 15);
  EXPECT_EQ(skin->GetContentW(360), 352);  // 352.5 truncated after the subtraction
  // 100 less the top 5 and the reduced bottom 5; the border's own 6 would give 89.
  EXPECT_EQ(skin->GetContentH(100), 90);
}

TEST_F(DatasheetSkinTest, ContentAndBorderStretchOverTheirRectangles) {
  const TImage* content = pictures.Add("gfx_datasheet_content_1_top", 20, 18);
  const TDatasheetSkinPtr skin = GetDatasheetSkin("hud");
  // Height -1 stands for the picture's own height, here 18.
  skin->RenderContent(10, 20, 300, -1, "1_top");
  skin->RenderContent(10, 20, 0, 50, "1_top");  // nothing
  skin->RenderBorder(5, 6, 360, 324);
  EXPECT_EQ(Areas(content), (std::vector<TArea>{{10, 20, 300, 18, 1}}));
  EXPECT_EQ(Areas(border), (std::vector<TArea>{{5, 6, 360, 324, 1}}));
}

TEST_F(DatasheetSkinTest, BoxesDrawIconAndTextInsideTheInsets) {
  const TImage* box = pictures.Add("gfx_datasheet_box_good", 30, 24, 2, 3, 4, 5);
  pictures.Add("gfx_datasheet_box_neutral", 30, 26);
  const TImage* icon = pictures.Add("gfx_datasheet_icon_money", 16, 40);
  const TDatasheetSkinPtr skin = GetDatasheetSkin("hud");

  // No text: box and icon only.
  skin->RenderBox(100, 50, 200, 30, "", "money", "good", nullptr, nullptr, "");
  EXPECT_EQ(Areas(box), (std::vector<TArea>{{100, 50, 200, 30, 1}}));
  // The icon keeps its own size and sits at the box's corner, outside the insets, even though it
  // is taller than the box.
  EXPECT_EQ(Areas(icon), (std::vector<TArea>{{100, 50, 16, 40, 1}}));
  EXPECT_TRUE(Glyphs(skin->fontNormal).empty());

  // Height -1: the box at its own height, the text set into the taller of icon and "neutral"
  // box, in the colour of the box type.
  calls().clear();
  skin->RenderBox(100, 50, 200, -1, "Hi", "money", "good", nullptr, ALIGN_LEFT_TOP, "");
  EXPECT_EQ(Areas(box), (std::vector<TArea>{{100, 50, 200, 24, 1}}));
  auto glyphs = Glyphs(skin->fontNormal);
  // One draw for each letter of "Hi"; the assertion also guards the indexing below.
  ASSERT_EQ(glyphs.size(), 2u);
  // The insets 2, 3, 4, 5 leave x from 100 + 3 = 103 to 100 + 200 - 5 = 295, and y from 50 + 2 =
  // 52.
  EXPECT_GE(glyphs[0].x - glyphs[0].hx, 103);
  EXPECT_LE(glyphs[1].x - glyphs[1].hx + glyphs[1].width, 295);
  EXPECT_GE(glyphs[0].y - glyphs[0].hy, 52);
  EXPECT_EQ(glyphs[0].state.g, 80);

  // A box type that is no colour key draws in the current colour; a key chooses one.
  pictures.Add("gfx_datasheet_box_plain", 30, 24);
  SetColor(1, 2, 3);
  calls().clear();
  skin->RenderBox(0, 0, 200, 30, "Hi", "", "plain", nullptr, nullptr, "");
  // Both texts stay in one recording, as the second uses the bold font and so can be told apart by
  // its picture.
  skin->RenderBox(0, 0, 200, 30, "Hi", "", "plain", skin->fontBold, nullptr, "bad");
  glyphs = Glyphs(skin->fontNormal);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].state.b, 3);
  glyphs = Glyphs(skin->fontBold);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].state.r, 80);
  SetColor(255, 255, 255);

  // A given height of 10 stands, -1 takes the box picture's 24, and with 0 the icon's 40 decides.
  EXPECT_EQ(skin->GetBoxSize(50, 10, "", "", "good", nullptr, nullptr)->GetY(), 10);
  EXPECT_EQ(skin->GetBoxSize(50, -1, "", "", "good", nullptr, nullptr)->GetY(), 24);
  EXPECT_EQ(skin->GetBoxSize(50, 0, "", "money", "good", nullptr, nullptr)->GetY(), 40);
}

TEST_F(DatasheetSkinTest, MessagesUseTheirStripAndTheTypesColour) {
  const TImage* strip = pictures.Add("gfx_datasheet_msg_warning", 30, 20);
  const TDatasheetSkinPtr skin = GetDatasheetSkin("hud");
  skin->RenderMessage(10, 10, 300, -1, "Hi", "", "warning", nullptr, nullptr);
  EXPECT_EQ(Areas(strip), (std::vector<TArea>{{10, 10, 300, 20, 1}}));
  const auto glyphs = Glyphs(skin->fontNormal);
  ASSERT_EQ(glyphs.size(), 2u);
  // The green part of the "warning" colour, 80, 45, 10.
  EXPECT_EQ(glyphs[0].state.g, 45);
  EXPECT_LT(glyphs[0].x - glyphs[0].hx, 20);  // left aligned
  EXPECT_EQ(skin->GetMessageSize(10, -1, "", "", "warning", nullptr, nullptr)->GetY(), 20);
}

TEST_F(DatasheetSkinTest, BarsFillFractionsOfTheInnerWidth) {
  // Only the left 4 and right 6 are set, so a bar 210 wide has 200 inside.
  const TImage* back = pictures.Add("gfx_datasheet_bar_unfilled", 20, 12, 0, 4, 0, 6);
  const TImage* fill = pictures.Add("gfx_datasheet_bar_filled", 20, 10);
  const TDatasheetSkinPtr skin = GetDatasheetSkin("person");
  EXPECT_EQ(skin->GetBarSize(100, -1, "bar")->GetY(), 10);  // measured from the fill

  // Neither a progress of 0 nor a second value of -1 draws any fill.
  skin->RenderBar(10, 20, 210, -1, 0, -1, "bar");
  EXPECT_EQ(Areas(back), (std::vector<TArea>{{10, 20, 210, 12, 1}}));
  EXPECT_TRUE(Areas(fill).empty());

  // Inner width 200 from x 14: the reached half at full alpha, the next quarter faintly.
  calls().clear();
  SetAlpha(0.8f);
  skin->RenderBar(10, 20, 210, 12, 0.5f, 0.75f, "bar");
  // The faint segment changes the alpha on the way, so the caller's value has to be back
  // afterwards.
  EXPECT_FLOAT_EQ(GetAlpha(), 0.8f);
  SetAlpha(1.0f);
  // Whole calls are kept, because the clip is part of the state that Areas leaves out.
  std::vector<TDrawCall> fills;
  for (const TDrawCall& c : calls()) {
    if (c.image == fill) fills.push_back(c);
  }
  ASSERT_EQ(fills.size(), 2u);
  struct TClip {
    int x, w;
    float alpha;
  };
  // Both segments draw the fill over all 200 pixels and let the viewport cut it. The faint one
  // comes first: 0.25 * 200 = 50 from 14 + 100 = 114, at a quarter of 0.8; then 0.5 * 200 = 100
  // from 14.
  const TClip expected[] = {{114, 50, 0.2f}, {14, 100, 0.8f}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fills[i].x - fills[i].hx, 14);
    EXPECT_EQ(fills[i].width, 200);
    EXPECT_EQ(fills[i].height, 12);
    EXPECT_EQ(fills[i].state.viewX, expected[i].x);
    EXPECT_EQ(fills[i].state.viewW, expected[i].w);
    EXPECT_FLOAT_EQ(fills[i].state.alpha, expected[i].alpha);
  }

  // No second segment unless it lies beyond the first.
  calls().clear();
  skin->RenderBar(10, 20, 210, 12, 0.5f, 0.5f, "bar");
  EXPECT_EQ(Areas(fill).size(), 1u);
}

}  // namespace

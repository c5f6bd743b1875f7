// Labels: creation, value measuring with its cache, colours and drawing.

#include "quorm/base.gfx.gui.label.h"

#include "gui.widget.test.support.h"

namespace {

using namespace widgettest;

class LabelTest : public WidgetTest {
 protected:
  TGUILabelPtr NewLabel(const std::string& text, float w, float h,
                        const TColorPtr& color = nullptr) {
    auto label = std::make_shared<TGUILabel>();
    label->Create(V(100, 50), text, color, "");
    label->Resize(w, h);
    return label;
  }
};

TEST_F(LabelTest, CreateRegistersLeftCentredAndSharesTheColour) {
  auto red = TColor::Create(255, 0, 0, 1.0f);
  auto label = NewLabel("abc", 100, 20, red);
  ASSERT_EQ(GUIManager->List.size(), 1u);
  EXPECT_EQ(GUIManager->List[0], label);
  EXPECT_EQ(label->contentPosition->x, 0);
  EXPECT_EQ(label->contentPosition->y, 0.5f);
  EXPECT_EQ(label->GetValue(), "abc");
  EXPECT_EQ(label->color, red);

  label->SetValueColor(red);
  EXPECT_NE(label->color, red);
  EXPECT_EQ(label->color->ToRGBString(","), red->ToRGBString(","));
}

TEST_F(LabelTest, ValueDimensionIsCachedUntilALayoutChange) {
  RequireFont();
  auto label = NewLabel("abc", 100, 20);
  const auto first = label->GetValueDimension();
  EXPECT_EQ(first->x, 30);  // one line of three glyphs
  EXPECT_EQ(label->GetValueDimension(), first);

  // A sprite name alone does not clear the cache.
  RegisterSprite("icon", 12, 8);
  label->SetSpriteName("icon");
  EXPECT_EQ(label->GetValueDimension(), first);
  label->SetValueSpriteMode(TGUILabel::MODE_TEXT_ONLY);
  const auto afterMode = label->GetValueDimension();
  EXPECT_NE(afterMode, first);

  // The sprite-only mode measures the sprite, whatever the text.
  label->SetValueSpriteMode(TGUILabel::MODE_SPRITE_ONLY);
  EXPECT_EQ(label->GetValueDimension()->x, 12);
  EXPECT_EQ(label->GetValueDimension()->y, 8);

  // Beside the text the sprite width is added.
  label->SetValueSpriteMode(TGUILabel::MODE_SPRITE_LEFT_OF_TEXT);
  EXPECT_EQ(label->GetValueDimension()->x, 30 + 12);

  label->SetValue("abcd");
  EXPECT_EQ(label->GetValueDimension()->x, 40 + 12);
}

TEST_F(LabelTest, SpriteIsLookedUpLazilyByName) {
  auto label = NewLabel("abc", 100, 20);
  EXPECT_EQ(label->GetSprite(), nullptr);  // neither sprite nor name

  label->SetAppearanceChanged(false);
  label->SetSpriteName("later");
  EXPECT_EQ(label->GetSprite()->GetName(), "defaultsprite");
  EXPECT_FALSE(label->IsAppearanceChanged());

  RegisterSprite("later", 12, 8);
  EXPECT_EQ(label->GetSprite()->GetName(), "later");
  EXPECT_TRUE(label->IsAppearanceChanged());

  // A sprite set by hand gives way to the named one.
  label->SetSprite(MakeSprite("other", 3, 3));
  EXPECT_EQ(label->GetSprite()->GetName(), "later");
}

TEST_F(LabelTest, DrawsTextInItsColourAndSpritesByMode) {
  RequireFont();
  auto label = NewLabel("ab", 200, 40, TColor::Create(10, 20, 30, 1.0f));
  label->SetValueEffect(TBitmapFont::STYLE_NONE, 1.0f);  // one glyph per character
  label->Draw();
  EXPECT_EQ(DrawnText(), "ab");
  auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].state.r, 10);
  EXPECT_EQ(glyphs[0].state.b, 30);
  const float plainX = glyphs[0].x;
  EXPECT_EQ(plainX, 100);  // left-aligned

  // Without a sprite every mode draws the text alone.
  label->SetValueSpriteMode(TGUILabel::MODE_SPRITE_ONLY);
  calls().clear();
  label->Draw();
  EXPECT_EQ(DrawnText(), "ab");

  auto icon = RegisterSprite("icon", 12, 8);
  label->SetSpriteName("icon");
  calls().clear();
  label->Draw();
  EXPECT_EQ(DrawnText(), "");
  auto drawn = CallsOf(icon);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, 100 + 100);  // centred on the label
  EXPECT_EQ(drawn[0].y, 50 + 20);
  EXPECT_EQ(drawn[0].hx, 6);
  EXPECT_EQ(drawn[0].hy, 4);

  label->SetValueSpriteMode(TGUILabel::MODE_SPRITE_LEFT_OF_TEXT);
  calls().clear();
  label->Draw();
  ASSERT_FALSE(Glyphs().empty());
  EXPECT_EQ(Glyphs()[0].x, plainX + 12);  // the text moves right by the sprite width
  ASSERT_EQ(CallsOf(icon).size(), 1u);
  EXPECT_EQ(CallsOf(icon)[0].x, 100);
}

}  // namespace

// Panels with their background and text boxes: children, sizes, values and drawing.

#include "quorm/base.gfx.gui.panel.h"

#include "gui.widget.test.support.h"
#include "quorm/base.gfx.gui.backgroundbox.h"
#include "quorm/base.gfx.gui.textbox.h"

namespace {

using namespace widgettest;

class PanelTest : public WidgetTest {
 protected:
  // Placed off the origin at (100,50), so a screen position differs from a panel-relative one; the
  // sizes expected in the tests derive from 200x100.
  TGUIPanelPtr NewPanel() {
    auto panel = std::make_shared<TGUIPanel>();
    panel->Create(V(100, 50), V(200, 100), "");
    return panel;
  }
  // The 10x10 size differs from the panel's on purpose: it shows when the panel has stretched the
  // box.
  TGUIBackgroundBoxPtr NewBackground() {
    auto box = std::make_shared<TGUIBackgroundBox>();
    box->Create(V(0, 0), V(10, 10), "");
    return box;
  }
};

TEST_F(PanelTest, ValueLivesInATextBoxChildSizedToTheContent) {
  auto panel = NewPanel();
  // The content is what the padding leaves of 200x100: 200 - 10 - 10 = 180 wide and 100 - 5 - 5 =
  // 90 high, the size the text box must have.
  panel->SetPadding(5, 10, 5, 10);
  EXPECT_EQ(panel->GetValue(), "");
  panel->SetValue("Hello");
  auto box = panel->guiTextBox;
  ASSERT_TRUE(box);
  EXPECT_EQ(panel->GetValue(), "Hello");
  EXPECT_EQ(box->GetParent(), panel);
  EXPECT_FALSE(box->hasOption(GUI_OPTION_MANAGED));
  EXPECT_EQ(box->rect->GetX(), 0);
  EXPECT_EQ(box->rect->GetW(), 180);
  EXPECT_EQ(box->rect->GetH(), 90);
  EXPECT_EQ(box->valueAlignment, ALIGN_CENTER_CENTER);
  EXPECT_EQ(box->valueColor->ToRGBString(","), "255,255,255");

  // A further non-empty value must reuse the existing child, so a held pointer to the box stays
  // current.
  panel->SetValue("Bye");
  EXPECT_EQ(panel->guiTextBox, box);
  EXPECT_EQ(box->GetValue(), "Bye");

  // An empty value drops the child altogether instead of leaving a blank text box behind.
  panel->SetValue("");
  EXPECT_EQ(panel->guiTextBox, nullptr);
  EXPECT_EQ(panel->GetValue(), "");
  EXPECT_TRUE(panel->GetChildren().empty());
}

TEST_F(PanelTest, BackgroundCoversThePanelAndGivesItsPadding) {
  auto frame = RegisterSprite("gfx_gui_panel", 20, 20, 6);
  auto panel = NewPanel();
  auto bg = NewBackground();
  EXPECT_FALSE(bg->IsClickable());
  panel->SetBackground(bg);
  EXPECT_EQ(bg->GetParent(), panel);
  EXPECT_EQ(bg->zIndex, -1);
  EXPECT_TRUE(bg->hasOption(GUI_OPTION_IGNORE_PARENT_PADDING));
  EXPECT_EQ(panel->GetPadding()->GetLeft(), 6);  // the sprite's content border

  // Zero leaves that dimension of the panel as it is, yet the call still lays out the background,
  // which grows from 10x10 to 200x100.
  panel->Resize(0, 0);
  EXPECT_EQ(bg->rect->GetW(), 200);
  EXPECT_EQ(bg->rect->GetH(), 100);
  calls().clear();
  panel->Draw();
  auto drawn = CallsOf(frame);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].x, 100);  // at the panel's corner, padding ignored
  EXPECT_EQ(drawn[0].y, 50);

  // A click on the panel finds no clickable target in the background.
  Listen({"guiobject.OnClick"});
  // The point lies inside the panel, which spans 100 to 300 by 50 to 150 on screen.
  MoveTo(150, 80);
  Press();
  Release();
  EXPECT_TRUE(fired.empty());

  panel->SetBackground(nullptr);
  EXPECT_EQ(panel->guiBackground, nullptr);
  EXPECT_TRUE(panel->GetChildren().empty());
  EXPECT_FALSE(bg->hasOption(GUI_OPTION_MANAGED));
}

TEST_F(PanelTest, RemoveTakesBackgroundAndTextBoxAlong) {
  auto panel = NewPanel();
  auto bg = NewBackground();
  panel->SetBackground(bg);
  panel->SetValue("x");
  // The local pointer keeps the box alive past the panel's removal, so its options can still be
  // read.
  auto box = panel->guiTextBox;
  panel->Remove();
  EXPECT_TRUE(GUIManager->List.empty());
  EXPECT_FALSE(bg->hasOption(GUI_OPTION_MANAGED));
  EXPECT_FALSE(box->hasOption(GUI_OPTION_MANAGED));
}

TEST_F(PanelTest, TextBoxDrawsItsValueInItsColourWhateverItsStyle) {
  RequireFont();
  auto box = std::make_shared<TGUITextBox>();
  // The fractions matter: x 10.7 is drawn at 10, not rounded to 11.
  box->Create(V(10.7f, 20.2f), V(300, 40), "Hi", "");
  EXPECT_EQ(GUIManager->List.size(), 1u);
  box->SetValueColor(TColor::Create(1, 2, 3, 1.0f));
  box->valueStyle = TBitmapFont::STYLE_GLOW;
  box->Draw();
  EXPECT_NE(DrawnText().find("Hi"), std::string::npos);
  auto glyphs = Glyphs();
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs.back().state.r, 1);
  EXPECT_EQ(glyphs.back().state.b, 3);
  EXPECT_EQ(glyphs.back().x, 10 + 10);  // left-aligned at the truncated position, second glyph

  // The limit of 15 has no effect here, though it is below the height of 40.
  EXPECT_EQ(box->GetHeightWithMax(15), 40);  // without auto-adjust: the rect height
  box->SetAutoAdjustHeight(1);
  box->SetValue("aaaa bbbb cccc");  // two lines at width 100
  box->Resize(100, 0);
  EXPECT_EQ(box->GetHeightWithMax(500), 44);
  // The result is the height of the whole lines that fit, not the limit: two lines need 44, so 30
  // leaves one line of 20.
  EXPECT_EQ(box->GetHeightWithMax(30), 20);  // only the line that fits
}

}  // namespace

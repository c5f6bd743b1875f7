// Sprite and arrow buttons: icon names by direction, minimum size from the button sprite's
// borders, state looks and the icon's placement.

#include "quorm/base.gfx.gui.arrowbutton.h"

#include "gui.widget.test.support.h"

namespace {

using namespace widgettest;

using ArrowButtonTest = WidgetTest;

TEST_F(ArrowButtonTest, DirectionWordsPickTheArrowIcon) {
  for (const auto& direction : {"Left", "Up", "Right", "Down"}) {
    // Each icon needs a real sprite under its full name, since looking up an unregistered name
    // yields the registry's default and the name check below would fail.
    RegisterSprite(std::string("gfx_gui_icon_arrow") + direction, 6, 6);
  }
  const struct {
    const char* word;
    const char* direction;
  } cases[] = {
      {"down", "Down"}, {"UP", "Up"}, {"Right", "Right"}, {"left", "Left"}, {"north", "Left"}};
  // Case is ignored, so "UP" picks Up, and a word that is no direction, such as "north", ends as
  // Left.
  for (const auto& c : cases) {
    auto button = std::make_shared<TGUIArrowButton>();
    button->Create(V(0, 0), V(20, 20), c.word, "");
    EXPECT_EQ(button->direction, c.direction) << c.word;
    EXPECT_EQ(button->_GetSprite()->GetName(), std::string("gfx_gui_icon_arrow") + c.direction)
        << c.word;
  }
  ASSERT_FALSE(GUIManager->List.empty());
  EXPECT_EQ(GUIManager->List.size(), 5u);

  // The last button in the list is the one made with "north", so its icon is still Left and the
  // change to Up shows.
  auto button = std::dynamic_pointer_cast<TGUIArrowButton>(GUIManager->List.back());
  ASSERT_TRUE(button);
  button->SetDirection("up");
  EXPECT_EQ(button->_GetSprite()->GetName(), "gfx_gui_icon_arrowUp");
}

TEST_F(ArrowButtonTest, NeverSmallerThanTheButtonSpriteBorders) {
  auto round = RegisterSprite("gfx_gui_button.round", 20, 20, 8);
  ASSERT_EQ(round->GetNinePatchContentBorder()->GetLeft(), 8);
  auto button = std::make_shared<TGUISpriteButton>();
  button->Create(V(0, 0), V(30, 30), "icon", "");
  button->Resize(5, 5);
  // A border of 8 on each side gives a minimum of 8 + 8 = 16, so 5 is raised on both axes.
  EXPECT_EQ(button->rect->GetW(), 16);
  EXPECT_EQ(button->rect->GetH(), 16);
  button->Resize(40, 0);
  // The axes are limited separately: 40 exceeds 16 and is kept, while the height still ends at 16.
  EXPECT_EQ(button->rect->GetW(), 40);
  EXPECT_EQ(button->rect->GetH(), 16);
}

TEST_F(ArrowButtonTest, HoverWithoutVariantKeepsTheBaseSpriteAndSize) {
  auto round = RegisterSprite("gfx_gui_button.round", 20, 20, 8);
  auto button = std::make_shared<TGUISpriteButton>();
  button->Create(V(100, 100), V(30, 30), "icon", "");
  button->rect->SetWH(5, 5);  // below the borders, set past Resize
  MoveTo(102, 102);
  EXPECT_EQ(button->GetState(), ".hover");
  // Without a hover sprite the lookup falls back to the one already in use, so the minimum is not
  // applied and the width stays at 5.
  EXPECT_EQ(button->_GetButtonSprite(), round);
  EXPECT_EQ(button->rect->GetW(), 5);

  // A hover variant is a newly chosen sprite, which re-applies the minimum size.
  auto hover = RegisterSprite("gfx_gui_button.round.hover", 20, 20, 8);
  // This lookup is also what resizes the button, so the width has to be read after it.
  EXPECT_EQ(button->_GetButtonSprite(), hover);
  EXPECT_EQ(button->rect->GetW(), 16);
}

TEST_F(ArrowButtonTest, DrawsButtonSpriteStretchedAndTheIconCentred) {
  auto round = RegisterSprite("gfx_gui_button.round", 10, 10);
  auto icon = RegisterSprite("icon", 10, 6);
  auto button = std::make_shared<TGUISpriteButton>();
  button->Create(V(100, 200), V(31, 20), "icon", "");
  button->Draw();
  auto back = CallsOf(round);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].x, 100);
  EXPECT_EQ(back[0].width, 31);
  auto front = CallsOf(icon);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_EQ(front[0].x, 100 + 15);  // p.x + int(31 / 2), the icon's centre as handle
  EXPECT_EQ(front[0].y, 200 + 10);
  // The handle is half of the 10 by 6 icon, which puts its middle on the button's centre.
  EXPECT_EQ(front[0].hx, 5);
  EXPECT_EQ(front[0].hy, 3);

  // SetSprite(null) empties the name: the registry's default is drawn.
  button->SetSprite(nullptr);
  EXPECT_EQ(button->spriteBaseName, "");
  EXPECT_EQ(button->_GetSprite()->GetName(), "defaultsprite");
}

}  // namespace

// Caption buttons: creation, caption handling, automatic sizing, state looks and click events,
// driven by injected mouse input.

#include "quorm/base.gfx.gui.button.h"

#include "gui.widget.test.support.h"

namespace {

using namespace widgettest;

class ButtonTest : public WidgetTest {
 protected:
  // At the default size the button covers x 100 to 200 and y 50 to 80, so the pointer position
  // (120, 60) used by the mouse tests lies inside it. Other sizes keep the same corner.
  TGUIButtonPtr NewButton(const std::string& caption, float w = 100, float h = 30) {
    auto button = std::make_shared<TGUIButton>();
    button->Create(V(100, 50), V(w, h), caption, "");
    return button;
  }
};

TEST_F(ButtonTest, CreateRegistersTheButtonButNotItsCaption) {
  auto button = NewButton("Start");
  ASSERT_EQ(GUIManager->List.size(), 1u);
  EXPECT_EQ(GUIManager->List[0], button);
  ASSERT_TRUE(button->caption);
  // An unmanaged caption stays out of the manager's list, which is why that list holds one entry.
  // It knows its parent, yet the parent does not count it among its children.
  EXPECT_FALSE(button->caption->hasOption(GUI_OPTION_MANAGED));
  EXPECT_TRUE(button->caption->hasOption(GUI_OPTION_USE_PARENT_FONT));
  EXPECT_EQ(button->caption->GetParent(), button);
  EXPECT_TRUE(button->GetChildren().empty());
  EXPECT_EQ(button->GetValue(), "Start");
  EXPECT_EQ(button->caption->contentPosition->x, 0.5f);
  // The caption covers the whole button.
  EXPECT_EQ(button->caption->rect->GetW(), 100);
  EXPECT_EQ(button->caption->rect->GetH(), 30);

  button->SetValue("Stop");
  EXPECT_EQ(button->caption->GetValue(), "Stop");
}

TEST_F(ButtonTest, EachWidgetClassKeepsItsOwnTypeFont) {
  RequireFont();
  auto buttonFont = GetBitmapFontManager()->Add("buttonfont", kSans, 12, 0);
  auto labelFont = GetBitmapFontManager()->Add("labelfont", kSans, 14, 0);
  auto button = NewButton("Go");
  auto label = std::make_shared<TGUILabel>();
  label->Create(V(0, 0), "x", nullptr, "");
  EXPECT_EQ(button->caption->GetFont(), font);  // the manager's default

  // Both type fonts are set after the widgets exist and still take effect, because the font is
  // resolved when asked for. Setting the label font second would expose storage shared between the
  // two classes.
  button->SetTypeFont(buttonFont);
  label->SetTypeFont(labelFont);
  EXPECT_EQ(button->GetFont(), buttonFont);
  EXPECT_EQ(label->GetFont(), labelFont);
  // The caption prefers its button's font to the label class font.
  EXPECT_EQ(button->caption->GetFont(), buttonFont);
}

TEST_F(ButtonTest, CaptionColourIsSharedAndTheTypeColourIsTheFallback) {
  auto button = NewButton("Go");
  const auto black = button->caption->color;
  button->SetCaption("Go", nullptr);  // no type colour yet: unchanged
  EXPECT_EQ(button->caption->color, black);

  auto red = TColor::Create(255, 0, 0, 1.0f);
  button->SetCaption("Go", red);
  // This compares pointers: a colour passed in directly is shared with the caption, so a later
  // change to the object would show there too.
  EXPECT_EQ(button->caption->color, red);

  TGUIButton::SetTypeCaptionColor(red);
  button->SetCaption("Go", nullptr);
  EXPECT_NE(button->caption->color, red);  // a copy made by SetTypeCaptionColor
  EXPECT_EQ(button->caption->color->ToRGBString(","), "255,0,0");
}

TEST_F(ButtonTest, CaptionAreaAndAlignment) {
  auto button = NewButton("Go");
  button->SetCaptionOffset(10, 5);
  EXPECT_EQ(button->caption->rect->GetX(), 0);  // not before the next reposition
  button->RepositionCaption();
  EXPECT_EQ(button->caption->rect->GetX(), 10);
  EXPECT_EQ(button->caption->rect->GetY(), 5);
  // The offset moves the top left corner and is taken off the size: 100 - 10 = 90 and 30 - 5 = 25.
  EXPECT_EQ(button->caption->rect->GetW(), 90);
  EXPECT_EQ(button->caption->rect->GetH(), 25);

  const struct {
    const char* word;
    float x;
  } cases[] = {{"center", 0.5f}, {"RIGHT", 1.0f}, {"Right", 1.0f}, {"top", 0.0f}, {"", 0.0f}};
  for (const auto& c : cases) {
    // Values that no case expects for x are restored each round, so a result cannot be left over
    // from the round before. Words other than centre and right, including the empty one, give 0.
    button->caption->SetContentPosition(0.3f, 0.7f);
    button->SetCaptionAlign(c.word, "bottom");
    EXPECT_EQ(button->caption->contentPosition->x, c.x) << c.word;
    EXPECT_EQ(button->caption->contentPosition->y, 0.7f) << c.word;
  }
}

TEST_F(ButtonTest, AutomaticSizeFromTextOrSprite) {
  RequireFont();
  RegisterSprite("gfx_gui_button.default", 60, 44);
  auto button = NewButton("Start", 100, 30);
  button->SetAutoSizeMode(TGUIButton::AUTO_SIZE_MODE_TEXT, TGUIButton::AUTO_SIZE_MODE_NONE);
  // Five glyphs of 10 pixels plus 8 make 58. The height mode is NONE, so 30 stays.
  EXPECT_EQ(button->rect->GetW(), 5 * 10 + 8);
  EXPECT_EQ(button->rect->GetH(), 30);
  EXPECT_EQ(button->caption->rect->GetW(), 58);

  button->SetAutoSizeMode(TGUIButton::AUTO_SIZE_MODE_SPRITE, TGUIButton::AUTO_SIZE_MODE_TEXT);
  EXPECT_EQ(button->rect->GetW(), 60);
  EXPECT_EQ(button->rect->GetH(), 44);  // the larger of the font height and the sprite's

  // A new caption text re-runs the sizing in the next update.
  button->SetAutoSizeMode(TGUIButton::AUTO_SIZE_MODE_TEXT, TGUIButton::AUTO_SIZE_MODE_NONE);
  button->SetValue("Go");
  button->SetAppearanceChanged(true);
  Tick();
  // The width was 58 for "Start" and drops to 28 only once the tick has run the update.
  EXPECT_EQ(button->rect->GetW(), 2 * 10 + 8);
}

TEST_F(ButtonTest, SpriteIsLookedUpAgainUntilTheRealOneArrives) {
  auto button = NewButton("Go");
  // The flag is cleared first, so that finding it set later can only come from the sprite lookup.
  // Getting the default sprite leaves it clear.
  button->SetAppearanceChanged(false);
  EXPECT_EQ(button->GetSprite()->GetName(), "defaultsprite");
  EXPECT_FALSE(button->IsAppearanceChanged());

  RegisterSprite("gfx_gui_button.default", 60, 44);
  // The lookup has to come before the flag check, because it is the call that notices the new
  // sprite and raises the flag.
  EXPECT_EQ(button->GetSprite()->GetName(), "gfx_gui_button.default");
  EXPECT_TRUE(button->IsAppearanceChanged());
}

TEST_F(ButtonTest, PressedLookShiftsOnlyWithoutAnActiveVariant) {
  auto base = RegisterSprite("gfx_gui_button.default", 20, 20);
  auto button = NewButton("Go");
  MoveTo(120, 60);
  EXPECT_EQ(button->GetState(), ".hover");
  Press();
  EXPECT_EQ(button->GetState(), ".active");

  // Draws recorded so far are dropped, so index 0 is the first draw of the pressed button.
  calls().clear();
  button->Draw();
  ASSERT_FALSE(CallsOf(base).empty());
  // The button's corner is (100, 50), and the pressed look adds one pixel on each axis.
  EXPECT_EQ(CallsOf(base)[0].x, 101);
  EXPECT_EQ(CallsOf(base)[0].y, 51);
  EXPECT_EQ(button->caption->rect->GetX(), 0);  // moved back after drawing

  // The button is still held down, so the next draw picks up the new variant, which replaces the
  // base sprite and is drawn unshifted at the corner.
  auto active = RegisterSprite("gfx_gui_button.default.active", 20, 20);
  calls().clear();
  button->Draw();
  EXPECT_TRUE(CallsOf(base).empty());
  ASSERT_FALSE(CallsOf(active).empty());
  EXPECT_EQ(CallsOf(active)[0].x, 100);
  EXPECT_EQ(CallsOf(active)[0].y, 50);
}

TEST_F(ButtonTest, CaptionIsDrawnOnePixelDownRightWhilePressed) {
  RequireFont();
  RegisterSprite("gfx_gui_button.default", 20, 20);
  auto button = NewButton("Go");
  button->Draw();
  ASSERT_FALSE(Glyphs().empty());
  // The unpressed position serves as the baseline, which keeps the test independent of where the
  // alignment places the text.
  const float x = Glyphs()[0].x;
  const float y = Glyphs()[0].y;
  EXPECT_NE(DrawnText().find("Go"), std::string::npos);

  MoveTo(120, 60);
  Press();
  calls().clear();
  button->Draw();
  ASSERT_FALSE(Glyphs().empty());
  EXPECT_EQ(Glyphs()[0].x, x + 1);
  EXPECT_EQ(Glyphs()[0].y, y + 1);
}

TEST_F(ButtonTest, ClickFiresTheButtonEventBeforeTheObjectEvent) {
  auto button = NewButton("Go");
  TObjectPtr payload;
  // This listener keeps the event's data for the checks after the click, while Listen records the
  // order in which the triggers fire.
  EventManager->registerListenerFunction("guibutton.OnClick", [&](const TEventPtr& event) {
    payload = event->GetData();
    EXPECT_EQ(event->GetSender(), button);
    return 0;
  });
  Listen({"guibutton.OnClick", "guiobject.OnClick"});

  MoveTo(120, 60);
  Press();
  Release();
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], LowerCase("guibutton.OnClick"));
  EXPECT_EQ(fired[1], LowerCase("guiobject.OnClick"));
  auto data = std::dynamic_pointer_cast<TData>(payload);
  ASSERT_TRUE(data);
  // The payload carries the number of the mouse button that was clicked.
  EXPECT_EQ(data->GetInt("button"), 1);

  // A vetoed click event is not passed on.
  fired.clear();
  auto vetoed = TEventSimple::Create("guiobject.OnClick", nullptr, button);
  vetoed->setVeto();
  // The event goes straight to the handler without any mouse input, so an empty log shows that the
  // veto alone stopped the button event.
  button->onClick(vetoed);
  EXPECT_TRUE(fired.empty());
}

// The update that reports the click comes 300 ms after the press, when the click sequence has
// ended as well: the click still reaches the button.
TEST_F(ButtonTest, AClickReportedLateStillClicks) {
  auto button = NewButton("Go");
  Listen({"guibutton.OnClick", "guiobject.OnClick", "guiobject.OnSingleClick"});
  MoveTo(120, 60);
  InjectMouseButton(1, true);
  Tick();
  InjectMouseButton(1, false);
  Tick();
  Tick(300);
  // The extra ticks give a repeated or delayed event time to appear. The exact comparison below
  // would then fail, as it allows each of the three events once and in this order.
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(fired, (std::vector<std::string>{LowerCase("guibutton.OnClick"),
                                             LowerCase("guiobject.OnClick"),
                                             LowerCase("guiobject.OnSingleClick")}));
}

}  // namespace

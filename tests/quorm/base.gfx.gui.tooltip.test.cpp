// The GUI tooltip: arrow direction from the presets, the shared default offset, the padding from
// the background sprite and the arrow's place, with sprites that record where they are drawn.

#include "quorm/base.gfx.gui.tooltip.h"

#include <string>
#include <vector>

#include "gui.widget.test.support.h"

namespace {

using namespace widgettest;

// One recorded draw call. Position and alignment are kept exactly as passed in, so a test can
// check the point and the anchoring separately.
struct TDrawn {
  std::string name;
  float x, y;
  TVec2DPtr alignment;
};

class TRecordingSprite : public TSprite {
 public:
  std::vector<TDrawn>* drawn = nullptr;
  // Nothing is painted here. The override must match the base signature for a draw made through a
  // TSprite pointer to land in the list.
  void Draw(float x, float y, int32_t, const TVec2DPtr& alignment, float, bool) override {
    drawn->push_back({name, x, y, alignment});
  }
};

class GUITooltipTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InitGUITooltips();
    for (const char* dir : {"up", "down", "left", "right"}) {
      auto sprite = std::make_shared<TRecordingSprite>();
      sprite->name = std::string("gfx_gui_tooltip.arrow.") + dir;
      // The registry's sprites hold a raw pointer to the fixture's vector, so they may only be
      // drawn while this fixture lives.
      sprite->drawn = &drawn;
      GetRegistry()->Set(sprite->name, sprite);
    }
  }

  // 200 wide at screen x 100 (placed by its offset from the owner's x 250), no padding yet.
  TGUITooltipBasePtr Make() {
    auto tip = std::make_shared<TGUITooltipBase>();
    tip->Initialize("", "", std::make_shared<TRectangle>()->Init(0, 0, 200, 40));
    tip->parentArea = std::make_shared<TRectangle>()->Init(250, 300, 150, 50);
    tip->alignment = nullptr;
    tip->parentAlignment = nullptr;
    // The owner's x 250 plus -150 gives screen x 100. With a width of 200 the tooltip spans 100 to
    // 300, overlapping the owner (250 to 400) on 250 to 300.
    tip->offset = std::make_shared<TVec2D>()->Init(-150, 0);
    return tip;
  }

  std::vector<TDrawn> drawn;
};

TEST_F(GUITooltipTest, PresetsTurnTheArrow) {
  auto tip = std::make_shared<TGUITooltipBase>();
  EXPECT_EQ(tip->GetArrowType(), TGUITooltipBase::ARROW_DOWN);
  // The arrow points back at the owner, so a tooltip below it gets an arrow up. Mixed case must be
  // accepted. "above" comes last because down is also the initial direction, and here it has to
  // replace another one.
  const std::pair<const char*, int> cases[] = {{"bottom", TGUITooltipBase::ARROW_UP},
                                               {"Left", TGUITooltipBase::ARROW_RIGHT},
                                               {"RIGHT", TGUITooltipBase::ARROW_LEFT},
                                               {"above", TGUITooltipBase::ARROW_DOWN}};
  for (const auto& [preset, arrow] : cases) {
    tip->SetOrientationPreset(preset, 4);
    EXPECT_EQ(tip->GetArrowType(), arrow) << preset;
  }
}

TEST_F(GUITooltipTest, PresetsWithoutDistanceUseTheSharedOffset) {
  auto tip = std::make_shared<TGUITooltipBase>();
  tip->SetOrientationPreset("BOTTOM", 0);
  ASSERT_TRUE(tip->GetOffset());
  // This compares pointers: the tooltip holds the shared object itself, so changing that offset in
  // place would move each tooltip using it.
  EXPECT_EQ(tip->GetOffset(), TGUITooltipBase::_defaultOffset);
  EXPECT_FLOAT_EQ(tip->GetOffset()->y, -5);
  tip->SetOrientationPreset("BOTTOM", 6);
  EXPECT_FLOAT_EQ(tip->GetOffset()->y, 6);
}

TEST_F(GUITooltipTest, PaddingIsAtLeastTheSpriteContentBorder) {
  auto bg = std::make_shared<TSprite>();
  bg->name = "gfx_gui_tooltip.bg";
  bg->ninePatch_contentBorder = std::make_shared<TRectangle>()->setTLBR(5, 3, 5, 3);
  GetRegistry()->Set(bg->name, bg);
  auto tip = std::make_shared<TGUITooltipBase>();
  tip->_contentPadding->setTLBR(2, 2, 2, 2);
  auto p = tip->GetContentPadding();
  EXPECT_EQ(p->SerializeTRectangleToString(), "5,3,5,3");
  tip->_contentPadding->setTLBR(7, 1, 1, 9);
  tip->bgSpriteName = "other";  // a new name fetches again, and the padding stays cached until
  tip->GetBGSprite();           // a real sprite arrives
  EXPECT_EQ(tip->GetContentPadding()->SerializeTRectangleToString(), "5,3,5,3");
  tip->bgSpriteName = "gfx_gui_tooltip.bg";
  tip->GetBGSprite();
  // Each side takes the larger of own padding and sprite border, in the order top, left, bottom,
  // right: max(7,5), max(1,3), max(1,5), max(9,3).
  EXPECT_EQ(tip->GetContentPadding()->SerializeTRectangleToString(), "7,3,5,9");
}

TEST_F(GUITooltipTest, ArrowCentresOnTheEdgePartOverTheOwner) {
  auto tip = Make();
  ASSERT_EQ(tip->GetScreenX(), 100);
  tip->SetOrientationPreset("BOTTOM", 0);  // arrow up
  // The preset is wanted only for its arrow direction. Its placement is put back to that of Make,
  // or the expected coordinates below would not hold.
  tip->alignment = nullptr;
  tip->parentAlignment = nullptr;
  tip->offset = std::make_shared<TVec2D>()->Init(-150, 0);
  tip->_DrawArrow(0, 0, 0, 0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "gfx_gui_tooltip.arrow.up");
  EXPECT_FLOAT_EQ(drawn[0].x, 275);  // middle of 250 .. 300
  EXPECT_FLOAT_EQ(drawn[0].y, 300);
  EXPECT_EQ(drawn[0].alignment, ALIGN_CENTER_BOTTOM);

  tip->SetOption(TTooltipBase::OPTION_MIRRORED_RENDER_POSITION, true);  // up turns down
  tip->parentArea = nullptr;  // centred under the bottom edge
  tip->offset = nullptr;
  tip->area->SetXY(100, 300);
  tip->_DrawArrow(0, 0, 0, 0);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].name, "gfx_gui_tooltip.arrow.down");
  // Without an owner the whole edge counts: 100 + 200 / 2.
  EXPECT_FLOAT_EQ(drawn[1].x, 200);
  EXPECT_FLOAT_EQ(drawn[1].y, 335);  // 300 - 5 (shared offset) + 40
  EXPECT_EQ(drawn[1].alignment, ALIGN_CENTER_TOP);
}

}  // namespace

// Tooltip timing, placement and fading on a hand-advanced clock; drawing stages replaced by
// callbacks, so no font is needed (empty texts, fixed sizes).

#include "quorm/base.gfx.tooltip.base.h"

#include <gtest/gtest.h>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Tests build a tooltip with Make, set its hover state by flag and step the clock themselves, so
// no result depends on a mouse or on real time.
class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    clock.Advance(5000);
    InitLogger();
    auto gm = GetGraphicsManager();
    // Both resolutions are equal, so one design unit is one screen pixel and the expected
    // positions need no scaling.
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
  }
  void TearDown() override { ResetFramework(); }

  // A tooltip of fixed size over an owner area, hovered by hand.
  TTooltipBasePtr Make(float w = 60, float h = 20) {
    auto tip = std::make_shared<TTooltipBase>();
    tip->Initialize("", "", std::make_shared<TRectangle>()->Init(0, 0, w, h));
    tip->parentArea = std::make_shared<TRectangle>()->Init(100, 100, 200, 50);
    // With the manual check on, the hover state is taken from OPTION_MANUALLY_HOVERED, which Hover
    // sets.
    tip->SetOption(TTooltipBase::OPTION_MANUAL_HOVER_CHECK, true);
    return tip;
  }
  static void Hover(const TTooltipBasePtr& tip, bool hovered) {
    tip->SetOption(TTooltipBase::OPTION_MANUALLY_HOVERED, hovered);
  }
  // Updates every 10 ms for the given time; the time at which the tooltip became active.
  int RunUntilActive(const TTooltipBasePtr& tip, int limit) {
    // The update comes before the advance, so the result is the time passed when an update first
    // saw the step, in multiples of 10. The limit itself is still tried, and -1 means the step
    // never came.
    for (int t = 0; t <= limit; t += 10) {
      tip->Update();
      if (tip->IsStep(TTooltipBase::STEP_ACTIVE)) return t;
      clock.Advance(10);
    }
    return -1;
  }

  // Members are destroyed after TearDown, so the closing ResetFramework still runs with the fake
  // clock and the recording graphics in place.
  TFakeClock clock{0};
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TRecordingGraphics recording;
};

TEST_F(TooltipTest, FirstTooltipDwellsLongerThanOneFollowingSoonAfter) {
  auto first = Make();
  Hover(first, true);
  EXPECT_EQ(RunUntilActive(first, 3000), 1260);  // 250 + 1000, and the clock must pass it
  Hover(first, false);
  first->Update();
  EXPECT_TRUE(first->IsFadingOut());

  auto next = Make();
  Hover(next, true);
  // The extra 1000 is dropped because another tooltip was active a moment ago; the clock has not
  // moved since that one began to fade.
  EXPECT_EQ(RunUntilActive(next, 3000), 260);
}

TEST_F(TooltipTest, WithoutLifetimeItStaysWhileHoveredAndFadesAfterLeaving) {
  auto tip = Make();
  Hover(tip, true);
  RunUntilActive(tip, 3000);
  clock.Advance(10000);
  tip->Update();
  EXPECT_TRUE(tip->IsStep(TTooltipBase::STEP_ACTIVE));
  Hover(tip, false);
  tip->Update();
  EXPECT_TRUE(tip->IsFadingOut());
  // The fade lasts 100 ms and ends once the clock has passed it: at exactly 100 the tooltip is
  // still fading, at 101 it is inactive.
  clock.Advance(100);
  tip->Update();
  EXPECT_TRUE(tip->IsFadingOut());
  clock.Advance(1);
  tip->Update();
  EXPECT_TRUE(tip->IsStep(TTooltipBase::STEP_INACTIVE));
}

TEST_F(TooltipTest, WithLifetimeItClosesEvenWhileHovered) {
  auto tip = Make();
  tip->SetActiveTime(2000);
  Hover(tip, true);
  RunUntilActive(tip, 3000);
  // The same strict limit holds here: active at exactly 2000 ms, fading at 2001, although the
  // hover flag was never cleared.
  clock.Advance(2000);
  tip->Update();
  EXPECT_TRUE(tip->IsStep(TTooltipBase::STEP_ACTIVE));
  clock.Advance(1);
  tip->Update();
  EXPECT_TRUE(tip->IsFadingOut());
}

TEST_F(TooltipTest, DisabledTooltipKeepsItsStepAndDrawsNothing) {
  auto tip = Make();
  Hover(tip, true);
  tip->SetOption(TTooltipBase::OPTION_DISABLED, true);
  EXPECT_FALSE(tip->Update());
  EXPECT_TRUE(tip->IsStep(TTooltipBase::STEP_INACTIVE));
  // The step is forced to active so that Render's refusal can come from the disabled option and
  // not from an inactive step.
  tip->SetStep(TTooltipBase::STEP_ACTIVE);
  EXPECT_FALSE(tip->Render(0, 0));
}

TEST_F(TooltipTest, HalfWayThroughTheFadeTheAlphaIsAQuarter) {
  auto tip = Make();
  // No alpha is negative, so a background callback that never ran would fail the check below.
  float seen = -1;
  tip->_customDrawBackground = [&seen](TTooltipBase&, int, int, int, int) {
    seen = GetAlpha();
    return 1;
  };
  tip->_customDrawForeground = [](TTooltipBase&, int, int, int, int) { return 0; };
  tip->SetStep(TTooltipBase::STEP_FADING_OUT);
  clock.Advance(50);
  SetAlpha(0.8f);
  EXPECT_TRUE(tip->Render(0, 0));
  // Half of the 100 ms fade leaves 0.8 * 0.25 = 0.2, where a linear fade would leave 0.4. Render
  // then puts the caller's alpha back.
  EXPECT_FLOAT_EQ(seen, 0.2f);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.8f);
}

TEST_F(TooltipTest, PresetsPlaceTheTooltipBesideItsOwner) {
  // Centred above or below: x = 100 + (200 - 60) / 2 = 170. The distance is subtracted from y in
  // both cases, so a gap below needs a negative one: 150 + 8 = 158, but 100 - 20 - 8 = 72 above.
  // An unknown direction is placed like "top", and case does not matter.
  struct Case {
    const char* direction;
    int distance;
    int x, y;
  };
  // Owner (100, 100, 200, 50), tooltip 60 x 20.
  const Case cases[] = {{"bottom", -8, 170, 158},
                        {"Top", 8, 170, 72},
                        {"whatever", 0, 170, 80},
                        {"LEFT", 8, 32, 115},
                        {"right", 8, 308, 115}};
  for (const Case& c : cases) {
    auto tip = Make();
    tip->SetOrientationPreset(c.direction, c.distance);
    EXPECT_EQ(tip->GetScreenX(), c.x) << c.direction;
    EXPECT_EQ(tip->GetScreenY(), c.y) << c.direction;
  }
  auto tip = Make();
  // A distance of 0 creates no offset object, so users of GetOffset must expect null.
  tip->SetOrientationPreset("bottom", 0);
  EXPECT_EQ(tip->GetOffset(), nullptr);
}

TEST_F(TooltipTest, StaysOnTheScreenAndFlipsAwayFromItsOwner) {
  auto tip = std::make_shared<TTooltipBase>();
  tip->Initialize("", "", std::make_shared<TRectangle>()->Init(-30, 100, 60, 20));
  tip->alignment = ALIGN_LEFT_TOP;
  tip->MoveToVisibleScreenArea(1);
  EXPECT_EQ(tip->GetScreenX(), 0);
  // The right edge would be at 1880 + 60 = 1940, so the tooltip is pushed back to 1920 - 60 =
  // 1860.
  tip->area->SetX(1880);
  tip->MoveToVisibleScreenArea(1);
  EXPECT_EQ(tip->GetScreenX(), 1860);

  // Anchored at the middle of an owner at the top edge, it reaches above the screen while
  // covering the owner: it flips below the owner.
  auto flip = Make(60, 40);
  flip->parentArea->Init(100, 0, 200, 50);
  flip->parentAlignment = ALIGN_CENTER_CENTER;
  // The owner's middle is at y 25 and the tooltip ends there: 25 - 40 = -15.
  EXPECT_EQ(flip->GetScreenY(), -15);
  flip->MoveToVisibleScreenArea(1);
  EXPECT_TRUE(flip->HasOption(TTooltipBase::OPTION_MIRRORED_RENDER_POSITION));
  EXPECT_EQ(flip->GetScreenY(), 75);  // -15, moved by 50 - (-15) + 25 (the covered height)
  // Covering the owner is now no reason to flip. The position is worked out again from -15, not
  // from the flipped 75.
  flip->SetOption(TTooltipBase::OPTION_PARENT_OVERLAY_ALLOWED, true);
  flip->MoveToVisibleScreenArea(1);
  EXPECT_EQ(flip->GetScreenY(), 0);  // only pushed back onto the screen
}

TEST_F(TooltipTest, SizesFromMinimumsWithEmptyTexts) {
  auto tip = std::make_shared<TTooltipBase>();
  tip->Initialize("", "", std::make_shared<TRectangle>());
  // Null for the content limits makes the content take over the title's, which is why 20 counts
  // twice in the height below.
  tip->SetTitleAndContentMinLimits(std::make_shared<TVec2D>()->Init(100, 20), nullptr);
  EXPECT_EQ(tip->GetTitleWidth(), 100);
  EXPECT_EQ(tip->GetTitleHeight(), 20);
  EXPECT_NE(tip->_minContentDim, tip->_minTitleDim);  // a copy
  EXPECT_EQ(tip->GetWidth(), 106);                    // padding left 3, right 3
  EXPECT_EQ(tip->GetHeight(), 44);                    // title 20, content 20, padding 2 + 2
}

TEST_F(TooltipTest, GroupKeysIgnoreCase) {
  TTooltipBaseGroup group;
  auto a = Make();
  auto b = Make();
  group.Add(BoxString("Name"), a);
  // The key differs from the first in case alone, so this replaces the entry instead of adding
  // one.
  group.Add(BoxString("NAME"), b);
  EXPECT_EQ(group.entries.size(), 1u);
  EXPECT_EQ(group.Get(TLowerString::Create("name")), b);
  group.Add(nullptr, a);
  EXPECT_EQ(group.Get(TLowerString::Create("")), a);
}

}  // namespace

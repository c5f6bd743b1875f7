// Scrollable panels: scrolling within the limits, percentages, the visible size and the shift
// of the children.

#include "quorm/base.gfx.gui.panel.scrollablepanel.h"

#include "gui.widget.test.support.h"

namespace {

using namespace widgettest;

class ScrollablePanelTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    panel = std::make_shared<TGUIScrollablePanel>();
    panel->Create(V(100, 50), V(400, 600), "");
  }
  TGUIScrollablePanelPtr panel;
};

TEST_F(ScrollablePanelTest, IsNotManagedAndStartsWithTheSmallestVisibleSize) {
  EXPECT_TRUE(GUIManager->List.empty());
  EXPECT_EQ(panel->minSize->x, 50);
  EXPECT_EQ(panel->minSize->y, 50);
}

TEST_F(ScrollablePanelTest, ScrollingStaysBetweenZeroAndTheLimit) {
  panel->SetLimits(0, -200);
  const struct {
    float dy;  // scroll by this from the current position
    float y;
  } steps[] = {{30, 0}, {-190, -190}, {-20, -200}, {0, -200}, {500, 0}};
  for (const auto& step : steps) {
    panel->ScrollBy(0, step.dy);
    EXPECT_EQ(panel->scrollPosition->y, step.y) << step.dy;
  }
  EXPECT_EQ(panel->ScrollToY(-500), -200);
  EXPECT_TRUE(panel->ReachedBottomLimit());
  EXPECT_FALSE(panel->ReachedTopLimit());

  // A new limit does not move a position beyond it until the next scroll.
  panel->SetLimits(0, -100);
  EXPECT_EQ(panel->scrollPosition->y, -200);
  EXPECT_TRUE(panel->ReachedBottomLimit());
  panel->ScrollBy(0, -1);
  EXPECT_EQ(panel->scrollPosition->y, -100);
  EXPECT_EQ(panel->ScrollToY(30), 0);
  EXPECT_TRUE(panel->ReachedTopLimit());
}

TEST_F(ScrollablePanelTest, Percentages) {
  EXPECT_EQ(panel->GetScrollPercentageX(), 0);
  EXPECT_EQ(panel->GetScrollPercentageY(), 0);
  panel->SetLimits(0, -200);
  panel->ScrollToY(-50);
  EXPECT_EQ(panel->GetScrollPercentageY(), 0.25f);
  EXPECT_EQ(panel->SetScrollPercentageY(0.5f), -100);
  EXPECT_EQ(panel->SetScrollPercentageY(2), -400);  // past the limit
}

TEST_F(ScrollablePanelTest, VisibleSizeAndShiftedChildren) {
  panel->minSize->SetXY(300, 300);
  EXPECT_EQ(panel->GetScreenHeight(), 300);
  panel->Resize(0, 200);  // below the visible size: unchanged
  EXPECT_EQ(panel->rect->GetH(), 600);
  panel->Resize(350, 0);
  EXPECT_EQ(panel->rect->GetW(), 350);

  auto child = std::make_shared<TGUIPanel>();
  child->Create(V(10, 20), V(50, 50), "");
  panel->AddChild(child);
  panel->SetLimits(0, -200);
  panel->ScrollTo(0, -80);
  EXPECT_EQ(child->GetScreenY(), 50 + 20 - 80);
}

}  // namespace

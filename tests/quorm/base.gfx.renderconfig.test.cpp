/*
 * Checks the stack of saved drawing states. Push stores the current colours, alpha, blend, origin,
 * scale, rotation and viewport; Pop takes the newest entry off and applies it again. The tests
 * change the state between pushes and read it back from the drawing layer, and also check the
 * viewport formed by intersecting the saved ones. The stack is a static list shared by all users,
 * so pushes and pops must pair up.
 */
#include "quorm/base.gfx.renderconfig.h"

#include <gtest/gtest.h>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Everything a configuration saves, read back from the drawing layer.
struct TState {
  int r, g, b, clsR, clsG, clsB, blend;
  float alpha, originX, originY, scaleX, scaleY, rotation;
  int vx, vy, vw, vh;
  // Floats are compared exactly too, so a restored value must be identical, not merely close.
  bool operator==(const TState&) const = default;
};

TState Current() {
  TState s{};
  GetColor(s.r, s.g, s.b);
  GetClsColor(s.clsR, s.clsG, s.clsB);
  s.blend = GetBlend();
  s.alpha = GetAlpha();
  GetOrigin(s.originX, s.originY);
  GetScale(s.scaleX, s.scaleY);
  s.rotation = GetRotation();
  GetGraphicsManager()->GetViewport(s.vx, s.vy, s.vw, s.vh);
  return s;
}

// Neighbouring steps differ in each call's values, including the blend, which alternates between
// odd and even steps. A part that Pop forgot would therefore show up.
void Change(int step) {
  SetColor(10 * step, 20, 30);
  SetAlpha(0.25f * static_cast<float>(step));
  SetClsColor(1, 2, step);
  SetBlend(step % 2 ? ALPHABLEND : LIGHTBLEND);
  SetOrigin(5.0f * static_cast<float>(step), 6);
  SetScale(2, static_cast<float>(step));
  SetRotation(15.0f * static_cast<float>(step));
  GetGraphicsManager()->SetViewport(10 * step, 20, 300, 400 + step);
}

class RenderConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    auto gm = GetGraphicsManager();
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
  }
  void TearDown() override { ResetFramework(); }

  TTempWorkingFolder folder;
  TCapturedConsole console;
  // Members are built before SetUp runs, so the recording is already there when InitGraphics is
  // called.
  TRecordingGraphics recording;
};

TEST_F(RenderConfigTest, PopRestoresEveryPartInReverseOrder) {
  Change(1);
  const TState first = Current();
  TRenderConfig::Push();
  Change(2);
  const TState second = Current();
  const auto top = TRenderConfig::Push();
  Change(3);
  // Makes sure the state really moved; otherwise the Pop below could pass without restoring
  // anything.
  ASSERT_NE(Current(), second);

  EXPECT_EQ(TRenderConfig::Pop(), top);
  EXPECT_EQ(Current(), second);
  ASSERT_NE(TRenderConfig::Pop(), nullptr);
  EXPECT_EQ(Current(), first);
  EXPECT_TRUE(TRenderConfig::list.empty());

  // An empty stack gives null and changes nothing.
  Change(4);
  const TState before = Current();
  EXPECT_EQ(TRenderConfig::Pop(), nullptr);
  EXPECT_EQ(Current(), before);
}

TEST_F(RenderConfigTest, StackedViewportIsTheIntersection) {
  EXPECT_EQ(TRenderConfig::GetStackedViewPort(), nullptr);
  GetGraphicsManager()->SetViewport(0, 0, 100, 100);
  TRenderConfig::Push();
  GetGraphicsManager()->SetViewport(50, 50, 100, 100);
  const auto second = TRenderConfig::Push();
  const auto stacked = TRenderConfig::GetStackedViewPort();
  // 0 to 100 meets 50 to 150 in 50 to 100, so x, y, width and height are all 50.
  EXPECT_EQ(stacked->SerializeTRectangleToString(), "50,50,50,50");

  GetGraphicsManager()->SetViewport(0, 0, 10, 10);
  // The small viewport was never pushed, so it takes no part: the stack's intersection replaces
  // it. The call returns null although it did set the viewport.
  EXPECT_EQ(TRenderConfig::SetStackedViewPort(), nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  GetGraphicsManager()->GetViewport(x, y, w, h);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(w, 50);

  // Removed without restoring: the viewport stays as it is.
  TRenderConfig::RemoveConfig(second);
  ASSERT_EQ(TRenderConfig::list.size(), 1u);
  GetGraphicsManager()->GetViewport(x, y, w, h);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(TRenderConfig::GetStackedViewPort()->SerializeTRectangleToString(), "0,0,100,100");

  TRenderConfig::list.clear();
  // With an empty stack the viewport falls back to the full designed size.
  TRenderConfig::SetStackedViewPort();
  GetGraphicsManager()->GetViewport(x, y, w, h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

}  // namespace

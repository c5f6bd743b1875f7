// A sprite, a nine-patch sprite and the atlas debug view drawn for real (needs a display; skipped
// without one).

#include <gtest/gtest.h>

#include "platform/platform.gfx.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.gfx.spriteatlas.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kBlack = 0xFF000000u;

class SpriteGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
  }
  void TearDown() override { ResetFramework(); }

  // A 320 x 180 window (the smallest there is) drawn at its own size; false without a display.
  static bool OpenWindow() {
    auto gm = GetGraphicsManager();
    gm->SetResolution(320, 180);
    gm->SetDesignedResolution(320, 180);
    try {
      gm->InitGraphics();
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

// 8 x 8, red on the left half and blue on the right.
TImagePtr HalfAndHalf() {
  auto pix = TPixmap::Create(8, 8, PF_RGBA8888);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pix->WritePixel(x, y, x < 4 ? kRed : kBlue);
  return LoadImage(pix, 0);
}

// 10 x 10 nine-patch with borders of 3: red corners, green edges, a blue centre.
TImagePtr NinePatch() {
  auto pix = TPixmap::Create(10, 10, PF_RGBA8888);
  pix->ClearPixels(0);
  const auto middle = [](int v) { return v == 4 || v == 5; };
  for (int y = 1; y < 9; ++y) {
    for (int x = 1; x < 9; ++x) {
      const uint32_t c = middle(x) && middle(y) ? kBlue : (middle(x) || middle(y) ? kGreen : kRed);
      pix->WritePixel(x, y, c);
    }
  }
  pix->WritePixel(4, 0, kBlack);
  pix->WritePixel(5, 0, kBlack);
  pix->WritePixel(0, 4, kBlack);
  pix->WritePixel(0, 5, kBlack);
  return LoadImage(pix, 0);
}

TEST_F(SpriteGL, SpriteAndNinePatchLandOnTheirPixels) {
  if (!OpenWindow()) {
    GTEST_SKIP() << "no display";
  }
  auto gm = GetGraphicsManager();
  auto plain = std::make_shared<TSprite>()->InitFromImage(HalfAndHalf(), "plain");
  auto patch = std::make_shared<TSprite>()->InitFromImage(NinePatch(), "patch");
  ASSERT_TRUE(patch->EnableNinePatch());

  SetClsColor(0, 0, 0);
  gm->Cls();
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  plain->Draw(10, 10);
  patch->DrawArea(50, 20, 100, 40);
  gm->Flip(false);
  const auto picture = GrabPixmap(0, 0, 200, 100);
  ASSERT_NE(picture, nullptr);

  const struct {
    int x, y;
    uint32_t color;
  } samples[] = {
      {9, 12, kBlack},   {10, 10, kRed},   {13, 17, kRed},    {14, 12, kBlue},   {17, 17, kBlue},
      {18, 12, kBlack},  {49, 21, kBlack}, {50, 20, kRed},    {52, 22, kRed},    {53, 21, kGreen},
      {146, 21, kGreen}, {147, 20, kRed},  {149, 59, kRed},   {51, 40, kGreen},  {53, 23, kBlue},
      {100, 40, kBlue},  {146, 56, kBlue}, {100, 58, kGreen}, {150, 40, kBlack}, {100, 60, kBlack},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(picture->ReadPixel(s.x, s.y), s.color) << s.x << "," << s.y;
  }
}

// The atlas's debug view on screen: the atlas filled in its colour, each element inset by one
// pixel in the element colour.
TEST_F(SpriteGL, AtlasDebugViewShowsItsElements) {
  if (!OpenWindow()) {
    GTEST_SKIP() << "no display";
  }
  auto gm = GetGraphicsManager();
  auto atlas = TSpriteAtlas::Create(64, 64);
  atlas->AddElement("a", 32, 16);
  SetClsColor(0, 0, 0);
  gm->Cls();
  SetBlend(SOLIDBLEND);
  SetAlpha(1);
  atlas->Draw(0, 0);
  gm->Flip(false);
  const auto picture = GrabPixmap(0, 0, 200, 100);
  ASSERT_NE(picture, nullptr);
  constexpr uint32_t kAtlas = 0xFFFF6464u, kElement = 0xFF3264C8u;
  const struct {
    int x, y;
    uint32_t color;
  } samples[] = {{0, 0, kAtlas},   {1, 1, kElement}, {30, 14, kElement}, {31, 15, kAtlas},
                 {63, 63, kAtlas}, {64, 10, kBlack}, {10, 64, kBlack}};
  for (const auto& s : samples) {
    EXPECT_EQ(picture->ReadPixel(s.x, s.y), s.color) << s.x << "," << s.y;
  }
}

}  // namespace

// The letterbox in real pixels (needs a display; skipped without one).

#include <gtest/gtest.h>

#include "platform/platform.gfx.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

class Letterbox : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
  }
  void TearDown() override { ResetFramework(); }

  // Opens at the size, clears with the colour and fills the whole designed picture with red.
  TPixmapPtr DrawPicture(int width, int height, int clsR, int clsG, int clsB) {
    auto gm = GetGraphicsManager();
    gm->SetResolution(width, height);
    gm->SetDesignedResolution(1920, 1080);
    try {
      gm->InitGraphics();
    } catch (const std::exception&) {
      return nullptr;
    }
    SetClsColor(clsR, clsG, clsB);
    gm->Cls();
    SetColor(255, 0, 0);
    SetAlpha(1);
    DrawRect(0, 0, 1920, 1080);
    gm->Flip(false);
    return GrabPixmap(0, 0, width, height);
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

TEST_F(Letterbox, HalfSizeWindowIsFilledWithoutBars) {
  auto picture = DrawPicture(960, 540, 0, 0, 255);
  if (!picture) GTEST_SKIP() << "no display";
  for (int y = 0; y < 540; y += 5) {
    for (int x = 0; x < 960; x += 5) ASSERT_EQ(picture->ReadPixel(x, y), kRed) << x << "," << y;
  }
  EXPECT_EQ(picture->ReadPixel(959, 539), kRed);
}

// 64:27, smaller than the display (a window larger than it would be fitted to it): scale 5/8, the
// picture 1200 px wide between bars of 200.
TEST_F(Letterbox, WideWindowHasClearColouredBarsLeftAndRight) {
  auto picture = DrawPicture(1600, 675, 0, 0, 255);
  if (!picture) GTEST_SKIP() << "no display";
  for (int y = 0; y < 675; y += 45) {
    EXPECT_EQ(picture->ReadPixel(0, y), kBlue);
    EXPECT_EQ(picture->ReadPixel(199, y), kBlue);
    EXPECT_EQ(picture->ReadPixel(200, y), kRed);
    EXPECT_EQ(picture->ReadPixel(1399, y), kRed);
    EXPECT_EQ(picture->ReadPixel(1400, y), kBlue);
    EXPECT_EQ(picture->ReadPixel(1599, y), kBlue);
  }
}

TEST_F(Letterbox, TallWindowHasBarsTopAndBottomAndGrabsThePicture) {
  auto picture = DrawPicture(1280, 1024, 0, 0, 0);
  if (!picture) GTEST_SKIP() << "no display";
  // Scale 2/3: the picture is 1280 x 720 from row 152 (228 designed units of bar).
  for (int x = 0; x < 1280; x += 40) {
    EXPECT_EQ(picture->ReadPixel(x, 151), kBlack);
    EXPECT_EQ(picture->ReadPixel(x, 152), kRed);
    EXPECT_EQ(picture->ReadPixel(x, 871), kRed);
    EXPECT_EQ(picture->ReadPixel(x, 872), kBlack);
    EXPECT_EQ(picture->ReadPixel(x, 1023), kBlack);
  }
  // After the flip the grab still reads the frame just shown.
  auto grab = VirtualGrabPixmap(0, 0, 1920, 1080);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->Width(), 1280);
  EXPECT_EQ(grab->Height(), 720);
  EXPECT_EQ(grab->ReadPixel(0, 0), kRed);
  EXPECT_EQ(grab->ReadPixel(1279, 719), kRed);
}

// Cls after drawing clears every pixel of a half-size window, not only its top-left quarter.
TEST_F(Letterbox, ClsClearsAllOfAHalfSizeWindow) {
  auto gm = GetGraphicsManager();
  gm->SetResolution(960, 540);
  gm->SetDesignedResolution(1920, 1080);
  try {
    gm->InitGraphics();
  } catch (const std::exception&) {
    GTEST_SKIP() << "no display";
  }
  SetColor(255, 0, 0);
  SetAlpha(1);
  DrawRect(0, 0, 1920, 1080);
  SetClsColor(0, 0, 255);
  gm->Cls();
  gm->Flip(false);
  auto picture = GrabPixmap(0, 0, 960, 540);
  ASSERT_TRUE(picture);
  for (int y = 0; y < 540; y += 9) {
    for (int x = 0; x < 960; x += 8) ASSERT_EQ(picture->ReadPixel(x, y), kBlue) << x << "," << y;
  }
  EXPECT_EQ(picture->ReadPixel(959, 539), kBlue);
}

}  // namespace

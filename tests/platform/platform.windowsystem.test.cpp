#include "platform/platform.windowsystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test.support.h"

namespace {

class WindowSystem : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }
};

TEST_F(WindowSystem, NotifyPrintsAndNeverBlocksAnUnattendedRun) {
  const TEnvironmentVariable unattended("VORNIX_UNATTENDED", "1");
  TCapturedConsole console;
  Notify("Something went wrong", true);
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0], "Something went wrong");
}

// A window manager's full screen told only by the window's place (Wine): the window goes into
// full screen once its picture lies at its display's corner at a smaller size, and back once its
// full screen no longer covers the display; never into it from its own full screen.
TEST(ManagerFullScreen, FollowsTheWindowsPlace) {
  using enum TManagerFullScreenStep;
  const TWindowArea display{1920, 0, 1920, 1080};
  const struct {
    bool entered, fullScreen;
    TWindowArea place;
    TManagerFullScreenStep step;
  } cases[] = {
      {false, false, {1920, 0, 1280, 720}, Enter},
      {false, false, {1921, 0, 1280, 720}, Stay},
      {false, false, {1920, 1, 1280, 720}, Stay},
      {false, false, {2240, 180, 1280, 720}, Stay},
      // A window without a frame that covers the display is no manager's doing.
      {false, false, {1920, 0, 1920, 1080}, Stay},
      {false, true, {1920, 0, 1280, 720}, Stay},
      {true, true, {1920, 0, 1920, 1080}, Stay},
      {true, true, {1920, 0, 1280, 720}, Leave},
      {true, true, {2240, 180, 1280, 720}, Leave},
      {true, true, {1920, 0, 1920, 1079}, Leave},
      {true, true, {1920, 0, 1919, 1080}, Leave},
      // Opened as a window by the game meanwhile: nothing to leave.
      {true, false, {2240, 180, 1280, 720}, Stay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.entered << c.fullScreen << " at " << c.place.x << ", " << c.place.y << ", "
                 << c.place.width << " x " << c.place.height);
    EXPECT_EQ(ManagerFullScreenStep(c.entered, c.fullScreen, c.place, display), c.step);
  }
}

#ifndef _WIN32
// The program leans towards X11 outside a Wayland session, but never over a driver the user named.
TEST(VideoDriver, TheUsersChoiceWins) {
  const TEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  const TEnvironmentVariable driver("SDL_VIDEODRIVER", "offscreen");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ASSERT_TRUE(InitSdlSubsystem(SDL_INIT_VIDEO)) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
#endif

}  // namespace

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

// The start screen without a window: the logo animation's course and the held Escape.

#include "screens.startscreen.h"

#include <gtest/gtest.h>

#include "game.app.fixture.h"
#include "platform/platform.gfx.recording.h"

namespace {

// Presses or releases a key and lets the key manager see it, as one update does.
void KeyUpdate(int key, bool pressed) {
  InjectKey(key, pressed);
  PollSystem();
  KEYMANAGER->Update();
}

TEST_F(MyAppTest, StartScreenLogoGrowsInAndSettles) {
  auto screen = std::make_shared<TStartScreen>();
  screen->Init("startscreen");
  float alpha = -1;
  EXPECT_FLOAT_EQ(screen->AnimateLogo(5000, alpha), 0.0f);
  EXPECT_EQ(screen->logoAnimStart, 5000);
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  screen->AnimateLogo(5750, alpha);
  EXPECT_FLOAT_EQ(alpha, 1.0f);  // opaque at half time
  EXPECT_LT(screen->logoScale, 1.0f);
  EXPECT_FLOAT_EQ(screen->AnimateLogo(6500, alpha), 1.0f);
  EXPECT_FLOAT_EQ(screen->AnimateLogo(90000, alpha), 1.0f);

  TRecordingGraphics recording;
  screen->PrepareStart();  // every entry starts the animation again
  EXPECT_EQ(screen->logoAnimStart, 0);
  EXPECT_FLOAT_EQ(screen->logoScale, 0.0f);
}

TEST_F(MyAppTest, StartScreenEndsTheProgramWhileEscapeIsHeld) {
  TRecordingGraphics recording;
  TMyApp app;
  auto screen = std::make_shared<TStartScreen>();
  screen->Init("startscreen");
  screen->PrepareStart();

  screen->Update();
  EXPECT_EQ(app.exitApp, 0);
  KeyUpdate(KEY_ESCAPE, true);
  KeyUpdate(KEY_ESCAPE, true);  // no longer a hit, still held
  ASSERT_FALSE(KEYMANAGER->isHit(KEY_ESCAPE));
  screen->Update();
  EXPECT_EQ(app.exitApp, 1);
}

}  // namespace

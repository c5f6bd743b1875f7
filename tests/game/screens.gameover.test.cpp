// The game-over screen without a window: the picture's animation and Escape as a fresh hit only.

#include "game/screens.gameover.h"

#include <gtest/gtest.h>

#include "game.app.fixture.h"
#include "platform/platform.gfx.recording.h"

namespace {

void KeyUpdate(int key, bool pressed) {
  InjectKey(key, pressed);
  PollSystem();
  KEYMANAGER->Update();
}

TEST_F(MyAppTest, GameOverPictureGrowsInAndSettles) {
  auto screen = std::make_shared<TScreenGameOver>();
  screen->Init("gameover");
  float alpha = -1;
  EXPECT_FLOAT_EQ(screen->AnimateGameOver(70000, alpha), 0.0f);
  EXPECT_EQ(screen->gameOverAnimStart, 70000);
  screen->AnimateGameOver(70750, alpha);
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  EXPECT_FLOAT_EQ(screen->AnimateGameOver(71500, alpha), 1.0f);
  EXPECT_FLOAT_EQ(screen->AnimateGameOver(99000, alpha), 1.0f);
}

TEST_F(MyAppTest, GameOverEndsOnAFreshEscapeOnly) {
  TRecordingGraphics recording;
  int ended = 0;
  TScreenGameOver::SetEndProcess([&] { ++ended; });
  auto screen = std::make_shared<TScreenGameOver>();
  screen->Init("gameover");

  KeyUpdate(KEY_ESCAPE, true);  // went down before the screen was entered
  screen->PrepareStart();
  KeyUpdate(KEY_ESCAPE, true);
  screen->Update();
  EXPECT_EQ(ended, 0);

  KeyUpdate(KEY_ESCAPE, false);
  KeyUpdate(KEY_ESCAPE, false);
  KeyUpdate(KEY_ESCAPE, true);
  ASSERT_TRUE(KEYMANAGER->isHit(KEY_ESCAPE));
  screen->Update();
  EXPECT_EQ(ended, 1);
  // Taken back and blocked, so nothing after this sees the hit.
  EXPECT_FALSE(KEYMANAGER->isHit(KEY_ESCAPE));
  EXPECT_FALSE(KEYMANAGER->isDown(KEY_ESCAPE));
}

}  // namespace

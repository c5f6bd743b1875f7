// The start screen without a window: its buttons and what their clicks do, the logo animation's
// course and the held Escape.

#include "game/screens.startscreen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game.app.fixture.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.gfx.gui.button.h"
#include "support/test.support.logger.h"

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
  GetAssets();
  screen->PrepareStart();  // every entry starts the animation again
  EXPECT_EQ(screen->logoAnimStart, 0);
  EXPECT_FLOAT_EQ(screen->logoScale, 0.0f);
}

// The end of the logo's animation is logged once per entry, at its first frame at or past the end:
// from there on the screen stands still, which a test of the real program waits for.
TEST_F(MyAppTest, StartScreenLogsTheEndOfTheLogoAnimationOncePerEntry) {
  TFakeClock clock(10000);
  Time::SetTimeGone(5000);  // the logo's clock: 0 would mean "not begun"
  TRecordingGraphics recording;
  GetAssets();
  auto screen = std::make_shared<TStartScreen>();
  screen->Init("startscreen");
  const auto ends = [] {
    const auto lines = LoggedLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("The logo's animation is over.") != std::string::npos;
    });
  };
  for (int entry = 1; entry <= 2; ++entry) {
    screen->PrepareStart();
    screen->Render();  // the animation's first frame
    clock.Advance(1499);
    screen->Render();
    EXPECT_EQ(ends(), entry - 1);
    clock.Advance(1);
    screen->Render();
    EXPECT_EQ(ends(), entry);
    clock.Advance(5000);
    screen->Render();
    EXPECT_EQ(ends(), entry);
  }
}

TEST_F(MyAppTest, StartScreenEndsTheProgramWhileEscapeIsHeld) {
  TRecordingGraphics recording;
  GetAssets();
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

TEST_F(MyAppTest, StartScreenButtonsAreMadeOnceAndDoWhatTheySay) {
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"1280\"/><screen_height value=\"720\"/></data>");
  TRecordingGraphics recording;
  TMyApp app;
  app.Prepare();
  auto screen = std::dynamic_pointer_cast<TStartScreen>(GetScreenManager().Get("startscreen"));
  ASSERT_TRUE(screen);
  screen->PrepareStart();
  const TGUIButtonPtr first = screen->guiButtonStart;
  screen->PrepareStart();  // a second entry makes nothing new
  ASSERT_EQ(screen->guiButtonStart, first);

  struct TExpected {
    TGUIButtonPtr button;
    const char* caption;
    float x, y, w, h;
  };
  const TExpected buttons[] = {
      {screen->guiButtonStart, "Start Game", 760, 500, 400, 50},
      {screen->guiButtonSmallWindow, "Small Window", 760, 605, 190, 50},
      {screen->guiButtonFullWindow, "Full Window", 970, 605, 190, 50},
      {screen->guiButtonQuit, "Exit", 760, 710, 400, 50},
  };
  for (const TExpected& b : buttons) {
    ASSERT_TRUE(b.button) << b.caption;
    EXPECT_EQ(b.button->GetValue(), b.caption);
    EXPECT_EQ(b.button->spriteName, "gfx_gui_button.datasheet");
    EXPECT_FLOAT_EQ(b.button->GetScreenX(), b.x) << b.caption;
    EXPECT_FLOAT_EQ(b.button->GetScreenY(), b.y) << b.caption;
    EXPECT_FLOAT_EQ(b.button->GetDimension()->x, b.w) << b.caption;
    EXPECT_FLOAT_EQ(b.button->GetDimension()->y, b.h) << b.caption;
  }
  screen->Update();
  EXPECT_EQ(screen->guiButtonStart->GetValue(), "Start New Game");

  const auto click = [](const TGUIButtonPtr& button) {
    EventManager->triggerEvent(TEventSimple::Create("guiobject.onClick", nullptr, button));
  };
  // One listener only: one click opens the window once more.
  const int opened = recording.Backend().opened;
  click(screen->guiButtonSmallWindow);
  EXPECT_EQ(recording.Backend().opened, opened + 1);
  EXPECT_EQ(GraphicsWidth(), 960);
  EXPECT_EQ(GraphicsHeight(), 540);
  click(screen->guiButtonFullWindow);
  EXPECT_EQ(GraphicsWidth(), 1920);
  EXPECT_EQ(GraphicsHeight(), 1080);
  EXPECT_EQ(GameConfig.screenWidth, 1280);  // the stored size stays
  EXPECT_EQ(GameConfig.screenHeight, 720);

  EXPECT_EQ(app.exitApp, 0);
  click(screen->guiButtonStart);
  EXPECT_EQ(GetScreenManager().GetNext(), GetScreenManager().Get("game"));
  EXPECT_TRUE(screen->IsFading());
  click(screen->guiButtonQuit);
  EXPECT_EQ(app.exitApp, 1);
}

}  // namespace

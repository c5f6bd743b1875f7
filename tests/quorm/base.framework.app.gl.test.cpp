// The main loop in a real small window (needs a display; skipped without one).

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "quorm/base.framework.app.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

constexpr uint32_t kGreen = 0xFF00FF00u;

// Fills the window in green and asks to leave after three updates.
class TGreenScreen : public TScreen {
  QUORM_CLASS(TGreenScreen, TScreen)
 public:
  int updates = 0;
  int Render() override {
    SetColor(0, 255, 0);
    SetAlpha(1);
    DrawRect(0, 0, 320, 240);
    return 0;
  }
  int Update() override {
    if (++updates >= 3) {
      TApp::GetInstance()->exitApp = 1;
    }
    return 0;
  }
};

class TWindowApp : public TGraphicalApp {
  QUORM_CLASS(TWindowApp, TGraphicalApp)
 public:
  bool opened = false;
  TPixmapPtr lastFrame;

  int Prepare() override {
    try {
      TGraphicalApp::Prepare();
      opened = true;
    } catch (const std::exception&) {
      exitApp = 1;  // no display: one pass without drawing, then out
    }
    return 0;
  }
  int Render() override { return opened ? TGraphicalApp::Render() : 0; }
  int ShutDown() override {
    if (opened) {
      lastFrame = GrabPixmap(0, 0, 320, 240);
    }
    return 0;
  }
};

}  // namespace

QUORM_REGISTER_CLASS(TGreenScreen)
QUORM_REGISTER_CLASS(TWindowApp)

TEST(AppWindow, RunDrawsTheCurrentScreenUntilItAsksToLeave) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  ResetFramework();
  InitLogger();

  {
    TWindowApp app;
    app.resolutionX = 320;
    app.resolutionY = 240;
    app.startupFadeInTime = 0;
    auto screen = std::make_shared<TGreenScreen>();
    screen->Init("green");
    GetScreenManager().SetCurrent(screen);
    app.Run();
    if (!app.opened) {
      GTEST_SKIP() << "no display";
    }
    EXPECT_GE(screen->updates, 3);  // the first pass catches up on the time the window took
    ASSERT_TRUE(app.lastFrame);
    EXPECT_EQ(app.lastFrame->ReadPixel(160, 120), kGreen);
  }

  ResetFramework();
}

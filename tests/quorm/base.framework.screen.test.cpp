/*
 * Drives screens, their manager and the faders through whole transitions, checking the order of
 * hooks, the timing and the recorded draw calls. Screens and layers log into one shared list,
 * while a recording graphics object captures what the faders draw. A fade runs on the current
 * screen's fader; once its time is past the duration, the old screen is killed and the target
 * becomes current and fades in. Time stands still unless a test calls Step or sets a fader's time
 * by hand.
 */
#include "quorm/base.framework.screen.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.graphicsmanager.h"
#include "support/test.support.framework.h"

namespace {

// Shared by the logging screens and layers, so calls on different objects appear in their true
// order. Tests clear it again midway to drop entries such as those from Setup.
std::vector<std::string> gLog;

// Writes every hook it sees into gLog.
class TLoggedScreen : public TScreen {
  QUORM_CLASS(TLoggedScreen, TScreen)
 public:
  int Setup() override {
    gLog.push_back(name + ".Setup");
    return 0;
  }
  int Render() override { return 0; }
  int Update() override { return 0; }
  int Kill() override {
    gLog.push_back(name + ".Kill");
    return 0;
  }
  int RunAfterFadeIn() override {
    gLog.push_back(name + ".RunAfterFadeIn");
    return 0;
  }
  // Either side may be null: the screen being left is told only the target, and the target only
  // where it comes from.
  int AdjustFadeEffects(const TScreenPtr& from, const TScreenPtr& to) override {
    gLog.push_back(name + ".Adjust(" + (from ? from->name : "null") + "," +
                   (to ? to->name : "null") + ")");
    return 0;
  }
};

class TLoggedLayer : public TLayer {
  QUORM_CLASS(TLoggedLayer, TLayer)
 public:
  void Render(float x, float y) override {
    gLog.push_back("layer" + std::to_string(zIndex) + "@" + std::to_string(static_cast<int>(x)) +
                   "," + std::to_string(static_cast<int>(y)));
  }
};

std::shared_ptr<TLoggedScreen> MakeScreen(const std::string& name) {
  auto screen = std::make_shared<TLoggedScreen>();
  // Init runs Setup, so each screen made here leaves a Setup entry in gLog.
  screen->Init(name);
  return screen;
}

}  // namespace

QUORM_REGISTER_CLASS(TLoggedScreen)
QUORM_REGISTER_CLASS(TLoggedLayer)

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    ResetFramework();
    // Gives a step of 1/30 s. The step counts in the fade tests depend on it: a fade of 0.2 s
    // takes six steps to fill and a seventh to end.
    GetDeltaTimer().Init(30, -1, 60);
    // Deliberately unlike the 100 by 100 passed to Graphics, so a fader that used the wrong size
    // would show up in the recorded rectangles.
    GetGraphicsManager()->SetDesignedResolution(1920, 1080);
    ASSERT_TRUE(Graphics(100, 100));
  }
  void TearDown() override { ResetFramework(); }

  // One fixed step of the current screen's running fader, as the application loop does it.
  static void Step() {
    // The current screen is looked up on each call, because a step that ends a fade switches
    // screens and the next step must drive the new screen's fader.
    if (const auto current = GetScreenManager().GetCurrent()) {
      if (const auto fader = current->GetFadingEffect()) {
        fader->Update();
      }
    }
  }

  // As a member it exists before SetUp runs and until after TearDown, so it covers the Graphics
  // call and the final reset.
  TRecordingGraphics recording;
};

TEST_F(ScreenTest, ManagerIsSingleAndFindsScreensWithoutRegardToCase) {
  TScreenManager& manager = GetScreenManager();
  EXPECT_EQ(&TScreenManager::GetInstance(), &manager);
  try {
    TScreenManager second;
    FAIL() << "a second manager was created";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Multiple TScreenManager not allowed");
  }
  EXPECT_EQ(&GetScreenManager(), &manager);

  const auto start = MakeScreen("startscreen");
  EXPECT_EQ(gLog, std::vector<std::string>{"startscreen.Setup"});
  EXPECT_EQ(start->ToString(), "TScreen:startscreen");
  // Without a second argument a screen is filed under its own name; with one, under that alone.
  // "Other" therefore finds the game screen and "game" finds nothing.
  manager.Set(start).Set(MakeScreen("game"), "Other");
  EXPECT_EQ(manager.Get("STARTSCREEN"), start);
  EXPECT_EQ(manager.Get("startscreen"), start);
  EXPECT_EQ(manager.Get("other")->name, "game");
  EXPECT_EQ(manager.Get("game"), nullptr);
  const auto replacement = MakeScreen("StartScreen");
  manager.Set(replacement);
  EXPECT_EQ(manager.Get("startscreen"), replacement);
  EXPECT_EQ(manager.screens.size(), 2u);
}

TEST_F(ScreenTest, FirstCurrentScreenBecomesTheExitScreen) {
  TScreenManager& manager = GetScreenManager();
  const auto a = MakeScreen("a");
  const auto b = MakeScreen("b");
  // A null screen does not count as the first one, so the exit stays unset until a starts.
  manager.SetCurrent(nullptr);
  EXPECT_EQ(manager.GetExit(), nullptr);
  // Starting a screen makes it current and also files it with the manager, so the lookup works
  // without a Set.
  a->PrepareStart();
  EXPECT_EQ(manager.GetCurrent(), a);
  EXPECT_EQ(manager.Get("A"), a);
  b->PrepareStart();
  EXPECT_EQ(manager.GetCurrent(), b);
  EXPECT_EQ(manager.GetExit(), a);
  EXPECT_FALSE(b->IsFading());  // no automatic fade-in asked for
}

TEST_F(ScreenTest, FadeToScreenFadesOutOnTheFixedStepThenStartsAndFadesInTheTarget) {
  TScreenManager& manager = GetScreenManager();
  const auto a = MakeScreen("a");
  const auto b = MakeScreen("b");
  const auto c = MakeScreen("c");
  a->PrepareStart();
  gLog.clear();

  a->FadeToScreen(b, 0.2f, 0);
  a->FadeToScreen(c, 0.5f, 1);  // ignored while fading
  EXPECT_EQ(manager.GetNext(), b);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Adjust(null,b)", "b.Adjust(a,null)"}));
  // The target is told now to fade in later, with the same duration. Its flag drops back to 0 once
  // that fade-in begins.
  EXPECT_EQ(b->autoFadeIn, 1);
  EXPECT_EQ(b->autoFadeDuration, 0.2f);
  ASSERT_EQ(a->GetFadingEffect(), a->fadeInEffect);  // no fade-out fader: the fade-in one serves
  EXPECT_EQ(a->fadeInEffect->fadeOut, 1);
  EXPECT_EQ(a->fadeInEffect->allowScreenUpdate, 0);

  // 1/30 s steps in single precision: six of them reach 0.2 exactly, which is not yet past it.
  for (int i = 0; i < 6; ++i) {
    Step();
  }
  EXPECT_EQ(a->fadeInEffect->timeGone, 0.2f);
  EXPECT_EQ(a->fadeInEffect->GetProgress(), 1.0f);
  EXPECT_EQ(manager.GetCurrent(), a);
  gLog.clear();
  // The seventh step passes 0.2 and does the whole switch at once: a is killed, b becomes current
  // and its own fade-in starts. Kill is the sole entry, as RunAfterFadeIn waits until b's fade is
  // over.
  Step();
  EXPECT_FALSE(a->IsFading());
  EXPECT_EQ(gLog, std::vector<std::string>{"a.Kill"});
  EXPECT_EQ(manager.GetCurrent(), b);
  EXPECT_EQ(manager.Get("b"), b);
  ASSERT_TRUE(b->IsFading());
  EXPECT_EQ(b->fadeInEffect->fadeOut, 0);
  EXPECT_EQ(b->fadeInEffect->duration, 0.2f);
  EXPECT_EQ(b->autoFadeIn, 0);

  gLog.clear();
  // Seven steps again, for the same reason as above. The exit is still a, although that screen has
  // been killed.
  for (int i = 0; i < 7; ++i) {
    Step();
  }
  EXPECT_FALSE(b->IsFading());
  EXPECT_EQ(gLog, std::vector<std::string>{"b.RunAfterFadeIn"});
  EXPECT_EQ(manager.GetExit(), a);
}

TEST_F(ScreenTest, FadeOutFaderAndZeroDurationSwitchAtTheFirstStep) {
  const auto a = MakeScreen("a");
  const auto b = MakeScreen("b");
  a->fadeOutEffect = std::make_shared<TScreenFaderClosingRects>();
  a->PrepareStart();
  a->FadeToScreen(b, 0, 1);
  // A fader set for leaving takes over the fade-out, and the fade-in fader stays idle.
  EXPECT_EQ(a->GetFadingEffect(), a->fadeOutEffect);
  EXPECT_FALSE(a->fadeInEffect->active);
  EXPECT_EQ(a->fadeOutEffect->GetProgress(), 1.0f);  // no length: already complete, never NaN
  // After one step the elapsed time is already greater than 0, so the switch happens at once.
  Step();
  EXPECT_EQ(GetScreenManager().GetCurrent(), b);
  EXPECT_FALSE(a->fadeOutEffect->active);
}

TEST_F(ScreenTest, BackFollowsTheBackScreenName) {
  TScreenManager& manager = GetScreenManager();
  const auto start = MakeScreen("startscreen");
  const auto game = MakeScreen("game");
  const auto over = MakeScreen("gameover");
  start->PrepareStart();
  manager.Set(over);
  game->PrepareStart();

  // An unknown name, like the empty one below, finds no screen, and Back then starts no fade.
  game->backScreenName = "nowhere";
  game->Back(1, 1);
  EXPECT_FALSE(game->IsFading());
  game->backScreenName = "";
  game->Back(1, 1);
  EXPECT_FALSE(game->IsFading());

  game->backScreenName = "GameOver";
  game->Back(0.7f, 0);
  EXPECT_EQ(manager.GetNext(), over);
  EXPECT_EQ(game->fadeInEffect->duration, 0.7f);
  EXPECT_EQ(game->fadeInEffect->allowScreenUpdate, 0);
  // A fade in progress makes further requests void, so without this stop the next Back would
  // change nothing.
  game->fadeInEffect->Stop();

  // "exit" goes to the exit screen, the first one ever made current, at its own pace.
  game->backScreenName = "exit";
  game->Back(3, 0);
  EXPECT_EQ(manager.GetNext(), start);
  EXPECT_EQ(game->fadeInEffect->duration, 0.2f);
  EXPECT_EQ(game->fadeInEffect->allowScreenUpdate, 1);
  EXPECT_EQ(start->autoFadeDuration, 0.2f);
}

TEST_F(ScreenTest, FadeInWithNegativeDurationUsesTheAutomaticDuration) {
  const auto a = MakeScreen("a");
  // Set by hand to show that FadeIn leaves it alone, whereas FadeToScreen writes it from its
  // argument.
  a->fadeInEffect->allowScreenUpdate = 0;
  a->autoFadeIn = 1;
  a->FadeIn(-1);
  EXPECT_EQ(a->autoFadeIn, 0);
  EXPECT_EQ(a->fadeInEffect->duration, 0.2f);
  EXPECT_EQ(a->fadeInEffect->fadeOut, 0);
  EXPECT_EQ(a->fadeInEffect->allowScreenUpdate, 0);  // the fader keeps its own setting
}

TEST_F(ScreenTest, LayersDrawBehindAndInFrontInListOrder) {
  const auto screen = MakeScreen("s");
  // Left unsorted on purpose. The background pass ends at the first layer with zIndex 0 or above,
  // so it does not reach -2, and the foreground pass skips negative layers. A list has to be in
  // zIndex order for all its layers to be drawn.
  for (const int z : {-3, -1, 0, -2, 2}) {
    auto layer = std::make_shared<TLoggedLayer>();
    layer->zIndex = z;
    screen->layers.push_back(layer);
  }
  gLog.clear();
  screen->RenderBackgroundLayers();
  EXPECT_EQ(gLog, (std::vector<std::string>{"layer-3@0,0", "layer-1@0,0"}));
  gLog.clear();
  screen->RenderForegroundLayers();
  EXPECT_EQ(gLog, (std::vector<std::string>{"layer0@0,0", "layer2@0,0"}));
}

TEST_F(ScreenTest, FaderFillsTheDesignedPictureInBlackAndRestoresTheColour) {
  // A reference to the live list: later draw calls appear in it, and clear empties the recorder
  // itself.
  auto& calls = recording.Backend().calls;
  TScreenFader fader;
  fader.Render();
  EXPECT_TRUE(calls.empty());  // idle faders draw nothing

  SetColor(10, 20, 30);
  SetAlpha(0.9f);
  const struct {
    int fadeOut;
    float alpha;
  } rows[] = {{1, 0.25f}, {0, 0.75f}};
  for (const auto& row : rows) {
    calls.clear();
    fader.Stop();
    fader.Start(2, row.fadeOut, 1);
    // 0.5 of 2 seconds is a progress of 0.25. Fading out uses it as alpha, fading in uses 1 - 0.25
    // = 0.75, and the alpha of 0.9 set above does not enter into either.
    fader.timeGone = 0.5f;
    fader.Render();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, TDrawKind::Rect);
    EXPECT_EQ(calls[0].state.alpha, row.alpha);
    EXPECT_EQ(calls[0].state.r + calls[0].state.g + calls[0].state.b, 0);
    EXPECT_EQ(calls[0].width, 1920);
    EXPECT_EQ(calls[0].height, 1080);
  }
  // Black and the fader's alpha applied to the rectangle alone; the caller's colour and alpha must
  // be back afterwards.
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(GetAlpha(), 0.9f);
}

TEST_F(ScreenTest, ClosingRectsGrowFromTheCornersOfTheArea) {
  auto& calls = recording.Backend().calls;
  TScreenFaderClosingRects fader;
  // With no area set, the fader covers the whole designed picture.
  EXPECT_EQ(fader.GetArea()->GetW(), 1920);
  auto area = std::make_shared<TRectangle>();
  area->Init(10, 20, 100, 40);
  fader.SetArea(area);
  fader.Start(1, 0, 1);
  fader.timeGone = 0.25f;  // fade-in: k = 0.75
  fader.Render();
  ASSERT_EQ(calls.size(), 4u);
  // Each rectangle takes k times half the area: 0.75 * 50 = 37.5 wide and 0.75 * 20 = 15 high. The
  // right pair starts at 10 + 100 - 37.5 = 72.5 and the lower pair at 20 + 40 - 15 = 45. The rows
  // follow the drawing order, left column first and top before bottom.
  const float expected[4][2] = {{10, 20}, {10, 45}, {72.5f, 20}, {72.5f, 45}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].x, expected[i][0]);
    EXPECT_EQ(calls[i].y, expected[i][1]);
    EXPECT_EQ(calls[i].width, 37.5f);
    EXPECT_EQ(calls[i].height, 15);
    EXPECT_EQ(calls[i].state.alpha, 0.75f);
  }
}

#include "quorm/base.framework.app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.gui.list.base.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "quorm/base.util.vector.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

std::vector<std::string> gLog;

// Each drawing hook writes its name as text, so the recorded calls show the drawing order
// together with the clearing and the faders' rectangles.
void Mark(const std::string& what) {
  gLog.push_back(what);
  DrawText(what, 0, 0);
}

class TDrawnLayer : public TLayer {
  QUORM_CLASS(TDrawnLayer, TLayer)
 public:
  void Render(float, float) override { Mark("layer" + std::to_string(zIndex)); }
};

class TProbeScreen : public TScreen {
  QUORM_CLASS(TProbeScreen, TScreen)
 public:
  int updates = 0;
  int Render() override {
    Mark("screen.Render");
    return 0;
  }
  int Update() override {
    ++updates;
    gLog.push_back(name + ".Update");
    return 0;
  }
  int ExtraRender() override {
    Mark("screen.ExtraRender");
    return 0;
  }
  int DebugRender() override {
    Mark("screen.DebugRender");
    return 0;
  }
};

// Draws its list; notes how often the list's line was logged by the end of the drawing, before
// the flip.
class TListScreen : public TScreen {
  QUORM_CLASS(TListScreen, TScreen)
 public:
  TGUIListBasePtr list;
  int shownBeforeFlip = 0;
  int Render() override {
    list->Draw();
    return 0;
  }
  int Update() override { return 0; }
  int ExtraRender() override {
    shownBeforeFlip = CountShown();
    return 0;
  }
  static int CountShown() {
    const auto lines = LoggedLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find(": List \"l\" shown with its entries.") != std::string::npos;
    }));
  }
};

// Records its hooks; every frame moves the fake clock on, as a vertical-sync wait would.
class TProbeApp : public TGraphicalApp {
  QUORM_CLASS(TProbeApp, TGraphicalApp)
 public:
  TFakeClock* clock = nullptr;
  int frameMs = 10;

  int SystemUpdate() override {
    gLog.push_back("SystemUpdate");
    return 0;
  }
  int Update() override {
    gLog.push_back("Update");
    return TGraphicalApp::Update();
  }
  int RenderContent() override {
    Mark("RenderContent");
    return 0;
  }
  int RenderHUD() override {
    Mark("RenderHUD");
    if (clock) {
      clock->Advance(frameMs);
    }
    return 0;
  }
  // No window: the recording backend stands in.
  int Prepare() override {
    gLog.push_back("Prepare");
    return 0;
  }
  int ShutDown() override {
    gLog.push_back("ShutDown");
    return 0;
  }
};

class TPlainApp : public TApp {
  QUORM_CLASS(TPlainApp, TApp)
};

}  // namespace

QUORM_REGISTER_CLASS(TDrawnLayer)
QUORM_REGISTER_CLASS(TProbeScreen)
QUORM_REGISTER_CLASS(TListScreen)
QUORM_REGISTER_CLASS(TProbeApp)
QUORM_REGISTER_CLASS(TPlainApp)

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    ResetFramework();
    Time::GetTimeGone();
    ASSERT_TRUE(Graphics(100, 100));
    TApp::SetEndProgram([this] { ++programEnds; });
    for (const char* trigger : {"App.onSystemUpdate", "App.onUpdate", "App.onDraw"}) {
      const std::string name = trigger;
      EventManager->registerListenerFunction(name, [name](const TEventPtr&) {
        gLog.push_back(name);
        return 0;
      });
    }
  }
  void TearDown() override { ResetFramework(); }

  std::shared_ptr<TProbeScreen> StartScreen() {
    auto screen = std::make_shared<TProbeScreen>();
    screen->Init("s");
    GetScreenManager().SetCurrent(screen);
    return screen;
  }

  // The texts of the recorded calls, with "Cls" and "Rect" for the others.
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const auto& call : recording.Backend().calls) {
      out.push_back(call.kind == TDrawKind::Text  ? call.text
                    : call.kind == TDrawKind::Cls ? "Cls"
                                                  : "Rect");
    }
    return out;
  }

  // The application's own console lines, without the logger's.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& line : console.Lines()) {
      if (line.empty() || line[0] != '[') {
        out.push_back(line);
      }
    }
    return out;
  }

  TFakeClock clock{1000};
  TCapturedConsole console;
  TRecordingGraphics recording;
  int programEnds = 0;
};

TEST_F(AppTest, PlainAppRunsOnePassAndEndsTheProgram) {
  TPlainApp first;
  TPlainApp app;  // the later one is the application object
  EXPECT_EQ(TApp::GetInstance(), &app);
  app.Run();
  EXPECT_EQ(first.exitApp, 0);
  EXPECT_EQ(app.exitApp, 1);
  EXPECT_EQ(Said(), (std::vector<std::string>{"App starting now.", "just exiting the app now",
                                              "App shutdown completed. Bye."}));
  EXPECT_EQ(programEnds, 1);
  EXPECT_TRUE(EventManager->isStarted());
  // The limited render rate lets the loop wait a millisecond per pass on the fake clock until the
  // first update is due: the one pass that ends the loop holds that update.
  EXPECT_EQ(GetDeltaTimer().timesUpdated, 1);
}

TEST_F(AppTest, OneLoopStepRunsSystemUpdatesThenUpdatesThenOneRenderAndFlips) {
  TProbeApp app;
  app.Init(30, -1, 60);
  const auto screen = StartScreen();
  screen->layers.push_back(std::make_shared<TDrawnLayer>());
  screen->layers.back()->zIndex = -1;
  screen->layers.push_back(std::make_shared<TDrawnLayer>());
  screen->layers.back()->zIndex = 1;
  app.debugLevel = 1;
  // The managers have taken in the input by the time "App.onUpdate" fires.
  EventManager->registerListenerFunction("App.onUpdate", [](const TEventPtr&) {
    if (KEYMANAGER->isHit(KEY_A) && MOUSEMANAGER->isHit(1)) {
      gLog.push_back("input seen");
    }
    return 0;
  });
  InjectKey(KEY_A, true);
  InjectMouseButton(1, true);
  PollSystem();
  GetDeltaTimer().Reset();
  gLog.clear();

  clock.Advance(40);  // two system updates (1/60 s) and one update (1/30 s) are due
  GetDeltaTimer().Loop();
  EXPECT_EQ(gLog, (std::vector<std::string>{
                      "App.onSystemUpdate", "SystemUpdate", "App.onSystemUpdate", "SystemUpdate",
                      "App.onUpdate", "input seen", "Update", "s.Update", "App.onDraw", "layer-1",
                      "screen.Render", "layer1", "screen.ExtraRender", "screen.DebugRender",
                      "RenderContent", "RenderHUD"}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Cls", "layer-1", "screen.Render", "layer1",
                                               "screen.ExtraRender", "screen.DebugRender",
                                               "RenderContent", "FPS: 0", "RenderHUD"}));
  EXPECT_EQ(recording.Backend().flips, 1);

  // Without clearing and debug level, and with a running fade drawn between the extra drawing
  // and the screen's debug drawing.
  app.autoCls = 0;
  app.debugLevel = 0;
  screen->FadeIn(1);
  recording.Backend().calls.clear();
  app.Render();
  EXPECT_EQ(Drawn(),
            (std::vector<std::string>{"layer-1", "screen.Render", "layer1", "screen.ExtraRender",
                                      "Rect", "screen.DebugRender", "RenderContent", "RenderHUD"}));
  EXPECT_EQ(recording.Backend().flips, 2);
}

TEST_F(AppTest, RunningFadeHoldsTheScreenUpdateOnlyWhenItForbidsIt) {
  for (const int allow : {0, 1}) {
    SCOPED_TRACE(allow);
    TProbeApp app;
    const auto screen = StartScreen();
    const auto next = std::make_shared<TProbeScreen>();
    next->Init("next");
    screen->FadeToScreen(next, 0.2f, allow);
    for (int i = 0; i < 6; ++i) {
      app.Update();
    }
    EXPECT_EQ(screen->updates, allow ? 6 : 0);
    EXPECT_EQ(screen->fadeInEffect->timeGone, 0.2f);  // the fader ran regardless
    // The step that ends the fade-out hands over: the new screen updates, the old one does not.
    app.Update();
    EXPECT_EQ(screen->updates, allow ? 6 : 0);
    EXPECT_EQ(next->updates, 1);
    EXPECT_EQ(GetScreenManager().GetCurrent(), next);
    ResetFramework();
  }
}

// The first frame drawn after a screen's fade-in ended is logged once it is flipped: a test of the
// real program reads the picture by that line, never a frame with the fade.
TEST_F(AppTest, TheFirstFrameAfterAFadeInIsLoggedOnceFlipped) {
  InitLogger();
  TProbeApp app;
  const auto screen = StartScreen();
  screen->FadeIn(1.0f);
  const auto shown = [] {
    const auto lines = LoggedLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find(": Screen \"s\" shown faded in.") != std::string::npos;
    });
  };
  int fadingFrames = 0;
  for (app.Update(); screen->IsFading(); app.Update()) {
    app.Render();
    EXPECT_EQ(shown(), 0);
    ASSERT_LT(++fadingFrames, 1000);
  }
  EXPECT_GT(fadingFrames, 0);
  EXPECT_EQ(shown(), 0);
  recording.Backend().calls.clear();
  app.Render();
  EXPECT_EQ(shown(), 1);
  const auto drawn = Drawn();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Rect"), 0);  // no fade drawn
  app.Update();
  app.Render();
  EXPECT_EQ(shown(), 1);
}

// A named list's first frame that draws an entry in its window is logged once flipped, and again
// after the list is shown anew or emptied: a test of the real program reads the list's entries by
// that line.
TEST_F(AppTest, TheFirstFrameDrawingAListsEntriesIsLoggedOnceFlipped) {
  InitLogger();
  InitGUI();
  TProbeApp app;
  const auto screen = std::make_shared<TListScreen>();
  screen->Init("s");
  GetScreenManager().SetCurrent(screen);
  const auto at = [](float x, float y) { return std::make_shared<TVec2D>()->Init(x, y); };
  screen->list = std::make_shared<TGUIListBase>();
  screen->list->Create(at(10, 10), at(60, 50));
  screen->list->shownName = "l";
  const auto add = [&] {
    auto entry = std::make_shared<TGUIListItem>();
    entry->Create(nullptr, at(40, 20), "e");
    screen->list->AddItem(entry);
  };
  struct TStep {
    const char* what;
    std::function<void()> step;
    int shown;
  };
  const std::vector<TStep> steps = {
      {"no entry yet", [] {}, 0},
      {"an entry below the list's window",
       [&] {
         screen->list->SetEntriesBlockDisplacement(0, 100);
         add();
       },
       0},
      {"the entry moved into the window",
       [&] {
         screen->list->SetEntriesBlockDisplacement(0, 0);
         screen->list->RecalculateElements();
       },
       1},
      {"drawn again", [] {}, 1},
      {"hidden", [&] { screen->list->Hide(); }, 1},
      {"shown anew", [&] { screen->list->Show(); }, 2},
      {"emptied and filled again",
       [&] {
         screen->list->EmptyList();
         add();
       },
       3},
  };
  int before = 0;
  for (const auto& [what, step, shown] : steps) {
    SCOPED_TRACE(what);
    step();
    app.Update();
    app.Render();
    EXPECT_EQ(TListScreen::CountShown(), shown);
    EXPECT_EQ(screen->shownBeforeFlip, before);
    before = shown;
  }
  screen->list->Remove();
}

TEST_F(AppTest, StartPreparesTheCurrentScreenAndFadesItIn) {
  TProbeApp app;
  app.startupFadeInTime = 0.75f;
  const auto screen = StartScreen();
  app.Start();
  EXPECT_EQ(GetScreenManager().Get("S"), screen);
  ASSERT_TRUE(screen->IsFading());
  EXPECT_EQ(screen->fadeInEffect->duration, 0.75f);
  EXPECT_EQ(screen->fadeInEffect->fadeOut, 0);
}

TEST_F(AppTest, EscapeEndsTheLoopAfterThePassHasRendered) {
  TProbeApp app;
  app.clock = &clock;
  app.Init(30, -1, 60);
  StartScreen();
  int passes = 0;
  GetDeltaTimer().SetSystemUpdateFunc([&] {
    if (++passes == 4) {
      InjectKey(KEY_ESCAPE, true);
      PollSystem();
    }
    return 0;
  });
  app.Run();
  EXPECT_EQ(Said(), std::vector<std::string>{"exit now"});
  EXPECT_EQ(gLog.front(), "Prepare");
  EXPECT_EQ(gLog.back(), "ShutDown");
  // The pass that saw Escape still drew and flipped its frame.
  EXPECT_EQ(gLog[gLog.size() - 2], "RenderHUD");
  EXPECT_EQ(app.exitApp, 1);
  EXPECT_EQ(programEnds, 0);  // the application's own ShutDown returned
}

TEST_F(AppTest, CloseRequestEndsTheLoop) {
  TProbeApp app;
  app.clock = &clock;
  app.Init(30, -1, 60);
  InjectTerminate();  // taken in by the first frame's flip
  app.Run();
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "RenderHUD"), 1);
  EXPECT_EQ(app.exitApp, 0);
  EXPECT_EQ(gLog.back(), "ShutDown");
}

// The ways nobody sees the window, as the window system tells them: minimised, or covered whole
// by other windows.
struct TOutOfSight {
  const char* name;
  void (*hide)(bool);
};

// Named in the test's name, not shown as bytes.
void PrintTo(const TOutOfSight& way, std::ostream* out) {
  *out << way.name;
}

class AppOutOfSightTest : public AppTest, public ::testing::WithParamInterface<TOutOfSight> {};

// Nobody sees the window: the loop draws and flips nothing, yet the world's updates keep their
// pace, each pass sleeping until the next step is due (no pass without a step: the loop does not
// spin without the flip's wait). Shown again, the window gets one whole frame at once.
TEST_P(AppOutOfSightTest, DrawsNothingWhileTheWorldGoesOnAndShowsAgainWhole) {
  InitLogger();
  TProbeApp app;
  app.clock = &clock;
  app.Init(30, -1, 60);
  const auto screen = StartScreen();
  TRecordingBackend& backend = recording.Backend();
  GetDeltaTimer().Reset();
  clock.Advance(40);
  GetDeltaTimer().Loop();
  GetParam().hide(true);  // taken in by the next frame's flip
  clock.Advance(40);
  GetDeltaTimer().Loop();
  ASSERT_EQ(backend.flips, 2);
  GetDeltaTimer().Loop();  // the first pass out of sight sleeps until a step is due

  const auto steps = [] {
    return std::count_if(gLog.begin(), gLog.end(), [](const std::string& entry) {
      return entry == "App.onUpdate" || entry == "App.onSystemUpdate";
    });
  };
  const int updates = screen->updates;
  const auto systemUpdates = [] {
    return std::count(gLog.begin(), gLog.end(), "App.onSystemUpdate");
  };
  const auto systemBefore = systemUpdates();
  const int32_t from = clock.Now();
  for (int pass = 0; pass < 30; ++pass) {
    const auto before = steps();
    GetDeltaTimer().Loop();
    EXPECT_GT(steps(), before) << "pass " << pass;
  }
  EXPECT_EQ(backend.flips, 2);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "App.onDraw"), 2);
  // A pass an update, with the two system updates due meanwhile: a second of world time went by
  // in 30 passes, with its 30 updates and 60 system updates.
  EXPECT_NEAR(clock.Now() - from, 1000, 40);
  EXPECT_NEAR(screen->updates - updates, 30, 1);
  EXPECT_NEAR(systemUpdates() - systemBefore, 60, 2);

  GetParam().hide(false);
  GetDeltaTimer().Loop();  // takes the change in
  GetDeltaTimer().Loop();
  ASSERT_EQ(backend.flips, 3);
  EXPECT_EQ(backend.verdicts.back().kind, TFrameVerdict::TKind::Whole);
  EXPECT_STREQ(RedrawReasonName(backend.verdicts.back().reason), "exposure");
  const auto lines = LoggedLines();
  for (const char* line : {": The window is out of sight: no frame is drawn until it shows again.",
                           ": The window shows again: frames are drawn."}) {
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [line](const std::string& logged) {
                              return logged.find(line) != std::string::npos;
                            }),
              1)
        << line;
  }
}

INSTANTIATE_TEST_SUITE_P(, AppOutOfSightTest,
                         ::testing::Values(TOutOfSight{"Minimised", InjectMinimised},
                                           TOutOfSight{"Covered", InjectCovered}),
                         [](const auto& info) { return std::string(info.param.name); });

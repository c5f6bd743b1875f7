#include "quorm/base.framework.app.h"

#include <cstdlib>
#include <string>

#include "platform/platform.gfx.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TApp)
QUORM_REGISTER_CLASS(TGraphicalApp)

TApp* TApp::_instance = nullptr;
std::shared_ptr<TApp> TApp::_ownedInstance;

namespace {

constexpr int kEscape = 27;

void EndProgramNow() {
  std::exit(0);
}

std::function<void()> gEndProgram = EndProgramNow;

void Fire(const std::string& trigger) {
  EventManager->triggerEvent(TEventSimple::Create(trigger));
}

}  // namespace

// --- TApp --------------------------------------------------------------------------------------

TApp::TApp() {
  _instance = this;
  Init(30, 30, 60);
}

TApp::~TApp() {
  if (_instance == this) {
    _instance = nullptr;
  }
}

TApp* TApp::GetInstance() {
  if (!_instance) {
    _ownedInstance = std::make_shared<TApp>();
  }
  return _instance;
}

void TApp::ResetForTests() {
  _ownedInstance.reset();
  _instance = nullptr;
  gEndProgram = EndProgramNow;
}

void TApp::SetEndProgram(std::function<void()> endProgram) {
  gEndProgram = endProgram ? std::move(endProgram) : EndProgramNow;
}

TApp* TApp::Init(int updatesPerSecond, int rendersPerSecond, int systemUpdatesPerSecond) {
  TDeltaTimer& timer = GetDeltaTimer();
  timer.Init(updatesPerSecond, rendersPerSecond, systemUpdatesPerSecond);
  timer.SetUpdateFunc(&TApp::__Update);
  timer.SetSystemUpdateFunc(&TApp::__SystemUpdate);
  timer.SetRenderFunc(&TApp::__Render);
  return this;
}

int TApp::SetTitle(const std::string& title) {
  SetWindowTitle(title);
  return 0;
}

int TApp::__SystemUpdate() {
  Fire("App.onSystemUpdate");
  GetInstance()->SystemUpdate();
  return 0;
}

int TApp::__UpdateInput() {
  MOUSEMANAGER->Update();
  KEYMANAGER->Update();
  return 0;
}

int TApp::__Update() {
  // Always the framework's own input step: an application cannot leave the managers stale.
  TApp::__UpdateInput();
  Fire("App.onUpdate");
  GetInstance()->Update();
  return 0;
}

int TApp::__Render() {
  Fire("App.onDraw");
  GetInstance()->Render();
  return 0;
}

int TApp::Update() {
  Print("just exiting the app now");
  GetInstance()->exitApp = 1;
  return 0;
}

int TApp::ShutDown() {
  Print("App shutdown completed. Bye.");
  gEndProgram();
  return 0;
}

int TApp::Prepare() {
  Print("App starting now.");
  return 0;
}

int TApp::Run() {
  try {
    Prepare();
    EventManager->Init();
    Start();
    // The test follows the pass, so at least one pass runs.
    do {
      GetDeltaTimer().Loop();
      EventManager->update(0);
    } while (!AppTerminate() && exitApp == 0);
    if (WindowLost()) {
      TLogger::Log("TApp.Run",
                   "The window was destroyed by another program; Vornix ends as on a close "
                   "request.",
                   LOG_WRN);
    }
  } catch (const TEndRequest&) {
    // A long task (the start's loading) stopped for a request to end; the end is the normal one.
    TLogger::Log("TApp.Run", "Asked to end while loading; the loading stops here.", LOG_WRN);
  }
  ShutDown();
  return 0;
}

// --- TGraphicalApp -----------------------------------------------------------------------------

int TGraphicalApp::Update() {
  if (const auto screen = GetScreenManager().GetCurrent()) {
    if (const auto fader = screen->GetFadingEffect()) {
      fader->Update();
    }
  }
  // Read again: a fade-out that just ended made the next screen current, and the screen that was
  // left must not be updated after its Kill.
  if (const auto screen = GetScreenManager().GetCurrent()) {
    const auto fader = screen->GetFadingEffect();
    if (!fader || fader->allowScreenUpdate) {
      screen->Update();
    }
  }
  if (KEYMANAGER->isHit(kEscape)) {
    exitApp = 1;
    Print("exit now");
  }
  return 0;
}

int TGraphicalApp::Render() {
  const auto gm = GetGraphicsManager();
  // This frame is the first without the screen's fade-in when that ended since the last one.
  auto fadedIn = GetScreenManager().GetCurrent();
  if (fadedIn && fadedIn->fadeInEnded != 0) {
    fadedIn->fadeInEnded = 0;
  } else {
    fadedIn = nullptr;
  }
  if (autoCls) {
    gm->Cls();
  }
  if (const auto screen = GetScreenManager().GetCurrent()) {
    screen->RenderBackgroundLayers();
    screen->Render();
    screen->RenderForegroundLayers();
    screen->ExtraRender();
    if (const auto fader = screen->GetFadingEffect()) {
      fader->Render();
    }
    screen->DebugRender();
  }
  RenderContent();
  if (debugLevel > 0) {
    RenderDebug();
  }
  RenderHUD();
  gm->Flip(GetDeltaTimer().HasLimitedFPS() != 0);
  // The picture as the player sees it once a screen has faded in: what a test reads it by.
  if (fadedIn) {
    TLogger::Log("TGraphicalApp.Render", "Screen \"" + fadedIn->GetName() + "\" shown faded in.",
                 LOG_DBG);
  }
  auto& shown = TGUIManager::GetInstance()->linesOnceShown;
  for (const auto& line : shown) {
    TLogger::Log("TGraphicalApp.Render", line, LOG_DBG);
  }
  shown.clear();
  // The moment the program is usable; the start-up benchmark waits for this line.
  if (!_firstScreenShown) {
    if (const auto screen = GetScreenManager().GetCurrent()) {
      _firstScreenShown = 1;
      TLogger::Log("TGraphicalApp.Render",
                   "First frame of screen \"" + screen->GetName() + "\" shown.", LOG_DBG);
    }
  }
  return 0;
}

int TGraphicalApp::Prepare() {
  const auto gm = GetGraphicsManager();
  gm->SetResolution(resolutionX, resolutionY);
  gm->SetVSync(1);
  gm->SetHertz(0);
  gm->InitGraphics();
  return 0;
}

int TGraphicalApp::Start() {
  if (const auto screen = GetScreenManager().GetCurrent()) {
    screen->PrepareStart();
    screen->FadeIn(startupFadeInTime);
  }
  return 0;
}

int TGraphicalApp::RenderDebug() {
  DrawText("FPS: " + std::to_string(GetDeltaTimer().currentFPS), 0, 0);
  return 0;
}

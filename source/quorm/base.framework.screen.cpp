/*
 * Runs the switch from one screen to the next through two fades. FadeToScreen notes the target as
 * the manager's next screen and starts a fade-out; when that fader's time is up, its Update calls
 * RunAfterFadeOut on the current screen, which has the next one register, become current and fade
 * in. The fader finds its screen through the manager, so the manager's current screen must be
 * right whenever a fade ends. The registry itself keeps screens under upper-cased names, and the
 * first one made current also becomes the exit screen.
 */
#include "quorm/base.framework.screen.h"

#include <algorithm>
#include <stdexcept>

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TScreenFader)
QUORM_REGISTER_CLASS(TScreenFaderClosingRects)
QUORM_REGISTER_CLASS(TScreen)
QUORM_REGISTER_CLASS(TScreenManager)

TScreenManager* TScreenManager::_instance = nullptr;
std::shared_ptr<TScreenManager> TScreenManager::_ownedInstance;

namespace {

// Keeps the caller's colour and alpha around a black fill.
class TBlackFill {
 public:
  // The remembered colour is a member, so it is set up before this body changes alpha and colour.
  explicit TBlackFill(float alpha) {
    SetAlpha(alpha);
    SetColor(0, 0, 0);
  }

 private:
  const TRememberedColor _remembered;
};

}  // namespace

// --- TScreenFader ------------------------------------------------------------------------------

int TScreenFader::Start(float fadeDuration, int fadeOutFlag, int allowUpdate) {
  // A running fade keeps its duration, direction and elapsed time; a caller who wants another one
  // must stop it first.
  if (active) {
    return 0;
  }
  active = 1;
  duration = fadeDuration;
  fadeOut = fadeOutFlag;
  allowScreenUpdate = allowUpdate;
  timeGone = 0;
  return 0;
}

int TScreenFader::Stop() {
  active = 0;
  return 0;
}

// The picture's size is read once and then kept. Passing null to SetArea makes the next call read
// it again.
TRectanglePtr TScreenFader::GetArea() {
  if (!_area) {
    const auto gm = GetGraphicsManager();
    _area = std::make_shared<TRectangle>();
    _area->Init(0, 0, static_cast<float>(gm->GetWidth()), static_cast<float>(gm->GetHeight()));
  }
  return _area;
}

int TScreenFader::SetArea(const TRectanglePtr& area) {
  _area = area;
  return 0;
}

float TScreenFader::GetProgress() {
  // A fade without length is over at once; dividing would give NaN for the alpha.
  if (!(duration > 0)) {
    return 1;
  }
  // With 0.05 of 0.2 seconds gone this gives 0.25: a fade-out then draws black at alpha 0.25, a
  // fade-in at 0.75.
  return std::clamp(timeGone / duration, 0.0f, 1.0f);
}

int TScreenFader::Update() {
  if (!active) {
    return 0;
  }
  timeGone += GetDeltaTimer().GetDelta();
  // Strictly greater: the step that reaches the duration exactly still shows full progress.
  if (timeGone > duration) {
    // Stopped before the screen is told, because Start and FadeToScreen do nothing while a fader
    // is active, and the screen's handler may want to begin the next fade.
    Stop();
    if (const auto current = GetScreenManager().GetCurrent()) {
      if (fadeOut) {
        current->RunAfterFadeOut();
      } else {
        // Input reaches a screen only once its fade-in is over; this line says it does now.
        TLogger::Log("TScreenFader.Update", "Screen \"" + current->GetName() + "\" faded in.",
                     LOG_DBG);
        current->fadeInEnded = 1;
        current->RunAfterFadeIn();
      }
    }
  }
  return 0;
}

int TScreenFader::Render() {
  if (!active) {
    return 0;
  }
  const TBlackFill fill(fadeOut ? GetProgress() : 1 - GetProgress());
  const auto gm = GetGraphicsManager();
  DrawRect(0, 0, static_cast<float>(gm->GetWidth()), static_cast<float>(gm->GetHeight()));
  return 0;
}

int TScreenFaderClosingRects::Render() {
  const float k = fadeOut ? GetProgress() : 1 - GetProgress();
  const auto area = GetArea();
  const float x = area->GetX();
  const float y = area->GetY();
  const float w = area->GetW();
  const float h = area->GetH();
  // Each rectangle covers half the area's width and height times k. For an area of 800 x 600 and k
  // 0.5 they are 200 x 150; at k 1 they are 400 x 300 and meet in the middle. The fill's alpha is
  // k as well, so they darken as they grow.
  const float rw = w / 2 * k;
  const float rh = h / 2 * k;
  const TBlackFill fill(k);
  DrawRect(x, y, rw, rh);
  DrawRect(x, y + h - rh, rw, rh);
  DrawRect(x + w - rw, y, rw, rh);
  DrawRect(x + w - rw, y + h - rh, rw, rh);
  return 0;
}

// --- TScreen -----------------------------------------------------------------------------------

TScreenPtr TScreen::Init(const std::string& screenName) {
  name = screenName;
  Setup();
  return SelfAs<TScreen>();
}

int TScreen::PrepareStart() {
  const auto self = SelfAs<TScreen>();
  // Registering replaces whatever screen was stored under this name.
  GetScreenManager().Set(self, name);
  GetScreenManager().SetCurrent(self);
  if (autoFadeIn) {
    FadeIn(-1);
  }
  return 0;
}

int TScreen::RenderBackgroundLayers() {
  for (const auto& layer : layers) {
    if (!layer) {
      continue;
    }
    if (layer->zIndex >= 0) {
      // Stopping here relies on the list being sorted by ascending z index; a background layer
      // behind this point would not be drawn.
      break;
    }
    layer->Render(0, 0);
  }
  return 0;
}

int TScreen::RenderForegroundLayers() {
  for (const auto& layer : layers) {
    if (layer && layer->zIndex >= 0) {
      layer->Render(0, 0);
    }
  }
  return 0;
}

int TScreen::Back(float duration, int allowScreenUpdate) {
  // The word is compared exactly, in lower case. This way out uses its own duration and keeps the
  // screen updating, whatever the caller passed.
  if (backScreenName == "exit") {
    return FadeToScreen(nullptr, 0.2f, 1);
  }
  if (backScreenName.empty()) {
    return 0;
  }
  if (const auto target = GetScreenManager().Get(backScreenName)) {
    FadeToScreen(target, duration, allowScreenUpdate);
  }
  return 0;
}

int TScreen::RunAfterFadeOut() {
  if (fadeOutEffect) {
    fadeOutEffect->Stop();
  }
  // Kill runs while this screen is still the current one; the next screen takes over only in
  // PrepareStart.
  Kill();
  // Without a next screen there is nothing to switch to; the screen stays current.
  if (const auto next = GetScreenManager().GetNext()) {
    next->PrepareStart();
  }
  return 0;
}

TScreenFaderPtr TScreen::GetFadingEffect() {
  if (fadeInEffect && fadeInEffect->active) {
    return fadeInEffect;
  }
  if (fadeOutEffect && fadeOutEffect->active) {
    return fadeOutEffect;
  }
  return nullptr;
}

bool TScreen::IsFading() {
  return GetFadingEffect() != nullptr;
}

int TScreen::FadeIn(float duration) {
  if (duration < 0) {
    duration = autoFadeDuration;
  }
  // The request is used up here, so starting the screen again later fades only if FadeToScreen or
  // a caller asks anew.
  autoFadeIn = 0;
  if (fadeInEffect) {
    fadeInEffect->Start(duration, 0, fadeInEffect->allowScreenUpdate);
  }
  return 0;
}

int TScreen::FadeToScreen(const TScreenPtr& target, float duration, int allowScreenUpdate) {
  if (IsFading()) {
    return 0;
  }
  TScreenPtr to = target ? target : GetScreenManager().GetExit();
  // Before any screen was started there is no exit screen to go to.
  if (!to) {
    return 0;
  }
  // The target keeps the request until its PrepareStart, where FadeIn(-1) picks up this duration.
  to->autoFadeIn = 1;
  to->autoFadeDuration = duration;
  GetScreenManager().SetNext(to);

  // Both screens are asked before the fader is chosen below, so a fader put in place by this
  // screen's hook is the one that runs. The null argument tells each screen which side of the
  // switch it is on.
  AdjustFadeEffects(nullptr, to);
  to->AdjustFadeEffects(SelfAs<TScreen>(), nullptr);

  if (const auto fader = fadeOutEffect ? fadeOutEffect : fadeInEffect) {
    fader->Start(duration, 1, allowScreenUpdate);
  }
  return 0;
}

// --- TScreenManager ----------------------------------------------------------------------------

TScreenManager::TScreenManager() {
  if (_instance) {
    throw std::runtime_error("Multiple TScreenManager not allowed");
  }
  _instance = this;
}

TScreenManager::~TScreenManager() {
  // The check keeps a manager that is no longer the registered one from clearing the pointer to
  // its successor.
  if (_instance == this) {
    _instance = nullptr;
  }
}

TScreenManager& TScreenManager::GetInstance() {
  if (!_instance) {
    _ownedInstance = std::make_shared<TScreenManager>();
  }
  return *_instance;
}

void TScreenManager::Release() {
  _ownedInstance.reset();
  _instance = nullptr;
}

TScreenManager& GetScreenManager() {
  return TScreenManager::GetInstance();
}

int TScreenManager::SetCurrent(const TScreenPtr& screen) {
  // Only the very first screen qualifies: an exit screen set beforehand is kept, and later changes
  // of the current screen leave it alone.
  if (screen && !currentScreen && !exitScreen) {
    exitScreen = screen;
  }
  currentScreen = screen;
  return 0;
}

int TScreenManager::SetNext(const TScreenPtr& screen) {
  nextScreen = screen;
  return 0;
}

int TScreenManager::SetExit(const TScreenPtr& screen) {
  exitScreen = screen;
  return 0;
}

TScreenManager& TScreenManager::Set(const TScreenPtr& screen, const std::string& screenName) {
  // An explicit name wins over the screen's own. A null screen can be stored only under an
  // explicit name, and Get then returns null for it.
  if (!screenName.empty()) {
    screens[UpperCase(screenName)] = screen;
  } else if (screen) {
    screens[UpperCase(screen->name)] = screen;
  }
  return *this;
}

TScreenPtr TScreenManager::Get(const std::string& screenName) const {
  const auto found = screens.find(UpperCase(screenName));
  return found == screens.end() ? nullptr : found->second;
}

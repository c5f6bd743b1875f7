/*
 * Draws the start screen's backdrop and version line, keeps the default playlist going and turns
 * Escape into the request to exit. PrepareStart resets the logo's animation state, which
 * AnimateLogo then advances from the time it is given. Update and Render share no state of their
 * own here.
 */
#include "screens.startscreen.h"

#include <algorithm>

#include "platform/platform.font.h"
#include "platform/platform.gfx.h"
#include "quorm/base.framework.app.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.interpolation.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TStartScreen)

namespace {

constexpr int kEscape = 27;
constexpr const char* kVersion = "v0.1.0";
constexpr const char* kCredit = "an office full of people making things";

}  // namespace

TScreenPtr TStartScreen::Init(const std::string& screenName) {
  TScreen::Init(screenName);
  stateName = TLowerString::Create(screenName);
  return SelfAs<TScreen>();
}

int TStartScreen::PrepareStart() {
  // Zero marks the animation as not begun; the next AnimateLogo call puts its own time there.
  logoAnimStart = 0;
  logoAnimTime = 1500;
  logoScale = 0.0f;
  return TScreen::PrepareStart();
}

int TStartScreen::Update() {
  const auto sound = GetSoundManager();
  // Entered only while nothing plays, so a track that is already running keeps its volumes.
  if (!sound->IsPlaying()) {
    sound->defaultMusicVolume = 0.3f;
    sound->musicVolume = 0.3f;
    sound->nextMusicVolume = 0.3f;
    // Muted music makes this a no-op, repeated on every update.
    sound->PlayMusicPlaylist("default");
  }
  // Held, not hit: the framework's own Escape test only sees hits.
  if (KEYMANAGER->isDown(kEscape)) {
    TApp::GetInstance()->exitApp = 1;
  }
  return 0;
}

// Returns the scale and hands the opacity back through alpha. Both are worked out from the time
// since the first call after PrepareStart, so skipped frames do not slow the animation.
float TStartScreen::AnimateLogo(int32_t now, float& alpha) {
  if (logoAnimStart == 0) {
    logoAnimStart = now;
  }
  const int32_t elapsed = now - logoAnimStart;
  // Capped, so the scale rests at its end value once the time is up.
  const int32_t e = std::min(logoAnimTime, elapsed);
  logoScale = static_cast<float>(TInterpolation::BackOut(0, 1, e, logoAnimTime, -1) *
                                 TInterpolation::BounceOut(0, 1, e, logoAnimTime));
  // The opacity takes half the time: with 1500, an elapsed 900 gives e = 900 but e2 = 750, so the
  // fade is over while the scale still moves.
  const double halfTime = 0.5 * logoAnimTime;
  const double e2 = std::min(halfTime, static_cast<double>(elapsed));
  alpha = static_cast<float>(TInterpolation::RegularOut(0, 1, e2, halfTime));
  return logoScale;
}

int TStartScreen::Render() {
  const auto graphics = GetGraphicsManager();
  const int width = graphics->GetWidth();
  const int height = graphics->GetHeight();
  Cls();
  SetColor(10, 30, 0);
  DrawRect(0, 0, static_cast<float>(width), static_cast<float>(height));
  SetColor(255, 255, 255);

  // The version line: first its shadow, which carries the credit, then the version itself.
  SetAlpha(0.4f);
  SetColor(50, 40, 0);
  // One pixel right of and below the version drawn later, which must come second to lie on top.
  DrawText(kVersion, 21, static_cast<float>(height - 39));
  SetColor(50, 100, 20);
  const auto font = GetImageFont();
  // The credit starts one space after the version; without a font the width is 0 and it starts at
  // x 21.
  const float versionWidth = font ? font->TextWidth(std::string(kVersion) + " ") : 0.0f;
  DrawText(kCredit, 21 + versionWidth, static_cast<float>(height - 39));
  SetAlpha(0.8f);
  SetColor(190, 150, 0);
  DrawText(kVersion, 20, static_cast<float>(height - 40));
  SetColor(255, 255, 255);
  SetAlpha(1.0f);

  RenderInterface();
  return 0;
}

int TStartScreen::RenderInterface() {
  return 0;
}

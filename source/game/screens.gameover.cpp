/*
 * Shows the ended game as a still picture and waits for Escape. Render draws in layers from back
 * to front: background, office, dark veil, animated picture, text and cursor. Update only handles
 * the exit key and keeps music playing. The animation has no step in Update: AnimateGameOver works
 * it out from the clock on each drawn frame, starting from the values PrepareStart sets.
 */
#include "game/screens.gameover.h"

#include <algorithm>
#include <utility>

#include "game/game.assets.h"
#include "game/game.game.h"
#include "platform/platform.gfx.h"
#include "quorm/base.framework.app.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.interpolation.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TScreenGameOver)

namespace {

constexpr int kEscape = 27;

// Set only by tests; empty, Escape goes through the screen's endWithoutSaving.
std::function<void()> gEndProcess;

}  // namespace

void TScreenGameOver::SetEndProcess(std::function<void()> endProcess) {
  gEndProcess = std::move(endProcess);
}

int TScreenGameOver::PrepareStart() {
  // Zero marks the animation as not begun. The clock is not read here, so time that passes before
  // the first drawn frame does not shorten the animation.
  gameOverAnimStart = 0;
  gameOverAnimTime = 1500;
  gameOverScale = 0.0f;
  return TScreen::PrepareStart();
}

int TScreenGameOver::Update() {
  if (KEYMANAGER->isHit(kEscape)) {
    KEYMANAGER->resetKey(kEscape);
    KEYMANAGER->blockKey(kEscape, 150);
    // Not std::exit: the objects that hold listeners, widgets and pictures must go through the
    // application's end, before static destruction takes the managers they call.
    if (gEndProcess) {
      gEndProcess();
    } else if (endWithoutSaving) {
      endWithoutSaving();
    } else {
      TApp::GetInstance()->exitApp = 1;
    }
    // Leaves before the music check, so no playlist is started once the end has been asked for.
    return 0;
  }
  const auto sound = GetSoundManager();
  if (!sound->IsPlaying()) {
    sound->defaultMusicVolume = 0.3f;
    sound->musicVolume = 0.3f;
    sound->nextMusicVolume = 0.3f;
    sound->PlayMusicPlaylist("default");
  }
  return 0;
}

float TScreenGameOver::AnimateGameOver(int64_t now, float& alpha) {
  if (gameOverAnimStart == 0) {
    gameOverAnimStart = now;
  }
  const int64_t elapsed = now - gameOverAnimStart;
  // Scale and fade have separate caps. With 1500 ms, an elapsed 2000 gives e = 1500 and e2 = 750:
  // the fade stops changing halfway, the scale at the full time, and later frames repeat both end
  // values.
  const int64_t e = std::min<int64_t>(gameOverAnimTime, elapsed);
  gameOverScale = static_cast<float>(
      TInterpolation::ElasticOut(0, 1, static_cast<double>(e), gameOverAnimTime, 0, 0) *
      TInterpolation::BounceOut(0, 1, static_cast<double>(e), gameOverAnimTime));
  const double halfTime = 0.5 * gameOverAnimTime;
  const double e2 = std::min(halfTime, static_cast<double>(elapsed));
  alpha = static_cast<float>(TInterpolation::RegularOut(0, 1, e2, halfTime));
  return gameOverScale;
}

int TScreenGameOver::Render() {
  const auto graphics = GetGraphicsManager();
  const int width = graphics->GetWidth();
  const int height = graphics->GetHeight();
  // Whole pixels: the halves are integer divisions.
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  const auto assets = GetAssets();
  Cls();
  if (assets->bg) {
    assets->bg->Draw(0, 0, -1, nullptr, 1.0f);
  }
  // The office in its last state: this screen never updates the game.
  GetGameBase()->Render();

  SetAlpha(0.6f);
  SetColor(0, 0, 0);
  DrawRect(0, 0, static_cast<float>(width), static_cast<float>(height));
  // Colour and alpha are drawing state that outlives the rectangle; left as they were, they would
  // darken the picture and texts.
  SetColor(255, 255, 255);
  SetAlpha(1.0f);

  if (assets->gameover) {
    float alpha = 1.0f;
    AnimateGameOver(static_cast<int64_t>(static_cast<int32_t>(Time::GetTimeGone())), alpha);
    const float oldAlpha = GetAlpha();
    SetAlpha(alpha);
    assets->gameover->Draw(static_cast<float>(halfWidth), 380, -1, ALIGN_CENTER_CENTER,
                           gameOverScale);
    SetAlpha(oldAlpha);
  }

  // Half of the 600-wide text block, which centres it: at a width of 800 it spans 100 to 700.
  const auto x = static_cast<float>(halfWidth - 300);
  GetBitmapFont("score", 40)
      ->drawBlock("Hit ESCAPE to exit the game", x, static_cast<float>(halfHeight + 150), 600, 100,
                  ALIGN_CENTER_CENTER, nullptr, TBitmapFont::STYLE_NONE, true, 1.0f, true, false,
                  -1);
  GetBitmapFont("score", 32)
      ->drawBlock("(sorry, gamestate reset is TODO)", x, static_cast<float>(halfHeight + 200), 600,
                  100, ALIGN_CENTER_CENTER, nullptr, TBitmapFont::STYLE_NONE, true, 1.0f, true,
                  false, -1);

  RenderInterface();
  return 0;
}

int TScreenGameOver::RenderInterface() {
  DrawMenuMouseCursor();
  return 0;
}

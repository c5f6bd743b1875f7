/*
 * Draws a black page with two centred lines of text and waits for Escape, which ends the process
 * through a callback held in this file. Update handles the key first and otherwise keeps the
 * default playlist going. The animation state is reset in PrepareStart and advanced by the time
 * values passed to AnimateGameOver.
 */
#include "screens.gameover.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/platform.font.h"
#include "platform/platform.gfx.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.interpolation.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TScreenGameOver)

namespace {

constexpr int kEscape = 27;

void EndProcessNow() {
  std::exit(0);
}

// Shared by all instances of the screen and replaced through SetEndProcess.
std::function<void()> gEndProcess = EndProcessNow;

// One line centred in a 600 x 100 box around (x + 300, y + 50).
void DrawCentredLine(const std::string& text, float x, float y) {
  // Without a font both measures are 0, so the text starts at the centre of its box.
  const auto font = GetImageFont();
  const float width = font ? font->TextWidth(text) : 0.0f;
  const float height = font ? static_cast<float>(font->Height()) : 0.0f;
  DrawText(text, x + (600 - width) / 2, y + (100 - height) / 2);
}

}  // namespace

void TScreenGameOver::SetEndProcess(std::function<void()> endProcess) {
  // An empty function brings the real exit back, so the callback can be called without a test.
  gEndProcess = endProcess ? std::move(endProcess) : EndProcessNow;
}

int TScreenGameOver::PrepareStart() {
  gameOverAnimStart = 0;
  gameOverAnimTime = 1500;
  gameOverScale = 0.0f;
  return TScreen::PrepareStart();
}

int TScreenGameOver::Update() {
  if (KEYMANAGER->isHit(kEscape)) {
    // The key is dealt with before the callback, because std::exit does not return; a replacement
    // that returns finds the hit already consumed.
    KEYMANAGER->resetKey(kEscape);
    KEYMANAGER->blockKey(kEscape, 150);
    gEndProcess();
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
  // Zero means not started: the first call after PrepareStart takes its own time as the start and
  // gets an elapsed time of 0.
  if (gameOverAnimStart == 0) {
    gameOverAnimStart = now;
  }
  const int64_t elapsed = now - gameOverAnimStart;
  const int64_t e = std::min<int64_t>(gameOverAnimTime, elapsed);
  gameOverScale = static_cast<float>(
      TInterpolation::ElasticOut(0, 1, static_cast<double>(e), gameOverAnimTime, 0, 0) *
      TInterpolation::BounceOut(0, 1, static_cast<double>(e), gameOverAnimTime));
  // The fade takes half the animation time: with 1500 it is complete at 750, while the scale moves
  // on until 1500.
  const double halfTime = 0.5 * gameOverAnimTime;
  const double e2 = std::min(halfTime, static_cast<double>(elapsed));
  alpha = static_cast<float>(TInterpolation::RegularOut(0, 1, e2, halfTime));
  return gameOverScale;
}

int TScreenGameOver::Render() {
  const auto graphics = GetGraphicsManager();
  const int width = graphics->GetWidth();
  const int height = graphics->GetHeight();
  Cls();

  SetAlpha(0.6f);
  SetColor(0, 0, 0);
  DrawRect(0, 0, static_cast<float>(width), static_cast<float>(height));
  SetColor(255, 255, 255);
  SetAlpha(1.0f);

  // Centres the 600 wide box: a width of 800 gives x = 100 and a text centre at 400.
  const float x = static_cast<float>(width / 2 - 300);
  DrawCentredLine("Hit ESCAPE to exit the game", x, static_cast<float>(height / 2 + 150));
  DrawCentredLine("(sorry, gamestate reset is TODO)", x, static_cast<float>(height / 2 + 200));

  RenderInterface();
  return 0;
}

int TScreenGameOver::RenderInterface() {
  return 0;
}

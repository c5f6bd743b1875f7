/*
 * Keeps the rest of the program reachable while there is nothing to play: each update turns one of
 * two keys into a change to the screen registered as "gameover", and each render repaints the
 * whole picture from scratch.
 */
#include "screens.ingame.standin.h"

#include "platform/platform.gfx.h"
#include "platform/platform.input.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"

QUORM_REGISTER_CLASS(TScreenInGameStandIn)

int TScreenInGameStandIn::Update() {
  // Escape goes first: when both keys are hit in the same update, Space is not looked at.
  if (KEYMANAGER->isHit(KEY_ESCAPE)) {
    // Consumed here, so the application does not take it as the exit request.
    KEYMANAGER->resetKey(KEY_ESCAPE);
    FadeToScreen(GetScreenManager().Get("gameover"), 0.2f, 1);
  } else if (KeyHit(KEY_SPACE) > 0) {
    // With no screen under that name, Space has no effect.
    if (const auto gameOver = GetScreenManager().Get("gameover")) {
      gameOver->PrepareStart();
    }
  }
  return 0;
}

int TScreenInGameStandIn::Render() {
  const auto graphics = GetGraphicsManager();
  Cls();
  SetColor(40, 40, 50);
  DrawRect(0, 0, static_cast<float>(graphics->GetWidth()),
           static_cast<float>(graphics->GetHeight()));
  SetColor(255, 255, 255);
  DrawText("The in-game screen is not built yet. Escape or Space: game over.", 40, 40);
  return 0;
}

#pragma once
// The screen that ends a game: the frozen office under a dark veil, the animated game-over
// picture and two lines of text. Escape ends the process at once, without the application's
// shutdown, so the settings are not written on this path. Registered by the application as
// "gameover" and kept until the program ends.

#include <cstdint>
#include <functional>

#include "quorm/base.framework.screen.h"

class TScreenGameOver : public TScreen {
  QUORM_CLASS(TScreenGameOver, TScreen)

 public:
  int64_t gameOverAnimStart = 0;  // millisecond clock at the first picture frame; 0 = not begun
  int32_t gameOverAnimTime = 1500;
  float gameOverScale = 0.0f;

  // The application's end without writing the settings, given by the application that registers
  // the screen. Without one, Escape only ends the loop.
  std::function<void()> endWithoutSaving;

  // Replaces how Escape ends the program, for every game-over screen; an empty function restores
  // endWithoutSaving (for tests).
  static void SetEndProcess(std::function<void()> endProcess);

  // Restarts the picture animation on every entry.
  int PrepareStart() override;
  int Render() override;
  int Update() override;
  int ExtraRender() override { return 0; }
  // Scale and alpha of the picture at the clock value `now` (starts the animation when not begun).
  virtual float AnimateGameOver(int64_t now, float& alpha);
  // The mouse cursor.
  virtual int RenderInterface();
};

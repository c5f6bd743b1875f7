#pragma once
// STAND-IN for the in-game screen, registered as "game" until the real one exists: a plain dark
// picture with one line saying so. Escape fades to the game-over screen and Space switches there
// at once, as in the game, so the rest of the program can be reached.

#include "quorm/base.framework.screen.h"

class TScreenInGameStandIn : public TScreen {
  QUORM_CLASS(TScreenInGameStandIn, TScreen)

 public:
  int Render() override;
  int Update() override;
};

/*
 * Gives TGame::Initialize an empty body, so calling it does nothing.
 */
#include "game/game.game.h"
#include "game/game.personunit.h"

void TGame::Initialize() {}

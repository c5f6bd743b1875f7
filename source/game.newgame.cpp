#include "game.game.h"

int TGame::Initialize() { return 0; }

#include "game/game.f.h"

#include "game/game.e.h"

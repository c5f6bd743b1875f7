#include "game/game.c.h"

#include "game/game.a.h"

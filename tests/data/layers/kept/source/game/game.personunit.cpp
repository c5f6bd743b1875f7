#include "game/game.personunit.h"

#include "game/game.game.h"

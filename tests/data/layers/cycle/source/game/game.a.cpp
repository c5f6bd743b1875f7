#include "game/game.a.h"

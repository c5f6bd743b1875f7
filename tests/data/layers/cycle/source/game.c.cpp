#include "game.c.h"

#include "game.a.h"

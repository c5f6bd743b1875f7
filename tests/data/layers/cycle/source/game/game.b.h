#pragma once
#include "game/game.c.h"

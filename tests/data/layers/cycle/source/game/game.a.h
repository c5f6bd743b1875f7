#pragma once
#include "game/game.b.h"

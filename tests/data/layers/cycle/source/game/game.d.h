#pragma once
#include "game/game.a.h"

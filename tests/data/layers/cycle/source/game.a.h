#pragma once
#include "game.b.h"

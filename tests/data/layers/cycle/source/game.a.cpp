#include "game.a.h"

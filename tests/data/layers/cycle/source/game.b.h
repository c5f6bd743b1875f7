#pragma once
#include "game.c.h"

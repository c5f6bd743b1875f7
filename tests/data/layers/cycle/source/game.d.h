#pragma once
#include "game.a.h"

// Defines a member of TE without a header of its own.
#include "game/game.e.h"
#include "game/game.f.h"

void TE::Start() {}

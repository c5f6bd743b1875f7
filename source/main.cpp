#include <cstdio>
#include <exception>

#include "platform/platform.system.h"
#include "game.init.h"

int main() {
  try {
    InitVornixGame();
    Print("Vornix v0.11: the framework is being built; the game itself is not playable yet.");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

#include <cstdio>
#include <exception>

#include "platform/platform.system.h"
#include "quorm/base.framework.init.h"

int main() {
  try {
    InitQuormFramework();
    Print("Vornix v0.11: the framework is being built; the game itself is not playable yet.");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

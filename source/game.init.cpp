#include "game.init.h"

#include "quorm/base.framework.init.h"

void InitVornixGame() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  InitQuormFramework();
}

#include "game.init.h"

#include "game.app.h"
#include "quorm/base.framework.init.h"

void InitVornixGame() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // The framework's singletons, loaders and providers come first; the game's globals
  // (GameConfig, the clocks) are ready without set-up.
  InitQuormFramework();
  // The class-wide values the game's units share.
  InitGameAppValues();
}

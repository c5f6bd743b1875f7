#include "game/game.init.h"

#include "game/common.misc.datasheet.h"
#include "game/game.assets.h"
#include "game/game.game.h"
#include "game/game.person.h"
#include "game/screens.ingame.h"
#include "quorm/base.framework.init.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.util.registry.spriteloader.h"

void InitVornixGame() {
  // Persons find their avatars among the registry's sprites (the resource files name them); set
  // on every call, as tests replace it.
  TPerson::spriteLookup = [](const std::string& name) -> TObjectPtr {
    return GetSpriteFromRegistry(name);
  };
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // The framework's singletons, loaders and providers come first; the game's globals
  // (GameConfig, the clocks) are ready without set-up.
  InitQuormFramework();
}

void ReleaseVornixGame() {
  if (const auto inGame =
          std::dynamic_pointer_cast<TScreenInGame>(GetScreenManager().Get("game"))) {
    inGame->RemoveWidgets();
  }
  TScreenInGame::ReleaseShared();
  TGame::Release();
  TDatasheetSkin::Release();
  TAssets::Release();
  ReleaseQuormFramework();
}

#include "quorm/base.framework.init.h"

#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.tooltip.base.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.persongenerator.h"
#include "quorm/base.util.registry.bitmapfontloader.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imageloader.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"

void InitQuormFramework() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  // Everything after this may log.
  InitLogger();
  // Built-in resource loaders; the graphics loaders register after these.
  InitRegistryLoaders();
  // The sprite loader takes "image" over from the image loader, so it must come second.
  InitRegistryImageLoader();
  InitRegistrySpriteLoader();
  // Fonts come after the sprite loaders.
  InitRegistryBitmapFontLoader();
  // Needs nothing but the random source, which is ready without set-up.
  InitPersonGenerator();
  // The GUI core: the tooltips' shared offset, then GUIManager.
  InitGUI();
}

void ReleaseQuormFramework() {
  TScreenManager::Release();
  ResetGUIManager();
  ResetTooltips();
  TBitmapFontManager::ResetInstance();
  TRegistry::ResetInstance();
  EventManager->unregisterAllListeners();
  ResetEventManager();
}

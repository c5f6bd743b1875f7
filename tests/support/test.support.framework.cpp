#include "support/test.support.framework.h"

#include "quorm/base.framework.app.h"
#include "quorm/base.framework.entity.h"
#include "quorm/base.framework.layer.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.label.h"
#include "quorm/base.gfx.gui.tooltip.h"
#include "quorm/base.gfx.renderconfig.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.gfx.tooltip.base.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.sfx.soundsource.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.time.h"
#include "support/test.support.h"

namespace {

void ResetLogger() {
  AppLog.reset();
  TLogFile::logs.clear();
  TLogger::logMode = LOG_ALL;
  TLogger::printMode = LOG_ALL;
  TLogger::lastLoggedMode = 0;
  TLogger::lastLoggedFunction.clear();
  TLogger::lastPrintMode = 0;
  TLogger::lastPrintFunction.clear();
}

}  // namespace

void ResetFramework() {
  // Owners first: the application, its screens and layers hold widgets, entities and sprites
  // whose ends still reach the managers below.
  TApp::ResetForTests();
  TScreenManager::ResetForTests();
  TLayerManager::ResetForTests();
  TDeltaTimer::ResetForTests();
  // Closes a window the graphics manager opened.
  ResetGraphicsManagerForTests();
  ResetEventManager();
  ResetRegistryLoaders();
  TRegistry::ResetInstance();
  // Sprites and their packs hold each other until the program ends; a test lets them go, with
  // what their pictures hold of the file budget, so that the next starts within it.
  ReleaseSpritePackCycles();
  TBitmapFontManager::ResetInstance();
  TBitmapFont::SetRenderTarget(nullptr);
  TLocalization::ResetForTests();
  ResetGUIManagerForTests();
  ResetTooltips();
  TGUITooltipBase::_defaultOffset = nullptr;
  TGUIButton::ResetTypeDefaultsForTests();
  TGUILabel::ResetTypeDefaultsForTests();
  ResetKeyManagersForTests();
  ResetMouseManagerForTests();
  TSoundManager::ResetForTests();
  TSoundSourcePosition::ResetIDsForTests();
  TEntityBase::LastID = 0;
  TEntity::globalWorldSpeedFactor = 1.0f;
  TEntity::globalWorldSpeedFactorMod = 1.0f;
  TRenderConfig::list.clear();
  TColor::list.clear();
  ResetLogger();
  // Last, once nothing that ends above reads the clock any more: the application's time starts
  // at the clock's present reading.
  Time::ResetForTests();
  ResetMersenneTwister();
  ResetPlatform();
}

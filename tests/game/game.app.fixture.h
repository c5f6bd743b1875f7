#pragma once
// A fresh framework and game state around each application test: every singleton the
// application touches is reset before and after, the audio engine never starts, and the console
// is captured. The working folder is a temporary one that reaches the game's assets and resource
// files through links, so the settings file written there stays out of the repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/common.misc.datasheet.h"
#include "game/game.app.h"
#include "game/game.assets.h"
#include "game/game.game.h"
#include "game/game.gameconfig.h"
#include "game/game.init.h"
#include "game/screens.gameover.h"
#include "platform/platform.audio.h"
#include "platform/platform.input.h"
#include "platform/platform.system.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.registry.bitmapfontloader.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imageloader.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

class MyAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVornixGame();
    InitGameAppValues();
    Reset();
    namespace fs = std::filesystem;
    const fs::path root = TestDataPath("").parent_path().parent_path().parent_path();
    LinkOrCopy(root / "assets", "assets");
    fs::create_directory("config");
    for (const char* file : {"gui.xml", "hud.xml"}) {
      LinkOrCopy(root / "config" / file, fs::path("config") / file);
    }
  }
  void TearDown() override { ResetGameAndFramework(); }

  // The state the program's start-up leaves, made afresh: both random sources start over, as in
  // a new process, so a game laid out here is the game the program lays out, whichever tests ran
  // before. Also between the cases of one test.
  static void Reset() {
    ResetGameAndFramework();
    InitLogger();
    InitRegistryLoaders();
    InitRegistryImageLoader();
    InitRegistrySpriteLoader();
    InitRegistryBitmapFontLoader();
    InitGUI();
    SetAudioEngineProbe([](const std::string&) { return false; });
  }
  // The game's state, then the framework's.
  static void ResetGameAndFramework() {
    TAssets::ResetForTests();
    // The skin keeps the fonts of the application it was made for.
    TDatasheetSkin::Release();
    TGame::ResetForTests();
    TScreenGameOver::SetEndProcess(nullptr);
    GameConfig.screenWidth = 0;
    GameConfig.screenHeight = 0;
    GameConfig.fullscreen = 0;
    GameConfig.renderer = 0;
    ResetFramework();
  }

  bool Logged(const std::string& text) const {
    for (const std::string& line : console.Lines()) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

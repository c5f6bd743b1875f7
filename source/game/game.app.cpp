#include "game/game.app.h"

#include <new>
#include <stdexcept>
#include <string>

#include "game/game.assets.h"
#include "game/game.gameconfig.h"
#include "game/game.gameconstants.h"
#include "game/game.init.h"
#include "game/screens.gameover.h"
#include "game/screens.ingame.h"
#include "game/screens.startscreen.h"
#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.gfx.h"
#include "platform/platform.input.h"
#include "platform/platform.ownfiles.h"
#include "platform/platform.pixmap.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TMyApp)

TLowerStringPtr TMyApp::systemState;

namespace {

// Wider or higher than any display (16K screens are 15360 wide).
constexpr int kMaxWindowSide = 16384;
constexpr const char* kSettingsFile = "config/settings.xml";
constexpr const char* kIconFile = "assets/gfx/icon.png";

struct TRendererSwitch {
  const char* name;
  int renderer;
  const char* label;
  bool windowsOnly;
};

// The Linux build opens OpenGL whatever the id; the switch is still logged and kept. The Windows
// build also knows the DirectX switches and opens the chosen renderer.
constexpr TRendererSwitch kRendererSwitches[] = {
    {"-directx7", RENDERER_DIRECTX7, "DirectX 7", true},
    {"-directx", RENDERER_DIRECTX7, "DirectX 7", true},
    {"-directx9", RENDERER_DIRECTX9, "DirectX 9", true},
    {"-directx11", RENDERER_DIRECTX11, "DirectX 11", true},
    {"-opengl", RENDERER_OPENGL, "OpenGL", false},
    {"-bufferedopengl", RENDERER_BUFFEREDOPENGL, "Buffered OpenGL", false},
};

// Where the game's folder cannot be written to, the settings are kept in the user's folder; until
// a copy lies there, the ones shipped with the game apply.
std::string SettingsFileToWrite() {
  return OwnFilesFolder().empty() ? kSettingsFile : OwnFilePath("settings.xml");
}

std::string SettingsFileToRead() {
  const std::string own = SettingsFileToWrite();
  return FileType(own) != FILETYPE_NONE ? own : kSettingsFile;
}

}  // namespace

void InitGameAppValues() {
  TMyApp::systemState = TLowerString::Create("SYSTEM");
}

int TMyApp::__UpdateInput() {
  KEYMANAGER->Update();
  MOUSEMANAGER->Update();
  return 0;
}

int TMyApp::ApplyAppArguments() {
  for (const std::string& argument : AppArgs()) {
    if (argument.empty() || argument[0] != '-') {
      continue;
    }
    const std::string lowered = LowerCase(argument);
    for (const TRendererSwitch& rendererSwitch : kRendererSwitches) {
      if (lowered == rendererSwitch.name && (!rendererSwitch.windowsOnly || WindowsBuild())) {
        TLogger::Log("TApp.ApplyAppArguments()",
                     std::string("Manual Override of renderer: ") + rendererSwitch.label, LOG_LOAD,
                     false);
        GetGraphicsManager()->SetRenderer(rendererSwitch.renderer);
        GameConfig.renderer = rendererSwitch.renderer;
        break;
      }
    }
  }
  return 0;
}

int TMyApp::Prepare() {
  ApplyAppArguments();
  const auto sound = GetSoundManager();
  sound->MuteMusic(true);
  sound->MuteSfx(true);
  GameConfig.LoadFromFile(SettingsFileToRead());

  const auto graphics = GetGraphicsManager();
  graphics->SetDesignedResolution(kDesignedWidth, kDesignedHeight);
  // Before the window opens, so that it never shows the system's default icon (a missing file
  // leaves that one; the asset loading reports missing files).
  SetWindowIcon(LoadPixmap(kIconFile));
  if (GameConfig.fullscreen != 0) {
    graphics->SetFullscreen(1, true);
  }
  resolutionX = GameConfig.screenWidth > 0 ? GameConfig.screenWidth : kDesignedWidth;
  resolutionY = GameConfig.screenHeight > 0 ? GameConfig.screenHeight : kDesignedHeight;
  // A size the machine cannot open (a hand-edited settings file) must not end every start: the
  // designed size in a window is tried once, and the stored settings stay as they were read.
  // Sides beyond any display are not even tried, as some drivers would reserve gigabytes for them.
  const auto useDesignedWindow = [&] {
    TLogger::Log("TMyApp.Prepare",
                 "The window of " + std::to_string(resolutionX) + " x " +
                     std::to_string(resolutionY) +
                     (graphics->GetFullscreen() ? " (full screen)" : "") +
                     " could not be opened, a window of " + std::to_string(kDesignedWidth) + " x " +
                     std::to_string(kDesignedHeight) + " is used.",
                 LOG_WRN);
    graphics->SetFullscreen(0, false);
    resolutionX = kDesignedWidth;
    resolutionY = kDesignedHeight;
  };
  if (resolutionX > kMaxWindowSide || resolutionY > kMaxWindowSide) {
    useDesignedWindow();
  }
  try {
    TGraphicalApp::Prepare();
  } catch (const std::runtime_error&) {
    if (!graphics->GetFullscreen() && resolutionX == kDesignedWidth &&
        resolutionY == kDesignedHeight) {
      throw;
    }
    useDesignedWindow();
    TGraphicalApp::Prepare();
  }
  // The window is open now: its handle is taken once and the window centred on its display's
  // usable area (the opening placed it by the same rule; the Windows build checks it with the
  // native frame, elsewhere there is no handle and nothing moves).
  static const int windowHandle = ActiveWindowHandle();
  vxCentreWindowHandle(windowHandle);

  GetDeltaTimer().Init(30, -1, 60);
  // Needs the open window: pictures and fonts are made for it.
  GetAssets();
  autoCls = 0;

  TScreenManager& screens = GetScreenManager();
  const auto inGame = std::make_shared<TScreenInGame>();
  inGame->Init("game");
  screens.Set(inGame, "game");
  const auto gameOver = std::make_shared<TScreenGameOver>();
  gameOver->Init("gameover");
  gameOver->endWithoutSaving = [] {
    if (auto* app = dynamic_cast<TMyApp*>(TApp::GetInstance())) {
      app->EndWithoutSaving();
    }
  };
  screens.Set(gameOver, "gameover");
  const auto start = std::make_shared<TStartScreen>();
  start->Init("startscreen");
  screens.Set(start, "startscreen");
  const auto startScreen = screens.Get("startscreen");
  screens.SetCurrent(startScreen);
  screens.SetExit(startScreen);
  inGame->backScreenName = "startscreen";

  const auto fonts = GetBitmapFontManager();
  GUIManager->SetDefaultFont(fonts->Get("Default", 12, -1));
  // The button type font is class-wide; any button sets it.
  std::make_shared<TGUIButton>()->SetTypeFont(fonts->Get("Default", 12, 1));
  return 0;
}

int TMyApp::Update() {
  GUIManager->StartUpdates();
  GetSoundManager()->Update();
  GUIManager->Update(systemState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  TGraphicalApp::Update();
  GUIManager->EndUpdates();
  return 0;
}

int TMyApp::Render() {
  TGraphicalApp::Render();
  // After the flip: the grab reads the frame just shown.
  if (KeyHit(KEY_F12) > 0) {
    SaveScreenshot();
  }
  return 0;
}

int TMyApp::RenderHUD() {
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  GUIManager->Draw(systemState, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  return 0;
}

int TMyApp::ShutDown() {
  if (!_keepSettingsFile) {
    GameConfig.SaveToFile(SettingsFileToWrite());
  }
  ReleaseVornixGame();
  return 0;
}

void TMyApp::EndWithoutSaving() {
  _keepSettingsFile = true;
  exitApp = 1;
}

int TMyApp::vxCentreWindowHandle(int handle) {
  CentreWindowOnDesktop(handle);
  return 0;
}

std::string NextScreenshotFileName() {
  std::string fileName = OwnFilePath("screenshot_001.png");
  for (int number = 1; FileType(fileName) != 0;) {
    ++number;
    std::string digits = std::to_string(number);
    if (digits.size() < 3) {
      digits.insert(0, 3 - digits.size(), '0');
    }
    fileName = OwnFilePath("screenshot_" + digits + ".png");
  }
  return fileName;
}

int TMyApp::SaveScreenshot() {
  const std::string fileName = NextScreenshotFileName();
  const auto graphics = GetGraphicsManager();
  bool saved = false;
  // The picture and its file take tens of megabytes at once: where the machine has too little
  // memory left for them, the screenshot fails and the game goes on.
  try {
    if (const TPixmapPtr grabbed =
            VirtualGrabPixmap(0, 0, graphics->GetWidth(), graphics->GetHeight())) {
      if (const TPixmapPtr rgb = grabbed->Convert(PF_RGB888)) {
        saved = SavePixmapPNG(*rgb, fileName, 5);
      }
    }
  } catch (const std::bad_alloc&) {
    TLogger::Log("App.SaveScreenshot", "Too little memory for the screenshot.", LOG_WRN, false);
  }
  // Only a picture that lies whole under its name is reported as saved.
  if (saved) {
    TLogger::Log("App.SaveScreenshot", "Screenshot saved as \"" + ShownPath(fileName) + "\"",
                 LOG_INFO, false);
  } else {
    TLogger::Log("App.SaveScreenshot",
                 "Screenshot could not be saved as \"" + ShownPath(fileName) +
                     "\" (the folder cannot be written to, the disk is full or the file size "
                     "limit is reached); no file was left.",
                 LOG_ERR, false);
  }
  return 0;
}

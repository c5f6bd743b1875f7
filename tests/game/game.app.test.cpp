// The application object without a window: command-line switches, what Prepare takes from the
// settings, what ShutDown writes, and the screenshot file names.

#include "game/game.app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.app.fixture.h"
#include "platform/platform.build.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.data.xmlstorage.h"

namespace fs = std::filesystem;

namespace {

// Each case needs at least two arguments, because the test prints args[1] as the label of a failed
// check. A null `logged` demands an empty console; it does not skip the check.
struct TSwitchCase {
  std::vector<std::string> args;
  int renderer;  // expected in both the graphics manager and GameConfig; 5 = untouched
  const char* logged;
};

TEST_F(MyAppTest, RendererSwitchesAreAppliedInOrderAndOthersIgnored) {
  // The second case applies -opengl first and -bufferedopengl after it, so the last known switch
  // wins. The third holds near misses, such as a doubled dash, a leading letter, an empty argument
  // and no dash, which must change and log nothing.
  std::vector<TSwitchCase> cases = {
      {{"vornix", "-OpenGL"}, RENDERER_OPENGL, "Manual Override of renderer: OpenGL"},
      {{"vornix", "-opengl", "-bufferedopengl"},
       RENDERER_BUFFEREDOPENGL,
       "Manual Override of renderer: Buffered OpenGL"},
      {{"vornix", "--opengl", "x-opengl", "-directx12", "", "opengl"}, 5, nullptr},
  };
  if (WindowsBuild()) {
    // Only the Windows build knows the DirectX switches.
    cases.insert(
        cases.end(),
        {
            {{"vornix", "-directx"}, RENDERER_DIRECTX7, "Manual Override of renderer: DirectX 7"},
            {{"vornix", "-DirectX7"}, RENDERER_DIRECTX7, "Manual Override of renderer: DirectX 7"},
            {{"vornix", "-directx9"}, RENDERER_DIRECTX9, "Manual Override of renderer: DirectX 9"},
            {{"vornix", "-directx11", "-opengl", "-directx11"},
             RENDERER_DIRECTX11,
             "Manual Override of renderer: DirectX 11"},
        });
  } else {
    // On other systems the DirectX switches count as unknown, so the renderer stays 5 and the
    // console stays empty.
    cases.push_back({{"vornix", "-directx9", "-directx", "-directx7", "-directx11"}, 5, nullptr});
  }
  for (const TSwitchCase& c : cases) {
    console.Clear();
    // The graphics manager and GameConfig outlive the TMyApp of each pass. Without this reset a
    // renderer left by the preceding case could pass for the result of this one.
    GetGraphicsManager()->SetRenderer(5);
    GameConfig.renderer = 5;
    SetAppArgs(c.args);
    TMyApp app;
    app.ApplyAppArguments();
    EXPECT_EQ(GetGraphicsManager()->GetRenderer(), c.renderer) << c.args[1];
    EXPECT_EQ(GameConfig.renderer, c.renderer) << c.args[1];
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.logged;
    } else {
      EXPECT_TRUE(console.Lines().empty());
    }
  }
}

struct TSettingsCase {
  const char* file;  // null: no settings file
  int width, height, fullscreen;
};

TEST_F(MyAppTest, PrepareOpensTheWindowFromTheSettingsAndRegistersTheScreens) {
  // A missing or negative size falls back by itself: a width of -5 becomes 1920 while the 540
  // beside it is kept. Text that is not XML behaves like no file at all.
  const TSettingsCase cases[] = {
      {nullptr, 1920, 1080, 0},
      {"<data><screen_width value=\"960\"/></data>", 960, 1080, 0},
      {"<data><screen_width value=\"-5\"/><screen_height value=\"540\"/></data>", 1920, 540, 0},
      {"<data><fullscreen value=\"1\"/><renderer value=\"2\"/></data>", 1920, 1080, 1},
      {"not xml", 1920, 1080, 0},
  };
  for (const TSettingsCase& c : cases) {
    Reset();
    fs::remove("config/settings.xml");
    if (c.file) {
      folder.Write("config/settings.xml", c.file);
    }
    SetAppArgs({"vornix", "-bufferedopengl"});
    // Declared before the app, so it is destroyed after it and is still there for whatever the app
    // does until its end.
    TRecordingGraphics recording;
    TMyApp app;
    app.Prepare();
    const std::string label = c.file ? c.file : "(no file)";
    EXPECT_EQ(GraphicsWidth(), c.width) << label;
    EXPECT_EQ(GraphicsHeight(), c.height) << label;
    EXPECT_EQ(GetGraphicsManager()->GetFullscreen(), c.fullscreen != 0) << label;
    // The switch went to the graphics manager only; the settings keep the file's renderer.
    EXPECT_EQ(GameConfig.renderer, c.fullscreen ? 2 : 0) << label;
  }

  // Reset runs at the start of a pass, not at its end, so these checks see the state that the last
  // case left behind.
  TScreenManager& screens = GetScreenManager();
  // Upper case here and "game" further down must find the same screen, as the lookup ignores case.
  ASSERT_TRUE(screens.Get("GAME"));
  ASSERT_TRUE(screens.Get("gameover"));
  ASSERT_TRUE(screens.Get("startscreen"));
  EXPECT_EQ(screens.GetCurrent(), screens.Get("startscreen"));
  EXPECT_EQ(screens.GetExit(), screens.Get("startscreen"));
  EXPECT_EQ(screens.Get("game")->backScreenName, "startscreen");
  EXPECT_FLOAT_EQ(GetDeltaTimer().GetDelta(), 1.0f / 30);
  EXPECT_EQ(GetDeltaTimer().HasLimitedFPS(), 0);
  EXPECT_TRUE(GetSoundManager()->HasMutedSfx());
}

TEST_F(MyAppTest, ShutDownWritesBackTheSettingsAsRead) {
  {
    TMyApp app;
    GameConfig.LoadFromFile("config/settings.xml");
    app.ShutDown();
    const auto written = TDataXmlStorage().Load("config/settings.xml");
    ASSERT_TRUE(written);
    // ShutDown must write all four keys even without Prepare. The default "missing" tells an
    // absent key from a stored 0.
    for (const char* key : {"screen_width", "screen_height", "fullscreen", "renderer"}) {
      EXPECT_EQ(written->GetString(key, "missing"), "0") << key;
    }
  }
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"960\"/><renderer value=\"4\"/></data>");
  // The switch contradicts the file on purpose: the 4 must come back, so an override for one run
  // never reaches the settings.
  SetAppArgs({"vornix", "-opengl"});
  TRecordingGraphics recording;
  TMyApp app;
  app.Prepare();
  app.ShutDown();
  const auto written = TDataXmlStorage().Load("config/settings.xml");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->GetInt("screen_width", -1), 960);
  // The file names no height, so 0 is written and not the 1080 that Prepare falls back to.
  EXPECT_EQ(written->GetInt("screen_height", -1), 0);
  EXPECT_EQ(written->GetInt("renderer", -1), 4);
}

TEST_F(MyAppTest, ScreenshotsTakeTheFirstFreeNumber) {
  EXPECT_EQ(NextScreenshotFileName(), "screenshot_001.png");
  folder.Write("screenshot_001.png", "x");
  fs::create_directory("screenshot_002.png");  // a folder of that name counts too
  folder.Write("screenshot_003.png", "x");
  EXPECT_EQ(NextScreenshotFileName(), "screenshot_004.png");
  for (int n = 4; n <= 999; ++n) {
    std::string digits = std::to_string(n);
    // Pads to three digits: 7 gets two zeros and becomes 007, 100 gets none. The min keeps the
    // unsigned subtraction from wrapping if a number had more than three digits.
    digits.insert(0, 3 - std::min<size_t>(3, digits.size()), '0');
    folder.Write("screenshot_" + digits + ".png", "");
  }
  EXPECT_EQ(NextScreenshotFileName(), "screenshot_1000.png");
}

}  // namespace

namespace {

// Event limits and copies find classes by name. Classes whose units nothing here calls into are
// still there: no unit of the program is left out of it.
TEST(ProgramClasses, EveryClassIsFindableByNameFromTheStart) {
  // The lower-case "tguiscrollersimple" is deliberate: the class lookup must not depend on case.
  for (const char* name : {"TGUITextBox", "tguiscrollersimple", "TGUISlider", "TGUISelectList",
                           "TSpriteEntity", "TLayerManager", "TMyApp", "TScreenGameOver"}) {
    EXPECT_NE(TClassRegistry::FindClass(name), nullptr) << name;
  }
}

}  // namespace

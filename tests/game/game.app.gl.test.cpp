// The whole program as a user runs it, in a real window (needs a display; skipped without one):
// settings decide the window size, F12 saves the picture (too little memory for it fails that
// screenshot alone), Escape ends the start screen through the normal shutdown and the game-over
// screen without it. Every run is bounded by an update count, on a hand-advanced clock.

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game.app.fixture.h"
#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.gfx.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.util.data.xmlstorage.h"
#include "support/test.support.allocations.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxUpdates = 300;

struct TProcessEnded {};

class MyAppWindowTest : public MyAppTest {
 protected:
  // Prepares and runs the program; `onUpdate` sees the number of each update before the screen
  // does. False when no window could be opened.
  template <class App = TMyApp>
  bool RunProgram(const std::function<void(int)>& onUpdate) {
    TFakeClock clock(1000);
    int updates = 0;
    EventManager->registerListenerFunction("App.onUpdate", [&](const TEventPtr&) {
      ++updates;
      onUpdate(updates);
      if (updates >= kMaxUpdates) {
        ADD_FAILURE() << "the program did not end";
        TApp::GetInstance()->exitApp = 1;
      }
      return 0;
    });
    // One update per frame.
    EventManager->registerListenerFunction("App.onDraw", [&](const TEventPtr&) {
      clock.Advance(34);
      return 0;
    });
    App app;
    app.SetTitle("Vornix v0.11");
    try {
      app.Run();
    } catch (const TProcessEnded&) {
      processEnded = true;
    } catch (const std::exception& e) {
      if (std::string(e.what()).find("Failed to initialize graphics") != std::string::npos) {
        return false;
      }
      throw;
    }
    return true;
  }

  static void Press(int key) {
    InjectKey(key, true);
    InjectKey(key, false);
  }

  bool processEnded = false;
};

TEST_F(MyAppWindowTest, F12SavesThePictureAndEscapeEndsThroughShutDown) {
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"960\"/><screen_height value=\"540\"/></data>");
  int windowWidth = 0;
  int windowHeight = 0;
  const bool opened = RunProgram([&](int update) {
    // After the start screen's fade-in.
    if (update == 20) {
      windowWidth = GraphicsWidth();
      windowHeight = GraphicsHeight();
      Press(KEY_F12);
    }
    if (update == 22) {
      Press(KEY_F12);
    }
    if (update == 25) {
      Press(KEY_ESCAPE);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_EQ(windowWidth, 960);
  EXPECT_EQ(windowHeight, 540);
  EXPECT_FALSE(processEnded);

  // Two presses, two files; both are the designed picture at the window's pixels.
  ASSERT_EQ(FileType("screenshot_001.png"), 1);
  ASSERT_EQ(FileType("screenshot_002.png"), 1);
  EXPECT_TRUE(Logged("Screenshot saved as \"screenshot_002.png\""));
  const TPixmapPtr shot = LoadPixmap("screenshot_001.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 960);
  EXPECT_EQ(shot->Height(), 540);
  // The start screen's dark green, opaque, away from the logo and the texts.
  EXPECT_EQ(shot->ReadPixel(100, 100), 0xFF0A1E00u);

  // Escape ended the loop, and ShutDown wrote back what was read.
  const auto written = TDataXmlStorage().Load("config/settings.xml");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->GetInt("screen_width", -1), 960);
  EXPECT_EQ(written->GetInt("screen_height", -1), 540);
  EXPECT_EQ(written->GetInt("fullscreen", -1), 0);
  EXPECT_EQ(written->GetInt("renderer", -1), 0);
}

// The first screenshot is taken while memory is short: every request of a megabyte or more on
// the main thread fails, so the grab of the 960 x 540 window (2 MB), its conversion and the file's
// bytes find no room; the game asks for no such block while it draws the start screen.
class TAppShortOfMemoryForTheFirstScreenshot : public TMyApp {
 public:
  int SaveScreenshot() override {
    if (++_screenshots > 1) {
      return TMyApp::SaveScreenshot();
    }
    const TRefusedAllocations shortOfMemory(1 << 20);
    return TMyApp::SaveScreenshot();
  }

 private:
  int _screenshots = 0;
};

// Too little memory for a screenshot fails that screenshot alone: it is said in the log, no file
// is left, the game goes on, and the next F12 saves the picture under the same name.
TEST_F(MyAppWindowTest, AScreenshotShortOfMemoryFailsAloneAndTheGameGoesOn) {
  if (!AllocationsWatched()) {
    GTEST_SKIP() << "the Windows build keeps its own operator new";
  }
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"960\"/><screen_height value=\"540\"/></data>");
  bool failedAlone = false;
  int lastUpdate = 0;
  const bool opened = RunProgram<TAppShortOfMemoryForTheFirstScreenshot>([&](int update) {
    lastUpdate = update;
    // After the start screen's fade-in.
    if (update == 20) {
      Press(KEY_F12);
    }
    if (update == 21) {
      failedAlone = Logged("Too little memory for the screenshot.") &&
                    Logged("Screenshot could not be saved as \"screenshot_001.png\"") &&
                    !Logged("Screenshot saved") && FileType("screenshot_001.png") == 0 &&
                    FileType("screenshot_001.png.tmp") == 0;
    }
    if (update == 22) {
      Press(KEY_F12);
    }
    if (update == 25) {
      Press(KEY_ESCAPE);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_TRUE(failedAlone) << ::testing::PrintToString(console.Lines());
  EXPECT_FALSE(processEnded);
  EXPECT_GE(lastUpdate, 25);
  // The shortage is said once, before the failure it caused.
  std::vector<std::string> said;
  for (const std::string& line : console.Lines()) {
    if (line.find("Screenshot") != std::string::npos || line.find("memory") != std::string::npos) {
      said.push_back(line);
    }
  }
  ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find("Too little memory for the screenshot."), std::string::npos);
  EXPECT_NE(said[1].find("Screenshot could not be saved as \"screenshot_001.png\""),
            std::string::npos);
  EXPECT_NE(said[2].find("Screenshot saved as \"screenshot_001.png\""), std::string::npos);
  const TPixmapPtr shot = LoadPixmap("screenshot_001.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 960);
  EXPECT_EQ(shot->Height(), 540);
  EXPECT_NE(FileType("screenshot_002.png"), 1);
}

TEST_F(MyAppWindowTest, ClickOnExitEndsThroughShutDown) {
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"960\"/><screen_height value=\"540\"/></data>");
  const bool opened = RunProgram([&](int update) {
    // The middle of "Exit" (designed 960, 735) in the half-size window.
    if (update == 20) {
      InjectMousePosition(480, 367);
    }
    if (update == 22) {
      InjectMouseButton(1, true);
    }
    if (update == 24) {
      InjectMouseButton(1, false);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_FALSE(processEnded);
  // Written again by ShutDown: now with all four keys.
  const auto written = TDataXmlStorage().Load("config/settings.xml");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->GetInt("fullscreen", -1), 0);
}

TEST_F(MyAppWindowTest, EscapeOnTheGameOverScreenEndsWithoutWritingTheSettings) {
  TScreenGameOver::SetEndProcess([] { throw TProcessEnded{}; });
  bool gameOverUpdated = false;
  const bool opened = RunProgram([&](int update) {
    if (update == 2) {
      GetScreenManager().Get("gameover")->PrepareStart();
    }
    if (update == 3) {
      gameOverUpdated = GetScreenManager().GetCurrent() == GetScreenManager().Get("gameover");
      // Held from an earlier poll does not count: only a fresh hit ends the game.
      Press(KEY_ESCAPE);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_TRUE(gameOverUpdated);
  EXPECT_TRUE(processEnded);
  EXPECT_NE(FileType("config/settings.xml"), 1);
}

// The same without a stand-in for the end: the loop ends after that pass and Run returns, with
// the settings file still unwritten and everything released before static destruction.
TEST_F(MyAppWindowTest, EscapeOnTheGameOverScreenEndsTheLoopWithoutWritingTheSettings) {
  int lastUpdate = 0;
  const bool opened = RunProgram([&](int update) {
    lastUpdate = update;
    if (update == 2) {
      GetScreenManager().Get("gameover")->PrepareStart();
    }
    if (update == 3) {
      Press(KEY_ESCAPE);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_LT(lastUpdate, 10);
  EXPECT_NE(FileType("config/settings.xml"), 1);
  EXPECT_FALSE(GetScreenManager().Get("gameover"));  // released by the end
}

// Settings no machine can open: the program starts in the designed size in a window and writes
// back what it read, so the next start behaves the same instead of failing for good.
TEST_F(MyAppWindowTest, AWindowSizeThatCannotBeOpenedFallsBackToTheDesignedSize) {
  const struct { int width, height; } sizes[] = {{100000, 1080}, {20000, 30000}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    Reset();
    console.Clear();
    const std::string w = std::to_string(size.width), h = std::to_string(size.height);
    folder.Write("config/settings.xml", "<data><screen_width value=\"" + w +
                                            "\"/><screen_height value=\"" + h + "\"/></data>");
    int windowWidth = 0, windowHeight = 0;
    const bool opened = RunProgram([&](int update) {
      if (update == 5) {
        windowWidth = GraphicsWidth();
        windowHeight = GraphicsHeight();
        Press(KEY_ESCAPE);
      }
    });
    if (!opened) {
      GTEST_SKIP() << "no display";
    }
    EXPECT_TRUE(Logged("The window of " + w + " x " + h +
                       " could not be opened, a window of 1920 x 1080 is used."));
    // The designed size, fitted to the display with the window's frame where it has one (under
    // Wine on a 1920 x 1080 screen: 1872 x 1053).
    EXPECT_EQ(windowWidth * 9, windowHeight * 16);
    EXPECT_LE(windowWidth, 1920);
    EXPECT_GE(windowWidth, 1800);
    const auto written = TDataXmlStorage().Load("config/settings.xml");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetInt("screen_width", -1), size.width);
    EXPECT_EQ(written->GetInt("screen_height", -1), size.height);
  }
}

// The game's fonts missing from the assets: every font falls back to the drawing layer's own one
// with a log line, and the program starts and ends as usual.
TEST_F(MyAppWindowTest, MissingGameFontsFallBackToTheLayersFont) {
  // The fixture's assets again, entry by entry, all but the fonts (links where the system
  // has them, copies where it does not).
  const fs::path assets = TestDataPath("").parent_path().parent_path().parent_path() / "assets";
  fs::remove_all("assets");
  fs::create_directories("assets/gfx");
  for (const auto& entry : fs::directory_iterator(assets)) {
    if (entry.path().filename() != "gfx") {
      LinkOrCopy(entry.path(), fs::path("assets") / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(assets / "gfx")) {
    if (entry.path().filename() != "fonts") {
      LinkOrCopy(entry.path(), fs::path("assets/gfx") / entry.path().filename());
    }
  }
  folder.Write("config/settings.xml",
               "<data><screen_width value=\"960\"/><screen_height value=\"540\"/></data>");
  bool startScreenShown = false;
  int fontSize = 0;
  const bool opened = RunProgram([&](int update) {
    if (update == 20) {
      startScreenShown = GetScreenManager().GetCurrent() == GetScreenManager().Get("startscreen");
      fontSize = GetBitmapFontManager()->baseFont->FImageFont->font->Size();
      Press(KEY_ESCAPE);
    }
  });
  if (!opened) {
    GTEST_SKIP() << "no display";
  }
  EXPECT_TRUE(startScreenShown);
  const std::string font = WindowsBuild() ? "assets\\gfx\\fonts\\selawik\\selawk.ttf"
                                          : "assets/gfx/fonts/selawik/selawk.ttf";
  EXPECT_TRUE(
      Logged("Font \"" + font + "\" could not be loaded, the drawing layer's font is used."));
  EXPECT_EQ(fontSize, kBuiltinFontSize);
}

}  // namespace

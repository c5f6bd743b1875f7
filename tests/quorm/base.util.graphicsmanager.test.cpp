// The graphics manager and the letterbox against the recording drawing backend.

#include "quorm/base.util.graphicsmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Fixture that runs the graphics manager without a real window. Its members are built before SetUp
// and destroyed after TearDown, so the recording backend is in place during both ResetFramework
// calls, and the temporary folder already exists when InitLogger runs.
class GraphicsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
  }
  void TearDown() override { ResetFramework(); }

  // The messages of the log file, without time, tags and function name.
  static std::vector<std::string> Messages() {
    // A log line is cut in two steps: first to " | ", then to the next ": " after it, which ends
    // the function name. Later colons stay in the message, so "\"OpenGL\" did not open: ..." comes
    // back whole. Both marks are expected in the line.
    std::vector<std::string> messages;
    for (const auto& line : AppLog->Strings) {
      const auto bar = line.find(" | ");
      messages.push_back(line.substr(line.find(": ", bar) + 2));
    }
    return messages;
  }

  // Sets both resolutions before InitGraphics, because the letterbox is worked out from the pair.
  // A test may call it several times; each call reopens the graphics at the new size.
  std::shared_ptr<TGraphicsManager> Open(int width, int height) {
    auto gm = GetGraphicsManager();
    gm->SetResolution(width, height);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    return gm;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
  TRecordingGraphics recording;
};

TEST_F(GraphicsManagerTest, LetterboxPlacesTheDesignedPicture) {
  // Sizes and offsets are in designed units. For 1280 x 1024 the width decides the scale, 1280 /
  // 1920 = 2/3; the window is then 1024 / (2/3) = 1536 units high, which leaves (1536 - 1080) / 2
  // = 228 for each bar. The heights 1199 and 1439 are one below the exact 1200 and 1440, while
  // their offsets 60 and 180 are half of the exact surplus.
  const struct {
    int w, h;
    float scale;
    int effW, effH, xoff, yoff;
  } rows[] = {
      {1920, 1080, 1.0f, 1920, 1080, 0, 0},
      {960, 540, 0.5f, 1920, 1080, 0, 0},
      {2560, 1080, 1.0f, 2560, 1080, 320, 0},
      {1920, 1200, 1.0f, 1920, 1199, 0, 60},
      {1280, 1024, 1280.0f / 1920.0f, 1920, 1536, 0, 228},
      {800, 600, 800.0f / 1920.0f, 1920, 1439, 0, 180},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
    Open(row.w, row.h);
    const auto& v = TVirtualGfx::instance;
    ASSERT_TRUE(v);
    // The floats are compared exactly, so the table writes its scales as the same single precision
    // division, not as rounded decimals.
    EXPECT_EQ(v->vscale, row.scale);
    EXPECT_EQ(v->effectiveVWidth, row.effW);
    EXPECT_EQ(v->effectiveVHeight, row.effH);
    EXPECT_EQ(v->vxoff, row.xoff);
    EXPECT_EQ(v->vyoff, row.yoff);
    EXPECT_EQ(VirtualWidth(), 1920);
    EXPECT_EQ(VirtualResolutionWidth(), static_cast<float>(row.effW));
    EXPECT_EQ(VirtualResolutionHeight(), static_cast<float>(row.effH));
    // The global GetViewport counts the bars, so the picture starts at the bar offset. Its size
    // stays 1920 x 1080 designed units whatever the window measures.
    int x, y, w, h;
    ::GetViewport(x, y, w, h);
    EXPECT_EQ(x, row.xoff);
    EXPECT_EQ(y, row.yoff);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // The origin has to match the viewport's corner; otherwise something drawn at 0, 0 would not
    // land on the picture's top-left corner.
    float ox, oy;
    GetOrigin(ox, oy);
    EXPECT_EQ(ox, static_cast<float>(row.xoff));
    EXPECT_EQ(oy, static_cast<float>(row.yoff));
  }
}

TEST_F(GraphicsManagerTest, TooSmallWindowsOpenAtTheSmallestWindowWithALine) {
  struct TCase {
    int width, height, expectedWidth, expectedHeight;
  };
  // Each side is raised separately: 319 x 720 becomes 320 x 720 and keeps its height. The last
  // case lies exactly on the limit and must pass unchanged and without a message.
  for (const TCase c : {TCase{1, 1, 320, 180}, TCase{319, 720, 320, 720},
                        TCase{1280, 179, 1280, 180}, TCase{320, 180, 320, 180}}) {
    // A fresh log for each case, so that the count below sees the messages of this case alone.
    InitLogger();
    // LimitWindowSize changes its arguments in place, so it works on copies and the case keeps the
    // requested size for the message.
    int width = c.width, height = c.height;
    LimitWindowSize(width, height);
    EXPECT_EQ(width, c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(height, c.expectedHeight) << c.width << " x " << c.height;
    // One raised side is enough for a message. It is expected exactly once even when both sides
    // are raised, as for 1 x 1.
    const bool raised = c.width != c.expectedWidth || c.height != c.expectedHeight;
    const std::string line =
        "Window size " + std::to_string(c.width) + " x " + std::to_string(c.height) +
        " is smaller than the smallest window of 320 x 180; the window opens "
        "at " +
        std::to_string(c.expectedWidth) + " x " + std::to_string(c.expectedHeight) + ".";
    const auto messages = Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), line), raised ? 1 : 0) << line;
  }
}

TEST_F(GraphicsManagerTest, InitGraphicsLogsSetsStateAndBlanksTheBuffers) {
  // Set before opening and different from black, so the checks below can tell the blanking colour
  // from the restored one.
  SetClsColor(10, 20, 30);
  auto gm = Open(960, 540);
  const std::vector<std::string> expected = {
      "Initializing graphics.",
      "SetGraphicsDriver \"OpenGL\".",
      "Initialized graphics with \"OpenGL\".",
      "Initialized virtual graphics (for optional letterboxes).",
  };
  EXPECT_EQ(Messages(), expected);
  // Messages() strips the level and the function name, so these are checked on the raw line.
  EXPECT_NE(AppLog->Strings[0].find("DBG      | GRAPHICSMANAGER.INITGRAPHICS(): "),
            std::string::npos);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_FALSE(recording.Backend().mouseVisible);
  auto& backend = recording.Backend();
  EXPECT_EQ(backend.flips, 3);
  EXPECT_EQ(backend.lastSync, -1);
  // One clear goes with each of the three flips. The assertion also guards the access to calls[0].
  ASSERT_EQ(backend.calls.size(), 3u);
  EXPECT_EQ(backend.calls[0].state.clsR, 0);  // blanked in black, then the colour comes back
  int r, g, b;
  GetClsColor(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_TRUE(TGraphicsManager::_g);
  EXPECT_EQ(TVirtualGfx::DTW, 1920);

  // Reopening keeps the recorded desktop size and opens the same backend again.
  backend.desktopWidth = 3000;
  gm->SetResolution(1280, 1024);
  gm->InitGraphics();
  EXPECT_EQ(TVirtualGfx::DTW, 1920);
  EXPECT_EQ(backend.opened, 2);
  EXPECT_EQ(GraphicsWidth(), 1280);
}

TEST_F(GraphicsManagerTest, NoWindowLogsTheErrorAndThrows) {
  recording.Backend().failOpen = true;
  recording.Backend().failure = "SDL_GL_CreateContext (OpenGL 3.3 core): GLXBadFBConfig";
  auto gm = GetGraphicsManager();
  try {
    gm->InitGraphics();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to initialize graphics! No render engine available.");
  }
  // The driver's reason comes before the end (the Windows build tries its other renderers in
  // between).
  const std::vector<std::string> messages = Messages();
  // At least two entries are needed, since the search below stops one short of the end.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.back(), "Failed to initialize graphics.");
  // The last message is left out of the range, so a hit proves that the driver's reason was logged
  // ahead of the closing error.
  EXPECT_NE(
      std::find(messages.begin(), messages.end() - 1,
                "\"OpenGL\" did not open: SDL_GL_CreateContext (OpenGL 3.3 core): GLXBadFBConfig"),
      messages.end() - 1);
  EXPECT_NE(AppLog->Strings.back().find("ERR"), std::string::npos);
}

// Most setters here answer 1 when the value changed and 0 when it was already set, so the zeros
// also pin the defaults: 800 x 600, vsync on, 16 bit, renderer 0, windowed.
TEST_F(GraphicsManagerTest, SettersReportChangesAndSizesFollowTheDesignedResolution) {
  auto gm = GetGraphicsManager();
  EXPECT_EQ(gm->GetWidth(), 800);
  EXPECT_EQ(gm->GetHeight(), 600);
  EXPECT_FALSE(gm->HasBlackBars());
  EXPECT_EQ(gm->SetResolution(800, 600), 0);
  EXPECT_EQ(gm->SetResolution(800, 601), 1);
  EXPECT_EQ(gm->SetVSync(1), 0);
  EXPECT_EQ(gm->SetVSync(0), 1);
  EXPECT_EQ(gm->SetColordepth(16), 0);
  EXPECT_EQ(gm->SetColordepth(32), 1);
  EXPECT_EQ(gm->SetRenderer(0), 0);
  EXPECT_EQ(gm->SetRenderer(4), 1);
  EXPECT_EQ(gm->SetHertz(75), 0);
  EXPECT_EQ(gm->SetFlags(3), 0);
  // The 0 does not mean "unchanged" here: GetWidth goes from 800 to 1600, while GetRealWidth keeps
  // the window's own 800.
  EXPECT_EQ(gm->SetDesignedResolution(1600, 1202), 0);
  EXPECT_EQ(gm->GetWidth(), 1600);
  EXPECT_EQ(gm->GetRealWidth(), 800);
  EXPECT_TRUE(gm->HasBlackBars());  // same aspect, other size
  EXPECT_EQ(gm->SetFullscreen(0, true), 0);
  EXPECT_EQ(gm->SetFullscreen(1, true), 1);  // no window yet: nothing opens
  EXPECT_TRUE(gm->GetFullscreen());
  EXPECT_EQ(recording.Backend().opened, 0);

  // Ids outside the known range give "UNKNOWN" on both sides, at -2 as well as at 6.
  const std::pair<int, const char*> names[] = {
      {-1, "Buffered OpenGL"}, {0, "OpenGL"}, {1, "DirectX 7"}, {2, "DirectX 9"},
      {3, "DirectX 11"},       {5, "GL2SDL"}, {6, "UNKNOWN"},   {-2, "UNKNOWN"},
  };
  for (const auto& [id, name] : names) EXPECT_EQ(gm->GetRendererName(id), name) << id;
  // The answer depends on the renderer. Number 4, set above, is still active here; DirectX 9 then
  // turns the result to 0.
  EXPECT_EQ(gm->EnableSmoothLines(), 1);
  gm->SetRenderer(RENDERER_DIRECTX9);
  EXPECT_EQ(gm->EnableSmoothLines(), 0);
}

TEST_F(GraphicsManagerTest, FullScreenSwitchReopensAtTheDesktopsMode) {
  auto gm = Open(960, 540);
  // Already windowed, so nothing changes and the open count must stay at 1.
  EXPECT_EQ(gm->SetFullscreen(0, true), 0);
  EXPECT_EQ(recording.Backend().opened, 1);
  EXPECT_EQ(gm->SwitchFullscreen(), 1);
  EXPECT_EQ(recording.Backend().opened, 2);
  EXPECT_EQ(GraphicsWidth(), 1920);
  EXPECT_EQ(GraphicsDepth(), 16);
  // The letterbox is worked out again on reopening: the scale goes from 960 / 1920 = 0.5 to 1920 /
  // 1920 = 1.
  EXPECT_EQ(TVirtualGfx::instance->vscale, 1.0f);
}

TEST_F(GraphicsManagerTest, ViewportsStayInsideThePicture) {
  auto gm = Open(2560, 1080);
  // The manager's viewport is in picture coordinates and is cut to 0, 0, 1920, 1080. The global
  // one below adds the left bar, (2560 - 1920) / 2 = 320.
  gm->SetViewport(-10, -10, 5000, 5000);
  int x, y, w, h;
  ::GetViewport(x, y, w, h);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  gm->GetViewport(x, y, w, h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 1920);
  // 1900 + 100 would end at 2000, past the picture's 1920, so 20 units of width remain. The height
  // fits and stays 5.
  gm->SetViewport(1900, 10, 100, 5);
  gm->GetViewport(x, y, w, h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 5);
  gm->SetViewport(2000, 1200, 10, 10);  // wholly outside: empty, never negative
  gm->GetViewport(x, y, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  // Cls clears the whole window and restores the viewport.
  gm->SetViewport(5, 5, 10, 10);
  // Opening has already recorded clears of its own; dropping them leaves the single call of this
  // Cls.
  recording.Backend().calls.clear();
  gm->Cls();
  ASSERT_EQ(recording.Backend().calls.size(), 1u);
  EXPECT_EQ(recording.Backend().calls[0].state.viewW, 2560);
  ::GetViewport(x, y, w, h);
  // The old viewport is back: 5 in the picture plus the bar of 320.
  EXPECT_EQ(x, 325);
  EXPECT_EQ(w, 10);
}

// Whatever the window's scale, Cls clears all of it, bars included: its viewport is the whole
// virtual resolution.
TEST_F(GraphicsManagerTest, ClsClearsTheWholeWindow) {
  const struct {
    int w, h;
    int viewW, viewH;  // virtual units
  } rows[] = {{960, 540, 1920, 1080}, {2560, 1080, 2560, 1080}, {1280, 1024, 1920, 1536}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
    auto gm = Open(row.w, row.h);
    recording.Backend().calls.clear();
    gm->Cls();
    ASSERT_EQ(recording.Backend().calls.size(), 1u);
    // Refers into the recorded calls, so it may be used only until the next pass empties them.
    const TDrawState& state = recording.Backend().calls[0].state;
    EXPECT_EQ(state.viewX, 0);
    EXPECT_EQ(state.viewY, 0);
    EXPECT_EQ(state.viewW, row.viewW);
    EXPECT_EQ(state.viewH, row.viewH);
  }
}

// The backend receives 1 for an unlimited flip with vsync on, -1 for a limited flip with vsync
// off, and 0 when both are off.
TEST_F(GraphicsManagerTest, FlipModesFollowVsyncAndTheRateLimit) {
  auto gm = Open(960, 540);
  auto& backend = recording.Backend();
  gm->Flip(false);
  EXPECT_EQ(backend.lastSync, 1);
  gm->SetVSync(0);
  gm->Flip(true);
  EXPECT_EQ(backend.lastSync, -1);
  gm->Flip(false);
  EXPECT_EQ(backend.lastSync, 0);
}

TEST_F(GraphicsManagerTest, MouseAndGrabsInDesignedCoordinates) {
  Open(960, 540);
  // At scale 0.5 a window pixel spans two designed units, so 480 becomes 960. The last pixel, 959,
  // gives 1918 and not 1919.
  InjectMousePosition(480, 270);
  EXPECT_EQ(VMouseX(), 960);
  EXPECT_EQ(VMouseY(), 540);
  InjectMousePosition(959, 539);
  EXPECT_EQ(VMouseX(), 1918);

  Open(2560, 1080);
  InjectMousePosition(100, 5);  // over the left bar
  EXPECT_EQ(VMouseX(), 0);
  EXPECT_EQ(VMouseY(), 5);
  // 2500 - 320 = 2180 lies beyond the picture, so the position is held at the last unit, 1919. The
  // height 2000 is held at 1079 in the same way.
  InjectMousePosition(2500, 2000);  // right of the picture, below the window
  EXPECT_EQ(VMouseX(), 1919);
  EXPECT_EQ(VMouseY(), 1079);

  Open(1280, 1024);
  auto grab = VirtualGrabPixmap(0, 0, 1920, 1080);
  // Refers to the backend's own record, which the second grab overwrites, so the checks on r must
  // come before it. The row is 228 * 2/3 = 152 and the size 1280 x 720.
  const TPixelRect& r = recording.Backend().lastGrab;
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 152);  // the top bar: 228 virtual units
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 720);
  ASSERT_TRUE(grab);
  // Uncut, the right edge would be (1800 + 500) * 2/3 = 1533 and the bottom (1000 + 500 + 228) *
  // 2/3 = 1152, both outside 1280 x 1024.
  VirtualGrabPixmap(1800, 1000, 500, 500);  // cut to the window
  EXPECT_EQ(recording.Backend().lastGrab.x + recording.Backend().lastGrab.width, 1280);
  EXPECT_EQ(recording.Backend().lastGrab.y + recording.Backend().lastGrab.height, 1024);
}

// The required order is InitVirtualGraphics, Graphics, SetVirtualGraphics. The test breaks it in
// three ways and reads the newest console line after each.
TEST_F(GraphicsManagerTest, WrongCallOrderShowsTheProgrammerErrors) {
  SetVirtualGraphics(1920, 1080, false);
  EXPECT_EQ(console.Lines().back(), "Programmer error! Call InitVirtualGraphics before Graphics!");
  InitVirtualGraphics();
  SetVirtualGraphics(1920, 1080, false);
  EXPECT_EQ(console.Lines().back(),
            "Programmer error! Must call Graphics before SetVirtualGraphics");
  ASSERT_TRUE(Graphics(640, 480));
  InitVirtualGraphics();
  EXPECT_EQ(console.Lines().back(), "Programmer error! Call InitVirtualGraphics BEFORE Graphics!");
  // The late InitVirtualGraphics does more than print: no graphics context is current afterwards.
  EXPECT_FALSE(CurrentGraphics());
}

TEST_F(GraphicsManagerTest, RendererFallbackChoosesAndLogs) {
  auto working = std::make_shared<TRecordingBackend>();
  auto failing = std::make_shared<TRecordingBackend>();
  failing->failOpen = true;
  failing->failure = "SDL_CreateRenderer(\"direct3d\"): CreateDevice(): D3DERR_NOTAVAILABLE";
  // A null backend marks a renderer as not available, shown as [--]. DirectX 9 counts as [OK]
  // because it has a backend, although opening it fails.
  const std::vector<TRendererDriver> drivers = {
      {RENDERER_DIRECTX11, "DirectX 11", nullptr},
      {RENDERER_DIRECTX9, "DirectX 9", failing},
      {RENDERER_DIRECTX7, "DirectX 7", nullptr},
      {RENDERER_OPENGL, "OpenGL", working},
  };
  int renderer = RENDERER_BUFFEREDOPENGL;  // not in the table: DirectX 11 comes first
  auto context = InitGraphicsWithFallback(renderer, 640, 480, 32, 0, 60, 0, drivers);
  ASSERT_TRUE(context);
  // The renderer is passed by reference and ends up as the one that opened, after DirectX 11 was
  // missing and DirectX 9 failed.
  EXPECT_EQ(renderer, RENDERER_OPENGL);
  EXPECT_EQ(GraphicsWidth(), 640);
  const std::vector<std::string> expected = {
      "\"DirectX 11\" not available or incompatible GPU.",
      "Known renderers: DirectX 11 [--], DirectX 9 [OK], DirectX 7 [--], OpenGL [OK]",
      "Switching to \"DirectX 9\".",
      "SetGraphicsDriver \"DirectX 9\".",
      // One message, split over two lines.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "\"DirectX 9\" did not open: SDL_CreateRenderer(\"direct3d\"): CreateDevice(): "
      "D3DERR_NOTAVAILABLE",
      "Failed to create graphic context with \"DirectX 9\". Trying alternative renderers.",
      "Found alternative renderer \"OpenGL\".",
  };
  EXPECT_EQ(Messages(), expected);
  // The console has its own wording, "open graphics context for" where the log says "create
  // graphic context with", so it is checked separately.
  const auto& lines = console.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Failed to open graphics context for \"DirectX 9\". Trying alternative "
                      "renderers."),
            lines.end());

  InitLogger();
  // The table shares this backend, so changing it here makes the OpenGL row fail as well.
  working->failOpen = true;
  working->failure = "SDL_CreateWindow: no desktop";
  renderer = RENDERER_OPENGL;
  EXPECT_FALSE(InitGraphicsWithFallback(renderer, 640, 480, 32, 0, 60, 0, drivers));
  // OpenGL is asked for directly, so the list of known renderers is not logged. The search then
  // passes DirectX 11 without a message, fails on DirectX 9, names DirectX 7 as next and gives up.
  const std::vector<std::string> failed = {
      "SetGraphicsDriver \"OpenGL\".",
      "\"OpenGL\" did not open: SDL_CreateWindow: no desktop",
      "Failed to create graphic context with \"OpenGL\". Trying alternative renderers.",
      // One message, split over two lines.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "\"DirectX 9\" did not open: SDL_CreateRenderer(\"direct3d\"): CreateDevice(): "
      "D3DERR_NOTAVAILABLE",
      "Failed to create graphic context with alternative renderer \"DirectX 9\". Trying "
      "\"DirectX 7\" now.",
      "Failed to find an alternative way to create the graphics context.",
  };
  EXPECT_EQ(Messages(), failed);

  int x, y;
  // Odd remainders are cut: (1921 - 800) / 2 = 560.5 gives 560 and (1080 - 601) / 2 = 239.5 gives
  // 239.
  CenteredWindowPosition(1921, 1080, 800, 601, x, y);
  EXPECT_EQ(x, 560);
  EXPECT_EQ(y, 239);
}

}  // namespace

// Real drawing under a display (Xvfb with Mesa in the test command): draw, read back, compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.font.h"
#include "platform/platform.gfx.bufferage.h"
#include "platform/platform.gfx.frame.h"
#include "platform/platform.gfx.gl.h"
#include "platform/platform.gfx.h"
#include "platform/platform.input.h"
#include "platform/platform.shutdown.h"
#include "platform/platform.windowsystem.h"
#include "support/test.support.allocations.h"
#include "support/test.support.h"
#include "support/test.support.pointer.h"
#ifdef _WIN32
#include "platform.gfx.screen.h"
#endif

#ifndef _WIN32
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <thread>
#endif

namespace {

// The program's graphics end before the process does, as the game's do: under Wine a Direct3D
// device still open at the process's end had its threads cut off there, and the test program was
// now and then killed at its exit after every test had passed.
class EndGraphicsLast : public ::testing::Environment {
 public:
  void TearDown() override { EndPlatform(); }
};
[[maybe_unused]] ::testing::Environment* const kEndGraphicsLast =
    ::testing::AddGlobalTestEnvironment(new EndGraphicsLast);

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class GlDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Graphics(320, 240)) GTEST_SKIP() << "no display";
    ResetDrawState();
    SetClsColor(0, 0, 0);
    Cls();
  }
  void TearDown() override { ResetDrawState(); }

  static uint32_t Pixel(int x, int y) {
    auto grab = GrabPixmap(x, y, 1, 1);
    return grab ? grab->ReadPixel(0, 0) : 0;
  }

  // A 4 x 2 picture with a different colour in every pixel, drawn without filtering.
  static TImagePtr Pattern() {
    auto pixmap = TPixmap::Create(4, 2, PF_RGBA8888);
    const uint32_t colours[8] = {kRed,   kGreen,      kBlue,       kWhite,
                                 kBlack, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (int i = 0; i < 8; ++i) pixmap->WritePixel(i % 4, i / 4, colours[i]);
    return LoadImage(pixmap, 0);
  }
};

TEST_F(GlDrawing, VirtualResolutionScalesAFullRectangleOntoTheWindow) {
  auto context = Graphics(960, 540);
  ASSERT_TRUE(context);
  EXPECT_EQ(GraphicsWidth(), 960);
  EXPECT_EQ(GraphicsDepth(), 0);
  SetVirtualResolution(1920, 1080);
  SetViewport(0, 0, 1920, 1080);
  SetColor(255, 0, 0);
  DrawRect(0, 0, 1920, 1080);
  auto grab = GrabPixmap(0, 0, 960, 540);
  ASSERT_EQ(grab->Width(), 960);
  for (int y = 0; y < 540; y += 7) {
    for (int x = 0; x < 960; x += 7) ASSERT_EQ(grab->ReadPixel(x, y), kRed) << x << "," << y;
  }
  EXPECT_EQ(grab->ReadPixel(959, 539), kRed);
}

// Under half the designed size (an 800 x 600 screen gives an 800 x 450 window) each window pixel
// takes a grid of samples across the designed pixels under it; their mean stays close to the
// box filter's average of those pixels: a checkerboard of 3-unit squares, whose averages vary
// from pixel to pixel and in both directions.
TEST_F(GlDrawing, AWindowUnderHalfTheDesignedSizeAveragesTheDesignedPixels) {
  ASSERT_TRUE(Graphics(800, 450));
  ResetDrawState();
  SetVirtualResolution(1920, 1080);
  SetViewport(0, 0, 1920, 1080);
  SetClsColor(0, 0, 0);
  Cls();
  SetColor(255, 255, 255);
  for (int y = 0; y < 1080; y += 3) {
    for (int x = (y / 3 % 2) * 3; x < 1920; x += 6) {
      DrawRect(static_cast<float>(x), static_cast<float>(y), 3, 3);
    }
  }
  Flip(0);
  auto grab = GrabPixmap(0, 0, 800, 450);
  ASSERT_EQ(grab->Width(), 800);
  // How much of designed pixel `j` lies under window pixel `i`, along one axis.
  const double scale = 1920.0 / 800.0;
  const auto overlap = [&](int i, int j) {
    return std::max(0.0, std::min((i + 1) * scale, j + 1.0) - std::max(i * scale, double(j)));
  };
  int worst = 0;
  double shownSum = 0, boxSum = 0;
  for (int y = 0; y < 450; ++y) {
    for (int x = 0; x < 800; ++x) {
      double white = 0;
      for (int v = static_cast<int>(y * scale); v < std::ceil((y + 1) * scale); ++v) {
        for (int u = static_cast<int>(x * scale); u < std::ceil((x + 1) * scale); ++u) {
          white += (u / 3 + v / 3) % 2 == 0 ? overlap(x, u) * overlap(y, v) : 0;
        }
      }
      const double box = 255 * white / (scale * scale);
      const auto shown = static_cast<int>(grab->ReadPixel(x, y) >> 8 & 0xFF);
      worst = std::max(worst, static_cast<int>(std::lround(std::fabs(shown - box))));
      shownSum += shown;
      boxSum += box;
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_NEAR(shownSum / (800 * 450), boxSum / (800 * 450), 1.0);
}

// A flat colour stays that colour when the frame is scaled onto windows that take one sample a
// pixel, and grids of samples of different counts across and down (2 x 3, 3 x 3): each window
// pixel is the mean of its samples, whatever their number.
TEST_F(GlDrawing, AFlatColourStaysThatColourAtEverySampleCount) {
  const struct {
    int width, height;  // of the window; the frame is 1920 x 1080
    const char* samples;
  } windows[] = {{1280, 720, "1 x 1"}, {640, 216, "2 x 3"}, {384, 216, "3 x 3"}};
  for (const auto& window : windows) {
    SCOPED_TRACE(window.samples);
    ASSERT_TRUE(Graphics(window.width, window.height));
    ResetDrawState();
    SetVirtualResolution(1920, 1080);
    SetViewport(0, 0, 1920, 1080);
    SetClsColor(200, 120, 40);
    Cls();
    Flip(0);
    auto grab = GrabPixmap(0, 0, window.width, window.height);
    ASSERT_EQ(grab->Width(), window.width);
    int off = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) off += grab->ReadPixel(x, y) != 0xFFC87828u;
    }
    EXPECT_EQ(off, 0) << "first " << std::hex << grab->ReadPixel(0, 0);
  }
}

// How many of width x height pixels, read as 0xRRGGBB by `pixelAt`, are not as a blue square in
// `box` on green makes them: blue in the box, green outside, each but on a rim of `rim` pixels
// along the box's edges, where a picture stretched larger blends the two.
template <typename PixelAt>
int OffTheSquareIn(int width, int height, const TPixelRect& box, int rim, PixelAt pixelAt) {
  const auto within = [&](int x, int y, int by) {
    return x >= box.x + by && x < box.x + box.width - by && y >= box.y + by &&
           y < box.y + box.height - by;
  };
  int off = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = pixelAt(x, y);
      off +=
          (within(x, y, rim) && pixel != 0x0000FFu) || (!within(x, y, -rim) && pixel != 0x005000u);
    }
  }
  return off;
}

#ifndef _WIN32
// Until the event says what it waits for; the limit only guards a hang. `poll` may be
// SDL_PumpEvents: the window system's events then reach SDL only, not the program.
bool PollUntil(const std::function<bool()>& done, void (*poll)() = PollSystem) {
  const auto start = std::chrono::steady_clock::now();
  while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
    poll();
  }
  return done();
}

bool SdlWindowIs(int width, int height) {
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
  return w == width && h == height;
}

// The X window the graphics opened, and where asked the program's own connection to it; None
// where SDL runs on another window system.
Window GraphicsXWindow(Display** display = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11) {
    return None;
  }
  if (display) {
    *display = info.info.x11.display;
  }
  return info.info.x11.window;
}

// How many pixels the X server shows in the window's top-left width x height that are not as a
// blue square in `box` on green makes them: blue in the box, green outside, each but on a rim of
// `rim` pixels along the box's edges, where a picture stretched larger blends the two.
int OffTheSquare(Display* display, Window window, int width, int height, const TPixelRect& box,
                 int rim) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    ADD_FAILURE() << "XGetImage failed";
    return -1;
  }
  const int off = OffTheSquareIn(width, height, box, rim, [&](int x, int y) {
    return static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
  });
  XDestroyImage(image);
  return off;
}

// A frame of a blue square 30 x 30 at (x, y) on green.
void SquareOnGreen(int x, int y, int size = 30) {
  SetClsColor(0, 80, 0);
  Cls();
  SetColor(0, 0, 255);
  DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size),
           static_cast<float>(size));
}

// The window opened at 480 x 360 and another program (a tiling window manager) sizing it to
// width x height, with the first frames drawn at the picture's size; the window's connection on
// the side of that program.
Window SizedFromOutside(Display* other, int width = 320, int height = 240) {
  if (!Graphics(480, 360)) {
    ADD_FAILURE() << "no window";
    return None;
  }
  const Window window = GraphicsXWindow();
  if (window == None) {
    return None;
  }
  SquareOnGreen(300, 225);
  Flip(0);
  SquareOnGreen(300, 225);
  Flip(0);
  XResizeWindow(other, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(other, False);
  // The flip finds the new size itself, before the program has taken the window's events.
  if (!PollUntil([&] { return SdlWindowIs(width, height); }, SDL_PumpEvents)) {
    ADD_FAILURE() << "the window was not sized";
  }
  return window;
}

// The window sized from outside, in both directions or in one, shows the picture stretched over
// all of it, nothing else, at once, though nothing in the picture changed.
TEST_F(GlDrawing, AWindowSizedFromOutsideShowsThePictureStretchedAtOnce) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  // The square as the picture's 480 x 360 at (300, 225), 30 x 30, shows in the window's size.
  const struct {
    int width, height;
    TPixelRect square;
  } cases[] = {{320, 240, {200, 150, 20, 20}}, {480, 240, {300, 150, 30, 20}}};
  for (const auto& sized : cases) {
    SCOPED_TRACE(sized.width);
    const Window window = SizedFromOutside(other, sized.width, sized.height);
    if (window == None) break;
    EXPECT_EQ(GraphicsWidth(), 480);
    SquareOnGreen(300, 225);
    Flip(0);
    EXPECT_EQ(OffTheSquare(other, window, sized.width, sized.height, sized.square, 0), 0);
  }
  XCloseDisplay(other);
}

// The pointer over a thing shown in a window sized from outside is over that thing in the
// picture's pixels, and in the drawing units of a virtual resolution.
TEST_F(GlDrawing, ThePointerIsWhereThePictureShowsThingsInAWindowSizedFromOutside) {
  const TPointerKept kept;
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window window = SizedFromOutside(other);
  if (window == None) {
    XCloseDisplay(other);
    GTEST_SKIP() << "no X11 window";
  }
  // A known start wherever an earlier test left the pointer: outside, then into the window, where
  // the crossing shows as (15, 15) in the picture. Each wait is for the very place, so a motion
  // still on its way from before is passed over.
  InjectMousePosition(-1, -1);
  PollSystem();
  PointerOutside(other, window);
  XWarpPointer(other, None, window, 0, 0, 0, 0, 10, 10);
  XSync(other, False);
  const bool entered = PollUntil([] { return MouseX() == 15 && MouseY() == 15; });
  if (entered) {
    XWarpPointer(other, None, window, 0, 0, 0, 0, 210, 160);
    XSync(other, False);
  }
  XCloseDisplay(other);
  ASSERT_TRUE(entered) << MouseX() << ", " << MouseY();
  EXPECT_TRUE(PollUntil([] { return MouseX() == 315 && MouseY() == 240; }))
      << MouseX() << ", " << MouseY();
  SetVirtualResolution(960, 720);
  EXPECT_EQ(VirtualMouseX(), 630);
  EXPECT_EQ(VirtualMouseY(), 480);
}

// A window sized from outside and opened again, at the picture's size, is drawn into straight
// again: a moved square is its one draw call.
TEST_F(GlDrawing, AWindowSizedFromOutsideIsDrawnIntoStraightOnceOpenedAgain) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window window = SizedFromOutside(other);
  XCloseDisplay(other);
  if (window == None) GTEST_SKIP() << "no X11 window";
  ASSERT_TRUE(Graphics(480, 360));
  ResetDrawState();
  SquareOnGreen(300, 225);
  Flip(0);
  SquareOnGreen(310, 225);
  Flip(0);
  EXPECT_EQ(GetGraphicsDriver()->LastFrameDrawCalls(), 1);
}

// A window opened at another size than it was last shown at, larger or smaller (as one fitted to
// the screen, or after a window button), draws its frames straight into its back buffer as one
// opened at its size does: a frame in which a square moved costs the square's one draw call,
// and no copy of the picture onto the window.
TEST_F(GlDrawing, AWindowOpenedAtAnotherSizeIsDrawnIntoStraight) {
  if (CanTellBufferAge()) GTEST_SKIP() << "the window system tells the back buffer's age";
  for (const auto& [width, height] : {std::pair{480, 360}, std::pair{200, 150}}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(Graphics(width, height));
    SquareOnGreen(10, 10);
    Flip(0);
    SquareOnGreen(20, 10);
    Flip(0);
    EXPECT_EQ(GetGraphicsDriver()->LastFrameDrawCalls(), 1);
  }
}

// A frame read before its flip (a screenshot) is drawn early into the window's picture (and
// scaled onto it from a virtual resolution); the window sized from outside before the flip
// shows all of that frame stretched, not the black of a picture made anew.
TEST_F(GlDrawing, AFrameDrawnEarlyShowsWholeInAWindowSizedBeforeItsFlip) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(Graphics(480, 360));
    ResetDrawState();
    SetVirtualResolution(480 * scale, 360 * scale);
    SetViewport(0, 0, 480 * scale, 360 * scale);
    const Window window = GraphicsXWindow();
    if (window == None) GTEST_SKIP() << "no X11 window";
    SquareOnGreen(300 * scale, 225 * scale, 30 * scale);
    Flip(0);
    SquareOnGreen(150 * scale, 225 * scale, 30 * scale);
    EXPECT_EQ(Pixel(160, 235), kBlue);
    XResizeWindow(other, window, 320, 240);
    XSync(other, False);
    ASSERT_TRUE(PollUntil([] { return SdlWindowIs(320, 240); }));
    Flip(0);
    EXPECT_EQ(OffTheSquare(other, window, 320, 240, {100, 150, 20, 20}, 0), 0);
  }
  XCloseDisplay(other);
}

// Another program sizes the window between a frame and its grab, far smaller or far larger,
// before the program has taken the window's events, while the frame is in the making or just
// shown, drawn in the window's pixels or scaled from a virtual resolution: the grab is the whole
// frame at the picture's size. (Read from the window's own buffers, a grab went past the end of
// the driver's buffers made anew at the new size, or read them empty.)
TEST_F(GlDrawing, AGrabIsTheWholeFrameWhileAnotherProgramSizesTheWindow) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    int width, height;
    bool shown;
    int scale;
  } cases[] = {{1, 1, false, 1},      {1, 1, true, 1}, {4000, 3000, false, 1},
               {4000, 3000, true, 1}, {1, 1, true, 2}, {4000, 3000, false, 2}};
  for (const auto& sized : cases) {
    SCOPED_TRACE(std::to_string(sized.width) + (sized.shown ? " shown" : " in the making") +
                 " scale " + std::to_string(sized.scale));
    ASSERT_TRUE(Graphics(480, 360));
    ResetDrawState();
    const Window window = GraphicsXWindow();
    if (window == None) break;
    if (sized.scale != 1) {
      SetVirtualResolution(480 * sized.scale, 360 * sized.scale);
      SetViewport(0, 0, 480 * sized.scale, 360 * sized.scale);
    }
    SquareOnGreen(300 * sized.scale, 225 * sized.scale, 30 * sized.scale);
    if (sized.shown) Flip(0);
    XResizeWindow(other, window, static_cast<unsigned>(sized.width),
                  static_cast<unsigned>(sized.height));
    XSync(other, False);
    const TPixmapPtr grab = GrabPixmap(0, 0, 480, 360);
    ASSERT_NE(grab, nullptr);
    ASSERT_EQ(grab->Width(), 480);
    ASSERT_EQ(grab->Height(), 360);
    int off = 0;
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 480; ++x) {
        const bool inside = x >= 300 && x < 330 && y >= 225 && y < 255;
        off += grab->ReadPixel(x, y) != (inside ? kBlue : 0xFF005000u);
      }
    }
    EXPECT_EQ(off, 0);
  }
  XCloseDisplay(other);
}

// A window manager that gives every window it configures one size, as some tiling ones do (one
// pixel wider first: a window that has that size already still sees it given), on a connection
// and thread of its own, for as long as it lives. Not `Running` where the display has a window
// manager already. It keeps the window wholly on the screen, as such managers do: a window
// placed for a smaller size, near the screen's edge (the backend keeps the place of the last
// opening), would reach past it, and the server keeps no pixels for that part.
class TSizingWindowManager {
 public:
  TSizingWindowManager(int width, int height) : _width(width), _height(height) {
    _display = XOpenDisplay(nullptr);
    if (!_display || pipe(_wake) != 0) {
      return;
    }
    // A second window manager is refused: the default handler would end the program.
    static bool refused;
    refused = false;
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
      refused = true;
      return 0;
    });
    XSelectInput(_display, DefaultRootWindow(_display), SubstructureRedirectMask);
    XSync(_display, False);
    XSetErrorHandler(previous);
    if (!refused) {
      _thread = std::thread([this] { Serve(); });
    }
  }
  ~TSizingWindowManager() {
    if (_thread.joinable()) {
      const char stop = 0;
      EXPECT_EQ(write(_wake[1], &stop, 1), 1);
      _thread.join();
    }
    for (const int end : _wake) {
      if (end >= 0) close(end);
    }
    // Closing the connection leaves the windows to the server and lets the next manager in.
    if (_display) XCloseDisplay(_display);
  }
  TSizingWindowManager(const TSizingWindowManager&) = delete;
  TSizingWindowManager& operator=(const TSizingWindowManager&) = delete;
  bool Running() const { return _thread.joinable(); }

 private:
  void Serve() {
    for (;;) {
      while (XPending(_display) > 0) {
        XEvent event;
        XNextEvent(_display, &event);
        if (event.type == MapRequest) {
          XMapWindow(_display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
          const int screen = DefaultScreen(_display);
          XWindowChanges changes{};
          changes.x = std::clamp(event.xconfigurerequest.x, 0,
                                 std::max(0, DisplayWidth(_display, screen) - _width));
          changes.y = std::clamp(event.xconfigurerequest.y, 0,
                                 std::max(0, DisplayHeight(_display, screen) - _height));
          changes.height = _height;
          for (const int width : {_width + 1, _width}) {
            changes.width = width;
            XConfigureWindow(_display, event.xconfigurerequest.window,
                             CWX | CWY | CWWidth | CWHeight, &changes);
          }
        }
      }
      XFlush(_display);
      pollfd ends[2] = {{ConnectionNumber(_display), POLLIN, 0}, {_wake[0], POLLIN, 0}};
      if (poll(ends, 2, -1) < 0 || (ends[1].revents & POLLIN) != 0) {
        return;
      }
    }
  }

  int _width, _height;
  Display* _display = nullptr;
  int _wake[2] = {-1, -1};
  std::thread _thread;
};

// A window manager keeps the window at its size as it opens at another (a tiling one, in the
// window's place): the picture keeps the size asked for and the window shows it stretched over
// all of it, also after a frame drawn in part. The window's buffers, of that size, keep what was
// drawn into them: a window that keeps its back buffer, only not of the picture's size.
TEST_F(GlDrawing, AWindowKeptAtItsSizeAsItOpensAtAnotherShowsTheWholePictureStretched) {
  ASSERT_TRUE(Graphics(640, 480));
  Flip(0);
  const Window window = GraphicsXWindow();
  if (window == None) GTEST_SKIP() << "no X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const unsigned exposures = WindowExposures();
  {
    TSizingWindowManager manager(640, 480);
    if (!manager.Running()) GTEST_SKIP() << "the display has a window manager";
    ASSERT_TRUE(Graphics(320, 240));
    // The window system asks for the picture of the window it mapped: that frame is drawn whole
    // anyway, the next one drawn in part.
    ASSERT_TRUE(PollUntil([&] { return SdlWindowIs(640, 480) && WindowExposures() != exposures; }));
  }
  EXPECT_EQ(GraphicsWidth(), 320);
  // The square twice its size at twice its place, on the picture's green.
  SquareOnGreen(100, 100);
  Flip(0);
  EXPECT_EQ(OffTheSquare(other, window, 640, 480, {200, 200, 60, 60}, 1), 0);
  const uint64_t inPart = RedrawCounts().partial;
  SquareOnGreen(150, 100);
  Flip(0);
  EXPECT_EQ(RedrawCounts().partial, inPart + 1) << RedrawCountsLine();
  EXPECT_EQ(OffTheSquare(other, window, 640, 480, {300, 200, 60, 60}, 1), 0);
  XCloseDisplay(other);
}

// A window of another client over all of the program's 320 x 240 one, as a pop-up or a screen
// locker lies (the window manager does not place it), mapped and on top.
Window CoverWhole(Display* other, Window window) {
  const Window root = DefaultRootWindow(other);
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(other, window, root, 0, 0, &x, &y, &child);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFF00FF;
  const Window cover =
      XCreateWindow(other, root, x - 10, y - 10, 340, 260, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(other, cover);
  XSync(other, False);
  return cover;
}

// Another window over all of the program's (one the window manager does not place, as a pop-up
// or a screen locker lies): the window system tells the program's window covered, which nobody
// sees then. As that window goes the program's shows again, and the same frame as before is
// drawn whole: the window system kept nothing of the covered picture.
TEST_F(GlDrawing, AWindowCoveredWholeIsUnseenAndDrawnWholeOnceUncovered) {
  SquareOnGreen(100, 100);
  Flip(0);
  const Window window = GraphicsXWindow();
  if (window == None) GTEST_SKIP() << "no X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window cover = CoverWhole(other, window);
  EXPECT_TRUE(PollUntil(WindowUnseen));
  XDestroyWindow(other, cover);
  XSync(other, False);
  EXPECT_TRUE(PollUntil([] { return !WindowUnseen(); }));
  SquareOnGreen(100, 100);
  Flip(0);
  EXPECT_EQ(OffTheSquare(other, window, 320, 240, {100, 100, 30, 30}, 0), 0);
  XCloseDisplay(other);
}

// Another client maps and unmaps a window over all of the program's tens of thousands of times
// between two polls, then the window manager's close request comes: the poll still takes that
// request, and the window is as the last change left it (not as the first), covered, and then
// shown again. Queued one by one, the changes filled the event queue, which lost the request
// behind them.
TEST_F(GlDrawing, AFloodOfCoverChangesLosesNoCloseRequest) {
  Flip(0);
  const Window window = GraphicsXWindow();
  if (window == None) GTEST_SKIP() << "no X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window cover = CoverWhole(other, window);
  EXPECT_TRUE(PollUntil(WindowUnseen));
  for (int i = 0; i < 30000; ++i) {
    XUnmapWindow(other, cover);
    XMapRaised(other, cover);
  }
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(other, window, False, NoEventMask, &close);
  XSync(other, False);
  EXPECT_TRUE(PollUntil(AppTerminate));
  EXPECT_TRUE(WindowUnseen());
  XDestroyWindow(other, cover);
  XSync(other, False);
  EXPECT_TRUE(PollUntil([] { return !WindowUnseen(); }));
  XCloseDisplay(other);
  // The close request stays taken until the input starts over.
  ResetInput();
}

// Out of sight the loop sleeps on the window system's connection: the sleep lasts its whole time
// while the window system has nothing to say (a wait that ended early had something to read), and
// ends as soon as another client speaks to the window.
TEST_F(GlDrawing, TheSleepOutOfSightEndsWhenTheWindowSystemSpeaksAndOnlyThen) {
  Flip(0);
  Display* own = nullptr;
  const Window window = GraphicsXWindow(&own);
  if (window == None) GTEST_SKIP() << "no X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window cover = CoverWhole(other, window);
  EXPECT_TRUE(PollUntil(WindowUnseen));
  using std::chrono::steady_clock;
  const auto quiet = std::chrono::milliseconds(200);
  bool whole = false;
  // Another test's pointer or window may speak meanwhile; a few tries find a quiet spell.
  for (int i = 0; i < 5 && !whole; ++i) {
    PollSystem();
    const auto start = steady_clock::now();
    WaitForEvents(static_cast<int32_t>(quiet.count()));
    whole = steady_clock::now() - start >= quiet;
    if (!whole) {
      EXPECT_GT(XPending(own), 0) << "the sleep ended with nothing to read";
    }
  }
  EXPECT_TRUE(whole);
  PollSystem();
  XEvent ping{};
  ping.xclient.type = ClientMessage;
  ping.xclient.window = window;
  ping.xclient.message_type = XInternAtom(other, "VORNIX_TEST_PING", False);
  ping.xclient.format = 32;
  XSendEvent(other, window, False, NoEventMask, &ping);
  XSync(other, False);
  const auto start = steady_clock::now();
  WaitForEvents(120000);
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(60));
  XDestroyWindow(other, cover);
  XSync(other, False);
  EXPECT_TRUE(PollUntil([] { return !WindowUnseen(); }));
  XCloseDisplay(other);
}

// The size the window's size hints pin it to for the window manager; 0 x 0 where they leave it
// free, -1 x -1 where they bound it otherwise.
std::pair<int, int> PinnedSize(Display* display, Window window) {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display, window, &hints, &supplied) == 0 ||
      (hints.flags & (PMinSize | PMaxSize)) == 0) {
    return {0, 0};
  }
  if ((hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize) ||
      hints.min_width != hints.max_width || hints.min_height != hints.max_height) {
    return {-1, -1};
  }
  return {hints.min_width, hints.min_height};
}

// The window's state as a window manager sets it: held in its full screen (among other states)
// or not.
void ManagerState(Display* display, Window window, bool fullScreen) {
  const Atom states[] = {XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False),
                         XInternAtom(display, "_NET_WM_STATE_ABOVE", False)};
  XChangeProperty(
      display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
      reinterpret_cast<const unsigned char*>(fullScreen ? states : states + 1), fullScreen ? 2 : 1);
  XSync(display, False);
}

// While the window manager holds the window in its own full screen, the window's size is left
// free for it to fill the screen with; once it lets go, the size is pinned again as it was. Opened
// again as a window meanwhile, the window asks the manager to let go, and the size it was opened
// at stands.
TEST_F(GlDrawing, TheWindowManagersFullScreenLeavesTheWindowsSizeFreeUntilItLetsGo) {
  const Window window = GraphicsXWindow();
  if (window == None) GTEST_SKIP() << "no X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  using TSize = std::pair<int, int>;
  EXPECT_EQ(PinnedSize(other, window), TSize(320, 240));
  ManagerState(other, window, true);
  EXPECT_TRUE(PollUntil([&] { return PinnedSize(other, window) == TSize(0, 0); }));
  ManagerState(other, window, false);
  EXPECT_TRUE(PollUntil([&] { return PinnedSize(other, window) == TSize(320, 240); }));

  ManagerState(other, window, true);
  EXPECT_TRUE(PollUntil([&] { return PinnedSize(other, window) == TSize(0, 0); }));
  // The request to let go goes to the root window, where the manager listens.
  XSelectInput(other, DefaultRootWindow(other), SubstructureNotifyMask);
  XSync(other, False);
  ASSERT_TRUE(Graphics(200, 150));
  const Atom state = XInternAtom(other, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(other, "_NET_WM_STATE_FULLSCREEN", False);
  bool asked = false;
  EXPECT_TRUE(PollUntil([&] {
    XEvent request{};
    while (!asked && XCheckTypedWindowEvent(other, window, ClientMessage, &request)) {
      asked = request.xclient.message_type == state && request.xclient.data.l[0] == 0 &&
              static_cast<Atom>(request.xclient.data.l[1]) == fullScreen;
    }
    return asked;
  }));
  ManagerState(other, window, false);
  // The window's next size, given after the state, shows that the poll took the state in.
  XResizeWindow(other, window, 210, 160);
  XSync(other, False);
  ASSERT_TRUE(PollUntil([] { return SdlWindowIs(210, 160); }));
  EXPECT_EQ(PinnedSize(other, window), TSize(200, 150));
  XDeleteProperty(other, window, state);
  XCloseDisplay(other);
}
#endif

TEST_F(GlDrawing, AlphaAndAdditiveBlending) {
  SetColor(100, 100, 100);
  DrawRect(0, 0, 40, 10);
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  SetAlpha(0.5f);
  DrawRect(0, 0, 10, 10);
  SetBlend(LIGHTBLEND);
  DrawRect(10, 0, 10, 10);
  SetColor(255, 0, 0);
  SetAlpha(1);
  DrawRect(20, 0, 10, 10);
  const auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
  const uint32_t blended = Pixel(5, 5);
  EXPECT_NEAR(channel(blended, 16), 178, 1);  // 100 + (255 - 100) / 2
  const uint32_t added = Pixel(15, 5);
  EXPECT_NEAR(channel(added, 16), 228, 1);  // 100 + 255 / 2
  const uint32_t light = Pixel(25, 5);
  EXPECT_EQ(channel(light, 16), 255);
  EXPECT_EQ(channel(light, 8), 100);
  EXPECT_EQ(Pixel(35, 5), 0xFF646464u);  // untouched by the blends
}

TEST_F(GlDrawing, ViewportClipsAndClsClearsOnlyTheViewport) {
  SetViewport(10, 10, 20, 20);
  SetColor(0, 255, 0);
  DrawRect(0, 0, 100, 100);
  EXPECT_EQ(Pixel(5, 5), kBlack);
  EXPECT_EQ(Pixel(10, 10), kGreen);
  EXPECT_EQ(Pixel(29, 29), kGreen);
  EXPECT_EQ(Pixel(30, 30), kBlack);
  SetClsColor(0, 0, 255);
  SetViewport(20, 20, 5, 5);
  Cls();
  EXPECT_EQ(Pixel(22, 22), kBlue);
  EXPECT_EQ(Pixel(15, 15), kGreen);
}

TEST_F(GlDrawing, OriginScaleRotationAndHandles) {
  SetColor(255, 0, 0);
  SetOrigin(100, 0);
  SetScale(2, 3);
  DrawRect(10, 10, 5, 5);  // x 110..120, y 10..25
  EXPECT_EQ(Pixel(110, 10), kRed);
  EXPECT_EQ(Pixel(119, 24), kRed);
  EXPECT_EQ(Pixel(120, 24), kBlack);
  EXPECT_EQ(Pixel(119, 25), kBlack);
  EXPECT_EQ(Pixel(15, 15), kBlack);

  SetOrigin(0, 0);
  SetScale(1, 1);
  SetRotation(90);  // clockwise on screen: the rectangle's width now runs downwards
  SetColor(0, 255, 0);
  DrawRect(50, 100, 20, 4);  // x 46..50, y 100..120
  EXPECT_EQ(Pixel(47, 118), kGreen);
  EXPECT_EQ(Pixel(52, 102), kBlack);
  SetRotation(0);

  auto image = Pattern();
  ASSERT_TRUE(image);
  SetImageHandle(image, 2, 1);
  SetColor(255, 255, 255);
  DrawImage(image, 200, 100);  // top left at 198, 99
  EXPECT_EQ(Pixel(198, 99), kRed);
  EXPECT_EQ(Pixel(201, 99), kWhite);
  EXPECT_EQ(Pixel(199, 100), 0xFFFFFF00u);
  SetScale(2, 2);
  DrawImage(image, 200, 150);  // handle scaled too: top left at 196, 148, pixels 2 x 2
  EXPECT_EQ(Pixel(196, 148), kRed);
  EXPECT_EQ(Pixel(197, 149), kRed);
  EXPECT_EQ(Pixel(198, 148), kGreen);
  SetScale(1, 1);
  // Part of the image, stretched, with the handle in target units.
  DrawSubImageRect(image, 250, 50, 8, 8, 2, 0, 2, 1, 4, 4);  // blue and white, 4 x 8 each
  EXPECT_EQ(Pixel(246, 46), kBlue);
  EXPECT_EQ(Pixel(250, 53), kWhite);
  EXPECT_EQ(Pixel(254, 50), kBlack);
}

TEST_F(GlDrawing, LinesOvalsAndPolygonsCoverTheirPixels) {
  SetColor(255, 255, 255);
  DrawLine(10, 50, 60, 50);
  EXPECT_EQ(Pixel(30, 50), kWhite);
  EXPECT_EQ(Pixel(30, 53), kBlack);
  DrawOval(100, 100, 40, 20);
  EXPECT_EQ(Pixel(120, 110), kWhite);
  EXPECT_EQ(Pixel(101, 101), kBlack);  // the corner of the bounding box stays empty
  DrawPoly({200, 10, 240, 10, 200, 50});
  EXPECT_EQ(Pixel(205, 15), kWhite);
  EXPECT_EQ(Pixel(235, 45), kBlack);
}

TEST_F(GlDrawing, LockedFramesShowTheirNewPixelsAfterUnlock) {
  auto image = Pattern();
  SetColor(255, 255, 255);
  DrawImage(image, 0, 0);
  EXPECT_EQ(Pixel(0, 0), kRed);
  auto pixels = LockImage(image);
  pixels->WritePixel(0, 0, kBlue);
  UnlockImage(image);
  DrawImage(image, 0, 0);
  EXPECT_EQ(Pixel(0, 0), kBlue);

  // A frame added in another pixel format draws the same.
  auto bgr = TPixmap::Create(4, 2, PF_BGR888);
  bgr->ClearPixels(kGreen);
  image->AddFrame(bgr);
  DrawImage(image, 10, 10, 1);
  EXPECT_EQ(Pixel(13, 11), kGreen);
}

TEST_F(GlDrawing, MaskedImagesDropTheMaskColourOfColourOnlyPixmaps) {
  auto pixmap = TPixmap::Create(2, 1, PF_RGB888);
  pixmap->WritePixel(0, 0, 0xFFFF00FFu);
  pixmap->WritePixel(1, 0, kGreen);
  SetMaskColor(255, 0, 255);
  auto image = LoadImage(pixmap, MASKEDIMAGE);
  SetMaskColor(0, 0, 0);
  EXPECT_EQ(image->frames[0]->ReadPixel(0, 0) >> 24, 0u);
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  DrawImage(image, 10, 10);
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(11, 10), kGreen);
}

TEST_F(GlDrawing, ReopeningAtAnotherSizeKeepsImagesAndTheGrabReadsTheShownFrame) {
  auto image = Pattern();
  SetColor(255, 255, 255);
  DrawImage(image, 0, 0);  // the texture exists before the reopening
  ASSERT_TRUE(Graphics(200, 100));
  EXPECT_EQ(GraphicsWidth(), 200);
  int x, y, w, h;
  GetViewport(x, y, w, h);
  EXPECT_EQ(w, 200);
  SetColor(255, 255, 255);
  DrawImage(image, 190, 90);
  Flip(0);
  EXPECT_EQ(Pixel(190, 90), kRed);
  EXPECT_EQ(Pixel(193, 91), 0xFFFF00FFu);
  auto outside = GrabPixmap(150, 80, 100, 100);  // cut to the window
  EXPECT_EQ(outside->Width(), 50);
  EXPECT_EQ(outside->Height(), 20);

  // Full screen takes the desktop's own mode; the image still draws there and back in a window.
  ASSERT_TRUE(Graphics(640, 480, 32));
  EXPECT_EQ(GraphicsWidth(), DesktopWidth());
  EXPECT_EQ(GraphicsHeight(), DesktopHeight());
  EXPECT_EQ(GraphicsDepth(), 32);
  SetColor(255, 255, 255);
  DrawImage(image, 0, 0);
  EXPECT_EQ(Pixel(3, 0), kWhite);
  ASSERT_TRUE(Graphics(320, 240));
  EXPECT_EQ(GraphicsWidth(), 320);
}

TEST_F(GlDrawing, TextUsesTheImageFont) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no DejaVu font";
  auto font = LoadImageFont(path, 20, 0);
  ASSERT_TRUE(font);
  SetImageFont(font);
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  DrawText("II", 10, 10);
  auto grab = GrabPixmap(0, 0, 60, 40);
  int lit = 0;
  for (int yy = 0; yy < 40; ++yy) {
    for (int xx = 0; xx < 60; ++xx) lit += grab->ReadPixel(xx, yy) == kWhite;
  }
  EXPECT_GT(lit, 20);
  SetImageFont(nullptr);
}

TEST_F(GlDrawing, WithoutAnImageFontTextDrawsInTheLayersOwnFont) {
  SetImageFont(nullptr);
  ASSERT_TRUE(GetImageFont());
  EXPECT_EQ(GetImageFont()->font->Size(), kBuiltinFontSize);
  SetClsColor(0, 0, 0);
  Cls();
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  DrawText("FPS: 60", 10, 10);
  auto grab = GrabPixmap(0, 0, 80, 30);
  int lit = 0;
  for (int yy = 0; yy < 30; ++yy) {
    for (int xx = 0; xx < 80; ++xx) lit += (grab->ReadPixel(xx, yy) & 0xFF) > 128;
  }
  EXPECT_GT(lit, 20);
}

TEST_F(GlDrawing, PolygonsFillEveryTriangleOfTheirFan) {
  // Regular polygons around (160, 120): a pixel just inside the middle of every edge is lit,
  // whether the fan has an odd or an even number of triangles.
  SetColor(255, 255, 255);
  for (const int corners : {3, 4, 5, 6, 7}) {
    SCOPED_TRACE(corners);
    SetClsColor(0, 0, 0);
    Cls();
    std::vector<float> points;
    for (int i = 0; i < corners; ++i) {
      const double angle = 2 * 3.14159265358979 * i / corners;
      points.push_back(160 + 100 * static_cast<float>(std::cos(angle)));
      points.push_back(120 + 100 * static_cast<float>(std::sin(angle)));
    }
    DrawPoly(points);
    for (int i = 0; i < corners; ++i) {
      const size_t a = static_cast<size_t>(i) * 2, b = static_cast<size_t>((i + 1) % corners) * 2;
      const float mx = (points[a] + points[b]) / 2, my = (points[a + 1] + points[b + 1]) / 2;
      const int x = static_cast<int>(160 + (mx - 160) * 0.9f);
      const int y = static_cast<int>(120 + (my - 120) * 0.9f);
      EXPECT_EQ(Pixel(x, y), kWhite) << "edge " << i << " at " << x << "," << y;
    }
    EXPECT_EQ(Pixel(160, 120), kWhite);
    EXPECT_EQ(Pixel(5, 5), kBlack);
  }
}

TEST_F(GlDrawing, EachDrawFollowsTheStateAndHandleOfItsMoment) {
  auto image = Pattern();
  auto wide = TPixmap::Create(8, 2, PF_RGBA8888);
  wide->ClearPixels(kBlue);
  auto blue = LoadImage(wide, 0);
  SetColor(255, 255, 255);
  DrawImage(image, 10, 10);
  SetImageHandle(image, 2, 1);
  DrawImage(image, 30, 10);  // the same image again, now from its new handle: top left 28, 9
  DrawImage(blue, 50, 10);   // another size, same handle
  SetScale(2, 1);
  DrawImage(image, 80, 10);  // twice as wide: top left 76, 9
  SetScale(1, 1);
  SetColor(0, 255, 0);
  DrawImage(blue, 100, 10);  // green tint on blue: black
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(28, 9), kRed);
  EXPECT_EQ(Pixel(31, 9), kWhite);
  EXPECT_EQ(Pixel(32, 9), kBlack);
  EXPECT_EQ(Pixel(57, 10), kBlue);
  EXPECT_EQ(Pixel(58, 10), kBlack);
  EXPECT_EQ(Pixel(77, 9), kRed);
  EXPECT_EQ(Pixel(78, 9), kGreen);
  EXPECT_EQ(Pixel(83, 9), kWhite);
  EXPECT_EQ(Pixel(100, 10), kBlack);
  SetColor(255, 255, 255);
  DrawImage(blue, 100, 20);
  EXPECT_EQ(Pixel(100, 20), kBlue);
}

TEST_F(GlDrawing, TextDrawsInTheFontOfTheMomentBeyondLatinOneToo) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no DejaVu font";
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  // Rows of lit pixels of a text drawn at the top left.
  const auto inkRows = [](const std::string& text) {
    SetClsColor(0, 0, 0);
    Cls();
    DrawText(text, 0, 0);
    auto grab = GrabPixmap(0, 0, 100, 100);
    int rows = 0;
    for (int y = 0; y < 100; ++y) {
      bool lit = false;
      for (int x = 0; x < 100; ++x) lit = lit || (grab->ReadPixel(x, y) & 0xFFFFFF) != 0;
      rows += lit;
    }
    return rows;
  };
  auto small = LoadImageFont(path, 10, 0);
  auto large = LoadImageFont(path, 40, 0);
  SetImageFont(small);
  const int smallRows = inkRows("I");
  SetImageFont(large);
  const int largeRows = inkRows("I");
  SetImageFont(small);
  EXPECT_EQ(inkRows("I"), smallRows);
  EXPECT_GT(smallRows, 3);
  EXPECT_GT(largeRows, 3 * smallRows);
  SetImageFont(large);
  EXPECT_GT(inkRows("\xE2\x82\xAC"), 3 * smallRows);  // the euro sign, U+20AC
  SetImageFont(nullptr);
}

TEST_F(GlDrawing, DrawingAgainAllocatesNothing) {
  if (!AllocationsWatched()) {
    GTEST_SKIP() << "allocations are not counted in the Windows build";
  }
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  auto font = std::filesystem::exists(path) ? LoadImageFont(path, 16) : nullptr;
  SetImageFont(font);
  auto image = Pattern();
  const std::vector<float> points = {10, 10, 50, 10, 60, 40, 30, 60, 5, 40};
  const std::string text = "Wages & skills \xE2\x82\xAC 12";
  // Each frame moves the image, so that every one is drawn, not found the same as the last.
  const auto frame = [&](float shift) {
    Cls();
    SetColor(200, 100, 50);
    SetAlpha(0.5f);
    SetRotation(30);
    DrawRect(10, 10, 20, 20);
    DrawLine(0, 0, 100, 80);
    DrawOval(100, 100, 50, 30);
    DrawPoly(points);
    SetRotation(0);
    DrawImage(image, 200 + shift, 20);
    DrawSubImageRect(image, 220, 20, 8, 8, 1, 0, 2, 2);
    DrawText(text, 10, 200);
    Flip(0);
  };
  // The first frame makes textures, glyphs and buffers; the next two the lists of the frame in
  // the making (the last frame's are kept as the picture shown) and whatever the driver makes for
  // drawing a part of the picture again (Mesa's software renderer compiles its shaders then).
  frame(0);
  frame(1);
  frame(2);
  {
    const TCountedAllocations counted;
    frame(3);
    EXPECT_EQ(counted.Count(), 0);
  }
  SetImageFont(nullptr);
}

// A grab reads the frame in the making, and after the flip the frame just shown, and the window
// shows that frame, whether its back buffer holds the frame shown last (age 1: only what changed
// is copied into it) or not (age 2, spoilt before each copy: what changed goes onto the window
// without a swap where that can be done, else the whole picture is copied and swapped), or the
// window system tells no age (as Xvfb's: a back buffer kept across swaps is drawn into straight).
// The Windows build runs the same cases on Direct3D 11 and 9, which compare frames the same way.
struct TFrameTarget {
  const char* name;
  std::shared_ptr<TDrawBackend> (*driver)();
  int age;                // of the OpenGL window's back buffer (-1: what its window system tells)
  bool subBuffer = true;  // parts of the back buffer can be put on the window without a swap
};

class GlFrameTargets : public ::testing::TestWithParam<TFrameTarget> {
 protected:
  void SetUp() override {
    const std::shared_ptr<TDrawBackend> driver = GetParam().driver();
    if (!driver) GTEST_SKIP() << GetParam().name << " is missing";
    SetGraphicsDriver(driver);
    ForceGlBufferAge(GetParam().age);
    ForceGlNoSubBufferCopy(!GetParam().subBuffer);
    if (!Graphics(200, 150)) GTEST_SKIP() << "no display";
    ResetDrawState();
  }
  void TearDown() override {
    ForceGlBufferAge(-1);
    ForceGlNoSubBufferCopy(false);
    ResetDrawState();
    CloseGraphics();
    SetGraphicsDriver(OpenGLDriver());
  }
  // How many pixels of the window as the X server shows it differ from the frame just shown as a
  // grab reads it (0 where the window cannot be read so).
  static int StaleInTheWindow() {
#ifdef _WIN32
    return 0;
#else
    Display* display = nullptr;
    const Window window = GraphicsXWindow(&display);
    if (window == None) {
      return 0;
    }
    const int width = GraphicsWidth(), height = GraphicsHeight();
    XImage* shown = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shown) {
      ADD_FAILURE() << "XGetImage failed";
      return 0;
    }
    auto grab = GrabPixmap(0, 0, width, height);
    int stale = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        stale += (grab->ReadPixel(x, y) & 0xFFFFFFu) != (XGetPixel(shown, x, y) & 0xFFFFFFu);
      }
    }
    XDestroyImage(shown);
    return stale;
#endif
  }
  static uint32_t Pixel(int x, int y) {
    auto grab = GrabPixmap(x, y, 1, 1);
    return grab ? grab->ReadPixel(0, 0) : 0;
  }
  // A window of 200 x 150 pixels, drawn in them or, `scaled`, in 300 x 225 units.
  static void Open(bool scaled) {
    ASSERT_TRUE(Graphics(200, 150));
    ResetDrawState();
    if (scaled) {
      SetVirtualResolution(300, 225);
      SetViewport(0, 0, 300, 225);
    }
  }
  // How many window pixels of the picture shown differ from the same frame drawn whole, which
  // the window system asking for the picture again brings about.
  static int OffFromTheWholeFrame(const std::function<void()>& frame) {
    EXPECT_EQ(StaleInTheWindow(), 0);
    const auto width = GraphicsWidth(), height = GraphicsHeight();
    auto drawnAgain = GrabPixmap(0, 0, width, height);
    InjectWindowExposed();
    PollSystem();
    frame();
    EXPECT_GT(GetGraphicsDriver()->LastFrameDrawCalls(), 0);
    auto whole = GrabPixmap(0, 0, width, height);
    int off = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) off += drawnAgain->ReadPixel(x, y) != whole->ReadPixel(x, y);
    }
    return off;
  }
  // Repeats the frame until the window system has asked for the new window's picture (at some
  // point after it opened) and the frame draws nothing any more.
  static void SettleOn(const std::function<void()>& frame) {
    const auto start = std::chrono::steady_clock::now();
    do {
      frame();
    } while (GetGraphicsDriver()->LastFrameDrawCalls() != 0 &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
    EXPECT_EQ(GetGraphicsDriver()->LastFrameDrawCalls(), 0);
  }
};

TEST_P(GlFrameTargets, GrabsReadTheFrameInTheMakingAndTheFrameJustShown) {
  SetClsColor(0, 0, 0);
  Cls();
  SetColor(255, 0, 0);
  DrawRect(0, 0, 100, 150);
  EXPECT_EQ(Pixel(10, 10), kRed);
  Flip(0);
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(150, 10), kBlack);
  Flip(0);  // nothing drawn since: still the same frame
  EXPECT_EQ(Pixel(10, 140), kRed);
  SetColor(0, 255, 0);
  DrawRect(100, 0, 100, 150);  // drawing goes on over the frame shown last
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(199, 149), kGreen);
  Flip(0);
  SetClsColor(0, 0, 255);
  Cls();
  Flip(0);
  auto whole = GrabPixmap(0, 0, 200, 150);
  EXPECT_EQ(whole->ReadPixel(0, 0), kBlue);
  EXPECT_EQ(whole->ReadPixel(199, 149), kBlue);

  // Another size: the picture covers the whole window, corner to corner.
  ASSERT_TRUE(Graphics(120, 90));
  ResetDrawState();
  SetColor(255, 255, 255);
  DrawRect(0, 0, 120, 90);
  Flip(0);
  EXPECT_EQ(Pixel(0, 0), kWhite);
  EXPECT_EQ(Pixel(119, 89), kWhite);
  EXPECT_EQ(GrabPixmap(0, 0, 500, 500)->Width(), 120);
}

// A virtual resolution other than the window's size is drawn 1:1 and scaled onto the window
// once, box-filtered, and grabs read the scaled picture in the making and after the flip. At
// 1280 x 720 tiles cut from a sheet show nothing of their neighbour on the sheet (no bleeding, no
// seams); at 960 x 540 one-unit stripes average to an even grey instead of dropping out.
TEST_P(GlFrameTargets, AVirtualResolutionIsDrawnWholeAndScaledOnce) {
  const auto designed = [](int width, int height) {
    ASSERT_TRUE(Graphics(width, height));
    ResetDrawState();
    SetVirtualResolution(1920, 1080);
    SetViewport(0, 0, 1920, 1080);
    SetClsColor(0, 0, 0);
    Cls();
    SetColor(255, 255, 255);
  };
  designed(1280, 720);
  auto sheet = TPixmap::Create(8, 4, PF_RGBA8888);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) sheet->WritePixel(x, y, x < 4 ? kGreen : kRed);
  }
  auto tiles = LoadImage(sheet, FILTEREDIMAGE);
  for (int y = 0; y < 1080; y += 4) {
    for (int x = 0; x < 1920; x += 4) DrawSubImageRect(tiles, x, y, 4, 4, 0, 0, 4, 4);
  }
  const auto countOff = [](int width, int height, const auto& wrong) {
    auto grab = GrabPixmap(0, 0, width, height);
    EXPECT_EQ(grab->Width(), width);
    int off = 0;
    for (int y = 0; y < grab->Height(); ++y) {
      for (int x = 0; x < grab->Width(); ++x) off += wrong(grab->ReadPixel(x, y)) ? 1 : 0;
    }
    return off;
  };
  const auto notGreen = [](uint32_t p) { return p != kGreen; };
  EXPECT_EQ(countOff(1280, 720, notGreen), 0);
  Flip(0);
  EXPECT_EQ(countOff(1280, 720, notGreen), 0);

  designed(960, 540);
  for (int x = 0; x < 1920; x += 2) DrawRect(static_cast<float>(x), 0, 1, 1080);
  Flip(0);
  EXPECT_EQ(countOff(960, 540, [](uint32_t p) { return std::abs(int(p & 0xFF) - 128) > 2; }), 0);

  // The window's own size draws straight in window pixels again.
  SetVirtualResolution(960, 540);
  SetViewport(0, 0, 960, 540);
  Cls();
  SetColor(255, 0, 0);
  DrawRect(0, 0, 1, 1);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(1, 0), kBlack);
}

// A frame equal to the one shown is neither drawn nor swapped, and a grab still reads it; a
// frame in which something moved is drawn again where it moved, and comes out as the whole frame
// drawn anew (which the window system asking for the picture again brings about), in window
// pixels and in a picture scaled onto the window. The squares around the moving one, drawn in
// the same batch before it, lie outside the part drawn again, across its edge and inside it; a
// batch of another blend mode follows.
TEST_P(GlFrameTargets, AFrameDrawsOnlyWhatDiffersFromTheOneShown) {
  const auto drawCalls = [] { return GetGraphicsDriver()->LastFrameDrawCalls(); };
  const auto frame = [](float squareX) {
    SetClsColor(0, 0, 0);
    Cls();
    SetBlend(ALPHABLEND);
    SetColor(255, 0, 0);
    SetAlpha(0.75f);
    DrawRect(0, 0, 100, 150);
    SetColor(0, 255, 0);
    for (float x = 0; x < 200; x += 25) {
      DrawRect(x, 45, 10, 10);
      DrawRect(x, 120, 10, 10);
    }
    SetColor(0, 0, 255);
    SetAlpha(1);
    DrawRect(squareX, 10, 40, 40);
    SetBlend(LIGHTBLEND);
    SetColor(0, 80, 0);
    DrawRect(60, 20, 10, 10);
    Flip(0);
  };
  // A point given in drawing units.
  const auto at = [](float x, float y) {
    return Pixel(static_cast<int>(x * GraphicsWidth() / VirtualResolutionWidth()),
                 static_cast<int>(y * GraphicsHeight() / VirtualResolutionHeight()));
  };
  const auto asWhenDrawnWhole = [&](float squareX) {
    return OffFromTheWholeFrame([&] { frame(squareX); });
  };
  for (const bool scaled : {false, true}) {
    SCOPED_TRACE(scaled ? "scaled" : "window pixels");
    ASSERT_NO_FATAL_FAILURE(Open(scaled));
    frame(10);
    EXPECT_GT(drawCalls(), 0);
    const uint32_t red = at(50, 100);
    EXPECT_EQ(at(30, 30), kBlue);
    SettleOn([&] { frame(10); });
    EXPECT_EQ(at(30, 30), kBlue);
    EXPECT_EQ(at(50, 100), red);

    frame(130);
    EXPECT_GT(drawCalls(), 0);
    EXPECT_EQ(at(30, 30), red);
    EXPECT_EQ(at(150, 30), kBlue);
    EXPECT_EQ(asWhenDrawnWhole(130), 0);
    frame(77.3f);  // across the edge of the red, at a fraction of a pixel
    EXPECT_EQ(asWhenDrawnWhole(77.3f), 0);
  }
}

// Things that change far apart from each other, more of them than the changed area is kept in
// parts, come out as the whole frame drawn anew, in window pixels and scaled onto the window.
TEST_P(GlFrameTargets, ChangesFarApartComeOutAsTheWholeFrame) {
  const auto frame = [](int step) {
    SetClsColor(0, 0, 0);
    Cls();
    for (int i = 0; i < 48; ++i) {
      SetColor(40 + i * 4, 255 - i * 4, i % 2 * 255);
      DrawRect(static_cast<float>(i % 8 * 37 + (i + step) % 3 * 2.5f),
               static_cast<float>(i / 8 * 37 + 0.5f * step), 9, 7);
    }
    Flip(0);
  };
  for (const bool scaled : {false, true}) {
    SCOPED_TRACE(scaled ? "scaled" : "window pixels");
    ASSERT_NO_FATAL_FAILURE(Open(scaled));
    SettleOn([&] { frame(0); });
    for (int step = 1; step <= 3; ++step) {
      frame(step);
      EXPECT_EQ(OffFromTheWholeFrame([&] { frame(step); }), 0) << "step " << step;
    }
  }
}

// A part of a scaled frame drawn again comes out, to the last bit, as the whole frame scaled
// anew, wherever the part lies: in a window that takes one sample a pixel (1360 x 765, a laptop's
// screen) and in ones that take grids of them. Every pixel of the backdrop differs sharply from
// its neighbours, so that a sample weighted a hair apart from the whole frame's shows; the two
// places of the square far right gave boxes 5 and 12 pixels 1 apart when samples were placed by
// the corners of each box.
TEST_P(GlFrameTargets, APartOfAScaledFrameDrawnAgainIsTheWholeFrameToTheBit) {
  auto noise = TPixmap::Create(64, 64, PF_RGBA8888);
  uint32_t draw = 12345;
  for (int y = 0; y < noise->Height(); ++y) {
    for (int x = 0; x < noise->Width(); ++x) {
      draw = draw * 1664525u + 1013904223u;
      noise->WritePixel(x, y, 0xFF000000u | draw >> 8);
    }
  }
  auto backdrop = LoadImage(noise, 0);
  const auto frame = [&](float squareX) {
    SetClsColor(0, 0, 0);
    Cls();
    SetColor(255, 255, 255);
    for (int y = 0; y < 1080; y += 64) {
      for (int x = 0; x < 1920; x += 64)
        DrawImage(backdrop, static_cast<float>(x), static_cast<float>(y));
    }
    SetColor(250, 30, 90);
    DrawRect(squareX, 300.5f + squareX * 0.37f, 37, 23);
    Flip(0);
  };
  const struct { int width, height; } windows[] = {{1360, 765}, {800, 450}, {640, 216}};
  for (const auto& window : windows) {
    SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
    ASSERT_TRUE(Graphics(window.width, window.height));
    ResetDrawState();
    SetVirtualResolution(1920, 1080);
    SetViewport(0, 0, 1920, 1080);
    SettleOn([&] { frame(100); });
    for (const float x : {400.0f, 1655.7f, 1697.0f, 100.0f}) {
      frame(x);
      EXPECT_GT(GetGraphicsDriver()->LastFrameDrawCalls(), 0);
      EXPECT_EQ(OffFromTheWholeFrame([&] { frame(x); }), 0) << "square at " << x;
    }
  }
}

// Drawing a frame that blends over what is there without clearing it first changes the picture
// each time, so such a frame is always drawn, even when its calls repeat the last frame's.
TEST_P(GlFrameTargets, AFrameThatBlendsOverThePictureIsAlwaysDrawn) {
  SetClsColor(0, 0, 0);
  Cls();
  Flip(0);
  const auto veil = [] {
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
    SetAlpha(0.5f);
    DrawRect(0, 0, 200, 150);
    Flip(0);
  };
  veil();
  const uint32_t once = Pixel(5, 5) & 0xFF;
  veil();
  EXPECT_GT(Pixel(5, 5) & 0xFF, once);
}

// The route of each frame onto the window follows that frame's back buffer age and swap interval,
// both of which may change from one frame to the next, and the window shows every frame right.
TEST_P(GlFrameTargets, EachFramesRouteFollowsItsAgeAndInterval) {
  if (GetParam().driver != &OpenGLDriver || GetParam().age != 1 || !GetParam().subBuffer) {
    GTEST_SKIP() << "the route is the OpenGL backend's, and sets its own ages";
  }
  const auto frame = [](float x, int sync) {
    SetClsColor(0, 0, 0);
    Cls();
    SetColor(255, 0, 0);
    DrawRect(x, 20, 30, 30);
    Flip(sync);
  };
  SettleOn([&] { frame(10, 0); });
  const TFrameRoute noAge = CanCopySubBuffer() ? TFrameRoute::SubBuffer : TFrameRoute::Whole;
  struct TStep {
    int age, sync;
    TFrameRoute route;
  };
  const TStep steps[] = {
      {1, 0, TFrameRoute::BackBuffer}, {2, 0, noAge}, {2, 1, TFrameRoute::Whole},
      {1, 1, TFrameRoute::BackBuffer}, {0, 0, noAge}, {0, 1, TFrameRoute::Whole},
      {1, 0, TFrameRoute::BackBuffer},
  };
  float x = 10;
  for (const TStep& step : steps) {
    SCOPED_TRACE("age " + std::to_string(step.age) + ", sync " + std::to_string(step.sync));
    ForceGlBufferAge(step.age);
    x += 7;
    frame(x, step.sync);
    EXPECT_EQ(static_cast<int>(LastFrameRoute()), static_cast<int>(step.route));
    EXPECT_EQ(Pixel(static_cast<int>(x) + 15, 30), kRed);
    EXPECT_EQ(StaleInTheWindow(), 0);
  }
}

// Pixels of an image that changed show in the next frame, though its drawing calls are the same:
// after a clear, and drawn first in a frame without one, where nothing else tells the frame apart.
TEST_P(GlFrameTargets, NewPixelsOfAnImageDrawTheFrameAgain) {
  auto pixmap = TPixmap::Create(2, 2, PF_RGBA8888);
  pixmap->ClearPixels(kRed);
  auto image = LoadImage(pixmap, 0);
  for (const bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "after a clear" : "without a clear");
    const auto frame = [&] {
      if (cleared) Cls();
      DrawImage(image, 0, 0);
      Flip(0);
    };
    LockImage(image)->WritePixel(1, 1, kRed);
    UnlockImage(image);
    frame();
    frame();
    LockImage(image)->WritePixel(1, 1, kGreen);
    UnlockImage(image);
    frame();
    EXPECT_EQ(Pixel(1, 1), kGreen);
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_EQ(StaleInTheWindow(), 0);
  }
}

#ifdef _WIN32
// How many pixels the screen shows over the window's client area, of width x height, that are not
// as a blue square in `box` on green makes them, but on a rim of two pixels along the box's edges,
// which a picture stretched blends; the whole area where it has another size.
int OffTheSquareOnScreen(int width, int height, const TPixelRect& box) {
  int shownWidth = 0, shownHeight = 0;
  const std::vector<uint32_t> shown = ShownWindowOnScreen(shownWidth, shownHeight);
  if (shownWidth != width || shownHeight != height) {
    return width * height;
  }
  return OffTheSquareIn(width, height, box, 2,
                        [&](int x, int y) { return shown[static_cast<size_t>(y * width + x)]; });
}

// The window sized from outside, larger, smaller or only wider, after the program's last look at
// its events: the next flip of the same frame draws it whole and the screen shows it stretched
// over the whole window, nothing else, also where a grab had the frame drawn before the window
// was sized. (Direct3D took the frame as shown and presented nothing, which Wine showed as the
// old picture unscaled in the corner, or cut off; Direct3D 9 lost what was drawn early with the
// textures its device reset makes anew.) The square's edges, blended by the stretch, are not
// looked at.
TEST_P(GlFrameTargets, AWindowSizedFromOutsideShowsTheSameFrameStretchedAtItsNextFlip) {
  // A back buffer age given by hand is no window's own: the screen need not show it so.
  if (GetParam().age != -1) GTEST_SKIP() << "the window system's own back buffers only";
  const auto draw = [] {
    SetClsColor(0, 80, 0);
    Cls();
    SetColor(0, 0, 255);
    DrawRect(100, 50, 40, 40);
  };
  const struct {
    int width, height;
    TPixelRect square;
    bool drawnEarly;
  } cases[] = {{400, 300, {200, 100, 80, 80}, false},
               {100, 75, {50, 25, 20, 20}, false},
               {400, 150, {200, 50, 80, 40}, false},
               {400, 300, {200, 100, 80, 80}, true}};
  for (const auto& sized : cases) {
    SCOPED_TRACE(std::to_string(sized.width) + " x " + std::to_string(sized.height) +
                 (sized.drawnEarly ? ", drawn early" : ""));
    Open(false);
    SettleOn([&] {
      draw();
      Flip(0);
    });
    draw();
    if (sized.drawnEarly) {
      ASSERT_NE(GrabPixmap(0, 0, 1, 1), nullptr);
    }
    ASSERT_TRUE(SizeShownWindowFromOutside(sized.width, sized.height));
    const uint64_t sizedBefore = RedrawCounts().whole[static_cast<size_t>(TRedrawReason::Size)];
    Flip(0);
    if (!sized.drawnEarly) {
      // The early draw is the first reason to draw that frame whole.
      EXPECT_EQ(RedrawCounts().whole[static_cast<size_t>(TRedrawReason::Size)], sizedBefore + 1);
    }
    // The screen is the X server's, which draws what Wine hands it in its own time: the frame
    // is waited for, with no flip meanwhile (the bound guards a hang).
    const auto start = std::chrono::steady_clock::now();
    int off = 0;
    do {
      off = OffTheSquareOnScreen(sized.width, sized.height, sized.square);
    } while (off != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
    EXPECT_EQ(off, 0);
    // The window's events go before the next case.
    PollSystem();
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(, GlFrameTargets,
                         ::testing::Values(TFrameTarget{"OpenGLUntold", &OpenGLDriver, -1},
                                           TFrameTarget{"OpenGLAge1", &OpenGLDriver, 1},
                                           TFrameTarget{"OpenGLAge2", &OpenGLDriver, 2},
                                           TFrameTarget{"OpenGLAge2NoPartCopy", &OpenGLDriver, 2,
                                                        false}
#ifdef _WIN32
                                           ,
                                           TFrameTarget{"Direct3D11", &Direct3D11Driver, -1},
                                           TFrameTarget{"Direct3D9", &Direct3D9Driver, -1}
#endif
                                           ),
                         [](const ::testing::TestParamInfo<TFrameTarget>& info) {
                           return std::string(info.param.name);
                         });

// The program's end destroys the window, the context and every texture while images still
// live; they die after it, as the program's static ones do, and must then release nothing, nor
// touch GL. In a child process: nothing opens after the end.
TEST(GlEnd, ImagesThatOutliveThePlatformsEndDieQuietly) {
  if (!Graphics(64, 48)) GTEST_SKIP() << "no display";
  CloseGraphics();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!Graphics(64, 48)) std::exit(3);
        TImagePtr image = LoadImage(TPixmap::Create(8, 8, PF_RGBA8888), 0);
        DrawImage(image, 4, 4);
        Flip(0);
        TCapturedConsole console;
        EndPlatform();
        image.reset();
        std::exit(console.Lines().empty() && GraphicsWidth() == 0 ? 7 : 4);
      },
      ::testing::ExitedWithCode(7), "");
}

#ifndef NDEBUG
TEST_F(GlDrawing, DebugBuildsReportGlErrorsWithCallFileAndLine) {
  TCapturedConsole console;
  const int callLine = __LINE__ + 1;
  GL_CHECK(glEnable(0xFFFF));
  ASSERT_EQ(console.Lines().size(), 1u);
  const std::string& text = console.Lines()[0];
  EXPECT_EQ(text.rfind("GL error 0x0500 in glEnable(0xFFFF) (", 0), 0u) << text;
  EXPECT_NE(text.find("platform.gfx.gl.test.cpp:" + std::to_string(callLine) + ")"),
            std::string::npos)
      << text;
}
#endif

}  // namespace

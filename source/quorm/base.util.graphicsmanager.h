#pragma once
// The graphics manager: window settings, opening and reopening the window, clearing, presenting,
// and viewports in designed coordinates. TVirtualGfx scales the designed picture uniformly into
// the window and centres it between bars. Both are process-wide singletons that live until the
// program ends (tests reset them). Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.object.h"

constexpr int RENDERER_OPENGL = 0;
constexpr int RENDERER_DIRECTX7 = 1;
constexpr int RENDERER_DIRECTX9 = 2;
constexpr int RENDERER_DIRECTX11 = 3;
constexpr int RENDERER_BUFFEREDOPENGL = 4;
constexpr int RENDERER_GL2SDL = 5;

class TGraphicsManager : public TObject {
  QUORM_CLASS(TGraphicsManager, TObject)
 public:
  int fullscreen = 0;
  int renderer = RENDERER_OPENGL;
  int colorDepth = 16;
  int realWidth = 800;
  int realHeight = 600;
  int designedWidth = -1;
  int designedHeight = -1;
  int hertz = 60;
  int vsync = 1;
  int flags = 0;

  static std::shared_ptr<TGraphicsManager> _instance;
  static TGraphicsContextPtr _g;
  static std::array<std::string, 6> RENDERER_NAMES;

  virtual int SetResolution(int width, int height);
  virtual int SetDesignedResolution(int width, int height);
  virtual int SetFullscreen(int flag, bool reinit = true);
  virtual bool GetFullscreen();
  virtual int SetVSync(int flag);
  virtual int SetHertz(int hz);
  virtual int SetColordepth(int bits);
  virtual int GetColordepth();
  virtual int SetRenderer(int id);
  virtual int GetRenderer();
  virtual std::string GetRendererName(int id = -1);
  virtual int SetFlags(int value);
  virtual int GetHeight();
  virtual int GetWidth();
  virtual int GetRealHeight();
  virtual int GetRealWidth();
  virtual bool HasBlackBars();
  virtual int SwitchFullscreen();
  // Opens or reopens the window; throws when no window can be opened.
  virtual int InitGraphics();
  virtual void _InitGraphicsDefault() = 0;  // NOLINT(bugprone-reserved-identifier): given name
  virtual void ResetVirtualGraphicsArea();
  virtual void SetupVirtualGraphicsArea();
  virtual void Cls();
  virtual void Flip(bool restrictFPS = false);
  // In designed coordinates; never reaches into the bars.
  virtual void SetViewport(int x, int y, int width, int height);
  virtual void GetViewport(int& x, int& y, int& width, int& height);
  virtual int EnableSmoothLines();
  virtual void CenterDisplay();
};

class TGraphicsManagerDefault : public TGraphicsManager {
  QUORM_CLASS(TGraphicsManagerDefault, TGraphicsManager)
 public:
  void _InitGraphicsDefault() override;
  int EnableSmoothLines() override;
  void CenterDisplay() override;

  static std::shared_ptr<TGraphicsManager> GetInstance();
  virtual void _InitGraphicsWin32();  // NOLINT(bugprone-reserved-identifier): given name
};

std::shared_ptr<TGraphicsManager> GetGraphicsManager();

// One 2D driver of the renderer fallback; a driver the machine cannot provide is null.
struct TRendererDriver {
  int id;
  std::string name;
  std::shared_ptr<TDrawBackend> driver;
};

// Opens the requested renderer, or the first other one of the table that works; `renderer`
// becomes the id that was opened. Null when none opens. The Windows build passes its four
// drivers (DirectX 11, 9, 7, OpenGL); the decision logic is the same everywhere.
// Cuts a window size to the display and the largest texture side (in full screen too), raises it
// to the smallest window of 320 x 180, and logs when it does either; InitGraphics applies it to the
// window size fields before opening.
void LimitWindowSize(int& width, int& height);

TGraphicsContextPtr InitGraphicsWithFallback(int& renderer, int width, int height, int depth,
                                             int fullscreen, int hertz, int flags,
                                             const std::vector<TRendererDriver>& drivers);

// The Windows build's handle of the active window as an int (window handles keep to 32 bits and
// are sign-extended back), and the centring of such a window: same size, not top-most, centred on
// its monitor's work area and wholly on it by the rule every window opening follows
// (PlaceWindowOnArea). Both do nothing (0) in the Linux build, where the opening alone places.
int ActiveWindowHandle();
void CentreWindowOnDesktop(int handle);

// Where a window of that size goes on a desktop of that size (halves truncated).
void CenteredWindowPosition(int desktopRight, int desktopBottom, int windowWidth, int windowHeight,
                            int& x, int& y);

// The designed picture inside the window: scale and bars, in virtual units.
class TVirtualGfx : public TObject {
  QUORM_CLASS(TVirtualGfx, TObject)
 public:
  int vwidth = 0;
  int vheight = 0;
  int effectiveVWidth = 0;
  int effectiveVHeight = 0;
  int vxoff = 0;
  int vyoff = 0;
  float vscale = 0;

  static std::shared_ptr<TVirtualGfx> instance;
  static int DTInitComplete;
  static int DTW;
  static int DTH;

  virtual std::shared_ptr<TVirtualGfx> Create(int width, int height);
  static std::shared_ptr<TVirtualGfx> getInstance();
  virtual void Init();
  static void SetVirtualGraphics(int width, int height, bool monitorStretch);
  static void ResetVirtualGraphicsArea();
  static void SetupVirtualGraphicsArea();
  virtual float VMouseX();
  virtual float VMouseY();
  // A point in virtual units (as the platform gives it) in the designed picture, clamped to it.
  float InAreaX(float virtualX) const;
  float InAreaY(float virtualY) const;
  virtual int VirtualWidth();
  virtual int VirtualHeight();
  // Window pixels of a rectangle of the designed picture; cut to the window.
  virtual TPixmapPtr VirtualGrabPixmap(int x, int y, int width, int height);
};

void InitVirtualGraphics();
void SetVirtualGraphics(int width, int height, bool monitorStretch = false);
float VMouseX();
float VMouseY();
// A point of the window (window pixels) in the designed picture, as VMouseX and VMouseY give the
// pointer's.
float VWindowX(int windowX);
float VWindowY(int windowY);
int VirtualWidth();
int VirtualHeight();
TPixmapPtr VirtualGrabPixmap(int x, int y, int width, int height);

// Drops both singletons and the context, and clears the recorded desktop size (for tests).
void ResetGraphicsManagerForTests();

#include "quorm/base.util.graphicsmanager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/platform.build.h"
#include "platform/platform.desktop.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.renderers.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TGraphicsManager)
QUORM_REGISTER_CLASS(TGraphicsManagerDefault)
QUORM_REGISTER_CLASS(TVirtualGfx)

std::shared_ptr<TGraphicsManager> TGraphicsManager::_instance;
TGraphicsContextPtr TGraphicsManager::_g;
std::array<std::string, 6> TGraphicsManager::RENDERER_NAMES = {
    "OpenGL", "DirectX 7", "DirectX 9", "DirectX 11", "Buffered OpenGL", "GL2SDL"};

std::shared_ptr<TVirtualGfx> TVirtualGfx::instance;
int TVirtualGfx::DTInitComplete = 0;
int TVirtualGfx::DTW = 0;
int TVirtualGfx::DTH = 0;

namespace {

const char* const kLogName = "GraphicsManager.InitGraphics()";

void Log(const std::string& message, int type) {
  TLogger::Log(kLogName, message, type);
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string Rect(int x, int y, int width, int height) {
  return std::to_string(x) + ", " + std::to_string(y) + ", " + Size(width, height);
}

// Where the window went, and why it is smaller than asked where it is: a line the player (and a
// test) can compare with what the screen shows.
void LogPlacement(const TWindowPlacement& placement) {
  const TDesktopRect& area = placement.area;
  const TFrameBorders& frame = placement.frame;
  const std::string on =
      "the usable area of the display (" + Rect(area.left, area.top, area.Width(), area.Height()) +
      ") with its frame (" + std::to_string(frame.left) + ", " + std::to_string(frame.top) + ", " +
      std::to_string(frame.right) + ", " + std::to_string(frame.bottom) + ")";
  if (placement.width != placement.askedWidth || placement.height != placement.askedHeight) {
    Log("A window of " + Size(placement.askedWidth, placement.askedHeight) + " does not fit " + on +
            "; it opens at " + Size(placement.width, placement.height) + ".",
        LOG_WRN);
  }
  Log("Window at " + Rect(placement.x, placement.y, placement.width, placement.height) + " on " +
          on + ".",
      LOG_INFO);
}

// The window through that renderer's driver; where it does not open, the log says why in the
// driver's words (a player's log is all there is to tell why no renderer opened).
TGraphicsContextPtr OpenRenderer(const std::string& name, std::shared_ptr<TDrawBackend> driver,
                                 int width, int height, int depth, int hertz, int flags) {
  SetGraphicsDriver(std::move(driver), 2);
  auto context = Graphics(width, height, depth, hertz, flags);
  if (!context) {
    Log(Quoted(name) + " did not open: " + GraphicsFailure(), LOG_ERR);
  }
  return context;
}

// Without a known display a window is still kept to a size whose pictures fit in memory.
constexpr int kLargestWindowSide = 8192;
// A sixth of the designed picture each way.
constexpr int kSmallestWindowWidth = 320;
constexpr int kSmallestWindowHeight = 180;

}  // namespace

// A window far larger than the display cannot be seen anyway, and every frame costs memory and
// time by the window's pixels (the off-screen picture, the window's buffers): 16384 x 16384 would
// take more than a gigabyte. Each side is kept to twice the display's (the desktop size is the
// first monitor's, and a window may span a second one) and to the largest texture the drawing
// backend takes (known once a window was open); the letterbox places the picture. Full screen
// shows the desktop's own mode, but the window is made at the size asked for before it turns
// full screen, and the drawing buffers with it: the same limit holds there.
void LimitWindowSize(int& width, int& height) {
  const int desktopWidth = DesktopWidth();
  const int desktopHeight = DesktopHeight();
  int maxWidth = kLargestWindowSide;
  int maxHeight = kLargestWindowSide;
  std::string limit =
      "the largest window of " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight);
  if (desktopWidth > 0 && desktopHeight > 0) {
    maxWidth = std::min(maxWidth, 2 * desktopWidth);
    maxHeight = std::min(maxHeight, 2 * desktopHeight);
    limit = "twice the display's " + std::to_string(desktopWidth) + " x " +
            std::to_string(desktopHeight);
  }
  // Below this the picture is a smudge, and a window of a pixel or two is lost on the screen (a
  // settings file edited by hand, a window once dragged that small).
  if (width < kSmallestWindowWidth || height < kSmallestWindowHeight) {
    const int raisedWidth = std::max(width, kSmallestWindowWidth);
    const int raisedHeight = std::max(height, kSmallestWindowHeight);
    Log("Window size " + Size(width, height) + " is smaller than the smallest window of " +
            Size(kSmallestWindowWidth, kSmallestWindowHeight) + "; the window opens at " +
            Size(raisedWidth, raisedHeight) + ".",
        LOG_WRN);
    width = raisedWidth;
    height = raisedHeight;
  }
  const int texture = MaxTextureSize();
  if (texture > 0 && (texture < maxWidth || texture < maxHeight)) {
    maxWidth = std::min(maxWidth, texture);
    maxHeight = std::min(maxHeight, texture);
    limit += " and the largest texture side of " + std::to_string(texture);
  }
  if (width <= maxWidth && height <= maxHeight) {
    return;
  }
  const int limitedWidth = std::min(width, maxWidth);
  const int limitedHeight = std::min(height, maxHeight);
  Log("Window size " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
          limit + "; the window opens at " + std::to_string(limitedWidth) + " x " +
          std::to_string(limitedHeight) + ".",
      LOG_WRN);
  width = limitedWidth;
  height = limitedHeight;
}

// --- TGraphicsManager
// ------------------------------------------------------------------------------

int TGraphicsManager::SetResolution(int width, int height) {
  const int changed = (realWidth != width || realHeight != height) ? 1 : 0;
  realWidth = width;
  realHeight = height;
  return changed;
}

int TGraphicsManager::SetDesignedResolution(int width, int height) {
  designedWidth = width;
  designedHeight = height;
  return 0;
}

int TGraphicsManager::SetFullscreen(int flag, bool reinit) {
  if (fullscreen == flag) {
    return 0;
  }
  fullscreen = flag;
  if (_g && reinit) {
    InitGraphics();
  }
  return 1;
}

bool TGraphicsManager::GetFullscreen() {
  return fullscreen == 1;
}

int TGraphicsManager::SetVSync(int flag) {
  const int changed = vsync != flag ? 1 : 0;
  vsync = flag;
  return changed;
}

int TGraphicsManager::SetHertz(int hz) {
  hertz = hz;
  return 0;
}

int TGraphicsManager::SetColordepth(int bits) {
  const int changed = colorDepth != bits ? 1 : 0;
  colorDepth = bits;
  return changed;
}

int TGraphicsManager::GetColordepth() {
  return colorDepth;
}

int TGraphicsManager::SetRenderer(int id) {
  const int changed = renderer != id ? 1 : 0;
  renderer = id;
  return changed;
}

int TGraphicsManager::GetRenderer() {
  return renderer;
}

std::string TGraphicsManager::GetRendererName(int id) {
  if (id == -1) {
    id = renderer;
  }
  if (id < 0 || id >= static_cast<int>(RENDERER_NAMES.size())) {
    return "UNKNOWN";
  }
  return RENDERER_NAMES[static_cast<size_t>(id)];
}

int TGraphicsManager::SetFlags(int value) {
  flags = value;
  return 0;
}

int TGraphicsManager::GetHeight() {
  return designedHeight == -1 ? realHeight : designedHeight;
}
int TGraphicsManager::GetWidth() {
  return designedWidth == -1 ? realWidth : designedWidth;
}
int TGraphicsManager::GetRealHeight() {
  return realHeight;
}
int TGraphicsManager::GetRealWidth() {
  return realWidth;
}

bool TGraphicsManager::HasBlackBars() {
  if (designedWidth == -1 && designedHeight == -1) {
    return false;
  }
  return designedWidth != realWidth || designedHeight != realHeight;
}

int TGraphicsManager::SwitchFullscreen() {
  return SetFullscreen(1 - (GetFullscreen() ? 1 : 0), true);
}

int TGraphicsManager::InitGraphics() {
  Log("Initializing graphics.", LOG_DBG);
  if (!_g) {
    InitVirtualGraphics();
  }
  if (_g) {
    CloseGraphics();
    _g = nullptr;
  }
  LimitWindowSize(realWidth, realHeight);
  // A window too large for the display's usable area opens at the designed shape instead.
  ::SetLargestWindow(GetWidth(), GetHeight());
  _InitGraphicsDefault();
  if (!_g) {
    Log("Failed to initialize graphics.", LOG_ERR);
    throw std::runtime_error("Failed to initialize graphics! No render engine available.");
  }
  TWindowPlacement placement;
  if (OpenWindowPlacement(placement)) {
    LogPlacement(placement);
    realWidth = placement.width;
    realHeight = placement.height;
  }
  Log("Initialized graphics with " + Quoted(GetRendererName(-1)) + ".", LOG_DBG);
  SetBlend(ALPHABLEND);
  SetMaskColor(0, 0, 0);
  HideMouse();
  ::SetVirtualGraphics(GetWidth(), GetHeight(), false);
  Log("Initialized virtual graphics (for optional letterboxes).", LOG_DBG);
  return 0;
}

void TGraphicsManager::ResetVirtualGraphicsArea() {
  TVirtualGfx::ResetVirtualGraphicsArea();
}
void TGraphicsManager::SetupVirtualGraphicsArea() {
  TVirtualGfx::SetupVirtualGraphicsArea();
}

void TGraphicsManager::Cls() {
  int x, y, w, h;
  ::GetViewport(x, y, w, h);
  // The whole window, bars included, in virtual units (the virtual resolution spans the window;
  // rounding up is safe, the drawing layer clips to the window).
  ::SetViewport(0, 0, SaturateToInt(std::ceil(VirtualResolutionWidth())),
                SaturateToInt(std::ceil(VirtualResolutionHeight())));
  ::Cls();
  ::SetViewport(x, y, w, h);
}

void TGraphicsManager::Flip(bool restrictFPS) {
  if (vsync) {
    ::Flip(1);
  } else {
    ::Flip(restrictFPS ? -1 : 0);
  }
}

void TGraphicsManager::SetViewport(int x, int y, int width, int height) {
  const auto& v = TVirtualGfx::getInstance();
  x = std::max(x, 0);
  y = std::max(y, 0);
  width = std::max(0, std::min(width, v->vwidth - x));
  height = std::max(0, std::min(height, v->vheight - y));
  ::SetViewport(v->vxoff + x, v->vyoff + y, width, height);
}

void TGraphicsManager::GetViewport(int& x, int& y, int& width, int& height) {
  const auto& v = TVirtualGfx::getInstance();
  ::GetViewport(x, y, width, height);
  x -= v->vxoff;
  y -= v->vyoff;
}

int TGraphicsManager::EnableSmoothLines() {
  return 0;
}
void TGraphicsManager::CenterDisplay() {}

// --- TGraphicsManagerDefault
// -----------------------------------------------------------------------

std::shared_ptr<TGraphicsManager> TGraphicsManagerDefault::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TGraphicsManagerDefault>();
  }
  return _instance;
}

std::shared_ptr<TGraphicsManager> GetGraphicsManager() {
  return TGraphicsManagerDefault::GetInstance();
}

void TGraphicsManagerDefault::_InitGraphicsDefault() {
  if (WindowsBuild()) {
    _InitGraphicsWin32();
    return;
  }
  Log("SetGraphicsDriver " + Quoted("OpenGL") + ".", LOG_DBG);
  renderer = RENDERER_OPENGL;
  _g = OpenRenderer("OpenGL", OpenGLDriver(), realWidth, realHeight, colorDepth * fullscreen, hertz,
                    flags);
}

// Only the Windows build chooses among several drivers; elsewhere this does nothing.
void TGraphicsManagerDefault::_InitGraphicsWin32() {
  if (!WindowsBuild()) {
    return;
  }
  const std::vector<TRendererDriver> drivers = {
      {RENDERER_DIRECTX11, "DirectX 11", Direct3DDriver(11)},
      {RENDERER_DIRECTX9, "DirectX 9", Direct3DDriver(9)},
      {RENDERER_DIRECTX7, "DirectX 7", Direct3DDriver(7)},
      {RENDERER_OPENGL, "OpenGL", OpenGLDriver()},
  };
  _g = InitGraphicsWithFallback(renderer, realWidth, realHeight, colorDepth, fullscreen, hertz,
                                flags, drivers);
}

int TGraphicsManagerDefault::EnableSmoothLines() {
  if (renderer == RENDERER_OPENGL || renderer == RENDERER_BUFFEREDOPENGL ||
      renderer == RENDERER_GL2SDL) {
    EnableLineSmoothing(true);
    return 1;
  }
  return 0;
}

void TGraphicsManagerDefault::CenterDisplay() {
  if (fullscreen == 0) {
    CentreWindowOnDesktop(ActiveWindowHandle());
  }
}

int ActiveWindowHandle() {
  return NativeActiveWindow();
}

// On the work area, not the whole desktop: a window centred on the desktop would lose its lower
// rows under the taskbar.
void CentreWindowOnDesktop(int handle) {
  PlaceNativeWindow(handle);
}

void CenteredWindowPosition(int desktopRight, int desktopBottom, int windowWidth, int windowHeight,
                            int& x, int& y) {
  x = (desktopRight - windowWidth) / 2;
  y = (desktopBottom - windowHeight) / 2;
}

// --- renderer fallback
// -------------------------------------------------------------------------------

TGraphicsContextPtr InitGraphicsWithFallback(int& renderer, int width, int height, int depth,
                                             int fullscreen, int hertz, int flags,
                                             const std::vector<TRendererDriver>& drivers) {
  if (drivers.empty()) {
    return nullptr;
  }
  size_t chosen = 0;
  for (size_t i = 0; i < drivers.size(); ++i) {
    if (drivers[i].id == renderer) {
      chosen = i;
      break;
    }
  }
  if (!drivers[chosen].driver) {
    Log(Quoted(drivers[chosen].name) + " not available or incompatible GPU.", LOG_WRN);
    std::string known = "Known renderers: ";
    for (size_t i = 0; i < drivers.size(); ++i) {
      if (i > 0) {
        known += ", ";
      }
      known += drivers[i].name + (drivers[i].driver ? " [OK]" : " [--]");
    }
    Log(known, LOG_WRN);
    bool switched = false;
    for (size_t i = 0; i < drivers.size(); ++i) {
      if (i == chosen || !drivers[i].driver) {
        continue;
      }
      Log("Switching to " + Quoted(drivers[i].name) + ".", LOG_WRN);
      chosen = i;
      renderer = drivers[i].id;
      switched = true;
      break;
    }
    if (!switched) {
      Log("Failed to find an alternative renderer.", LOG_ERR);
    }
  }

  const auto open = [&](const TRendererDriver& entry) -> TGraphicsContextPtr {
    if (!entry.driver) {
      return nullptr;
    }
    return OpenRenderer(entry.name, entry.driver, width, height, depth * fullscreen, hertz, flags);
  };

  Log("SetGraphicsDriver " + Quoted(drivers[chosen].name) + ".", LOG_DBG);
  if (auto context = open(drivers[chosen])) {
    return context;
  }

  Log("Failed to create graphic context with " + Quoted(drivers[chosen].name) +
          ". Trying alternative renderers.",
      LOG_DBG);
  Notify("Failed to open graphics context for " + Quoted(drivers[chosen].name) +
             ". Trying alternative renderers.",
         false);
  for (size_t i = 0; i < drivers.size(); ++i) {
    if (i == chosen || !drivers[i].driver) {
      continue;
    }
    if (auto context = open(drivers[i])) {
      Log("Found alternative renderer " + Quoted(drivers[i].name) + ".", LOG_DBG);
      renderer = drivers[i].id;
      return context;
    }
    const auto& next = drivers[(i + 1) % drivers.size()];
    Log("Failed to create graphic context with alternative renderer " + Quoted(drivers[i].name) +
            ". Trying " + Quoted(next.name) + " now.",
        LOG_DBG);
  }
  Log("Failed to find an alternative way to create the graphics context.", LOG_ERR);
  return nullptr;
}

// --- TVirtualGfx
// -----------------------------------------------------------------------------------

std::shared_ptr<TVirtualGfx> TVirtualGfx::Create(int width, int height) {
  instance = SelfAs<TVirtualGfx>();
  vwidth = width;
  vheight = height;
  return instance;
}

std::shared_ptr<TVirtualGfx> TVirtualGfx::getInstance() {
  if (!instance) {
    std::make_shared<TVirtualGfx>()->Create(800, 600);
  }
  return instance;
}

void TVirtualGfx::Init() {
  if (GraphicsWidth() > 0 || GraphicsHeight() > 0) {
    EndGraphics();
    Notify("Programmer error! Call InitVirtualGraphics BEFORE Graphics!", true);
  }
  DTW = DesktopWidth();
  DTH = DesktopHeight();
  DTInitComplete = 1;
}

// The letterbox. The designed picture keeps its aspect ratio: when the window is relatively
// wider than the picture, the height decides the scale and bars fill the left and right; else
// the width decides and bars fill the top and bottom. The platform's virtual resolution becomes
// the whole window measured in designed units (the effective size), and the origin and viewport
// move the designed picture into the middle, so (0, 0) is the picture's top left corner.
// Everything is computed in single precision, as the stored results depend on it (a 1920 x 1200
// window gives an effective height of 1199, not 1200).
void TVirtualGfx::SetVirtualGraphics(int width, int height, bool monitorStretch) {
  if (DTInitComplete) {
    if (GraphicsWidth() == 0 || GraphicsHeight() == 0) {
      Notify("Programmer error! Must call Graphics before SetVirtualGraphics", true);
    }
  } else {
    EndGraphics();
    Notify("Programmer error! Call InitVirtualGraphics before Graphics!", true);
  }
  ResetVirtualGraphicsArea();

  int r, g, b;
  GetClsColor(r, g, b);
  SetClsColor(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    ::Cls();
    ::Flip(-1);
  }
  SetClsColor(r, g, b);

  const auto v = getInstance()->Create(width, height);
  float gw = static_cast<float>(GraphicsWidth());
  float gh = static_cast<float>(GraphicsHeight());
  if (monitorStretch && GraphicsDepth() != 0) {
    gw = static_cast<float>(DTW);
    gh = static_cast<float>(DTH);
  }
  const float ga = gw / gh;
  const float va = static_cast<float>(v->vwidth) / static_cast<float>(v->vheight);
  if (ga >= va) {
    v->vscale = gh / static_cast<float>(v->vheight);
    const int scaledW = SaturateToInt(static_cast<float>(v->vwidth) * v->vscale);
    v->effectiveVWidth = SaturateToInt(std::floor(static_cast<float>(v->vwidth) * (ga / va)));
    v->effectiveVHeight = v->vheight;
    v->vxoff =
        SaturateToInt(std::floor((gw - static_cast<float>(scaledW)) * (0.5f / v->vscale) + 0.5f));
    v->vyoff = 0;
  } else {
    v->vscale = gw / static_cast<float>(v->vwidth);
    const int scaledH = SaturateToInt(static_cast<float>(v->vheight) * v->vscale);
    v->effectiveVWidth = v->vwidth;
    v->effectiveVHeight = SaturateToInt(std::floor(static_cast<float>(v->vheight) * (va / ga)));
    v->vxoff = 0;
    v->vyoff =
        SaturateToInt(std::floor((gh - static_cast<float>(scaledH)) * (0.5f / v->vscale) + 0.5f));
  }
  SetupVirtualGraphicsArea();
}

void TVirtualGfx::ResetVirtualGraphicsArea() {
  SetVirtualResolution(static_cast<float>(GraphicsWidth()), static_cast<float>(GraphicsHeight()));
  ::SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
  SetOrigin(0, 0);
}

void TVirtualGfx::SetupVirtualGraphicsArea() {
  const auto& v = getInstance();
  SetVirtualResolution(static_cast<float>(v->effectiveVWidth),
                       static_cast<float>(v->effectiveVHeight));
  ::SetViewport(v->vxoff, v->vyoff, v->vwidth, v->vheight);
  SetOrigin(static_cast<float>(v->vxoff), static_cast<float>(v->vyoff));
}

float TVirtualGfx::VMouseX() {
  return InAreaX(VirtualMouseX());
}

float TVirtualGfx::VMouseY() {
  return InAreaY(VirtualMouseY());
}

float TVirtualGfx::InAreaX(float virtualX) const {
  return std::clamp(virtualX - static_cast<float>(vxoff), 0.0f, static_cast<float>(vwidth - 1));
}

float TVirtualGfx::InAreaY(float virtualY) const {
  return std::clamp(virtualY - static_cast<float>(vyoff), 0.0f, static_cast<float>(vheight - 1));
}

int TVirtualGfx::VirtualWidth() {
  return vwidth;
}
int TVirtualGfx::VirtualHeight() {
  return vheight;
}

// One scale for both axes (the picture is scaled uniformly), and the bars are in virtual units
// too, so they are scaled before they are added. The platform cuts the rectangle to the window.
TPixmapPtr TVirtualGfx::VirtualGrabPixmap(int x, int y, int width, int height) {
  const int px = SaturateToInt(static_cast<float>(x + vxoff) * vscale);
  const int py = SaturateToInt(static_cast<float>(y + vyoff) * vscale);
  const int pw = SaturateToInt(static_cast<float>(width) * vscale);
  const int ph = SaturateToInt(static_cast<float>(height) * vscale);
  return GrabPixmap(px, py, pw, ph);
}

void InitVirtualGraphics() {
  TVirtualGfx::getInstance()->Init();
}

void SetVirtualGraphics(int width, int height, bool monitorStretch) {
  TVirtualGfx::SetVirtualGraphics(width, height, monitorStretch);
}

float VMouseX() {
  return TVirtualGfx::getInstance()->VMouseX();
}
float VMouseY() {
  return TVirtualGfx::getInstance()->VMouseY();
}
float VWindowX(int windowX) {
  return TVirtualGfx::getInstance()->InAreaX(VirtualX(windowX));
}
float VWindowY(int windowY) {
  return TVirtualGfx::getInstance()->InAreaY(VirtualY(windowY));
}
int VirtualWidth() {
  return TVirtualGfx::getInstance()->VirtualWidth();
}
int VirtualHeight() {
  return TVirtualGfx::getInstance()->VirtualHeight();
}

TPixmapPtr VirtualGrabPixmap(int x, int y, int width, int height) {
  return TVirtualGfx::getInstance()->VirtualGrabPixmap(x, y, width, height);
}

void ResetGraphicsManagerForTests() {
  EndGraphics();
  TGraphicsManager::_instance = nullptr;
  TGraphicsManager::_g = nullptr;
  TVirtualGfx::instance = nullptr;
  TVirtualGfx::DTInitComplete = 0;
  TVirtualGfx::DTW = 0;
  TVirtualGfx::DTH = 0;
}

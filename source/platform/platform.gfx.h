#pragma once
// The 2D drawing layer: window and graphics context, drawing state, primitives, and the images
// and image fonts it draws (their own headers, included here for every caller).
//
// All coordinates are in virtual-resolution units (by default the window's pixels). The drawing
// state lives here; the backend (OpenGL, or a recording one in tests) receives finished calls.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.font.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.image.h"
#include "platform/platform.object.h"
#include "platform/platform.pixmap.h"

// --- window and graphics context ---------------------------------------------------------------

// An open window (or full screen). Only one exists at a time.
class TGraphicsContext : public TObject {
  QUORM_CLASS(TGraphicsContext, TObject)
 public:
  int width = 0;
  int height = 0;
  int depth = 0;  // 0 = window
  int hertz = 0;
  int flags = 0;
};

using TGraphicsContextPtr = std::shared_ptr<TGraphicsContext>;

// The OpenGL driver (or the backend installed by SetDrawBackendOverride).
std::shared_ptr<TDrawBackend> OpenGLDriver();
#ifdef _WIN32
// The Windows build's other 2D drivers; null where the machine cannot provide one.
std::shared_ptr<TDrawBackend> Direct3D11Driver();
std::shared_ptr<TDrawBackend> Direct3D9Driver();
std::shared_ptr<TDrawBackend> Direct3D7Driver();
#endif
// Tests install a recording backend here; null goes back to OpenGL.
void SetDrawBackendOverride(std::shared_ptr<TDrawBackend> backend);
// Flag 2 asks for a back buffer (always the case here).
void SetGraphicsDriver(std::shared_ptr<TDrawBackend> driver, int flags = 2);
std::shared_ptr<TDrawBackend> GetGraphicsDriver();

// Opens a window, or full screen in the desktop's own mode when depth is above 0; null when no
// window can be opened. An open one is reused (the window and its GL context are kept).
[[nodiscard]] TGraphicsContextPtr Graphics(int width, int height, int depth = 0, int hertz = 60,
                                           int flags = 0);
// For the next openings: a window that does not fit the display's usable area with its frame
// opens at the largest size of this shape, up to this size, that does (0 x 0: the size asked for).
void SetLargestWindow(int width, int height);
// Where the open window lies (not full screen); false while none is open or the backend places
// no window.
bool OpenWindowPlacement(TWindowPlacement& placement);
// Why the last Graphics call opened no window (the driver's own account); empty after one that
// opened.
const std::string& GraphicsFailure();
void CloseGraphics();
void EndGraphics();  // the same: closes every graphics
// The program's end: destroys every device, context and texture made, so that no driver's
// thread is still at work when the process ends; the window goes with the process. Images that
// die afterwards release nothing; no graphics open or draw afterwards.
void ShutDownGraphics();
TGraphicsContextPtr CurrentGraphics();
// Drawable size in pixels; 0 while closed. Depth is 0 for a window.
int GraphicsWidth();
int GraphicsHeight();
int GraphicsDepth();
int DesktopWidth();
int DesktopHeight();
// The largest texture side the drawing backend takes (the off-screen picture is one texture of
// the window's size); 0 while it is not known (before the first window opened).
int MaxTextureSize();
// 1 waits for the display, 0 presents at once, -1 paces by the refresh rate given when opening.
void Flip(int sync = -1);
// In place of Flip while nobody sees the window (WindowUnseen): nothing is drawn or presented,
// and nothing waits; the window's events are taken in and asked-for frame counts printed, as
// Flip does.
void SkipFrame();
// Window pixels into a new RGBA pixmap (opaque); the rectangle is cut to the window.
[[nodiscard]] TPixmapPtr GrabPixmap(int x, int y, int width, int height);
void EnableLineSmoothing(bool enable);
void SetWindowTitle(const std::string& title);
// The icon of every window the program opens (title bar, task switcher), from an RGBA picture.
void SetWindowIcon(const TPixmapPtr& icon);
void HideMouse();
void ShowMouse();

// --- drawing state -------------------------------------------------------------------------------

void SetVirtualResolution(float width, float height);
float VirtualResolutionWidth();
float VirtualResolutionHeight();
// A point of the window (window pixels) in virtual units; the pointer's.
float VirtualX(int windowX);
float VirtualY(int windowY);
float VirtualMouseX();
float VirtualMouseY();

void SetColor(int red, int green, int blue);
void GetColor(int& red, int& green, int& blue);
void SetAlpha(float alpha);
float GetAlpha();

// The colour and alpha in force when it is made, put back when it goes (however the drawing
// between ends), or earlier with Restore.
class TRememberedColor {
 public:
  TRememberedColor() : _alpha(GetAlpha()) { GetColor(_r, _g, _b); }
  ~TRememberedColor() { Restore(); }
  TRememberedColor(const TRememberedColor&) = delete;
  TRememberedColor& operator=(const TRememberedColor&) = delete;
  void Restore() const {
    SetColor(_r, _g, _b);
    SetAlpha(_alpha);
  }
  float Alpha() const { return _alpha; }

 private:
  int _r = 255, _g = 255, _b = 255;
  float _alpha;
};

void SetClsColor(int red, int green, int blue);
void GetClsColor(int& red, int& green, int& blue);
// SOLIDBLEND, ALPHABLEND or LIGHTBLEND.
void SetBlend(int mode);
int GetBlend();
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
void SetScale(float x, float y);
void GetScale(float& x, float& y);
void SetRotation(float degrees);
float GetRotation();
// Drawing outside the viewport is clipped; a negative size counts as 0.
void SetViewport(int x, int y, int width, int height);
void GetViewport(int& x, int& y, int& width, int& height);

// Back to the state of a fresh program (for tests).
void ResetDrawState();

// --- drawing -------------------------------------------------------------------------------------

// Clears the viewport with the clear colour.
void Cls();
// Primitives turn by the rotation and grow by the scale around their first point.
void DrawRect(float x, float y, float width, float height);
void DrawLine(float x1, float y1, float x2, float y2);
void DrawOval(float x, float y, float width, float height);
// Points x0, y0, x1, y1, ...; turned and scaled around the origin.
void DrawPoly(const std::vector<float>& points);
// In the current image font.
void DrawText(const std::string& text, float x, float y);
// The frame with its handle at (x, y).
void DrawImage(const TImagePtr& image, float x, float y, int frame = 0);
// The source rectangle stretched to the target size, with the target's handle point at (x, y).
void DrawSubImageRect(const TImagePtr& image, float x, float y, float width, float height, float sx,
                      float sy, float sw, float sh, float hx = 0, float hy = 0, int frame = 0);

// --- image fonts
// -----------------------------------------------------------------------------------

// The current image font; without one set (or after setting null), the layer's own built-in
// font, so that there is always a font to draw text in.
void SetImageFont(std::shared_ptr<TImageFont> font);
std::shared_ptr<TImageFont> GetImageFont();

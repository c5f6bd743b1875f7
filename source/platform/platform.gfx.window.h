#pragma once
// What the backends that draw into a window of their own (OpenGL; on Windows Direct3D through
// SDL's renderer) share: the SDL window with its opening, closing, size, title and cursor, the
// size of the frame picture drawn into, reading the window's pixels, the textures of dying images
// kept until the next flip, the count of draw calls per frame, and the wait after each flip.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.framepacer.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.frame.h"

struct SDL_Window;

// The frame's pixels as RGBA: the frame itself, or its copy in `converted` where it has another
// format.
const TPixmap& RgbaFrame(const TImage& image, int frame, TPixmapPtr& converted);

class TWindowBackend : public TDrawBackend {
 public:
  void Close() override;
  void End() override;
  int Width() const override { return _open ? _width : 0; }
  int Height() const override { return _open ? _height : 0; }
  TPixmapPtr Grab(const TPixelRect& rect) override;
  void SetMouseVisible(bool visible) override;
  void ReleaseTextures(const std::vector<uint32_t>& ids) override;
  int LastFrameDrawCalls() const override { return _lastFrameDrawCalls; }
  void SetTitle(const std::string& title) override;
  void SetIcon(const TPixmapPtr& icon) override;
  void SetLargestWindow(int width, int height) override {
    _largestWidth = width;
    _largestHeight = height;
  }
  bool LastPlacement(TWindowPlacement& placement) const override;
  std::string OpenFailure() const override { return _failure; }

 protected:
  // Open starts with this: a failure after it is told by the calls of this opening alone.
  void ForgetFailure();
  // Notes why Open fails: the SDL call `what` failed, with SDL's account of it (SDL puts the
  // driver's own message and result code in it). Returns false, for Open to return.
  bool Failed(const std::string& what);
  // The same for a failure that SDL did not see: `what` failed because of `why`.
  bool Failed(const std::string& what, const std::string& why);
  // Draws what the driver has batched.
  virtual void Flush() = 0;
  // Scales the frame picture onto the window's picture.
  virtual void Compose() = 0;
  // Destroys what the driver made in the window (its renderer or GL context, and with it every
  // texture); the window itself stays (see End).
  virtual void DestroyDevice() = 0;
  // The window's pixels in `rect` (inside the window) into a pixmap of its size, as R, G, B and
  // any alpha; false when they cannot be read.
  virtual bool ReadPixels(const TPixelRect& rect, TPixmap& pixmap) = 0;

  // A hidden window centred on the screen, with the driver's own SDL window flags (and full
  // screen when asked); false (and the failure noted) when SDL cannot make one.
  bool MakeWindow(int width, int height, bool fullscreen, uint32_t flags);
  // Shows the window at that size (or smaller, fitted to the usable area of its display, frame
  // included; see PlaceWindow), or full screen at the desktop's mode, and takes it as open at
  // that size and rate.
  void ShowWindowAt(int width, int height, bool fullscreen, int hertz);
  // SetFrameSize's answer where nothing is to change: false while closed or for an empty size,
  // true when drawing already goes into a picture of that size. Empty when the driver must make
  // the frame picture anew or go back to window pixels.
  std::optional<bool> SettledFrameSize(int width, int height) const;

  // Call once the frame is presented. Flip mode -1 waits so that frames come no faster than the
  // rate given when opening (`_hertz`). Mode 1 (vertical sync) waits so that they come no faster
  // than the display's refresh rate: some displays (virtual ones, some drivers) do not honour the
  // swap interval, and the loop would then draw as fast as it can; with a real vertical sync the
  // frames never come early. Mode 0 never waits.
  void FrameShown(int sync);

  SDL_Window* _window = nullptr;
  std::string _title = "Vornix";
  bool _open = false;
  int _width = 0, _height = 0;  // the window's pixels
  int _hertz = 0;
  // With `_scaled`, drawing goes into a frame picture of `_frameWidth` x `_frameHeight`, which is
  // scaled onto the window's picture; `_composed` while that shows the frame's latest state.
  bool _scaled = false, _composed = false;
  int _frameWidth = 0, _frameHeight = 0;
  // Draw calls of the frame being drawn.
  int _drawCalls = 0;
  // Texture ids whose images died; the frame may still draw them, so they go after the flip.
  std::vector<uint32_t> _released;

 private:
  // Sizes and moves the window for a picture of width x height by FitWindowToArea and
  // PlaceWindowOnArea on the usable area of its display: centred there the first time, later
  // about its centre so far (a window the player dragged stays where it was, but wholly on the
  // area).
  void PlaceWindow(int width, int height);
  TFrameBorders Borders() const;

  void ApplyIcon();

  TPixmapPtr _icon;
  int _largestWidth = 0, _largestHeight = 0;
  bool _placedOnce = false, _windowed = false;
  TWindowPlacement _placement;

  std::string _failure;

  int _lastFrameDrawCalls = 0;
  TFramePacer _pacer;
};

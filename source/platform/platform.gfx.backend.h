#pragma once
// What the drawing layer hands to a backend: finished draw calls with the state they were made
// in, and their geometry in window pixels as quads. The OpenGL backend batches the geometry; the
// recording backend (tests) keeps the calls. No GL types appear here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.desktop.h"
#include "platform/platform.gfx.image.h"
#include "platform/platform.pixmap.h"

// How a drawing call's colour meets the picture's.
constexpr int SOLIDBLEND = 1;  // no blending; the initial mode
constexpr int ALPHABLEND = 3;  // source alpha, one minus source alpha
constexpr int LIGHTBLEND = 4;  // additive: source alpha, one

// One vertex in pixels of the picture drawn into; colour as bytes R, G, B, A.
struct TVertex {
  float x, y;
  float u, v;
  uint32_t rgba;
};

// Pixel rectangle, y downwards from the top of the picture drawn into (the window's, or the frame
// set by SetFrameSize).
struct TPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The drawing state as the caller set it (virtual units).
struct TDrawState {
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  int clsR = 0, clsG = 0, clsB = 0;
  int blend = SOLIDBLEND;
  float originX = 0, originY = 0;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
};

enum class TDrawKind { Cls, Rect, Line, Oval, Poly, Text, Image, ImagePart };

struct TDrawCall {
  TDrawKind kind = TDrawKind::Rect;
  TDrawState state;
  float x = 0, y = 0, width = 0, height = 0;  // rect, oval, image part target; line x1, y1, x2, y2
  float sx = 0, sy = 0, sw = 0, sh = 0;       // image part source
  float hx = 0, hy = 0;                       // image part handle
  int frame = 0;
  const TImage* image = nullptr;  // observed: compare, but do not use after the image died
  std::string text;
  std::vector<float> points;
};

class TFrameRecord;

class TDrawBackend {
 public:
  virtual ~TDrawBackend() = default;

  // The record of the frame in the making, where the backend keeps one (null where not): the
  // drawing layer adds more quads of one image to its open step without a call (see DrawImage).
  TFrameRecord* Record() const { return _record; }

  // A window of that size (full screen at the desktop's mode when depth > 0); false on failure.
  virtual bool Open(int width, int height, int depth, int hertz, int flags) = 0;
  // Why the last Open failed, in the words of the call that failed (the window system's error
  // text, the driver's result code or message); empty after one that succeeded.
  virtual std::string OpenFailure() const { return {}; }
  virtual void Close() = 0;
  // The program's end: all made for the window (device, context, textures) goes now, in order,
  // so that no driver thread is cut off in mid-call when the process ends. Nothing opens or
  // draws afterwards.
  virtual void End() {}
  virtual int Width() const = 0;  // drawable pixels; 0 while closed
  virtual int Height() const = 0;
  virtual int DesktopWidth() = 0;
  virtual int DesktopHeight() = 0;
  // 0: not known, or no limit of its own.
  virtual int MaxTextureSize() { return 0; }
  virtual void Flip(int sync) = 0;
  // Drawing from now on is in pixels of a picture of that size, which the backend scales onto the
  // whole window, filtered, when it shows or grabs a frame; the window's own size ends that. False
  // (nothing changed) where the backend draws only in window pixels or cannot make the picture.
  virtual bool SetFrameSize(int /*width*/, int /*height*/) { return false; }

  // True for a backend that wants every drawing call as made (the recording backend); only then
  // are calls built and passed to Note, before their geometry.
  virtual bool KeepsCalls() const { return false; }
  virtual void Note(const TDrawCall&) {}
  // Fills `clip` (the viewport in pixels) with the colour.
  virtual void Clear(int red, int green, int blue, const TPixelRect& clip) = 0;
  // `quads` quads of four corners each, in the blend mode; `image` null means plain colour.
  // A quad is the triangles (0, 1, 2) and (0, 2, 3) of its corners, so a single triangle comes
  // as a quad whose last two corners are the same.
  virtual void Draw(int blend, const TPixelRect& clip, const TImage* image, int frame,
                    const TVertex* corners, size_t quads) = 0;
  // Window pixels (the frame as shown, scaled), whatever picture drawing goes into.
  virtual TPixmapPtr Grab(const TPixelRect& rect) = 0;

  virtual void SetLineSmoothing(bool) {}
  virtual void SetMouseVisible(bool) {}
  // Textures of a dying image.
  virtual void ReleaseTextures(const std::vector<uint32_t>&) {}
  // Draw calls the backend made for the last finished frame (for benchmarks).
  virtual int LastFrameDrawCalls() const { return 0; }
  virtual void SetTitle(const std::string&) {}
  // The window's icon (RGBA), for windows open now and opened later; null: the system's own.
  virtual void SetIcon(const TPixmapPtr&) {}
  // A window that does not fit the display's usable area, frame included, opens at the largest
  // size of this shape, up to this size, that does (0 x 0: the shape and size asked for).
  virtual void SetLargestWindow(int /*width*/, int /*height*/) {}
  // Where the last opening put a window (not full screen); false where the backend places none.
  virtual bool LastPlacement(TWindowPlacement&) const { return false; }

 protected:
  // A backend that keeps a frame record names it once. It then finds a texture's name in the
  // image's slot (`TImage::textures`), which is not 0 once uploaded and marked dirty for new
  // pixels, and draws a quad that joins its open step as it draws one given to Draw.
  void KeepRecord(TFrameRecord* record) { _record = record; }

 private:
  TFrameRecord* _record = nullptr;
};

#pragma once
// A drawing backend without a window: it keeps every drawing call with the state it was made in,
// counts flips and answers grabs with transparent pixmaps. Tests of code above the drawing layer
// install it with TRecordingGraphics (or SetDrawBackendOverride) and read `calls`.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.gfx.backend.h"

class TRecordingBackend : public TDrawBackend {
 public:
  std::vector<TDrawCall> calls;
  int flips = 0;
  int lastSync = 0;
  bool failOpen = false;  // Open reports failure (renderer fallback tests) ...
  std::string failure;    // ... with this reason
  bool mouseVisible = true;
  int desktopWidth = 1920, desktopHeight = 1080;
  int opened = 0;  // successful Open calls
  TPixelRect lastGrab;

  bool Open(int width, int height, int depth, int hertz, int flags) override;
  std::string OpenFailure() const override { return failOpen ? failure : std::string(); }
  void Close() override { _open = false; }
  int Width() const override { return _open ? _width : 0; }
  int Height() const override { return _open ? _height : 0; }
  int DesktopWidth() override { return desktopWidth; }
  int DesktopHeight() override { return desktopHeight; }
  void Flip(int sync) override;
  bool KeepsCalls() const override { return true; }
  void Note(const TDrawCall& call) override;
  void Clear(int, int, int, const TPixelRect&) override {}
  void Draw(int, const TPixelRect&, const TImage*, int, const TVertex*, size_t) override {}
  TPixmapPtr Grab(const TPixelRect& rect) override;
  void SetMouseVisible(bool visible) override { mouseVisible = visible; }

 private:
  bool _open = false;
  int _width = 0, _height = 0;
};

// Installs a recording backend for its lifetime and resets the drawing state around it.
class TRecordingGraphics {
 public:
  TRecordingGraphics();
  ~TRecordingGraphics();
  TRecordingGraphics(const TRecordingGraphics&) = delete;
  TRecordingGraphics& operator=(const TRecordingGraphics&) = delete;

  TRecordingBackend& Backend() { return *_backend; }
  std::shared_ptr<TRecordingBackend> Shared() { return _backend; }

 private:
  std::shared_ptr<TRecordingBackend> _backend;
};

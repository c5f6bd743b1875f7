#pragma once
// A drawing backend without a window: it keeps every drawing call with the state it was made in,
// counts flips and answers grabs with transparent pixmaps. Tests of code above the drawing layer
// install it with TRecordingGraphics (or SetDrawBackendOverride) and read `calls`. It compares
// each frame with the one shown as the backends that draw into a window do, and keeps the
// verdicts, one a flip.

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.frame.h"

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
  std::vector<TFrameVerdict> verdicts;

  TRecordingBackend() { KeepRecord(&_frame); }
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
  void Clear(int red, int green, int blue, const TPixelRect& clip) override;
  void Draw(int blend, const TPixelRect& clip, const TImage* image, int frame,
            const TVertex* corners, size_t quads) override;
  TPixmapPtr Grab(const TPixelRect& rect) override;
  void SetMouseVisible(bool visible) override { mouseVisible = visible; }

 private:
  bool _open = false;
  int _width = 0, _height = 0;
  TFrameRecord _frame;
  // Frames of images whose pixels the frame record has seen; each gets a name as an upload would.
  std::unordered_set<const TImage::TFrameTexture*> _uploaded;
  uint32_t _lastTexture = 0;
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

/*
 * Plays a window's part in memory: opening sets a size, drawing goes into a frame record, and each
 * flip compares that record with the one shown and keeps the verdict. Calls reach the list through
 * Note, not Draw. TRecordingGraphics puts the backend in place and takes it out again.
 */
#include "platform/platform.gfx.recording.h"

#include "platform/platform.gfx.h"

bool TRecordingBackend::Open(int width, int height, int depth, int, int) {
  if (failOpen) {
    return false;
  }
  _width = depth > 0 ? desktopWidth : width;
  _height = depth > 0 ? desktopHeight : height;
  _frame.Opened(_width, _height);
  _open = true;
  ++opened;
  return true;
}

void TRecordingBackend::Flip(int sync) {
  ++flips;
  lastSync = sync;
  // Finish takes the verdict, so the comparison comes first.
  verdicts.push_back(_frame.Compare(Width(), Height(), true));
  _frame.Finish(verdicts.back());
}

void TRecordingBackend::Clear(int red, int green, int blue, const TPixelRect& clip) {
  _frame.Clear(static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
                   static_cast<uint32_t>(blue) << 16,
               clip);
}

// Stands in for a texture upload: an image frame never seen, or one with new pixels.
void TRecordingBackend::Draw(int blend, const TPixelRect& clip, const TImage* image, int frame,
                             const TVertex* corners, size_t quads) {
  const TImage::TFrameTexture* slot = nullptr;
  if (image) {
    auto& texture = const_cast<TImage*>(image)->textures[static_cast<size_t>(frame)];
    slot = &texture;
    // The insert stands first so that it runs even for a dirty slot; otherwise the next draw would
    // count the frame as new again.
    if (_uploaded.insert(slot).second || texture.dirty) {
      if (_frame.RedrawForNewPixels()) {
        _frame.Seal();
      }
      texture.dirty = false;
      // Counts from 1, as id 0 means no texture.
      texture.id = ++_lastTexture;
    }
  }
  // A draw without an image passes 0 as its texture name.
  _frame.Draw(blend, clip, reinterpret_cast<uintptr_t>(slot), corners, quads);
}

void TRecordingBackend::Note(const TDrawCall& call) {
  calls.push_back(call);
}

TPixmapPtr TRecordingBackend::Grab(const TPixelRect& rect) {
  // A grab reads the frame in the making, as a backend with pixels draws it for that.
  if (_frame.RedrawForEarlyDraw()) {
    _frame.Seal();
  }
  lastGrab = rect;
  return TPixmap::Create(rect.width, rect.height, PF_RGBA8888);
}

TRecordingGraphics::TRecordingGraphics() : _backend(std::make_shared<TRecordingBackend>()) {
  SetDrawBackendOverride(_backend);
  SetGraphicsDriver(_backend);
  ResetDrawState();
}

TRecordingGraphics::~TRecordingGraphics() {
  SetDrawBackendOverride(nullptr);
  ResetDrawState();
}

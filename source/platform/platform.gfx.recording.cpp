#include "platform/platform.gfx.recording.h"

#include "platform/platform.gfx.h"

bool TRecordingBackend::Open(int width, int height, int depth, int, int) {
  if (failOpen) {
    return false;
  }
  _width = depth > 0 ? desktopWidth : width;
  _height = depth > 0 ? desktopHeight : height;
  _open = true;
  ++opened;
  return true;
}

void TRecordingBackend::Flip(int sync) {
  ++flips;
  lastSync = sync;
}

void TRecordingBackend::Note(const TDrawCall& call) {
  calls.push_back(call);
}

TPixmapPtr TRecordingBackend::Grab(const TPixelRect& rect) {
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

#pragma once
// What the backends that draw into a window of their own (OpenGL; on Windows Direct3D through
// SDL's renderer) share: the SDL window with its title and cursor, the textures of dying images
// kept until the next flip, the count of draw calls per frame, and the wait after each flip.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.gfx.backend.h"

struct SDL_Window;

inline bool SameRect(const TPixelRect& a, const TPixelRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class TWindowBackend : public TDrawBackend {
 public:
  void SetMouseVisible(bool visible) override;
  void ReleaseTextures(const std::vector<uint32_t>& ids) override;
  int LastFrameDrawCalls() const override { return _lastFrameDrawCalls; }
  void SetTitle(const std::string& title) override;

 protected:
  // Call once the frame is presented. Flip mode -1 waits so that frames come no faster than the
  // rate given when opening (`_hertz`). Mode 1 (vertical sync) waits so that they come no faster
  // than the display's refresh rate: some displays (virtual ones, some drivers) do not honour the
  // swap interval, and the loop would then draw as fast as it can; with a real vertical sync the
  // frames never come early. Mode 0 never waits.
  void FrameShown(int sync);

  SDL_Window* _window = nullptr;
  std::string _title = "Vornix";
  int _hertz = 0;
  // Draw calls of the frame being drawn.
  int _drawCalls = 0;
  // Texture ids whose images died; the frame may still draw them, so they go after the flip.
  std::vector<uint32_t> _released;

 private:
  void Wait(int hertz);

  int _lastFrameDrawCalls = 0;
  std::chrono::steady_clock::time_point _nextFrame{};
};

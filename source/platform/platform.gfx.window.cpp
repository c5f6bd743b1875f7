#include "platform/platform.gfx.window.h"

#include <SDL.h>

#include <thread>

void TWindowBackend::SetMouseVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void TWindowBackend::ReleaseTextures(const std::vector<uint32_t>& ids) {
  _released.insert(_released.end(), ids.begin(), ids.end());
}

void TWindowBackend::SetTitle(const std::string& title) {
  _title = title;
  if (_window) {
    SDL_SetWindowTitle(_window, title.c_str());
  }
}

void TWindowBackend::FrameShown(int sync) {
  if (sync == -1) {
    Wait(_hertz);
  } else if (sync == 1) {
    // 60 where the display does not tell its rate.
    SDL_DisplayMode mode{};
    const bool known = SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0;
    Wait(known ? mode.refresh_rate : 60);
  }
  _lastFrameDrawCalls = _drawCalls;
  _drawCalls = 0;
}

void TWindowBackend::Wait(int hertz) {
  if (hertz <= 0) {
    return;
  }
  using clock = std::chrono::steady_clock;
  const auto interval = std::chrono::microseconds(1000000 / hertz);
  const auto now = clock::now();
  if (_nextFrame > now) {
    std::this_thread::sleep_until(_nextFrame);
    _nextFrame += interval;
  } else {
    _nextFrame = now + interval;
  }
}

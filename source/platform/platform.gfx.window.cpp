#include "platform/platform.gfx.window.h"

#include <SDL.h>

#include <thread>

const TPixmap& RgbaFrame(const TImage& image, int frame, TPixmapPtr& converted) {
  const TPixmap& source = *image.frames[static_cast<size_t>(frame)];
  if (source.Format() == PF_RGBA8888) {
    return source;
  }
  converted = source.Convert(PF_RGBA8888);
  return *converted;
}

void TWindowBackend::Close() {
  if (!_open) {
    return;
  }
  Flush();
  SDL_HideWindow(_window);
  _open = false;
}

TPixmapPtr TWindowBackend::Grab(const TPixelRect& rect) {
  if (!_open) {
    return nullptr;
  }
  Flush();
  if (_scaled && !_composed) {
    Compose();
  }
  auto pixmap = TPixmap::Create(rect.width, rect.height, PF_RGBA8888);
  if (rect.width == 0 || rect.height == 0) {
    return pixmap;
  }
  if (!ReadPixels(rect, *pixmap)) {
    return nullptr;
  }
  // Window pixels are opaque.
  for (int y = 0; y < rect.height; ++y) {
    uint8_t* row = pixmap->PixelPtr(0, y);
    for (int x = 0; x < rect.width; ++x) {
      row[x * 4 + 3] = 255;
    }
  }
  return pixmap;
}

bool TWindowBackend::MakeWindow(int width, int height, bool fullscreen, uint32_t flags) {
  flags |= SDL_WINDOW_HIDDEN;
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  _window = SDL_CreateWindow(_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  return _window != nullptr || Failed("SDL_CreateWindow");
}

void TWindowBackend::ForgetFailure() {
  _failure.clear();
  SDL_ClearError();
}

bool TWindowBackend::Failed(const std::string& what) {
  const char* error = SDL_GetError();
  return Failed(what, error && *error ? error : "SDL gave no reason");
}

bool TWindowBackend::Failed(const std::string& what, const std::string& why) {
  _failure = what + ": " + why;
  return false;
}

void TWindowBackend::ShowWindowAt(int width, int height, bool fullscreen, int hertz) {
  SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullscreen) {
    SDL_SetWindowSize(_window, width, height);
  }
  SDL_ShowWindow(_window);
  SDL_PumpEvents();
  if (fullscreen) {
    SDL_DisplayMode mode;
    SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(_window), &mode);
    _width = mode.w, _height = mode.h;
  } else {
    _width = width, _height = height;
  }
  _hertz = hertz;
  _open = true;
}

std::optional<bool> TWindowBackend::SettledFrameSize(int width, int height) const {
  if (!_open || width <= 0 || height <= 0) {
    return false;
  }
  const bool scaled = width != _width || height != _height;
  if (scaled == _scaled && (!scaled || (width == _frameWidth && height == _frameHeight))) {
    return true;
  }
  return std::nullopt;
}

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

#include "platform/platform.gfx.window.h"

#include <SDL.h>

#include "platform/platform.windowsystem.h"
#ifndef _WIN32
#include "platform/platform.x11.h"
#endif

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

// The window itself stays, shown or not, until the process ends: hiding or destroying a window
// waits for the window manager to let it go, and Wine waits two seconds for one that never
// answers (as on a display without one).
void TWindowBackend::End() {
  if (_window == nullptr) {
    return;
  }
  DestroyDevice();
  _open = false;
  _released.clear();
}

TPixmapPtr TWindowBackend::Grab(const TPixelRect& rect) {
  if (!_open) {
    return nullptr;
  }
  Flush();
  if (_scaled && !_composed) {
    Compose();
  }
  // A screenshot's pixels are charged as every pixmap's: with no room for them, no grab.
  auto pixmap = TPixmap::Create(rect.width, rect.height, PF_RGBA8888);
  if (!pixmap || rect.width == 0 || rect.height == 0) {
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
    // Full screen shows the desktop's mode whatever size was asked for: made at that size, the
    // window and its buffers are never larger than the display, with a window manager or not.
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      width = mode.w;
      height = mode.h;
    }
  }
  _window = SDL_CreateWindow(_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (_window == nullptr) {
    return Failed("SDL_CreateWindow");
  }
#ifndef _WIN32
  WatchCovering(_window);
#endif
  ApplyIcon();
  return true;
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
#ifdef _WIN32
  ForgetManagerFullScreen();
#else
  if (!fullscreen) {
    LeaveManagerFullScreen(_window);
  }
#endif
  _windowed = !fullscreen;
  if (!fullscreen) {
    PlaceWindow(width, height);
  }
  SDL_ShowWindow(_window);
  SDL_PumpEvents();
  if (!fullscreen) {
    // Some window systems (X with a window manager) tell the frame only once the window shows.
    const TFrameBorders shown = Borders();
    const TFrameBorders& used = _placement.frame;
    if (shown.left != used.left || shown.top != used.top || shown.right != used.right ||
        shown.bottom != used.bottom) {
      PlaceWindow(width, height);
      SDL_PumpEvents();
    }
    width = _placement.width;
    height = _placement.height;
  }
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

TFrameBorders TWindowBackend::Borders() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0) {
    return {};
  }
  return {left, top, right, bottom};
}

void TWindowBackend::PlaceWindow(int width, int height) {
  TWindowPlacement placement;
  placement.askedWidth = width;
  placement.askedHeight = height;
  placement.frame = Borders();
  const int display = SDL_GetWindowDisplayIndex(_window);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0 || usable.w <= 0 ||
      usable.h <= 0) {
    // Nothing known of the display: the size as asked, where the window system puts it.
    SDL_SetWindowSize(_window, width, height);
    placement.width = width;
    placement.height = height;
    SDL_GetWindowPosition(_window, &placement.x, &placement.y);
    _placement = placement;
    return;
  }
  placement.area = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  const bool largestGiven = _largestWidth > 0 && _largestHeight > 0;
  FitWindowToArea(width, height, largestGiven ? _largestWidth : width,
                  largestGiven ? _largestHeight : height, placement.area, placement.frame);
  int centreX = placement.area.left + placement.area.Width() / 2;
  int centreY = placement.area.top + placement.area.Height() / 2;
  if (_placedOnce) {
    int x = 0, y = 0, shownWidth = 0, shownHeight = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    SDL_GetWindowSize(_window, &shownWidth, &shownHeight);
    const TFrameBorders& frame = _placement.frame;
    centreX = x - frame.left + (shownWidth + frame.left + frame.right) / 2;
    centreY = y - frame.top + (shownHeight + frame.top + frame.bottom) / 2;
  }
  PlaceWindowOnArea(width, height, placement.frame, placement.area, centreX, centreY, placement.x,
                    placement.y);
  SDL_SetWindowSize(_window, width, height);
  SDL_SetWindowPosition(_window, placement.x, placement.y);
  placement.width = width;
  placement.height = height;
  _placement = placement;
  _placedOnce = true;
}

bool TWindowBackend::LastPlacement(TWindowPlacement& placement) const {
  if (!_open || !_windowed) {
    return false;
  }
  placement = _placement;
  return true;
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

void TWindowBackend::SetIcon(const TPixmapPtr& icon) {
  _icon = icon;
  ApplyIcon();
}

void TWindowBackend::ApplyIcon() {
  if (_window == nullptr || !_icon || _icon->Format() != PF_RGBA8888) {
    return;
  }
  // Bytes R, G, B, A in memory whatever the machine's byte order.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(_icon->PixelPtr(0, 0), _icon->Width(), _icon->Height(), 32,
                                         _icon->Pitch(), SDL_PIXELFORMAT_RGBA32);
  if (surface != nullptr) {
    SDL_SetWindowIcon(_window, surface);
    SDL_FreeSurface(surface);
  }
}

void TWindowBackend::FrameShown(int sync) {
  if (sync == -1) {
    _pacer.FrameShown(_hertz);
  } else if (sync == 1) {
    // 60 where the display does not tell its rate.
    SDL_DisplayMode mode{};
    const bool known = SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0;
    _pacer.FrameShown(known ? mode.refresh_rate : 60);
  }
  _lastFrameDrawCalls = _drawCalls;
  _drawCalls = 0;
}

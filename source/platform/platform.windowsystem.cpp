#include "platform/platform.windowsystem.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.system.h"
#ifndef _WIN32
#include "platform/platform.x11.h"
#endif

bool InitSdlSubsystem(uint32_t flags) {
  // SDL stays up until the process ends: the window and its GL context live that long anyway.
  if (SDL_WasInit(flags) == flags) {
    return true;
  }
#ifndef _WIN32
  // The program's own handlers take SIGTERM, SIGINT and SIGHUP (PrepareProcess), also while SDL
  // is not up yet.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Outside a Wayland session SDL would try Wayland after X11 fails, and libwayland then prints
  // its own complaint before ours when there is no display at all. A driver the user chose
  // (SDL_VIDEODRIVER) still wins: SDL keeps the environment's value over this one.
  if ((flags & SDL_INIT_VIDEO) != 0 && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  if (SDL_InitSubSystem(flags) != 0) {
    return false;
  }
  FilterArrivingEvents();
#ifndef _WIN32
  if ((flags & SDL_INIT_VIDEO) != 0) {
    HandleLostDisplay();
    // The window manager's changes of the window's state come only as X events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  return true;
}

namespace {

struct TWindowState {
  bool focusLost = false, minimised = false, covered = false, terminate = false, windowLost = false;
  // Injected events wait for the next poll, as window events do.
  std::vector<std::function<void()>> injected;
};

TWindowState& WindowState() {
  static TWindowState window;
  return window;
}

// Outside TWindowState: a driver compares it with the total it drew for.
unsigned& Exposures() {
  static unsigned exposures = 0;
  return exposures;
}

}  // namespace

void TakeInjectedWindowEvents() {
  auto injected = std::move(WindowState().injected);
  WindowState().injected.clear();
  for (const auto& event : injected) {
    event();
  }
}

void TakeWindowEvent(TWindowEvent event) {
  TWindowState& window = WindowState();
  switch (event) {
    case TWindowEvent::FocusLost:
      window.focusLost = true;
      break;
    case TWindowEvent::FocusGained:
      window.focusLost = false;
      break;
    case TWindowEvent::Minimised:
      window.minimised = true;
      break;
    case TWindowEvent::Restored:
      window.minimised = false;
      ++Exposures();
      break;
    case TWindowEvent::Covered:
      window.covered = true;
      break;
    case TWindowEvent::Uncovered:
      // The window system kept nothing of a covered window's picture: what shows of it now was
      // never drawn by the program.
      if (window.covered) {
        window.covered = false;
        ++Exposures();
      }
      break;
    case TWindowEvent::Exposed:
      ++Exposures();
      break;
    case TWindowEvent::Close:
      window.terminate = true;
      break;
  }
}

void TakeWindowLoss() {
#ifndef _WIN32
  // Another client destroyed the window: the program ends as on the close request.
  TWindowState& window = WindowState();
  if (!window.windowLost && WindowDestroyedFromOutside(SDL_GL_GetCurrentWindow())) {
    window.windowLost = true;
    window.terminate = true;
  }
#endif
}

TManagerFullScreenStep ManagerFullScreenStep(bool entered, bool fullScreen,
                                             const TWindowArea& place, const TWindowArea& display) {
  const bool atCorner = place.x == display.x && place.y == display.y;
  const bool covers = atCorner && place.width == display.width && place.height == display.height;
  if (!entered && !fullScreen && atCorner && !covers) {
    return TManagerFullScreenStep::Enter;
  }
  if (entered && fullScreen && !covers) {
    return TManagerFullScreenStep::Leave;
  }
  return TManagerFullScreenStep::Stay;
}

#ifdef _WIN32
namespace {

struct TManagerFullScreen {
  bool entered = false;
  // The window's last place outside such a full screen.
  std::optional<std::pair<int, int>> before;
};

TManagerFullScreen& ManagerFullScreen() {
  static TManagerFullScreen state;
  return state;
}

}  // namespace

// A window the player moves on Windows keeps its caption on the screen, so its client area never
// reaches the display's corner but through a window manager under Wine.
void FollowManagerFullScreenByPlace(SDL_Window* window) {
  SDL_Rect bounds{};
  if (window == nullptr || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) {
    return;
  }
  TWindowArea place;
  SDL_GetWindowPosition(window, &place.x, &place.y);
  SDL_GetWindowSize(window, &place.width, &place.height);
  const bool fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  TManagerFullScreen& state = ManagerFullScreen();
  switch (ManagerFullScreenStep(state.entered, fullScreen, place,
                                {bounds.x, bounds.y, bounds.w, bounds.h})) {
    case TManagerFullScreenStep::Enter:
      state.entered = true;
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    case TManagerFullScreenStep::Leave:
      state.entered = false;
      SDL_SetWindowFullscreen(window, 0);
      if (state.before) {
        SDL_SetWindowPosition(window, state.before->first, state.before->second);
      }
      break;
    case TManagerFullScreenStep::Stay:
      if (!state.entered && !fullScreen) {
        state.before = std::pair{place.x, place.y};
      }
      break;
  }
}

void ForgetManagerFullScreen() {
  ManagerFullScreen().entered = false;
}
#endif

bool AppSuspended() {
  return WindowState().focusLost || WindowState().minimised;
}
bool WindowUnseen() {
  return WindowState().minimised || WindowState().covered;
}

bool WindowLost() {
  return WindowState().windowLost;
}

bool AppTerminate() {
  return WindowState().terminate || EndRequested();
}

unsigned WindowExposures() {
  return Exposures();
}

namespace {

// The box stands on its own over a window that is hidden or gone: owned by a hidden window it
// would have no taskbar button.
void ShowMessageBox(const std::string& text, bool serious, bool overTheWindow) {
  if (std::getenv("VORNIX_UNATTENDED") != nullptr) {
    return;
  }
  // A message box needs a usable display; without one the console line is all there is.
  if (!InitSdlSubsystem(SDL_INIT_VIDEO)) {
    return;
  }
  SDL_Window* window = overTheWindow ? SDL_GL_GetCurrentWindow() : nullptr;
  if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) {
    window = nullptr;
  }
  SDL_ShowSimpleMessageBox(serious ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, "Vornix",
                           text.c_str(), window);
}

}  // namespace

void Notify(const std::string& text, bool serious) {
  Print(text);
  ShowMessageBox(text, serious, true);
}

void NotifyFatalError(const std::string& line, const std::string& text) {
#ifdef _WIN32
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  ShowMessageBox(text, true, false);
#else
  // The program ends after this line: a standard error that would wait (a socket or another
  // user's pipe whose reader stopped) must not hold that end.
  const std::string whole = line + "\n";
  WriteLastLine(whole.data(), whole.size());
  static_cast<void>(text);
#endif
}

void ResetWindowSystem() {
  WindowState() = TWindowState{};
}

void InjectSuspended(bool suspended) {
  WindowState().injected.emplace_back([suspended] { WindowState().focusLost = suspended; });
}

void InjectTerminate() {
  WindowState().injected.emplace_back([] { WindowState().terminate = true; });
}

void InjectWindowExposed() {
  WindowState().injected.emplace_back([] { ++Exposures(); });
}

void InjectMinimised(bool minimised) {
  WindowState().injected.emplace_back([minimised] {
    TakeWindowEvent(minimised ? TWindowEvent::Minimised : TWindowEvent::Restored);
  });
}

void InjectCovered(bool covered) {
  WindowState().injected.emplace_back(
      [covered] { TakeWindowEvent(covered ? TWindowEvent::Covered : TWindowEvent::Uncovered); });
}

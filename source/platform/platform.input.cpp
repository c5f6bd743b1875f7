#include "platform/platform.input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <array>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "platform/platform.windowsystem.h"
#ifndef _WIN32
#include "platform/platform.x11.h"
#endif

namespace {

// Press state of one key or button. A press and its release seen in the same poll leave the
// key down until the next poll (`releaseLater`), so a short tap is never lost.
struct TPressState {
  bool down = false;
  bool pressedThisPoll = false;
  bool releaseLater = false;
  int hits = 0;
  // Poll times (MilliSecs) of the press being held and how long the last completed one lasted:
  // taken from when the events came in, not from when a reader looks, so a reader that comes
  // late still tells a tap from a hold.
  int32_t pressedAt = 0;
  int32_t heldTime = 0;

  void BeginPoll() {
    if (releaseLater) {
      down = false;
    }
    releaseLater = false;
    pressedThisPoll = false;
  }
  void Press(int32_t now) {
    if (!down) {
      ++hits;
      pressedAt = now;
    }
    down = true;
    pressedThisPoll = true;
  }
  void Release(int32_t now) {
    if (down) {
      // Unsigned, as the counter wraps.
      heldTime =
          static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(pressedAt));
    }
    if (pressedThisPoll) {
      releaseLater = true;
    } else {
      down = false;
    }
  }
};

// What the window system told during a poll that counts once in it, however many of its events
// told it: each is taken in at the end of the poll (the pointer's place also before a press, which
// counts at that place).
struct TPending {
  // The window system asked for the picture anew, of this window.
  bool exposed = false;
  uint32_t exposedWindow = 0;
  // The window where the pointer's place is to be asked for anew (0: none).
  uint32_t pointerWindow = 0;
#ifndef _WIN32
  TX11News x11;
#endif
};

struct TInput {
  std::array<TPressState, 256> keys;
  std::array<TPressState, 4> buttons;
  std::array<TMousePoint, 4> pressPoints, releasePoints;
  std::deque<int> chars;
  int mouseX = 0, mouseY = 0, wheel = 0;
  // MilliSecs() when the current poll began: every event one poll takes in counts as seen then,
  // so a press and release pumped together were held 0 ms.
  int32_t pollTime = 0;
  // Injected events wait for the next poll, as window events do.
  std::vector<std::function<void()>> injected;
  TPending pending;
};

TInput& In() {
  static TInput input;
  return input;
}

// Outside TInput: resetting or flushing the input must not make a total run backwards.
std::array<unsigned, 256>& PressTotals() {
  static std::array<unsigned, 256> totals{};
  return totals;
}

// Outside TInput as well: the window's picture outlives a reset of the input.
struct TPictureSize {
  int width = 0, height = 0;
};

TPictureSize& ShownPicture() {
  static TPictureSize picture;
  return picture;
}

// Typed text joins the character queue one code point at a time.
void QueueTyped(const std::string& utf8) {
  for (const char32_t c : Utf8ToCodePoints(utf8)) {
    In().chars.push_back(static_cast<int>(c));
  }
}

// Asked of SDL each time, not kept: another part of the program may end SDL's events (quitting
// the video subsystem ends them with it), and a poll that trusted an old "up" would take nothing
// for ever after. Asking costs a look at SDL's counts.
bool EventsReady() {
  return InitSdlSubsystem(SDL_INIT_EVENTS);
}

// Physical key positions to the Windows virtual key numbering.
int VirtualKey(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return 65 + (code - SDL_SCANCODE_A);
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return 49 + (code - SDL_SCANCODE_1);
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return 112 + (code - SDL_SCANCODE_F1);
  }
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    return 97 + (code - SDL_SCANCODE_KP_1);
  }
  switch (code) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_RETURN:
      return 13;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_LCTRL:
      return 162;
    case SDL_SCANCODE_RCTRL:
      return 163;
    case SDL_SCANCODE_LSHIFT:
      return 160;
    case SDL_SCANCODE_RSHIFT:
      return 161;
    case SDL_SCANCODE_LALT:
      return 164;
    case SDL_SCANCODE_RALT:
      return 165;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    default:
      return 0;
  }
}

// The side-less modifier codes follow their two sides.
int CombinedKey(int key) {
  switch (key) {
    case 160:
    case 161:
      return KEY_SHIFT;
    case 162:
    case 163:
      return KEY_CONTROL;
    case 164:
    case 165:
      return KEY_ALT;
    default:
      return 0;
  }
}

void KeyEvent(int key, bool pressed) {
  if (key <= 0 || key > 255) {
    return;
  }
  TInput& in = In();
  const auto press = [&in](int code) {
    if (!in.keys[static_cast<size_t>(code)].down) {
      ++PressTotals()[static_cast<size_t>(code)];
    }
    in.keys[static_cast<size_t>(code)].Press(in.pollTime);
  };
  if (pressed) {
    press(key);
  } else {
    in.keys[static_cast<size_t>(key)].Release(in.pollTime);
  }
  if (const int combined = CombinedKey(key)) {
    const int other = (key % 2 == 0) ? key + 1 : key - 1;
    if (pressed) {
      press(combined);
    } else if (!in.keys[static_cast<size_t>(other)].down) {
      in.keys[static_cast<size_t>(combined)].Release(in.pollTime);
    }
  }
}

void ButtonEvent(int button, bool pressed) {
  if (button < 1 || button > 3) {
    return;
  }
  TInput& in = In();
  const auto b = static_cast<size_t>(button);
  (pressed ? in.pressPoints : in.releasePoints)[b] = TMousePoint{in.mouseX, in.mouseY};
  if (pressed) {
    in.buttons[b].Press(in.pollTime);
  } else {
    in.buttons[b].Release(in.pollTime);
  }
}

// SDL numbers the middle button 2 and the right one 3.
int ButtonNumber(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

// Window coordinates to pixels of the picture the window shows. The window shows that picture
// stretched over all of it, whatever size the window has now: another program (a tiling window
// manager) may have sized it since the picture's size was chosen, and a point of the window is
// then where it is in the picture, not in the window's own pixels. Without a picture, drawable
// pixels (more than the window's points on HiDPI screens).
void MousePosition(uint32_t windowId, int x, int y) {
  TInput& in = In();
  in.mouseX = x, in.mouseY = y;
  SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!window) {
    return;
  }
  int ww = 0, wh = 0, pw = ShownPicture().width, ph = ShownPicture().height;
  SDL_GetWindowSize(window, &ww, &wh);
  if (pw <= 0 || ph <= 0) {
    SDL_GL_GetDrawableSize(window, &pw, &ph);
  }
  if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
    in.mouseX = static_cast<int>(static_cast<int64_t>(x) * pw / ww);
    in.mouseY = static_cast<int>(static_cast<int64_t>(y) * ph / wh);
  }
}

// Where the pointer is now in the window's own coordinates, asked of the window system.
bool PointerNow(SDL_Window* window, int& x, int& y) {
#ifdef _WIN32
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  POINT point{};
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS ||
      !GetCursorPos(&point) || !ScreenToClient(info.info.win.window, &point)) {
    return false;
  }
  x = point.x, y = point.y;
  return true;
#else
  return X11PointerInWindow(window, x, y);
#endif
}

// The window moved, came back or came to the front under a pointer that may not have moved: the
// window system sends no motion for that, yet the pointer now lies elsewhere in the window (a
// window dragged by its title bar, moved off the screen and back, restored at another place).
// The last motion's place would go on lighting up, and taking the clicks for, what is no longer
// under the pointer, so the pointer's place is asked for anew.
void ReadPointerAgain(uint32_t windowId) {
  SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  int x = 0, y = 0;
  if (window && PointerNow(window, x, y)) {
    MousePosition(windowId, x, y);
  }
}

// The pointer's place is asked for once a poll, however many window events wanted it (each asking
// waits for the X server's answer), and before a press, which counts where the pointer is.
void TakePointerAgain(TInput& in) {
  if (const uint32_t windowId = std::exchange(in.pending.pointerWindow, 0)) {
    ReadPointerAgain(windowId);
  }
}

// A new poll starts: what was pressed or released in the last one is no longer new.
void BeginPoll(TInput& in) {
  in.pollTime = MilliSecs();
  for (auto& k : in.keys) {
    k.BeginPoll();
  }
  for (auto& b : in.buttons) {
    b.BeginPoll();
  }
}

// Moved out before they run: one injected meanwhile waits for the next poll.
void TakeInjectedEvents(TInput& in) {
  auto injected = std::move(in.injected);
  in.injected.clear();
  for (const auto& event : injected) {
    event();
  }
}

void TakeSdlWindowEvent(TInput& in, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      TakeWindowEvent(TWindowEvent::FocusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      TakeWindowEvent(TWindowEvent::FocusGained);
      in.pending.pointerWindow = event.windowID;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      TakeWindowEvent(TWindowEvent::Minimised);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      TakeWindowEvent(TWindowEvent::Restored);
      in.pending.pointerWindow = event.windowID;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      in.pending.exposed = true;
      in.pending.exposedWindow = event.windowID;
      in.pending.pointerWindow = event.windowID;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MOVED:
      // A move shows nothing new of the picture.
      if (event.event != SDL_WINDOWEVENT_MOVED) {
        TakeWindowEvent(TWindowEvent::Exposed);
      }
      in.pending.pointerWindow = event.windowID;
#ifdef _WIN32
      FollowManagerFullScreenByPlace(SDL_GetWindowFromID(event.windowID));
#endif
      break;
    case SDL_WINDOWEVENT_CLOSE:
      TakeWindowEvent(TWindowEvent::Close);
      break;
    default:
      break;
  }
}

void TakeSdlEvent(TInput& in, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!event.key.repeat) {
        KeyEvent(VirtualKey(event.key.keysym.scancode), true);
      }
      break;
    case SDL_KEYUP:
      KeyEvent(VirtualKey(event.key.keysym.scancode), false);
      break;
    case SDL_TEXTINPUT:
      QueueTyped(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Newer than the place a window event before it wanted asked for.
      in.pending.pointerWindow = 0;
      MousePosition(event.motion.windowID, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TakePointerAgain(in);
      ButtonEvent(ButtonNumber(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      in.wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      break;
    case SDL_WINDOWEVENT:
      TakeSdlWindowEvent(in, event.window);
      break;
    case SDL_QUIT:
      TakeWindowEvent(TWindowEvent::Close);
      break;
#ifndef _WIN32
    case SDL_SYSWMEVENT:
      if (event.syswm.msg) {
        NoteX11Event(*event.syswm.msg, in.pending.x11);
      }
      break;
#endif
    default:
      break;
  }
}

// What the poll's events left to take once: the latest covering the window system told, the
// manager's full screen as it is now, one exposure, the pointer's place.
void TakePending(TInput& in) {
#ifndef _WIN32
  const TX11News x11 = std::exchange(in.pending.x11, {});
  if (x11.covered) {
    TakeWindowEvent(*x11.covered ? TWindowEvent::Covered : TWindowEvent::Uncovered);
  }
  if (x11.managerState) {
    FollowManagerFullScreen(SDL_GL_GetCurrentWindow());
  }
#endif
  if (std::exchange(in.pending.exposed, false)) {
    TakeWindowEvent(TWindowEvent::Exposed);
#ifdef _WIN32
    FollowManagerFullScreenByPlace(SDL_GetWindowFromID(in.pending.exposedWindow));
#endif
  }
  TakePointerAgain(in);
}

// SDL calls this for each event as it comes in, before the event joins its queue: on the main
// thread, within the poll's pump, for the window system's events. The events that only the latest
// state matters for are noted here and never queued (the window's visibility, the manager's state,
// the picture asked for anew); those the program takes nothing of (the pointer entering or
// leaving the window) are dropped. Another client mapping and unmapping a window over the game's
// sends several of these for each change: queued, a few thousand changes filled SDL's queue, which
// then lost every event after them, a close request or a key among them.
int TakeOnArrival(void*, SDL_Event* event) {
  switch (event->type) {
#ifndef _WIN32
    case SDL_SYSWMEVENT:
      if (event->syswm.msg) {
        NoteX11Event(*event->syswm.msg, In().pending.x11);
      }
      return 0;
#endif
    case SDL_WINDOWEVENT:
      switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          TakeSdlWindowEvent(In(), event->window);
          return 0;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
          return 0;
        default:
          return 1;
      }
    default:
      return 1;
  }
}

}  // namespace

void FilterArrivingEvents() {
  SDL_EventFilter filter = nullptr;
  void* data = nullptr;
  if (SDL_GetEventFilter(&filter, &data) != SDL_TRUE || filter != TakeOnArrival) {
    SDL_SetEventFilter(TakeOnArrival, nullptr);
  }
}

void PollSystem() {
  TInput& in = In();
  BeginPoll(in);
  TakeInjectedEvents(in);
  TakeInjectedWindowEvents();
  if (!EventsReady()) {
    return;
  }
  // One pump a poll, then what it queued. SDL_PollEvent pumps again as it finds its queue without
  // the mark of the last pump's end, which a full queue has no room for, and each pump waits on
  // several answers of the X server: behind a full queue every event taken cost a pump, and the
  // poll lasted minutes.
  SDL_PumpEvents();
  std::array<SDL_Event, 64> events;
  int count = 0;
  while ((count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT,
                                 SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < count; ++i) {
      TakeSdlEvent(in, events[static_cast<size_t>(i)]);
    }
  }
  TakePending(in);
  TakeWindowLoss();
}

// Where the window is on X11, the wait is a poll of the display's connection: anything the server
// sends wakes it, also the events that the arrival filter takes without queuing them (the window
// uncovered). Each pass pumps SDL's events once after it. SDL's own wait (elsewhere, on Windows a
// wait for the thread's messages) wakes only for events that join the queue, and pumps twice
// more before it sleeps. Without video it would pump the events every millisecond instead, so a
// plain sleep stands in there.
void WaitForEvents(int32_t milliseconds) {
  if (milliseconds <= 0) {
    return;
  }
  const bool ready = EventsReady();
  if (ready && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
    return;
  }
  if (!ready || DelayReplaced() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    Delay(milliseconds);
    return;
  }
#ifndef _WIN32
  if (X11WaitForEvents(SDL_GL_GetCurrentWindow(), milliseconds)) {
    return;
  }
#endif
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

bool KeyDown(int key) {
  if (key <= 0 || key > 255) {
    return false;
  }
  return In().keys[static_cast<size_t>(key)].down;
}

int KeyHit(int key) {
  if (key <= 0 || key > 255) {
    return 0;
  }
  auto& state = In().keys[static_cast<size_t>(key)];
  const int hits = state.hits;
  state.hits = 0;
  return hits;
}

unsigned KeyPressTotal(int key) {
  if (key <= 0 || key > 255) {
    return 0;
  }
  return PressTotals()[static_cast<size_t>(key)];
}

int GetChar() {
  auto& chars = In().chars;
  if (chars.empty()) {
    return 0;
  }
  const int c = chars.front();
  chars.pop_front();
  return c;
}

void FlushKeys() {
  auto& in = In();
  in.keys = {};
  in.chars.clear();
}

int MouseX() {
  return In().mouseX;
}
int MouseY() {
  return In().mouseY;
}
int MouseZ() {
  return In().wheel;
}

bool MouseDown(int button) {
  if (button < 1 || button > 3) {
    return false;
  }
  return In().buttons[static_cast<size_t>(button)].down;
}

int MouseHeldTime(int button) {
  if (button < 1 || button > 3) {
    return 0;
  }
  return In().buttons[static_cast<size_t>(button)].heldTime;
}

TMousePoint MousePressPoint(int button) {
  return button < 1 || button > 3 ? TMousePoint{} : In().pressPoints[static_cast<size_t>(button)];
}

TMousePoint MouseReleasePoint(int button) {
  return button < 1 || button > 3 ? TMousePoint{} : In().releasePoints[static_cast<size_t>(button)];
}

int MouseHit(int button) {
  if (button < 1 || button > 3) {
    return 0;
  }
  auto& state = In().buttons[static_cast<size_t>(button)];
  const int hits = state.hits;
  state.hits = 0;
  return hits;
}

void FlushMouse() {
  In().buttons = {};
}

void ResetInput() {
  if (EventsReady()) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  In() = TInput{};
  ResetWindowSystem();
}

void InjectMousePosition(int x, int y) {
  In().mouseX = x;
  In().mouseY = y;
}

void InjectKey(int key, bool pressed) {
  In().injected.emplace_back([key, pressed] { KeyEvent(key, pressed); });
}

void InjectMouseButton(int button, bool pressed) {
  In().injected.emplace_back([button, pressed] { ButtonEvent(button, pressed); });
}

void InjectMouseWheel(int notches) {
  In().injected.emplace_back([notches] { In().wheel += notches; });
}

void InjectText(const std::string& utf8) {
  In().injected.emplace_back([utf8] { QueueTyped(utf8); });
}

void SetShownPictureSize(int width, int height) {
  ShownPicture() = {width, height};
}

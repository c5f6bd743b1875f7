#include "platform/platform.x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include "platform/platform.system.h"

namespace {

// Xlib calls this when the display connection breaks (the X server ended, the connection was
// cut), whatever call met it: an event poll, the buffer swap. It must not return: the library
// would then end the process through exit(), and the static destructors would meet a program
// still inside its loop, with its objects alive. Nothing drawn or polled can succeed any more,
// so the program says why in one line and ends at once.
int EndOnLostDisplay(Display*) {
  static const char kLine[] = "The connection to the display was lost; Vornix ends.\n";
  WriteLastLine(kLine, sizeof kLine - 1);
  _exit(1);
}

// The last window or drawable an X request met as gone. Set from whichever thread made the
// request (the GL driver has threads of its own); read by the event poll.
std::atomic<unsigned long> goneResource{0};

// Xlib's own handler prints the error and ends the process with status 1; SDL's, set before this
// one, only passes the error on to it. An error is the answer to one request, and the connection
// stays good: the one that matters is a window that another client destroyed (a window
// manager's forced close, `xdotool windowclose`), which the poll then takes as a close request.
// Nothing else the program asks of the server is lost for good, and none is worth its end.
int NoteXError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    goneResource = error->resourceid;
  }
  return 0;
}

// The game's X window, and its display, where SDL made it on X11.
bool X11Window(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

Atom WmState(Display* display) {
  static const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  return state;
}

Atom WmFullScreen(Display* display) {
  static const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  return fullscreen;
}

// Whether the window manager holds the window in its full screen (its state says so).
bool HeldFullScreen(Display* display, Window xwindow) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xwindow, WmState(display), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success) {
    return false;
  }
  bool held = false;
  if (data != nullptr && type == XA_ATOM && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      held = held || atoms[i] == WmFullScreen(display);
    }
  }
  if (data != nullptr) {
    XFree(data);
  }
  return held;
}

// The size hints as they were before the window manager's full screen freed the window's size.
struct TFreedSize {
  Window window = None;
  XSizeHints pinned{};
};

std::optional<TFreedSize>& FreedSize() {
  static std::optional<TFreedSize> freed;
  return freed;
}

}  // namespace

void HandleLostDisplay() {
  XSetIOErrorHandler(EndOnLostDisplay);
  XSetErrorHandler(NoteXError);
}

bool WindowDestroyedFromOutside(SDL_Window* window) {
  const unsigned long gone = goneResource;
  Display* display = nullptr;
  Window xwindow = None;
  return gone != 0 && X11Window(window, display, xwindow) && xwindow == gone;
}

bool X11PointerInWindow(SDL_Window* window, int& x, int& y) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Window(window, display, xwindow)) {
    return false;
  }
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned int buttons = 0;
  return XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &buttons) == True;
}

bool X11WaitForEvents(SDL_Window* window, int32_t milliseconds) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Window(window, display, xwindow)) {
    return false;
  }
  // XPending sends the requests still buffered and reads what the connection holds already:
  // events read into Xlib's queue would leave nothing for the poll to wake on.
  if (XPending(display) == 0) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, milliseconds);
  }
  return true;
}

void FollowManagerFullScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Window(window, display, xwindow)) {
    return;
  }
  // The game's own full screen leaves the size free itself, and pins it again as it ends.
  const bool own = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool held = !own && HeldFullScreen(display, xwindow);
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display, xwindow, &hints, &supplied) == 0) {
    hints.flags = 0;
  }
  const bool pinned = (hints.flags & (PMinSize | PMaxSize)) != 0;
  std::optional<TFreedSize>& freed = FreedSize();
  if (held && pinned) {
    freed = TFreedSize{xwindow, hints};
    hints.flags &= ~(PMinSize | PMaxSize);
    XSetWMNormalHints(display, xwindow, &hints);
    XFlush(display);
  } else if (!held && freed && freed->window == xwindow) {
    // Pinned meanwhile, the window was opened again at a size of the game's: that size stands.
    if (!pinned) {
      XSetWMNormalHints(display, xwindow, &freed->pinned);
      XFlush(display);
    }
    freed.reset();
  }
}

void LeaveManagerFullScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 ||
      !X11Window(window, display, xwindow) || !HeldFullScreen(display, xwindow)) {
    return;
  }
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xwindow;
  request.xclient.message_type = WmState(display);
  request.xclient.format = 32;
  const long remove = 0, fromAnApplication = 1;
  request.xclient.data.l[0] = remove;
  request.xclient.data.l[1] = static_cast<long>(WmFullScreen(display));
  request.xclient.data.l[3] = fromAnApplication;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
}

void WatchCovering(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Window(window, display, xwindow)) {
    return;
  }
  // Added to the events SDL asked for on the window, which it needs all but one of: the server
  // sends the keyboard's whole state (KeymapNotify) after each time the pointer enters the window,
  // and SDL answers each with four requests that wait on the server, to read the keys anew. A
  // window mapped and unmapped under the pointer thousands of times made those thousands of waits
  // in one poll. The focus's return reads the keys anew all the same, and keys pressed while the
  // window has no focus never reach it.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) {
    return;
  }
  XSelectInput(display, xwindow,
               (attributes.your_event_mask | VisibilityChangeMask) & ~KeymapStateMask);
  // Asked for here, once: the notes of the window's events compare with it and ask nothing.
  static_cast<void>(WmState(display));
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteX11Event(const SDL_SysWMmsg& message, TX11News& news) {
  if (message.subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& xevent = message.msg.x11.event;
  if (xevent.type == VisibilityNotify) {
    news.covered = xevent.xvisibility.state == VisibilityFullyObscured;
    return;
  }
  Display* display = nullptr;
  Window xwindow = None;
  if (xevent.type == PropertyNotify && X11Window(SDL_GL_GetCurrentWindow(), display, xwindow) &&
      xevent.xproperty.window == xwindow && xevent.xproperty.atom == WmState(display)) {
    news.managerState = true;
  }
}

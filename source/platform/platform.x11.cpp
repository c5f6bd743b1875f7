#include "platform/platform.x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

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

}  // namespace

void HandleLostDisplay() {
  XSetIOErrorHandler(EndOnLostDisplay);
  XSetErrorHandler(NoteXError);
}

bool WindowDestroyedFromOutside(SDL_Window* window) {
  const unsigned long gone = goneResource;
  if (gone == 0 || window == nullptr) {
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.window == gone;
}

bool X11PointerInWindow(SDL_Window* window, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned int buttons = 0;
  return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
                       &x, &y, &buttons) == True;
}

void WatchCovering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  // Added to the events SDL asked for on the window, which it needs all of.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
    return;
  }
  XSelectInput(info.info.x11.display, info.info.x11.window,
               attributes.your_event_mask | VisibilityChangeMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool CoveringChange(const SDL_SysWMmsg& message, bool& covered) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != VisibilityNotify) {
    return false;
  }
  covered = message.msg.x11.event.xvisibility.state == VisibilityFullyObscured;
  return true;
}

#pragma once
// The X display's pointer, for the tests that move it. All window tests share one X server, and a
// pointer left where another test opens its window hands that test a crossing or a motion it did
// not make, or none where it waits for one. Header only: the test programs that include it link
// libX11 themselves.

#ifndef _WIN32
#include <X11/Xlib.h>

// While it lives, the pointer may go anywhere; at its end it is back where it was found, on its
// own connection, which it closes.
class TPointerKept {
 public:
  TPointerKept() : _display(XOpenDisplay(nullptr)) {
    if (!_display) {
      return;
    }
    Window child = None;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(_display, DefaultRootWindow(_display), &_root, &child, &_x, &_y, &windowX,
                  &windowY, &mask);
  }
  ~TPointerKept() {
    if (!_display) {
      return;
    }
    XWarpPointer(_display, None, _root, 0, 0, 0, 0, _x, _y);
    XSync(_display, False);
    XCloseDisplay(_display);
  }
  TPointerKept(const TPointerKept&) = delete;
  TPointerKept& operator=(const TPointerKept&) = delete;

 private:
  Display* _display;
  Window _root = None;
  int _x = 0, _y = 0;
};

// Puts the pointer on a place of the screen outside `window` (a corner it does not cover) and
// waits until the server has moved it there: a warp into the window after it is a crossing,
// whatever place the pointer had before.
inline void PointerOutside(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  int left = 0, top = 0;
  Window child = None;
  XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
  const bool coversTopLeft = left <= 0 && top <= 0;
  const int x = coversTopLeft ? DisplayWidth(display, DefaultScreen(display)) - 1 : 0;
  const int y = coversTopLeft ? DisplayHeight(display, DefaultScreen(display)) - 1 : 0;
  XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
  XSync(display, False);
}
#endif

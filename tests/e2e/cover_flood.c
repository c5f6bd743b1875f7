// Another client that maps and unmaps a window over the whole screen, as fast as the X server
// takes it, for the end-to-end cases only:
//
//   cover_flood <changes>
//
// maps an override-redirect window the size of the screen (one no window manager places, as a
// pop-up or a screen locker) and unmaps it again, <changes> times, on the display that DISPLAY
// names. It ends once the server has carried out every change, the window unmapped: each window
// under it has been told every change by then. Status 2 without a display.

#include <X11/Xlib.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const long changes = argc > 1 ? strtol(argv[1], NULL, 10) : 0;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    return 2;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes = {0};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  const Window cover = XCreateWindow(
      display, RootWindow(display, screen), 0, 0, (unsigned)DisplayWidth(display, screen),
      (unsigned)DisplayHeight(display, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  // Requests, not round trips: Xlib sends them as its buffer fills, and the server works through
  // them faster than a client that waits on each could send them.
  for (long i = 0; i < changes; ++i) {
    XMapRaised(display, cover);
    XUnmapWindow(display, cover);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

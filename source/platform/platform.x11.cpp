#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/platform.sdl.h"

namespace {

// Xlib calls this when the display connection breaks (the X server ended, the connection was
// cut), whatever call met it: an event poll, the buffer swap. It must not return: the library
// would then end the process through exit(), and the static destructors would meet a program
// still inside its loop, with its objects alive. Nothing drawn or polled can succeed any more,
// so the program says why in one line and ends at once.
int EndOnLostDisplay(Display*) {
  static const char kLine[] = "The connection to the display was lost; Vornix ends.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(1);
}

}  // namespace

void HandleLostDisplay() {
  XSetIOErrorHandler(EndOnLostDisplay);
}

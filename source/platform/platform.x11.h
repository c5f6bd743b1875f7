#pragma once
// What the X11 window system needs of the program beyond SDL (X11 only; platform layer only).

struct SDL_Window;
struct SDL_SysWMmsg;

// From now on a broken display connection ends the process with status 1 and one line on the
// standard error, and an X request that fails (a window another client destroyed) ends nothing
// (called once the video subsystem is up, after the library's own handlers are set).
void HandleLostDisplay();
// Whether an X request met that window as destroyed by another client.
bool WindowDestroyedFromOutside(SDL_Window* window);
// Where the pointer is now in the window's own coordinates (outside the window it lies beyond its
// edges); false when it is on another screen or the window is not an X11 one.
bool X11PointerInWindow(SDL_Window* window, int& x, int& y);
// From now on the window system tells when other windows cover all of the window and when they
// no longer do (X's visibility events, which reach the event poll as SDL_SYSWMEVENT). A
// compositing window manager keeps every window's picture and never tells it covered.
void WatchCovering(SDL_Window* window);
// Whether `message` tells that a window of the program is now covered whole (`covered` true) or
// not.
bool CoveringChange(const SDL_SysWMmsg& message, bool& covered);

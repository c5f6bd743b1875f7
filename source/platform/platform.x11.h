#pragma once
// What the X11 window system needs of the program beyond SDL (X11 only; platform layer only).

#include <cstdint>
#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

// Sleeps until the X connection of `window` has something to read (an event, whether or not SDL
// queues it) or `milliseconds` pass; at once where events were read already. False where the
// window is not on X11, and nothing waited.
bool X11WaitForEvents(SDL_Window* window, int32_t milliseconds);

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
// What the window system's own events (SDL_SYSWMEVENT) told of the window since a poll took it
// last. Only the latest state counts, however many events told it: another client may map and
// unmap a window over the game's thousands of times a second, and each event costs the poll only
// its note.
struct TX11News {
  // Whether the last visibility event told the window covered whole; empty without one.
  std::optional<bool> covered;
  // The window manager changed the window's state (its own full screen among them).
  bool managerState = false;
};
// Notes what `message` tells into `news`. It asks the X server nothing.
void NoteX11Event(const SDL_SysWMmsg& message, TX11News& news);
// The window's size follows the window manager's own full screen (one the player asked of it with
// a key or through a pager, not the game's setting, which SDL carries out itself): SDL pins a
// window that is not resizable to its size through its size hints, and a manager that honours
// them in full screen (openbox) shows that size at the screen's corner, the rest of the screen
// uncovered. While the manager holds the window so, its size is left free for the manager to
// fill the screen; once it lets go, the size is pinned again as before. It reads the window's
// state as it is now, so one look after any number of the manager's changes is enough.
void FollowManagerFullScreen(SDL_Window* window);
// Asks the window manager to let go of the window where it holds it in its own full screen: the
// game opens it as a window of its size (the setting's window size).
void LeaveManagerFullScreen(SDL_Window* window);

#pragma once
// What the X11 window system needs of the program beyond SDL (X11 only; platform layer only).

struct SDL_Window;
struct SDL_SysWMmsg;
union SDL_Event;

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
// The window's size follows the window manager's own full screen (one the player asked of it with
// a key or through a pager, not the game's setting, which SDL carries out itself): SDL pins a
// window that is not resizable to its size through its size hints, and a manager that honours
// them in full screen (openbox) shows that size at the screen's corner, the rest of the screen
// uncovered. While the manager holds the window so, its size is left free for the manager to
// fill the screen; once it lets go, the size is pinned again as before. `event` is a window
// system event of SDL's (SDL_SYSWMEVENT, which InitSdlSubsystem turns on); others are passed
// over.
void FollowManagerFullScreen(const SDL_Event& event);
// Asks the window manager to let go of the window where it holds it in its own full screen: the
// game opens it as a window of its size (the setting's window size).
void LeaveManagerFullScreen(SDL_Window* window);

#pragma once
// The system's small services around the window: SDL's start-up, suspension, the request to end,
// the window destroyed by another program, how often the window's picture was asked for anew, and
// message boxes. PollSystem (platform.input.h), which Flip() calls too, takes the window's events
// into this state. Main thread only.

#include <cstdint>
#include <string>

struct SDL_Window;

// Starts the SDL subsystems once; false when they cannot start (platform layer only).
bool InitSdlSubsystem(uint32_t flags);
// Has SDL hand each event to PollSystem's filter as it comes in, before it joins SDL's queue
// (platform.input.cpp; platform layer only): the window system's events that only their latest
// state matters for are noted there and never queued. SDL drops the events it holds as a filter
// is set, so InitSdlSubsystem sets it as SDL's events start; set already, it stays.
void FilterArrivingEvents();

// True while the window has no focus or is minimised.
bool AppSuspended();
// True while nobody can see the window: it is minimised, or other windows cover all of it (as
// the X11 window system tells without a compositing manager; Windows tells no such thing). The
// main loop draws nothing then; the window system asks for the picture anew as it shows again.
bool WindowUnseen();
// True once the user asked to close the window, or a request to end came from outside (SIGTERM,
// SIGINT, SIGHUP), or the window was destroyed by another program (it stays set).
bool AppTerminate();
// True once the window was destroyed by another program (a window manager's forced close); the
// end then goes as on a close request.
bool WindowLost();
// How often the window system asked for the window's picture anew (shown, exposed, resized,
// restored): a running total, which a poll advances. A driver that skips frames equal to the last
// one draws again when it has moved.
unsigned WindowExposures();

// Prints the text to the console and shows a message box, unless no display is usable or the
// run is unattended (environment variable VORNIX_UNATTENDED set): nothing may block a test run.
void Notify(const std::string& text, bool serious = false);
// A failure the program cannot go on from (most often at start): `line` goes to the error
// output. The Windows build, whose players start it from Explorer or a shortcut without a
// console, also shows `text` in an error message box of its own (skipped as Notify's is);
// elsewhere the line is all. Close the graphics first: the game's window, open since before the
// failure and never drawn into, would stand black behind the box.
void NotifyFatalError(const std::string& line, const std::string& text);

// The window's events as PollSystem takes them in (platform layer only): first the injected ones,
// then each one the window system delivers, then the check for a window that another program
// destroyed. Restored: no longer minimised, and the picture asked for anew; Uncovered the same
// for a window that other windows covered whole.
enum class TWindowEvent {
  FocusLost,
  FocusGained,
  Minimised,
  Restored,
  Covered,
  Uncovered,
  Exposed,
  Close
};
void TakeInjectedWindowEvents();
void TakeWindowEvent(TWindowEvent event);
void TakeWindowLoss();

// A window manager's full screen that the window system tells only by the window's place: a
// Windows program under Wine learns only that its client area moved to its display's top left
// corner, at its own size, which the manager's size hints keep (Wine makes them from the window's
// style). The window then goes into full screen itself, which fills the display; once the manager
// lets go (the full-screen window no longer covers the display) it goes back to a window at its
// last place before. `place` and `display` are x, y, width and height; `entered` whether it went
// into full screen so, `fullScreen` whether it is in full screen now.
struct TWindowArea {
  int x = 0, y = 0, width = 0, height = 0;
};
enum class TManagerFullScreenStep { Stay, Enter, Leave };
TManagerFullScreenStep ManagerFullScreenStep(bool entered, bool fullScreen,
                                             const TWindowArea& place, const TWindowArea& display);
#ifdef _WIN32
// Takes that step for the window after each of its moves and sizes (platform layer only).
void FollowManagerFullScreenByPlace(SDL_Window* window);
// The game opens the window anew, as a window or in its own full screen: that stands.
void ForgetManagerFullScreen();
#endif

// Back to a fresh window state, the exposure count aside (for tests; ResetInput calls it).
void ResetWindowSystem();
// The window's events, for tests above the platform layer. Like the window system's own they
// wait for the next PollSystem().
void InjectSuspended(bool suspended);
// The user asking to close the window.
void InjectTerminate();
// The window system asking for the window's picture anew.
void InjectWindowExposed();
// The window minimised or restored, covered whole by other windows or no longer, as the window
// system tells it.
void InjectMinimised(bool minimised);
void InjectCovered(bool covered);

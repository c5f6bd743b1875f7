#pragma once
// Polled input: keys by the platform's virtual key codes (1 to 255, numbered as on Windows:
// 27 Escape, 32 Space, 37 to 40 the arrows, 48 to 57 the digits, 65 to 90 the letters, 112 to
// 123 F1 to F12), typed characters, mouse, wheel.
//
// PollSystem() takes the pending window events into this state, and those of the window itself
// into the window system's (platform.windowsystem.h); Flip() calls it too. Key codes
// come from physical key positions, so they do not depend on the keyboard layout. A key or
// button pressed and released between two polls still reads as down until the next poll.
// Main thread only.

#include <string>

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CONTROL = 17;
constexpr int KEY_ALT = 18;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_DELETE = 46;
constexpr int KEY_0 = 48;
constexpr int KEY_1 = 49;
constexpr int KEY_A = 65;
constexpr int KEY_E = 69;
// The delete character's own code, which text entry also takes as Delete.
constexpr int KEY_DELETE_CHAR = 127;
constexpr int KEY_F1 = 112;
constexpr int KEY_F12 = 123;
constexpr int KEY_LSHIFT = 160;
constexpr int KEY_RSHIFT = 161;
constexpr int KEY_LCONTROL = 162;
constexpr int KEY_RCONTROL = 163;

void PollSystem();
// Sleeps for up to `milliseconds`, and no longer than until the window system has an event for
// the next PollSystem() (a key, a close request, the window restored); at once where one waits
// already. A replaced delay (SetDelayHandler) stands in for the sleep, after the same look at
// what waits.
void WaitForEvents(int32_t milliseconds);

// Whether the key is held (or was pressed since the poll before the last one).
bool KeyDown(int key);
// Presses since the last call for this key.
int KeyHit(int key);
// How often the key went down since the program started: a running total that polling, flushing
// and KeyHit leave alone. A reader that looks less often than the window is polled compares it
// with the total it saw last, so a tap that began and ended between two of its looks is not lost.
unsigned KeyPressTotal(int key);
// The next typed character (a code point), 0 when none is queued.
int GetChar();
void FlushKeys();

// Mouse position in pixels of the picture the window shows (see SetShownPictureSize). A window
// that moves, is restored or comes to the front under a still pointer has it read anew.
int MouseX();
int MouseY();
// Wheel position: one step per notch, up counts positive.
int MouseZ();
// Buttons 1 left, 2 right, 3 middle.
bool MouseDown(int button);
int MouseHit(int button);
// Milliseconds the button was held in its last completed press, between the polls that took in
// the press and the release (0 when one poll took in both, or before any release). It tells a
// long press from a short one however late the reader looks.
int MouseHeldTime(int button);
// Where the pointer was (window pixels) when the button last went down and when it last came up.
// A reader that looks after the pointer moved on still places the press and the click where the
// player made them.
struct TMousePoint {
  int x = 0;
  int y = 0;
};
TMousePoint MousePressPoint(int button);
TMousePoint MouseReleasePoint(int button);
void FlushMouse();

// The size in pixels of the picture that the window shows stretched over all of itself, set by
// the graphics as a window opens (0 x 0 as it closes): mouse positions are given in it, however
// large the window is on the screen. With none set, in drawable pixels (more than the window's
// points on HiDPI screens).
void SetShownPictureSize(int width, int height);

// Back to a fresh input state and a fresh window state (ResetWindowSystem), for tests.
void ResetInput();
// Sets the mouse position as a motion event would (for tests above the platform layer).
void InjectMousePosition(int x, int y);
// Input as the window's events deliver it, for tests above the platform layer: a key or button
// going down or up, wheel notches (up positive). Like window events they
// wait for the next PollSystem(), so a press and release injected together read as down there.
void InjectKey(int key, bool pressed);
void InjectMouseButton(int button, bool pressed);
void InjectMouseWheel(int notches);
// Typed characters, as the window's text input delivers them (UTF-8, one code point each).
void InjectText(const std::string& utf8);

#pragma once
// The desktop a window sits on: where a window goes (portable arithmetic, so that every build's
// tests cover it) and, in the Windows build, the native window's handle and its move. Other
// builds leave window placement to the window system: there the native calls do nothing.

// A rectangle in desktop pixels as Windows gives them: right and bottom lie just outside.
struct TDesktopRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Where a window's outer frame goes: centred on the desktop (x = (desktop right - frame width) / 2,
// halves truncated toward zero, the same for y); then, on each axis, moved the least distance
// that puts the whole frame on the work area, or, when only the client area (the picture) fits
// there, the client area. An axis where not even the client area fits keeps the centred place.
// `frame` and `client` are the window's current rectangles: only their sizes and the client's
// offset inside the frame count.
void PlaceWindowFrame(const TDesktopRect& desktop, const TDesktopRect& workArea,
                      const TDesktopRect& frame, const TDesktopRect& client, int& x, int& y);

// The active native window as an int (Windows' window handles keep to 32 bits and are
// sign-extended back); 0 where there is none or the build has no such handles.
int NativeActiveWindow();
// Moves the native window to PlaceWindowFrame's place on its monitor's work area, keeping its
// size and making it not top-most; false where nothing was moved (no such window, other builds).
bool PlaceNativeWindow(int handle);

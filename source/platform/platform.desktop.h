#pragma once
// The desktop a window sits on: how large a window may be and where it goes (portable arithmetic,
// so that every build's tests cover it) and, in the Windows build, the native window's handle and
// its move. Both builds place their windows by the same rule: the window backend through SDL, the
// Windows build once more through the native window after the start.

// A rectangle in desktop pixels as Windows gives them: right and bottom lie just outside.
struct TDesktopRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// What the window system draws around a window's picture (title bar, borders), in pixels.
struct TFrameBorders {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Where a window went: the size asked for, the picture's size and top-left corner on the desktop,
// the usable area of its display and its frame.
struct TWindowPlacement {
  int askedWidth = 0;
  int askedHeight = 0;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  TDesktopRect area;
  TFrameBorders frame;
};

// The picture size of a window asked for at width x height on `area` (the display's usable area:
// without taskbars and docks): kept where the window fits there with its frame; otherwise the
// largest size of the shape of `largestWidth` x `largestHeight` (its sides divided by their
// greatest common divisor, so 1920 x 1080 gives whole 16 x 9 steps), no larger than that, which
// fits with the frame; one step where not even that fits. True when the size changed.
bool FitWindowToArea(int& width, int& height, int largestWidth, int largestHeight,
                     const TDesktopRect& area, const TFrameBorders& frame);

// Where the top-left corner of a window's picture goes: the window, frame included, centred on
// the point (centreX, centreY), then moved the least distance that puts it wholly on `area`.
// Where the window is larger than the area on an axis, its frame starts at the area's edge there
// (the title bar stays in reach). Halves are truncated toward zero.
void PlaceWindowOnArea(int width, int height, const TFrameBorders& frame, const TDesktopRect& area,
                       int centreX, int centreY, int& x, int& y);

// The active native window as an int (Windows' window handles keep to 32 bits and are
// sign-extended back); 0 where there is none or the build has no such handles.
int NativeActiveWindow();
// Centres the native window on its monitor's work area by PlaceWindowOnArea, keeping its size and
// making it not top-most; false where nothing was moved (no such window, other builds).
bool PlaceNativeWindow(int handle);

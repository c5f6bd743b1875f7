/*
 * Sizes and places windows with plain integer arithmetic, and moves an existing native window in
 * the Windows build. Placement treats the frame as a whole, one axis at a time, and hands back the
 * picture's corner. PlaceNativeWindow measures the real frame and work area, runs them through
 * that same placement and converts the result back to the frame's corner. In other builds the
 * native functions do nothing and return 0 or false.
 */
#include "platform/platform.desktop.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#endif

namespace {

// Euclid's algorithm: 1920 and 1080 leave 840, 240, 120, then 0, so the result is 120.
int GreatestCommonDivisor(int a, int b) {
  while (b != 0) {
    const int rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// One axis: the frame's start, centred on `centre`, then kept on [areaStart, areaEnd).
int FrameStartOnArea(int frameSize, int centre, int areaStart, int areaEnd) {
  int start = centre - frameSize / 2;
  if (start + frameSize > areaEnd) {
    start = areaEnd - frameSize;
  }
  // Checked last so that the area's start wins for an oversized frame: 1000 on [0, 800) is first
  // moved to -200, then to 0.
  if (start < areaStart) {
    start = areaStart;
  }
  return start;
}

}  // namespace

bool FitWindowToArea(int& width, int& height, int largestWidth, int largestHeight,
                     const TDesktopRect& area, const TFrameBorders& frame) {
  const int roomWidth = area.Width() - frame.left - frame.right;
  const int roomHeight = area.Height() - frame.top - frame.bottom;
  if (width <= roomWidth && height <= roomHeight) {
    return false;
  }
  // Without a usable largest size, the size asked for gives both the shape and the upper limit.
  if (largestWidth <= 0 || largestHeight <= 0) {
    largestWidth = width;
    largestHeight = height;
  }
  const int steps = GreatestCommonDivisor(largestWidth, largestHeight);
  const int stepWidth = largestWidth / steps;
  const int stepHeight = largestHeight / steps;
  // For 1920 x 1080 there are 120 steps of 16 x 9; room for 1904 x 1001 allows 119 across and 111
  // down, so the window becomes 1776 x 999.
  int fitting = steps;
  if (roomWidth / stepWidth < fitting) {
    fitting = roomWidth / stepWidth;
  }
  if (roomHeight / stepHeight < fitting) {
    fitting = roomHeight / stepHeight;
  }
  // The room can be smaller than a step, or negative once the borders are taken off; the size must
  // not follow it there.
  if (fitting < 1) {
    fitting = 1;
  }
  const bool changed = width != fitting * stepWidth || height != fitting * stepHeight;
  width = fitting * stepWidth;
  height = fitting * stepHeight;
  return changed;
}

void PlaceWindowOnArea(int width, int height, const TFrameBorders& frame, const TDesktopRect& area,
                       int centreX, int centreY, int& x, int& y) {
  // The frame's centre is the picture's centre moved by half the frame's difference per axis.
  const int frameWidth = width + frame.left + frame.right;
  const int frameHeight = height + frame.top + frame.bottom;
  x = FrameStartOnArea(frameWidth, centreX, area.left, area.right) + frame.left;
  y = FrameStartOnArea(frameHeight, centreY, area.top, area.bottom) + frame.top;
}

#ifdef _WIN32

namespace {

HWND WindowOf(int handle) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
}

TDesktopRect FromRect(const RECT& rect) {
  return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
          static_cast<int>(rect.bottom)};
}

}  // namespace

int NativeActiveWindow() {
  return static_cast<int>(reinterpret_cast<intptr_t>(GetActiveWindow()));
}

bool PlaceNativeWindow(int handle) {
  HWND window = WindowOf(handle);
  RECT frame, client;
  if (window == nullptr || !GetWindowRect(window, &frame) || !GetClientRect(window, &client)) {
    return false;
  }
  // GetClientRect counts from the client area's own corner, so it is shifted to screen coordinates
  // before the borders are measured against the frame.
  POINT clientOrigin{0, 0};
  ClientToScreen(window, &clientOrigin);
  OffsetRect(&client, clientOrigin.x, clientOrigin.y);
  // The work area of the monitor the window is on: the desktop less the taskbar and docked bars.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return false;
  }
  const TDesktopRect area = FromRect(monitor.rcWork);
  const TFrameBorders borders{
      static_cast<int>(client.left - frame.left), static_cast<int>(client.top - frame.top),
      static_cast<int>(frame.right - client.right), static_cast<int>(frame.bottom - client.bottom)};
  int x, y;
  PlaceWindowOnArea(static_cast<int>(client.right - client.left),
                    static_cast<int>(client.bottom - client.top), borders, area,
                    area.left + area.Width() / 2, area.top + area.Height() / 2, x, y);
  // SetWindowPos takes the frame's corner, while x and y are the picture's, hence the borders are
  // subtracted.
  return SetWindowPos(window, HWND_NOTOPMOST, x - borders.left, y - borders.top, 0, 0,
                      SWP_NOSIZE) != 0;
}

#else

int NativeActiveWindow() {
  return 0;
}

bool PlaceNativeWindow(int) {
  return false;
}

#endif

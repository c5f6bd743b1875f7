#include "platform/platform.desktop.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#endif

namespace {

// One axis: the frame spans [start, start + frameSize), the client area starts `offset` into it.
// The frame is moved onto [areaStart, areaEnd) when it fits there, else the client area when that
// fits; moving the least distance keeps whatever already lies inside where it is.
int KeepOnArea(int start, int frameSize, int offset, int clientSize, int areaStart, int areaEnd) {
  int low = start;
  int size = frameSize;
  if (frameSize > areaEnd - areaStart) {
    if (clientSize > areaEnd - areaStart) {
      return start;
    }
    low = start + offset;
    size = clientSize;
  }
  int moved = low;
  if (moved + size > areaEnd) {
    moved = areaEnd - size;
  }
  if (moved < areaStart) {
    moved = areaStart;
  }
  return start + (moved - low);
}

}  // namespace

void PlaceWindowFrame(const TDesktopRect& desktop, const TDesktopRect& workArea,
                      const TDesktopRect& frame, const TDesktopRect& client, int& x, int& y) {
  x = (desktop.right - frame.Width()) / 2;
  y = (desktop.bottom - frame.Height()) / 2;
  x = KeepOnArea(x, frame.Width(), client.left - frame.left, client.Width(), workArea.left,
                 workArea.right);
  y = KeepOnArea(y, frame.Height(), client.top - frame.top, client.Height(), workArea.top,
                 workArea.bottom);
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
  RECT desktop, frame, client;
  if (window == nullptr || !GetWindowRect(GetDesktopWindow(), &desktop) ||
      !GetWindowRect(window, &frame) || !GetClientRect(window, &client)) {
    return false;
  }
  POINT clientOrigin{0, 0};
  ClientToScreen(window, &clientOrigin);
  OffsetRect(&client, clientOrigin.x, clientOrigin.y);
  // The work area of the monitor the window is on: the desktop less the taskbar and docked bars.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  TDesktopRect workArea = FromRect(desktop);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    workArea = FromRect(monitor.rcWork);
  }
  int x, y;
  PlaceWindowFrame(FromRect(desktop), workArea, FromRect(frame), FromRect(client), x, y);
  return SetWindowPos(window, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE) != 0;
}

#else

int NativeActiveWindow() {
  return 0;
}

bool PlaceNativeWindow(int) {
  return false;
}

#endif

#pragma once
// The graphics window of the test program as the player sees it (Windows only): sized behind the
// drawing driver's back, and its picture read off the screen, not from the driver. Under Wine the
// screen is the X server's.

#include <cstdint>
#include <vector>

// The one shown top-level window of this thread (a driver hides its window as it closes) gets a
// client area of width x height, as the platform's window system code sizes it for a window
// manager's full screen; false without such a window or where it did not take the size.
bool SizeShownWindowFromOutside(int width, int height);

// The screen's pixels over that window's client area, row by row, as 0xRRGGBB; empty without
// such a window or where the screen cannot be read. `width` and `height` get the area's size.
std::vector<uint32_t> ShownWindowOnScreen(int& width, int& height);

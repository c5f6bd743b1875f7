#include "platform/platform.desktop.h"

#include <gtest/gtest.h>

namespace {

struct TPlacementCase {
  const char* name;
  TDesktopRect desktop, workArea;
  int clientWidth, clientHeight;
  int border, caption;  // the frame around the client area: left, right and bottom; top
  int x, y;             // where the frame must go
};

// Frames as Wine draws them here (2 px borders, a 25 px top) and as Windows 10 reports them
// (8 px, 31 px); desktops with and without a taskbar.
const TPlacementCase kCases[] = {
    // A picture as large as the screen: the frame cannot fit, the picture does and fills it
    // (centred, its lower rows would lie below the screen's edge).
    {"screen_sized", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1920, 1080, 2, 25, -2, -25},
    {"screen_sized_720", {0, 0, 1280, 720}, {0, 0, 1280, 720}, 1280, 720, 2, 25, -2, -25},
    // A frame that fits stays centred, halves truncated.
    {"small", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 960, 540, 2, 25, 478, 256},
    {"odd_desktop", {0, 0, 1921, 1080}, {0, 0, 1921, 1080}, 784, 562, 8, 31, 560, 239},
    // Nothing fits: the centring holds (truncated toward zero below zero too).
    {"larger_than_screen", {0, 0, 1280, 720}, {0, 0, 1280, 720}, 1920, 1080, 2, 25, -322, -193},
    // The frame fits the work area only when it moves off the taskbar.
    {"taskbar_below", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1280, 1000, 8, 31, 312, 1},
    {"taskbar_above", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, 1280, 1000, 8, 31, 312, 40},
    // Only the picture fits beside a taskbar on the left.
    {"taskbar_left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}, 1860, 600, 8, 31, 52, 220},
    // A picture as high as the screen above a taskbar cannot fit: centred.
    {"taskbar_too_high", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1920, 1080, 8, 31, -8, -19},
};

TEST(Desktop, WindowFrameIsCentredWithThePictureOnTheWorkArea) {
  for (const TPlacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Where the window stands now does not matter, only its sizes and the client's offset.
    const TDesktopRect frame{100, 50, 100 + c.clientWidth + 2 * c.border,
                             50 + c.caption + c.clientHeight + c.border};
    const TDesktopRect client{frame.left + c.border, frame.top + c.caption,
                              frame.left + c.border + c.clientWidth,
                              frame.top + c.caption + c.clientHeight};
    int x = 0, y = 0;
    PlaceWindowFrame(c.desktop, c.workArea, frame, client, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace

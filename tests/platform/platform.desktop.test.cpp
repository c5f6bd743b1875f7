#include "platform/platform.desktop.h"

#include <gtest/gtest.h>

namespace {

// Frames as Wine draws them here (2 px borders, a 25 px top), as Windows 10 reports them (8 px,
// 31 px) and none (X without a window manager).
constexpr TFrameBorders kNoFrame{0, 0, 0, 0};
constexpr TFrameBorders kWineFrame{2, 25, 2, 2};
constexpr TFrameBorders kWindowsFrame{8, 31, 8, 8};

struct TFitCase {
  const char* name;
  TDesktopRect area;  // the display's usable area
  TFrameBorders frame;
  int askedWidth, askedHeight;
  int width, height;  // the picture's size
};

const TFitCase kFitCases[] = {
    // The designed size on its own screen without a frame fits exactly.
    {"designed_on_its_screen", {0, 0, 1920, 1080}, kNoFrame, 1920, 1080, 1920, 1080},
    // Laptop screens: the largest whole 16 x 9 steps (1366 / 16 = 85, 768 / 9 = 85).
    {"laptop_1366", {0, 0, 1366, 768}, kNoFrame, 1920, 1080, 1360, 765},
    {"hd_1280", {0, 0, 1280, 720}, kNoFrame, 1920, 1080, 1280, 720},
    // Exactly the usable area's size, without a frame and with one: kept, whatever its shape.
    {"exactly_the_area", {0, 0, 1366, 768}, kNoFrame, 1366, 768, 1366, 768},
    {"exactly_the_room_in_a_frame", {0, 0, 1920, 1040}, kWindowsFrame, 1904, 1001, 1904, 1001},
    // A frame and a taskbar: the height limits ((1040 - 39) / 9 = 111 steps).
    {"taskbar_and_frame", {0, 0, 1920, 1040}, kWindowsFrame, 1920, 1080, 1776, 999},
    {"wine_frame_on_1366", {0, 0, 1366, 768}, kWineFrame, 1920, 1080, 1312, 738},
    // A second display to the right, its taskbar on the left: only the area's size counts.
    {"second_display", {1980, 0, 3840, 1080}, kWindowsFrame, 1920, 1080, 1840, 1035},
    // A portrait display: the width limits.
    {"portrait", {0, 0, 1080, 1920}, kNoFrame, 1920, 1080, 1072, 603},
    // The user's own numbers where they fit, whatever their shape.
    {"user_size_fits", {0, 0, 1366, 768}, kWineFrame, 1024, 700, 1024, 700},
    {"small_window_fits", {0, 0, 1280, 720}, kWindowsFrame, 960, 540, 960, 540},
    // One pixel too high with the frame: fitted, and then never above the designed size.
    {"one_pixel_too_high", {0, 0, 1920, 1080}, kWineFrame, 1920, 1054, 1872, 1053},
    {"huge_display_own_numbers", {0, 0, 7680, 4320}, kNoFrame, 9000, 1000, 1920, 1080},
    // Nothing of the shape fits: one step, which the placement then puts at the area's corner.
    {"tiny_area", {0, 0, 10, 5}, kWindowsFrame, 1920, 1080, 16, 9},
};

TEST(Desktop, WindowSizeFitsTheUsableAreaWithItsFrame) {
  for (const TFitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    int width = c.askedWidth, height = c.askedHeight;
    const bool changed = FitWindowToArea(width, height, 1920, 1080, c.area, c.frame);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(changed, width != c.askedWidth || height != c.askedHeight);
  }
}

struct TPlaceCase {
  const char* name;
  TDesktopRect area;
  TFrameBorders frame;
  int width, height;     // the picture's size
  int centreX, centreY;  // where the window's centre should be
  int x, y;              // where the picture's top-left corner must go
};

const TPlaceCase kPlaceCases[] = {
    // Centred on the area, frame included (the caption puts the picture lower).
    {"centred", {0, 0, 1366, 768}, kNoFrame, 1360, 765, 683, 384, 3, 2},
    {"centred_with_frame", {0, 0, 1920, 1080}, kWineFrame, 960, 540, 960, 540, 480, 282},
    // The centre of an area that does not start at 0 (taskbar above, second display).
    {"taskbar_above", {0, 40, 1920, 1080}, kWindowsFrame, 1776, 999, 960, 560, 72, 72},
    {"second_display", {1920, 0, 3840, 1040}, kWindowsFrame, 960, 540, 2880, 520, 2400, 262},
    // A window as high as the area fills it, frame included.
    {"area_high", {0, 0, 1920, 1040}, kWindowsFrame, 1776, 999, 960, 520, 72, 32},
    // A window whose centre was near an edge (a dragged window grown by "Full Window") moves the
    // least that puts it on the area: left edge and bottom edge here.
    {"kept_near_left", {0, 0, 1920, 1080}, kNoFrame, 1280, 720, 100, 540, 0, 180},
    {"kept_below", {0, 0, 1920, 1040}, kWineFrame, 960, 540, 1500, 1000, 958, 498},
    // A window off the display entirely comes back onto it.
    {"off_the_display", {0, 0, 1366, 768}, kNoFrame, 960, 540, -2000, -900, 0, 0},
    // Larger than the area: the frame starts at the area's corner, the title bar in reach.
    {"larger_than_area", {0, 0, 10, 5}, kWindowsFrame, 16, 9, 5, 2, 8, 31},
};

TEST(Desktop, WindowLiesWhollyOnTheUsableArea) {
  for (const TPlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    int x = 0, y = 0;
    PlaceWindowOnArea(c.width, c.height, c.frame, c.area, c.centreX, c.centreY, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace

#include "platform/platform.build.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TPathCase {
  std::string path;
  std::string windows;  // what the Windows build makes of it; other builds keep the path
};

TEST(Build, NativePathTakesTheSystemsSeparator) {
  const TPathCase cases[] = {
      {"config/settings.xml", "config\\settings.xml"},
      {"/a//b/", "\\a\\\\b\\"},
      {"settings.xml", "settings.xml"},
      {"c:\\games\\vornix/config", "c:\\games\\vornix\\config"},
      {"", ""},
  };
  for (const TPathCase& c : cases) {
    EXPECT_EQ(NativePath(c.path), WindowsBuild() ? c.windows : c.path) << c.path;
  }
}

// A path the program shows joins names to a folder the system named with its own separator
// ("%APPDATA%", the working folder); what a player reads has one separator throughout.
TEST(Build, ShownPathTakesTheSystemsSeparatorThroughout) {
  const TPathCase cases[] = {
      {"C:\\users\\player\\AppData\\Roaming/Vornix/screenshot_001.png",
       "C:\\users\\player\\AppData\\Roaming\\Vornix\\screenshot_001.png"},
      {"assets/gfx/cursor.png", "assets\\gfx\\cursor.png"},
      {"screenshot_001.png", "screenshot_001.png"},
  };
  for (const TPathCase& c : cases) {
    EXPECT_EQ(ShownPath(c.path), WindowsBuild() ? c.windows : c.path) << c.path;
  }
}

}  // namespace

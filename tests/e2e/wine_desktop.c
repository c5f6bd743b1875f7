/* Holds the desktop of an end-to-end case's Wine session. Wine starts its desktop process for the
   first program that needs one; started beside the game's own first windows, that process now and
   then failed to take the display's mode ("Failed to initialize registry display settings"), and
   the game was told of a 1024 x 768 screen that was not there. This program makes the desktop
   first, alone, prints the display's size as a Windows program sees it, and keeps the desktop in
   use until its input ends, so the game joins a desktop that is up. */

#include <stdio.h>
#include <windows.h>

int main(void) {
  if (GetDesktopWindow() == NULL) {
    fputs("no desktop window\n", stderr);
    return 2;
  }
  DEVMODEW mode;
  ZeroMemory(&mode, sizeof mode);
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &mode)) {
    fputs("no current display mode\n", stderr);
    return 3;
  }
  MONITORINFO monitor;
  ZeroMemory(&monitor, sizeof monitor);
  monitor.cbSize = sizeof monitor;
  const POINT origin = {0, 0};
  if (!GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    fputs("no primary monitor\n", stderr);
    return 4;
  }
  printf("mode %lu x %lu, monitor %ld x %ld\n", (unsigned long)mode.dmPelsWidth,
         (unsigned long)mode.dmPelsHeight, monitor.rcMonitor.right - monitor.rcMonitor.left,
         monitor.rcMonitor.bottom - monitor.rcMonitor.top);
  fflush(stdout);
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
  }
  return 0;
}

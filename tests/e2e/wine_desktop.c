/* Holds the desktop of an end-to-end case's Wine session. Wine starts its desktop process for the
   first program that needs one; started beside the game's own first windows, that process now and
   then failed to take the display's mode ("Failed to initialize registry display settings"), and
   the game was told of a 1024 x 768 screen that was not there. This program makes the desktop
   first, alone, prints the display's size as a Windows program sees it, and keeps the desktop in
   use until its input ends, so the game joins a desktop that is up.

   It prints the size again whenever Wine's display devices change to another: when the desktop
   process that a session's first program asked for fails to start, that program sets the
   devices up without a display driver, as Wine's default 1024 x 768 monitor, and the desktop
   started after it keeps them until the X server reports a change of its screen (the harness
   then makes one and waits for the X screen's size here). */

#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Prints the display's size unless it is the one printed last. */
static int print_display(char* last, size_t size) {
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
  char line[96];
  snprintf(line, sizeof line, "mode %lu x %lu, monitor %ld x %ld\n",
           (unsigned long)mode.dmPelsWidth, (unsigned long)mode.dmPelsHeight,
           monitor.rcMonitor.right - monitor.rcMonitor.left,
           monitor.rcMonitor.bottom - monitor.rcMonitor.top);
  if (strcmp(line, last) != 0) {
    fputs(line, stdout);
    fflush(stdout);
    snprintf(last, size, "%s", line);
  }
  return 0;
}

/* The end of the input ends the program: the harness closes it as the case ends. */
static DWORD WINAPI read_input(LPVOID ended) {
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
  }
  SetEvent((HANDLE)ended);
  return 0;
}

int main(void) {
  if (GetDesktopWindow() == NULL) {
    fputs("no desktop window\n", stderr);
    return 2;
  }
  /* Wine keeps its display devices under this key and rewrites it whenever its desktop reads the
     screen anew; the process's own picture of the display follows the key. */
  HKEY devices;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_NOTIFY, &devices) !=
      ERROR_SUCCESS) {
    fputs("no display devices in the registry\n", stderr);
    return 5;
  }
  HANDLE events[2] = {CreateEventW(NULL, FALSE, FALSE, NULL),
                      CreateEventW(NULL, TRUE, FALSE, NULL)};
  if (events[0] == NULL || events[1] == NULL ||
      CreateThread(NULL, 0, read_input, events[1], 0, NULL) == NULL) {
    fputs("no events\n", stderr);
    return 6;
  }
  char last[96] = "";
  for (;;) {
    /* Armed before the display is read, so no change between the two goes unseen. */
    if (RegNotifyChangeKeyValue(devices, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                events[0], TRUE) != ERROR_SUCCESS) {
      fputs("no notice of display changes\n", stderr);
      return 7;
    }
    const int said = print_display(last, sizeof last);
    if (said != 0) {
      return said;
    }
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      return 0;
    }
  }
}

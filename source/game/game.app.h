#pragma once
// The game's application object: before the loop it applies the command-line switches, reads the
// settings, opens the window, sets the loop rates and registers the three screens; in the loop it
// runs the system-wide GUI around the current screen and saves a screenshot on F12; a normal end
// writes the settings back. main() makes the one instance and runs it. Main thread only.

#include <string>

#include "quorm/base.framework.app.h"
#include "quorm/base.util.lowerstring.h"

class TMyApp : public TGraphicalApp {
  QUORM_CLASS(TMyApp, TGraphicalApp)

 public:
  // The GUI state of the system-wide widgets, "SYSTEM".
  static TLowerStringPtr systemState;

  // Polling off, key manager, mouse manager, polling on. The framework runs its own input step
  // instead, which updates both managers just the same.
  static int __UpdateInput();  // NOLINT(bugprone-reserved-identifier): the name callers know

  int Update() override;
  int Render() override;
  // Writes the settings file (unless EndWithoutSaving asked otherwise), then releases the game's
  // and the framework's objects while the managers they call and the window exist; the program
  // then leaves Run normally and returns 0.
  int ShutDown() override;
  // Ends the program after the current loop pass without writing the settings file: the
  // game-over screen's Escape. The rest of the end is the normal one, so nothing is left to static
  // destruction.
  void EndWithoutSaving();
  int Prepare() override;
  int RenderContent() override { return 0; }
  int RenderHUD() override;
  // Centres a window on the desktop; only the Windows build has a window handle to move.
  static int vxCentreWindowHandle(int handle);
  // Renderer switches of the command line; other arguments are ignored.
  virtual int ApplyAppArguments();
  // The designed picture as "screenshot_NNN.png" in the folder of the program's own files (the
  // working folder, or the user's where that cannot be written to), at the first free number.
  virtual int SaveScreenshot();

 private:
  bool _keepSettingsFile = false;
};

// The file name SaveScreenshot uses next.
std::string NextScreenshotFileName();

// Makes the class-wide values the program's units share (the GUI state names); the entry calls
// it after InitVornixGame, before the application object.
void InitGameAppValues();

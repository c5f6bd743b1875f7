#pragma once
// The application object and its main loop. TApp binds the delta timer's three ticks, fires the
// framework's per-tick events and offers the hooks an application overrides; TGraphicalApp adds
// the window, the current screen, Escape as exit request, the debug line and the flip. The program
// creates one application object (the last one constructed is the one the ticks reach) and calls
// Run. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.object.h"

class TApp : public TObject {
  QUORM_CLASS(TApp, TObject)

 public:
  int exitApp = 0;     // non-zero ends the main loop after the current pass
  int debugLevel = 0;  // above 0: TGraphicalApp draws its debug line

  // Becomes the application object and sets 30 updates, 30 renders and 60 system updates.
  TApp();
  ~TApp() override;
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  // The application object; a plain TApp is made when none exists.
  static TApp* GetInstance();
  // Forgets the application object and restores the program end (for tests).
  static void ResetForTests();
  // What ShutDown does to end the program; std::exit(0) unless replaced (for tests).
  static void SetEndProgram(std::function<void()> endProgram);

  // Sets the delta timer's rates and binds its ticks to this class's tick functions. A derived
  // class with its own tick functions binds them by overriding Init and calling it from its own
  // constructor (the base constructor cannot reach a derived Init).
  virtual TApp* Init(int updatesPerSecond, int rendersPerSecond, int systemUpdatesPerSecond);
  // The title of the window; takes effect when it opens.
  virtual int SetTitle(const std::string& title);

  // The ticks. NOLINTBEGIN(bugprone-reserved-identifier): names the applications rely on
  static int __SystemUpdate();
  // Mouse manager, then key manager.
  static int __UpdateInput();
  static int __Update();
  static int __Render();
  // NOLINTEND(bugprone-reserved-identifier)

  virtual int SystemUpdate() { return 0; }
  // Ends the loop after the first update unless overridden.
  virtual int Update();
  virtual int Render() { return 0; }
  // Prints the farewell and ends the program.
  virtual int ShutDown();
  virtual int Prepare();
  virtual int Start() { return 0; }
  // Prepare, Start, loop passes until the close request or exitApp, ShutDown.
  virtual int Run();

 protected:
  static TApp* _instance;

 private:
  // Keeps the application that GetInstance made for want of one.
  static std::shared_ptr<TApp> _ownedInstance;
};

// An application with a window that runs the screen manager's current screen.
class TGraphicalApp : public TApp {
  QUORM_CLASS(TGraphicalApp, TApp)

 public:
  int autoCls = 1;                 // clear the picture before each frame
  float startupFadeInTime = 0.5f;  // seconds of the first screen's fade-in
  int resolutionX = 800;           // window size opened by Prepare
  int resolutionY = 600;

  // Updates the current screen's fader and, unless a running fade holds it, the screen; then
  // Escape sets exitApp.
  int Update() override;
  // Clears (autoCls), draws the current screen, the content, the debug line and the HUD, flips.
  int Render() override;
  // Opens the window through the graphics manager.
  int Prepare() override;
  // Starts the current screen with a fade-in.
  int Start() override;
  virtual int RenderContent() { return 0; }
  virtual int RenderHUD() { return 0; }
  // "FPS: " and the frame rate at the top left.
  virtual int RenderDebug();

 private:
  int _firstScreenShown = 0;  // the first frame of a screen has been flipped (and logged)
};

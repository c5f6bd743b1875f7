#pragma once
// The first screen of the program: a dark green picture with the animated logo, the version and
// credit line, the mouse cursor and four buttons: start a new game, a small or a full-size
// window, exit. Escape held down or "Exit" end the program through the application's normal
// shutdown. Registered by the application as "startscreen" and kept until the program ends; its
// buttons belong to the GUI state named like the screen and are made on the first entry.

#include <cstdint>

#include "quorm/base.framework.screen.h"
#include "quorm/base.gfx.gui.button.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.lowerstring.h"

class TStartScreen : public TScreen {
  QUORM_CLASS(TStartScreen, TScreen)

 public:
  TGUIButtonPtr guiButtonStart;  // null until the first entry
  TGUIButtonPtr guiButtonFullWindow;
  TGUIButtonPtr guiButtonSmallWindow;
  TGUIButtonPtr guiButtonQuit;
  // The GUI state of the screen's widgets: its name.
  TLowerStringPtr stateName;
  int32_t logoAnimStart = 0;  // millisecond clock at the first logo frame; 0 = not begun
  int32_t logoAnimTime = 1500;
  bool logoAnimOver = false;  // its end was logged (once per entry)
  float logoScale = 0.0f;

  TScreenPtr Init(const std::string& screenName) override;
  // Restarts the logo animation on every entry (its end is logged: the screen then stands still);
  // the first entry also makes the buttons.
  int PrepareStart() override;
  int Render() override;
  int Update() override;
  int ExtraRender() override { return 0; }
  // Scale and alpha of the logo at the clock value `now` (starts the animation when not begun).
  virtual float AnimateLogo(int32_t now, float& alpha);
  // Listener of "guiobject.onClick", found by its name.
  virtual int onClickButtons(const TEventPtr& triggerEvent);
  // The mouse cursor.
  virtual int RenderInterface();
};

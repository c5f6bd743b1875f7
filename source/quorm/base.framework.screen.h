#pragma once
// Screens: the modes of an application (start screen, game, game over), each updating and drawing
// itself with optional background and foreground layers, and switching to another screen through a
// fade to black and back. The screen manager is the one registry of screens by case-insensitive
// name and knows the current, the next and the exit screen; it and the screens it holds live until
// the program ends (tests reset it). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.framework.layer.h"
#include "quorm/base.util.rectangle.h"

class TScreen;
class TScreenFader;
using TScreenPtr = std::shared_ptr<TScreen>;
using TScreenFaderPtr = std::shared_ptr<TScreenFader>;

// A fade to black (fadeOut 1) or from black (fadeOut 0) over the whole designed picture. When it
// runs out it tells the screen manager's current screen, which switches screens or finishes.
class TScreenFader : public TObject {
  QUORM_CLASS(TScreenFader, TObject)

 public:
  float duration = 0;  // seconds
  float timeGone = 0;  // seconds since the start
  int fadeOut = 1;
  int active = 0;
  int allowScreenUpdate = 1;  // the screen keeps updating while this fader runs

  // Ignored while running.
  virtual int Start(float fadeDuration, int fadeOutFlag, int allowUpdate);
  virtual int Stop();
  // The area of the closing-rectangles variant; the designed picture until set.
  virtual TRectanglePtr GetArea();
  virtual int SetArea(const TRectanglePtr& area);
  // 0 .. 1.
  virtual float GetProgress();
  // Advances by the delta timer's fixed step.
  virtual int Update();
  virtual int Render();

 protected:
  TRectanglePtr _area;
};

// Four black rectangles growing from the corners until they meet.
class TScreenFaderClosingRects : public TScreenFader {
  QUORM_CLASS(TScreenFaderClosingRects, TScreenFader)

 public:
  // Draws whether or not the fade runs; the application draws faders only while they run.
  int Render() override;
};

// Base of the application's screens. Derived screens build their content in Setup and must
// provide Render and Update.
class TScreen : public TObject {
  QUORM_CLASS(TScreen, TObject)

 public:
  std::string name;
  // Where Back leads: a screen name, "exit" for the exit screen, empty for nowhere.
  std::string backScreenName;
  std::vector<TLayerPtr> layers;  // ascending z index
  // Fades in, and also out while fadeOutEffect is null.
  TScreenFaderPtr fadeInEffect = std::make_shared<TScreenFader>();
  TScreenFaderPtr fadeOutEffect;
  int autoFadeIn = 0;             // fade in when started
  float autoFadeDuration = 0.2f;  // seconds, for FadeIn(-1)
  // Set as its fade-in ends; the application takes it as it draws the next frame, the first one
  // without the fade, and logs that frame once it is shown.
  int fadeInEnded = 0;

  // Sets the name and runs Setup.
  virtual TScreenPtr Init(const std::string& screenName);
  virtual int Setup() { return 0; }
  virtual std::string GetName() const { return name; }
  // Registers with the screen manager, becomes current and fades in when autoFadeIn is set.
  virtual int PrepareStart();
  // Layers with a negative z index, from the front of the list up to the first one that has not.
  virtual int RenderBackgroundLayers();
  // Layers with a z index of 0 or more, in list order.
  virtual int RenderForegroundLayers();
  virtual int Render() = 0;
  virtual int Update() = 0;
  virtual int Back(float duration, int allowScreenUpdate);
  // The fade-out ended: leaves this screen and starts the manager's next one.
  virtual int RunAfterFadeOut();
  virtual int RunAfterFadeIn() { return 0; }
  // The screen is being left.
  virtual int Kill() { return 0; }
  // Drawn after the foreground layers.
  virtual int ExtraRender() { return 0; }
  virtual int DebugRender() { return 0; }
  // Lets a screen choose or tune its faders before a switch.
  virtual int AdjustFadeEffects(const TScreenPtr& /*fromScreen*/, const TScreenPtr& /*toScreen*/) {
    return 0;
  }
  // The running fader (fade-in first), or null.
  virtual TScreenFaderPtr GetFadingEffect();
  virtual bool IsFading();
  // A negative duration means autoFadeDuration.
  virtual int FadeIn(float duration);
  // Fades this screen out and the target (null: the exit screen) in; ignored while fading.
  virtual int FadeToScreen(const TScreenPtr& target, float duration, int allowScreenUpdate);

  std::string ToString() const override { return "TScreen:" + name; }
};

// The registry of screens. Only one may exist: the first one created is the one in use, creating
// another while it lives throws.
class TScreenManager : public TObject {
  QUORM_CLASS(TScreenManager, TObject)

 public:
  std::map<std::string, TScreenPtr> screens;  // by upper-cased name
  TScreenPtr currentScreen;
  TScreenPtr nextScreen;
  TScreenPtr exitScreen;

  // Throws "Multiple TScreenManager not allowed" while another manager exists.
  TScreenManager();
  ~TScreenManager() override;
  TScreenManager(const TScreenManager&) = delete;
  TScreenManager& operator=(const TScreenManager&) = delete;

  // The manager in use, created on first use.
  static TScreenManager& GetInstance();
  // Drops the manager that GetInstance created, and with it the screens; the next GetInstance
  // creates a fresh one. The program's end calls it while the managers the screens call exist.
  static void Release();
  static void ResetForTests() { Release(); }

  // The first screen made current also becomes the exit screen.
  virtual int SetCurrent(const TScreenPtr& screen);
  virtual TScreenPtr GetCurrent() const { return currentScreen; }
  virtual int SetNext(const TScreenPtr& screen);
  virtual TScreenPtr GetNext() const { return nextScreen; }
  virtual int SetExit(const TScreenPtr& screen);
  virtual TScreenPtr GetExit() const { return exitScreen; }
  // Stores the screen under the upper-cased name (its own name when empty), replacing one of that
  // name.
  virtual TScreenManager& Set(const TScreenPtr& screen, const std::string& screenName = "");
  // Case-insensitive; null when absent.
  virtual TScreenPtr Get(const std::string& screenName) const;

 protected:
  // The manager in use; cleared when it is destroyed, so it never dangles.
  static TScreenManager* _instance;

 private:
  // Keeps the manager that GetInstance made alive for the rest of the program.
  static std::shared_ptr<TScreenManager> _ownedInstance;
};

TScreenManager& GetScreenManager();

#include "platform/platform.windowsystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.input.h"
#include "support/test.support.h"

#ifndef _WIN32
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

class WindowSystem : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }
};

TEST_F(WindowSystem, NotifyPrintsAndNeverBlocksAnUnattendedRun) {
  const TEnvironmentVariable unattended("VORNIX_UNATTENDED", "1");
  TCapturedConsole console;
  Notify("Something went wrong", true);
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0], "Something went wrong");
}

// The window system's events as SDL delivers them: a window event, or (X11) a visibility event.
void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<uint8_t>(id);
  SDL_PushEvent(&event);
}

#ifndef _WIN32
void PushVisibility(int state) {
  SDL_SysWMmsg message{};
  SDL_VERSION(&message.version);
  message.subsystem = SDL_SYSWM_X11;
  message.msg.x11.event.type = VisibilityNotify;
  message.msg.x11.event.xvisibility.state = state;
  SDL_Event event{};
  event.type = SDL_SYSWMEVENT;
  event.syswm.msg = &message;
  SDL_PushEvent(&event);  // copies the message
}
#endif

// Nobody sees a minimised window, nor one that other windows cover whole; a window that only
// lost the focus is still seen. Each way back asks for the picture anew, once: a window told it
// is no longer covered that was not covered keeps its picture.
TEST_F(WindowSystem, AMinimisedOrCoveredWindowIsUnseenAndItsPictureAskedForAsItShowsAgain) {
  struct TStep {
    std::string event;
    bool unseen;
    unsigned exposures;  // more than before the case
  };
  struct TCase {
    std::string what;
    std::vector<TStep> steps;
  };
  const std::vector<TCase> cases = {
      {"minimised and restored", {{"minimised", true, 0}, {"restored", false, 1}}},
      {"focus lost", {{"focus lost", false, 0}}},
#ifndef _WIN32
      {"covered and uncovered",
       {{"covered", true, 0}, {"partly covered", false, 1}, {"uncovered", false, 1}}},
      {"covered while minimised",
       {{"covered", true, 0},
        {"minimised", true, 0},
        {"restored", true, 1},
        {"uncovered", false, 2}}},
#endif
      {"injected",
       {{"inject minimised", true, 0},
        {"inject covered", true, 0},
        {"inject restored", true, 1},
        {"inject uncovered", false, 2}}},
  };
  // As the program's window has them.
  const uint8_t systemEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPlatform();
    const unsigned before = WindowExposures();
    for (const TStep& step : c.steps) {
      SCOPED_TRACE(step.event);
      if (step.event == "minimised") PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
      if (step.event == "restored") PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
      if (step.event == "focus lost") PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
#ifndef _WIN32
      if (step.event == "covered") PushVisibility(VisibilityFullyObscured);
      if (step.event == "partly covered") PushVisibility(VisibilityPartiallyObscured);
      if (step.event == "uncovered") PushVisibility(VisibilityUnobscured);
#endif
      if (step.event == "inject minimised") InjectMinimised(true);
      if (step.event == "inject restored") InjectMinimised(false);
      if (step.event == "inject covered") InjectCovered(true);
      if (step.event == "inject uncovered") InjectCovered(false);
      PollSystem();
      EXPECT_EQ(WindowUnseen(), step.unseen);
      EXPECT_EQ(WindowExposures() - before, step.exposures);
    }
  }
  SDL_EventState(SDL_SYSWMEVENT, systemEvents);
}

// A window manager's full screen told only by the window's place (Wine): the window goes into
// full screen once its picture lies at its display's corner at a smaller size, and back once its
// full screen no longer covers the display; never into it from its own full screen.
TEST(ManagerFullScreen, FollowsTheWindowsPlace) {
  using enum TManagerFullScreenStep;
  const TWindowArea display{1920, 0, 1920, 1080};
  const struct {
    bool entered, fullScreen;
    TWindowArea place;
    TManagerFullScreenStep step;
  } cases[] = {
      {false, false, {1920, 0, 1280, 720}, Enter},
      {false, false, {1921, 0, 1280, 720}, Stay},
      {false, false, {1920, 1, 1280, 720}, Stay},
      {false, false, {2240, 180, 1280, 720}, Stay},
      // A window without a frame that covers the display is no manager's doing.
      {false, false, {1920, 0, 1920, 1080}, Stay},
      {false, true, {1920, 0, 1280, 720}, Stay},
      {true, true, {1920, 0, 1920, 1080}, Stay},
      {true, true, {1920, 0, 1280, 720}, Leave},
      {true, true, {2240, 180, 1280, 720}, Leave},
      {true, true, {1920, 0, 1920, 1079}, Leave},
      {true, true, {1920, 0, 1919, 1080}, Leave},
      // Opened as a window by the game meanwhile: nothing to leave.
      {true, false, {2240, 180, 1280, 720}, Stay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.entered << c.fullScreen << " at " << c.place.x << ", " << c.place.y << ", "
                 << c.place.width << " x " << c.place.height);
    EXPECT_EQ(ManagerFullScreenStep(c.entered, c.fullScreen, c.place, display), c.step);
  }
}

#ifndef _WIN32
// The program leans towards X11 outside a Wayland session, but never over a driver the user named.
TEST(VideoDriver, TheUsersChoiceWins) {
  // The driver is chosen as the video subsystem starts, so it is ended here first, as often as
  // it was started and no more: each end of the video subsystem ends a start of SDL's events too,
  // also where the video subsystem was not up. It is started as often again at the end, with the
  // environment as it was.
  struct TVideoEnded {
    int starts = 0;
    TVideoEnded() {
      for (; SDL_WasInit(SDL_INIT_VIDEO) != 0; ++starts) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    ~TVideoEnded() {
      // The first start as the program's, which also sets up what goes with it (the events'
      // filter).
      if (starts > 0 && InitSdlSubsystem(SDL_INIT_VIDEO)) {
        for (int again = 1; again < starts; ++again) SDL_InitSubSystem(SDL_INIT_VIDEO);
      }
    }
  } const ended;
  const TEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  const TEnvironmentVariable driver("SDL_VIDEODRIVER", "offscreen");
  const bool started = InitSdlSubsystem(SDL_INIT_VIDEO);
  EXPECT_TRUE(started) << SDL_GetError();
  if (started) {
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}
#endif

}  // namespace

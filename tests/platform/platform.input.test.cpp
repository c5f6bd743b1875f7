#include "platform/platform.input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.windowsystem.h"
#include "support/test.support.h"
#include "support/test.support.pointer.h"

namespace {

void PushKey(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = code;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushButton(uint8_t button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x, event.motion.y = y;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }
};

TEST_F(Input, KeysMapFromPhysicalPositionsToVirtualKeyCodes) {
  const struct {
    SDL_Scancode code;
    int key;
  } table[] = {
      {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_UP, 38},     {SDL_SCANCODE_RIGHT, 39}, {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_0, 48},      {SDL_SCANCODE_1, 49},     {SDL_SCANCODE_9, 57},
      {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_Z, 90},     {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F12, 123},   {SDL_SCANCODE_TAB, 9},    {SDL_SCANCODE_RETURN, 13},
  };
  for (const auto& row : table) {
    PushKey(row.code, true);
    PollSystem();
    EXPECT_TRUE(KeyDown(row.key)) << row.key;
    EXPECT_EQ(KeyHit(row.key), 1) << row.key;
    EXPECT_EQ(KeyHit(row.key), 0) << row.key;
    PushKey(row.code, false);
    PollSystem();
    EXPECT_FALSE(KeyDown(row.key)) << row.key;
  }
  // Either shift key holds the side-less shift code.
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_RSHIFT, true);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  PollSystem();
  PollSystem();
  EXPECT_TRUE(KeyDown(KEY_SHIFT));
  EXPECT_FALSE(KeyDown(160));
  EXPECT_TRUE(KeyDown(161));
  EXPECT_FALSE(KeyDown(0));
  EXPECT_FALSE(KeyDown(256));
}

TEST_F(Input, ATapShorterThanOnePollIsSeenAsDownInTheNextPoll) {
  PushKey(SDL_SCANCODE_SPACE, true);
  PushKey(SDL_SCANCODE_SPACE, false);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_LEFT, false);
  PollSystem();
  EXPECT_TRUE(KeyDown(KEY_SPACE));
  EXPECT_TRUE(MouseDown(1));
  PollSystem();
  EXPECT_FALSE(KeyDown(KEY_SPACE));
  EXPECT_FALSE(MouseDown(1));
  EXPECT_EQ(KeyHit(KEY_SPACE), 1);
  EXPECT_EQ(MouseHit(1), 1);
}

// A button's held time runs between the polls that took in its press and its release, so a
// reader that looks much later still learns how long the press lasted.
TEST_F(Input, AButtonsHeldTimeRunsFromThePollOfThePressToThatOfTheRelease) {
  const struct {
    const char* what;
    int32_t start;
    int heldMs;  // -1: press and release taken in by one poll
    int expected;
  } cases[] = {
      {"one poll", 5000, -1, 0},
      {"two polls", 5000, 450, 450},
      {"across the counter's wrap", INT32_MAX - 100, 450, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeClock clock(c.start);
    PushButton(SDL_BUTTON_RIGHT, true);
    if (c.heldMs < 0) {
      PushButton(SDL_BUTTON_RIGHT, false);
    }
    PollSystem();
    if (c.heldMs >= 0) {
      EXPECT_EQ(MouseHeldTime(2), 0);  // still held
      clock.Advance(c.heldMs);
      PushButton(SDL_BUTTON_RIGHT, false);
      PollSystem();
    }
    // It stays until the next release, however late it is read.
    clock.Advance(2000);
    PollSystem();
    EXPECT_FALSE(MouseDown(2));
    EXPECT_EQ(MouseHeldTime(2), c.expected);
    EXPECT_EQ(MouseHeldTime(1), 0);
    ResetPlatform();
  }
}

// SDL's events end with the last of their starts, which another part of the program may own (the
// video subsystem's end ends a start of them too): the next poll starts them again and takes what
// comes, where one that went by an old "up" would take nothing for ever after.
TEST_F(Input, EventsEndedElsewhereStartAgainWithTheNextPoll) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a test left the video subsystem up";
  ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);  // the fixture's reset started them
  int starts = 0;
  for (; SDL_WasInit(SDL_INIT_EVENTS) != 0; ++starts) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  PollSystem();
  PushKey(SDL_SCANCODE_A, true);
  PollSystem();
  EXPECT_TRUE(KeyDown(65));
  // As many starts as before: the poll made one.
  for (int again = 1; again < starts; ++again) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(Input, InjectedInputBehavesAsWindowEvents) {
  InjectKey(160, true);  // left shift also holds the side-less code
  InjectMouseButton(1, true);
  InjectMouseButton(1, false);
  InjectMouseButton(4, true);  // no such button: ignored
  InjectMouseWheel(-3);
  InjectSuspended(true);
  PollSystem();
  EXPECT_TRUE(KeyDown(KEY_SHIFT));
  EXPECT_TRUE(MouseDown(1));
  EXPECT_EQ(MouseZ(), -3);
  EXPECT_TRUE(AppSuspended());
  InjectSuspended(false);
  InjectKey(160, false);
  PollSystem();
  EXPECT_FALSE(KeyDown(KEY_SHIFT));
  EXPECT_FALSE(MouseDown(1));
  EXPECT_EQ(MouseHit(1), 1);
  EXPECT_FALSE(AppSuspended());
}

TEST_F(Input, MouseCharactersAndWindowState) {
  PushMotion(123, 45);
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "a\xC3\xA9\xE2\x82\xAC");
  SDL_PushEvent(&text);
  PollSystem();
  EXPECT_EQ(MouseX(), 123);
  EXPECT_EQ(MouseY(), 45);
  EXPECT_TRUE(MouseDown(2));
  EXPECT_TRUE(MouseDown(3));
  EXPECT_FALSE(MouseDown(1));
  EXPECT_EQ(MouseZ(), 2);
  EXPECT_EQ(GetChar(), 'a');
  EXPECT_EQ(GetChar(), 0xE9);
  EXPECT_EQ(GetChar(), 0x20AC);
  EXPECT_EQ(GetChar(), 0);
  FlushMouse();
  EXPECT_FALSE(MouseDown(2));

  EXPECT_FALSE(AppSuspended());
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  PollSystem();
  EXPECT_TRUE(AppSuspended());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&focus);
  PollSystem();
  EXPECT_FALSE(AppSuspended());

  EXPECT_FALSE(AppTerminate());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  PollSystem();
  EXPECT_TRUE(AppTerminate());
  PollSystem();
  EXPECT_TRUE(AppTerminate());
}

// The sleep of a window nobody sees ends for the window system's events: one that waits already
// ends it before it starts, and the next poll takes it. The fake clock's delay stands in for the
// sleep, so what the wait slept is what the clock was delayed.
TEST_F(Input, TheWaitForEventsEndsAtOnceForAnEventThatWaits) {
  TFakeClock clock;
  WaitForEvents(34);
  EXPECT_EQ(clock.TotalDelay(), 34);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  WaitForEvents(34);
  EXPECT_EQ(clock.TotalDelay(), 34);
  PollSystem();
  EXPECT_TRUE(AppTerminate());
  WaitForEvents(34);
  EXPECT_EQ(clock.TotalDelay(), 68);
}

TEST_F(Input, MousePositionInVirtualUnits) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(960, 540));
  SetVirtualResolution(1920, 1080);
  PushMotion(480, 270);
  PollSystem();
  EXPECT_FLOAT_EQ(VirtualMouseX(), 960);
  EXPECT_FLOAT_EQ(VirtualMouseY(), 540);
}

// A window moved, restored, shown again or brought to the front under a pointer that stays still
// gets no motion from the window system, yet the pointer now lies elsewhere in it: the position
// the last motion left (here none, -1) must give way to where the pointer is, in the window's own
// pixels, beyond its edges when the pointer is outside. The window stays hidden, so no real
// motion or crossing reaches it and only the re-reading can move the position, also that of a
// click taken in the same poll.
TEST_F(Input, APointerLeftStillIsReadAgainWhenTheWindowMovesOrComesBack) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    GTEST_SKIP() << "no display";
  }
#ifndef _WIN32
  const TPointerKept kept;
#endif
  struct TWindow {
    SDL_Window* window = SDL_CreateWindow("input", 100, 80, 200, 150, SDL_WINDOW_HIDDEN);
    ~TWindow() {
      if (window) SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  } made;
  ASSERT_NE(made.window, nullptr) << SDL_GetError();
  int left = 0, top = 0;
  SDL_GetWindowPosition(made.window, &left, &top);
  // Each also asks for the picture anew, or not (a move shows nothing new of it).
  const struct {
    SDL_WindowEventID event;
    int x, y;
    unsigned exposures;
  } table[] = {
      {SDL_WINDOWEVENT_MOVED, 130, 95, 0},        {SDL_WINDOWEVENT_RESTORED, 290, 220, 1},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 101, 81, 0}, {SDL_WINDOWEVENT_EXPOSED, 250, 200, 1},
      {SDL_WINDOWEVENT_SHOWN, 140, 90, 1},        {SDL_WINDOWEVENT_SIZE_CHANGED, 210, 150, 1},
      {SDL_WINDOWEVENT_MOVED, 40, 30, 0},
  };
  for (const auto& row : table) {
    const unsigned exposures = WindowExposures();
    SDL_WarpMouseGlobal(row.x, row.y);
    InjectMousePosition(-1, -1);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = static_cast<uint8_t>(row.event);
    moved.window.windowID = SDL_GetWindowID(made.window);
    // 0: taken as it came in, never queued (an exposure).
    ASSERT_GE(SDL_PushEvent(&moved), 0) << SDL_GetError();
    // A click in the same poll counts where the pointer is, not where the last motion left it.
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
    PollSystem();
    EXPECT_EQ(MouseX(), row.x - left) << int{row.event};
    EXPECT_EQ(MouseY(), row.y - top) << int{row.event};
    EXPECT_EQ(MousePressPoint(1).x, row.x - left) << int{row.event};
    EXPECT_EQ(MousePressPoint(1).y, row.y - top) << int{row.event};
    EXPECT_EQ(WindowExposures() - exposures, row.exposures) << int{row.event};
  }
}

}  // namespace

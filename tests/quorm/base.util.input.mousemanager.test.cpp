// The mouse manager on injected platform input, a hand-advanced clock and the recording drawing
// backend (a 960x540 window showing the designed 1920x1080 picture).

#include "quorm/base.util.input.mousemanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

class MouseManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    clock.Advance(1000);  // application time 0 means "no press" to the manager
    InitLogger();
    auto gm = GetGraphicsManager();
    gm->SetResolution(960, 540);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
  }
  void TearDown() override { ResetFramework(); }

  // One update tick: time passes, the platform polls, the manager updates.
  void Tick(int milliseconds = 10) {
    clock.Advance(milliseconds);
    PollSystem();
    MOUSEMANAGER->Update();
  }
  // Ticks of 10 ms for the given time; the number of updates in which `test` held.
  int CountTicks(int milliseconds, const std::function<bool()>& test) {
    int count = 0;
    for (int t = 0; t < milliseconds; t += 10) {
      Tick();
      count += test() ? 1 : 0;
    }
    return count;
  }

  TFakeClock clock{0};
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TRecordingGraphics recording;
};

// Makes the swallowing of each button's first release reachable.
class TSwallowingMouseManager : public TMouseManager {
 public:
  TSwallowingMouseManager() { _ignoreFirstClick = 1; }
};

}  // namespace

TEST_F(MouseManagerTest, AHeldPressGoesThroughHitDownUpAndClick) {
  auto& m = *MOUSEMANAGER;
  InjectMousePosition(100, 50);
  InjectMouseButton(1, true);
  Tick();
  EXPECT_TRUE(m.isHit(1));
  EXPECT_FALSE(m.isDown(1));
  EXPECT_EQ(m.GetAllStatusHit(), (std::array<int32_t, 4>{0, 1, 0, 0}));
  ASSERT_TRUE(m.GetHitPosition(1));
  EXPECT_EQ(m.GetHitPosition(1)->x, 200);  // designed coordinates
  EXPECT_EQ(m.GetHitPosition(1)->y, 100);

  Tick(90);
  EXPECT_TRUE(m.isDown(1));
  EXPECT_EQ(m.GetDownTime(1), 90);
  EXPECT_EQ(m.GetAllStatusDown(), (std::array<int32_t, 4>{0, 1, 0, 0}));

  InjectMousePosition(110, 50);
  InjectMouseButton(1, false);
  Tick();
  EXPECT_TRUE(m.isUp(1));
  EXPECT_FALSE(m.isClicked(1));
  EXPECT_EQ(m.GetDownTime(1), 0);

  Tick();
  EXPECT_TRUE(m.isClicked(1));
  EXPECT_TRUE(m.isShortClicked(1));
  EXPECT_FALSE(m.isLongClicked(1));
  EXPECT_TRUE(m.isNormal(1));
  EXPECT_EQ(m.GetClicks(1), 0);  // the sequence is still open
  ASSERT_TRUE(m.GetClickPosition(1));
  EXPECT_EQ(m.GetClickPosition(1)->x, 220);
  EXPECT_FALSE(m.isClicked(2));

  // 250 ms after the press the sequence closes: one update reports the single click.
  EXPECT_EQ(CountTicks(300, [&] { return m.isSingleClicked(1); }), 1);
  EXPECT_EQ(m.GetClicks(1), 0);
  EXPECT_FALSE(m.GetHitPosition(1));
  EXPECT_FALSE(m.GetClickPosition(1));
}

// As the program runs, several frames (each polling the window) can lie between two updates; a
// click that began and ended between any two of those polls is still seen.
TEST_F(MouseManagerTest, AClickBetweenPollsIsSeenHoweverManyPollsLieBetweenUpdates) {
  auto& m = *MOUSEMANAGER;
  for (const int polls : {2, 5}) {
    clock.Advance(300);  // the last sequence has closed
    InjectMouseButton(1, true);
    PollSystem();
    InjectMouseButton(1, false);
    for (int poll = 1; poll < polls; ++poll) {
      PollSystem();
    }
    MOUSEMANAGER->Update();
    EXPECT_TRUE(m.isHit(1)) << polls;
    Tick();
    Tick();
    EXPECT_TRUE(m.isClicked(1)) << polls;
  }
}

// A quick click whose press and release one poll took in shows as held until the next poll; a
// busy machine can run several updates before it, and the pointer may move on meanwhile. The
// press and the click count where they were made, and the updates that take them in show the
// pointer there, so that all that is judged by the pointer (hover, the office, the HUD) agrees.
TEST_F(MouseManagerTest, PressesAndClicksCountWhereTheyWereMadeHoweverLateTheirUpdate) {
  auto& m = *MOUSEMANAGER;
  InjectMousePosition(100, 50);
  InjectMouseButton(1, true);
  InjectMouseButton(1, false);
  PollSystem();
  InjectMousePosition(400, 300);  // moved on before the update
  m.Update();
  EXPECT_TRUE(m.isHit(1));
  EXPECT_EQ(m.GetHitPosition(1)->x, 200);
  EXPECT_EQ(m.x, 200);
  EXPECT_EQ(m.y, 100);
  m.Update();  // no poll came: still held, the pointer where it is now
  EXPECT_EQ(m.x, 800);
  Tick();
  EXPECT_TRUE(m.isUp(1));
  Tick();
  ASSERT_TRUE(m.isClicked(1));
  EXPECT_EQ(m.GetClickPosition(1)->x, 200);
  EXPECT_EQ(m.GetX(), 200);
  Tick();
  EXPECT_EQ(m.GetX(), 800);

  // A held press released elsewhere: the click is where the release was, though the update that
  // reports it comes after the pointer moved on.
  clock.Advance(300);  // the last sequence has closed
  Tick();
  InjectMousePosition(100, 50);
  InjectMouseButton(1, true);
  Tick();
  Tick();
  InjectMousePosition(110, 50);
  InjectMouseButton(1, false);
  Tick();
  EXPECT_TRUE(m.isUp(1));
  InjectMousePosition(400, 300);
  Tick();
  ASSERT_TRUE(m.isClicked(1));
  EXPECT_EQ(m.GetClickPosition(1)->x, 220);
  EXPECT_EQ(m.x, 220);
  Tick();
  EXPECT_EQ(m.x, 800);
}

TEST_F(MouseManagerTest, PressesWithin250MsCountAsOneSequence) {
  struct Row {
    int taps;
    int single, exactlyTwo, moreThanTwo;
  };
  for (const Row row : {Row{1, 1, 0, 0}, Row{2, 0, 1, 0}, Row{3, 0, 0, 1}}) {
    ResetMouseManagerForTests();
    auto& m = *MOUSEMANAGER;
    int single = 0, exactlyTwo = 0, moreThanTwo = 0, clicked = 0;
    const auto count = [&] {
      single += m.isSingleClicked(1);
      exactlyTwo += m.isDoubleClicked(1, true);
      moreThanTwo += m.isDoubleClicked(1, false);
      clicked += m.isClicked(1);
    };
    for (int tap = 0; tap < row.taps; ++tap) {
      // A press and release between two polls still passes through hit and up.
      InjectMouseButton(1, true);
      InjectMouseButton(1, false);
      for (int t = 0; t < 10; ++t) {  // 100 ms between the presses
        Tick();
        count();
      }
    }
    for (int t = 0; t < 40; ++t) {
      Tick();
      count();
    }
    EXPECT_EQ(clicked, row.taps) << row.taps;
    EXPECT_EQ(single, row.single) << row.taps;
    EXPECT_EQ(exactlyTwo, row.exactlyTwo) << row.taps;
    EXPECT_EQ(moreThanTwo, row.moreThanTwo) << row.taps;
  }
}

TEST_F(MouseManagerTest, APressHeldPast400MsIsALongClick) {
  auto& m = *MOUSEMANAGER;
  InjectMouseButton(2, true);
  Tick();
  Tick(400);
  InjectMouseButton(2, false);
  Tick();
  Tick();
  EXPECT_TRUE(m.isClicked(2));
  EXPECT_TRUE(m.isLongClicked(2));
  EXPECT_FALSE(m.isShortClicked(2));
  EXPECT_TRUE(m.isSingleClicked(2));  // 250 ms have passed as well
  EXPECT_EQ(m.GetAllStatusLongClicked(), (std::array<int32_t, 4>{0, 0, 1, 0}));
  m.ResetLongClicked(2, false);
  EXPECT_FALSE(m.isLongClicked(2));
  EXPECT_TRUE(m.isClicked(2));
}

// Long means held long: the time between the press and the release as the window's events
// brought them, not the time between the updates that handle them, which a busy machine can
// starve for longer than a long click takes.
TEST_F(MouseManagerTest, ALongClickIsAPressHeldLongNotALateUpdate) {
  const struct {
    const char* what;
    int heldMs;  // from the poll that took in the press to the one that took in the release
    int lateMs;  // from that poll to the update that sees the release; 10 = updates on time
    bool longClick;
  } cases[] = {
      {"quick click in one poll, updates 600 ms late", 0, 600, false},
      {"quick click over two polls, updates 600 ms late", 5, 600, false},
      {"held 400 ms, updates on time", 400, 10, false},
      {"held 390 ms, updates 600 ms late", 390, 600, false},
      {"held 500 ms, updates on time", 500, 10, true},
      {"held 500 ms, updates 600 ms late", 500, 600, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMouseManagerForTests();
    auto& m = *MOUSEMANAGER;
    clock.Advance(1000);  // the last case's sequence has ended
    InjectMouseButton(1, true);
    if (c.heldMs == 0) {
      InjectMouseButton(1, false);
    }
    Tick();
    ASSERT_TRUE(m.isHit(1));
    if (c.heldMs > 0) {
      if (c.lateMs <= 10) {
        CountTicks(c.heldMs, [] { return false; });
      } else {
        clock.Advance(c.heldMs);  // no update while held
      }
      InjectMouseButton(1, false);
      PollSystem();
    }
    Tick(c.lateMs);
    ASSERT_TRUE(m.isUp(1));
    Tick();  // handles the release
    EXPECT_TRUE(m.isClicked(1));
    EXPECT_EQ(m.isLongClicked(1), c.longClick);
    EXPECT_EQ(m.isShortClicked(1), !c.longClick);
  }
}

TEST_F(MouseManagerTest, DisabledButtonsAndResetKeyHideClicks) {
  auto& m = *MOUSEMANAGER;
  m.Disable(1);
  InjectMouseButton(1, true);
  Tick();
  EXPECT_FALSE(m.isHit(1));
  EXPECT_EQ(m.GetStatus(1), 1);
  EXPECT_EQ(m.GetAllStatusHit()[1], 1);
  Tick();
  EXPECT_TRUE(m.isDown(1));
  InjectMouseButton(1, false);
  Tick();
  EXPECT_TRUE(m.isUp(1));
  Tick();
  EXPECT_FALSE(m.isClicked(1));
  EXPECT_EQ(CountTicks(300, [&] { return m.isSingleClicked(1); }), 0);

  m.Enable(1);
  InjectMouseButton(1, true);
  InjectMouseButton(1, false);
  Tick();
  Tick();
  Tick();
  ASSERT_TRUE(m.isClicked(1));
  EXPECT_EQ(m.ResetKey(1), 4);
  EXPECT_FALSE(m.isClicked(1));
  EXPECT_FALSE(m.GetClickPosition(1));
  EXPECT_EQ(CountTicks(300, [&] { return m.isSingleClicked(1); }), 0);

  // Buttons outside the arrays answer as never pressed.
  EXPECT_FALSE(m.isDown(7));
  EXPECT_EQ(m.GetClicks(-1), 0);
  EXPECT_FALSE(m.GetHitPosition(4));
}

TEST_F(MouseManagerTest, LosingFocusFlushesTheButtonsOnce) {
  auto& m = *MOUSEMANAGER;
  InjectMouseButton(1, true);
  Tick();
  Tick();
  ASSERT_TRUE(m.isDown(1));
  InjectSuspended(true);
  Tick();
  EXPECT_TRUE(m.isNormal(1));
  InjectMouseButton(1, false);
  EXPECT_EQ(CountTicks(300, [&] { return m.isClicked(1) || m.GetClicks(1) > 0; }), 0);

  // Still suspended: new presses are not flushed again.
  InjectMouseButton(3, true);
  Tick();
  EXPECT_TRUE(m.isHit(3));
}

TEST_F(MouseManagerTest, WheelAndPositionPerUpdate) {
  auto& m = *MOUSEMANAGER;
  InjectMouseWheel(2);  // up
  Tick();
  EXPECT_EQ(m.GetScrollwheelMovement(), -2);
  Tick();
  EXPECT_EQ(m.GetScrollwheelMovement(), 0);
  InjectMouseWheel(-1);
  Tick();
  EXPECT_EQ(m.GetScrollwheelMovement(), 1);

  InjectMousePosition(480, 270);
  Tick();
  EXPECT_EQ(m.x, 960);
  EXPECT_EQ(m.y, 540);
  EXPECT_EQ(m.GetX(), 960);
  EXPECT_EQ(m.GetPosition()->y, 540);
  InjectMousePosition(5000, -20);  // clamped to the picture
  Tick();
  EXPECT_EQ(m.GetX(), 1919);
  EXPECT_EQ(m.GetY(), 0);
}

TEST_F(MouseManagerTest, SwallowedFirstReleaseIsArmedAgainByASwipe) {
  MOUSEMANAGER = std::make_shared<TSwallowingMouseManager>();
  auto& m = *MOUSEMANAGER;
  int clicks = 0;
  // Press at x = 100, move to `viaX` while held, release back at 100 (window pixels).
  const auto tap = [&](int viaX) {
    InjectMousePosition(100, 100);
    InjectMouseButton(1, true);
    Tick();
    InjectMousePosition(viaX, 100);
    Tick();
    InjectMousePosition(100, 100);
    InjectMouseButton(1, false);
    clicks += CountTicks(300, [&] { return m.isClicked(1); });
  };
  tap(100);
  EXPECT_EQ(clicks, 0);  // the first release is swallowed
  tap(102);
  EXPECT_EQ(clicks, 1);
  tap(110);  // 20 designed units: a swipe
  EXPECT_EQ(clicks, 1);
  tap(100);
  EXPECT_EQ(clicks, 2);
}

// A press more than a few designed units (the swipe distance, 10) from the last press of an open
// sequence starts a sequence of its own: its click reports its own position, and two quick clicks
// at different places are two single clicks, not a double click at the first place.
TEST_F(MouseManagerTest, APressAwayFromTheLastOneStartsANewSequence) {
  struct Row {
    int dx;  // window pixels; designed units are twice as many
    std::vector<float> clickXs;
    int single, exactlyTwo;
  };
  for (const Row& row :
       {Row{0, {200, 200}, 0, 1}, Row{5, {200, 200}, 0, 1}, Row{6, {200, 212}, 1, 0}}) {
    ResetMouseManagerForTests();
    auto& m = *MOUSEMANAGER;
    std::vector<float> clickXs;
    int single = 0, exactlyTwo = 0;
    const auto watch = [&](int milliseconds) {
      for (int t = 0; t < milliseconds; t += 10) {
        Tick();
        if (m.isClicked(1)) clickXs.push_back(m.GetClickPosition(1)->x);
        single += m.isSingleClicked(1);
        exactlyTwo += m.isDoubleClicked(1, true);
      }
    };
    for (const int x : {100, 100 + row.dx}) {
      InjectMousePosition(x, 100);
      InjectMouseButton(1, true);
      InjectMouseButton(1, false);
      watch(100);
    }
    watch(400);
    EXPECT_EQ(clickXs, row.clickXs) << row.dx;
    EXPECT_EQ(single, row.single) << row.dx;
    EXPECT_EQ(exactlyTwo, row.exactlyTwo) << row.dx;
  }
}

TEST_F(MouseManagerTest, HasMovedTellsAMoveInThisUpdate) {
  auto& m = *MOUSEMANAGER;
  InjectMousePosition(100, 100);
  Tick();
  Tick();
  EXPECT_FALSE(m.HasMoved());
  EXPECT_EQ(m.GetMovedDistance(), 0);
  InjectMousePosition(103, 104);  // (6, 8) designed units
  Tick();
  EXPECT_TRUE(m.HasMoved());
  EXPECT_EQ(m.GetMovedDistance(), 10);
  Tick();
  EXPECT_FALSE(m.HasMoved());
}

// The key manager and the key wrapper on injected platform input and a hand-advanced clock.

#include "quorm/base.util.input.keymanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/platform.input.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

class KeyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    clock.Advance(1000);
  }
  void TearDown() override { ResetFramework(); }

  // One update tick: time passes, the platform polls, the key manager updates.
  void Tick(int milliseconds = 10) {
    clock.Advance(milliseconds);
    PollSystem();
    KEYMANAGER->Update();
  }

  TFakeClock clock{0};
};

}  // namespace

TEST_F(KeyManagerTest, KeysGoThroughHitDownUpAndNormal) {
  auto& k = *KEYMANAGER;
  InjectKey(KEY_A, true);
  Tick();
  EXPECT_TRUE(k.isHit(KEY_A));
  EXPECT_EQ(k.getStatus(KEY_A), 1);
  Tick();
  EXPECT_TRUE(k.isDown(KEY_A));
  Tick();
  EXPECT_TRUE(k.isDown(KEY_A));
  InjectKey(KEY_A, false);
  Tick();
  EXPECT_TRUE(k.isUp(KEY_A));
  Tick();
  EXPECT_TRUE(k.isNormal(KEY_A));

  // A tap between two updates: hit in one, up in the next.
  InjectKey(KEY_SPACE, true);
  InjectKey(KEY_SPACE, false);
  Tick();
  EXPECT_TRUE(k.isHit(KEY_SPACE));
  Tick();
  EXPECT_TRUE(k.isUp(KEY_SPACE));
  Tick();
  EXPECT_TRUE(k.isNormal(KEY_SPACE));

  EXPECT_FALSE(k.isDown(300));
  EXPECT_EQ(k.getStatus(-1), 0);
  EXPECT_EQ(k.resetKey(256), 4);
}

// As the program runs: every frame polls the window (the flip does), and several frames can lie
// between two updates. Input arrives between any two polls.
TEST_F(KeyManagerTest, ATapIsAHitHoweverManyPollsLieBetweenTwoUpdates) {
  auto& k = *KEYMANAGER;
  struct Row {
    int pollsPerUpdate;
    int pollWithPress;    // the press and the release come before these polls
    int pollWithRelease;  // (counted within one update; 0 = the first)
  };
  const Row rows[] = {{1, 0, 0}, {2, 0, 1}, {4, 1, 2}, {4, 0, 3}, {8, 5, 5}};
  const auto update = [&](int polls, const std::function<void(int)>& beforePoll) {
    clock.Advance(33);
    for (int poll = 0; poll < polls; ++poll) {
      beforePoll(poll);
      PollSystem();
    }
    KEYMANAGER->Update();
  };
  for (const Row& row : rows) {
    const auto none = [](int) {};
    update(row.pollsPerUpdate, [&](int poll) {
      if (poll == row.pollWithPress) {
        InjectKey(KEY_ESCAPE, true);
      }
      if (poll == row.pollWithRelease) {
        InjectKey(KEY_ESCAPE, false);
      }
    });
    EXPECT_TRUE(k.isHit(KEY_ESCAPE)) << row.pollsPerUpdate << " " << row.pollWithPress;
    update(row.pollsPerUpdate, none);
    EXPECT_TRUE(k.isUp(KEY_ESCAPE)) << row.pollsPerUpdate << " " << row.pollWithPress;
    update(row.pollsPerUpdate, none);
    EXPECT_TRUE(k.isNormal(KEY_ESCAPE)) << row.pollsPerUpdate << " " << row.pollWithPress;
  }

  // A second tap while the first is still shown: it ends the first and is the next hit.
  const auto tap = [](int poll) {
    if (poll == 1) {
      InjectKey(KEY_BACKSPACE, true);
      InjectKey(KEY_BACKSPACE, false);
    }
  };
  std::vector<int> seen;
  update(3, tap);
  seen.push_back(k.getStatus(KEY_BACKSPACE));
  update(3, tap);
  for (int i = 0; i < 3; ++i) {
    seen.push_back(k.getStatus(KEY_BACKSPACE));
    update(3, [](int) {});
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 0, 1}));

  // So does a release and a new press during a hold.
  InjectKey(KEY_LEFT, true);
  update(2, [](int) {});
  update(2, [](int) {});
  ASSERT_TRUE(k.isDown(KEY_LEFT));
  update(2, [](int poll) { InjectKey(KEY_LEFT, poll == 1); });
  EXPECT_TRUE(k.isUp(KEY_LEFT));
  update(2, [](int) {});
  update(2, [](int) {});
  EXPECT_TRUE(k.isHit(KEY_LEFT));
}

TEST_F(KeyManagerTest, ABlockedKeyReadsAsNothingUntilTheBlockEnds) {
  auto& k = *KEYMANAGER;
  InjectKey(KEY_ESCAPE, true);
  Tick();
  Tick();
  ASSERT_TRUE(k.isDown(KEY_ESCAPE));
  EXPECT_EQ(k.blockKey(KEY_ESCAPE, 100), 0);
  EXPECT_EQ(k.isBlocked(KEY_ESCAPE), 8);
  EXPECT_EQ(k.getStatus(KEY_ESCAPE), 10);
  EXPECT_FALSE(k.isDown(KEY_ESCAPE));
  EXPECT_FALSE(k.isNormal(KEY_ESCAPE));
  std::vector<bool> down;
  for (int t = 0; t < 11; ++t) {
    Tick();
    down.push_back(k.isDown(KEY_ESCAPE));
  }
  EXPECT_EQ(down, (std::vector<bool>{false, false, false, false, false, false, false, false, false,
                                     true, true}));
  EXPECT_EQ(k.isBlocked(KEY_ESCAPE), 0);

  // A hit frozen by a block is old news when the block ends: a key still held is hit anew.
  InjectKey(KEY_F1, true);
  InjectKey(KEY_F1 + 1, true);
  Tick();
  k.blockKey(KEY_F1, 30);
  k.blockKey(KEY_F1 + 1, 30);
  InjectKey(KEY_F1 + 1, false);
  Tick(30);
  EXPECT_TRUE(k.isHit(KEY_F1));
  EXPECT_TRUE(k.isNormal(KEY_F1 + 1));
}

TEST_F(KeyManagerTest, ResetKeyReadsUpUntilTheNextUpdate) {
  auto& k = *KEYMANAGER;
  InjectKey(KEY_ENTER, true);
  Tick();
  ASSERT_TRUE(k.isHit(KEY_ENTER));
  EXPECT_EQ(k.resetKey(KEY_ENTER), 4);
  EXPECT_TRUE(k.isUp(KEY_ENTER));
  Tick();
  EXPECT_TRUE(k.isNormal(KEY_ENTER));
  Tick();
  EXPECT_TRUE(k.isHit(KEY_ENTER));  // still held

  k.blockKey(KEY_ENTER, 50);
  EXPECT_EQ(k.resetKey(KEY_ENTER), 4);  // drops the block bit
  EXPECT_TRUE(k.isUp(KEY_ENTER));
}

TEST_F(KeyManagerTest, LosingFocusFlushesTheKeysOnce) {
  auto& k = *KEYMANAGER;
  InjectKey(KEY_LEFT, true);
  Tick();
  Tick();
  InjectSuspended(true);
  Tick();
  EXPECT_TRUE(k.isUp(KEY_LEFT));
  InjectKey(KEY_RIGHT, true);  // still suspended: not flushed again
  Tick();
  EXPECT_TRUE(k.isNormal(KEY_LEFT));
  EXPECT_TRUE(k.isHit(KEY_RIGHT));
}

TEST_F(KeyManagerTest, KeyRepeatFollowsTheRules) {
  struct Row {
    const char* name;
    int64_t rule, hitTime, holdTime;
    bool reset;
    std::vector<int> expected;  // update numbers (10 ms apart, 0 = the hit) answering true
  };
  const std::vector<Row> rows = {
      {"default: hit, 600 ms, then 100 ms", 3, 600, 100, false, {0, 61, 72, 83, 94}},
      {"hit only", 1, 600, 100, false, {0}},
      {"repeat only", 2, 600, 250, false, {0, 26, 52, 78}},
      {"no rule", 0, 0, 0, false, {}},
      {"reset", 3, 600, 100, true, {}},
  };
  for (const Row& row : rows) {
    ResetKeyManagersForTests();
    auto& w = *KEYWRAPPER;
    if (row.rule != 3 || row.hitTime != 600 || row.holdTime != 100) {
      w.allowKey(KEY_DELETE, row.rule, row.hitTime, row.holdTime);
    }
    if (row.reset) {
      w.resetKey(KEY_DELETE);
    }
    InjectKey(KEY_DELETE, true);
    std::vector<int> answered;
    for (int update = 0; update < 100; ++update) {
      Tick();
      if (w.pressedKey(KEY_DELETE)) {
        answered.push_back(update);
      }
    }
    EXPECT_EQ(answered, row.expected) << row.name;
    InjectKey(KEY_DELETE, false);
    Tick();
    EXPECT_FALSE(w.pressedKey(KEY_DELETE)) << row.name;  // up
    Tick();
    EXPECT_FALSE(w.pressedKey(KEY_DELETE)) << row.name;  // normal
    ResetInput();
  }
  // A blocked state never counts.
  EXPECT_FALSE(KEYWRAPPER->pressedKey(KEY_A, 8 + 2));
  EXPECT_FALSE(KEYWRAPPER->holdKey(KEY_A, 8 + 2));
}

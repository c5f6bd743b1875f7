// The bounded wait for a device to show a presented frame, on a clock advanced by hand (each
// pause of the wait advances it) and a query that answers as each case says.

#include "platform/platform.gfx.presentwait.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/test.support.h"

namespace {

// An event query that stays pending for `pendingPolls` polls after each issue (for ever with -1),
// or fails.
struct TFakeQuery {
  int pendingPolls = 0;
  bool fails = false;
  int issued = 0, polls = 0, sinceIssue = 0;

  TPresentWait::TOutcome WaitIn(TPresentWait& wait) {
    return wait.Wait(
        [this] {
          ++issued;
          sinceIssue = 0;
        },
        [this] {
          ++polls;
          if (fails) return TPresentWait::TPoll::Failed;
          const bool pending = pendingPolls < 0 || sinceIssue++ < pendingPolls;
          return pending ? TPresentWait::TPoll::Pending : TPresentWait::TPoll::Ended;
        });
  }
};

TEST(PresentWait, WaitsUntilTheQueryEndsAndSaysNothing) {
  TFakeClock clock;
  TCapturedConsole console;
  TPresentWait wait;
  TFakeQuery query{3};
  EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::Shown);
  EXPECT_EQ(query.issued, 1);
  EXPECT_EQ(clock.TotalDelay(), 3);
  EXPECT_TRUE(console.Lines().empty());
}

// Across the counter's wrap-around: the bound, and no more, once; then no wait at all while that
// query is pending, and waits as before once it ended. A second give-up is not said again.
TEST(PresentWait, AQueryThatDoesNotEndIsWaitedForOneBoundThenNotUntilItEnds) {
  TFakeClock clock(INT32_MAX - 5);
  TCapturedConsole console;
  TPresentWait wait;
  TFakeQuery query{-1};
  EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::GaveUp);
  EXPECT_EQ(clock.TotalDelay(), kPresentWaitMs);
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_NE(console.Lines()[0].find("10000 ms"), std::string::npos) << console.Lines()[0];

  EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::Unwaited);
  EXPECT_EQ(query.issued, 1);
  EXPECT_EQ(clock.TotalDelay(), kPresentWaitMs);

  query.pendingPolls = 2;
  query.sinceIssue = 2;
  EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::Shown);
  EXPECT_EQ(query.issued, 2);
  EXPECT_EQ(clock.TotalDelay(), kPresentWaitMs + 2);

  query.pendingPolls = -1;
  EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::GaveUp);
  EXPECT_EQ(clock.TotalDelay(), 2 * kPresentWaitMs + 2);
  EXPECT_EQ(console.Lines().size(), 1u);
}

// A query of a lost device answers with an error: it is not waited for, whether it fails after
// its issue or while pending from a frame given up on; nor is one pending on a device made anew.
// The query made anew is waited for.
TEST(PresentWait, AQueryOfALostDeviceIsNotWaitedForAndOneMadeAnewIs) {
  TFakeClock clock;
  TCapturedConsole console;
  enum class TLoss { AfterIssue, WhilePending, NewDevice };
  for (const TLoss loss : {TLoss::AfterIssue, TLoss::WhilePending, TLoss::NewDevice}) {
    SCOPED_TRACE(static_cast<int>(loss));
    TPresentWait wait;
    TFakeQuery query{-1};
    if (loss != TLoss::AfterIssue) {
      ASSERT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::GaveUp);
    }
    const int64_t waited = clock.TotalDelay();
    if (loss == TLoss::NewDevice) {
      wait.Forget();
    } else {
      query.fails = true;
      EXPECT_EQ(query.WaitIn(wait), TPresentWait::TOutcome::Failed);
      EXPECT_EQ(clock.TotalDelay(), waited);
    }
    TFakeQuery remade{1};
    EXPECT_EQ(remade.WaitIn(wait), TPresentWait::TOutcome::Shown);
    EXPECT_EQ(remade.issued, 1);
  }
}

}  // namespace

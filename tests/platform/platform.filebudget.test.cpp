#include "platform/platform.filebudget.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Charges fill the total exactly and not a byte further; a refused settle keeps what the charge
// held; a charge gives back what it holds when it is settled lower, released, moved onto or gone.
TEST(FileBudget, ACharge) {
  const TFileBudgetOverride budget(1000);
  EXPECT_EQ(FileBudgetCharged(), 0);
  {
    TFileCharge picture;
    EXPECT_TRUE(picture.Settle(600));
    TFileCharge sound;
    EXPECT_FALSE(sound.Settle(401));
    EXPECT_EQ(sound.Bytes(), 0);
    EXPECT_TRUE(sound.Settle(400));
    EXPECT_EQ(FileBudgetCharged(), 1000);
    EXPECT_FALSE(picture.Settle(601));
    EXPECT_EQ(picture.Bytes(), 600);
    EXPECT_EQ(FileBudgetState(), "the files loaded hold 1000 of at most 1000 bytes");
    // Settled on less than was stated: the difference comes back at once.
    EXPECT_TRUE(picture.Settle(250));
    EXPECT_EQ(FileBudgetCharged(), 650);
    // A negative count (a stated size of -1) holds nothing, never a credit.
    EXPECT_TRUE(sound.Settle(-500));
    EXPECT_EQ(sound.Bytes(), 0);
    EXPECT_EQ(FileBudgetCharged(), 250);

    // Moving hands the bytes on without counting them twice; a charge moved onto gives back its
    // own first.
    TFileCharge moved(std::move(picture));
    EXPECT_EQ(moved.Bytes(), 250);
    EXPECT_EQ(picture.Bytes(), 0);  // NOLINT(bugprone-use-after-move): moved from is empty
    EXPECT_TRUE(sound.Settle(100));
    moved = std::move(sound);
    EXPECT_EQ(FileBudgetCharged(), 100);
    std::vector<TFileCharge> held;
    held.push_back(std::move(moved));
    held.emplace_back();
    EXPECT_TRUE(held.back().Settle(900));
    held.reserve(64);  // a vector that grows moves its charges
    EXPECT_EQ(FileBudgetCharged(), 1000);
    held.front().Release();
    EXPECT_EQ(FileBudgetCharged(), 900);
  }
  EXPECT_EQ(FileBudgetCharged(), 0);

  // A shared charge goes with the last of its holders.
  TSharedFileCharge first = ShareFileCharge(700);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ShareFileCharge(301), nullptr);
  TSharedFileCharge second = first;
  first.reset();
  EXPECT_EQ(FileBudgetCharged(), 700);
  second.reset();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

TEST(FileBudget, AnOverrideRestoresTheBudgetAndItsCharges) {
  const int64_t total = FileBudgetTotal();
  TFileCharge before;
  ASSERT_TRUE(before.Settle(5));
  const int64_t charged = FileBudgetCharged();
  {
    const TFileBudgetOverride budget(10);
    EXPECT_EQ(FileBudgetTotal(), 10);
    EXPECT_EQ(FileBudgetCharged(), 0);
    TFileCharge inside;
    EXPECT_TRUE(inside.Settle(10));
  }
  EXPECT_EQ(FileBudgetTotal(), total);
  EXPECT_EQ(FileBudgetCharged(), charged);
  before.Release();
  EXPECT_EQ(FileBudgetCharged(), charged - 5);
}

}  // namespace

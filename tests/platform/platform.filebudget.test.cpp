#include "platform/platform.filebudget.h"

#include <gtest/gtest.h>

namespace {

// Charges add up to the total exactly and not a byte further; a refused charge takes nothing,
// and a refund gives back only what was taken.
TEST(FileBudget, ChargesFillTheTotalExactly) {
  const TFileBudgetOverride budget(1000);
  EXPECT_EQ(FileBudgetCharged(), 0);
  EXPECT_TRUE(ChargeFileBudget(600));
  EXPECT_FALSE(ChargeFileBudget(401));
  EXPECT_EQ(FileBudgetCharged(), 600);
  EXPECT_TRUE(ChargeFileBudget(400));
  EXPECT_FALSE(ChargeFileBudget(1));
  EXPECT_TRUE(ChargeFileBudget(0));
  // A negative cost (a stated size of -1) is nothing, never a credit.
  EXPECT_TRUE(ChargeFileBudget(-500));
  EXPECT_EQ(FileBudgetCharged(), 1000);
  RefundFileBudget(300);
  EXPECT_EQ(FileBudgetCharged(), 700);
  RefundFileBudget(5000);
  EXPECT_EQ(FileBudgetCharged(), 0);
  EXPECT_EQ(FileBudgetState(), "the files loaded hold 0 of at most 1000 bytes");
}

TEST(FileBudget, AnOverrideRestoresTheBudgetAndItsCharges) {
  const int64_t total = FileBudgetTotal();
  const int64_t charged = FileBudgetCharged();
  {
    const TFileBudgetOverride budget(10);
    EXPECT_EQ(FileBudgetTotal(), 10);
    EXPECT_TRUE(ChargeFileBudget(10));
  }
  EXPECT_EQ(FileBudgetTotal(), total);
  EXPECT_EQ(FileBudgetCharged(), charged);
}

}  // namespace

#include "quorm/base.util.random.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test.support.framework.h"

namespace {

// The next n results of one kind of draw.
template <class Draw>
std::vector<int32_t> Draws(int n, Draw draw) {
  std::vector<int32_t> results;
  results.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    results.push_back(draw());
  }
  return results;
}

class RandomSource : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
};

// The reference outputs for seed 5489 begin 3499211612, 581869302, 3890346734, 3586334585,
// 545404204; every expectation below follows from them by the draw's own formula.

TEST_F(RandomSource, FreshGeneratorGivesTheReferenceSequence) {
  EXPECT_EQ(mt_Rand32(), 3499211612U);
  EXPECT_EQ(Rand32(), 581869302);
  EXPECT_EQ(Rand32(), static_cast<int32_t>(3890346734U));
  ResetMersenneTwister();
  EXPECT_EQ(Rand32(), static_cast<int32_t>(3499211612U - 4294967296LL));
  // Past the state's renewals: the 10000th output of the reference generator.
  for (int i = 2; i < 10000; ++i) {
    mt_Rand32();
  }
  EXPECT_EQ(mt_Rand32(), 4123659995U);
}

TEST_F(RandomSource, SeedingRestartsTheSequence) {
  SeedRand(5489);
  EXPECT_EQ(MersenneSeed, 5489);
  EXPECT_EQ(mt_Rand32(), 3499211612U);
  SeedRand(1);
  EXPECT_EQ(mt_Rand32(), 1791095845U);  // reference first output for seed 1
}

TEST_F(RandomSource, NegativeArgumentsThrowWithTheirValue) {
  try {
    SeedRand(-5);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "SeedRand got passed a negative seed \"-5\". not allowed.");
  }
  try {
    RandMax(-1);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RandMax got passed a negative limit \"-1\". not allowed.");
  }
  EXPECT_EQ(MersenneSeed, 0);
}

TEST_F(RandomSource, RangesArePlainModulo) {
  const std::vector<int32_t> dice = Draws(10, [] { return RandRange(1, 6); });
  EXPECT_EQ(dice, (std::vector<int32_t>{3, 1, 3, 6, 5, 2, 6, 6, 1, 2}));

  ResetMersenneTwister();
  EXPECT_EQ(Draws(10, [] { return RandRange(6, 1); }), dice);

  ResetMersenneTwister();
  EXPECT_EQ(RandRange(-10, 10), -2);   // -10 + 3499211612 % 21
  EXPECT_EQ(RandRange(-10, 10), -10);  // -10 + 581869302 % 21
  EXPECT_EQ(RandRange(3, 3), 3);       // consumes the third output
  EXPECT_EQ(RandMax(100), 85);         // 3586334585 % 100
}

TEST_F(RandomSource, DegenerateRangesDoNotDivideByZero) {
  EXPECT_EQ(RandMax(0), 0);
  EXPECT_EQ(mt_RandMax(0), 0U);
  // The whole 32-bit span: the output itself, read as signed.
  EXPECT_EQ(RandRange(INT32_MIN, INT32_MAX), static_cast<int32_t>(3890346734U - 2147483648U));
}

TEST_F(RandomSource, BiasedRandRange) {
  // r = output % 1000001, result = trunc(hi - (r / 1e6)^bias * (hi - lo)).
  EXPECT_EQ(Draws(5, [] { return BiasedRandRange(0, 100, 2.0); }),
            (std::vector<int32_t>{95, 24, 88, 89, 83}));
  ResetMersenneTwister();
  EXPECT_EQ(Draws(5, [] { return BiasedRandRange(2, 8, 0.95); }),
            (std::vector<int32_t>{6, 2, 5, 5, 5}));
}

TEST_F(RandomSource, GaussianDraws) {
  // u = (output % 999998 + 1) / 1e6 in single precision; mean + dev * sqrt(-2 ln u1) cos(2 pi u2)
  EXPECT_NEAR(GaussRand(10, 2), 12.39487711586263, 1e-9);
  EXPECT_NEAR(GaussRand(10, 2), 8.429898606119126, 1e-9);
  ResetMersenneTwister();
  // u = (output % 1000001) / 1e6; lo + |1 + z dev| * ((hi - lo) * center)
  EXPECT_NEAR(GaussRandRange(0, 100, 0.5f, 0.1f), 56.01238060079442, 1e-9);
  EXPECT_NEAR(GaussRandRange(0, 100, 0.5f, 0.1f), 46.43531436631329, 1e-9);
}

TEST_F(RandomSource, WeightedRandRange) {
  // Fixed ends consume nothing.
  EXPECT_EQ(WeightedRandRange(0, 10, 0.0f, 2), 0);
  EXPECT_EQ(WeightedRandRange(0, 10, 1.0f, 2), 10);
  EXPECT_EQ(WeightedRandRange(10, 0, 1.5f, 2), 10);
  EXPECT_EQ(mt_Rand32(), 3499211612U);

  // Weight 0.9, strength 2: the narrowed window is 64 .. 100 (centre 50 + 0.8^2 * 50).
  ResetMersenneTwister();
  EXPECT_EQ(Draws(3, [] { return WeightedRandRange(0, 100, 0.9f, 2); }),
            (std::vector<int32_t>{77, 92, 98}));

  // A negative range is shifted to 0 .. 100 and back; the fifth draw misses the 0.6 chance and
  // falls in the whole range.
  ResetMersenneTwister();
  EXPECT_EQ(Draws(5, [] { return WeightedRandRange(-50, 50, 0.2f, 1); }),
            (std::vector<int32_t>{-42, -40, -12, -32, 26}));

  // Weight 0.5 is a plain RandRange.
  ResetMersenneTwister();
  EXPECT_EQ(WeightedRandRange(1, 6, 0.5f, 3), 3);
}

}  // namespace

/*
 * Pins the results of static number helpers: clamping, tweening, array removal, float comparison,
 * formatting, rounding and parsing. The calls share no state, so the cases stand alone, and many
 * of them sit on an edge such as a tie, a negative value or an index out of range.
 */
#include "quorm/base.util.mathhelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MathHelper, ClampTweenAndRanges) {
  EXPECT_EQ(MathHelper::Clamp(5, 0, 1), 1);
  EXPECT_EQ(MathHelper::Clamp(-1, 0, 1), 0);
  EXPECT_EQ(MathHelper::Clamp(0.5f, 2, 1), 1);  // min above max: max wins
  // The factor is limited to the range 0 to 1, so 2 stops at the end value and -1 at the start
  // value.
  EXPECT_EQ(MathHelper::Tween(10, 20, 2), 20);
  EXPECT_EQ(MathHelper::Tween(10, 20, -1), 10);
  EXPECT_EQ(MathHelper::Tween(10, 20, 0.5f), 15);
  // SteadyTween jumps to the end value once the factor is close to 1, as 0.95 is here.
  EXPECT_EQ(MathHelper::SteadyTween(0, 1, 0.95f), 1);
  EXPECT_EQ(MathHelper::SteadyTween(0, 1, 0.5f), 0.5f);
  EXPECT_FALSE(MathHelper::inExclusiveRange(1, 1, 2));
  EXPECT_TRUE(MathHelper::inInclusiveRange(1, 1, 2));
  // In C++ -3 % 2 is -1, so a parity check that compares the remainder with 1 would miss negative
  // odd numbers.
  EXPECT_TRUE(MathHelper::IsOdd(-3));
  EXPECT_TRUE(MathHelper::IsEven(-4));
}

TEST(MathHelper, SortValuesPutsTheSmallerFirst) {
  float a = 3, b = 1;
  MathHelper::SortValues(a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  int i = -1, j = 5;
  MathHelper::SortIntValues(i, j);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, 5);
}

TEST(MathHelper, IntArrays) {
  EXPECT_FALSE(MathHelper::InIntArray(1, {}));
  EXPECT_TRUE(MathHelper::InIntArray(188, {32, 190, 188}));

  std::vector<int> values{4, 5, 6};
  // An index outside the array gives -1 and leaves the values alone; a valid one returns the
  // removed value.
  EXPECT_EQ(MathHelper::RemoveIntArrayIndex(5, values), -1);
  EXPECT_EQ(MathHelper::RemoveIntArrayIndex(-1, values), -1);
  EXPECT_EQ(values, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(MathHelper::RemoveIntArrayIndex(1, values), 5);
  EXPECT_EQ(values, (std::vector<int>{4, 6}));
  std::vector<int> one{7};
  EXPECT_EQ(MathHelper::RemoveIntArrayIndex(0, one), 7);
  EXPECT_TRUE(one.empty());
  EXPECT_EQ(MathHelper::RemoveIntArrayIndex(0, one), -1);
}

TEST(MathHelper, ApproximatelyEqual) {
  // The tolerance grows with the numbers: a gap of 0.5 passes at one million, while 0.001 is too
  // much at 1.
  EXPECT_TRUE(MathHelper::areApproximatelyEqual(1000000, 1000000.5f));
  EXPECT_FALSE(MathHelper::areApproximatelyEqual(1, 1.001f));
  EXPECT_TRUE(MathHelper::areApproximatelyEqual(0, 0));
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Next to zero a relative tolerance would vanish, so a tiny absolute one applies: seven of the
  // smallest float steps pass, eight do not.
  EXPECT_TRUE(MathHelper::areApproximatelyEqual(0, 7 * tiny));
  EXPECT_FALSE(MathHelper::areApproximatelyEqual(0, 8 * tiny));
}

struct NumberCase {
  double value;
  int decimals;
  bool trim;
  const char* expected;
};

TEST(MathHelper, NumberToString) {
  const NumberCase cases[] = {
      {3.14159, 2, false, "3.14"},
      {2.5, 2, true, "2.5"},
      {-3.14159, 2, false, "-3.14"},
      {0, 2, true, "0"},
      {0, 2, false, "0.00"},
      {57.7, 0, true, "57"},
      {57.96, 0, true, "58"},
      {3.2, 0, false, "3."},
      {3.0, 2, true, "3"},
      {2.345, 1, false, "2.3"},
      {0.125, 2, false, "0.13"},  // halves away from zero
      {-0.125, 2, false, "-0.13"},
      {-0.4, 0, false, "-0."},
      {1234.5678, 3, false, "1234.568"},
      {99.999, 2, false, "100.00"},
      // Small results stay in fixed notation whatever the count of decimals.
      {0.00001, 4, false, "0.0000"},
      {0.00001, 5, false, "0.00001"},
      {-0.00001, 6, false, "-0.000010"},
      {0.00001, 4, true, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MathHelper::NumberToString(c.value, c.decimals, c.trim), c.expected)
        << c.value << " with " << c.decimals << " decimals";
  }
}

TEST(MathHelper, DottedValue) {
  EXPECT_EQ(MathHelper::DottedValue(1234567.89, ".", ",", -1), "1.234.567");
  EXPECT_EQ(MathHelper::DottedValue(-1234, ".", ",", 2), "-1.234");
  EXPECT_EQ(MathHelper::DottedValue(999, ".", ",", 0), "999");
  EXPECT_EQ(MathHelper::DottedValue(1000, ".", ",", 0), "1.000");
  // The fraction is cut, not rounded, yet the sign of the value stays.
  EXPECT_EQ(MathHelper::DottedValue(-0.5, ".", ",", -1), "-0");
  EXPECT_EQ(MathHelper::DottedValue(123456, "'", ",", -1), "123'456");
  // The value lies below the smallest 64-bit integer, and the result stops at that limit.
  EXPECT_EQ(MathHelper::DottedValue(-9.3e18, ".", ",", -1), "-9.223.372.036.854.775.808");
}

TEST(MathHelper, Rounding) {
  EXPECT_EQ(MathHelper::RoundInt(2.5f), 3);
  EXPECT_EQ(MathHelper::RoundInt(-2.5f), -3);
  EXPECT_EQ(MathHelper::RoundInt(2.49f), 2);
  EXPECT_EQ(MathHelper::RoundLong(-7.5), -8);
  EXPECT_EQ(MathHelper::RoundLong(5e12 + 0.5), 5000000000001);
  EXPECT_EQ(MathHelper::RoundNumber(0, 2), 0);
  EXPECT_EQ(MathHelper::RoundNumber(2.345, 1), 2.3);
  // -2.25 * 10 is -22.5, and the half goes away from zero to -23, hence -2.3.
  EXPECT_EQ(MathHelper::RoundNumber(-2.25, 1), -2.3);
  // 1.005 * 100 is 100.49999999999999 in double arithmetic.
  EXPECT_EQ(MathHelper::RoundNumber(1.005, 2), 1.0);
  // The decimals are an unsigned byte: 258 counts as 2.
  EXPECT_EQ(MathHelper::RoundNumber(3.14159, 258), 3.14);
}

TEST(MathHelper, Hex2Dec) {
  // The prefix picks the base: $ for hexadecimal, % for binary, none for decimal. Reading stops at
  // the first character that is no digit of that base, so "FF" gives 0 and "12ab" gives 12.
  EXPECT_EQ(MathHelper::hex2dec("$FF"), 255);
  EXPECT_EQ(MathHelper::hex2dec("FF"), 0);
  EXPECT_EQ(MathHelper::hex2dec(" -$10"), -16);
  EXPECT_EQ(MathHelper::hex2dec("%101"), 5);
  EXPECT_EQ(MathHelper::hex2dec("12ab"), 12);
}

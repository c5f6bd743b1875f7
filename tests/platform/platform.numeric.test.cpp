/*
 * Checks how doubles become integers, how integers are read from text and how doubles are
 * formatted whatever locale the process has set. Conversions from double clamp at the ends of the
 * range, while the lenient reader takes the longest leading number and the strict one accepts a
 * whole text or nothing.
 */
#include "platform/platform.numeric.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(Numeric, SaturatingConversions) {
  EXPECT_EQ(SaturateToInt(2.9), 2);
  EXPECT_EQ(SaturateToInt(-2.9), -2);
  EXPECT_EQ(SaturateToInt(std::nan("")), 0);
  EXPECT_EQ(SaturateToInt(1e30), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(SaturateToInt(-1e30), std::numeric_limits<int32_t>::min());
  // Dropping the fraction and clamping meet here: both give 2147483647.
  EXPECT_EQ(SaturateToInt(2147483647.5), 2147483647);
  EXPECT_EQ(SaturateToInt(std::numeric_limits<double>::infinity()),
            std::numeric_limits<int32_t>::max());
  // The largest int64_t is about 9.22e18, so 9.3e18 lies just past it and a plain cast would be
  // undefined.
  EXPECT_EQ(SaturateToLong(9.3e18), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SaturateToLong(-9.3e18), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(SaturateToLong(-3e9), -3000000000LL);
}

TEST(Numeric, IntegerReading) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"12px", 12},
      {"1.9", 1},
      {"  -42", -42},
      {"+7", 7},
      {"$FF", 255},
      {"$ff", 255},
      {"FF", 0},
      {"%101", 5},
      {"-$10", -16},
      {"", 0},
      {"abc", 0},
      {"%12", 1},
      {"3000000000", 3000000000LL},
  };
  // Reading stops at the first character that is no digit of the base: "%12" gives 1 because 2 is
  // not binary, and "FF" without its "$" gives 0.
  for (const auto& c : cases) EXPECT_EQ(ParseLong(c.text), c.value) << c.text;
  // ParseInt wraps where SaturateToInt clamps: 3000000000 less 2^32 is -1294967296.
  EXPECT_EQ(ParseInt("3000000000"), static_cast<int32_t>(3000000000LL));
}

TEST(Numeric, FormattingIgnoresTheProcessLocale) {
  // A null result means the system lacks this locale; the checks then run in the current one and
  // there is nothing to restore.
  const char* changed = std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(FormatDouble("%#.17lg", 1.0), "1.0000000000000000");
  EXPECT_EQ(FormatDouble("%#.17lg", 0.5), "0.50000000000000000");
  EXPECT_EQ(FormatDouble("%#.17lg", 2.7), "2.7000000000000002");
  EXPECT_DOUBLE_EQ(ParseDouble("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(ParseDouble("x"), 0.0);
  if (changed) std::setlocale(LC_ALL, "C");
}

// A stored number is the whole text or nothing: the platform's reading would take "1e3" as 1
// and "720abc" as 720 without a word.
TEST(Numeric, WholeTextIntegers) {
  constexpr auto N = TWholeInt::Number;
  constexpr auto X = TWholeInt::NotANumber;
  constexpr auto L = TWholeInt::TooLarge;
  const struct {
    const char* text;
    TWholeInt read;
    int32_t value;
  } cases[] = {
      {"1920", N, 1920},
      {" \t-5 \r\n", N, -5},
      {"+7", N, 7},
      {"2147483647", N, INT32_MAX},
      {"-2147483648", N, INT32_MIN},
      {"$7FFFFFFF", N, INT32_MAX},
      {"%101", N, 5},
      {"00000000000000000000000000000012", N, 12},
      {"2147483648", L, 0},
      {"-2147483649", L, 0},
      {"99999999999", L, 0},
      {"$FFFFFFFF", L, 0},
      {"184467440737095516161844674407370955161", L, 0},
      {"1e3", X, 0},
      {"0x2D0", X, 0},
      {"1280.9", X, 0},
      {"720abc", X, 0},
      {" -5px", X, 0},
      {"99999999999x", X, 0},
      {"", X, 0},
      {"  ", X, 0},
      {"-", X, 0},
      {"$", X, 0},
      {"- 5", X, 0},
      {"1 2", X, 0},
  };
  // A malformed text is NotANumber even when its digits alone would be too large, as
  // "99999999999x" shows. The 77 put in beforehand must survive each refusal, so a caller's
  // default stays in place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 77;
    EXPECT_EQ(ParseWholeInt(c.text, value), c.read);
    EXPECT_EQ(value, c.read == N ? c.value : 77);
  }
}

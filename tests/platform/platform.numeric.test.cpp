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
  EXPECT_EQ(SaturateToInt(2147483647.5), 2147483647);
  EXPECT_EQ(SaturateToInt(std::numeric_limits<double>::infinity()),
            std::numeric_limits<int32_t>::max());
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
  for (const auto& c : cases) EXPECT_EQ(ParseLong(c.text), c.value) << c.text;
  EXPECT_EQ(ParseInt("3000000000"), static_cast<int32_t>(3000000000LL));
}

TEST(Numeric, FormattingIgnoresTheProcessLocale) {
  const char* changed = std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(FormatDouble("%#.17lg", 1.0), "1.0000000000000000");
  EXPECT_EQ(FormatDouble("%#.17lg", 0.5), "0.50000000000000000");
  EXPECT_EQ(FormatDouble("%#.17lg", 2.7), "2.7000000000000002");
  EXPECT_DOUBLE_EQ(ParseDouble("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(ParseDouble("x"), 0.0);
  if (changed) std::setlocale(LC_ALL, "C");
}

TEST(Numeric, IntegerReadingWithoutWrapping) {
  const struct {
    const char* text;
    bool fits;
    int32_t value;
  } cases[] = {
      {"1920", true, 1920},          {" -5px", true, -5},
      {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},      {"-2147483649", false, 0},
      {"99999999999", false, 0},     {"$FFFFFFFF", false, 0},
      {"$7FFFFFFF", true, INT32_MAX}, {"", true, 0},
      {"00000000000000000000000000000012", true, 12},
      {"184467440737095516161844674407370955161", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 77;
    EXPECT_EQ(ParseIntInRange(c.text, value), c.fits);
    EXPECT_EQ(value, c.fits ? c.value : 77);
  }
}

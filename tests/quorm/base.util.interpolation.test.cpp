/*
 * Checks the easing curves of TInterpolation against fixed numbers. Curves() gathers them in one
 * table, each behind the same four-argument signature with its expected halfway value, and the
 * first test runs that table through both ends and the middle. The other tests call the functions
 * directly for what the table leaves out: hand-worked values, the overshoot argument and the
 * elastic swings. No state is shared, so the tests can run in any order.
 */
#include "quorm/base.util.interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Curve = std::function<double(double, double, double, double)>;

// The name is more than a label: one that begins with "Bounce" gets the looser end tolerance in
// EveryCurveRunsFromStartToEnd.
struct CurveCase {
  std::string name;
  // Takes start value, end value, elapsed time and duration. The second is the end itself, not the
  // change: 10 to 20 finishes at 20.
  Curve curve;
  double midpoint;  // from 0 to 1 at half the duration
};

using T = TInterpolation;

std::vector<CurveCase> Curves() {
  // -1 selects the default overshoot of about 1.70158; 0 would not, as it is a real setting that
  // removes the overshoot.
  const auto backIn = [](double s, double e, double t, double d) {
    return T::BackIn(s, e, t, d, -1);
  };
  const auto backOut = [](double s, double e, double t, double d) {
    return T::BackOut(s, e, t, d, -1);
  };
  const auto backInOut = [](double s, double e, double t, double d) {
    return T::BackInOut(s, e, t, d, -1);
  };
  // Zero amplitude and zero period select the defaults: the size of the change, and 0.3 of the
  // duration.
  const auto elasticIn = [](double s, double e, double t, double d) {
    return T::ElasticIn(s, e, t, d, 0, 0);
  };
  const auto elasticOut = [](double s, double e, double t, double d) {
    return T::ElasticOut(s, e, t, d, 0, 0);
  };
  const auto elasticInOut = [](double s, double e, double t, double d) {
    return T::ElasticInOut(s, e, t, d, 0, 0);
  };
  return {
      {"Linear", T::Linear, 0.5},
      {"BounceOut", T::BounceOut, 0.765625},
      {"BounceIn", T::BounceIn, 0.234375},
      {"BounceInOut", T::BounceInOut, 0.5},
      {"RegularIn", T::RegularIn, 0.25},
      {"RegularOut", T::RegularOut, 0.75},
      {"RegularInOut", T::RegularInOut, 0.5},
      {"StrongIn", T::StrongIn, 0.03125},
      {"StrongOut", T::StrongOut, 0.96875},
      {"StrongInOut", T::StrongInOut, 0.5},
      // 0.25 * (2.70158 * 0.5 - 1.70158) with the overshoot in single precision
      {"BackIn", backIn, -0.0876975059509277},
      {"BackOut", backOut, 1.0876975059509277},
      {"BackInOut", backInOut, 0.5},
      // period 0.6 (0.3 of the duration), phase shift a quarter period
      {"ElasticIn", elasticIn, -0.015625011261546844},
      {"ElasticOut", elasticOut, 1.0156250112615468},
      {"ElasticInOut", elasticInOut, 0.5},
      {"CircIn", T::CircIn, 0.1339745962155614},
      {"CircOut", T::CircOut, 0.8660254037844386},
      {"CircInOut", T::CircInOut, 0.5},
      {"CubicIn", T::CubicIn, 0.125},
      {"CubicOut", T::CubicOut, 0.875},
      {"CubicInOut", T::CubicInOut, 0.5},
      {"ExpoIn", T::ExpoIn, 0.03125},
      {"ExpoOut", T::ExpoOut, 0.96875},
      {"ExpoInOut", T::ExpoInOut, 0.5},
      {"QuartIn", T::QuartIn, 0.0625},
      {"QuartOut", T::QuartOut, 0.9375},
      {"QuartInOut", T::QuartInOut, 0.5},
      {"SineIn", T::SineIn, 0.2928932188134524},
      {"SineOut", T::SineOut, 0.7071067811865476},
      {"SineInOut", T::SineInOut, 0.5},
  };
}

TEST(Interpolation, EveryCurveRunsFromStartToEnd) {
  for (const CurveCase& c : Curves()) {
    const bool bounce = c.name.rfind("Bounce", 0) == 0;
    // The bounce constants are single precision, so their ends are off by about 1e-7.
    const double tolerance = bounce ? 1e-6 : 1e-12;
    EXPECT_NEAR(c.curve(10, 20, 0, 2), 10, tolerance) << c.name;
    EXPECT_NEAR(c.curve(10, 20, 2, 2), 20, tolerance) << c.name;
    EXPECT_NEAR(c.curve(0, 1, 1, 2), c.midpoint, 1e-7) << c.name;
  }
}

TEST(Interpolation, StatedValues) {
  EXPECT_DOUBLE_EQ(T::Linear(10, 20, 5, 10), 15);
  EXPECT_DOUBLE_EQ(T::RegularOut(0, 100, 5, 10), 75);
  // Fifth power of the elapsed fraction: 0.5^5 = 0.03125.
  EXPECT_DOUBLE_EQ(T::StrongIn(0, 1, 1, 2), 0.03125);
  // p = 1 / 2.75 lies just below the single-precision threshold: the first parabola gives 1.
  EXPECT_DOUBLE_EQ(T::BounceOut(0, 1, 1, 2.75), 1);
  EXPECT_NEAR(T::BounceIn(10, 20, 0, 1), 10, 1e-6);
  EXPECT_DOUBLE_EQ(T::BounceIn(10, 20, 1, 1), 20);
}

TEST(Interpolation, BackOvershootsAndZeroOvershootIsCubic) {
  double highest = 0;
  for (int step = 0; step <= 20; ++step) {
    // The peak lies near t = 0.58, at about 1.1; the closest sample, 0.6, gives about 1.099, so
    // steps of 0.05 are fine enough for the bound below.
    highest = std::max(highest, T::BackOut(0, 1, step / 20.0, 1, -1));
  }
  EXPECT_GT(highest, 1.05);
  EXPECT_DOUBLE_EQ(T::BackOut(0, 1, 1, 1, -1), 1);
  for (double t : {0.1, 0.3, 0.7}) {
    // Without overshoot only 1 + (t - 1)^3 is left: t = 0.3 gives 1 - 0.343 = 0.657 from both.
    EXPECT_NEAR(T::BackOut(0, 1, t, 1, 0), T::CubicOut(0, 1, t, 1), 1e-12) << t;
  }
}

TEST(Interpolation, ElasticOutSwingsAroundTheEnd) {
  // Period 0.3 with a quarter-period shift: crests at 0.15 and 0.45, where the envelope
  // 2^(-10 t) has fallen to 2^-1.5 and 2^-4.5 (halving every 0.1).
  const double first = T::ElasticOut(0, 1, 0.15, 1, 0, 0) - 1;
  const double later = T::ElasticOut(0, 1, 0.45, 1, 0, 0) - 1;
  EXPECT_NEAR(first, std::pow(2, -1.5), 1e-6);
  EXPECT_NEAR(later, std::pow(2, -4.5), 1e-6);
  // Half a period after the first crest the sine is -1 and the envelope 2^-3, so the value is 1 -
  // 0.125 = 0.875.
  EXPECT_LT(T::ElasticOut(0, 1, 0.3, 1, 0, 0), 1);  // a trough between them
  // A larger amplitude than the change shifts the phase.
  EXPECT_NEAR(T::ElasticOut(0, 1, 0.5, 1, 2, 0.3), 0.96875, 1e-12);
}

}  // namespace

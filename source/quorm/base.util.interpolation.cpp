/*
 * Turns elapsed time into eased values by scaling a curve over time / duration by end - start and
 * adding it to start. The functions keep no state between calls, so they may be called in any
 * order and for any moment of a transition. The bounce forms all derive from BounceOut, the third,
 * fourth and fifth power curves share the Power helpers, and the elastic forms share ElasticShape.
 * The duration is a divisor throughout and has to be non-zero; an end below start simply gives a
 * negative change and mirrors the curve.
 */
#include "quorm/base.util.interpolation.h"

#include <cmath>
#include <numbers>

// Notation below: s = start, c = end - start, p = time / duration and, for the InOut forms,
// q = time / (duration / 2), so that q runs 0 .. 2 and the two halves meet at q = 1.
// Several constants are kept in single precision on purpose (the curves were tuned with them):
// the default overshoot, the InOut overshoot factor, the elastic default periods and the
// bounce thresholds.

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDefaultOvershoot = 1.70158f;
constexpr double kInOutOvershootFactor = 1.525f;

// The match is exact, so -1 cannot itself be used as an overshoot. An overshoot of 0 passes
// through and turns BackIn into the plain cubic p^3.
double Overshoot(double overshoot) {
  return overshoot == -1 ? kDefaultOvershoot : overshoot;
}

// The unit bounce: four parabolas, each touching 1 at the end of its segment.
double Bounce(double x) {
  // k1, k2 and k25 end the segments; k15, k225 and k2625 are the lowest points of the later
  // parabolas. 7.5625 is 2.75 squared, so the first parabola reaches 1 exactly at 1 / 2.75.
  constexpr double k1 = static_cast<float>(1 / 2.75);
  constexpr double k2 = static_cast<float>(2 / 2.75);
  constexpr double k25 = static_cast<float>(2.5 / 2.75);
  constexpr double k15 = static_cast<float>(1.5 / 2.75);
  constexpr double k225 = static_cast<float>(2.25 / 2.75);
  constexpr double k2625 = static_cast<float>(2.625 / 2.75);
  if (x < k1) {
    return 7.5625 * x * x;
  }
  // For x = 0.5, x - k15 is about -0.04545 and the result about 0.0156 + 0.75 = 0.7656.
  if (x < k2) {
    x -= k15;
    return 7.5625 * x * x + 0.75;
  }
  if (x < k25) {
    x -= k225;
    return 7.5625 * x * x + 0.9375;
  }
  // No upper bound is tested here: x = 1 gives 0.015625 + 0.984375 = 1, and larger values keep
  // climbing this parabola.
  x -= k2625;
  return 7.5625 * x * x + 0.984375;
}

// Amplitude and phase shift shared by the elastic forms; the period is already defaulted.
void ElasticShape(double change, double amplitude, double period, double& a, double& shift) {
  // Both branches make a * sin(2 * pi * shift / period) equal the change, which is what lets the
  // elastic curves meet their end points. An amplitude smaller than the change is raised to it, as
  // asin has no result for a ratio beyond 1. With change 100, amplitude 200 and period 30,
  // asin(0.5) is pi / 6 and the shift 2.5.
  if (amplitude == 0 || amplitude < std::fabs(change)) {
    a = change;
    shift = period / 4;
  } else {
    a = amplitude;
    shift = period / (2 * kPi) * std::asin(change / a);
  }
}

// The power curves: p^n eases in, its mirror 1 - (1 - p)^n eases out, and the InOut form runs
// the first at half scale up to the middle and the second from there. The quadratic (Regular)
// curves multiply directly instead and keep their own code.
double PowerIn(double start, double end, double time, double duration, int exponent) {
  return start + (end - start) * std::pow(time / duration, exponent);
}

double PowerOut(double start, double end, double time, double duration, int exponent) {
  return start + (end - start) * (1 - std::pow(1 - time / duration, exponent));
}

double PowerInOut(double start, double end, double time, double duration, int exponent) {
  const double c = end - start;
  const double q = time / (duration / 2);
  // Both branches give start + c / 2 at q = 1, so the join has no jump. For a cubic from 0 to 100
  // at three quarters of the time, q = 1.5 and the result is 50 * (2 - 0.125) = 93.75.
  if (q < 1) {
    return start + c / 2 * std::pow(q, exponent);
  }
  return start + c / 2 * (2 - std::pow(2 - q, exponent));
}

}  // namespace

double TInterpolation::Linear(double start, double end, double time, double duration) {
  return start + (end - start) * (time / duration);
}

double TInterpolation::BounceOut(double start, double end, double time, double duration) {
  return start + (end - start) * Bounce(time / duration);
}

double TInterpolation::BounceIn(double start, double end, double time, double duration) {
  // Plays BounceOut backwards in time and takes the distance off the end. At time 0 that distance
  // is the whole change, which leaves start.
  return end - BounceOut(0, end - start, duration - time, duration);
}

double TInterpolation::BounceInOut(double start, double end, double time, double duration) {
  const double c = end - start;
  // Each half runs a full bounce over doubled time and counts half of it. From 0 to 100 at time 75
  // of 100, BounceOut is asked for time 50, gives about 76.56, and the result is 50 + 38.28 =
  // 88.28.
  if (time < duration / 2) {
    return start + 0.5 * BounceIn(0, c, 2 * time, duration);
  }
  return start + c / 2 + 0.5 * BounceOut(0, c, 2 * time - duration, duration);
}

double TInterpolation::RegularIn(double start, double end, double time, double duration) {
  const double p = time / duration;
  return start + (end - start) * p * p;
}

double TInterpolation::RegularOut(double start, double end, double time, double duration) {
  const double p = time / duration;
  // p - 2 is negative up to the end, so the subtraction adds: -p * (p - 2) equals 1 - (1 - p)^2.
  return start - (end - start) * p * (p - 2);
}

double TInterpolation::RegularInOut(double start, double end, double time, double duration) {
  const double c = end - start;
  const double q = time / (duration / 2);
  if (q < 1) {
    return start + c / 2 * q * q;
  }
  // The bracket is -1 at q = 1 and -2 at q = 2, which gives the middle and then the end.
  return start - c / 2 * ((q - 1) * (q - 3) - 1);
}

double TInterpolation::StrongIn(double start, double end, double time, double duration) {
  return PowerIn(start, end, time, duration, 5);
}

double TInterpolation::StrongOut(double start, double end, double time, double duration) {
  return PowerOut(start, end, time, duration, 5);
}

double TInterpolation::StrongInOut(double start, double end, double time, double duration) {
  return PowerInOut(start, end, time, duration, 5);
}

double TInterpolation::BackIn(double start, double end, double time, double duration,
                              double overshoot) {
  const double o = Overshoot(overshoot);
  const double p = time / duration;
  // The last factor is negative while p < o / (o + 1), about 0.63 by default, so the value first
  // backs away from the end. From 0 to 100 it is about -8.77 at half time.
  return start + (end - start) * p * p * ((o + 1) * p - o);
}

double TInterpolation::BackOut(double start, double end, double time, double duration,
                               double overshoot) {
  const double o = Overshoot(overshoot);
  // r runs from -1 to 0, which mirrors BackIn: the value passes the end and then settles on it,
  // about 108.77 at half time from 0 to 100.
  const double r = time / duration - 1;
  return start + (end - start) * (r * r * ((o + 1) * r + o) + 1);
}

double TInterpolation::BackInOut(double start, double end, double time, double duration,
                                 double overshoot) {
  // The -1 has to be resolved before scaling, or Overshoot would no longer recognise it. The
  // factor applies to a caller's overshoot as well as to the default, which becomes about 2.595.
  const double o = Overshoot(overshoot) * kInOutOvershootFactor;
  const double c = end - start;
  const double q = time / (duration / 2);
  if (q < 1) {
    return start + c / 2 * (q * q * ((o + 1) * q - o));
  }
  const double r = q - 2;
  return start + c / 2 * (r * r * ((o + 1) * r + o) + 2);
}

double TInterpolation::ElasticIn(double start, double end, double time, double duration,
                                 double amplitude, double period) {
  // The formula would leave a remainder of up to a / 1024 here, so the start is returned exactly.
  if (time == 0) {
    return start;
  }
  const double p = time / duration;
  if (p == 1) {
    return end;
  }
  // Needed before ElasticShape, which derives the shift from the period. A duration of 1000 gives
  // a period of about 300 and, without a larger amplitude, a shift of about 75.
  if (period == 0) {
    period = duration * static_cast<double>(0.3f);
  }
  double a = 0;
  double shift = 0;
  ElasticShape(end - start, amplitude, period, a, shift);
  const double r = p - 1;
  // The power doubles the swing with every tenth of the duration, from a / 1024 up to a.
  return start - a * std::pow(2, 10 * r) * std::sin((r * duration - shift) * 2 * kPi / period);
}

double TInterpolation::ElasticOut(double start, double end, double time, double duration,
                                  double amplitude, double period) {
  if (time == 0) {
    return start;
  }
  const double p = time / duration;
  // Without this the curve would stop up to a / 1024 away from the end.
  if (p == 1) {
    return end;
  }
  if (period == 0) {
    period = duration * static_cast<double>(0.3f);
  }
  double a = 0;
  double shift = 0;
  ElasticShape(end - start, amplitude, period, a, shift);
  // The swing around the end halves with every tenth of the duration. At p = 0 the sine term
  // equals minus the change, so the curve sets out from start.
  return end + a * std::pow(2, -10 * p) * std::sin((p * duration - shift) * 2 * kPi / period);
}

double TInterpolation::ElasticInOut(double start, double end, double time, double duration,
                                    double amplitude, double period) {
  if (time == 0) {
    return start;
  }
  const double q = time / (duration / 2);
  if (q == 2) {
    return end;
  }
  if (period == 0) {
    period = duration * static_cast<double>(0.45f);
  }
  double a = 0;
  double shift = 0;
  ElasticShape(end - start, amplitude, period, a, shift);
  const double r = q - 1;
  // Both halves use this one wave. At r = 0, a * wave is minus the change, so each half arrives at
  // the middle value.
  const double wave = std::sin((r * duration - shift) * 2 * kPi / period);
  if (q < 1) {
    return start - 0.5 * a * std::pow(2, 10 * r) * wave;
  }
  return end + 0.5 * a * std::pow(2, -10 * r) * wave;
}

double TInterpolation::CircIn(double start, double end, double time, double duration) {
  const double p = time / duration;
  // Times beyond the duration make the root's argument negative and the result NaN, so the caller
  // has to keep time in range. At p = 0.6 the root is 0.8 and a fifth of the change is done.
  return start - (end - start) * (std::sqrt(1 - p * p) - 1);
}

double TInterpolation::CircOut(double start, double end, double time, double duration) {
  const double r = time / duration - 1;
  // Here r runs from -1 to 0, so it is a time below 0 that yields NaN.
  return start + (end - start) * std::sqrt(1 - r * r);
}

double TInterpolation::CircInOut(double start, double end, double time, double duration) {
  const double c = end - start;
  const double q = time / (duration / 2);
  if (q < 1) {
    return start - c / 2 * (std::sqrt(1 - q * q) - 1);
  }
  const double r = q - 2;
  return start + c / 2 * (std::sqrt(1 - r * r) + 1);
}

double TInterpolation::CubicIn(double start, double end, double time, double duration) {
  return PowerIn(start, end, time, duration, 3);
}

double TInterpolation::CubicOut(double start, double end, double time, double duration) {
  return PowerOut(start, end, time, duration, 3);
}

double TInterpolation::CubicInOut(double start, double end, double time, double duration) {
  return PowerInOut(start, end, time, duration, 3);
}

double TInterpolation::ExpoIn(double start, double end, double time, double duration) {
  // 2^-10 is not 0, so the formula alone would begin about 0.1% of the change away from start. At
  // the full duration the power is exactly 1 and needs no such case.
  if (time == 0) {
    return start;
  }
  return start + (end - start) * std::pow(2, 10 * (time / duration - 1));
}

double TInterpolation::ExpoOut(double start, double end, double time, double duration) {
  // The mirrored case: the formula would stop 1/1024 of the change short of the end.
  if (time == duration) {
    return end;
  }
  return start + (end - start) * (1 - std::pow(2, -10 * time / duration));
}

double TInterpolation::ExpoInOut(double start, double end, double time, double duration) {
  if (time == 0) {
    return start;
  }
  if (time == duration) {
    return end;
  }
  const double c = end - start;
  const double q = time / (duration / 2);
  // The halves approach start and end without reaching them, hence the two exact returns above; at
  // q = 1 both powers are 1 and the halves meet.
  if (q < 1) {
    return start + c / 2 * std::pow(2, 10 * (q - 1));
  }
  return start + c / 2 * (2 - std::pow(2, -10 * (q - 1)));
}

double TInterpolation::QuartIn(double start, double end, double time, double duration) {
  return PowerIn(start, end, time, duration, 4);
}

double TInterpolation::QuartOut(double start, double end, double time, double duration) {
  return PowerOut(start, end, time, duration, 4);
}

double TInterpolation::QuartInOut(double start, double end, double time, double duration) {
  return PowerInOut(start, end, time, duration, 4);
}

double TInterpolation::SineIn(double start, double end, double time, double duration) {
  // A quarter turn takes the cosine from 1 to 0; at half time about 0.293 of the change is done.
  return start + (end - start) * (1 - std::cos(time / duration * kPi / 2));
}

double TInterpolation::SineOut(double start, double end, double time, double duration) {
  return start + (end - start) * std::sin(time / duration * kPi / 2);
}

double TInterpolation::SineInOut(double start, double end, double time, double duration) {
  // A half turn takes the cosine from 1 to -1, so the bracket runs from 0 to -2 and subtracting it
  // moves towards the end.
  return start - (end - start) / 2 * (std::cos(kPi * time / duration) - 1);
}

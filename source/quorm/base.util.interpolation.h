#pragma once
// Easing curves: each function gives the value of an eased transition from `start` to `end`
// after `time` of `duration` (any unit, the same for both). Nothing clamps the time: values
// outside 0 .. duration extrapolate. In forms start slowly, Out forms end slowly, InOut forms do
// both. Back curves take an overshoot (-1 means 1.70158); elastic curves an amplitude and a
// period (0 means the curve's own choice).

class TInterpolation {
 public:
  static double Linear(double start, double end, double time, double duration);
  static double BounceOut(double start, double end, double time, double duration);
  static double BounceIn(double start, double end, double time, double duration);
  static double BounceInOut(double start, double end, double time, double duration);
  static double RegularIn(double start, double end, double time, double duration);
  static double RegularOut(double start, double end, double time, double duration);
  static double RegularInOut(double start, double end, double time, double duration);
  static double StrongIn(double start, double end, double time, double duration);
  static double StrongOut(double start, double end, double time, double duration);
  static double StrongInOut(double start, double end, double time, double duration);
  static double BackIn(double start, double end, double time, double duration, double overshoot);
  static double BackOut(double start, double end, double time, double duration, double overshoot);
  static double BackInOut(double start, double end, double time, double duration, double overshoot);
  static double ElasticIn(double start, double end, double time, double duration, double amplitude,
                          double period);
  static double ElasticOut(double start, double end, double time, double duration, double amplitude,
                           double period);
  static double ElasticInOut(double start, double end, double time, double duration,
                             double amplitude, double period);
  static double CircIn(double start, double end, double time, double duration);
  static double CircOut(double start, double end, double time, double duration);
  static double CircInOut(double start, double end, double time, double duration);
  static double CubicIn(double start, double end, double time, double duration);
  static double CubicOut(double start, double end, double time, double duration);
  static double CubicInOut(double start, double end, double time, double duration);
  static double ExpoIn(double start, double end, double time, double duration);
  static double ExpoOut(double start, double end, double time, double duration);
  static double ExpoInOut(double start, double end, double time, double duration);
  static double QuartIn(double start, double end, double time, double duration);
  static double QuartOut(double start, double end, double time, double duration);
  static double QuartInOut(double start, double end, double time, double duration);
  static double SineIn(double start, double end, double time, double duration);
  static double SineOut(double start, double end, double time, double duration);
  static double SineInOut(double start, double end, double time, double duration);
};

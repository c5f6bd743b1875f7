#pragma once
// Small numeric helpers shared by the framework and the game: clamping, interpolation, range
// tests, integer-array helpers, rounding and the two number-to-text forms used on screen.
// Static functions only; never instantiated.

#include <cstdint>
#include <string>
#include <vector>

class MathHelper {
 public:
  MathHelper() = delete;

  // min(max(value, min), max): when min exceeds max the result is max.
  static float Clamp(float value, float min, float max);
  // Exchange the two when b is below a, so that afterwards a <= b.
  static void SortValues(float& a, float& b);
  static void SortIntValues(int& a, int& b);
  // a + Clamp(t, 0, 1) * (b - a).
  static float Tween(float a, float b, float t);
  // Tween, snapped to b once it lies within 0.1 of it.
  static float SteadyTween(float a, float b, float t);
  static bool inInclusiveRange(double value, double min, double max);
  static bool inExclusiveRange(double value, double min, double max);
  static bool IsEven(int64_t n);
  static bool IsOdd(int64_t n);
  static bool InIntArray(int value, const std::vector<int>& array);
  // Removes the element at index and returns it; -1 (array untouched) for an index outside.
  static int RemoveIntArrayIndex(int index, std::vector<int>& array);
  static bool areApproximatelyEqual(float a, float b);
  // The value with a fixed count of decimals, halves rounded away from zero; trimZeros drops
  // trailing zeros and then a trailing ".". With 0 decimals the text ends in "." ("3." for 3.2).
  static std::string NumberToString(double value, int decimals, bool trimZeros);
  // The integer part with thousandsDelimiter before every third digit from the right and a "-"
  // for negative values. No fraction is written; the last two arguments are kept for callers.
  static std::string DottedValue(double value, const std::string& thousandsDelimiter,
                                 const std::string& decimalDelimiter, int decimals);
  // Halves round away from zero.
  static int RoundInt(float value);
  static int64_t RoundLong(double value);
  static double RoundNumber(double value, int decimals);
  // The platform's integer reading: "$" for hexadecimal, "%" for binary, else decimal.
  static int hex2dec(const std::string& text);
};

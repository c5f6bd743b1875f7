#include "quorm/base.util.mathhelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/platform.numeric.h"

namespace {

template <typename T>
T Sign(T value) {
  return value > 0 ? T(1) : (value < 0 ? T(-1) : T(0));
}

}  // namespace

float MathHelper::Clamp(float value, float min, float max) {
  return std::min(std::max(value, min), max);
}

void MathHelper::SortValues(float& a, float& b) {
  if (b < a) {
    std::swap(a, b);
  }
}

void MathHelper::SortIntValues(int& a, int& b) {
  if (b < a) {
    std::swap(a, b);
  }
}

float MathHelper::Tween(float a, float b, float t) {
  return a + Clamp(t, 0.0f, 1.0f) * (b - a);
}

float MathHelper::SteadyTween(float a, float b, float t) {
  const float r = Tween(a, b, t);
  return std::fabs(r - b) < 0.1f ? b : r;
}

bool MathHelper::inInclusiveRange(double value, double min, double max) {
  return min <= value && value <= max;
}

bool MathHelper::inExclusiveRange(double value, double min, double max) {
  return min < value && value < max;
}

bool MathHelper::IsEven(int64_t n) {
  return n % 2 == 0;
}

bool MathHelper::IsOdd(int64_t n) {
  return n % 2 != 0;
}

bool MathHelper::InIntArray(int value, const std::vector<int>& array) {
  return std::find(array.begin(), array.end(), value) != array.end();
}

int MathHelper::RemoveIntArrayIndex(int index, std::vector<int>& array) {
  if (index < 0 || static_cast<size_t>(index) >= array.size()) {
    return -1;
  }
  const int removed = array[static_cast<size_t>(index)];
  array.erase(array.begin() + index);
  return removed;
}

bool MathHelper::areApproximatelyEqual(float a, float b) {
  const float relative = 0.000001f * std::max(std::fabs(a), std::fabs(b));
  const float tiny = 8.0f * std::numeric_limits<float>::denorm_min();
  return std::fabs(b - a) < std::max(relative, tiny);
}

// The value is moved half a unit of the last kept decimal away from zero and then written with
// 17 significant digits; cutting that text after the wanted decimals rounds halves away from
// zero. Below 1e-4 (and from 1e17 on) "%g" switches to exponent notation, which a cut would turn
// into nonsense ("5.0000e-05" -> "5.00"), so those values are written in fixed notation with
// the same 17 significant digits instead.
std::string MathHelper::NumberToString(double value, int decimals, bool trimZeros) {
  const double factor = decimals >= 1 ? std::pow(10.0, decimals) : 10.0;
  const double r = (value * factor + 0.5 * Sign(value)) / factor;

  std::string text = FormatDouble("%#.17lg", r);
  const size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    const int exponent = static_cast<int>(ParseLong(text.substr(e + 1)));
    const int precision = std::max(0, 16 - exponent);
    text = FormatDouble(("%#." + std::to_string(precision) + "f").c_str(), r);
  }

  // The text holds the sign, the integer digits and the point before the decimals.
  // (NaN and infinity have no point: they are kept whole.)
  size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
  }
  const long long cut = static_cast<long long>(point) + 1 + decimals;
  std::string result = text.substr(0, static_cast<size_t>(std::max(0LL, cut)));

  if (trimZeros) {
    while (!result.empty() && result.back() == '0') {
      result.pop_back();
    }
    if (!result.empty() && result.back() == '.') {
      result.pop_back();
    }
  }
  return result;
}

std::string MathHelper::DottedValue(double value, const std::string& thousandsDelimiter,
                                    const std::string&, int) {
  const int64_t whole = SaturateToLong(value);
  // Unsigned so that the most negative long has an absolute value too.
  const uint64_t magnitude =
      whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
  const std::string digits = std::to_string(magnitude);

  std::string result;
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t right = digits.size() - i;
    if (i > 0 && right % 3 == 0) {
      result += thousandsDelimiter;
    }
    result += digits[i];
  }
  if (value < 0) {
    result.insert(0, "-");
  }
  return result;
}

int MathHelper::RoundInt(float value) {
  return SaturateToInt(value + 0.5f * Sign(value));
}

int64_t MathHelper::RoundLong(double value) {
  return SaturateToLong(value + 0.5 * Sign(value));
}

double MathHelper::RoundNumber(double value, int decimals) {
  if (value == 0) {
    return 0;
  }
  const int exponent = decimals & 0xFF;
  const int64_t m = SaturateToLong(std::pow(10.0, exponent));
  return static_cast<double>(RoundLong(value * static_cast<double>(m))) / static_cast<double>(m);
}

int MathHelper::hex2dec(const std::string& text) {
  return ParseInt(text);
}

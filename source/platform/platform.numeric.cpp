#include "platform/platform.numeric.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

#ifdef _WIN32
// Windows has no uselocale(): parsing takes the C locale handle, and formatting mends the
// decimal point afterwards should the process locale use another one.
_locale_t CLocale() {
  static _locale_t locale = _create_locale(LC_ALL, "C");
  return locale;
}
#else
// A C locale handle made once; uselocale() switches only the calling thread, so formatting here
// never sees a locale some other code set with setlocale().
locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}
#endif

template <class Int>
Int Saturate(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // The limits as doubles: min is exact (a power of two), max + 1 is exact too.
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hiExclusive = -lo;
  if (truncated < lo) return std::numeric_limits<Int>::min();
  if (truncated >= hiExclusive) return std::numeric_limits<Int>::max();
  return static_cast<Int>(truncated);
}

// A digit's value in bases up to 16; 16 for anything else, which ends a number in every base.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

}  // namespace

int32_t SaturateToInt(double value) {
  return Saturate<int32_t>(value);
}
int64_t SaturateToLong(double value) {
  return Saturate<int64_t>(value);
}

namespace {

// What stands before a number's digits: blanks, a sign, and "$" (hexadecimal) or "%" (binary).
// Returns the index of the first digit.
std::size_t ReadNumberPrefix(std::string_view text, bool& negative, unsigned& base) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == '%')) {
    base = text[i] == '$' ? 16 : 2;
    ++i;
  }
  return i;
}

}  // namespace

int64_t ParseLong(std::string_view text) {
  bool negative = false;
  unsigned base = 10;
  std::size_t i = ReadNumberPrefix(text, negative, base);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = DigitValue(text[i]);
    if (digit >= base) break;
    value = value * base + digit;
  }
  if (negative) value = ~value + 1;
  return static_cast<int64_t>(value);
}

int32_t ParseInt(std::string_view text) {
  return static_cast<int32_t>(ParseLong(text));
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

TWholeInt ParseWholeInt(std::string_view text, int32_t& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  unsigned base = 10;
  std::size_t i = ReadNumberPrefix(text, negative, base);
  const std::size_t firstDigit = i;
  // Magnitudes are compared as they grow, so even a thousand digits never overflow here.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  uint64_t magnitude = 0;
  bool tooLarge = false;
  for (; i < text.size(); ++i) {
    const unsigned digit = DigitValue(text[i]);
    if (digit >= base) break;
    if (!tooLarge) {
      magnitude = magnitude * base + digit;
      tooLarge = magnitude > limit;
    }
  }
  if (i == firstDigit || i != text.size()) return TWholeInt::NotANumber;
  if (tooLarge) return TWholeInt::TooLarge;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return TWholeInt::Number;
}

double ParseDouble(std::string_view text) {
  const std::string copy(text);
#ifdef _WIN32
  return _strtod_l(copy.c_str(), nullptr, CLocale());
#else
  return strtod_l(copy.c_str(), nullptr, CLocale());
#endif
}

#ifdef _WIN32
std::string FormatDouble(const char* format, double value) {
  const int n = std::snprintf(nullptr, 0, format, value);
  if (n < 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  text.resize(static_cast<std::size_t>(n));
  const char point = *std::localeconv()->decimal_point;
  if (point != '.') {
    for (char& c : text) {
      if (c == point) c = '.';
    }
  }
  return text;
}
#else
std::string FormatDouble(const char* format, double value) {
  const locale_t previous = uselocale(CLocale());
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  uselocale(previous);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buffer)
    return std::string(buffer, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  uselocale(CLocale());
  std::snprintf(big.data(), big.size(), format, value);
  uselocale(previous);
  big.resize(static_cast<std::size_t>(n));
  return big;
}
#endif

#pragma once
// Number conversions that never depend on the process locale and are never undefined.

#include <cstdint>
#include <string>
#include <string_view>

// Float to integer, truncating toward zero; NaN gives 0 and out-of-range values the nearest limit.
int32_t SaturateToInt(double value);
int64_t SaturateToLong(double value);

// The platform's integer reading: leading blanks skipped, an optional sign, then "$" and hex
// digits, "%" and binary digits, or decimal digits, up to the first character that does not fit.
// No digits give 0; overflow wraps around as 64-bit arithmetic does. Never throws.
int64_t ParseLong(std::string_view text);
// ParseLong cut to 32 bits.
int32_t ParseInt(std::string_view text);
// A text that is one integer as a whole, as stored settings must be: the platform's integer
// reading with blanks (spaces, tabs, line ends) around it and nothing else. NotANumber for any
// other text (empty, "1e3", "0x2D0", "720abc"), TooLarge when the number does not fit a signed
// 32-bit integer; `value` is set only for Number.
enum class TWholeInt { Number, NotANumber, TooLarge };
TWholeInt ParseWholeInt(std::string_view text, int32_t& value);
// strtod under the C locale; text without a number gives 0.
double ParseDouble(std::string_view text);

// One double formatted with a printf format (such as "%#.17lg") under the C locale.
std::string FormatDouble(const char* format, double value);

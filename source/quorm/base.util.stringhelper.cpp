/*
 * Works on UTF-8 text mostly by decoding it into code points, changing those and encoding the
 * result, so that widths, cuts and counts are in characters and not in bytes. printf walks the
 * format one character at a time and hands each finished conversion with its argument to Convert,
 * which formats and pads it or throws through FormatError when a flag does not fit. The three fill
 * functions share Width and Gap, the array searches go through GetArrayIndex, and escaping rests
 * on ReplaceAll. Nothing is remembered between calls, so they need no particular order.
 */
#include "quorm/base.util.stringhelper.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.mathhelper.h"

namespace {

// fill repeated and cut to exactly `length` characters; an empty fill gives nothing to repeat.
std::u32string Gap(const std::u32string& fill, size_t length) {
  std::u32string gap;
  // Without this exit an empty fill would never lengthen the gap and the loop below would not end.
  // The caller's text then stays shorter than the width asked for.
  if (fill.empty()) {
    return gap;
  }
  // Whole copies are added until there is enough, then the rest is cut: "ab" for length 5 grows to
  // "ababab" and ends as "ababa".
  while (gap.size() < length) {
    gap += fill;
  }
  gap.resize(length);
  return gap;
}

// Negative widths count as 0. Cast directly they would become huge sizes, and the fill functions
// would try to pad up to them.
size_t Width(int width) {
  return width > 0 ? static_cast<size_t>(width) : 0;
}

// Characters replaced by RemoveUmlauts and what each becomes.
struct TPlainForm {
  // A set and not a sequence: each single character in it becomes the whole of `to`.
  std::u32string_view from;
  const char* to;
};
constexpr TPlainForm kPlainForms[] = {
    {U"ü", "ue"},  {U"Ü", "Ue"},  {U"ö", "oe"},  {U"Ö", "Oe"},
    {U"ä", "ae"},  {U"Ä", "Ae"},  {U"ß", "ss"},  {U"\u201E\u201C\u201D\u00AB\u00BB", "\""},
    {U"éèê", "e"}, {U"ÉÈÊ", "E"}, {U"áàâ", "a"}, {U"ÁÀÂ", "A"},
    {U"óòô", "o"}, {U"ÓÒÔ", "O"}, {U"úùû", "u"}, {U"ÚÙÛ", "U"},
};

// Null means that the character stays as it is. Other results point to string literals and remain
// valid after the call.
const char* PlainFormOf(char32_t c) {
  for (const auto& form : kPlainForms) {
    if (form.from.find(c) != std::u32string_view::npos) {
      return form.to;
    }
  }
  return nullptr;
}

[[noreturn]] void FormatError() {
  throw std::runtime_error("StringHelper.printf(): Error parsing format string!");
}

// One conversion: its text runs from the character after "%" up to and including the
// conversion character.
std::string Convert(const std::u32string& conversion, const std::string& arg) {
  // Needs at least one character, which printf ensures by appending before it calls.
  const char32_t kind = conversion.back();
  bool leftAlign = false;
  bool zeroPad = false;
  size_t i = 0;
  // Only the first character can be a flag, so "-" and "0" exclude each other. In "05d" the zero
  // is the flag and 5 the width; in "-05d" the zero is merely a leading digit of the width.
  if (conversion[0] == U'-') {
    leftAlign = true;
    i = 1;
  } else if (conversion[0] == U'0') {
    zeroPad = true;
    i = 1;
  }

  size_t width = 0;
  int precision = 0;
  bool afterPoint = false;
  // The loop also passes over the conversion letter and other signs, which match neither branch
  // and have no effect: "5ld" reads the same as "5d".
  for (; i < conversion.size(); ++i) {
    const char32_t c = conversion[i];
    if (c == U'.') {
      afterPoint = true;
    } else if (c >= U'0' && c <= U'9') {
      const int digit = static_cast<int>(c - U'0');
      // Absurd widths stop growing rather than overflow.
      if (afterPoint) {
        precision = std::min(precision * 10 + digit, 1000000);
      } else {
        width = std::min<size_t>(width * 10 + static_cast<size_t>(digit), 1000000);
      }
    }
  }

  std::string text;
  bool padded = true;
  switch (kind) {
    case U'd':
      text = std::to_string(ParseInt(arg));
      break;
    case U'f':
      // Returns ahead of the padding below, so only the precision counts: "8.2f" passes on 2 and
      // adds no filling, and a plain "f" passes on 0.
      return MathHelper::NumberToString(ParseDouble(arg), precision, false);
    case U'c': {
      if (leftAlign || zeroPad) {
        FormatError();
      }
      int64_t code = ParseInt(arg);
      // Codes outside the Unicode range keep only their low 16 bits: -1 becomes 0xFFFF.
      if (code < 0 || code > 0x10FFFF) {
        code &= 0xFFFF;
      }
      AppendUtf8(text, static_cast<char32_t>(code));
      return text;
    }
    case U's':
    case U'S':
      if (zeroPad) {
        FormatError();
      }
      text = kind == U'S' ? UpperCase(arg) : arg;
      break;
    case U'x':
    case U'X': {
      static const char* const kLower = "0123456789abcdef";
      static const char* const kUpper = "0123456789ABCDEF";
      const char* digits = kind == U'x' ? kLower : kUpper;
      const auto value = static_cast<uint32_t>(ParseInt(arg));
      // Writes eight digits from the highest down, so 255 gives "000000ff" and a width up to 8
      // changes nothing. Negative numbers appear in two's complement, -1 as "ffffffff".
      for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xF];
      }
      break;
    }
    // Not reached as long as the cases above match the letters in IsConversion. A letter added
    // only there would end here, use up its argument and write nothing.
    default:
      padded = false;
      break;
  }
  if (!padded) {
    return text;
  }

  // Counted in characters, since a byte count would give "ü" one space too few.
  size_t length = CodePointCount(text);
  for (; length < width; ++length) {
    if (zeroPad) {
      text.insert(0, "0");
    } else if (leftAlign) {
      text += ' ';
    } else {
      text.insert(0, " ");
    }
  }
  return text;
}

bool IsConversion(char32_t c) {
  return c == U'd' || c == U'f' || c == U's' || c == U'S' || c == U'c' || c == U'x' || c == U'X';
}

}  // namespace

// Switches between outside and inside at each unescaped delimiter: with "%", the text "a %b\%c% d"
// gives "b%c" when stripped. Two delimiters in a row give an empty placeholder, and one still open
// at the end of the text is dropped.
std::vector<std::string> StringHelper::ExtractPlaceholders(const std::string& text,
                                                           const std::string& delimiter,
                                                           bool strip) {
  std::vector<std::string> result;
  if (delimiter.empty()) {
    return result;
  }
  const char32_t delim = Utf8ToCodePoints(delimiter)[0];
  std::u32string collected;
  bool open = false;
  bool escaped = false;
  for (char32_t c : Utf8ToCodePoints(text)) {
    if (!escaped && c == U'\\') {
      escaped = true;
      // Skips the reset at the end of the loop, so that the flag covers exactly the next
      // character.
      continue;
    }
    if (!escaped && c == delim) {
      if (open) {
        result.push_back(strip ? CodePointsToUtf8(collected)
                               : CodePointsToUtf8(delim + collected + delim));
        collected.clear();
      }
      open = !open;
    } else if (open) {
      collected += c;
    }
    escaped = false;
  }
  return result;
}

std::vector<std::string> StringHelper::ExtractPlaceholdersOld(const std::string& text,
                                                              const std::string& delimiter,
                                                              bool strip) {
  std::vector<std::string> result;
  if (delimiter.empty()) {
    return result;
  }
  const char32_t delim = Utf8ToCodePoints(delimiter)[0];
  std::u32string collected;
  bool collecting = false;
  for (char32_t c : Utf8ToCodePoints(text)) {
    if (c == delim) {
      // The opening delimiter stays in the collected text, and finding it there marks this one as
      // closing. For "%ab%" the second "%" meets "%ab", completes it, and stripping takes one
      // character off both ends.
      if (collecting && collected.find(delim) != std::u32string::npos) {
        collected += c;
        result.push_back(strip ? CodePointsToUtf8(collected.substr(1, collected.size() - 2))
                               : CodePointsToUtf8(collected));
        collected.clear();
        collecting = false;
      } else {
        collected += c;
        collecting = true;
      }
    } else if (collecting) {
      if (c < 128 && (IsAlphaNum(static_cast<int>(c)) || c == U':' || c == U'_')) {
        collected += c;
      } else {
        collected.clear();
      }
    }
  }
  return result;
}

std::string StringHelper::RSetChar(const std::string& text, int width, const std::string& fill) {
  const std::u32string t = Utf8ToCodePoints(text);
  const size_t w = Width(width);
  // A text that is too long loses its beginning, "abcde" in width 3 giving "cde". A short one is
  // filled in front: "7" in width 3 with "0" gives "007".
  if (t.size() >= w) {
    return CodePointsToUtf8(t.substr(t.size() - w));
  }
  return CodePointsToUtf8(Gap(Utf8ToCodePoints(fill), w - t.size()) + t);
}

std::string StringHelper::LSetChar(const std::string& text, int width, const std::string& fill) {
  const std::u32string t = Utf8ToCodePoints(text);
  const size_t w = Width(width);
  // Here the end is cut off instead: "abcde" in width 3 gives "abc".
  if (t.size() >= w) {
    return CodePointsToUtf8(t.substr(0, w));
  }
  return CodePointsToUtf8(t + Gap(Utf8ToCodePoints(fill), w - t.size()));
}

std::string StringHelper::MSetChar(const std::string& text, int width, const std::string& fill) {
  const std::u32string t = Utf8ToCodePoints(text);
  const size_t w = Width(width);
  // A longer text keeps its middle part, the extra character dropped on the right.
  if (t.size() >= w) {
    return CodePointsToUtf8(t.substr((t.size() - w) / 2, w));
  }
  const size_t gap = w - t.size();
  const std::u32string f = Utf8ToCodePoints(fill);
  // An odd gap puts its extra character on the right: "ab" in width 5 with "." has a gap of 3,
  // split into 1 and 2, and gives ".ab..". Both sides start the fill from its first character.
  return CodePointsToUtf8(Gap(f, gap / 2) + t + Gap(f, (gap + 1) / 2));
}

int64_t StringHelper::NumericFromString(const std::string& text) {
  std::string kept;
  // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all above
  // 127 and cannot pass for a digit or "-".
  for (char c : text) {
    if (c == '-' || IsDigit(static_cast<unsigned char>(c))) {
      kept += c;
    }
  }
  return ParseLong(kept);
}

std::string StringHelper::JoinIntArray(const std::string& glue, const std::vector<int>& values) {
  std::string result;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      result += glue;
    }
    result += std::to_string(values[i]);
  }
  return result;
}

bool StringHelper::RemoveArrayIndex(int index, std::vector<std::string>& array) {
  if (array.empty()) {
    return false;
  }
  if (array.size() == 1) {
    array.clear();
    return true;
  }
  if (index < 0 || static_cast<size_t>(index) >= array.size()) {
    return false;
  }
  // Later entries move down one place, so indexes found before the call no longer fit them.
  array.erase(array.begin() + index);
  return true;
}

bool StringHelper::RemoveArrayEntry(const std::string& value, std::vector<std::string>& array,
                                    bool caseSensitive) {
  const int index = GetArrayIndex(value, array, caseSensitive);
  // The test for -1 must come first: RemoveArrayIndex empties a one-entry array whatever the index
  // and would delete an entry that does not match. Of several equal entries only the first goes.
  return index >= 0 && RemoveArrayIndex(index, array);
}

bool StringHelper::InArray(const std::string& value, const std::vector<std::string>& array,
                           bool caseSensitive) {
  return GetArrayIndex(value, array, caseSensitive) >= 0;
}

int StringHelper::GetArrayIndex(const std::string& value, const std::vector<std::string>& array,
                                bool caseSensitive) {
  // Both sides are lowered for comparison only; the array keeps its spelling. The first match
  // wins, and InArray and RemoveArrayEntry rely on -1 for none.
  const std::string wanted = caseSensitive ? value : LowerCase(value);
  for (size_t i = 0; i < array.size(); ++i) {
    if ((caseSensitive ? array[i] : LowerCase(array[i])) == wanted) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool StringHelper::IsAlpha(int code) {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

bool StringHelper::IsDigit(int code) {
  return code >= 48 && code <= 57;
}

bool StringHelper::IsAlphaNum(int code) {
  return IsDigit(code) || IsAlpha(code);
}

std::string StringHelper::EscapeString(const std::string& text, const std::string& ch) {
  // Backslashes are doubled first. In the other order the ones just put before ch would be doubled
  // as well.
  return ReplaceAll(ReplaceAll(text, "\\", "\\\\"), ch, "\\" + ch);
}

std::string StringHelper::UnEscapeString(const std::string& text, const std::string& ch) {
  return ReplaceAll(ReplaceAll(text, "\\" + ch, ch), "\\\\", "\\");
}

// Each character stands for one byte of UTF-8. Every sequence yields exactly one character, cut
// to 16 bits; a four-byte lead or a sequence cut short by the end yields character 0.
std::string StringHelper::UTF8toISO8859(const std::string& text) {
  const std::u32string in = Utf8ToCodePoints(text);
  std::u32string out;
  for (size_t i = 0; i < in.size();) {
    const int64_t c = in[i];
    int64_t value = 0;
    if (c < 0x80) {
      value = c;
      i += 1;
    } else if (c < 0xE0) {
      if (i + 1 < in.size()) {
        // The characters 0xC3 and 0xBC give 3 * 64 + 60 = 252, which is "ü".
        value = (c - 0xC0) * 64 + (static_cast<int64_t>(in[i + 1]) - 0x80);
      }
      i += 2;
    } else if (c < 0xF0) {
      if (i + 2 < in.size()) {
        // The characters 0xE2, 0x82 and 0xAC give 2 * 4096 + 2 * 64 + 44 = 8364, the euro sign.
        value = (c - 0xE0) * 4096 + (static_cast<int64_t>(in[i + 1]) - 0x80) * 64 +
                (static_cast<int64_t>(in[i + 2]) - 0x80);
      }
      i += 3;
    } else {
      i += 3;
    }
    out += static_cast<char32_t>(value & 0xFFFF);
  }
  return CodePointsToUtf8(out);
}

std::string StringHelper::RemoveNonAlphaNum(const std::string& text) {
  std::string result;
  // Multi-byte characters vanish whole, as none of their bytes is in the ASCII ranges: "größe1"
  // becomes "gre1".
  for (char c : text) {
    if (IsAlphaNum(static_cast<unsigned char>(c))) {
      result += c;
    }
  }
  return result;
}

// Every replacement yields plain ASCII and no replaced character is ASCII, so one pass gives
// the same result as applying the replacements one after another.
std::string StringHelper::RemoveUmlauts(const std::string& text) {
  std::string result;
  for (char32_t c : Utf8ToCodePoints(text)) {
    if (const char* plain = PlainFormOf(c)) {
      result += plain;
    } else {
      AppendUtf8(result, c);
    }
  }
  return result;
}

// A character-at-a-time state machine: outside a conversion characters are copied; "%" opens a
// conversion whose text runs up to the conversion character. A "\" always copies the next
// character straight to the output, even in the middle of a conversion.
std::string StringHelper::printf(const std::string& format, const std::vector<std::string>& args) {
  // For example "%s: %03d" with "hp" and "7" gives "hp: 007". Arguments left over at the end are
  // ignored.
  std::string out;
  size_t nextArg = 0;
  bool escaped = false;
  bool inConversion = false;
  std::u32string conversion;
  for (char32_t c : Utf8ToCodePoints(format)) {
    if (escaped) {
      AppendUtf8(out, c);
      escaped = false;
    } else if (c == U'\\') {
      escaped = true;
    } else if (!inConversion) {
      if (c == U'%') {
        inConversion = true;
        conversion.clear();
      } else {
        AppendUtf8(out, c);
      }
    } else if (conversion.empty() && c == U'%') {
      // Only a "%" directly after the opening one gets here, ahead of the argument check, so "%%"
      // needs no argument.
      out += '%';
      inConversion = false;
    } else {
      // Checked at the first character of the conversion, while nextArg moves on only at its
      // letter. That keeps the access to args below in range.
      if (conversion.empty() && nextArg >= args.size()) {
        throw std::runtime_error(
            "StringHelper.printf(): not enough arguments given to format the given string.");
      }
      conversion += c;
      if (IsConversion(c)) {
        out += Convert(conversion, args[nextArg++]);
        inConversion = false;
      }
    }
  }
  // A conversion cut off by the end of the format uses its argument but writes nothing.
  return out;
}

std::string StringHelper::IntArrayToString(const std::vector<int>& values,
                                           const std::string& glue) {
  std::string result;
  for (int v : values) {
    result += std::to_string(v) + glue;
  }
  // The loop leaves one glue too many at the end. With no values there is none to cut, and the
  // subtraction would wrap below zero.
  if (!values.empty()) {
    result.resize(result.size() - glue.size());
  }
  return result;
}

std::vector<int> StringHelper::StringToIntArray(const std::string& text, const std::string& glue) {
  std::vector<int> result;
  if (text.empty()) {
    return result;
  }
  // An empty glue would be found at every position without moving on, so the whole text is read as
  // one number.
  if (glue.empty()) {
    return {ParseInt(text)};
  }
  size_t start = 0;
  // Empty pieces are parsed too, so there is one more value than there are glues: "1,,2" gives
  // three and a trailing glue adds a last one.
  for (size_t pos; (pos = text.find(glue, start)) != std::string::npos; start = pos + glue.size()) {
    result.push_back(ParseInt(std::string_view(text).substr(start, pos - start)));
  }
  result.push_back(ParseInt(std::string_view(text).substr(start)));
  return result;
}

std::string StringHelper::UCFirst(const std::string& text, int count, bool skipDigits) {
  std::u32string t = Utf8ToCodePoints(text);
  const size_t end = std::min(Width(count), t.size());
  // The range is counted from the start of the text and not from the letter found: "-abc" with
  // count 2 becomes "-Abc". Without a match inside the range the text is returned unchanged.
  for (size_t i = 0; i < end; ++i) {
    const char32_t c = t[i];
    if ((c >= U'a' && c <= U'z') || (!skipDigits && c >= U'0' && c <= U'9')) {
      for (size_t j = i; j < end; ++j) {
        t[j] = UpperCaseUnit(t[j]);
      }
      return CodePointsToUtf8(t);
    }
  }
  return text;
}

std::string StringHelper::UCFirstSimple(const std::string& text, int count) {
  std::u32string t = Utf8ToCodePoints(text);
  const size_t end = std::min(Width(count), t.size());
  for (size_t i = 0; i < end; ++i) {
    t[i] = UpperCaseUnit(t[i]);
  }
  return CodePointsToUtf8(t);
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) {
    return text;
  }
  std::string result;
  size_t start = 0;
  // The search runs on the untouched source and resumes behind each match, so a `to` that contains
  // `from` cannot loop: "aaa" with "aa" to "b" gives "ba".
  for (size_t pos; (pos = text.find(from, start)) != std::string::npos; start = pos + from.size()) {
    result.append(text, start, pos - start);
    result += to;
  }
  result.append(text, start, std::string::npos);
  return result;
}

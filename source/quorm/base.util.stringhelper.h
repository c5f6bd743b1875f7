#pragma once
// Text helpers shared by the framework and the game: a small printf-style formatter over string
// arguments, placeholder extraction, filling to a width, character classes, escaping, plain-letter
// replacement of umlauts and accents, capitalisation and helpers for string and integer arrays.
// Static functions only; never instantiated. A character is one code point of the UTF-8 text.

#include <cstdint>
#include <string>
#include <vector>

class StringHelper {
 public:
  StringHelper() = delete;

  // The texts between pairs of the delimiter's first character; "\" escapes the next character.
  // With strip false each placeholder keeps its two delimiters.
  static std::vector<std::string> ExtractPlaceholders(const std::string& text,
                                                      const std::string& delimiter, bool strip);
  // The older rule: placeholders hold only letters, digits, ":" and "_".
  static std::vector<std::string> ExtractPlaceholdersOld(const std::string& text,
                                                         const std::string& delimiter, bool strip);
  // The text right-aligned / left-aligned / centred in width characters, the gap filled with
  // fill repeated and cut to length. Longer texts are cut to width.
  static std::string RSetChar(const std::string& text, int width, const std::string& fill);
  static std::string LSetChar(const std::string& text, int width, const std::string& fill);
  static std::string MSetChar(const std::string& text, int width, const std::string& fill);
  // Reads the text's "-" signs and digits, ignoring all other characters ("a1-2b3" gives 1).
  static int64_t NumericFromString(const std::string& text);
  static std::string JoinIntArray(const std::string& glue, const std::vector<int>& values);
  // False for an empty array (or an index outside it); a one-element array always empties.
  static bool RemoveArrayIndex(int index, std::vector<std::string>& array);
  static bool RemoveArrayEntry(const std::string& value, std::vector<std::string>& array,
                               bool caseSensitive);
  static bool InArray(const std::string& value, const std::vector<std::string>& array,
                      bool caseSensitive);
  static int GetArrayIndex(const std::string& value, const std::vector<std::string>& array,
                           bool caseSensitive);
  // ASCII only.
  static bool IsAlpha(int code);
  static bool IsDigit(int code);
  static bool IsAlphaNum(int code);
  // Doubles every "\", then puts "\" before every ch; UnEscapeString reverses it.
  static std::string EscapeString(const std::string& text, const std::string& ch);
  static std::string UnEscapeString(const std::string& text, const std::string& ch);
  // Decodes a text whose characters are the bytes of UTF-8 (one character per byte).
  static std::string UTF8toISO8859(const std::string& text);
  static std::string RemoveNonAlphaNum(const std::string& text);
  // German umlauts and accented vowels become plain letters, typographic quotes plain '"'.
  static std::string RemoveUmlauts(const std::string& text);
  // Conversions %d %f %s %S %c %x %X with "-" or "0" flag, width and precision, each taking the
  // next argument; "%%" writes "%", "\" makes the next character literal. Throws
  // std::runtime_error when arguments run out or a flag does not fit its conversion.
  static std::string printf(const std::string& format, const std::vector<std::string>& args);
  static std::string IntArrayToString(const std::vector<int>& values, const std::string& glue);
  static std::vector<int> StringToIntArray(const std::string& text, const std::string& glue);
  // Upper-cases the first `count` characters from the first lower-case ASCII letter (or digit,
  // unless skipDigits) among them on.
  static std::string UCFirst(const std::string& text, int count, bool skipDigits);
  static std::string UCFirstSimple(const std::string& text, int count);
};

// Every occurrence of `from` replaced by `to`, left to right without overlaps; inserted text is
// not searched again. An empty `from` changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

/*
 * Pins down the exact results of the text helpers: printf-style formatting, placeholder search,
 * padding, number and list conversion, escaping, UTF-8 decoding and capitalisation. The helpers
 * are called as static functions, and the tests share no state. Where characters outside ASCII
 * occur, the expected values show whether widths and positions count characters or bytes. Several
 * cases record behaviour that differs from the C library's printf, so the tables matter more than
 * knowledge of the standard function.
 */
#include "quorm/base.util.stringhelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/platform.unicode.h"

using Strings = std::vector<std::string>;

// Arguments are passed as texts and read according to the conversion letter, so "12abc" under %d
// yields 12.
struct FormatCase {
  const char* format;
  Strings args;
  const char* expected;
};

TEST(StringHelper, PrintfFormats) {
  // Zero filling goes in front of the sign, so "%04d" with -5 gives "00-5" where C would give
  // "-005". Hexadecimal output has eight digits without a width: 255 becomes 000000FF and -1
  // becomes ffffffff.
  const FormatCase cases[] = {
      {"%d of %5s|%-5s|", {"3", "ab", "cd"}, "3 of    ab|cd   |"},
      {R"(100%% \%d)", {}, "100% %d"},
      {"%05d", {"42"}, "00042"},
      {"%04d", {"-5"}, "00-5"},
      {"%-4d|", {"7"}, "7   |"},
      {"%d", {"12abc"}, "12"},
      {"%.2f", {"3.14159"}, "3.14"},
      {"%f", {"3.2"}, "3."},
      {"%08.1f", {"-2.26"}, "-2.3"},  // width and flags do not apply to "f"
      {"%X", {"255"}, "000000FF"},
      {"%x", {"-1"}, "ffffffff"},
      {"%4S", {"äb"}, "  ÄB"},  // width counts characters
      {"%c%c", {"72", "228"}, "Hä"},
      {"%5.3s|", {"abcdef"}, "abcdef|"},  // no cutting to the precision
      {R"(%\%d)", {"9"}, "%9"},           // an escape inside a conversion goes to the output
      {"a%5", {"x"}, "a"},                // unfinished conversion: argument used, nothing written
      {"%% %q%d", {"1", "2"}, "% 1"},     // "q%d" is one conversion
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringHelper::printf(c.format, c.args), c.expected) << c.format;
  }
}

TEST(StringHelper, PrintfErrors) {
  const std::string notEnough =
      "StringHelper.printf(): not enough arguments given to format the given string.";
  // The flags are tied to the conversion: "-" and "0" are refused before "c", and "0" is refused
  // before "s", although "%-5s" and "%05d" are accepted above.
  const std::string badFlag = "StringHelper.printf(): Error parsing format string!";
  // One argument is given each time.
  const std::pair<const char*, std::string> cases[] = {{"%d %d", notEnough},
                                                       {"%s %x %%", notEnough},
                                                       {"%-c", badFlag},
                                                       {"%0c", badFlag},
                                                       {"%05s", badFlag}};
  for (const auto& [format, message] : cases) {
    try {
      StringHelper::printf(format, {"1"});
      // Without this line a format that is wrongly accepted would pass unnoticed, since the check
      // of the message runs only in the handler.
      ADD_FAILURE() << format << " did not throw";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), message) << format;
    }
  }
}

TEST(StringHelper, ExtractPlaceholders) {
  const std::string text = "Hello %name%, %count% new";
  // The last argument decides whether the enclosing signs are cut off (true) or kept (false).
  EXPECT_EQ(StringHelper::ExtractPlaceholders(text, "%", true), (Strings{"name", "count"}));
  EXPECT_EQ(StringHelper::ExtractPlaceholders(text, "%", false), (Strings{"%name%", "%count%"}));
  // The escaped sign at the start opens nothing. The one after "a" opens a placeholder, the
  // escaped one inside it stays as plain "%", and the next closes it, giving "b%c". The final sign
  // has no partner, so "d" is not reported.
  EXPECT_EQ(StringHelper::ExtractPlaceholders(R"(\%a%b\%c%d%)", "%x", true), (Strings{"b%c"}));
  EXPECT_TRUE(StringHelper::ExtractPlaceholders("%open", "%", true).empty());

  EXPECT_EQ(StringHelper::ExtractPlaceholdersOld(text, "%", true), (Strings{"name", "count"}));
  EXPECT_EQ(StringHelper::ExtractPlaceholdersOld("%a_1:x%", "%", false), (Strings{"%a_1:x%"}));
  // A blank empties the collection, so "%a b%c%" finds "b%c%" only.
  EXPECT_EQ(StringHelper::ExtractPlaceholdersOld("%a b%c%", "%", false), (Strings{"b%c%"}));
  // Cutting off the signs removes the first and last character whatever they are: "b%c%" loses its
  // "b" and becomes "%c".
  EXPECT_EQ(StringHelper::ExtractPlaceholdersOld("%a b%c%", "%", true), (Strings{"%c"}));
}

TEST(StringHelper, FillingToAWidth) {
  // A text longer than the width is cut: RSetChar keeps its end, LSetChar its beginning.
  EXPECT_EQ(StringHelper::RSetChar("abcdef", 3, " "), "def");
  EXPECT_EQ(StringHelper::LSetChar("abcdef", 3, " "), "abc");
  // The filler is repeated and then cut to the gap: three missing characters take "xyx".
  EXPECT_EQ(StringHelper::LSetChar("ab", 5, "xy"), "abxyx");
  EXPECT_EQ(StringHelper::RSetChar("ab", 5, "xy"), "xyxab");
  EXPECT_EQ(StringHelper::RSetChar("abc", 3, "-"), "abc");
  // An odd gap puts the extra filler on the right: of three blanks, one goes before the text and
  // two after it.
  EXPECT_EQ(StringHelper::MSetChar("ab", 5, " "), " ab  ");
  EXPECT_EQ(StringHelper::MSetChar("ab", 6, "*"), "**ab**");
  // Width is in characters. "äö" takes four bytes in UTF-8, so counting bytes would add no filler
  // here.
  EXPECT_EQ(StringHelper::RSetChar("äö", 4, "ü"), "üüäö");
  EXPECT_EQ(StringHelper::RSetChar("ab", 5, ""), "ab");  // nothing to fill with
}

TEST(StringHelper, NumbersAndIntArrays) {
  // A minus after the first digit ends the number, so this stops at 1. Letters between digits are
  // skipped, which is why the next case joins 12 and 3 to -123.
  EXPECT_EQ(StringHelper::NumericFromString("a1-2b3"), 1);
  EXPECT_EQ(StringHelper::NumericFromString("x-12y3"), -123);
  EXPECT_EQ(StringHelper::NumericFromString("none"), 0);
  EXPECT_EQ(StringHelper::JoinIntArray(", ", {1, -2, 3}), "1, -2, 3");
  EXPECT_EQ(StringHelper::IntArrayToString({1, 2, 3}, ","), "1,2,3");
  EXPECT_EQ(StringHelper::IntArrayToString({1, 2}, ""), "12");
  // An empty text gives an empty list, not a list holding one 0.
  EXPECT_EQ(StringHelper::StringToIntArray("", ","), std::vector<int>{});
  // Empty and non-numeric fields become 0 and keep their place, so later values do not move to
  // another index.
  EXPECT_EQ(StringHelper::StringToIntArray("4,,-5,x", ","), (std::vector<int>{4, 0, -5, 0}));
}

TEST(StringHelper, StringArrays) {
  Strings list{"Alpha", "beta", "Gamma"};
  // The last argument asks for case-sensitive comparison; -1 means not found.
  EXPECT_EQ(StringHelper::GetArrayIndex("gamma", list, true), -1);
  EXPECT_EQ(StringHelper::GetArrayIndex("gamma", list, false), 2);
  EXPECT_TRUE(StringHelper::InArray("ALPHA", list, false));
  EXPECT_FALSE(StringHelper::RemoveArrayEntry("BETA", list, true));
  EXPECT_TRUE(StringHelper::RemoveArrayEntry("BETA", list, false));
  EXPECT_EQ(list, (Strings{"Alpha", "Gamma"}));
  EXPECT_TRUE(StringHelper::RemoveArrayIndex(0, list));
  EXPECT_EQ(list, (Strings{"Gamma"}));
  EXPECT_TRUE(StringHelper::RemoveArrayIndex(7, list));  // one element: removed whatever the index
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(StringHelper::RemoveArrayIndex(0, list));
}

TEST(StringHelper, CharacterClassesAndEscaping) {
  EXPECT_TRUE(StringHelper::IsAlpha('z'));
  // '[' directly follows 'Z' in ASCII, which catches a range check that runs one too far.
  EXPECT_FALSE(StringHelper::IsAlpha('['));
  EXPECT_TRUE(StringHelper::IsAlphaNum('0'));
  EXPECT_FALSE(StringHelper::IsDigit(0xE4));
  // Only ASCII letters and digits stay; "ä" and the underscore are dropped as well.
  EXPECT_EQ(StringHelper::RemoveNonAlphaNum("a-1 ä_B!"), "a1B");

  const std::string text = R"(a,b\c\,d)";
  const std::string escaped = StringHelper::EscapeString(text, ",");
  // The backslash is escaped along with the comma, so the way back is unambiguous: the original
  // backslash and comma become two backslashes followed by an escaped comma.
  EXPECT_EQ(escaped, R"(a\,b\\c\\\,d)");
  EXPECT_EQ(StringHelper::UnEscapeString(escaped, ","), text);
}

TEST(StringHelper, Utf8BytesDecoded) {
  // "Größe €" as UTF-8 bytes, each byte held as one character.
  const std::u32string bytes = {'G', 'r', 0xC3, 0xB6, 0xC3, 0x9F, 'e', ' ', 0xE2, 0x82, 0xAC};
  // The two characters 0xC3 and 0xB6 join to 0xF6: the low five bits of the first, shifted by six,
  // give 0xC0, and the low six bits of the second add 0x36.
  EXPECT_EQ(StringHelper::UTF8toISO8859(CodePointsToUtf8(bytes)), "Größe €");
  // A four-byte lead swallows three characters; a cut-short sequence gives character 0 too.
  const std::u32string odd = {0xF0, 0x9F, 0x98, 'a', 0xC3};
  // The length is given because the expected text contains zero characters, at which a plain
  // literal would end.
  EXPECT_EQ(StringHelper::UTF8toISO8859(CodePointsToUtf8(odd)), std::string("\0a\0", 3));
}

TEST(StringHelper, RemoveUmlauts) {
  EXPECT_EQ(StringHelper::RemoveUmlauts("Größe"), "Groesse");
  EXPECT_EQ(StringHelper::RemoveUmlauts("Übel Äpfel Öl"), "Uebel Aepfel Oel");
  EXPECT_EQ(StringHelper::RemoveUmlauts("„Wort“ «x» ”y”"), "\"Wort\" \"x\" \"y\"");
  // Accented vowels lose their accent, while a letter without a replacement, such as "ñ", passes
  // through unchanged.
  EXPECT_EQ(StringHelper::RemoveUmlauts("éèê ÉÈÊ áàâ ÁÀÂ óòô ÓÒÔ úùû ÚÙÛ ñ"),
            "eee EEE aaa AAA ooo OOO uuu UUU ñ");
}

TEST(StringHelper, Capitalisation) {
  EXPECT_EQ(StringHelper::UCFirst("hello", 1, true), "Hello");
  EXPECT_EQ(StringHelper::UCFirst("ABc", 1, true), "ABc");
  EXPECT_EQ(StringHelper::UCFirst("", 1, true), "");
  EXPECT_EQ(StringHelper::UCFirst("1abc", 1, true), "1abc");
  // The number is the last position reached, not an amount of letters: 3 covers "1", "a" and "b",
  // so two letters change.
  EXPECT_EQ(StringHelper::UCFirst("1abc", 3, true), "1ABc");  // from the first letter to count
  EXPECT_EQ(StringHelper::UCFirst("1abc", 2, false), "1Abc");
  EXPECT_EQ(StringHelper::UCFirstSimple("äbc", 2), "ÄBc");
  // A count beyond the end of the text is harmless; the whole text is capitalised.
  EXPECT_EQ(StringHelper::UCFirstSimple("ab", 5), "AB");
}

#pragma once
// Text as code points, and the one case mapping of the whole system.
//
// Text is UTF-8 in std::string. Where the system counts characters it counts code points; every
// character the system uses lies in the Basic Multilingual Plane, so that equals counting UTF-16
// code units. Case-insensitive names everywhere compare through FoldCase / LowerCase.

#include <cstddef>
#include <string>
#include <string_view>

// Simple lower-case mapping of Unicode 5.1 for one code point: A..Z, then a table of 957 pairs
// from U+00C0 on; everything else is returned unchanged.
char32_t FoldCase(char32_t unit);
// The matching simple upper-case mapping (a..z, then its own table from U+00C0 on).
char32_t UpperCaseUnit(char32_t unit);

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
// True when both texts fold to the same code points.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Number of entries of the lower-case table (for tests of its make-up).
std::size_t FoldTableSize();

// UTF-8 <-> code points. Malformed bytes decode as one code point each (Latin-1 reading), so no
// input is ever lost or rejected.
std::u32string Utf8ToCodePoints(std::string_view text);
// The code point starting at byte `pos` (which must be inside the text), read as Utf8ToCodePoints
// reads it; `pos` moves past it. Lets comparisons walk a text without copying it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
std::string CodePointsToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);
std::size_t CodePointCount(std::string_view text);
// The code points [start, start + count) of a UTF-8 text; indices are clamped to the text.
std::string Utf8Substr(std::string_view text, std::size_t start,
                       std::size_t count = std::string::npos);

// Text of another encoding as UTF-8, for readers that take files in more than one. UTF-16 of the
// given byte order: a lone surrogate becomes U+FFFD and a trailing odd byte is dropped. Latin-1:
// each byte is the code point of its value.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
std::string Latin1ToUtf8(std::string_view bytes);

// The encoding a byte order mark at the start of a file names, and the mark's length in bytes.
// Every reader of text files tells its encoding by this one reading, so that no two readers
// differ on what a file is: a UTF-32 mark is UTF-32, never UTF-16 (whose mark begins it).
enum class TMarkedEncoding { NoMark, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
struct TByteOrderMark {
  TMarkedEncoding encoding = TMarkedEncoding::NoMark;
  std::size_t length = 0;
};
TByteOrderMark ReadByteOrderMark(std::string_view bytes);

/*
 * Converts text between UTF-8, code points, UTF-16 and Latin-1, and maps case one code point at a
 * time. SequenceLength decides how many bytes form a character; DecodeUtf8 and CodePointCount both
 * step by it, so they agree on where characters begin. The other UTF-8 readers go through
 * DecodeUtf8, and what leaves as re-encoded text goes through AppendUtf8. Case mapping takes a
 * short path for pure ASCII and otherwise decodes, maps through sorted tables and encodes again.
 * Nothing here keeps state between calls.
 */
#include "platform/platform.unicode.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

#include "platform/platform.unicode.table.inc"

// Binary search over pairs of {from, to}, so the table must be sorted ascending by its first
// column. A unit without an entry maps to itself.
char32_t LookUp(const char16_t (&table)[][2], std::size_t size, char32_t unit) {
  const auto* begin = table;
  const auto* end = table + size;
  const auto* it = std::lower_bound(
      begin, end, unit, [](const char16_t(&pair)[2], char32_t u) { return pair[0] < u; });
  if (it != end && (*it)[0] == unit) return (*it)[1];
  return unit;
}

// Length of the UTF-8 sequence starting with `lead` that is well formed at `text[i]`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t len = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads above 0xF4 would pass
  // U+10FFFF; these and stray continuation bytes give 0.
  if (lead >= 0xC2 && lead <= 0xDF)
    len = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    len = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    len = 4;
  else
    return 0;
  // A sequence cut off by the end of the text counts as malformed, which also keeps the loop below
  // inside the text.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return len;
}

bool IsAscii(std::string_view text) {
  // Without the cast, bytes from 0x80 on would be negative where char is signed and would pass as
  // ASCII.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Registry names and keys are looked up case-blind many times a frame and are nearly always plain
// ASCII, whose case needs no code points and no table.
std::string ShiftAsciiCase(std::string_view text, char first, char last, int shift) {
  std::string out(text);
  for (char& c : out) {
    if (c >= first && c <= last) c = static_cast<char>(c + shift);
  }
  return out;
}

}  // namespace

char32_t FoldCase(char32_t unit) {
  if (unit >= U'A' && unit <= U'Z') return unit + 32;
  // The tables hold 16-bit units from U+00C0 on, so nothing outside that range needs a search.
  if (unit < 0xC0 || unit > 0xFFFF) return unit;
  return LookUp(kLowerPairs, std::size(kLowerPairs), unit);
}

char32_t UpperCaseUnit(char32_t unit) {
  if (unit >= U'a' && unit <= U'z') return unit - 32;
  if (unit < 0xC0 || unit > 0xFFFF) return unit;
  return LookUp(kUpperPairs, std::size(kUpperPairs), unit);
}

std::size_t FoldTableSize() {
  return std::size(kLowerPairs);
}

std::string LowerCase(std::string_view text) {
  if (IsAscii(text)) return ShiftAsciiCase(text, 'A', 'Z', 'a' - 'A');
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : Utf8ToCodePoints(text)) AppendUtf8(out, FoldCase(cp));
  return out;
}

std::string UpperCase(std::string_view text) {
  if (IsAscii(text)) return ShiftAsciiCase(text, 'a', 'z', 'A' - 'a');
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : Utf8ToCodePoints(text)) AppendUtf8(out, UpperCaseUnit(cp));
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  const std::u32string ua = Utf8ToCodePoints(a);
  const std::u32string ub = Utf8ToCodePoints(b);
  // Code points are compared, not bytes, as the two cases of a letter may differ in UTF-8 length.
  if (ua.size() != ub.size()) return false;
  for (std::size_t i = 0; i < ua.size(); ++i) {
    if (FoldCase(ua[i]) != FoldCase(ub[i])) return false;
  }
  return true;
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // DecodeUtf8 moves i by at least one byte, malformed input included, so the loop ends.
  for (std::size_t i = 0; i < text.size();) out.push_back(DecodeUtf8(text, i));
  return out;
}

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const std::size_t i = pos;
  const std::size_t len = SequenceLength(text, i);
  const auto b = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]));
  };
  // The start stays in i, since pos moves on before the bytes are read. A malformed lead is passed
  // alone, and the bytes after it are tried afresh.
  pos += len == 0 ? 1 : len;
  switch (len) {
    case 2:
      return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    case 3:
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
      return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    case 4:
      return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) |
             (b(3) & 0x3Fu);
    default:
      return b(0);  // ASCII, or a stray byte read as Latin-1
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Beyond U+10FFFF the replacement character is written; it takes the three-byte branch, so the
    // recursion goes one level deep.
    AppendUtf8(out, 0xFFFD);
  }
}

std::string CodePointsToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t len = SequenceLength(text, i);
    // Must step exactly as DecodeUtf8 does, or the count would differ from the length of
    // Utf8ToCodePoints.
    i += len == 0 ? 1 : len;
  }
  return count;
}

std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count) {
  const std::u32string cps = Utf8ToCodePoints(text);
  // substr throws when start lies past the end; an overlong count it cuts by itself. Malformed
  // bytes come back re-encoded: a lone E9 returns as C3 A9.
  if (start >= cps.size()) return {};
  return CodePointsToUtf8(std::u32string_view(cps).substr(start, count));
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  // A byte order mark is not skipped here: left in the input, it comes out as U+FEFF.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. Only a complete pair consumes the
        // second unit; otherwise that unit is read on its own next.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A lone surrogate has no UTF-8 form.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 on positive; each of them becomes two bytes of UTF-8.
    AppendUtf8(out, static_cast<unsigned char>(c));
  }
  return out;
}

TByteOrderMark ReadByteOrderMark(std::string_view bytes) {
  // UTF-32's marks first: the little-endian one starts with UTF-16's.
  static constexpr std::pair<std::string_view, TMarkedEncoding> kMarks[] = {
      {std::string_view("\xEF\xBB\xBF", 3), TMarkedEncoding::Utf8},
      {std::string_view("\x00\x00\xFE\xFF", 4), TMarkedEncoding::Utf32BE},
      {std::string_view("\xFF\xFE\x00\x00", 4), TMarkedEncoding::Utf32LE},
      {std::string_view("\xFF\xFE", 2), TMarkedEncoding::Utf16LE},
      {std::string_view("\xFE\xFF", 2), TMarkedEncoding::Utf16BE},
  };
  for (const auto& [mark, encoding] : kMarks) {
    if (bytes.starts_with(mark)) {
      return {encoding, mark.size()};
    }
  }
  // No mark gives length 0, so a caller can skip length bytes in either case.
  return {};
}

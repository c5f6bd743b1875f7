#include "platform/platform.unicode.h"

#include <gtest/gtest.h>

TEST(Unicode, FoldTableIsTheUnicode51Mapping) {
  EXPECT_EQ(FoldTableSize(), 957u);
  struct Case {
    char32_t from, to;
  } cases[] = {
      {U'A', U'a'},     {U'Z', U'z'},     {U'@', U'@'},     {U'[', U'['},     {0x00B5, 0x00B5},
      {0x00C4, 0x00E4}, {0x00D7, 0x00D7}, {0x0130, U'i'},   {0x212A, U'k'},   {0x03A3, 0x03C3},
      {0x03C2, 0x03C2}, {0x0524, 0x0524}, {0x13A0, 0x13A0}, {0xFF21, 0xFF41}, {0x1F600, 0x1F600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldCase(c.from), c.to) << std::hex << static_cast<uint32_t>(c.from);
  }
}

TEST(Unicode, LowerAndUpperCaseWholeTexts) {
  EXPECT_EQ(LowerCase("ÄRGER über App.OnUpdate"), "ärger über app.onupdate");
  EXPECT_EQ(UpperCase("tapp.run größe"), "TAPP.RUN GRÖßE");
  EXPECT_TRUE(EqualsIgnoreCase("App.onUpdate", "APP.ONUPDATE"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
  EXPECT_FALSE(EqualsIgnoreCase("\u03C2", "\u03A3"));
}

TEST(Unicode, PlainAsciiAndOneStrayByteChangeCaseAlike) {
  // The letters' neighbours in ASCII stay as they are.
  EXPECT_EQ(UpperCase("@AZ[`az{ gfx_hud_1"), "@AZ[`AZ{ GFX_HUD_1");
  EXPECT_EQ(LowerCase("@AZ[`az{ GFX_HUD_1"), "@az[`az{ gfx_hud_1");
  // A byte past ASCII, alone or last, is a Latin-1 character and comes back as UTF-8.
  EXPECT_EQ(UpperCase("a\xE4z"), "A\u00C4Z");
  EXPECT_EQ(LowerCase("A\xC4"), "a\u00E4");
  EXPECT_EQ(UpperCase("\x80"), "\u0080");
  EXPECT_EQ(UpperCase(""), "");
}

TEST(Unicode, Utf8CodePoints) {
  const std::string text = "aä€😀";
  EXPECT_EQ(CodePointCount(text), 4u);
  EXPECT_EQ(Utf8ToCodePoints(text), (std::u32string{U'a', 0xE4, 0x20AC, 0x1F600}));
  EXPECT_EQ(CodePointsToUtf8(Utf8ToCodePoints(text)), text);
  EXPECT_EQ(Utf8Substr(text, 1, 2), "ä€");
  EXPECT_EQ(Utf8Substr(text, 9), "");
  // A stray byte is kept as one Latin-1 character rather than dropped.
  EXPECT_EQ(Utf8ToCodePoints("a\xE4z"), (std::u32string{U'a', 0xE4, U'z'}));
}

// UTF-32's little-endian mark begins with UTF-16's: it must still be told apart. Text too short
// for a mark, or one byte short of it, has none.
TEST(Unicode, ByteOrderMarks) {
  struct TCase {
    std::string bytes;
    TMarkedEncoding encoding;
    std::size_t length;
  };
  const TCase cases[] = {
      {"", TMarkedEncoding::NoMark, 0},
      {"<?xml", TMarkedEncoding::NoMark, 0},
      {"\xEF\xBB", TMarkedEncoding::NoMark, 0},
      {"\xEF\xBB\xBFk=v", TMarkedEncoding::Utf8, 3},
      {std::string("\xFF\xFEk\0", 4), TMarkedEncoding::Utf16LE, 2},
      {std::string("\xFF\xFE\0", 3), TMarkedEncoding::Utf16LE, 2},
      {std::string("\xFE\xFF\0k", 4), TMarkedEncoding::Utf16BE, 2},
      {std::string("\xFF\xFE\0\0k\0\0\0", 8), TMarkedEncoding::Utf32LE, 4},
      {std::string("\0\0\xFE\xFF\0\0\0k", 8), TMarkedEncoding::Utf32BE, 4},
      {std::string("\0\0\xFE", 3), TMarkedEncoding::NoMark, 0},
  };
  for (const auto& c : cases) {
    const TByteOrderMark mark = ReadByteOrderMark(c.bytes);
    EXPECT_EQ(mark.encoding, c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(mark.length, c.length) << testing::PrintToString(c.bytes);
  }
}

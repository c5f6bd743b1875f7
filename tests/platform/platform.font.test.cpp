#include "platform/platform.font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/platform.filebudget.h"
#include "support/test.support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core not installed";
  }
};

TEST_F(Fonts, GlyphIndicesAndRenderedGlyphs) {
  auto font = TTrueTypeFont::Load(kFont, 24, SMOOTHFONT);
  ASSERT_TRUE(font);
  EXPECT_GT(font->CountGlyphs(), 1000);
  EXPECT_GE(font->CharToGlyph('A'), 0);
  EXPECT_GE(font->CharToGlyph(0x20AC), 0);  // the euro sign
  EXPECT_LT(font->CharToGlyph(0xE000), 0);  // a private-use character the font lacks
  EXPECT_LT(font->CharToGlyph(-5), 0);

  TRenderedGlyph capital, small, space;
  ASSERT_TRUE(font->RenderGlyph(font->CharToGlyph('A'), capital));
  ASSERT_TRUE(font->RenderGlyph(font->CharToGlyph('a'), small));
  ASSERT_TRUE(font->RenderGlyph(font->CharToGlyph(' '), space));
  EXPECT_FALSE(font->RenderGlyph(font->CountGlyphs(), space));
  ASSERT_TRUE(capital.pixmap);
  EXPECT_EQ(capital.pixmap->Width(), capital.width);
  EXPECT_GT(capital.height, 10);
  EXPECT_GT(capital.advance, 10);
  // Offsets count from the top of the line box: a small letter starts lower than a capital.
  EXPECT_GT(small.y, capital.y);
  EXPECT_GE(capital.y, 0);
  // White ink, coverage in alpha, smoothed edges.
  bool partial = false, full = false;
  for (int y = 0; y < capital.height; ++y) {
    for (int x = 0; x < capital.width; ++x) {
      const uint32_t p = capital.pixmap->ReadPixel(x, y);
      EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
      partial |= (p >> 24) > 0 && (p >> 24) < 255;
      full |= (p >> 24) == 255;
    }
  }
  EXPECT_TRUE(partial);
  EXPECT_TRUE(full);
  EXPECT_FALSE(space.pixmap);
  EXPECT_GT(space.advance, 0);

  TRenderedGlyph bold, sharp;
  auto boldFont = TTrueTypeFont::Load(kFont, 24, BOLDFONT);
  ASSERT_TRUE(boldFont->RenderGlyph(boldFont->CharToGlyph('A'), bold));
  EXPECT_GT(bold.advance, capital.advance);
  for (int y = 0; y < bold.height; ++y) {
    for (int x = 0; x < bold.width; ++x) {
      const uint32_t alpha = bold.pixmap->ReadPixel(x, y) >> 24;
      ASSERT_TRUE(alpha == 0 || alpha == 255);  // without the smooth bit: no grey edges
    }
  }
}

TEST_F(Fonts, ImageFontsMakeGlyphImagesOnceAndFailWithoutAFile) {
  auto font = LoadImageFont(kFont, 16, SMOOTHFONT);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->imageFlags, FILTEREDIMAGE | MIPMAPPEDIMAGE);
  EXPECT_EQ(LoadImageFont(kFont, 16, 0)->imageFlags, kDefaultImageFlags);
  auto glyph = font->LoadGlyph(font->CharToGlyph('W'));
  ASSERT_TRUE(glyph);
  ASSERT_TRUE(glyph->image);
  EXPECT_EQ(glyph->image->width, static_cast<int>(glyph->width));
  EXPECT_EQ(glyph->image->flags, FILTEREDIMAGE | MIPMAPPEDIMAGE);
  EXPECT_EQ(font->LoadGlyph(font->CharToGlyph('W')), glyph);
  EXPECT_FALSE(font->LoadGlyph(-1));
  EXPECT_FALSE(font->LoadGlyph(font->CountGlyphs()));
  EXPECT_GT(font->TextWidth("WW"), 2 * glyph->advance - 0.01f);

  // The atlas holds each glyph once, apart from the others, with the glyph's own pixels.
  int ax, ay, bx, by, again, againY;
  ASSERT_TRUE(font->PlaceInAtlas(font->CharToGlyph('W'), ax, ay));
  ASSERT_TRUE(font->PlaceInAtlas(font->CharToGlyph('g'), bx, by));
  ASSERT_TRUE(font->PlaceInAtlas(font->CharToGlyph('W'), again, againY));
  EXPECT_EQ(again, ax);
  EXPECT_GE(bx, ax + static_cast<int>(glyph->width) + 1);
  EXPECT_FALSE(font->PlaceInAtlas(font->CharToGlyph(' '), bx, by));
  const auto& atlas = font->Atlas()->frames[0];
  for (int y = 0; y < glyph->image->height; ++y) {
    for (int x = 0; x < glyph->image->width; ++x) {
      ASSERT_EQ(atlas->ReadPixel(ax + x, ay + y), glyph->image->frames[0]->ReadPixel(x, y));
    }
  }

  EXPECT_FALSE(LoadImageFont("no/such/font.ttf", 16));
  EXPECT_FALSE(TTrueTypeFont::Load(kFont, 0, 0));
  EXPECT_FALSE(TTrueTypeFont::Load("/etc/hostname", 12, 0));
  EXPECT_FALSE(TTrueTypeFont::Load("/dev/zero", 12, 0));
}

#ifndef _WIN32

// The font's bytes are read once, through the bounded reader, and kept with the font: a file cut
// short (or replaced) while the font lives changes nothing, where a mapping of the file would
// end the program with SIGBUS at the next glyph. Whatever lies under a font's name is refused
// at once, and the reason is told.
TEST_F(Fonts, AFontKeepsItsBytesAndOnlyRegularFilesWithinTheLimitAreRead) {
  TTempFolder folder;
  const std::string copy = folder.Path("font.ttf").string();
  std::filesystem::copy_file(kFont, copy);
  TFileResult read = TFileResult::Failed;
  const auto font = TTrueTypeFont::Load(copy, 16, SMOOTHFONT, &read);
  ASSERT_TRUE(font);
  EXPECT_EQ(read, TFileResult::Ok);
  std::filesystem::resize_file(copy, 0);
  TRenderedGlyph glyph;
  for (const int codePoint : {int{'W'}, 0x0141, 0x20AC}) {
    EXPECT_TRUE(font->RenderGlyph(font->CharToGlyph(codePoint), glyph)) << codePoint;
    EXPECT_TRUE(glyph.pixmap) << codePoint;
  }
  EXPECT_FALSE(TTrueTypeFont::Load(copy, 16, SMOOTHFONT, &read));
  EXPECT_EQ(read, TFileResult::Ok);  // read, but no font

  const std::string pipe = folder.Path("pipe.ttf").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    TFileResult read;
  } cases[] = {
      {pipe, TFileResult::NotRegular},
      {"/dev/zero", TFileResult::NotRegular},
      {folder.Path("missing.ttf").string(), TFileResult::Missing},
      {"/proc/self/pagemap", TFileResult::TooLarge},  // states 0 bytes, gives gigabytes
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadImageFont(c.path, 16, SMOOTHFONT, &read)) << c.path;
    EXPECT_EQ(read, c.read) << c.path;
  }
}

// Bytes this process has read through read() and its kin.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string field;
  long long value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") {
      return value;
    }
  }
  return -1;
}

// A file that states less than it gives is found too large only by reading it to the limit: it
// stays refused for the run, so that each further font naming it does not read it again.
TEST_F(Fonts, AFileFoundTooLargeIsNotReadAgain) {
  TFileResult read = TFileResult::Ok;
  EXPECT_FALSE(LoadImageFont("/proc/self/pagemap", 16, SMOOTHFONT, &read));
  const long long before = BytesRead();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  read = TFileResult::Ok;
  EXPECT_FALSE(LoadImageFont("/proc/self/pagemap", 20, SMOOTHFONT, &read));
  EXPECT_EQ(read, TFileResult::TooLarge);
  EXPECT_LT(BytesRead() - before, 1 << 20);
}
#endif

TEST_F(Fonts, BuiltInFontHasTheLatinLettersAndTheFrameworksSymbols) {
  auto font = LoadBuiltinImageFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->font->Size(), kBuiltinFontSize);
  for (const char32_t c : std::u32string_view(
           U"AZaz09?\u00e4\u00df\u0153\u20ac\u2026\u201e\u25bc\u25c0\u25b6\u25a0")) {
    const auto glyph = font->LoadGlyph(font->CharToGlyph(static_cast<int>(c)));
    ASSERT_TRUE(glyph && glyph->image) << static_cast<int>(c);
    EXPECT_GT(glyph->advance, 0) << static_cast<int>(c);
  }
  EXPECT_LT(font->CharToGlyph(0x4E2D), 0);  // no CJK: a small Latin font
}

// A font file is charged from the size the system states, before a byte of it is read, then
// settled on the bytes read (giant-glyph.ttf has 740), which the fonts of every size made of it
// hold together until the last of them goes. A file that is no font gives its charge back at
// once.
class FontCharges : public ::testing::Test {
 protected:
  void TearDown() override { SetStatedFontFileSizeForTests(nullptr); }

  // A copy, so that no font alive elsewhere holds the same file.
  std::string Copy() const {
    return folder.Write("font.ttf", ReadFileBytes(TestDataPath("fonts/giant-glyph.ttf"))).string();
  }
  void Stating(long long bytes) {
    SetStatedFontFileSizeForTests([bytes](const std::string&) { return bytes; });
  }

  TTempFolder folder;
};

TEST_F(FontCharges, TheFontsOfAFileHoldWhatWasReadOfIt) {
  const std::string path = Copy();
  const TFileBudgetOverride budget(5000);
  const struct {
    const char* name;
    long long stated;
  } cases[] = {{"as stated", 740}, {"shorter than stated", 4000}, {"longer than stated", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stating(c.stated);
    auto small = TTrueTypeFont::Load(path, 13, 0);
    auto large = TTrueTypeFont::Load(path, 30, BOLDFONT);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->Charged(), 740);
    EXPECT_EQ(large->Charged(), 740);
    EXPECT_EQ(FileBudgetCharged(), 740);
    small = nullptr;
    EXPECT_EQ(FileBudgetCharged(), 740);
    large = nullptr;
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
}

TEST_F(FontCharges, AFileRefusedOrNoFontHoldsNothing) {
  const std::string path = Copy();
  const TFileBudgetOverride budget(1000);
  // Refused from the size it states, before it is read, or from the bytes read when it states
  // none (as a file under /proc does).
  const std::size_t room = HeldFontFileBytes() + 739;
  const struct {
    const char* name;
    long long stated;
    std::size_t heldLimit;
    bool pastHeld, pastBudget;
    std::size_t bytes;
  } cases[] = {
      {"stating more than the budget has", 1001, SIZE_MAX, false, true, 1001},
      {"stating more than fonts may hold", 740, room, true, false, 740},
      {"reading more than fonts may hold", 0, room, true, false, 740},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stating(c.stated);
    TFontFileTotals totals;
    totals.heldLimit = c.heldLimit;
    EXPECT_FALSE(TTrueTypeFont::Load(path, 13, 0, nullptr, &totals));
    EXPECT_EQ(totals.pastHeld, c.pastHeld);
    EXPECT_EQ(totals.pastBudget, c.pastBudget);
    EXPECT_EQ(totals.bytes, c.bytes);
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  SetStatedFontFileSizeForTests(nullptr);

  const std::string text = folder.Write("text.ttf", std::string(900, 'x')).string();
  TFileResult read = TFileResult::Failed;
  EXPECT_FALSE(TTrueTypeFont::Load(text, 13, 0, &read));
  EXPECT_EQ(read, TFileResult::Ok);
  EXPECT_EQ(FileBudgetCharged(), 0);
  // The budget it had is there for the next file.
  EXPECT_TRUE(TTrueTypeFont::Load(path, 13, 0));
}

// The font files held may fill their limit exactly: a file that takes them to it is held, one
// byte more is refused, decided alike from the size stated and from the bytes read.
TEST_F(FontCharges, TheFilesHeldMayFillTheirLimitExactly) {
  const std::string path = Copy();
  const TFileBudgetOverride budget(5000);
  const std::size_t held = HeldFontFileBytes();
  const struct {
    long long stated;
    std::size_t heldLimit;
    bool loaded;
  } cases[] = {{740, held + 740, true},
               {0, held + 740, true},
               {740, held + 739, false},
               {0, held + 739, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stated) + " stated, limit " + std::to_string(c.heldLimit));
    Stating(c.stated);
    TFontFileTotals totals;
    totals.heldLimit = c.heldLimit;
    EXPECT_EQ(TTrueTypeFont::Load(path, 13, 0, nullptr, &totals) != nullptr, c.loaded);
    EXPECT_EQ(totals.pastHeld, !c.loaded);
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
}

// A broken font whose triangle is 32 ems wide, as the fuzzer made one: rendering that glyph took
// seconds and tens of megabytes. It is refused in both styles (also inside the composite glyph
// that uses it); the font's other glyphs render and text measuring goes on without it.
TEST(BrokenFonts, GlyphsManyEmsLargeAreNotRendered) {
  const std::string path = TestDataPath("fonts/giant-glyph.ttf").string();
  for (const int style : {SMOOTHFONT, BOLDFONT | ITALICFONT}) {
    SCOPED_TRACE(style);
    auto font = TTrueTypeFont::Load(path, 13, style);
    ASSERT_TRUE(font);
    TRenderedGlyph glyph;
    EXPECT_FALSE(font->RenderGlyph(font->CharToGlyph('A'), glyph));
    EXPECT_FALSE(font->RenderGlyph(font->CharToGlyph('g'), glyph));
    ASSERT_TRUE(font->RenderGlyph(0, glyph));
    ASSERT_TRUE(glyph.pixmap);
    EXPECT_LE(glyph.width, 16 * 13);
    auto imageFont = TImageFont::Create(font);
    EXPECT_FALSE(imageFont->LoadGlyph(font->CharToGlyph('A')));
    EXPECT_GT(imageFont->TextWidth(" A "), 0);
  }
}

}  // namespace

#include "quorm/base.gfx.bitmapfont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/platform.filebudget.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.heap.h"
#include "support/test.support.logger.h"

namespace {

using ::testing::Contains;
using ::testing::EndsWith;

const std::string kDir = "/usr/share/fonts/truetype/dejavu/";
const std::string kSans = kDir + "DejaVuSans.ttf";
const std::string kSerif = kDir + "DejaVuSerif.ttf";

class BitmapFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "fonts-dejavu-core not installed";
    ResetFramework();
    InitLogger();
  }
  void TearDown() override { ResetFramework(); }
};

TEST_F(BitmapFonts, DefaultFontIsTheSystemFontUntilOneIsRegistered) {
  SetImageFont(LoadImageFont(kSans, 12));
  const auto manager = GetBitmapFontManager();
  const auto system = manager->GetDefaultFont();
  ASSERT_TRUE(system);
  EXPECT_EQ(system->FName, "SystemFont");
  EXPECT_EQ(system->FSize, 12);
  EXPECT_EQ(system->FStyle, 4);
  EXPECT_EQ(system->FImageFont, GetImageFont());  // no file: the platform's font stands in
  EXPECT_EQ(manager->GetDefaultFont(), system);
  EXPECT_TRUE(manager->List.empty());

  const auto main = manager->Add("Main", kSans, 14, 0);
  EXPECT_EQ(manager->GetDefaultFont(), main);
  EXPECT_EQ(GetBitmapFont("", -1, -1), main);
}

TEST_F(BitmapFonts, AddRegistersLowerCaseNameWithSmoothStyleAndBaseFonts) {
  const auto manager = GetBitmapFontManager();
  const auto main = manager->Add("Main", kSans, 14, 0);
  EXPECT_EQ(main->FName, "main");
  EXPECT_EQ(main->FStyle, 4);
  EXPECT_EQ(main->uniqueID, "main_" + kSans + "_14_4");
  EXPECT_EQ(manager->_defaultFont, main);
  EXPECT_EQ(manager->baseFont, main);
  EXPECT_FALSE(manager->baseFontBold);

  const auto bold = manager->Add("Head", kSerif, 20, 1);
  const auto bold2 = manager->Add("Head2", kSerif, 20, 1);
  EXPECT_EQ(manager->baseFont, main);
  EXPECT_EQ(manager->baseFontBold, bold);  // only the first bold font
  EXPECT_NE(bold2, bold);
  EXPECT_EQ(manager->List, (std::vector<TBitmapFontPtr>{main, bold, bold2}));
}

TEST_F(BitmapFonts, GetFindsFontsByNameSizeAndStyleAndMakesMissingVariants) {
  const auto manager = GetBitmapFontManager();
  const auto base = manager->Add("default", kSans, 12, 0);
  const auto serif = manager->Add("Serif", kSerif, 16, 0);

  EXPECT_EQ(GetBitmapFont("", -1, -1), base);
  EXPECT_EQ(GetBitmapFont("SERIF", 16, 0), serif);
  EXPECT_EQ(GetBitmapFont("serif", -1, -1), manager->Get("Serif", 12, 4));  // default's size
  EXPECT_EQ(manager->Get("Serif", 12, 4)->FFile, kSerif);

  // A bold variant of the default font, from its file; asked again, the same object.
  const auto bold = GetBitmapFont("Default", 12, 1);
  EXPECT_NE(bold, base);
  EXPECT_EQ(bold->FStyle, 5);
  EXPECT_EQ(bold->FFile, kSans);
  EXPECT_EQ(GetBitmapFont("default", 12, 1), bold);
  EXPECT_EQ(manager->baseFontBold, bold);
  // A name nobody registered falls back to the default font's file.
  EXPECT_EQ(GetBitmapFont("Unknown", 10, 0)->FFile, kSans);
  EXPECT_EQ(serif->GetVariant(18)->FFile, kSerif);
  EXPECT_EQ(serif->GetVariant(18)->FSize, 18);

  const auto copy = manager->Copy("serif", "SerifCopy", 16, 0);
  EXPECT_EQ(copy->FName, "SerifCopy");
  EXPECT_EQ(copy->FFile, kSerif);
  EXPECT_EQ(manager->List.back(), copy);
}

// Before any font exists the drawing layer's own font stands in, so start-up never throws.
TEST_F(BitmapFonts, MissingFileFallsBackToThePlatformFontWithALogLine) {
  const auto own = TBitmapFont::Create("x", "missing.ttf", 12, 4);
  EXPECT_EQ(own->FImageFont, GetImageFont());
  EXPECT_EQ(own->FImageFont->font->Size(), kBuiltinFontSize);
  EXPECT_TRUE(own->chars()['A']);
  EXPECT_TRUE(own->spriteSet->image);
  EXPECT_TRUE(
      WasLogged("WRN      | TBITMAPFONT.CREATE: Font \"missing.ttf\" could not be loaded, "
                "the drawing layer's font is used. The file is missing."));
  SetImageFont(LoadImageFont(kSans, 12));
  const auto font = TBitmapFont::Create("x", "/dev/zero", 12, 4);
  EXPECT_EQ(font->FImageFont, GetImageFont());
  EXPECT_TRUE(font->chars()['A']);
  const auto lines = LoggedLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.ends_with(
        ": Font \"/dev/zero\" could not be loaded, the drawing layer's font is "
        "used. The file is no regular file.");
  }));
  // The system font names no file: no warning for it.
  AppLog->Strings.clear();
  EXPECT_EQ(GetBitmapFontManager()->GetDefaultFont()->FImageFont, GetImageFont());
  EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(BitmapFonts, SizesOutsideTheRangeAreLoggedAndClamped) {
  const struct { int asked, used; } cases[] = {{0, 1}, {-7, 1}, {2000, 512}, {70000, 512}};
  for (const auto& c : cases) {
    AppLog->Strings.clear();
    TLogger::lastLoggedFunction.clear();
    const auto font = TBitmapFont::Create("sans", kSans, c.asked, 4);
    EXPECT_EQ(font->FSize, c.used);
    EXPECT_EQ(font->FImageFont->font->Size(), c.used);
    EXPECT_TRUE(WasLogged("WRN      | TBITMAPFONT.CREATE: Font size " + std::to_string(c.asked) +
                          " is out of range, " + std::to_string(c.used) + " is used."))
        << c.asked;
  }
  // Asked again through the manager, the clamped font is found instead of made anew.
  const auto big = GetBitmapFont("big", 5000, 0);
  EXPECT_EQ(big->FSize, 512);
  EXPECT_EQ(GetBitmapFont("big", 5000, 0), big);
}

// Glyph pixels taken by a font's glyphs (as loaded into its table).
int64_t GlyphPixels(const TBitmapFont& font) {
  int64_t pixels = 0;
  for (const auto& glyph : font.chars()) {
    if (glyph) {
      pixels +=
          static_cast<int64_t>(glyph->area->GetW()) * static_cast<int64_t>(glyph->area->GetH());
    }
  }
  return pixels;
}

// Definitions of one file, size and style (a resource file may hold thousands) share one font:
// its face, glyph tables and char map are made once and counted once against the glyph budget, so
// no definition loses glyphs or adds tables however many there are. Another size or style is a
// font of its own, and a definition that changes its glyphs takes its own tables and char map and
// leaves the others theirs.
TEST_F(BitmapFonts, DefinitionsOfOneFileSizeAndStyleShareOneFont) {
  const auto first = TBitmapFont::Create("first", kSans, 40, 4);
  std::vector<TBitmapFontPtr> more;
  more.reserve(200);
  for (int i = 0; i < 200; ++i) {
    more.push_back(TBitmapFont::Create("more" + std::to_string(i), kSans, 40, 4));
  }
  for (const auto& font : more) {
    ASSERT_EQ(font->FImageFont, first->FImageFont);
    ASSERT_EQ(font->spriteSet->image, first->spriteSet->image);
    ASSERT_EQ(&font->chars(), &first->chars());
    ASSERT_EQ(&font->charsSprites(), &first->charsSprites());
  }
  EXPECT_TRUE(more.back()->chars()['z']);
  for (const auto& line : LoggedLines()) {
    EXPECT_EQ(line.find("its glyphs take more than"), std::string::npos) << line;
  }
  EXPECT_NE(TBitmapFont::Create("larger", kSans, 41, 4)->FImageFont, first->FImageFont);
  EXPECT_NE(TBitmapFont::Create("bold", kSans, 40, 5)->FImageFont, first->FImageFont);

  const auto image = first->spriteSet->image;
  more[0]->LoadExtendedCharacters();
  EXPECT_TRUE(more[0]->chars()[0x141]);
  EXPECT_NE(more[0]->spriteSet, first->spriteSet);
  EXPECT_EQ(first->spriteSet->image, image);
  EXPECT_FALSE(first->chars().size() > 0x141 && first->chars()[0x141]);
  EXPECT_EQ(more[1]->spriteSet->image, image);
  EXPECT_NE(&more[0]->chars(), &first->chars());
  EXPECT_EQ(&more[1]->charsSprites(), &first->charsSprites());
  // Nor does the font the others were made from change theirs.
  first->OwnGlyphs().chars['z'] = nullptr;
  EXPECT_TRUE(more[1]->chars()['z']);
  EXPECT_EQ(&more[1]->chars(), &more[2]->chars());
}

// A file is known by what it is, not by how it is named: its names with "." and ".." in them and
// a link to it share the one font (3,000 such names used to load 3,000 copies).
TEST_F(BitmapFonts, NamesOfOneFileShareOneFont) {
  TTempFolder folder;
  std::filesystem::create_symlink(kSans, folder.Path("link.ttf"));
  const auto first = TBitmapFont::Create("first", kSans, 30, 4);
  for (const std::string& name : {kDir + "./DejaVuSans.ttf", kDir + "../dejavu/./DejaVuSans.ttf",
                                  folder.Path("link.ttf").string()}) {
    EXPECT_EQ(TBitmapFont::Create("other", name, 30, 4)->FImageFont, first->FImageFont) << name;
  }
  EXPECT_NE(TBitmapFont::Create("serif", kSerif, 30, 4)->FImageFont, first->FImageFont);
}

// Each loaded font has a fixed cost besides its glyphs: past the budget of loaded fonts one more
// is refused with a line and drawn in the layer's font, while one that is already loaded is still
// shared; a font that goes makes room again.
TEST_F(BitmapFonts, FontsPastTheBudgetAreRefusedWithALogLine) {
  // Room for four fonts more than are loaded: 256 would cost half a minute here.
  const TRestoredValue<int> budget(TBitmapFont::loadedFontsBudget);
  TBitmapFont::loadedFontsBudget = TBitmapFont::LoadedFonts() + 4;
  std::vector<TBitmapFontPtr> fonts;
  for (int i = 0; i < 4; ++i) {
    fonts.push_back(TBitmapFont::Create("f" + std::to_string(i), kSans, 10 + i, i));
    ASSERT_NE(fonts.back()->FImageFont, GetImageFont()) << i;
  }
  const auto past = TBitmapFont::Create("past", kSans, 40, 4);
  EXPECT_EQ(past->FImageFont, GetImageFont());
  const std::string line = "TBITMAPFONT.CREATE: Font \"" + kSans + "\" at 40 px is not loaded: " +
                           std::to_string(TBitmapFont::loadedFontsBudget) +
                           " fonts (a file at one size and style) are loaded already, the most "
                           "there may be. The drawing layer's font is used.";
  const auto lines = LoggedLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& logged) { return logged.ends_with(line); }),
            1);
  EXPECT_EQ(TBitmapFont::Create("same", kSans, 10, 0)->FImageFont, fonts[0]->FImageFont);
  fonts.pop_back();
  EXPECT_NE(TBitmapFont::Create("room", kSans, 40, 4)->FImageFont, GetImageFont());
}

// Each font file is kept whole while a font of it lives: past the budget of font file bytes a
// font is refused with a line and drawn in the layer's font, while another size of a file held
// costs nothing more; a font that goes gives its file's bytes back.
TEST_F(BitmapFonts, FontFilesPastTheirBytesBudgetAreRefusedWithALogLine) {
  const TRestoredValue<std::size_t> budget(TBitmapFont::fontFileBytesBudget);
  const auto sansBytes = static_cast<std::size_t>(std::filesystem::file_size(kSans));
  const auto serifBytes = static_cast<std::size_t>(std::filesystem::file_size(kSerif));
  // Room for the larger of the two files, not for both: one of them fits exactly.
  TBitmapFont::fontFileBytesBudget = HeldFontFileBytes() + std::max(sansBytes, serifBytes);
  std::vector<TBitmapFontPtr> sans = {TBitmapFont::Create("sans", kSans, 12, 0)};
  ASSERT_NE(sans.back()->FImageFont, GetImageFont());
  sans.push_back(TBitmapFont::Create("sans2", kSans, 20, 1));
  EXPECT_NE(sans.back()->FImageFont, GetImageFont());
  EXPECT_NE(sans.back()->FImageFont, sans.front()->FImageFont);

  EXPECT_EQ(TBitmapFont::Create("serif", kSerif, 12, 0)->FImageFont, GetImageFont());
  const std::string line = "TBITMAPFONT.CREATE: Font \"" + kSerif +
                           "\" at 12 px is not loaded: the font files held together would pass " +
                           std::to_string(TBitmapFont::fontFileBytesBudget) +
                           " bytes, the most there may be. The drawing layer's font is used.";
  const auto lines = LoggedLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& logged) { return logged.ends_with(line); }),
            1);
  sans.clear();
  EXPECT_NE(TBitmapFont::Create("serif", kSerif, 12, 0)->FImageFont, GetImageFont());
}

// A font file is charged to the file budget, once while a font of it lives, and one that would
// pass it is refused from the size its file states, before it is read (a 64 MiB file refused
// takes no 64 MiB), with a line naming it; the text is drawn in the layer's font.
TEST_F(BitmapFonts, FontFilesPastTheFileBudgetAreRefusedBeforeTheyAreRead) {
  TTempFolder folder;
  // Copies of their own: no font alive holds them already.
  const std::string small = folder.Path("small.ttf").string();
  std::filesystem::copy_file(kSans, small);
  const std::string large = folder.Path("large.ttf").string();
  std::filesystem::copy_file(kSerif, large);
  std::filesystem::resize_file(large, kMaxFontFileBytes);  // sparse: the font, then zeros
  const auto sansBytes = static_cast<int64_t>(std::filesystem::file_size(small));
  const TFileBudgetOverride budget(sansBytes + kMaxFontFileBytes - 1);
  const auto sans = TBitmapFont::Create("sans", small, 12, 0);
  ASSERT_NE(sans->FImageFont, GetImageFont());
  const int64_t oneFont = FileBudgetCharged();
  EXPECT_GT(oneFont, sansBytes);  // the file, and the glyphs' pictures made of it
  EXPECT_NE(TBitmapFont::Create("sans2", small, 20, 1)->FImageFont, GetImageFont());
  // The second font of the file adds its glyphs' pictures, not the file again.
  const int64_t held = FileBudgetCharged();
  EXPECT_LT(held - oneFont, sansBytes);
  TBitmapFontPtr refused;
  if (THeapMeter::Available()) {
    const THeapMeter heap;
    refused = TBitmapFont::Create("large", large, 12, 0);
    EXPECT_LT(heap.Peak(), kMaxFontFileBytes / 4);
  } else {
    refused = TBitmapFont::Create("large", large, 12, 0);
  }
  EXPECT_EQ(refused->FImageFont, GetImageFont());
  // Its glyphs' pictures, drawn in the layer's font, and nothing of its file.
  EXPECT_LT(FileBudgetCharged() - held, sansBytes);
  const std::string line =
      "TBITMAPFONT.CREATE: Font \"" + large + "\" at 12 px is not loaded: its file has " +
      std::to_string(kMaxFontFileBytes) + " bytes, and the files loaded hold " +
      std::to_string(held) + " of at most " + std::to_string(FileBudgetTotal()) +
      " bytes. The drawing layer's font is used.";
  EXPECT_THAT(LoggedLines(), Contains(EndsWith(line)));
}

// Fonts of the largest size take their glyphs in code order until their share of the glyph budget
// is used (eight such fonts used to take minutes and gigabytes); the rest are left out with a
// line naming the file and the limits. A font that goes gives its share back.
TEST_F(BitmapFonts, GlyphsBeyondTheGlyphBudgetAreLeftOutWithALogLine) {
  std::vector<TBitmapFontPtr> fonts;
  fonts.reserve(4);
  for (int i = 0; i < 4; ++i) {
    fonts.push_back(TBitmapFont::Create("big" + std::to_string(i), kSans, 512 - i, 4));
  }
  fonts[0]->LoadExtendedCharacters();
  int64_t all = 0;
  for (const auto& font : fonts) {
    EXPECT_LE(GlyphPixels(*font), TBitmapFont::kMaxGlyphPixels);
    all += GlyphPixels(*font);
  }
  EXPECT_LE(all, TBitmapFont::kMaxAllGlyphPixels - TBitmapFont::kSmallFontsReserve);
  // The text of small fonts keeps its glyphs.
  const auto small = TBitmapFont::Create("small", kSans, 40, 4);
  for (int code = 'A'; code <= 'z'; ++code) {
    EXPECT_TRUE(small->chars()[static_cast<size_t>(code)]) << code;
  }
  EXPECT_TRUE(fonts[0]->chars()['A']);
  EXPECT_FALSE(fonts[0]->chars()['~']);
  EXPECT_LT(GlyphPixels(*fonts[3]), GlyphPixels(*fonts[0]));
  const std::string start = "LOAD ERR | TBITMAPFONT.LOADCHARSFROMIMGFONT: Font \"" + kSans +
                            "\" at 512 px: its glyphs take more than 4194304 pixels (at most "
                            "4194304 per font and 16777216 for all fonts, 4194304 of them kept "
                            "for fonts of up to 64 px); the characters from code ";
  const auto lines = LoggedLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) {
                            const std::string end = " on are left out.";
                            return line.rfind(start, 0) == 0 &&
                                   line.size() > start.size() + end.size() &&
                                   line.compare(line.size() - end.size(), end.size(), end) == 0;
                          }))
      << "no line starting " << start;

  const int64_t fourth = GlyphPixels(*fonts[3]);
  fonts.erase(fonts.begin(), fonts.begin() + 2);
  const auto again = TBitmapFont::Create("again", kSans, 512, 4);
  EXPECT_GT(GlyphPixels(*again), fourth);
}

TEST_F(BitmapFonts, CharMapTooLargeForAPixmapLeavesAFontThatDrawsNothing) {
  const auto font = TBitmapFont::Create("sans", kSans, 12, 4);
  auto atlas = TSpriteAtlas::Create(64, 64);
  atlas->w = 70000;
  atlas->h = 70000;
  font->CreateCharmapImage(atlas);
  EXPECT_FALSE(font->spriteSet->image);
  EXPECT_TRUE(font->charsSprites().empty());
  EXPECT_TRUE(
      WasLogged("ERR      | TBITMAPFONT.CREATECHARMAPIMAGE: Char map of 70000 x 70000 for "
                "\"sans\" is too large."));
  font->draw("Text", 0, 0);
}

TEST_F(BitmapFonts, GlyphsAndCharMap) {
  const auto font = TBitmapFont::Create("sans", kSans, 20, 4);
  const auto imageFont = font->FImageFont;
  EXPECT_EQ(font->glyphCount, imageFont->CountGlyphs());
  EXPECT_EQ(Utf8ToCodePoints(font->ExtraChars),
            (std::u32string{0x20AC, 0x2026, 0x201C, 0x201D, 0x201E, 0xAB, 0xBB, 0x25BC, 0x25C0,
                            0x25B6, 0x25A0}));

  const auto glyphA = imageFont->LoadGlyph(imageFont->CharToGlyph('A'));
  const auto& a = font->chars()['A'];
  ASSERT_TRUE(a);
  EXPECT_EQ(a->img, glyphA->image);
  EXPECT_EQ(a->area->GetX(), glyphA->x);
  EXPECT_EQ(a->area->GetY(), glyphA->y);
  EXPECT_EQ(a->area->GetW(), glyphA->width);
  EXPECT_EQ(a->area->GetH(), glyphA->height);
  EXPECT_EQ(a->charWidth, glyphA->advance);

  // displaceY is the smallest top offset among "A" to "^".
  float top = 100;
  for (int c = 'A'; c <= '^'; ++c) {
    if (const auto g = imageFont->LoadGlyph(imageFont->CharToGlyph(c))) top = std::min(top, g->y);
  }
  EXPECT_EQ(font->displaceY, top);

  // Each inked glyph has a sprite one pixel larger than its bitmap in the char map, reached only
  // through the font.
  const auto& sprite = font->charsSprites()['A'];
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->name, "65");
  EXPECT_EQ(sprite->parent, font->spriteSet);
  EXPECT_TRUE(font->spriteSet->sprites.empty());
  EXPECT_EQ(font->spriteSet->name, font->uniqueID + "_charmap");
  const auto& place = sprite->area;
  EXPECT_EQ(place->GetW(), a->area->GetW() + 1);
  EXPECT_EQ(place->GetH(), a->area->GetH() + 1);
  ASSERT_TRUE(font->spriteSet->image);
  EXPECT_EQ(font->spriteSet->image->flags, kDefaultImageFlags);  // smooth: filtered
  const auto charmap = font->spriteSet->image->frames[0];
  const auto glyphPixels = glyphA->image->frames[0];
  for (int y = 0; y < glyphPixels->Height(); ++y) {
    for (int x = 0; x < glyphPixels->Width(); ++x) {
      ASSERT_EQ(charmap->ReadPixel(static_cast<int>(place->GetX()) + x,
                                   static_cast<int>(place->GetY()) + y) >>
                    24,
                glyphPixels->ReadPixel(x, y) >> 24);
    }
  }
  // The space has a glyph (its advance) but no ink, hence no place; the extra characters have.
  ASSERT_TRUE(font->chars()[' ']);
  EXPECT_GT(font->chars()[' ']->charWidth, 0);
  EXPECT_FALSE(' ' < font->charsSprites().size() && font->charsSprites()[' ']);
  ASSERT_GT(font->charsSprites().size(), 0x25A0u);
  EXPECT_TRUE(font->charsSprites()[0x20AC]);
  EXPECT_TRUE(font->charsSprites()[0x25A0]);
  EXPECT_FALSE(font->chars()[0x416]);  // beyond the first 256 codes and not extra
}

TEST_F(BitmapFonts, ArraysGrowByAThird) {
  TBitmapFont font;
  font.resizeChars(300);
  EXPECT_EQ(font.chars().size(), 386u);
  font.resizeChars(385);
  EXPECT_EQ(font.chars().size(), 386u);
  font.resizeCharsSprites(0);
  EXPECT_EQ(font.charsSprites().size(), 1u);
}

TEST_F(BitmapFonts, EffectFunctionsRunInOrderWithTheirOwnOrTheGivenConfiguration) {
  const auto font = TBitmapFont::Create("sans", kSans, 12, 4);
  std::vector<std::string> seen;
  auto widen = [&seen](TBitmapFont&, int code, TBitmapFontCharPtr glyph, const TDataPtr& config) {
    if (code == 'A') seen.push_back("widen " + config->GetString("who"));
    glyph->charWidth += 100;
    return glyph;
  };
  auto replace = [&seen](TBitmapFont&, int code, const TBitmapFontCharPtr& glyph,
                         const TDataPtr& config) {
    if (code == 'A') seen.push_back("replace " + config->GetString("who"));
    return std::make_shared<TBitmapFontChar>()->Init(nullptr, 0, 0, 1, 1, glyph->charWidth * 2);
  };
  auto own = std::make_shared<TData>();
  own->AddString("who", "own");
  auto given = std::make_shared<TData>();
  given->AddString("who", "given");
  font->SetCharsEffectFunction(3, replace);
  font->SetCharsEffectFunction(1, widen, own);  // position 2 stays empty
  const float advance = font->chars()['A']->charWidth;
  font->InitFont(given);
  EXPECT_EQ(seen, (std::vector<std::string>{"widen own", "replace given"}));
  EXPECT_EQ(font->chars()['A']->charWidth, (advance + 100) * 2);
  EXPECT_FALSE(font->chars()['A']->img);
  EXPECT_TRUE(font->charsSprites().empty());  // the char map follows the changed glyphs
}

}  // namespace

/*
 * Checks the pixmap and image helpers on tiny pictures whose results can be worked out by hand,
 * comparing exact ARGB values after compositing, colorizing, trimming, outlining, blurring,
 * masking and copying. The polygon tests use flat lists of x, y pairs. The drawing helpers at the
 * end paint no pixels that are read back; a recording backend lists their calls, and the tests
 * check the source and target rectangles. Many cases also pin what happens on null input, and
 * whether the source is left alone or changed in place.
 */
#include "quorm/base.gfx.imagehelper.h"

#include <gtest/gtest.h>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.recording.h"
#include "support/test.support.h"

namespace {

TPixmapPtr Filled(int w, int h, uint32_t argb) {
  auto p = TPixmap::Create(w, h, PF_RGBA8888);
  p->ClearPixels(argb);
  return p;
}

TEST(ImageHelperTest, DrawImageOnImageComposites) {
  const struct {
    uint32_t source, destination;
    // The multiplier scales the source alpha before blending: 255 * 0.5 = 127.5, cut to 0x7F in
    // the fourth row.
    float colorAlpha;  // < 0: no colour
    uint32_t expected;
  } rows[] = {
      {0xFFFF0000, 0xFF0000FF, -1, 0xFFFF0000},    // opaque covers
      {0x80FFFFFF, 0xFF000000, -1, 0xFF808080},    // half white over black
      {0x40123456, 0x00000000, -1, 0x40123456},    // transparent destination: exact copy
      {0xFF204060, 0x00000000, 0.5f, 0x7F204060},  // colour alpha halves the copied alpha
      {0x00FFFFFF, 0xFF0000FF, -1, 0xFF0000FF},    // invisible source leaves the destination
  };
  for (const auto& row : rows) {
    auto src = Filled(1, 1, row.source);
    auto dst = Filled(1, 1, row.destination);
    const TColorPtr color =
        row.colorAlpha < 0 ? nullptr : TColor::Create(255, 255, 255, row.colorAlpha);
    ASSERT_TRUE(DrawImageOnImage(src, dst, 0, 0, color));
    EXPECT_EQ(dst->ReadPixel(0, 0), row.expected) << std::hex << row.source;
  }
}

TEST(ImageHelperTest, DrawImageOnImageSkipsOutsidePixelsAndWritesIntoImages) {
  auto src = TPixmap::Create(4, 1, PF_RGBA8888);
  for (int x = 0; x < 4; ++x) src->WritePixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x + 1));
  auto image = CreateImage(3, 1, 1, 0);
  // At x -2 the source columns 0 and 1 fall outside. Columns 2 and 3, holding 3 and 4, land on 0
  // and 1, and target column 2 is never written.
  ASSERT_TRUE(DrawImageOnImage(src, image, -2, 0));
  const auto frame = image->frames[0];
  EXPECT_EQ(frame->ReadPixel(0, 0), 0xFF000003u);
  EXPECT_EQ(frame->ReadPixel(1, 0), 0xFF000004u);
  EXPECT_EQ(frame->ReadPixel(2, 0), 0u);
  // Writing into an image's frame must also mark its texture dirty, otherwise the screen could go
  // on showing the old upload.
  EXPECT_TRUE(image->textures[0].dirty);

  // A colour is no valid drawing target, so the call reports false, as it does for a null source.
  EXPECT_FALSE(DrawImageOnImage(src, TColor::Create(1, 2, 3, 1), 0, 0));
  EXPECT_FALSE(DrawImageOnImage(nullptr, image, 0, 0));
}

// Grey pixels are tinted by the mode while coloured ones pass through. Overlay of grey 200 with
// 100 gives 255 - 2 * 55 * 155 / 255, where the quotient is cut to 66, so 189 (0xBD). Opaque black
// under multiply comes out with blue 1 rather than as plain black. In 0x80808181 the channels
// differ by one and still count as grey.
TEST(ImageHelperTest, ColorizeChangesOnlyGreyPixels) {
  const struct {
    int mode;
    int r, g, b;
    uint32_t source, expected;
  } rows[] = {
      {0, 255, 0, 0, 0xFF808080, 0xFF800000},      // multiply
      {0, 255, 0, 0, 0xFF000000, 0xFF000001},      // black in multiply
      {1, 255, 0, 0, 0xFF000000, 0xFFFF0000},      // black in screen takes the colour
      {2, 100, 100, 100, 0xFFC8C8C8, 0xFFBDBDBD},  // overlay of grey 200: 189
      {0, 255, 0, 0, 0xFFC86432, 0xFFC86432},      // coloured pixel stays
      {2, 255, 0, 0, 0xFFC86432, 0xFFC86432},
      {0, 255, 0, 0, 0x80000000, 0x80000000},  // half-transparent black stays
      {0, 255, 0, 0, 0x80808181, 0x80800000},  // tolerant grey, alpha kept
      {7, 255, 0, 0, 0xFF808080, 0xFF808080},  // unknown mode: unchanged copy
  };
  for (const auto& row : rows) {
    auto source = Filled(1, 1, row.source);
    const auto result =
        ColorizePixmapCopy(source, *TColor::Create(row.r, row.g, row.b, 1), row.mode);
    // The result must be a new pixmap even when nothing was tinted, so callers can write to it
    // without touching the source.
    ASSERT_NE(result, source);
    EXPECT_EQ(result->ReadPixel(0, 0), row.expected)
        << "mode " << row.mode << " " << std::hex << row.source;
    EXPECT_EQ(source->ReadPixel(0, 0), row.source);
  }
}

TEST(ImageHelperTest, ColorizeImageCopyMakesCellsOrOneFrame) {
  auto strip = Filled(8, 4, 0xFF808080);
  const auto red = TColor::Create(255, 0, 0, 1);
  // The 8 x 4 strip cut into 4 x 4 cells gives two frames, each tinted: 0x80 multiplied by red 255
  // stays 0x80, green and blue drop to 0.
  const auto cells = ColorizeImageCopy(strip, *red, 4, 4, 0, 2, 0, 0);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->FrameCount(), 2);
  EXPECT_EQ(cells->width, 4);
  EXPECT_EQ(cells->frames[1]->ReadPixel(0, 0), 0xFF800000u);
  const auto single = ColorizeImageCopy(LoadImage(strip, 0), *red);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->FrameCount(), 1);
  // The source image was loaded with flags 0, but the copy gets the default flags: they are not
  // passed on here, unlike in TrimImage.
  EXPECT_EQ(single->flags, kDefaultImageFlags);
  EXPECT_EQ(ColorizeImageCopy(nullptr, *red), nullptr);
}

TEST(ImageHelperTest, TrimImageCutsTheChosenSides) {
  // 6 x 5, content in columns 1..3 and rows 2..3, transparent around.
  auto pix = Filled(6, 5, 0);
  for (int y = 2; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) pix->WritePixel(x, y, 0xFF00FF00);
  auto image = LoadImage(pix, FILTEREDIMAGE);

  auto offsets = std::make_shared<TRectangle>();
  // Only the right and top sides may be cut. Columns 4 and 5 and rows 0 and 1 are empty, so both
  // offsets become 2, while the untouched sides report 0.
  const auto rightTop = TrimImage(image, offsets, nullptr, 0, false, true, true, false);
  ASSERT_NE(rightTop, nullptr);
  EXPECT_EQ(rightTop->width, 4);   // left edge kept: columns 0..3
  EXPECT_EQ(rightTop->height, 3);  // bottom edge kept: rows 2..4
  EXPECT_EQ(rightTop->flags, FILTEREDIMAGE);
  EXPECT_EQ(rightTop->frames[0]->ReadPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(offsets->GetTop(), 2);
  EXPECT_EQ(offsets->GetLeft(), 0);
  EXPECT_EQ(offsets->GetBottom(), 0);
  EXPECT_EQ(offsets->GetRight(), 2);

  // Capturing starts after the first trim, so the line count below covers the second call only.
  TCapturedConsole console;
  const auto all = TrimImage(pix, offsets, nullptr, 2, true, true, true, true);
  ASSERT_NE(all, nullptr);
  // All sides are cut down to the 3 x 2 content, then a border of 2 is added on each side. The
  // content therefore starts at 2,2, and the offsets still count only what was cut: one row at the
  // bottom.
  EXPECT_EQ(all->width, 3 + 4);
  EXPECT_EQ(all->height, 2 + 4);
  EXPECT_EQ(all->flags, 0);  // a pixmap has no flags to pass on
  EXPECT_EQ(all->frames[0]->ReadPixel(2, 2), 0xFF00FF00u);
  EXPECT_EQ(all->frames[0]->ReadPixel(1, 2), 0u);
  EXPECT_EQ(offsets->GetBottom(), 1);
  ASSERT_EQ(console.Lines().size(), 1u);
  // The pixel is printed as a signed number: 0xFF00FF00 is -16711936. Position 1,3 is the leftmost
  // content pixel in the lowest content row.
  EXPECT_EQ(console.Lines()[0],
            "found at 1,3   pixel=-16711936  (0, 255, 0, 1.00000000)   trimColor=0 (0, 0, 0, "
            "0.00000000)   255");
}

TEST(ImageHelperTest, TrimImageWithoutContentKeepsEverything) {
  auto pix = Filled(4, 3, 0xFF112233);
  auto offsets = std::make_shared<TRectangle>();
  // A picture of a single colour offers no edge to cut to. It keeps its full size with zero
  // offsets instead of shrinking to nothing.
  const auto kept = TrimImage(pix, offsets, nullptr, 0, true, true, true, true);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->width, 4);
  EXPECT_EQ(kept->height, 3);
  EXPECT_EQ(offsets->GetRight(), 0);
  EXPECT_EQ(TrimImage(nullptr, offsets, nullptr, 0, true, true, true, true), nullptr);
  // A negative component matches anything: only the alpha test is left.
  auto anyColor = TColor::Create(-1, -1, -1, 1);
  EXPECT_EQ(TrimImage(pix, nullptr, anyColor, 0, true, true, true, true)->width, 4);
}

TEST(ImageHelperTest, OutlineSurroundsOpaqueParts) {
  const auto outline = [](const TPixmapPtr& pix) {
    const auto image =
        ConvertToOutLine(LoadImage(pix, 0), 0, 0.5f, static_cast<int32_t>(0xFFFF0000), 0);
    std::string mask;
    // Any non-zero pixel counts as outline, so the mask shows shape only, row by row from the top.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) mask += image->frames[0]->ReadPixel(x, y) ? '#' : '.';
    return mask;
  };
  auto dot = Filled(3, 3, 0);
  dot->WritePixel(1, 1, 0xFFFFFFFF);
  // The four direct neighbours of the dot are marked, but neither the diagonals nor the dot
  // itself.
  EXPECT_EQ(outline(dot), ".#.#.#.#.");
  // Beyond the picture counts as transparent, so the rim of a full square becomes outline. The
  // middle pixel has only opaque neighbours and stays empty.
  EXPECT_EQ(outline(Filled(3, 3, 0xFFFFFFFF)), "####.####");

  // A wider line grows a plus shape around each outline pixel, inside the bordered picture.
  const auto wide =
      ConvertToOutLine(LoadImage(dot, 0), 2, 0.5f, static_cast<int32_t>(0xFFFF0000), 1);
  // A border of 1 on both sides makes 3 into 5 and shifts the outline by one: the pixel at 0,1
  // moves to 1,2 and its plus reaches 0,2. No outline pixel shares a row or column with the
  // corner, so that stays empty.
  EXPECT_EQ(wide->width, 5);
  EXPECT_EQ(wide->frames[0]->ReadPixel(0, 2), 0xFFFF0000u);  // left of (1,2)+border
  EXPECT_EQ(wide->frames[0]->ReadPixel(0, 0), 0u);
}

TEST(ImageHelperTest, BlurBlendsWithTheProcessedNeighbour) {
  auto pix = TPixmap::Create(2, 1, PF_RGBA8888);
  pix->WritePixel(0, 0, 0xFF000000);
  pix->WritePixel(1, 0, 0xFFC8C8C8);
  // The passes work in place, and the order matters: the way back reads the already blended 100,
  // not the original 200, which would have given 100 at column 0 instead of 50.
  blurPixmap(pix, 0.5f, 0);
  // Left to right: (1) = 100; right to left: (0) = 50.
  EXPECT_EQ(pix->ReadPixel(0, 0), 0xFF323232u);
  EXPECT_EQ(pix->ReadPixel(1, 0), 0xFF646464u);

  // Next to the ignored colour a pixel keeps its colour and takes the neighbour's alpha.
  auto holes = TPixmap::Create(2, 1, PF_RGBA8888);
  holes->WritePixel(0, 0, 0);
  holes->WritePixel(1, 0, 0xFF102030);
  blurPixmap(holes, 0.5f, 0);
  // The alpha is taken over whole, not blended: 0x00 instead of about half of 0xFF.
  EXPECT_EQ(holes->ReadPixel(1, 0), 0x00102030u);
}

TEST(ImageHelperTest, SaturationMaskExtractionAndCopies) {
  auto pix = TPixmap::Create(3, 1, PF_RGBA8888);
  pix->WritePixel(0, 0, 0xFF808080);  // grey stays
  pix->WritePixel(1, 0, 0x00FF0000);  // transparent stays
  pix->WritePixel(2, 0, 0x80FF0000);
  AdjustPixmapSaturation(pix, 0.0f);
  EXPECT_EQ(pix->ReadPixel(0, 0), 0xFF808080u);
  EXPECT_EQ(pix->ReadPixel(1, 0), 0x00FF0000u);
  const uint32_t desaturated = pix->ReadPixel(2, 0);
  EXPECT_EQ(desaturated >> 24, 0x80u);
  // Only equality is checked, so the test does not fix the weights that turn red into grey.
  EXPECT_EQ((desaturated >> 16) & 0xFF, (desaturated >> 8) & 0xFF);  // grey now

  auto source = Filled(4, 4, 0xFF336699);
  auto mask = Filled(2, 2, 0x80FFFFFF);
  mask->WritePixel(1, 1, 0);
  // The mask lies at 3,3 of a 4 x 4 source, so only its pixel 0,0 meets a source pixel. There the
  // source gives the colour and the mask the alpha.
  const auto cut = ExtractPixmapFromPixmap(source, mask, 3, 3);
  EXPECT_EQ(cut->ReadPixel(0, 0), 0x80336699u);  // over the source
  EXPECT_EQ(cut->ReadPixel(1, 0), 0x80FFFFFFu);  // beyond the source: mask as it was
  EXPECT_EQ(cut->ReadPixel(1, 1), 0u);
  EXPECT_EQ(ExtractPixmapFromPixmap(nullptr, mask, 0, 0), nullptr);

  auto image = LoadAnimImage(Filled(4, 2, 0xFF0000FF), 2, 2, 0, 2, MASKEDIMAGE);
  SetImageHandle(image, 1, 2);
  const auto copy = CopyImage(image);
  ASSERT_EQ(copy->FrameCount(), 2);
  // Differing pointers with equal pixels prove a deep copy, so painting on the copy leaves the
  // original alone.
  EXPECT_NE(copy->frames[1], image->frames[1]);
  EXPECT_EQ(copy->frames[1]->ReadPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(copy->flags, MASKEDIMAGE);
  EXPECT_EQ(copy->handleY, 2);
  EXPECT_EQ(CopyImage(nullptr), nullptr);

  const auto single = ConvertToSingleColor(LoadImage(Filled(1, 1, 0x40FFFFFF), 0), 0xFF00FF00);
  // The pixel keeps its own alpha 0x40; the alpha of the given colour is not used.
  EXPECT_EQ(single->frames[0]->ReadPixel(0, 0), 0x4000FF00u);
}

TEST(ImageHelperTest, NextPowerOfTwo) {
  // Exact powers map to themselves and 0 stays 0. 1 << 30 is the largest power of two an int32_t
  // can hold, so one more doubling would overflow.
  const int32_t rows[][2] = {
      {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {0, 0}, {1 << 30, 1 << 30}};
  for (const auto& row : rows) EXPECT_EQ(NextPowerOfTwo(row[0]), row[1]) << row[0];
}

TEST(ImageHelperTest, PointInPolygonTests) {
  const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};
  const std::vector<int32_t> intSquare = {0, 0, 10, 0, 10, 10, 0, 10};
  const struct {
    float x, y;
    bool inside;
  } rows[] = {{5, 5, true}, {15, 5, false}, {5, -1, false}, {9.5f, 9.5f, true}};
  for (const auto& row : rows) {
    EXPECT_EQ(PointInPoly(row.x, row.y, square), row.inside) << row.x << "," << row.y;
    EXPECT_EQ(ODD_PointInPoly(row.x, row.y, square), row.inside) << row.x << "," << row.y;
  }
  EXPECT_TRUE(IntPointInIntPoly(5, 5, intSquare));
  EXPECT_FALSE(IntPointInIntPoly(15, 5, intSquare));
  EXPECT_TRUE(ODD_IntPointInIntPoly(5, 5, intSquare));
  EXPECT_FALSE(ODD_IntPointInIntPoly(-3, 5, intSquare));
  // Five values leave the last point without a y, and such a list counts as containing nothing.
  EXPECT_FALSE(ODD_PointInPoly(1, 1, {0, 0, 10, 0, 10}));
  // A square walked twice winds twice: not "once".
  std::vector<float> twice = square;
  twice.insert(twice.end(), square.begin(), square.end());
  EXPECT_FALSE(ODD_PointInPoly(5, 5, twice));
}

TEST(ImageHelperTest, PolygonCutKeepsTheInside) {
  auto pix = Filled(8, 8, 0xFFABCDEF);
  // The triangle's bounding box runs from 2 to 6 both ways, hence 4 x 4. Result pixel 3,3 is
  // source 5,5, beyond the slanted edge x + y = 8, so it is transparent.
  const auto cut = ExtractPixmapFromPixmapByPolyShape(pix, {2, 2, 6, 2, 2, 6});
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Width(), 4);
  EXPECT_EQ(cut->Height(), 4);
  EXPECT_EQ(cut->ReadPixel(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(cut->ReadPixel(3, 3), 0u);
  // Two points enclose no area, so there is no result.
  EXPECT_EQ(ExtractPixmapFromPixmapByPolyShape(pix, {0, 0, 1, 1}), nullptr);
}

TEST(ImageHelperTest, DrawingPartsAndClippingToAViewport) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(200, 200));
  auto image = CreateImage(20, 10, 1, 0);
  SetImageHandle(image, 5, 5);
  // A reference, so it follows later draws. The list is cleared between steps to keep the call
  // under test at index 0.
  auto& calls = recording.Backend().calls;

  DrawImageArea(image, 3, 4, 1, 2, 8, 6);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, TDrawKind::ImagePart);
  // The image's handle of 5 is left out when drawing a part.
  EXPECT_EQ(calls[0].hx, 0);
  EXPECT_EQ(calls[0].width, 8);
  EXPECT_EQ(calls[0].sy, 2);

  calls.clear();
  auto viewport = std::make_shared<TRectangle>();
  viewport->Init(10, 10, 10, 100);
  // Placed at y 0 the top cut (10) takes the whole height.
  ClipImageToViewport(image, 5, 0, *viewport, 1, 1);
  EXPECT_TRUE(calls.empty());
  calls.clear();
  ClipImageToViewport(image, 5, 12, *viewport, 1, 1);
  ASSERT_EQ(calls.size(), 1u);
  // The image starts 5 left of the viewport, so 5 source columns are skipped and 10 fit. The
  // target is the clipped corner plus the offset of 1: 5 + 5 + 1 = 11 and 12 + 1 = 13.
  EXPECT_EQ(calls[0].x, 11);
  EXPECT_EQ(calls[0].y, 13);
  EXPECT_EQ(calls[0].sx, 5);
  EXPECT_EQ(calls[0].sw, 10);
  EXPECT_EQ(calls[0].sh, 10);
  calls.clear();
  ClipImageToViewport(image, 100, 0, *viewport, 0, 0);
  EXPECT_TRUE(calls.empty());
  CloseGraphics();
}

}  // namespace

#include "game/game.tilemap.tileextractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/platform.filebudget.h"
#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

constexpr int kTile = 80;
constexpr int kOffsetY = -11;
constexpr int kOverlap = 1;

// Every opaque sheet pixel names its own position, so a cut pixel tells where it came from.
uint32_t SheetPixel(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}

TImagePtr MakeSheet(int width, int height) {
  auto pixmap = TPixmap::Create(width, height, PF_RGBA8888);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixmap->WritePixel(x, y, SheetPixel(x, y));
    }
  }
  return LoadImage(pixmap, 0);
}

TExtractTileImagesResultPtr Cut(const TImagePtr& sheet, const std::string& layout, int trim = 0) {
  return ExtractTileImages(sheet, layout, kTile, trim, 0, kOffsetY, 0, kOverlap);
}

uint32_t Pixel(const TImagePtr& image, int x, int y) {
  return image->frames[0]->ReadPixel(x, y);
}

// A cut image as it lies on the sheet: its size and the sheet position of its top-left pixel.
struct TPlacedCell {
  int index;
  int width, height;
  int originX, originY;
};

// Each pixel is either transparent or the sheet's pixel beneath it; the pixel at `inside`
// (sheet coordinates) is taken, the bottom-left corner of the box is not.
void ExpectCutFromSheet(const TImagePtr& image, const TPlacedCell& cell, int insideX, int insideY) {
  ASSERT_NE(image, nullptr) << "cell " << cell.index;
  ASSERT_EQ(image->width, cell.width) << "cell " << cell.index;
  ASSERT_EQ(image->height, cell.height) << "cell " << cell.index;
  int wrong = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const uint32_t p = Pixel(image, x, y);
      if (p != 0 && p != SheetPixel(cell.originX + x, cell.originY + y)) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "cell " << cell.index;
  EXPECT_EQ(Pixel(image, insideX - cell.originX, insideY - cell.originY),
            SheetPixel(insideX, insideY))
      << "cell " << cell.index;
  EXPECT_EQ(Pixel(image, 0, image->height - 1), 0u) << "cell " << cell.index;
}

TEST(ExtractTileImages, OneCellTakesItsDiamondAndEverythingAbove) {
  const auto sheet = MakeSheet(80, 62);
  for (const std::string layout : {"X", ""}) {
    SCOPED_TRACE("layout \"" + layout + "\"");
    const auto result = Cut(sheet, layout);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->tilesX, 1);
    EXPECT_EQ(result->tilesY, 1);
    EXPECT_EQ(result->tileSize, 80);
    EXPECT_EQ(result->emptyTiles, 0);
    EXPECT_EQ(result->layout, "");
    EXPECT_TRUE(result->offsetsX.empty());
    EXPECT_TRUE(result->offsetsY.empty());
    ASSERT_EQ(result->images.size(), 1u);
    // Rows 11 to 50: from -offsetY down to the front corner at 62 - 11.
    const auto& image = result->images[0];
    ExpectCutFromSheet(image, {0, 80, 40, 0, 11}, 40, 31);
    EXPECT_EQ(Pixel(image, 0, 0), SheetPixel(0, 11));  // the part above reaches full width
    EXPECT_EQ(Pixel(image, 79, 0), SheetPixel(79, 11));
    EXPECT_EQ(Pixel(image, 40, 39), SheetPixel(40, 50));  // front corner
    EXPECT_EQ(Pixel(image, 79, 39), 0u);                  // beside the lower half
  }
}

TEST(ExtractTileImages, CellsOfTwoAndFourCellFootprints) {
  const struct {
    std::string layout;
    int sheetW, sheetH;
    int tilesX, tilesY;
    std::vector<TPlacedCell> cells;
    std::vector<std::pair<int, int>> inside;  // a sheet pixel each cell takes
  } rows[] = {
      // Back corner; back-right edge, reaching one pixel past the sheet's right side.
      {"XX", 120, 90, 2, 1, {{0, 80, 48, 0, 11}, {1, 81, 68, 40, 11}}, {{40, 39}, {80, 59}}},
      // Back corner; back-left edge, its upper part one pixel into the back corner's half.
      {"X\nX", 120, 90, 1, 2, {{0, 80, 48, 40, 11}, {1, 80, 68, 0, 11}}, {{80, 39}, {40, 12}}},
      {"XX\nXX",
       160,
       100,
       2,
       2,
       {{0, 80, 38, 40, 11}, {1, 81, 58, 80, 11}, {2, 80, 58, 0, 11}, {3, 80, 40, 40, 49}},
       {{80, 29}, {120, 49}, {40, 49}, {80, 69}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("layout \"" + row.layout + "\"");
    const auto result = Cut(MakeSheet(row.sheetW, row.sheetH), row.layout);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->tilesX, row.tilesX);
    EXPECT_EQ(result->tilesY, row.tilesY);
    EXPECT_EQ(result->emptyTiles, 0);
    EXPECT_TRUE(result->offsetsX.empty());
    ASSERT_EQ(result->images.size(), row.cells.size());
    for (size_t c = 0; c < row.cells.size(); ++c) {
      ExpectCutFromSheet(result->images[c], row.cells[c], row.inside[c].first,
                         row.inside[c].second);
    }
  }
}

// Put back together, the cells give the whole footprint and everything above the back cells:
// no seam between neighbours stays empty.
TEST(ExtractTileImages, CellsTogetherLeaveNoHole) {
  const auto result = Cut(MakeSheet(160, 100), "XX\nXX");
  ASSERT_NE(result, nullptr);
  const TPlacedCell cells[] = {
      {0, 80, 38, 40, 11}, {1, 81, 58, 80, 11}, {2, 80, 58, 0, 11}, {3, 80, 40, 40, 49}};
  std::set<std::pair<int, int>> covered;
  for (const auto& cell : cells) {
    const auto& image = result->images[static_cast<size_t>(cell.index)];
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if (Pixel(image, x, y) != 0) {
          covered.insert({cell.originX + x, cell.originY + y});
        }
      }
    }
  }
  // Above the side corners (y 49) the full width; below, the front half of the diamond, whose
  // corner is at (80, 89). Edge pixels of the outline itself are left out.
  int holes = 0;
  for (int y = 11; y < 89; ++y) {
    for (int x = 0; x < 160; ++x) {
      const int halfWidth = y <= 49 ? 80 : (89 - y) * 2;
      if (std::abs(2 * x + 1 - 160) < 2 * halfWidth - 4 && !covered.count({x, y})) {
        ++holes;
      }
    }
  }
  EXPECT_EQ(holes, 0);
}

TEST(ExtractTileImages, EmptyCellFoldsIntoANeighbour) {
  // Sheet 160 x 100; on their own the cells would lie at: (0, 0) 80x38 at (40, 11), (1, 0) 81x58
  // at (80, 11), (0, 1) 80x58 at (0, 11), (1, 1) 80x40 at (40, 49).
  const struct {
    std::string layout;
    int emptyIndex;
    TPlacedCell receiver;
    int emptyCentreX, emptyCentreY;
    int offsetY;  // of the receiver
  } rows[] = {
      {"XX\n X", 2, {3, 120, 78, 0, 11}, 40, 49, 0},    // into the next column
      {" X\nXX", 0, {2, 120, 58, 0, 11}, 80, 29, 0},    // into the next row
      {"X \nXX", 1, {3, 120, 78, 40, 11}, 120, 49, 0},  // into the next row
      {"XX\nX ", 3, {2, 120, 78, 0, 11}, 80, 69, -20},  // into the column before, drawn higher
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("layout \"" + row.layout + "\"");
    const auto result = Cut(MakeSheet(160, 100), row.layout);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->emptyTiles, 1);
    ASSERT_EQ(result->images.size(), 4u);
    ASSERT_EQ(result->offsetsX.size(), 4u);
    ASSERT_EQ(result->offsetsY.size(), 4u);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(result->images[static_cast<size_t>(c)] == nullptr, c == row.emptyIndex) << c;
      EXPECT_EQ(result->offsetsX[static_cast<size_t>(c)], 0);
      EXPECT_EQ(result->offsetsY[static_cast<size_t>(c)],
                c == row.receiver.index ? row.offsetY : 0);
    }
    ExpectCutFromSheet(result->images[static_cast<size_t>(row.receiver.index)], row.receiver,
                       row.emptyCentreX, row.emptyCentreY);
  }
}

// Only written characters other than "X" are empty cells: the cell a short row leaves out is
// cut like any other and folded nowhere.
TEST(ExtractTileImages, ShortRowMakesNoEmptyCell) {
  const auto result = Cut(MakeSheet(160, 100), "XX\nX");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->tilesX, 2);
  EXPECT_EQ(result->tilesY, 2);
  EXPECT_EQ(result->emptyTiles, 0);
  EXPECT_TRUE(result->offsetsX.empty());
  EXPECT_TRUE(result->offsetsY.empty());
  ASSERT_EQ(result->images.size(), 4u);
  ExpectCutFromSheet(result->images[2], {2, 80, 58, 0, 11}, 40, 49);
  ExpectCutFromSheet(result->images[3], {3, 80, 40, 40, 49}, 80, 69);
  EXPECT_EQ(result->CreateSpritePack("desk")->sprites.size(), 4u);
}

// A footprint larger than its sheet is cut anyway, with a warning: what lies off the sheet
// comes out transparent, the cut images keep the size of their outlines.
TEST(ExtractTileImages, FootprintOffTheSheetIsCutAsFarAsItGoes) {
  const struct {
    std::string layout;
    int sheetW, sheetH, offsetY;
    std::vector<TPlacedCell> cells;
    std::vector<std::pair<int, int>> inside;
  } rows[] = {
      // Too narrow for two cells side by side: the back-right cell reaches past x 100.
      {"XX", 100, 90, kOffsetY, {{0, 80, 48, 0, 11}, {1, 81, 68, 40, 11}}, {{40, 39}, {80, 59}}},
      // Too low: the diamond's top corner would lie one pixel above the sheet.
      {"X", 80, 50, kOffsetY, {{0, 80, 28, 0, 11}}, {{40, 31}}},
      // Placed lower: the front corner at y 73 lies below the sheet, the top at -11 above it.
      {"X", 80, 62, 11, {{0, 80, 84, 0, -11}}, {{40, 40}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("layout \"" + row.layout + "\" offset " + std::to_string(row.offsetY));
    TCapturedConsole console;
    const auto result = ExtractTileImages(MakeSheet(row.sheetW, row.sheetH), row.layout, kTile, 0,
                                          0, row.offsetY, 0, kOverlap);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->images.size(), row.cells.size());
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const auto& cell = row.cells[c];
      const auto& image = result->images[c];
      ExpectCutFromSheet(image, cell, row.inside[c].first, row.inside[c].second);
      int offSheet = 0;
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
          const int sx = cell.originX + x;
          const int sy = cell.originY + y;
          const bool off = sx < 0 || sy < 0 || sx >= row.sheetW || sy >= row.sheetH;
          offSheet += off && Pixel(image, x, y) != 0;
        }
      }
      EXPECT_EQ(offSheet, 0) << "cell " << c;
    }
    const auto& lines = console.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return line.find("WRN") != std::string::npos &&
                                     line.find("does not fit") != std::string::npos;
                            }),
              1);
  }
}

TEST(ExtractTileImages, TrimCutsRightAndTopBordersOfTheBackgroundOnly) {
  // Transparent background with a block of picture at x 10 to 49, y 30 to 50.
  auto pixmap = TPixmap::Create(80, 62, PF_RGBA8888);
  pixmap->ClearPixels(0);
  for (int y = 30; y <= 50; ++y) {
    for (int x = 10; x <= 49; ++x) {
      pixmap->WritePixel(x, y, SheetPixel(x, y));
    }
  }
  const auto result = Cut(LoadImage(pixmap, 0), "X", 1);
  ASSERT_NE(result, nullptr);
  const auto& image = result->images[0];
  // The cut (80 x 40 from row 11) loses 30 columns on the right and 19 rows at the top.
  ExpectCutFromSheet(image, {0, 50, 21, 0, 30}, 10, 30);
  EXPECT_EQ(Pixel(image, 0, 0), 0u);  // the left border stays
}

TEST(ExtractTileImages, BadSheetsFailCleanly) {
  const auto sheet = MakeSheet(80, 62);
  EXPECT_EQ(Cut(nullptr, "X"), nullptr);
  EXPECT_EQ(Cut(std::make_shared<TImage>(), "X"), nullptr);  // no frame
  EXPECT_EQ(ExtractTileImages(sheet, "X", 0, 0, 0, kOffsetY, 0, kOverlap), nullptr);
  EXPECT_EQ(ExtractTileImages(sheet, "X", 2, 0, 0, kOffsetY, 0, kOverlap), nullptr);
  EXPECT_EQ(ExtractTileImages(sheet, "XX", 0x7FFFFFFF, 0, 0, kOffsetY, 0, kOverlap), nullptr);
  EXPECT_EQ(ExtractTileImages(sheet, "X", 0x10000000, 0, 0, kOffsetY, 0, kOverlap), nullptr);
}

TEST(ExtractTileImages, LayoutWithoutAFirstRowCutsNothing) {
  const auto result = Cut(MakeSheet(80, 62), "\nX");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->tilesX, 0);
  EXPECT_EQ(result->tilesY, 0);
  EXPECT_TRUE(result->images.empty());
  const auto pack = result->CreateSpritePack("nothing");
  EXPECT_EQ(pack->name, "nothing_pack");
  EXPECT_TRUE(pack->sprites.empty());
}

// The pack image holds each cell image at its sprite's top-left corner, in an area two pixels
// wider and higher whose margin stays transparent; no two areas overlap.
void ExpectPackHoldsImages(const TSpritePackPtr& pack,
                           const std::vector<std::pair<std::string, TImagePtr>>& expected) {
  ASSERT_NE(pack->image, nullptr);
  const auto packPixmap = pack->image->frames[0];
  ASSERT_EQ(pack->sprites.size(), expected.size());
  for (size_t s = 0; s < expected.size(); ++s) {
    const auto& sprite = pack->sprites[s];
    const auto& image = expected[s].second;
    SCOPED_TRACE(expected[s].first);
    EXPECT_EQ(sprite->name, expected[s].first);
    EXPECT_EQ(sprite->parent, pack);
    EXPECT_EQ(sprite->area->GetIntW(), image->width + 2);
    EXPECT_EQ(sprite->area->GetIntH(), image->height + 2);
    const int ax = sprite->area->GetIntX();
    const int ay = sprite->area->GetIntY();
    ASSERT_LE(ax + sprite->area->GetIntW(), packPixmap->Width());
    ASSERT_LE(ay + sprite->area->GetIntH(), packPixmap->Height());
    int wrong = 0;
    for (int y = 0; y < image->height + 2; ++y) {
      for (int x = 0; x < image->width + 2; ++x) {
        const uint32_t want = x < image->width && y < image->height ? Pixel(image, x, y) : 0u;
        wrong += packPixmap->ReadPixel(ax + x, ay + y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    for (size_t o = 0; o < s; ++o) {
      EXPECT_FALSE(sprite->area->Intersects(*pack->sprites[o]->area)) << "with sprite " << o;
    }
  }
}

TEST(CreateSpritePack, OneCellSpriteTakesThePackName) {
  const auto result = Cut(MakeSheet(80, 62), "X");
  ASSERT_NE(result, nullptr);
  const auto pack = result->CreateSpritePack("tile_floor_1x1");
  EXPECT_EQ(pack->name, "tile_floor_1x1_pack");
  ExpectPackHoldsImages(pack, {{"tile_floor_1x1", result->images[0]}});
  EXPECT_EQ(pack->sprites[0]->area->GetIntW(), 82);
  EXPECT_EQ(pack->sprites[0]->area->GetIntH(), 42);
  EXPECT_EQ(pack->sprites[0]->offset->GetTop(), 0);
}

TEST(CreateSpritePack, CellSpritesByColumnAndRowLaidOutByTheAtlas) {
  const auto full = Cut(MakeSheet(160, 100), "XX\nXX");
  ASSERT_NE(full, nullptr);
  const auto pack = full->CreateSpritePack("desk_2x2");
  EXPECT_EQ(pack->name, "desk_2x2_pack");
  // Column by column, each from the back row forward.
  ExpectPackHoldsImages(pack, {{"desk_2x2_0x0", full->images[0]},
                               {"desk_2x2_0x1", full->images[2]},
                               {"desk_2x2_1x0", full->images[1]},
                               {"desk_2x2_1x1", full->images[3]}});

  const auto folded = Cut(MakeSheet(160, 100), "XX\nX ");
  ASSERT_NE(folded, nullptr);
  const auto foldedPack = folded->CreateSpritePack("desk");
  ExpectPackHoldsImages(foldedPack, {{"desk_0x0", folded->images[0]},
                                     {"desk_0x1", folded->images[2]},
                                     {"desk_1x0", folded->images[1]}});
  // The cell that took in the empty one is drawn a quarter cell higher.
  EXPECT_EQ(foldedPack->sprites[1]->offset->GetTop(), -20);
  EXPECT_EQ(foldedPack->sprites[1]->offset->GetLeft(), 0);
  EXPECT_EQ(foldedPack->sprites[0]->offset->GetTop(), 0);
}

// What an image holds: its frames' buffers and its textures.
int64_t HeldBy(const TImagePtr& image) {
  int64_t bytes = TextureCost(image->width, image->height, image->FrameCount());
  for (const auto& frame : image->frames) {
    bytes += frame->BufferBytes();
  }
  return bytes;
}

// The sprites hold their pack (the registry keeps both for the run): let go of both.
void Drop(TSpritePackPtr& pack) {
  for (const auto& sprite : pack->sprites) {
    sprite->parent = nullptr;
  }
  pack.reset();
}

bool LoggedPart(const std::string& part) {
  const auto lines = LoggedLines();
  return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
    return line.find(part) != std::string::npos;
  });
}

// Every pixmap and texture made on the way from a sheet to its pack is charged where it is made,
// so the budget's figure is the bytes held at each step whatever the sheet's shape: the sheet,
// the cells cut from it, the pack's picture. That picture covers the cells laid out and no more:
// a tall wall's cell costs its own pixels, not a square as high as it.
TEST(CreateSpritePack, TheBudgetHoldsWhatASheetItsCellsAndItsPackTake) {
  const struct {
    const char* name;
    int width, height;
    const char* layout;
    int packWidth, packHeight;
  } cases[] = {
      {"floor", 80, 62, "X", 80, 40},
      {"tall wall", 80, 4200, "X", 80, 4178},
      {"wide wall", 4200, 62, "X", 80, 40},
      {"folded desk", 160, 100, "XX\nX ", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileBudgetOverride budget(int64_t{1} << 30);
    TImagePtr sheet = MakeSheet(c.width, c.height);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(FileBudgetCharged(), int64_t{c.width} * c.height * 8);
    TExtractTileImagesResultPtr result = Cut(sheet, c.layout);
    ASSERT_NE(result, nullptr);
    int64_t held = HeldBy(sheet);
    for (const auto& cell : result->images) {
      held += cell ? HeldBy(cell) : 0;
    }
    EXPECT_EQ(FileBudgetCharged(), held);
    TSpritePackPtr pack = result->CreateSpritePack(c.name);
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(pack->image, nullptr);
    int right = 0, bottom = 0;
    for (const auto& sprite : pack->sprites) {
      right = std::max(right, sprite->area->GetIntX() + sprite->area->GetIntW());
      bottom = std::max(bottom, sprite->area->GetIntY() + sprite->area->GetIntH());
    }
    EXPECT_EQ(pack->image->width, right);
    EXPECT_EQ(pack->image->height, bottom);
    if (c.packWidth > 0) {
      EXPECT_EQ(pack->image->width, c.packWidth + 2);
      EXPECT_EQ(pack->image->height, c.packHeight + 2);
    }
    EXPECT_EQ(FileBudgetCharged(), held + HeldBy(pack->image));
    sheet.reset();
    result.reset();
    EXPECT_EQ(FileBudgetCharged(), HeldBy(pack->image));
    Drop(pack);
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
}

// Cells whose pack's picture would have a side past the texture size every driver offers are
// refused, saying so; one side of exactly the limit is made. A pack's picture the budget has no
// room for is refused too, saying what the files hold.
TEST(CreateSpritePack, APackPastItsLimitsIsRefusedWithALine) {
  // The log, in a folder of the test's own, gone with the framework's state at the end.
  const TTempWorkingFolder folder;
  struct TLogged {
    TLogged() { InitLogger(); }
    ~TLogged() { ResetFramework(); }
  } const logged;
  const auto packOf = [](int width, int height) {
    auto cells = std::make_shared<TExtractTileImagesResult>();
    cells->tilesX = 1;
    cells->tilesY = 1;
    cells->images = {CreateImage(width, height, 1, 0)};
    return cells;
  };
  {
    const TFileBudgetOverride budget(int64_t{1} << 30);
    for (auto edge : {packOf(20, kMaxPackPictureSide - 2)->CreateSpritePack("edge"),
                      packOf(kMaxPackPictureSide - 2, 20)->CreateSpritePack("edge")}) {
      ASSERT_NE(edge, nullptr);
      EXPECT_EQ(std::max(edge->image->width, edge->image->height), kMaxPackPictureSide);
      Drop(edge);
    }
    EXPECT_EQ(packOf(20, kMaxPackPictureSide - 1)->CreateSpritePack("tall"), nullptr);
    EXPECT_TRUE(
        LoggedPart("The cells of \"tall\" take a picture of 22 x 8193 pixels: a side "
                   "may have at most 8192. Not made."));
    EXPECT_EQ(packOf(kMaxPackPictureSide - 1, 20)->CreateSpritePack("wide"), nullptr);
    EXPECT_TRUE(LoggedPart("The cells of \"wide\" take a picture of 8193 x 22 pixels"));
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  // The cell of 10 x 10 holds 800 bytes; its pack's picture of 12 x 12 would take 1152.
  const TFileBudgetOverride budget(800 + 1151);
  const auto cells = packOf(10, 10);
  EXPECT_EQ(cells->CreateSpritePack("dear"), nullptr);
  EXPECT_TRUE(
      LoggedPart("The cells of \"dear\" take a picture of 12 x 12 pixels, 1152 bytes with "
                 "its texture, and the files loaded hold 800 of at most 1951 bytes. Not "
                 "made."));
  EXPECT_EQ(FileBudgetCharged(), 800);
}

TEST(DrawPolyOutline, ClosesThePolygonWithLines) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(100, 100));
  auto& calls = recording.Backend().calls;
  calls.clear();
  EXPECT_EQ(DrawPolyOutline({0, 0, 10, 0}), 0);
  EXPECT_TRUE(calls.empty());

  EXPECT_EQ(DrawPolyOutline({0, 0, 10, 0, 10, 20}), 0);
  ASSERT_EQ(calls.size(), 3u);
  const float expected[3][4] = {{0, 0, 10, 0}, {10, 0, 10, 20}, {10, 20, 0, 0}};
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(calls[c].kind, TDrawKind::Line);
    EXPECT_EQ(calls[c].x, expected[c][0]);
    EXPECT_EQ(calls[c].y, expected[c][1]);
    EXPECT_EQ(calls[c].width, expected[c][2]);
    EXPECT_EQ(calls[c].height, expected[c][3]);
  }
  EndGraphics();
}

}  // namespace

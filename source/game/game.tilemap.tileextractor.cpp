#include "game/game.tilemap.tileextractor.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "platform/platform.filebudget.h"
#include "platform/platform.input.h"
#include "platform/platform.unicode.h"
#include "platform/platform.windowsystem.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.gfx.spriteatlas.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.rectangle.h"

QUORM_REGISTER_CLASS(TExtractTileImagesResult)

int32_t extractTileImagesDebug = 0;

namespace {

constexpr int32_t kEmpty = 0;
constexpr int32_t kCell = 1;
// Where an empty cell's image went.
constexpr int32_t kMergedDown = 2;
constexpr int32_t kMergedRight = 4;
constexpr int32_t kMergedLeft = 8;

// The layout as rows of code points. Characters past the first row's length lie outside the
// footprint and are ignored.
std::vector<std::u32string> SplitLayout(const std::string& layout) {
  std::vector<std::u32string> rows;
  const std::string text = layout.empty() ? "X" : layout;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    rows.push_back(Utf8ToCodePoints(text.substr(start, end - start)));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return rows;
}

// Cell geometry: (x0, y0) is the bottom-left reference of cell (i, j) on the sheet. The diamond
// then has its left corner at (x0, y0 - a/4), top (x0 + a/2, y0 - a/2), right (x0 + a, y0 - a/4)
// and bottom (x0 + a/2, y0). Every product is divided on its own, truncating, as the map's
// positions are.
struct TCellGeometry {
  int32_t a = 0;
  int32_t tilesX = 0;
  int32_t tilesY = 0;
  int32_t sheetHeight = 0;
  int32_t offsetY = 0;

  int32_t X0(int32_t i, int32_t j) const { return (i - j) * a / 2 + (tilesY - 1) * a / 2; }
  int32_t Y0(int32_t i, int32_t j) const {
    return (i + j) * a / 4 + offsetY + sheetHeight - (tilesX - 1) * a / 4 - (tilesY - 1) * a / 4;
  }
};

// The cut outline of a cell. Inner cells take their diamond only; cells on the back edges also
// take what stands above them up to `top`: the back corner its full width, a back-right cell its
// right half, a back-left cell its left half, the halves widened by `overlap` so that no seam
// opens between neighbours.
std::vector<int32_t> Flatten(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  std::vector<int32_t> values;
  for (const auto& [x, y] : points) {
    values.push_back(x);
    values.push_back(y);
  }
  return values;
}

std::vector<int32_t> CellPolygon(const TCellGeometry& g, int32_t i, int32_t j, int32_t top,
                                 int32_t overlap) {
  const int32_t a = g.a;
  const int32_t x0 = g.X0(i, j);
  const int32_t y0 = g.Y0(i, j);
  const std::pair<int32_t, int32_t> left{x0, y0 - a / 4};
  const std::pair<int32_t, int32_t> upper{x0 + a / 2, y0 - a * 2 / 4};
  const std::pair<int32_t, int32_t> right{x0 + a, y0 - a / 4};
  const std::pair<int32_t, int32_t> lower{x0 + a / 2, y0};
  if (i > 0 && j > 0) {
    return Flatten({left, upper, right, lower});
  }
  if (i == 0 && j == 0) {
    return Flatten({left, {x0, top}, {x0 + a, top}, right, lower});
  }
  if (j == 0) {
    return Flatten({left,
                    upper,
                    {x0 + a / 2, top},
                    {x0 + a + overlap, top},
                    {x0 + a + overlap, y0 - a / 4},
                    lower});
  }
  return Flatten({left,
                  {x0, top},
                  {x0 + a / 2 + overlap, top},
                  {x0 + a / 2 + overlap, y0 - a * 2 / 4},
                  right,
                  lower});
}

// The cell arithmetic runs in 32 bits; a tile size that would overflow it cannot be cut at all.
bool GeometryInRange(int32_t tilesX, int32_t tilesY, int32_t a, int32_t sheetHeight,
                     int32_t offsetY, int32_t overlap) {
  const int64_t extent = (static_cast<int64_t>(tilesX) + tilesY + 2) * a +
                         std::abs(static_cast<int64_t>(sheetHeight)) +
                         std::abs(static_cast<int64_t>(offsetY)) +
                         std::abs(static_cast<int64_t>(overlap));
  return extent <= INT32_MAX / 4;
}

// Whether every diamond of the footprint lies on the sheet. One that does not is still cut: the
// part off the sheet comes out transparent, and the map shows a hole there.
bool FootprintFits(const TCellGeometry& g, int32_t width, int32_t height) {
  for (int32_t j = 0; j < g.tilesY; ++j) {
    for (int32_t i = 0; i < g.tilesX; ++i) {
      const int32_t x0 = g.X0(i, j);
      const int32_t y0 = g.Y0(i, j);
      if (x0 < 0 || x0 + g.a > width || y0 - g.a * 2 / 4 < 0 || y0 > height) {
        return false;
      }
    }
  }
  return true;
}

// A cleared pixmap in the receiving image's format for one fold of an empty cell.
TPixmapPtr NewFoldPixmap(const TImagePtr& receiver, int32_t width, int32_t height) {
  const TPixmapPtr frame = LockImage(receiver, 0);
  return TPixmap::Create(width, height, frame ? frame->Format() : PF_RGBA8888, 4);
}

void ShowCut(const TImagePtr& sheet, const TPixmapPtr& frame, const TImagePtr& cut,
             const std::vector<int32_t>& polygon) {
  Cls();
  DrawImage(sheet, 0, 0);
  const TImagePtr copy = LoadImage(frame->Copy(), 0);
  if (copy) {
    DrawImage(copy, 200, 0);
  }
  if (cut) {
    DrawImage(cut, 400, 0);
  }
  DrawPolyOutline(std::vector<float>(polygon.begin(), polygon.end()));
  Flip();
  FlushKeys();
  while (true) {
    PollSystem();
    if (KeyHit(KEY_ESCAPE) || AppTerminate()) {
      std::exit(0);
    }
    for (int key = 1; key < 256; ++key) {
      if (KeyHit(key)) {
        return;
      }
    }
  }
}

void LogFailure(const std::string& message) {
  TLogger::Log("ExtractTileImages", message, LOG_ERR);
}

// A cell's picture, or the image drawn of it, that the file budget had no room for.
TExtractTileImagesResultPtr Refused(const TPixmapPtr& sheet) {
  LogFailure("Cannot cut tile images: the cells of a sheet of " + std::to_string(sheet->Width()) +
             " x " + std::to_string(sheet->Height()) +
             " pixels pass the file budget: " + FileBudgetState() + ".");
  return nullptr;
}

}  // namespace

// Cutting, then folding. Each cell is cut by its polygon into an image of the polygon's bounding
// box. An empty cell of the footprint still gets cut (it holds the parts of its neighbours'
// pictures that overhang it); three passes then fold it into a neighbour: downwards into the
// next row, else right into the next column, else left into the column before, which then is
// drawn a quarter cell higher because its image grew at the bottom.
TExtractTileImagesResultPtr ExtractTileImages(const TImagePtr& sheet, const std::string& layout,
                                              int32_t tileSize, int32_t trim, int32_t,
                                              int32_t offsetY, int32_t, int32_t overlapX) {
  const TPixmapPtr frame = LockImage(sheet, 0);
  if (!frame || frame->Width() <= 0 || frame->Height() <= 0) {
    LogFailure("Cannot cut tile images: the sheet has no picture.");
    return nullptr;
  }
  if (tileSize < 4) {
    LogFailure("Cannot cut tile images: tile size " + std::to_string(tileSize) + " is too small.");
    return nullptr;
  }

  auto result = std::make_shared<TExtractTileImagesResult>();
  result->tileSize = tileSize;
  const std::vector<std::u32string> rows = SplitLayout(layout);
  if (rows.empty() || rows.front().empty()) {
    return result;
  }
  const int32_t tilesX = static_cast<int32_t>(rows.front().size());
  const int32_t tilesY = static_cast<int32_t>(rows.size());
  result->tilesX = tilesX;
  result->tilesY = tilesY;

  const int32_t a = tileSize;
  if (!GeometryInRange(tilesX, tilesY, a, frame->Height(), offsetY, overlapX)) {
    LogFailure("Cannot cut tile images: tile size " + std::to_string(a) + " is too large.");
    return nullptr;
  }
  const TCellGeometry g{a, tilesX, tilesY, frame->Height(), offsetY};
  if (!FootprintFits(g, frame->Width(), frame->Height())) {
    TLogger::Log("ExtractTileImages",
                 "A footprint of " + std::to_string(tilesX) + "x" + std::to_string(tilesY) +
                     " cells of size " + std::to_string(a) + " does not fit a sheet of " +
                     std::to_string(frame->Width()) + "x" + std::to_string(frame->Height()) +
                     " pixels; the cells are cut as far as the sheet goes.",
                 LOG_WRN);
  }

  const size_t cellCount = static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY);
  std::vector<int32_t> state(cellCount, kEmpty);
  std::vector<TImagePtr> image(cellCount);
  std::vector<int32_t> offX(cellCount, 0);
  std::vector<int32_t> offY(cellCount, 0);
  const auto at = [tilesX](int32_t i, int32_t j) {
    return static_cast<size_t>(j) * static_cast<size_t>(tilesX) + static_cast<size_t>(i);
  };

  // Only written characters count: a short row leaves its missing cells at state 0 without
  // making them empty cells, so they are cut but take part in no fold unless another cell is empty.
  for (int32_t j = 0; j < tilesY; ++j) {
    const std::u32string& row = rows[static_cast<size_t>(j)];
    const int32_t written = std::min(tilesX, static_cast<int32_t>(row.size()));
    for (int32_t i = 0; i < written; ++i) {
      if (row[static_cast<size_t>(i)] == U'X') {
        state[at(i, j)] = kCell;
      } else {
        ++result->emptyTiles;
      }
    }
  }

  for (int32_t i = 0; i < tilesX; ++i) {
    for (int32_t j = 0; j < tilesY; ++j) {
      const std::vector<int32_t> polygon = CellPolygon(g, i, j, -offsetY, overlapX);
      const TImagePtr cut = LoadImageSharing(ExtractPixmapFromPixmapByPolyShape(frame, polygon), 0);
      if (extractTileImagesDebug) {
        ShowCut(sheet, frame, cut, polygon);
      }
      image[at(i, j)] = cut;
    }
  }

  // A fold needs both images; with more than one empty cell a neighbour may already have been
  // folded away, and then the empty cell keeps its own image.
  if (result->emptyTiles > 0) {
    for (int32_t j = 0; j + 1 < tilesY; ++j) {
      for (int32_t i = 0; i < tilesX; ++i) {
        const TImagePtr from = image[at(i, j)];
        const TImagePtr into = image[at(i, j + 1)];
        if (state[at(i, j)] != kEmpty || !from || !into) {
          continue;
        }
        const int32_t w = into->width + a / 2;
        const int32_t h = std::max(into->height, from->height + a / 4);
        const TPixmapPtr pixmap = NewFoldPixmap(into, w, h);
        if (!pixmap) {
          return Refused(frame);
        }
        pixmap->Paste(*LockImage(into, 0), 0, h - into->height);
        DrawImageOnImage(from, pixmap, a / 2, 0);
        image[at(i, j + 1)] = LoadImageSharing(pixmap, 0);
        state[at(i, j)] = kMergedDown;
        image[at(i, j)] = nullptr;
      }
    }
    for (int32_t j = 0; j < tilesY; ++j) {
      for (int32_t i = 0; i + 1 < tilesX; ++i) {
        const TImagePtr from = image[at(i, j)];
        const TImagePtr into = image[at(i + 1, j)];
        if (state[at(i, j)] != kEmpty || !from || !into) {
          continue;
        }
        const int32_t w = std::max(from->width, into->width) + a / 2;
        const int32_t h = std::max(into->height, from->height + a / 4);
        const TPixmapPtr pixmap = NewFoldPixmap(into, w, h);
        if (!pixmap) {
          return Refused(frame);
        }
        pixmap->Paste(*LockImage(into, 0), a / 2, h - into->height);
        DrawImageOnImage(from, pixmap, 0, 0);
        image[at(i + 1, j)] = LoadImageSharing(pixmap, sheet->flags);
        state[at(i, j)] = kMergedRight;
        image[at(i, j)] = nullptr;
      }
    }
    for (int32_t j = 0; j < tilesY; ++j) {
      for (int32_t i = tilesX - 1; i >= 1; --i) {
        const TImagePtr from = image[at(i, j)];
        const TImagePtr into = image[at(i - 1, j)];
        if (state[at(i, j)] != kEmpty || !from || !into) {
          continue;
        }
        const int32_t w = std::max(from->width, into->width) + a / 2;
        const int32_t h = std::max(into->height + a / 4, from->height);
        const TPixmapPtr pixmap = NewFoldPixmap(into, w, h);
        if (!pixmap) {
          return Refused(frame);
        }
        pixmap->Paste(*LockImage(into, 0), 0, 0);
        DrawImageOnImage(from, pixmap, w - into->width, h - from->height);
        image[at(i - 1, j)] = LoadImageSharing(pixmap, sheet->flags);
        offY[at(i - 1, j)] = -a / 4;
        state[at(i, j)] = kMergedLeft;
        image[at(i, j)] = nullptr;
      }
    }
  }

  result->images = image;
  for (size_t cell = 0; cell < cellCount; ++cell) {
    if (!image[cell] && state[cell] != kMergedDown && state[cell] != kMergedRight &&
        state[cell] != kMergedLeft) {
      return Refused(frame);
    }
  }
  if (result->emptyTiles > 0) {
    result->offsetsX = offX;
    result->offsetsY = offY;
  }

  if (trim) {
    const auto trimColor =
        std::make_shared<TColor>()->FromInt(static_cast<int32_t>(frame->ReadPixel(0, 0)));
    for (TImagePtr& cell : result->images) {
      if (cell) {
        cell = TrimImage(cell, nullptr, trimColor, 0, false, true, true, false);
        if (!cell) {
          return Refused(frame);
        }
      }
    }
  }
  return result;
}

// The pack's picture is laid out by the atlas; each image sits in the top-left corner of an
// element two pixels larger, so that filtered drawing never bleeds a neighbour's edge in. The
// atlas grows as a square of powers of two while it places them, but the picture only takes what
// the elements cover: a tall cell of a wall costs its own pixels, not a square of its height.
TSpritePackPtr TExtractTileImagesResult::CreateSpritePack(const std::string& name) {
  auto pack = std::make_shared<TSpritePack>()->Init(nullptr, name + "_pack");
  const TSpriteAtlasPtr atlas = TSpriteAtlas::Create(64, 64);

  const auto elementName = [&name](int32_t x, int32_t y) {
    return name + "_" + std::to_string(x) + "x" + std::to_string(y);
  };
  const auto imageAt = [this](int32_t x, int32_t y) -> TImagePtr {
    const size_t index =
        static_cast<size_t>(y) * static_cast<size_t>(tilesX) + static_cast<size_t>(x);
    return index < images.size() ? images[index] : nullptr;
  };

  for (int32_t x = 0; x < tilesX; ++x) {
    for (int32_t y = 0; y < tilesY; ++y) {
      if (const TImagePtr cell = imageAt(x, y)) {
        atlas->AddElement(elementName(x, y), cell->width + 2, cell->height + 2);
      }
    }
  }
  int64_t width = 1, height = 1;
  for (const auto& [element, area] : atlas->elements) {
    width = std::max<int64_t>(width, int64_t{area->GetIntX()} + area->GetIntW());
    height = std::max<int64_t>(height, int64_t{area->GetIntY()} + area->GetIntH());
  }
  if (width > kMaxPackPictureSide || height > kMaxPackPictureSide) {
    LogFailure("The cells of \"" + name + "\" take a picture of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels: a side may have at most " +
               std::to_string(kMaxPackPictureSide) + ". Not made.");
    return nullptr;
  }
  TPixmapPtr pixmap =
      TPixmap::Create(static_cast<int>(width), static_cast<int>(height), PF_RGBA8888, 4);
  // The pack's picture is drawn as it is: it keeps the pixels laid out here, with no copy.
  const TImagePtr image = pixmap ? LoadImageSharing(pixmap, -1) : nullptr;
  if (!image) {
    pixmap.reset();
    LogFailure("The cells of \"" + name + "\" take a picture of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels, " +
               std::to_string(PictureCost(width, height) + TextureCost(width, height)) +
               " bytes with its texture, and " + FileBudgetState() + ". Not made.");
    return nullptr;
  }
  const bool oneCell = tilesX == 1 && tilesY == 1;
  for (int32_t x = 0; x < tilesX; ++x) {
    for (int32_t y = 0; y < tilesY; ++y) {
      const TImagePtr cell = imageAt(x, y);
      const auto element = cell ? atlas->elements.find(elementName(x, y)) : atlas->elements.end();
      if (element == atlas->elements.end()) {
        continue;
      }
      const TRectanglePtr& area = element->second;
      DrawImageOnImage(cell, pixmap, static_cast<int32_t>(area->GetX()),
                       static_cast<int32_t>(area->GetY()));
      auto sprite = std::make_shared<TSprite>()->Init(pack, oneCell ? name : element->first, area,
                                                      nullptr, 0, nullptr, 0);
      const size_t index =
          static_cast<size_t>(y) * static_cast<size_t>(tilesX) + static_cast<size_t>(x);
      if (!offsetsX.empty() && index < offsetsX.size()) {
        const float top = index < offsetsY.size() ? static_cast<float>(offsetsY[index]) : 0.0f;
        sprite->offset =
            std::make_shared<TRectangle>()->setTLBR(top, static_cast<float>(offsetsX[index]), 0, 0);
      }
      pack->AddSprite(sprite);
    }
  }
  pack->image = image;
  return pack;
}

int32_t DrawPolyOutline(const std::vector<float>& polygon) {
  if (polygon.size() < 6) {
    return 0;
  }
  const size_t points = polygon.size() / 2;
  for (size_t p = 0; p < points; ++p) {
    const size_t q = (p + 1) % points;
    DrawLine(polygon[2 * p], polygon[2 * p + 1], polygon[2 * q], polygon[2 * q + 1]);
  }
  return 0;
}

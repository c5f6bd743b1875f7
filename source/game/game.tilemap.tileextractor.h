#pragma once
// Cutting isometric sheets into per-cell images. Walls, floor tiles and desks are painted as one
// picture each, standing on a footprint of one or more map cells; the map draws every cell on its
// own in depth order, so each sheet is cut along the cells' diamonds. Cells at the back of the
// footprint keep everything above them up to the sheet's top, the others only their diamond.
// Empty cells of a footprint are folded into a neighbour's image. The asset loader cuts each
// sheet once at start-up and keeps the sprite pack made from the result. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.object.h"
#include "quorm/base.gfx.sprite.h"

class TExtractTileImagesResult;
using TExtractTileImagesResultPtr = std::shared_ptr<TExtractTileImagesResult>;

// The longest side the picture of a pack cut from a sheet may have: the texture size every
// OpenGL 3.3 driver offers, as for a picture read from a file.
constexpr int32_t kMaxPackPictureSide = kMaxPictureSide;

// The cut images of one sheet, indexed row × tilesX + column.
class TExtractTileImagesResult : public TObject {
  QUORM_CLASS(TExtractTileImagesResult, TObject)
 public:
  // Null where the cell's image was folded into a neighbour's.
  std::vector<TImagePtr> images;
  // Drawing offsets per cell; both empty when the layout has no empty cell.
  std::vector<int32_t> offsetsX;
  std::vector<int32_t> offsetsY;
  std::string layout;  // not filled by the extractor
  int32_t tilesX = 0;
  int32_t tilesY = 0;
  // Width of one cell's diamond in pixels; its height is half of it.
  int32_t tileSize = 0;
  // Layout characters other than "X".
  int32_t emptyTiles = 0;

  // One pack "<name>_pack" whose image holds every cut image; one sprite per present cell, named
  // "<name>_<column>x<row>", or just <name> for a one-cell layout. The image is as large as the
  // cells laid out need. Null, with a line naming `name`, when a side of it would pass
  // kMaxPackPictureSide or its pixels and texture the file budget.
  virtual TSpritePackPtr CreateSpritePack(const std::string& name);
};

// Nonzero: every cut is shown on screen and waits for a key (Escape ends the program).
extern int32_t extractTileImagesDebug;

// Cuts frame 0 of the sheet by the layout: one line per footprint row (separated by "\n"), one
// character per column, "X" for a cell of the footprint; "" counts as "X". The footprint's front
// corner lies at y = sheet height + offsetY, the parts above the back cells start at y = -offsetY
// and reach overlapX pixels into their right-hand neighbour. With trim set, each image loses its
// right and top borders in the colour of the sheet's top-left pixel. The fifth and seventh
// arguments have no effect.
// Null (with a logged error) when there is no sheet, the sheet has no pixels, the tile size is
// below 4 or the footprint does not lie on the sheet.
[[nodiscard]] TExtractTileImagesResultPtr ExtractTileImages(const TImagePtr& sheet,
                                                            const std::string& layout,
                                                            int32_t tileSize, int32_t trim,
                                                            int32_t /*unused*/, int32_t offsetY,
                                                            int32_t /*unused*/, int32_t overlapX);

// Outlines the polygon (x0, y0, x1, y1, ...) in the current colour, closing it; fewer than six
// values draw nothing. Returns 0.
int32_t DrawPolyOutline(const std::vector<float>& polygon);

#pragma once
// Free functions on the platform's images and pixmaps: drawing parts of images, compositing one
// picture onto another, recolouring, outlining, blurring, trimming, cutting out by mask or
// polygon, copying, and point-in-polygon tests. Pixel values are 0xAARRGGBB. Where an argument
// may be an image or a pixmap, an image is used through the pixmap of its first frame (locked,
// so changes show when it is drawn next). New images made from pixmaps get the platform's
// default image flags unless a function says otherwise. Null or frameless inputs give null (or
// false); nothing is logged. Main thread only.

#include <cstdint>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.rectangle.h"

// The source rectangle of the frame, unscaled, with its top-left corner at (x, y); the image's
// handle is not applied.
void DrawImageArea(const TImagePtr& image, float x, float y, float sourceX, float sourceY,
                   float sourceWidth, float sourceHeight, int frame = 0);
// The part of the image placed at (x, y) that lies inside the viewport, moved by the offsets.
void ClipImageToViewport(const TImagePtr& image, float x, float y, const TRectangle& viewport,
                         float offsetX, float offsetY, int frame = 0);
// The smallest power of two not below n (n from 1 to 2^31); 0 gives 0.
int32_t NextPowerOfTwo(int32_t n);

// Composites the source over the destination (non-premultiplied "over") with its top-left
// corner at (x, y); a colour scales the source channels and alpha. Positions outside the
// destination are skipped. False when either side is neither an image nor a pixmap.
bool DrawImageOnImage(const TObjectPtr& source, const TObjectPtr& destination, int32_t x, int32_t y,
                      const TColorPtr& color = nullptr);

// Every pixel takes the colour's red, green and blue and keeps its alpha.
[[nodiscard]] TImagePtr ConvertToSingleColor(const TImagePtr& image, int32_t argb);
// Only an outline around the parts more opaque than the threshold (0 to 1), in a picture larger
// by `border` on every side.
[[nodiscard]] TImagePtr ConvertToOutLine(const TImagePtr& image, int32_t lineWidth,
                                         float alphaThreshold, int32_t argb, int32_t border);
// Blurs in place with four directional passes; returns the pixmap.
TPixmapPtr blurPixmap(const TPixmapPtr& pixmap, float factor, int32_t ignoreColor);
// An RGBA copy whose grey pixels are coloured: mode 0 multiply, 1 screen, 2 overlay.
[[nodiscard]] TPixmapPtr ColorizePixmapCopy(const TPixmapPtr& pixmap, const TColor& color,
                                            int32_t mode);
// ColorizePixmapCopy turned into an image: an animation image of cells when cellWidth and
// cellCount are above 0, else a one-frame image with default flags.
[[nodiscard]] TImagePtr ColorizeImageCopy(const TObjectPtr& picture, const TColor& color,
                                          int32_t cellWidth = -1, int32_t cellHeight = -1,
                                          int32_t firstCell = 0, int32_t cellCount = 0,
                                          int32_t flags = -1, int32_t mode = 0);
// Changes the saturation of every coloured, not transparent pixel in place; returns the pixmap.
TPixmapPtr AdjustPixmapSaturation(const TPixmapPtr& pixmap, float saturation);
// A copy of the mask whose visible pixels take the colour of the source beneath (mask placed at
// x, y) with the two alphas multiplied.
[[nodiscard]] TPixmapPtr ExtractPixmapFromPixmap(const TPixmapPtr& source, const TPixmapPtr& mask,
                                                 int32_t x, int32_t y);
// A new image with the same size, flags, mask colour, handle and copies of every frame.
[[nodiscard]] TImagePtr CopyImage(const TImagePtr& image);
// The picture cut down to its content on the chosen sides; a trim colour component below 0
// matches anything, a null colour means the colour of pixel (0, 0). `offsets` (may be null)
// receives the cut amounts through setTLBR. A padding above 0 surrounds the result with
// transparent pixels.
[[nodiscard]] TImagePtr TrimImage(const TObjectPtr& picture, const TRectanglePtr& offsets,
                                  const TColorPtr& trimColor, int32_t padding, bool trimLeft,
                                  bool trimRight, bool trimTop, bool trimBottom);
// The source pixels inside the polygon (x0, y0, x1, y1, ...), in a pixmap of the polygon's
// bounding box; null for fewer than 6 coordinates.
[[nodiscard]] TPixmapPtr ExtractPixmapFromPixmapByPolyShape(const TPixmapPtr& pixmap,
                                                            const std::vector<int32_t>& polygon);

// Even-odd crossing tests; the last point connects to the first.
bool PointInPoly(float x, float y, const std::vector<float>& polygon);
bool IntPointInIntPoly(int32_t x, int32_t y, const std::vector<int32_t>& polygon);
// True when the polygon winds exactly once around the point (quadrant counting).
bool ODD_PointInPoly(float x, float y, const std::vector<float>& polygon);
bool ODD_IntPointInIntPoly(int32_t x, int32_t y, const std::vector<int32_t>& polygon);

/*
 * Works on pictures pixel by pixel in memory: it composites, recolours, outlines, blurs, trims and
 * cuts out shapes, and it also draws clipped parts of images and tests points against polygons.
 * Functions that build an image from a picture read only its first frame, work on a pixmap and
 * load the result as a new image; CopyImage alone carries over all the frames. DrawImageOnImage,
 * blurPixmap and AdjustPixmapSaturation instead write into the picture they are given. Missing
 * input or a failed allocation is mostly reported as a null pointer or false, so results must be
 * checked before use.
 */
#include "quorm/base.gfx.imagehelper.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.system.h"

namespace {

// The pixmap an image-or-pixmap argument stands for; an image is locked (frame 0) so its texture
// is refreshed before the next draw.
TPixmapPtr PixmapOf(const TObjectPtr& picture) {
  if (const auto image = std::dynamic_pointer_cast<TImage>(picture)) {
    return LockImage(image, 0);
  }
  return std::dynamic_pointer_cast<TPixmap>(picture);
}

void UnlockIfImage(const TObjectPtr& picture) {
  if (const auto image = std::dynamic_pointer_cast<TImage>(picture)) {
    UnlockImage(image, 0);
  }
}

// Hands out the image's own pixmap, not a copy, so writing to it would change the image. A frame
// slot can itself be empty, so the result needs a null check even when the image has frames.
TPixmapPtr FirstFrame(const TImagePtr& image) {
  if (!image || image->FrameCount() == 0) {
    return nullptr;
  }
  return image->frames[0];
}

uint32_t Pack(int32_t a, int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(ARGB_Color(a, r, g, b));
}

int32_t Clamp255(int32_t v) {
  return std::clamp(v, 0, 255);
}

}  // namespace

void DrawImageArea(const TImagePtr& image, float x, float y, float sourceX, float sourceY,
                   float sourceWidth, float sourceHeight, int frame) {
  // The source size is passed as the target size too, so the part is drawn unscaled.
  DrawSubImageRect(image, x, y, sourceWidth, sourceHeight, sourceX, sourceY, sourceWidth,
                   sourceHeight, 0, 0, frame);
}

void ClipImageToViewport(const TImagePtr& image, float x, float y, const TRectangle& viewport,
                         float offsetX, float offsetY, int frame) {
  if (!image) {
    return;
  }
  const float w = static_cast<float>(image->width);
  const float h = static_cast<float>(image->height);
  // These four are the amounts cut off each side, 0 where the image stays inside. An image 100
  // wide at x = -20 in a viewport from 0 to 50 loses 20 on the left and 30 on the right, which
  // leaves 50.
  const float left = std::max(viewport.GetX() - x, 0.0f);
  const float top = std::max(viewport.GetY() - y, 0.0f);
  const float right = std::max(x + w - viewport.GetX2(), 0.0f);
  const float bottom = std::max(y + h - viewport.GetY2(), 0.0f);
  const float visibleW = w - left - right;
  const float visibleH = h - top - bottom;
  // An image wholly outside gets a visible size of zero or less and is not drawn. The offset is
  // added after clipping, so it moves the drawn part without changing which part is visible.
  if (visibleW > 0 && visibleH > 0) {
    DrawImageArea(image, x + left + offsetX, y + top + offsetY, left, top, visibleW, visibleH,
                  frame);
  }
}

int32_t NextPowerOfTwo(int32_t n) {
  // Unsigned, so 2^31 itself does not overflow.
  uint32_t v = static_cast<uint32_t>(n) - 1u;
  // Copies the highest set bit into all lower bits, so adding 1 gives the next power. For 20, v is
  // 19, becomes 31 and yields 32. The subtraction beforehand makes a power of two return itself:
  // 16 becomes 15 and then 16 again. For 0 the value wraps round twice and the result is 0.
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int32_t>(v + 1u);
}

// The "over" composite of non-premultiplied colours in single precision. A transparent
// destination pixel takes the (coloured) source as it is, so the first layer drawn into an empty
// pixmap keeps its exact values.
bool DrawImageOnImage(const TObjectPtr& source, const TObjectPtr& destination, int32_t x, int32_t y,
                      const TColorPtr& color) {
  const TPixmapPtr src = PixmapOf(source);
  const TPixmapPtr dst = PixmapOf(destination);
  if (!src || !dst) {
    return false;
  }
  const float ca = color ? color->a : 1.0f;
  for (int32_t j = 0; j < src->Height(); ++j) {
    const int32_t dy = y + j;
    // Rows and columns outside the destination are skipped one by one, so x and y may be negative
    // and the source may reach past any edge.
    if (dy < 0 || dy >= dst->Height()) {
      continue;
    }
    for (int32_t i = 0; i < src->Width(); ++i) {
      const int32_t dx = x + i;
      if (dx < 0 || dx >= dst->Width()) {
        continue;
      }
      const auto sp = static_cast<int32_t>(src->ReadPixel(i, j));
      const auto dp = static_cast<int32_t>(dst->ReadPixel(dx, dy));
      // The colour's alpha scales the source's opacity here, while its red, green and blue scale
      // the channels below.
      const float sA = static_cast<float>(ARGB_Alpha(sp)) / 255.0f * ca;
      const float dA = static_cast<float>(ARGB_Alpha(dp)) / 255.0f;
      // Source channels, scaled by the colour when there is one.
      float sr = static_cast<float>(ARGB_Red(sp));
      float sg = static_cast<float>(ARGB_Green(sp));
      float sb = static_cast<float>(ARGB_Blue(sp));
      if (color) {
        sr = sr * static_cast<float>(color->r) / 255.0f;
        sg = sg * static_cast<float>(color->g) / 255.0f;
        sb = sb * static_cast<float>(color->b) / 255.0f;
      }
      // This test must come before the one for a transparent source: over an empty pixel even a
      // fully transparent source pixel is written, so its hidden colour values are carried along.
      if (dA == 0.0f) {
        if (color) {
          dst->WritePixel(dx, dy,
                          Pack(static_cast<int32_t>(sA * 255.0f), static_cast<int32_t>(sr),
                               static_cast<int32_t>(sg), static_cast<int32_t>(sb)));
        } else {
          dst->WritePixel(dx, dy, static_cast<uint32_t>(sp));
        }
        continue;
      }
      if (sA == 0.0f) {
        continue;
      }
      // The destination alpha is above 0 here, so outA is too and the divisions are defined. For
      // example, source 200 at alpha 128 over an opaque 100 gives outA 1, sf about 0.502 and df
      // about 0.498, and so 150.
      const float outA = 1.0f - (1.0f - sA) * (1.0f - dA);
      const float sf = sA / outA;
      const float df = dA * (1.0f - sA) / outA;
      const auto mix = [&](float s, int32_t d) {
        return Clamp255(static_cast<int32_t>(s * sf + static_cast<float>(d) * df));
      };
      dst->WritePixel(dx, dy,
                      Pack(static_cast<int32_t>(outA * 255.0f), mix(sr, ARGB_Red(dp)),
                           mix(sg, ARGB_Green(dp)), mix(sb, ARGB_Blue(dp))));
    }
  }
  UnlockIfImage(destination);
  return true;
}

// Turns the picture into a silhouette: each pixel keeps its own alpha and takes only red, green
// and blue from argb, whose alpha is ignored.
TImagePtr ConvertToSingleColor(const TImagePtr& image, int32_t argb) {
  const TPixmapPtr source = FirstFrame(image);
  if (!source) {
    return nullptr;
  }
  const TPixmapPtr result = source->Convert(PF_RGBA8888);
  if (!result) {
    return nullptr;
  }
  for (int32_t y = 0; y < result->Height(); ++y) {
    for (int32_t x = 0; x < result->Width(); ++x) {
      const auto p = static_cast<int32_t>(result->ReadPixel(x, y));
      result->WritePixel(x, y,
                         Pack(ARGB_Alpha(p), ARGB_Red(argb), ARGB_Green(argb), ARGB_Blue(argb)));
    }
  }
  return LoadImage(result, -1);
}

// A pixel at or below the threshold (or on the picture's edge) that touches a pixel above it is
// part of the outline; the line is widened as a plus shape around each such pixel.
TImagePtr ConvertToOutLine(const TImagePtr& image, int32_t lineWidth, float alphaThreshold,
                           int32_t argb, int32_t border) {
  const TPixmapPtr frame = FirstFrame(image);
  if (!frame) {
    return nullptr;
  }
  const TPixmapPtr source = frame->Convert(PF_RGBA8888);
  if (!source) {
    return nullptr;
  }
  // The drawn line is 2 * half + 1 pixels across, so widths 2 and 3 both give 3, and 0 and 1 both
  // give a single pixel.
  const int32_t half = lineWidth / 2;
  const float threshold = alphaThreshold * 255.0f;
  const int32_t w = source->Width();
  const int32_t h = source->Height();
  // The border adds room on all four sides, so an outline along the picture's edge can spread
  // outwards. Source coordinates are shifted by it before painting.
  const TPixmapPtr result = TPixmap::Create(w + 2 * border, h + 2 * border, PF_RGBA8888);
  if (!result) {
    return nullptr;
  }
  result->ClearPixels(0);
  const auto alpha = [&](int32_t x, int32_t y) {
    return static_cast<float>(ARGB_Alpha(static_cast<int32_t>(source->ReadPixel(x, y))));
  };
  const auto paint = [&](int32_t x, int32_t y) {
    // Arms of the plus shape can reach past the result when the border is smaller than half the
    // line; those pixels are dropped.
    if (x >= 0 && y >= 0 && x < result->Width() && y < result->Height()) {
      result->WritePixel(x, y, static_cast<uint32_t>(argb));
    }
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Edge pixels may be outline even when they are opaque, because there is no pixel further
      // out that could carry the line.
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (!edge && alpha(x, y) > threshold) {
        continue;
      }
      const bool touches =
          (x > 0 && alpha(x - 1, y) > threshold) || (x < w - 1 && alpha(x + 1, y) > threshold) ||
          (y > 0 && alpha(x, y - 1) > threshold) || (y < h - 1 && alpha(x, y + 1) > threshold);
      if (!touches) {
        continue;
      }
      const int32_t px = x + border;
      const int32_t py = y + border;
      paint(px, py);
      for (int32_t d = 1; d <= half; ++d) {
        paint(px - d, py);
        paint(px + d, py);
        paint(px, py - d);
        paint(px, py + d);
      }
    }
  }
  return LoadImage(result, -1);
}

// Blurs in place with four running passes: right, left, down and up. Each step mixes a pixel with
// the neighbour just processed, so a value trails off along the line. With factor 0.5 a row of
// 100, 0, 0 becomes 100, 50, 25 on the way right and 68, 37, 25 on the way back. The factor is the
// share a pixel keeps: 1 changes nothing, and smaller values blur more.
TPixmapPtr blurPixmap(const TPixmapPtr& pixmap, float factor, int32_t ignoreColor) {
  if (!pixmap) {
    return nullptr;
  }
  const auto blend = [&](int32_t pixel, int32_t neighbour) -> int32_t {
    // The colour of an ignored pixel must not bleed: beside one, a pixel keeps its own red, green
    // and blue and takes over only the alpha. In the reverse case below, the ignored pixel takes
    // the neighbour's colour and keeps its own alpha. The match is on the whole value, alpha
    // included.
    if (neighbour == ignoreColor) {
      return ARGB_Color(ARGB_Alpha(neighbour), ARGB_Red(pixel), ARGB_Green(pixel),
                        ARGB_Blue(pixel));
    }
    if (pixel == ignoreColor) {
      return ARGB_Color(ARGB_Alpha(pixel), ARGB_Red(neighbour), ARGB_Green(neighbour),
                        ARGB_Blue(neighbour));
    }
    const auto mix = [&](int32_t n, int32_t p) {
      return static_cast<int32_t>(static_cast<float>(n) * (1.0f - factor) +
                                  static_cast<float>(p) * factor);
    };
    return ARGB_Color(
        mix(ARGB_Alpha(neighbour), ARGB_Alpha(pixel)), mix(ARGB_Red(neighbour), ARGB_Red(pixel)),
        mix(ARGB_Green(neighbour), ARGB_Green(pixel)), mix(ARGB_Blue(neighbour), ARGB_Blue(pixel)));
  };
  const int32_t w = pixmap->Width();
  const int32_t h = pixmap->Height();
  const auto step = [&](int32_t x, int32_t y, int32_t nx, int32_t ny) {
    const auto p = static_cast<int32_t>(pixmap->ReadPixel(x, y));
    const auto n = static_cast<int32_t>(pixmap->ReadPixel(nx, ny));
    pixmap->WritePixel(x, y, static_cast<uint32_t>(blend(p, n)));
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 1; x < w; ++x) {
      step(x, y, x - 1, y);
    }
    for (int32_t x = w - 2; x >= 0; --x) {
      step(x, y, x + 1, y);
    }
  }
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 1; y < h; ++y) {
      step(x, y, x, y - 1);
    }
    for (int32_t y = h - 2; y >= 0; --y) {
      step(x, y, x, y + 1);
    }
  }
  return pixmap;
}

TPixmapPtr ColorizePixmapCopy(const TPixmapPtr& pixmap, const TColor& color, int32_t mode) {
  if (!pixmap) {
    return nullptr;
  }
  TPixmapPtr result = pixmap->Convert(PF_RGBA8888);
  // A mode outside 0 to 2 is not an error: the converted picture comes back uncoloured. The switch
  // below relies on this, as its default stands for mode 2.
  if (!result || mode < 0 || mode > 2) {
    return result;
  }
  // Mode 0 multiplies, 1 screens and 2 overlays. A grey level of 128 with a colour channel of 200
  // gives 100, 228 and 201 in that order. Overlay multiplies dark levels and screens light ones,
  // with the change at 128.
  const auto channel = [mode](int32_t level, int32_t c) {
    switch (mode) {
      case 0:
        return level * c / 255;
      case 1:
        return 255 - (255 - c) * (255 - level) / 255;
      default:
        return level < 128 ? 2 * level * c / 255 : 255 - 2 * (255 - c) * (255 - level) / 255;
    }
  };
  for (int32_t y = 0; y < result->Height(); ++y) {
    for (int32_t x = 0; x < result->Width(); ++x) {
      const auto p = static_cast<int32_t>(result->ReadPixel(x, y));
      const int32_t a = ARGB_Alpha(p);
      if (a == 0) {
        continue;
      }
      const int32_t level = isMonochrome(p, true, false);
      // A negative level leaves the pixel as it is, which lets a picture mix parts to be coloured
      // with parts that keep their colours. Black that is not fully opaque stays unchanged as
      // well.
      if (level > 0) {
        result->WritePixel(
            x, y,
            Pack(a, channel(level, color.r), channel(level, color.g), channel(level, color.b)));
      } else if (level == 0 && a == 255) {
        // Pure black cannot be multiplied into a colour; it gets a fixed near-black (multiply,
        // overlay) or the colour itself (screen), so it still tells apart from untouched black.
        if (mode == 1) {
          result->WritePixel(x, y, Pack(a, color.r, color.g, color.b));
        } else {
          result->WritePixel(x, y, Pack(a, 0, 0, 1));
        }
      }
    }
  }
  return result;
}

TImagePtr ColorizeImageCopy(const TObjectPtr& picture, const TColor& color, int32_t cellWidth,
                            int32_t cellHeight, int32_t firstCell, int32_t cellCount, int32_t flags,
                            int32_t mode) {
  TPixmapPtr source;
  if (const auto image = std::dynamic_pointer_cast<TImage>(picture)) {
    source = FirstFrame(image);
  } else {
    source = std::dynamic_pointer_cast<TPixmap>(picture);
  }
  if (!source) {
    return nullptr;
  }
  const TPixmapPtr coloured = ColorizePixmapCopy(source, color, mode);
  // Both a cell width and a cell count are needed to cut the result into frames; otherwise it
  // becomes one single image and the flags are not used.
  if (cellWidth > 0 && cellCount > 0) {
    return LoadAnimImage(coloured, cellWidth, cellHeight, firstCell, cellCount, flags);
  }
  return LoadImage(coloured, -1);
}

TPixmapPtr AdjustPixmapSaturation(const TPixmapPtr& pixmap, float saturation) {
  if (!pixmap) {
    return nullptr;
  }
  const auto color = std::make_shared<TColor>();
  for (int32_t y = 0; y < pixmap->Height(); ++y) {
    for (int32_t x = 0; x < pixmap->Width(); ++x) {
      const auto p = static_cast<int32_t>(pixmap->ReadPixel(x, y));
      const int32_t a = ARGB_Alpha(p);
      if (a == 0) {
        continue;
      }
      color->FromInt(p);
      // Greys are left out, since they have no hue that more or less saturation could act on.
      if (color->isMonochrome(false, false) >= 0) {
        continue;
      }
      // The parameter is a factor around 1 while the colour takes a change around 0: 1 leaves the
      // colour alone and 0.5 passes -0.5.
      color->AdjustSaturationRGB(saturation - 1.0f);
      // The alpha byte is kept as it was; a round trip through the float alpha could move it.
      pixmap->WritePixel(x, y, Pack(a, color->r, color->g, color->b));
    }
  }
  return pixmap;
}

TPixmapPtr ExtractPixmapFromPixmap(const TPixmapPtr& source, const TPixmapPtr& mask, int32_t x,
                                   int32_t y) {
  if (!source || !mask) {
    return nullptr;
  }
  // Starts from a copy of the mask, so the result has the mask's size, and where the mask hangs
  // over the source's edge its own pixels remain.
  TPixmapPtr result = mask->Copy();
  if (!result) {
    return nullptr;
  }
  // The loop covers only the overlap, in source coordinates; x and y say where the mask lies on
  // the source. A mask 40 wide at x = -10 is visited for i from 0 to 29, which reads its columns
  // 10 to 39.
  const int32_t i0 = std::max(0, x);
  const int32_t i1 = std::min(source->Width(), x + mask->Width());
  const int32_t j0 = std::max(0, y);
  const int32_t j1 = std::min(source->Height(), y + mask->Height());
  for (int32_t j = j0; j < j1; ++j) {
    for (int32_t i = i0; i < i1; ++i) {
      const auto m = static_cast<int32_t>(mask->ReadPixel(i - x, j - y));
      if (ARGB_Alpha(m) == 0) {
        continue;
      }
      const auto s = static_cast<int32_t>(source->ReadPixel(i, j));
      // Both alphas count: 128 in the source under 128 in the mask gives 64.
      const int32_t a = ARGB_Alpha(s) * ARGB_Alpha(m) / 255;
      result->WritePixel(i - x, j - y, Pack(a, ARGB_Red(s), ARGB_Green(s), ARGB_Blue(s)));
    }
  }
  return result;
}

TImagePtr CopyImage(const TImagePtr& image) {
  if (!image) {
    return nullptr;
  }
  auto copy = std::make_shared<TImage>();
  copy->width = image->width;
  copy->height = image->height;
  copy->flags = image->flags;
  copy->maskR = image->maskR;
  copy->maskG = image->maskG;
  copy->maskB = image->maskB;
  copy->handleX = image->handleX;
  copy->handleY = image->handleY;
  // Its textures are charged as every image's are, before its frames are copied.
  if (!copy->ChargeTextures(image->FrameCount())) {
    return nullptr;
  }
  for (const auto& frame : image->frames) {
    TPixmapPtr pixels = frame ? frame->Copy() : nullptr;
    // An empty frame slot is copied as an empty slot, so frame numbers stay the same. Only a frame
    // that exists but could not be copied makes the whole copy fail.
    if (frame && !pixels) {
      return nullptr;
    }
    copy->AddFrame(std::move(pixels));
  }
  return copy;
}

namespace {

// The picture's first frame (an image's) or the pixmap itself, with the image's flags.
TPixmapPtr PicturePixmap(const TObjectPtr& picture, int32_t& flags) {
  flags = 0;
  if (const auto image = std::dynamic_pointer_cast<TImage>(picture)) {
    flags = image->flags;
    return FirstFrame(image);
  }
  return std::dynamic_pointer_cast<TPixmap>(picture);
}

// Which pixels of a picture are content against a trim colour (see TrimImage).
class TTrimContent {
 public:
  TTrimContent(TPixmapPtr source, TColorPtr trim)
      : _source(std::move(source)),
        _trim(std::move(trim)),
        _trimAlpha(static_cast<int32_t>(std::lround(_trim->a * 255.0f))) {}

  // Opacity counts in one direction only: against a trim alpha of 0, a pixel with alpha 4 is not
  // content by opacity but one with alpha 5 is. The colour channels need an exact match, even in
  // fully transparent pixels, unless the trim colour leaves them open with a negative value.
  bool IsContent(int32_t p) const {
    return (_trim->a >= 0 && ARGB_Alpha(p) - _trimAlpha > 4) ||
           (_trim->r >= 0 && ARGB_Red(p) != _trim->r) ||
           (_trim->g >= 0 && ARGB_Green(p) != _trim->g) ||
           (_trim->b >= 0 && ARGB_Blue(p) != _trim->b);
  }
  int32_t Pixel(int32_t x, int32_t y) const {
    return static_cast<int32_t>(_source->ReadPixel(x, y));
  }
  bool ColumnHasContent(int32_t x) const {
    for (int32_t y = 0; y < _source->Height(); ++y) {
      if (IsContent(Pixel(x, y))) {
        return true;
      }
    }
    return false;
  }
  // The first content pixel of the row, left to right; -1 for none.
  int32_t FirstContentInRow(int32_t y) const {
    for (int32_t x = 0; x < _source->Width(); ++x) {
      if (IsContent(Pixel(x, y))) {
        return x;
      }
    }
    return -1;
  }
  bool RowHasContent(int32_t y) const { return FirstContentInRow(y) >= 0; }
  const TColorPtr& Trim() const { return _trim; }

 private:
  TPixmapPtr _source;
  TColorPtr _trim;
  // Must stay declared after _trim: members are initialised in declaration order, and this one is
  // computed from _trim after the constructor's argument has been moved away.
  int32_t _trimAlpha;
};

// The first line from `from` towards `to` (both included) that holds content.
template <typename THasContent>
std::optional<int32_t> FirstLineWithContent(int32_t from, int32_t to, THasContent hasContent) {
  // The direction follows from the two ends, so the same loop scans from either side. It stops one
  // step past `to`, which makes a single line with from equal to `to` be tested once.
  const int32_t step = from <= to ? 1 : -1;
  for (int32_t line = from; line != to + step; line += step) {
    if (hasContent(line)) {
      return line;
    }
  }
  return std::nullopt;
}

// Says on the console which pixel ended the scan of the bottom side.
void PrintBottomContent(const TTrimContent& content, int32_t x, int32_t y) {
  const int32_t p = content.Pixel(x, y);
  auto pixelColor = std::make_shared<TColor>()->FromInt(p);
  Print("found at " + std::to_string(x) + "," + std::to_string(y) +
        "   pixel=" + std::to_string(p) + "  (" + pixelColor->ToString() +
        ")   trimColor=" + std::to_string(content.Trim()->ToInt()) + " (" +
        content.Trim()->ToString() + ")" + "   " + std::to_string(ARGB_Alpha(p)));
}

}  // namespace

// Each selected side is scanned inwards, line by line, until a line holds a content pixel: one
// that differs from the trim colour in a component the colour does not leave open (a negative
// component), or is more than 4 steps more opaque. Sides without content keep their bound.
TImagePtr TrimImage(const TObjectPtr& picture, const TRectanglePtr& offsets,
                    const TColorPtr& trimColor, int32_t padding, bool trimLeft, bool trimRight,
                    bool trimTop, bool trimBottom) {
  int32_t flags = 0;
  const TPixmapPtr pixmap = PicturePixmap(picture, flags);
  if (!pixmap || pixmap->Width() == 0 || pixmap->Height() == 0) {
    return nullptr;
  }
  const TPixmapPtr source = pixmap->Convert(PF_RGBA8888);
  if (!source) {
    return nullptr;
  }
  const int32_t w = source->Width();
  const int32_t h = source->Height();
  // Without a trim colour the top left pixel sets it, so that pixel is taken to be background.
  const TTrimContent content(source, trimColor
                                         ? trimColor
                                         : std::make_shared<TColor>()->FromInt(
                                               static_cast<int32_t>(source->ReadPixel(0, 0))));
  const auto column = [&content](int32_t x) { return content.ColumnHasContent(x); };
  const auto row = [&content](int32_t y) { return content.RowHasContent(y); };

  // Bounds are included on both ends. A picture made only of the trim colour finds no content on
  // any side and is therefore kept at full size.
  const int32_t left = trimLeft ? FirstLineWithContent(0, w - 1, column).value_or(0) : 0;
  int32_t right = trimRight ? FirstLineWithContent(w - 1, 0, column).value_or(w - 1) : w - 1;
  const int32_t top = trimTop ? FirstLineWithContent(0, h - 1, row).value_or(0) : 0;
  int32_t bottom = h - 1;
  if (trimBottom) {
    if (const auto found = FirstLineWithContent(h - 1, 0, row)) {
      bottom = *found;
      // The row is known to hold content here, so FirstContentInRow cannot return -1 and the pixel
      // read is valid.
      PrintBottomContent(content, content.FirstContentInRow(bottom), bottom);
    }
  }
  // A side scanned past the opposite bound leaves nothing; keep at least the bound itself.
  right = std::max(right, left);
  bottom = std::max(bottom, top);

  const int32_t keptW = right - left + 1;
  const int32_t keptH = bottom - top + 1;
  const int32_t pad = std::max(padding, 0);
  const TPixmapPtr result = TPixmap::Create(keptW + 2 * pad, keptH + 2 * pad, PF_RGBA8888);
  if (!result) {
    return nullptr;
  }
  result->ClearPixels(0);
  result->Paste(*source->Window(left, top, keptW, keptH), pad, pad);
  // Reports how many lines were cut from each side, without the padding: in a picture 50 high
  // whose last kept row is 39, the bottom value is 10. On an early null return the rectangle is
  // left untouched.
  if (offsets) {
    offsets->setTLBR(static_cast<float>(top), static_cast<float>(left),
                     static_cast<float>(h - 1 - bottom), static_cast<float>(w - 1 - right));
  }
  // The result is nobody else's: the image keeps its pixels rather than a second copy of them.
  return LoadImageSharing(result, flags);
}

// The polygon is a flat list of x, y pairs and needs at least three corners. The result covers
// only its bounding box, so the pixel at (minX, minY) lands at (0, 0).
TPixmapPtr ExtractPixmapFromPixmapByPolyShape(const TPixmapPtr& pixmap,
                                              const std::vector<int32_t>& polygon) {
  if (!pixmap || polygon.size() < 6) {
    return nullptr;
  }
  int32_t minX = polygon[0];
  int32_t maxX = polygon[0];
  int32_t minY = polygon[1];
  int32_t maxY = polygon[1];
  for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
    minX = std::min(minX, polygon[i]);
    maxX = std::max(maxX, polygon[i]);
    minY = std::min(minY, polygon[i + 1]);
    maxY = std::max(maxY, polygon[i + 1]);
  }
  // The far edge is not counted, which agrees with the point test: a square from 10 to 20 gives a
  // 10 by 10 result holding pixels 10 to 19.
  TPixmapPtr result = TPixmap::Create(maxX - minX, maxY - minY, pixmap->Format());
  if (!result) {
    return nullptr;
  }
  result->ClearPixels(0);
  // Only pixels the source really has are visited; parts of the polygon outside it stay cleared.
  const int32_t x1 = std::min(pixmap->Width(), maxX);
  const int32_t y1 = std::min(pixmap->Height(), maxY);
  for (int32_t y = std::max(0, minY); y < y1; ++y) {
    for (int32_t x = std::max(0, minX); x < x1; ++x) {
      if (IntPointInIntPoly(x, y, polygon)) {
        result->WritePixel(x - minX, y - minY, pixmap->ReadPixel(x, y));
      }
    }
  }
  return result;
}

namespace {

// Counts the edges that a ray from the point towards larger x crosses; an odd number means inside.
// For (5, 5) in a square from 0 to 10 only the right edge counts, while (-5, 5) crosses both sides
// and is outside. Points on the square's left and top edges are inside, those on its right and
// bottom edges outside.
template <class T>
bool CrossingTest(T x, T y, const std::vector<T>& polygon) {
  const size_t n = polygon.size() / 2;
  bool inside = false;
  // Starting j at the last corner includes the closing edge, so the first corner need not be
  // repeated at the end.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const T xi = polygon[2 * i];
    const T yi = polygon[2 * i + 1];
    const T xj = polygon[2 * j];
    const T yj = polygon[2 * j + 1];
    // The first condition also ensures that yj and yi differ, so the division is never by zero.
    // With int32_t the quotient is cut towards zero, so on slanted edges the result can differ
    // from the float version's.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
      inside = !inside;
    }
  }
  return inside;
}

// Numbers the quadrants in walking order round the point, so neighbours differ by 1, except 4 and
// 1, which differ by 3. A corner exactly level with the point counts towards larger x or y.
int32_t Quadrant(float px, float py, float x, float y) {
  if (py < y) {
    return px < x ? 1 : 2;
  }
  return px < x ? 4 : 3;
}

// Sums the quadrant changes of the walk around the point: one full turn is 4. A jump of two
// quadrants passes either side of the point; the crossing of the edge with the point's row says
// which.
bool WindsOnce(float x, float y, const std::vector<float>& polygon) {
  if (polygon.size() < 6 || polygon.size() % 2 != 0) {
    return false;
  }
  const size_t n = polygon.size() / 2;
  float prevX = polygon[2 * (n - 1)];
  float prevY = polygon[2 * (n - 1) + 1];
  int32_t prevQ = Quadrant(prevX, prevY, x, y);
  int32_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const float xi = polygon[2 * i];
    const float yi = polygon[2 * i + 1];
    const int32_t q = Quadrant(xi, yi, x, y);
    int32_t d = q - prevQ;
    // Such a jump changes the y side as well, so prevY and yi differ and the division is defined.
    // An edge passing at smaller x goes round the other way, so its sign is turned.
    if (d == 2 || d == -2) {
      const float crossing = xi - (yi - y) * (prevX - xi) / (prevY - yi);
      if (crossing < x) {
        d = -d;
      }
    } else if (d == 3) {
      d = -1;
    } else if (d == -3) {
      d = 1;
    }
    sum += d;
    prevX = xi;
    prevY = yi;
    prevQ = q;
  }
  // Either walking direction counts. Round (5, 5), a square from 0 to 10 sums to 4; round (20, 5)
  // its steps cancel to 0. A polygon that winds twice round the point sums to 8 and does not count
  // as containing it.
  return std::abs(sum) == 4;
}

}  // namespace

bool PointInPoly(float x, float y, const std::vector<float>& polygon) {
  if (polygon.size() < 2) {
    return false;
  }
  return CrossingTest<float>(x, y, polygon);
}

bool IntPointInIntPoly(int32_t x, int32_t y, const std::vector<int32_t>& polygon) {
  if (polygon.size() < 2) {
    return false;
  }
  return CrossingTest<int32_t>(x, y, polygon);
}

bool ODD_PointInPoly(float x, float y, const std::vector<float>& polygon) {
  return WindsOnce(x, y, polygon);
}

bool ODD_IntPointInIntPoly(int32_t x, int32_t y, const std::vector<int32_t>& polygon) {
  // The corners are copied as floats, so edge crossings keep their fractions, unlike in
  // IntPointInIntPoly.
  return WindsOnce(static_cast<float>(x), static_cast<float>(y),
                   std::vector<float>(polygon.begin(), polygon.end()));
}

/*
 * Makes images from pixmaps, a blank size or a sheet of cells, and keeps the mask colour and
 * texture release hook they share. A maker checks its input, creates an empty image that takes the
 * current mask colour, charges it for its textures, and only then makes and appends frames, so a
 * refusal costs no frame copies. A failure at any step returns null and drops the half-built
 * image. Drawing fills in the texture ids later; the destructor hands them to the hook.
 */
#include "platform/platform.gfx.image.h"

#include <algorithm>
#include <utility>

QUORM_REGISTER_CLASS(TImage)

namespace {

struct TImageState {
  int maskR = 0, maskG = 0, maskB = 0;
  TTextureRelease release = nullptr;
};

// Never destroyed: images held by other static objects may die after this unit's statics.
TImageState& S() {
  static TImageState* state = new TImageState;
  return *state;
}

// The frame is a copy of its own, which pays for its pixels as it is made.
TPixmapPtr PrepareFrame(const TPixmapPtr& source, int flags, int r, int g, int b) {
  TPixmapPtr frame = source->Convert(PF_RGBA8888);
  if (!frame) {
    return nullptr;
  }
  // A source with alpha already says what is transparent, so only colour-only ones are masked. The
  // low 24 bits are compared, which leaves out alpha: mask 255, 0, 255 becomes 0xFF00FF, and a
  // matching pixel is written as 0, alpha included.
  if ((flags & MASKEDIMAGE) && !FormatHasAlpha(source->Format())) {
    const uint32_t mask = static_cast<uint32_t>(r << 16 | g << 8 | b);
    for (int y = 0; y < frame->Height(); ++y) {
      for (int x = 0; x < frame->Width(); ++x) {
        if ((frame->ReadPixel(x, y) & 0xFFFFFFu) == mask) {
          frame->WritePixel(x, y, 0);
        }
      }
    }
  }
  return frame;
}

TImagePtr NewImage(int width, int height, int flags) {
  auto image = std::make_shared<TImage>();
  image->width = width;
  image->height = height;
  image->flags = flags < 0 ? kDefaultImageFlags : flags;
  // Copied now, so a later SetMaskColor does not touch this image.
  image->maskR = S().maskR, image->maskG = S().maskG, image->maskB = S().maskB;
  return image;
}

// An image of `frames` frames of width x height made of `source`: charged for its textures
// before any frame is made; null when they do not fit.
TImagePtr NewImageOf(const TPixmap& source, int width, int height, int frames, int flags,
                     TPictureInfo* info) {
  auto image = NewImage(width, height, flags);
  if (!image->ChargeTextures(frames)) {
    if (info) {
      info->problem = TPictureInfo::TEXTURE_OVER_BUDGET;
      info->width = source.Width();
      info->height = source.Height();
    }
    return nullptr;
  }
  return image;
}

}  // namespace

int64_t TextureCost(int64_t width, int64_t height, int64_t frames) {
  // A negative frame count costs 0 rather than giving a negative charge.
  return PictureCost(width, height) * std::max<int64_t>(frames, 0);
}

bool TImage::ChargeTextures(int count) {
  return textureCharge.Settle(TextureCost(width, height, count));
}

void TImage::AddFrame(TPixmapPtr pixmap) {
  // Both lists grow together, since a frame's index is also its texture's. The new slot has id 0
  // and is dirty, so the first draw uploads it.
  frames.push_back(std::move(pixmap));
  textures.emplace_back();
}

TImage::~TImage() {
  std::vector<uint32_t> ids;
  for (const auto& t : textures) {
    // Id 0 marks a frame that was never given a texture.
    if (t.id) {
      ids.push_back(t.id);
    }
  }
  if (!ids.empty() && S().release) {
    S().release(ids);
  }
}

void SetTextureRelease(TTextureRelease release) {
  S().release = release;
}

TImagePtr CreateImage(int width, int height, int frames, int flags) {
  if (width <= 0 || height <= 0 || frames <= 0) {
    return nullptr;
  }
  auto image = NewImage(width, height, flags);
  if (!image->ChargeTextures(frames)) {
    return nullptr;
  }
  for (int i = 0; i < frames; ++i) {
    TPixmapPtr frame = TPixmap::Create(width, height, PF_RGBA8888);
    if (!frame) {
      return nullptr;
    }
    image->AddFrame(std::move(frame));
  }
  return image;
}

namespace {

TImagePtr LoadImageCopying(const TPixmapPtr& pixmap, int flags, TPictureInfo* info) {
  if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0) {
    return nullptr;
  }
  auto image = NewImageOf(*pixmap, pixmap->Width(), pixmap->Height(), 1, flags, info);
  if (!image) {
    return nullptr;
  }
  // The image's flags are used here, with a negative argument already replaced by the defaults.
  TPixmapPtr frame = PrepareFrame(pixmap, image->flags, image->maskR, image->maskG, image->maskB);
  if (!frame) {
    return nullptr;
  }
  image->AddFrame(std::move(frame));
  return image;
}

}  // namespace

TImagePtr LoadImage(const TPixmapPtr& pixmap, int flags) {
  return LoadImageCopying(pixmap, flags, nullptr);
}

TImagePtr LoadImageSharing(const TPixmapPtr& pixmap, int flags, TPictureInfo* info) {
  // RGBA pixels need no masking and are already laid out as a frame (rows of 4-byte pixels, no
  // padding): a copy would only hold a large picture twice while it is made.
  if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0 || pixmap->Format() != PF_RGBA8888 ||
      pixmap->Pitch() != pixmap->Width() * 4) {
    return LoadImageCopying(pixmap, flags, info);
  }
  auto image = NewImageOf(*pixmap, pixmap->Width(), pixmap->Height(), 1, flags, info);
  if (image) {
    image->AddFrame(pixmap);
  }
  return image;
}

TImagePtr LoadImage(const std::string& path, int flags) {
  // A null pixmap passes through to LoadImageCopying, which answers null.
  return LoadImageSharing(LoadPixmap(path), flags);
}

TImagePtr LoadAnimImage(const TPixmapPtr& pixmap, int cellWidth, int cellHeight, int first,
                        int count, int flags) {
  if (!pixmap || cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) {
    return nullptr;
  }
  // Division drops partial cells: a 100 pixel wide sheet of 32 pixel cells has 3 columns. A sheet
  // smaller than one cell has none and is refused, so the loop never divides by 0 columns.
  const int columns = pixmap->Width() / cellWidth;
  const int rows = pixmap->Height() / cellHeight;
  if (first + count > columns * rows) {
    return nullptr;
  }
  auto image = NewImageOf(*pixmap, cellWidth, cellHeight, count, flags, nullptr);
  if (!image) {
    return nullptr;
  }
  for (int cell = first; cell < first + count; ++cell) {
    // With 3 columns of 32 x 32 cells, cell 5 is column 2 of row 1, at (64, 32).
    const auto window = pixmap->Window(cell % columns * cellWidth, cell / columns * cellHeight,
                                       cellWidth, cellHeight);
    TPixmapPtr frame = PrepareFrame(window, image->flags, image->maskR, image->maskG, image->maskB);
    if (!frame) {
      return nullptr;
    }
    image->AddFrame(std::move(frame));
  }
  return image;
}

TImagePtr LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int first,
                        int count, int flags) {
  return LoadAnimImage(LoadPixmap(path), cellWidth, cellHeight, first, count, flags);
}

TPixmapPtr LockImage(const TImagePtr& image, int frame) {
  if (!image || frame < 0 || frame >= image->FrameCount()) {
    return nullptr;
  }
  // Marked here and again in UnlockImage: a draw between the two uploads half-made changes and
  // clears the mark.
  image->textures[static_cast<size_t>(frame)].dirty = true;
  return image->frames[static_cast<size_t>(frame)];
}

void UnlockImage(const TImagePtr& image, int frame) {
  if (!image || frame < 0 || frame >= image->FrameCount()) {
    return;
  }
  image->textures[static_cast<size_t>(frame)].dirty = true;
}

void SetImageHandle(const TImagePtr& image, float x, float y) {
  if (image) {
    image->handleX = x, image->handleY = y;
  }
}

void MidHandleImage(const TImagePtr& image) {
  if (image) {
    // Halves are kept: a width of 5 puts the handle at 2.5.
    SetImageHandle(image, image->width / 2.0f, image->height / 2.0f);
  }
}

void SetMaskColor(int red, int green, int blue) {
  // Only the low 8 bits count, so 256 becomes 0 and -1 becomes 255; PrepareFrame relies on this to
  // pack the channels without overlap.
  S().maskR = red & 0xFF, S().maskG = green & 0xFF, S().maskB = blue & 0xFF;
}

void GetMaskColor(int& red, int& green, int& blue) {
  red = S().maskR, green = S().maskG, blue = S().maskB;
}

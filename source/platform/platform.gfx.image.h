#pragma once
// Images: drawable pictures whose pixels stay on the CPU side, one pixmap per frame. The drawing
// layer draws them and its backend makes textures from them when they are first drawn, so they
// survive closing and reopening the graphics. Image fonts build their glyphs from them too.
//
// An image holds two charges of the file budget: its frames' pixmaps each pay for their own
// pixels (a frame that shares its source's pixels shares their charge), and the image holds one
// for its textures. The software renderers we run on (Mesa's llvmpipe, Wine's) keep every
// texture as a second copy in the process, and the pixels must stay for the graphics to be closed
// and reopened, so both are counted from the moment the image is made: an image whose texture
// would not fit is refused then, where its maker can still fall back and say why, rather than at
// a draw that has nothing to fall back to.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"
#include "platform/platform.pixmap.h"

constexpr int MASKEDIMAGE = 1;
constexpr int FILTEREDIMAGE = 2;
constexpr int MIPMAPPEDIMAGE = 4;
constexpr int DYNAMICIMAGE = 8;
// What a flags value of -1 stands for.
constexpr int kDefaultImageFlags = MASKEDIMAGE | FILTEREDIMAGE;

// A drawable picture of one or more frames of equal size. Shared by reference; lives while used.
class TImage : public TObject {
  QUORM_CLASS(TImage, TObject)
 public:
  TImage() = default;
  ~TImage() override;

  int width = 0;
  int height = 0;
  int flags = 0;
  float handleX = 0;
  float handleY = 0;
  int maskR = 0, maskG = 0, maskB = 0;
  std::vector<TPixmapPtr> frames;  // RGBA pixmaps, one per frame

  // Backend texture per frame; `dirty` asks for a new upload before the next draw.
  struct TFrameTexture {
    uint32_t id = 0;
    bool dirty = true;
  };
  std::vector<TFrameTexture> textures;
  // What the image's textures take of the file budget (ChargeTextures).
  TFileCharge textureCharge;

  int FrameCount() const { return static_cast<int>(frames.size()); }
  // Sets textureCharge to the TextureCost of `count` frames of the image's size, before they are
  // made; false, with the charge as it was, when the budget has no room for them.
  [[nodiscard]] bool ChargeTextures(int count);
  // Appends a frame that uses the pixmap as it is (no copy, no masking).
  void AddFrame(TPixmapPtr pixmap);
};

using TImagePtr = std::shared_ptr<TImage>;

// The bytes the textures of an image of `frames` frames of width x height take: a picture's cost
// per frame. Mipmaps would add a third; no image is drawn with them.
int64_t TextureCost(int64_t width, int64_t height, int64_t frames = 1);

// Flags -1 mean kDefaultImageFlags. Null on failure, and when the image's pixels or textures
// would take the file budget past its total.
[[nodiscard]] TImagePtr CreateImage(int width, int height, int frames = 1, int flags = -1);
[[nodiscard]] TImagePtr LoadImage(const std::string& path, int flags = -1);
[[nodiscard]] TImagePtr LoadImage(const TPixmapPtr& pixmap, int flags = -1);
// The same, but an RGBA pixmap becomes the frame itself, without a copy: its pixels are then the
// image's too, and whoever holds the pixmap must leave them alone. Other formats are copied.
// `info`, when given, is set to TEXTURE_OVER_BUDGET with the picture's size when the textures
// refused it, and left alone otherwise.
[[nodiscard]] TImagePtr LoadImageSharing(const TPixmapPtr& pixmap, int flags = -1,
                                         TPictureInfo* info = nullptr);
// Cells laid out left to right, top to bottom; `first` and `count` pick the frames.
[[nodiscard]] TImagePtr LoadAnimImage(const std::string& path, int cellWidth, int cellHeight,
                                      int first, int count, int flags = -1);
[[nodiscard]] TImagePtr LoadAnimImage(const TPixmapPtr& pixmap, int cellWidth, int cellHeight,
                                      int first, int count, int flags = -1);
// The frame's pixmap itself; changes show after UnlockImage. Null for a missing frame.
TPixmapPtr LockImage(const TImagePtr& image, int frame = 0);
void UnlockImage(const TImagePtr& image, int frame = 0);
void SetImageHandle(const TImagePtr& image, float x, float y);
void MidHandleImage(const TImagePtr& image);

// The colour that masked images loaded from colour-only pixmaps make transparent.
void SetMaskColor(int red, int green, int blue);
void GetMaskColor(int& red, int& green, int& blue);

// Frees the textures of a dying image. Only the drawing layer knows which backend made them, so
// it installs this before any texture is made; until then a dying image has none to free.
using TTextureRelease = void (*)(const std::vector<uint32_t>& ids);
void SetTextureRelease(TTextureRelease release);

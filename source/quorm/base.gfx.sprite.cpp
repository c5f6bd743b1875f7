/*
 * Keeps pictures as packs whose sprites are rectangles of the pack's image, and draws, copies,
 * recolours and tiles those rectangles. A sprite reaches its pixels through parent, in the first
 * frame of the pack's image, so sprites of one pack share one picture and a change to its pixels
 * shows in whatever overlaps the changed part. Init fills the area and frame sizes that the size
 * and drawing methods read; InitFromImage and InitFromConfig call it and then list the sprite in
 * its pack. Draw paints at the sprite's own size, while DrawArea, DrawResized and DrawClipped lead
 * to DrawPiece, which completes missing sizes, applies offsets and clips.
 */
#include "quorm/base.gfx.sprite.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"

QUORM_REGISTER_CLASS(TSpritePack)
QUORM_REGISTER_CLASS(TSprite)

namespace {

TVec2DPtr MakeAlignment(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

TRectanglePtr MakeRect(float x, float y, float w, float h) {
  return std::make_shared<TRectangle>()->Init(x, y, w, h);
}

// Values beyond the int32_t range end at its limit instead of going through a plain cast, whose
// result would be undefined. GetFramePos relies on this for an infinite column count.
int32_t Int(double value) {
  return SaturateToInt(value);
}

// Every pack alive. A sprite keeps its pack and a pack its sprites, so a pack that nobody else
// holds any more stays in a cycle with its sprites; at the end of the program the lists of all
// packs still alive are emptied, which frees every such cycle. The set itself is never freed.
std::set<TSpritePack*>* gLivePacks = nullptr;

// Runs the release from its destructor when static objects are destroyed. Copying is deleted
// because the end of a copy would empty all packs early.
struct TPackCycleBreaker {
  TPackCycleBreaker() = default;
  TPackCycleBreaker(const TPackCycleBreaker&) = delete;
  TPackCycleBreaker& operator=(const TPackCycleBreaker&) = delete;
  ~TPackCycleBreaker() { ReleaseSpritePackCycles(); }
};
const TPackCycleBreaker gPackCycleBreaker;

}  // namespace

// Packs that are still held elsewhere are emptied as well, and their lookups then have no sprite
// to return, so this belongs at the end of the program.
void ReleaseSpritePackCycles() {
  if (!gLivePacks) {
    return;
  }
  // Moved out first and dropped afterwards: dropping may end packs, which leave the set.
  std::vector<TSpritePtr> released;
  for (TSpritePack* pack : *gLivePacks) {
    released.insert(released.end(), pack->_sprites.begin(), pack->_sprites.end());
    pack->_sprites.clear();
    pack->_byFoldedName.clear();
  }
  released.clear();
}

const TVec2DPtr ALIGN_LEFT_TOP = MakeAlignment(0, 0);
const TVec2DPtr ALIGN_CENTER_TOP = MakeAlignment(0.5f, 0);
const TVec2DPtr ALIGN_RIGHT_TOP = MakeAlignment(1, 0);
const TVec2DPtr ALIGN_LEFT_CENTER = MakeAlignment(0, 0.5f);
const TVec2DPtr ALIGN_CENTER_CENTER = MakeAlignment(0.5f, 0.5f);
const TVec2DPtr ALIGN_RIGHT_CENTER = MakeAlignment(1, 0.5f);
const TVec2DPtr ALIGN_LEFT_BOTTOM = MakeAlignment(0, 1);
const TVec2DPtr ALIGN_CENTER_BOTTOM = MakeAlignment(0.5f, 1);
const TVec2DPtr ALIGN_RIGHT_BOTTOM = MakeAlignment(1, 1);

// --- TSpritePack --------------------------------------------------------------------------------

TSpritePack::TSpritePack() {
  // The pointer is null before any constructor of a static object runs, so a pack built during the
  // start-up of another source file can create the set here without depending on the order of
  // initialisation.
  if (!gLivePacks) {
    gLivePacks = new std::set<TSpritePack*>();  // NOLINT(cppcoreguidelines-owning-memory)
  }
  gLivePacks->insert(this);
}

TSpritePack::~TSpritePack() {
  gLivePacks->erase(this);
}

TSpritePackPtr TSpritePack::Init(const TImagePtr& imageValue, const std::string& nameValue) {
  image = imageValue;
  name = nameValue;
  return SelfAs<TSpritePack>();
}

TImagePtr TSpritePack::GetImage() {
  return image;
}

// An unknown name gives the first sprite, so a caller gets something to draw; null comes back only
// from an empty pack. Use FindSprite where a missing name must be noticed.
TSpritePtr TSpritePack::GetSprite(const std::string& spriteName) {
  if (TSpritePtr found = FindSprite(spriteName)) {
    return found;
  }
  return sprites.empty() ? nullptr : sprites.front();
}

TSpritePtr TSpritePack::FindSprite(const std::string& spriteName) const {
  const auto found = _byFoldedName.find(LowerCase(spriteName));
  return found == _byFoldedName.end() ? nullptr : found->second;
}

// Positions follow the order in which AddSprite listed the sprites. One outside the list, negative
// ones included, gives the first sprite.
TSpritePtr TSpritePack::GetSpriteByPosition(int32_t position) {
  if (position >= 0 && static_cast<size_t>(position) < sprites.size()) {
    return sprites[static_cast<size_t>(position)];
  }
  return sprites.empty() ? nullptr : sprites.front();
}

// Searches in listing order, so of several sprites with the same id the first one added wins.
// AddSprite does not compare ids, and InitFromConfig gives 0 to definitions without one.
TSpritePtr TSpritePack::GetSpriteByID(int32_t spriteId) {
  for (const auto& sprite : sprites) {
    if (sprite && sprite->id == spriteId) {
      return sprite;
    }
  }
  return sprites.empty() ? nullptr : sprites.front();
}

// Compares by name without regard to case, not by object: a different sprite called "BUTTON"
// counts as present when "Button" is listed.
bool TSpritePack::HasSprite(const TSpritePtr& sprite) {
  return sprite && FindSprite(sprite->name);
}

bool TSpritePack::AddSprite(const TSpritePtr& sprite) {
  if (!sprite) {
    return true;
  }
  // A name already listed, in whatever case, keeps its first sprite.
  if (!_byFoldedName.emplace(LowerCase(sprite->name), sprite).second) {
    return true;
  }
  sprite->parent = SelfAs<TSpritePack>();
  _sprites.push_back(sprite);
  return true;
}

void TSpritePack::Render(float x, float y) {
  DrawImage(image, x, y, 0);
}

// --- TSprite: construction ----------------------------------------------------------------------

TSpritePtr TSprite::Init(const TSpritePackPtr& pack, const std::string& spriteName,
                         const TRectanglePtr& spriteArea, const TRectanglePtr& spriteOffset,
                         int32_t frameCount, const TVec2DPtr& frameSize, int32_t spriteId) {
  name = spriteName;
  id = spriteId;
  // The area is copied, so later changes to the caller's rectangle do not move the sprite. The
  // same goes for the offset below, which keeps its present value when none is given.
  area = spriteArea ? spriteArea->Copy() : std::make_shared<TRectangle>();
  parent = pack;
  if (spriteOffset) {
    offset = spriteOffset->Copy();
  }
  frames = frameCount;
  frameW = Int(area->GetW());
  frameH = Int(area->GetH());
  if (frames > 0) {
    // Rounds up so that a remainder adds no extra column: an area 100 wide with 3 frames gives 34,
    // and 100 / 34 rounded up is 3 columns again, where 33 would give 4.
    frameW = Int(std::ceil(area->GetW() / static_cast<float>(frames)));
    frameH = Int(area->GetH());
  }
  // An explicit size replaces the derived one only when both parts are set. A frame width of 32
  // with a height of 0 is ignored as a whole.
  if (frameSize && frameSize->x != 0 && frameSize->y != 0) {
    frameW = Int(frameSize->x);
    frameH = Int(frameSize->y);
  }
  return SelfAs<TSprite>();
}

TSpritePtr TSprite::InitFromImage(const TImagePtr& image, const std::string& spriteName,
                                  int32_t frameCount) {
  if (!image) {
    const std::string message = "Image is null. Cannot create \"" + spriteName + "\".";
    TLogger::Log("TSprite.InitFromImage()", message, LOG_ERR);
    throw std::runtime_error("TSprite.InitFromImage: " + message);
  }
  auto pack = std::make_shared<TSpritePack>()->Init(image, spriteName + "_pack");
  Init(pack, spriteName,
       MakeRect(0, 0, static_cast<float>(image->width), static_cast<float>(image->height)), nullptr,
       frameCount, nullptr, 0);
  // The pack was made for this sprite alone; from here on each holds the other.
  pack->AddSprite(SelfAs<TSprite>());
  return SelfAs<TSprite>();
}

namespace {

// A size or count from a definition file; a negative one (a typo, or a file handed over to break
// the program) is logged and replaced, so that no sprite gets a negative size.
int32_t NotNegative(const TData& data, const std::string& key, int32_t fallback,
                    int32_t replacement, const std::string& spriteName) {
  const int32_t value = data.GetInt(key, fallback);
  if (value >= 0) {
    return value;
  }
  TLogger::Log("TSprite.InitFromConfig()",
               "Sprite \"" + spriteName + "\": negative " + key + " " + std::to_string(value) +
                   " taken as " + std::to_string(replacement) + ".",
               LOG_WRN);
  return replacement;
}

}  // namespace

TSpritePtr TSprite::InitFromConfig(const TDataPtr& data) {
  if (!data) {
    return nullptr;
  }
  const int32_t flags = data->GetInt("flags", 0);
  const std::string url = data->GetString("url", "");
  const std::string spriteName = data->GetString("name", "unknownSprite");
  const int32_t frameCount = NotNegative(*data, "frames", 0, 0, spriteName);
  int32_t configFrameW = NotNegative(*data, "frameW", 0, 0, spriteName);
  int32_t configFrameH = NotNegative(*data, "frameH", 0, 0, spriteName);
  const int32_t spriteId = data->GetInt("id", 0);
  const bool ninePatch = data->GetBool("ninePatch", 0) != 0;
  TSpritePackPtr pack = std::dynamic_pointer_cast<TSpritePack>(data->Get("parent"));

  // Colouring needs all three channels; -1 stands for a missing one, so a definition with only r
  // and g leaves the pixels as they are.
  const int32_t r = data->GetInt("r", -1);
  const int32_t g = data->GetInt("g", -1);
  const int32_t b = data->GetInt("b", -1);
  const bool colorize = r >= 0 && g >= 0 && b >= 0;
  const bool ownPicture = !pack;
  if (!pack) {
    // The mask colour is global state that applies to pictures loaded while it is set. It
    // therefore has to be in place before the file is read, and goes back to black before the null
    // check can throw.
    const bool masked = (flags & MASKEDIMAGE) != 0;
    if (masked) {
      SetMaskColor(255, 0, 255);
    }
    // Read once for every sprite that names the file; a sprite that colours its pixels gets a
    // copy of its own, so that the others keep theirs.
    auto& files = GetImageFileCache();
    const TImagePtr image = colorize ? files.OwnImage(url, flags) : files.Image(url, flags);
    if (masked) {
      SetMaskColor(0, 0, 0);
    }
    if (!image) {
      const std::string message =
          "Image is null. Cannot create \"" + spriteName + "\" out of \"" + url + "\".";
      TLogger::Log("TSprite.InitFromConfig()", message, LOG_ERR);
      throw std::runtime_error("TSprite.InitFromConfig: " + message);
    }
    // Only a sprite with its own picture takes its frame size from the whole image, by integer
    // division: 100 pixels and 3 frames give 33. A given frameW keeps frameH as configured. If the
    // division yields 0, as for 3 pixels and 5 frames, Init derives the size from the area
    // instead.
    if (configFrameW == 0) {
      configFrameW = frameCount > 0 ? image->width / frameCount : image->width;
      configFrameH = image->height;
    }
    pack = std::make_shared<TSpritePack>()->Init(image, spriteName + "_pack");
  }

  const int32_t offsetLeft = data->GetInt("offsetLeft", 0);
  const int32_t offsetRight = data->GetInt("offsetRight", 0);
  const int32_t offsetTop = data->GetInt("offsetTop", 0);
  const int32_t offsetBottom = data->GetInt("offsetBottom", 0);
  TRectanglePtr offsets;
  if (offsetLeft != 0 || offsetRight != 0 || offsetTop != 0 || offsetBottom != 0) {
    // setTLBR takes top, left, bottom, right, which differs from the order in which the values
    // were read above.
    offsets = std::make_shared<TRectangle>()->setTLBR(
        static_cast<float>(offsetTop), static_cast<float>(offsetLeft),
        static_cast<float>(offsetBottom), static_cast<float>(offsetRight));
  }

  // A missing w or h means the full size of the pack's image, while a negative one becomes 0. A
  // pack without an image counts as 0 by 0.
  const int32_t imageW = pack->image ? pack->image->width : 0;
  const int32_t imageH = pack->image ? pack->image->height : 0;
  const auto spriteArea =
      MakeRect(static_cast<float>(data->GetInt("x", 0)), static_cast<float>(data->GetInt("y", 0)),
               static_cast<float>(NotNegative(*data, "w", imageW, 0, spriteName)),
               static_cast<float>(NotNegative(*data, "h", imageH, 0, spriteName)));
  // Has to come before colouring and the nine-patch step, since both work on the area and parent
  // set here. For a sprite of an existing pack without configured frame sizes the size passed is 0
  // by 0, which Init ignores.
  Init(pack, spriteName, spriteArea, offsets, frameCount,
       MakeAlignment(static_cast<float>(configFrameW), static_cast<float>(configFrameH)), spriteId);
  rotated = data->GetInt("rotated", 0);
  SetPadding(
      std::make_shared<TRectangle>()->setTLBR(static_cast<float>(data->GetInt("paddingTop", 0)),
                                              static_cast<float>(data->GetInt("paddingLeft", 0)),
                                              static_cast<float>(data->GetInt("paddingBottom", 0)),
                                              static_cast<float>(data->GetInt("paddingRight", 0))));

  // Colouring a pack's sprite copies its area twice on the way; those copies count against the
  // pictures' budget like every other, so a pack of many large coloured sprites stays bounded.
  const bool counted = colorize && !ownPicture &&
                       GetImageFileCache().CountCopy(
                           int64_t{std::max(area->GetIntW(), 0)} * std::max(area->GetIntH(), 0),
                           "The coloured sprite \"" + spriteName + "\"", true);
  if (colorize && (ownPicture || counted)) {
    Colorize(*TColor::Create(r, g, b, 1.0f));
  }
  // After colourising, so the marker frame is read from the coloured pixels.
  if (ninePatch) {
    EnableNinePatch();
  }
  // Listed last, so that the pack offers only a finished sprite. If the name is already taken the
  // sprite is not listed, yet it still draws, because Init has set its parent.
  pack->AddSprite(SelfAs<TSprite>());
  return SelfAs<TSprite>();
}

std::string TSprite::GetName() {
  return name;
}

// Keeps the caller's rectangle itself, not a copy, and it must not be null: GetWidth and GetHeight
// read it without a check.
void TSprite::SetPadding(const TRectanglePtr& value) {
  padding = value;
}

// --- TSprite: images and pixels -----------------------------------------------------------------

namespace {

// A new image holding a copy of the pixmap, with the flags and mask colour sprite images use.
TImagePtr ImageOfCopy(const TPixmapPtr& pixmap) {
  if (!pixmap) {
    return nullptr;
  }
  // The copy is the image's own: its frame, with no second copy made of it.
  auto image = LoadImageSharing(pixmap->Copy(), 0);
  if (image) {
    image->maskR = 255;
    image->maskG = 0;
    image->maskB = 255;
  }
  return image;
}

}  // namespace

// A negative frame, or a sprite without frames, means the whole area. Otherwise the window moves
// right by whole frames: with the area at x 10 and a frame width of 32, frame 2 starts at 74. The
// result shares its pixels with the pack's picture, so writing to it changes the sprite; copy it
// first where that is not wanted. Throws when the pack has no usable image, unlike GetImage, which
// returns null.
TPixmapPtr TSprite::GetPixmap(int32_t frame) {
  const TImagePtr image = parent ? parent->image : nullptr;
  if (!image || image->FrameCount() == 0 || !image->frames[0]) {
    throw std::runtime_error("TSprite.GetPixmap() failed: invalid parent.GetImage()");
  }
  const TPixmapPtr& pixels = image->frames[0];
  if (frames <= 0 || frame < 0) {
    return pixels->Window(area->GetIntX(), area->GetIntY(), area->GetIntW(), area->GetIntH());
  }
  return pixels->Window(Int(area->GetX() + static_cast<float>(frame * frameW)), area->GetIntY(),
                        frameW, area->GetIntH());
}

TImagePtr TSprite::GetFrameImage(int32_t frame) {
  if (frames <= 0) {
    frame = 0;
  }
  const TImagePtr image = parent ? parent->image : nullptr;
  if (!image || image->FrameCount() == 0) {
    return nullptr;
  }
  return ImageOfCopy(
      image->frames[0]->Window(Int(area->GetX() + static_cast<float>(frame * frameW)),
                               area->GetIntY(), frameW, area->GetIntH()));
}

// A frame of 0 or more goes to GetFrameImage. A negative one means the area, either whole or,
// without wholeArea, cut inward on all four sides by the nine-patch border. The image owns a copy
// of the pixels, so changing it leaves the pack alone.
TImagePtr TSprite::GetImage(int32_t frame, bool wholeArea) {
  if (frame >= 0) {
    return GetFrameImage(frame);
  }
  const TImagePtr image = parent ? parent->image : nullptr;
  if (!image || image->FrameCount() == 0) {
    return nullptr;
  }
  const TPixmapPtr& pixels = image->frames[0];
  if (wholeArea) {
    return ImageOfCopy(
        pixels->Window(area->GetIntX(), area->GetIntY(), area->GetIntW(), area->GetIntH()));
  }
  const auto border = GetNinePatchBorderDimension();
  return ImageOfCopy(pixels->Window(Int(area->GetX() + border->GetLeft()),
                                    Int(area->GetY() + border->GetTop()),
                                    Int(area->GetW() - border->GetLeft() - border->GetRight()),
                                    Int(area->GetH() - border->GetTop() - border->GetBottom())));
}

// Gives an animation image only for more than one frame and when asked; the cells are then cut
// from the copy at frame size. The copy keeps changes to the new image away from the pack's
// picture.
TImagePtr TSprite::GetImageCopy(bool loadAnimated) {
  SetMaskColor(255, 0, 255);
  const TPixmapPtr copy = GetPixmap(-1)->Copy();
  if (frames > 1 && loadAnimated) {
    return LoadAnimImage(copy, frameW, frameH, 0, frames, -1);
  }
  return LoadImage(copy, -1);
}

TImagePtr TSprite::GetColorizedImage(const TColor& color, int32_t frame, int32_t mode) {
  return ColorizeImageCopy(GetImage(frame, false), color, -1, -1, 0, 0, -1, mode);
}

void TSprite::ClearImageData() {
  const TImagePtr image = parent ? parent->image : nullptr;
  const TPixmapPtr pixels = LockImage(image, 0);
  if (!pixels) {
    return;
  }
  // The window is a view into the pack's pixels, so clearing it empties this area in the picture
  // itself and leaves the sprites around it. The lock and unlock around it let the change reach
  // the image that is drawn.
  pixels->Window(area->GetIntX(), area->GetIntY(), area->GetIntW(), area->GetIntH())
      ->ClearPixels(0);
  UnlockImage(image, 0);
}

// The order matters. The coloured copy is taken while the pixels still exist, and the area is
// cleared before drawing because DrawImageOnImage blends: old pixels would otherwise show through
// half-transparent ones. The result lands in the pack's picture, so everything else that uses this
// part of it changes colour as well.
void TSprite::Colorize(const TColor& color) {
  const TImagePtr coloured = GetColorizedImage(color, -1, 0);
  ClearImageData();
  if (coloured && parent) {
    DrawImageOnImage(coloured, parent->image, area->GetIntX(), area->GetIntY(), nullptr);
  }
}

// Replaces the area's pixels with a coloured copy of the image, placed at the area's top-left
// corner and not resized. The image should be no larger than the area, as only the edges of the
// pack's picture bound the drawing. A null image leaves the area cleared.
void TSprite::SetImageContent(const TImagePtr& image, const TColor& color) {
  const TImagePtr packImage = parent ? parent->image : nullptr;
  const TPixmapPtr pixels = LockImage(packImage, 0);
  if (!pixels) {
    return;
  }
  pixels->Window(area->GetIntX(), area->GetIntY(), area->GetIntW(), area->GetIntH())
      ->ClearPixels(0);
  if (const auto coloured = ColorizeImageCopy(image, color, -1, -1, 0, 0, -1, 0)) {
    DrawImageOnImage(coloured, pixels, area->GetIntX(), area->GetIntY(), nullptr);
  }
  UnlockImage(packImage, 0);
}

// Returns the alpha from 0 to 255 rather than a yes or no, so a faint pixel already counts as
// non-zero; a position outside the frame gives 0.
int32_t TSprite::PixelIsOpaque(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= frameW || y >= frameH) {
    Print("out of bounds: " + std::to_string(x) + ", " + std::to_string(y));
    return 0;
  }
  // The pixmap is fetched on the first call and kept, since GetImage copies the pixels each time
  // and hit tests come often.
  if (!_pix) {
    _pix = LockImage(GetImage(-1, false), 0);
    if (!_pix) {
      return 0;
    }
  }
  return ARGB_Alpha(static_cast<int32_t>(_pix->ReadPixel(x, y)));
}

void TSprite::DrawOnImage(const TObjectPtr& target, int32_t x, int32_t y, int32_t frame,
                          const TVec2DPtr& alignment, const TColorPtr& color) {
  if (frames <= 0) {
    frame = -1;
  }
  const TVec2DPtr& align = alignment ? alignment : ALIGN_LEFT_TOP;
  float fx = static_cast<float>(x);
  float fy = static_cast<float>(y);
  // The alignment refers to the frame when one is drawn, else to the whole area. With x 100, a
  // frame 40 wide and ALIGN_CENTER_TOP the left edge is 80; a left offset of 5 then makes it 85.
  if (frame >= 0) {
    fx -= align->x * static_cast<float>(frameW);
    fy -= align->y * static_cast<float>(frameH);
  } else {
    fx -= align->x * area->GetW();
    fy -= align->y * area->GetH();
  }
  DrawImageOnImage(GetPixmap(frame), target, Int(fx + offset->GetLeft()),
                   Int(fy + offset->GetTop()), color);
}

// --- TSprite: sizes -----------------------------------------------------------------------------

int32_t TSprite::GetWidth(bool withoutOffsets) {
  const float marker = ninePatchEnabled ? 2.0f : 0.0f;
  float width = 0;
  if (rotated != 90 && rotated != -90) {
    width = area->GetW() - (padding->GetLeft() + padding->GetRight()) - marker;
    if (withoutOffsets) {
      width -= offset->GetLeft() + offset->GetRight();
    }
  } else {
    width = area->GetH() - (padding->GetTop() + padding->GetBottom()) - marker;
    if (withoutOffsets) {
      width -= offset->GetTop() + offset->GetBottom();
    }
  }
  return Int(width);
}

// Mirrors GetWidth with the sides exchanged; a change to one has to be made in the other too.
int32_t TSprite::GetHeight(bool withoutOffsets) {
  const float marker = ninePatchEnabled ? 2.0f : 0.0f;
  float height = 0;
  if (rotated != 90 && rotated != -90) {
    height = area->GetH() - (padding->GetTop() + padding->GetBottom()) - marker;
    if (withoutOffsets) {
      height -= offset->GetTop() + offset->GetBottom();
    }
  } else {
    height = area->GetW() - (padding->GetLeft() + padding->GetRight()) - marker;
    if (withoutOffsets) {
      height -= offset->GetLeft() + offset->GetRight();
    }
  }
  return Int(height);
}

// A nine-patch can shrink until only its left and right borders remain, so their sum is the limit.
// Other sprites have no stretchable middle and report their normal width.
int32_t TSprite::GetMinWidth(bool withoutOffsets) {
  if (!ninePatchEnabled) {
    return GetWidth(withoutOffsets);
  }
  const auto border = GetNinePatchBorderDimension();
  return Int(border->GetLeft() + border->GetRight());
}

int32_t TSprite::GetMinHeight(bool withoutOffsets) {
  if (!ninePatchEnabled) {
    return GetHeight(withoutOffsets);
  }
  const auto border = GetNinePatchBorderDimension();
  return Int(border->GetTop() + border->GetBottom());
}

TVec2DPtr TSprite::GetFramePos(int32_t frame) {
  if (frame < 0) {
    return MakeAlignment(0, 0);
  }
  // Without a frame width the division gives infinity, which saturates: one endless row.
  const int32_t columns = std::max(1, Int(std::ceil(area->GetW() / static_cast<float>(frameW))));
  const int32_t row = frame / columns;
  const int32_t column = frame - row * columns;
  return MakeAlignment(static_cast<float>(column * frameW), static_cast<float>(row * frameH));
}

// --- TSprite: drawing ---------------------------------------------------------------------------

void TSprite::Draw(float x, float y, int32_t frame, const TVec2DPtr& alignment, float scale,
                   bool wholeSprite) {
  const TImagePtr image = parent ? parent->image : nullptr;
  if (frames <= 0 || wholeSprite) {
    frame = -1;
  }
  const float ax = alignment ? alignment->x : 0.0f;
  const float ay = alignment ? alignment->y : 0.0f;
  // Offsets belong to the unscaled picture, so they grow with it: x 100, a left offset of 4 and a
  // scale of 2 give 92.
  x -= offset->GetLeft() * scale;
  y -= offset->GetTop() * scale;
  const float aw = area->GetW();
  const float ah = area->GetH();
  int32_t hx = Int(ax * aw);
  int32_t hy = Int(ay * ah);
  if (scale != 1.0f) {
    SetScale(scale, scale);
  }
  if (rotated != 0) {
    SetRotation(static_cast<float>(-rotated));
    // The picture is stored turned; the handle moves with it so the alignment still refers to
    // the picture as it appears.
    if (rotated == 90) {
      hx = -Int((ay - 1) * aw);
      hy = Int(ax * ah);
    } else if (rotated == -90) {
      hx = Int((1 - ay) * aw);
      hy = Int((1 - ax) * ah);
    }
  }
  if (ninePatchEnabled) {
    hx -= 2;
    hy -= 2;
  }
  if (frame == -1 || frameW == 0) {
    // Leaves out the one-pixel marker frame: a 32 by 32 area at (10, 10) is drawn as 30 by 30 from
    // (11, 11).
    if (ninePatchEnabled) {
      DrawSubImageRect(image, x, y, aw - 2, ah - 2, area->GetX() + 1, area->GetY() + 1, aw - 2,
                       ah - 2, static_cast<float>(hx), static_cast<float>(hy), 0);
    } else {
      DrawSubImageRect(image, x, y, aw, ah, area->GetX(), area->GetY(), aw, ah,
                       static_cast<float>(hx), static_cast<float>(hy), 0);
    }
  } else {
    // A single frame is aligned by its own size and not by the area's, so the handle is worked out
    // anew here: the centre of a 32-pixel frame is 16.
    const int32_t columns = std::max(1, Int(std::ceil(aw / static_cast<float>(frameW))));
    const int32_t row = frame / columns;
    const int32_t column = frame - row * columns;
    const auto fw = static_cast<float>(frameW);
    const auto fh = static_cast<float>(frameH);
    DrawSubImageRect(image, x, y, fw, fh, area->GetX() + static_cast<float>(column) * fw,
                     area->GetY() + static_cast<float>(row) * fh, fw, fh,
                     static_cast<float>(Int(ax * fw)), static_cast<float>(Int(ay * fh)), 0);
  }
  // Scale and rotation go to 1 and 0, not to the values found on entry. A caller with settings of
  // its own has to save them, for example with TRenderConfig, whenever it passes a scale other
  // than 1 or the sprite is rotated.
  if (scale != 1.0f) {
    SetScale(1, 1);
  }
  if (rotated != 0) {
    SetRotation(0);
  }
}

// A size of exactly -1 stands for the area's own. Nine-patches take their own path, the only one
// that uses skipBorders; other sprites are stretched as one piece.
void TSprite::DrawArea(float x, float y, float width, float height, int32_t frame,
                       int32_t skipBorders, const TRectanglePtr& clipRect) {
  if (width == -1) {
    width = area->GetW();
  }
  if (height == -1) {
    height = area->GetH();
  }
  if (frames <= 0) {
    frame = -1;
  }
  // DrawPiece reads a target size of 0 as "use the source size", so without this return an element
  // shrunk to nothing would appear at full size.
  if (width <= 0 || height <= 0) {
    return;
  }
  if (ninePatchEnabled) {
    DrawNinePatchArea(x, y, width, height, frame, skipBorders, clipRect);
    return;
  }
  DrawResized(MakeRect(x, y, width, height), nullptr, frame, false, clipRect);
}

void TSprite::DrawResized(const TRectanglePtr& targetRect, const TRectanglePtr& sourceRect,
                          int32_t frame, bool wholeSprite, const TRectanglePtr& clipRect) {
  // The rectangles are turned into plain values, so DrawPiece can change its pieces without
  // touching the caller's objects.
  const auto piece = [](const TRectanglePtr& rect) {
    return rect ? TPiece{rect->GetX(), rect->GetY(), rect->GetW(), rect->GetH()} : TPiece{};
  };
  DrawPiece(piece(targetRect), piece(sourceRect), frame, wholeSprite, clipRect);
}

void TSprite::DrawPiece(TPiece target, TPiece source, int32_t frame, bool wholeSprite,
                        const TRectanglePtr& clipRect) {
  if (frames <= 0 || wholeSprite) {
    frame = -1;
  }
  const float aw = area->GetW();
  const float ah = area->GetH();
  if (frame >= 0 && frameW > 0 && frameH > 0) {
    // At least one column, also for an area narrower than a frame.
    const int32_t columns = std::max(1, Int(std::floor(aw / static_cast<float>(frameW))));
    const int32_t row = frame / columns;
    const int32_t column = frame % columns;
    // The frame's place replaces the x and y passed in, while a given width and height stay. With
    // 3 columns of 32, frame 4 starts at (32, frameH).
    source.x = static_cast<float>(column * frameW);
    source.y = static_cast<float>(row * frameH);
    // Written as a negated comparison so that a value that is not a number is replaced too, and
    // not just 0 and negative sizes.
    if (!(source.w > 0)) {
      source.w = static_cast<float>(frameW);
    }
    if (!(source.h > 0)) {
      source.h = static_cast<float>(frameH);
    }
  } else {
    if (!(source.w > 0)) {
      source.w = aw;
    }
    if (!(source.h > 0)) {
      source.h = ah;
    }
  }
  // Has to run before the target is completed, so that a target without a size takes the limited
  // one: a source 50 wide on an area of 32 is drawn 32 wide.
  source.w = std::min(source.w, aw);
  source.h = std::min(source.h, ah);
  if (!(target.w > 0)) {
    target.w = source.w;
  }
  if (!(target.h > 0)) {
    target.h = source.h;
  }

  // Offsets widen a piece that starts at the area's top or left edge (or ends at its bottom)
  // into the offset space, so edge pieces keep the spacing the artist gave the sprite.
  const float top = offset->GetTop();
  const float left = offset->GetLeft();
  const float bottom = offset->GetBottom();
  if (top != 0 || left != 0 || bottom != 0 || offset->GetRight() != 0) {
    // With a top offset of 4, a piece from row 0 placed at y 100 and 32 high becomes y 96 and 36
    // high in the target, and 36 high in the source. A piece that starts at row 10 only moves its
    // source to 14.
    if (source.y == 0) {
      target.y -= top;
      target.h += top;
      source.h += top;
    } else {
      source.y += top;
    }
    if (source.x == 0) {
      target.x -= left;
      target.w += left;
      source.w += left;
    } else {
      source.x += left;
    }
    // Checked against the source as already moved above. In an area 32 high with a bottom offset
    // of 4 alone, a piece from row 28 that is 4 high ends at 32, which is past 28, so both heights
    // become 8.
    if (source.y + source.h >= ah - bottom) {
      source.h += bottom;
      target.h += bottom;
    }
  }

  const TImagePtr image = parent ? parent->image : nullptr;
  const auto draw = [&] {
    // Whole-pixel positions with sizes rounded up leave no gap between neighbours: a piece at 10.4
    // that is 20.3 wide covers 10 to 31, and the next one, from 30.7, starts at 30.
    DrawSubImageRect(image, std::floor(target.x), std::floor(target.y), std::ceil(target.w),
                     std::ceil(target.h), area->GetX() + source.x, area->GetY() + source.y,
                     source.w, source.h, 0, 0, 0);
  };
  if (!clipRect) {
    draw();
    return;
  }
  if (!clipRect->Intersects(*MakeRect(target.x, target.y, target.w, target.h))) {
    return;
  }
  const auto gm = GetGraphicsManager();
  int32_t vx = 0, vy = 0, vw = 0, vh = 0;
  gm->GetViewport(vx, vy, vw, vh);
  // The clip is cut with the current viewport, so it can narrow what a parent allows but not widen
  // it: a viewport of 800 by 600 at the origin and a clip of 200 by 200 at (700, 500) leave 100 by
  // 100. The old viewport is put back after drawing.
  const auto clipped = MakeRect(static_cast<float>(vx), static_cast<float>(vy),
                                static_cast<float>(vw), static_cast<float>(vh))
                           ->Intersect(*clipRect);
  gm->SetViewport(clipped->GetIntX(), clipped->GetIntY(), clipped->GetIntW(), clipped->GetIntH());
  draw();
  gm->SetViewport(vx, vy, vw, vh);
}

void TSprite::DrawClipped(const TRectanglePtr& rect, const TVec2DPtr& sourceOffset, int32_t frame) {
  if (!rect) {
    return;
  }
  const float sx = sourceOffset ? sourceOffset->x : 0.0f;
  const float sy = sourceOffset ? sourceOffset->y : 0.0f;
  // The target gets no size of its own, so DrawPiece takes it from the source and the picture is
  // cut off, not stretched. Space in the rectangle beyond the area's size stays empty.
  DrawResized(MakeRect(rect->GetX(), rect->GetY(), 0, 0),
              MakeRect(sx, sy, rect->GetW(), rect->GetH()), frame, false, nullptr);
}

// The tile loops step by the piece times the scale; a scale of 0 or less would never end them,
// so such calls draw nothing.
void TSprite::TileDrawHorizontal(float x, float y, float width, const TVec2DPtr& alignment,
                                 float scale, int32_t frame) {
  if (!(scale > 0) || frameW <= 0) {
    return;
  }
  if (frames <= 0) {
    frame = -1;
  }
  const TImagePtr image = parent ? parent->image : nullptr;
  const auto p = GetFramePos(frame);
  const float ax = alignment ? alignment->x : 0.0f;
  const float ay = alignment ? alignment->y : 0.0f;
  x -= offset->GetLeft() * scale;
  const auto dx = static_cast<float>(Int(ax * area->GetW()));
  const auto dy = static_cast<float>(Int(ay * area->GetH()));
  float remaining = width;
  while (remaining > 0) {
    // The last piece is cut to what is left: 70 pixels with a frame of 32 at scale 1 give 32, 32
    // and 6. The scale only sets the step here; the platform's drawing scale is not touched.
    const float piece = std::min(static_cast<float>(frameW), remaining);
    DrawSubImageRect(image, x + dx, y - dy, piece, area->GetH(), area->GetX() + p->x,
                     area->GetY() + p->y, piece, static_cast<float>(frameH), 0, 0, 0);
    x += piece * scale;
    remaining -= piece * scale;
  }
}

void TSprite::TileDrawVertical(float x, float y, float height, const TVec2DPtr& /*alignment*/,
                               float scale) {
  if (!(scale > 0) || !(area->GetH() > 0)) {
    return;
  }
  const TImagePtr image = parent ? parent->image : nullptr;
  float remaining = height;
  // A rest of less than one pixel is not drawn. At scale 1, a height of 50 with an area 20 high
  // gives pieces of 20, 20 and 10; the start of each is moved by whole pixels.
  while (remaining >= 1) {
    const float piece = std::min(area->GetH(), remaining);
    DrawSubImageRect(image, x + offset->GetLeft(), y + offset->GetTop(), area->GetW(),
                     std::ceil(piece), area->GetX(), area->GetY(), area->GetW(), std::ceil(piece),
                     0, 0, 0);
    y += std::floor(piece * scale);
    remaining -= piece * scale;
  }
}

void TSprite::TileDraw(float x, float y, float width, float height, float scale) {
  if (!(scale > 0) || !(area->GetW() > 0) || !(area->GetH() > 0)) {
    return;
  }
  const TImagePtr image = parent ? parent->image : nullptr;
  float remainingH = std::floor(height);
  // Goes row by row and restarts the columns at x each time, cutting the tiles at the right and
  // bottom edges. At scale 1, 70 by 40 with a 32 by 32 area takes rows of 32 and 8 with columns of
  // 32, 32 and 6, six draws in all.
  while (remainingH >= 1) {
    const float ph = std::min(area->GetH(), remainingH);
    float columnX = x;
    float remainingW = width;
    while (remainingW > 0) {
      const float pw = std::min(area->GetW(), remainingW);
      DrawSubImageRect(image, columnX + offset->GetLeft(), y + offset->GetTop(), std::ceil(pw),
                       std::ceil(ph), area->GetX(), area->GetY(), std::ceil(pw), std::ceil(ph), 0,
                       0, 0);
      columnX += std::floor(pw * scale);
      remainingW -= pw * scale;
    }
    y += std::floor(ph * scale);
    remainingH -= ph * scale;
  }
}

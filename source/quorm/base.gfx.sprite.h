#pragma once
// Sprites and sprite packs. A sprite pack owns one platform image and lists the sprites cut from
// it; a sprite is a named rectangle (`area`) of its pack's image with drawing offsets, padding,
// animation frames and, optionally, a nine-patch layout read from a one-pixel marker frame
// around its picture. Every widget, glyph, cursor and map graphic is drawn through a sprite.
//
// Both are shared by reference (the registry keeps them for the program's life). A sprite keeps
// its pack alive and a pack keeps its sprites alive; the cycles this makes are broken when the
// program ends. Pixels live in the pack image, so Colorize, SetImageContent and ClearImageData
// change what every user of the pack sees. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.object.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TSprite;
class TSpritePack;
using TSpritePtr = std::shared_ptr<TSprite>;
using TSpritePackPtr = std::shared_ptr<TSpritePack>;

// The point of a drawn rectangle, as fractions of its width and height, that lands on the
// drawing position. Made once; never change them.
extern const TVec2DPtr ALIGN_LEFT_TOP;
extern const TVec2DPtr ALIGN_CENTER_TOP;
extern const TVec2DPtr ALIGN_RIGHT_TOP;
extern const TVec2DPtr ALIGN_LEFT_CENTER;
extern const TVec2DPtr ALIGN_CENTER_CENTER;
extern const TVec2DPtr ALIGN_RIGHT_CENTER;
extern const TVec2DPtr ALIGN_LEFT_BOTTOM;
extern const TVec2DPtr ALIGN_CENTER_BOTTOM;
extern const TVec2DPtr ALIGN_RIGHT_BOTTOM;

class TSpritePack : public TObject {
  QUORM_CLASS(TSpritePack, TObject)
  std::vector<TSpritePtr> _sprites;

 public:
  TImagePtr image;
  std::string name;
  // In the order of adding. Read-only: only AddSprite lists a sprite, so that the name index
  // always matches the list. A listed sprite keeps its name.
  const std::vector<TSpritePtr>& sprites = _sprites;

  TSpritePack();
  ~TSpritePack() override;
  TSpritePack(const TSpritePack&) = delete;
  TSpritePack& operator=(const TSpritePack&) = delete;

  virtual TSpritePackPtr Init(const TImagePtr& image, const std::string& name);
  virtual TImagePtr GetImage();
  // Lookups that find nothing give the first sprite (null for an empty pack).
  virtual TSpritePtr GetSprite(const std::string& name);
  virtual TSpritePtr GetSpriteByPosition(int32_t position);
  virtual TSpritePtr GetSpriteByID(int32_t id);
  // A sprite of the same name (without regard to case) is in the pack.
  virtual bool HasSprite(const TSpritePtr& sprite);
  // Appends the sprite and makes this pack its parent, unless HasSprite; true in both cases.
  virtual bool AddSprite(const TSpritePtr& sprite);
  // The whole pack image at (x, y).
  virtual void Render(float x, float y);
  // The listed sprite of that name (without regard to case), else null.
  TSpritePtr FindSprite(const std::string& name) const;

 private:
  friend void ReleaseSpritePackCycles();
  // The first listed sprite of each case-folded name, so that adding and looking up cost the
  // same however many sprites the pack has.
  std::unordered_map<std::string, TSpritePtr> _byFoldedName;
};

class TSprite : public TObject {
  QUORM_CLASS(TSprite, TObject)
 public:
  static constexpr int32_t NINEPATCH_MARKER_WIDTH = 1;
  // Bits of the skipped borders of DrawArea.
  static constexpr int32_t BORDER_NONE = 0;
  static constexpr int32_t BORDER_LEFT = 1;
  static constexpr int32_t BORDER_RIGHT = 2;
  static constexpr int32_t BORDER_TOP = 4;
  static constexpr int32_t BORDER_BOTTOM = 8;
  static constexpr int32_t BORDER_ALL = 15;

  // Edge values (top, left, bottom, right) that move the picture against the drawing position.
  TRectanglePtr offset = std::make_shared<TRectangle>();
  // Edge values of transparent space that does not count for the width and height.
  TRectanglePtr padding = std::make_shared<TRectangle>();
  // The sprite's rectangle in the pack image.
  TRectanglePtr area = std::make_shared<TRectangle>();
  int32_t id = 0;
  std::string name;
  int32_t frameW = 0;
  int32_t frameH = 0;
  int32_t frames = 0;   // 0 or less: no frames, drawn whole
  int32_t rotated = 0;  // 0, 90 or -90 degrees: stored turned, turned back when drawn
  TSpritePackPtr parent;
  int32_t ninePatchEnabled = 0;
  TVec2DPtr ninePatch_centerDimension;
  TRectanglePtr ninePatch_borderDimension;  // edge values, in picture pixels
  TRectanglePtr ninePatch_contentBorder;    // edge values
  float ninePatch_borderDimensionScale = 1.0f;

  TSprite() = default;
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // A null offset keeps the current offsets; a frame size is used when both values are non-zero.
  virtual TSpritePtr Init(const TSpritePackPtr& pack, const std::string& name,
                          const TRectanglePtr& area, const TRectanglePtr& offset = nullptr,
                          int32_t frames = 0, const TVec2DPtr& frameSize = nullptr, int32_t id = 0);
  // A sprite over the whole image in a pack of its own; a null image logs and throws.
  virtual TSpritePtr InitFromImage(const TImagePtr& image, const std::string& name,
                                   int32_t frames = 0);
  // Null data gives null; an image that cannot be loaded logs and throws.
  virtual TSpritePtr InitFromConfig(const TDataPtr& data);
  // Replaces the area's pixels by a copy of the image coloured with the colour.
  virtual void SetImageContent(const TImagePtr& image, const TColor& color);
  virtual std::string GetName();
  // Keeps the rectangle itself, not a copy.
  virtual void SetPadding(const TRectanglePtr& padding);
  virtual bool IsNinePatchEnabled();
  // Reads the marker frame; true (and enabled) when any mark was found.
  virtual bool EnableNinePatch();
  // Never null: a missing one is created as zeros.
  virtual TRectanglePtr GetNinePatchBorderDimension();
  virtual TRectanglePtr GetNinePatchContentBorder();
  // Mode 0: stretch borders (top row, left column); mode 1: content border (bottom, right).
  virtual TRectanglePtr ReadNinePatchMarker(int32_t mode);
  // A new image (flags 0) with a copy of the frame, the whole area or the area less the
  // nine-patch borders.
  virtual TImagePtr GetImage(int32_t frame = -1, bool wholeArea = false);
  virtual TImagePtr GetFrameImage(int32_t frame);
  // A window onto the pack image (shares its pixels); throws when the pack has no image.
  virtual TPixmapPtr GetPixmap(int32_t frame = -1);
  virtual TImagePtr GetImageCopy(bool loadAnimated = true);
  virtual TImagePtr GetColorizedImage(const TColor& color, int32_t frame = -1, int32_t mode = 0);
  virtual void ClearImageData();
  virtual int32_t GetMinWidth(bool withoutOffsets = true);
  virtual int32_t GetWidth(bool withoutOffsets = true);
  virtual int32_t GetMinHeight(bool withoutOffsets = true);
  virtual int32_t GetHeight(bool withoutOffsets = true);
  // Top-left corner of a frame relative to the area's.
  virtual TVec2DPtr GetFramePos(int32_t frame);
  virtual void Colorize(const TColor& color);
  // The alpha (0 to 255) at (x, y) of the frame; 0 with a console line outside it.
  virtual int32_t PixelIsOpaque(int32_t x, int32_t y);
  // Composites the sprite (or one frame) into another image or pixmap.
  virtual void DrawOnImage(const TObjectPtr& target, int32_t x, int32_t y, int32_t frame = -1,
                           const TVec2DPtr& alignment = nullptr, const TColorPtr& color = nullptr);
  // Stretched into a rectangle; -1 for the width or height means the area's.
  virtual void DrawArea(float x, float y, float width = -1, float height = -1, int32_t frame = -1,
                        int32_t skipBorders = BORDER_NONE, const TRectanglePtr& clipRect = nullptr);
  virtual void DrawResized(const TRectanglePtr& target, const TRectanglePtr& source = nullptr,
                           int32_t frame = -1, bool wholeSprite = false,
                           const TRectanglePtr& clipRect = nullptr);
  virtual void DrawClipped(const TRectanglePtr& rect, const TVec2DPtr& sourceOffset = nullptr,
                           int32_t frame = -1);
  virtual void TileDrawHorizontal(float x, float y, float width,
                                  const TVec2DPtr& alignment = nullptr, float scale = 1.0f,
                                  int32_t frame = -1);
  virtual void TileDrawVertical(float x, float y, float height,
                                const TVec2DPtr& alignment = nullptr, float scale = 1.0f);
  virtual void TileDraw(float x, float y, float width, float height, float scale = 1.0f);
  virtual void Draw(float x, float y, int32_t frame = -1, const TVec2DPtr& alignment = nullptr,
                    float scale = 1.0f, bool wholeSprite = false);

 protected:
  // Cached pixmap of the area, filled on first use and never refreshed.
  TPixmapPtr _pix;

 private:
  // A rectangle as four numbers. Drawing a piece changes a copy of its target and source, which
  // as TRectangle objects (three allocations each) cost more than the piece's drawing; a
  // nine-patch draws nine pieces.
  struct TPiece {
    float x = 0, y = 0, w = 0, h = 0;
  };
  // DrawResized's work; a width or height of 0 in the source or target means the default.
  void DrawPiece(TPiece target, TPiece source, int32_t frame, bool wholeSprite,
                 const TRectanglePtr& clipRect);
  void DrawNinePatchArea(float x, float y, float width, float height, int32_t frame,
                         int32_t skipBorders, const TRectanglePtr& clipRect);
};

// Empties the sprite list of every pack alive, which frees every pack and sprite that nothing
// else holds: what the end of the program does. For code that loads resources again and again
// in one process (fuzzing); sprites still in use keep their pack but the pack no longer lists
// them.
void ReleaseSpritePackCycles();

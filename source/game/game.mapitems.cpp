/*
 * Draws the things that stand on the tile map, answers which cells can be walked and which pixels
 * a picture covers, and moves the floating texts. An item larger than one cell is a parent whose
 * layout text yields a dummy child for each further used cell; a dummy hands drawing and
 * walkability back to its parent, which answers by the cell's place in the layout. Pictures are
 * looked up by name at each draw, and a plain block stands in for a missing one. A production
 * device item also listens to its device's worker events, which switch its pictures between on and
 * off.
 */
#include "game/game.mapitems.h"

#include <algorithm>
#include <cmath>

#include "game/game.productiondevices.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.stringhelper.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TTileMapItem)
QUORM_REGISTER_CLASS(TTileMapWallItem)
QUORM_REGISTER_CLASS(TTileMapDummyItem)
QUORM_REGISTER_CLASS(TTileMapDecorationItem)
QUORM_REGISTER_CLASS_WITH(TTileMapProductionDeviceItem, [](TTypeInfo& t) {
  // The method names must match the strings that SetProductionDevice passes to
  // registerListenerMethod, as the listeners are bound by name.
  t.Method("onAssignWorker", &TTileMapProductionDeviceItem::onAssignWorker);
  t.Method("onRemoveAssignedWorker", &TTileMapProductionDeviceItem::onRemoveAssignedWorker);
})
QUORM_REGISTER_CLASS(TTileMapUnit)
QUORM_REGISTER_CLASS(TTileMapEventEffect)

namespace {

// Turns degrees into the radians that std::sin takes.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Items draw their sprites 1 pixel right of and 42 below the cell's screen point: the diamond is
// 40 high and the pictures carry 2 pixels of ground below it.
constexpr float kItemSpriteX = 1.0f;
constexpr float kItemSpriteY = 42.0f;
// Sizes of the placeholder blocks: half the width is 40, so the diamond is 80 wide and 40 high.
// The further cells of a device get a lower block (10) than an item's own cell (15).
constexpr int32_t kBlockHeight = 15;
constexpr int32_t kChildBlockHeight = 10;
constexpr int32_t kBlockHalfWidth = 40;
constexpr int32_t kBlockTileHeight = 40;

// The selection glow: the picture once more, added in a warm white.
template <class DrawOnce>
void DrawSelectedGlow(float alphaFactor, DrawOnce drawOnce) {
  // The drawing colour and alpha are read before the tint changes them, and put back at the end.
  // The blend mode is not read: it ends as ALPHABLEND whatever it was before.
  const TColorPtr saved = std::make_shared<TColor>();
  saved->get();
  SetBlend(LIGHTBLEND);
  SetColor(255, 240, 230);
  SetAlpha(saved->a * alphaFactor);
  drawOnce();
  SetBlend(ALPHABLEND);
  saved->setRGBA();
}

// The hover pulse: the picture once more, added with an alpha that swings with a period of
// 1.8 s of real time.
template <class DrawOnce>
void DrawHoverPulse(DrawOnce drawOnce) {
  const float saved = GetAlpha();
  SetBlend(LIGHTBLEND);
  const auto t = static_cast<float>(Time::GetTimeGone());
  // The angle grows by 0.2 degrees per millisecond, so 360 degrees take 1800 ms. From a drawing
  // alpha of 1 the result swings between 0.5 and 0.9, reaching 0.9 at t = 450.
  SetAlpha(saved * 0.7f + 0.2f * std::sin(t * 0.2f * kDegToRad));
  drawOnce();
  SetBlend(ALPHABLEND);
  SetAlpha(saved);
}

}  // namespace

// (x, y) is the picture's left-bottom corner. The result tells the caller whether anything was
// drawn, so that it can put a placeholder there instead; an empty name skips the registry lookup.
bool DrawMapSprite(std::string_view name, float x, float y) {
  if (name.empty()) {
    return false;
  }
  const TSpritePtr sprite = GetSpriteFromRegistry(name);
  if (!sprite) {
    return false;
  }
  sprite->Draw(x, y, 0, ALIGN_LEFT_BOTTOM, 1.0f);
  return true;
}

// The hit test that belongs to DrawMapSprite: given the same name and position, it tells whether
// the point (px, py) lies on the drawn picture. A missing picture covers nothing, even where a
// placeholder block is seen.
bool MapSpriteCovers(std::string_view name, float x, float y, float px, float py) {
  if (name.empty()) {
    return false;
  }
  const TSpritePtr sprite = GetSpriteFromRegistry(name);
  if (!sprite) {
    return false;
  }
  // Where Draw puts the picture with its left-bottom corner at (x, y).
  const float left = x - sprite->offset->GetLeft();
  // With y = 100, no top offset and a height of 60 the picture starts at 40: py = 99 is its last
  // row (59), and py = 100 is already outside.
  const float top =
      y - sprite->offset->GetTop() - static_cast<float>(SaturateToInt(sprite->area->GetH()));
  // Rounded down, not cut off: a point half a pixel left of the picture gives -1 and misses, where
  // a plain cast would give 0 and hit the first column.
  const auto lx = static_cast<int32_t>(std::floor(px - left));
  const auto ly = static_cast<int32_t>(std::floor(py - top));
  if (lx < 0 || ly < 0 || lx >= SaturateToInt(sprite->area->GetW()) ||
      ly >= SaturateToInt(sprite->area->GetH())) {
    return false;
  }
  if (sprite->rotated != 0) {
    return true;  // stored turned: its bounds stand for it
  }
  // Below 128 the point counts as a miss, so the see-through parts of a picture do not catch it.
  return sprite->PixelIsOpaque(lx, ly) >= 128;
}

// Without the font the text is left out and the caller is not told.
void DrawEffectText(const std::string& text, float x, float y) {
  if (const TBitmapFontPtr font = GetBitmapFont("default", 12)) {
    font->drawBlock(text, x, y, 80, 50, ALIGN_CENTER_BOTTOM, nullptr);
  }
}

// (x, y) is the corner of the surrounding box, not a point of the diamond: at (0, 0) with 80 x 40
// the corners are (0, 20), (40, 0), (80, 20) and (40, 40).
void DrawIsoDiamond(float x, float y, float width, float height, bool filled) {
  const float left = x;
  const float top = y;
  const float midX = x + width / 2;
  const float midY = y + height / 2;
  const float right = x + width;
  const float bottom = y + height;
  if (filled) {
    DrawPoly({left, midY, midX, top, right, midY, midX, bottom});
  } else {
    DrawLine(left, midY, midX, top);
    DrawLine(midX, top, right, midY);
    DrawLine(right, midY, midX, bottom);
    DrawLine(midX, bottom, left, midY);
  }
}

// Builds the block back to front: base and body in a darker shade, then the front edge and the
// raised top in the caller's colour. (x, y) is the box corner of the base diamond, and the top
// lies `blockHeight` above it.
void DrawPlaceholderBlock(float x, float y, int32_t blockHeight, int32_t halfWidth,
                          int32_t tileHeight) {
  const auto height = static_cast<float>(blockHeight);
  const auto width = static_cast<float>(2 * halfWidth);
  const auto tileH = static_cast<float>(tileHeight);
  if (blockHeight <= 0) {
    // Without a height there is no body to shade, so one flat diamond is enough.
    DrawIsoDiamond(x, y - height, width, tileH, true);
    return;
  }
  const TColorPtr saved = std::make_shared<TColor>();
  saved->get();
  // Only a copy is darkened; `saved` must keep the caller's colour, which is set again for the
  // edge and the top.
  saved->Copy()->AdjustBrightness(-0.2f)->setRGB();
  DrawIsoDiamond(x, y, width, tileH, true);
  // The body joins the widest lines of both diamonds: with a height of 15 and a tile height of 40
  // it runs from y + 5 (middle of the top) to y + 20 (middle of the base).
  DrawRect(x, y - height + tileH / 2, width, height);
  saved->setRGB();
  const float edgeX = x + static_cast<float>(halfWidth);
  // The front edge links the lowest corners of top and base, here from y + 25 to y + 39.
  DrawLine(edgeX, y + tileH - height, edgeX, y + tileH - 1);
  DrawIsoDiamond(x, y - height, width, tileH, true);
}

// --- item ----------------------------------------------------------------------------------------

TTileMapItem::TTileMapItem() {
  area->SetWH(40, 40);
}

// Null while the item is on no map, once the map is gone, or when the map is not a
// TTileMapItemHost; callers have to check.
std::shared_ptr<TTileMapItemHost> TTileMapItem::GetBuildingMap() const {
  return std::dynamic_pointer_cast<TTileMapItemHost>(map.lock());
}

int TTileMapItem::Render(float x, float y, const TVec2DPtr& alignment) {
  return RenderSelf(x, y, alignment);
}

int TTileMapItem::RenderGround(float x, float y, const TVec2DPtr& alignment) {
  return RenderSelfGround(x, y, alignment);
}

int TTileMapItem::RenderShadow(float x, float y, const TVec2DPtr& alignment) {
  return RenderSelfShadow(x, y, alignment);
}

int32_t TTileMapItem::IsWalkable() {
  return walkable;
}

// Dummies bring their question here, so the further cells of an item can be walked unless its
// class overrides this, as the production device item does.
int32_t TTileMapItem::IsWalkableChild(const TTileMapEntityPtr& /*child*/) {
  return 1;
}

// Refuses null and an item already in the list (returns 0). It does not set the child's parent;
// SetCellLayout does that itself before adding.
int TTileMapItem::AddChildItem(const TTileMapItemPtr& child) {
  if (!child || HasChildItem(child) != 0) {
    return 0;
  }
  childItems.push_back(child);
  return 1;
}

int TTileMapItem::RemoveChildItem(const TTileMapItemPtr& childRef) {
  // A copy: the reference may be the very entry that is erased below.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const TTileMapItemPtr child = childRef;
  const int index = GetChildItemIndex(child);
  if (index < 0) {
    return 0;
  }
  // The child leaves the list before the map is told, so anything the map calls in turn no longer
  // finds it here. The parent link is cut last.
  childItems.erase(childItems.begin() + index);
  if (const auto building = GetBuildingMap()) {
    building->RemoveItem(child, nullptr);
  }
  child->SetParent(nullptr);
  return 1;
}

int TTileMapItem::HasChildItem(const TTileMapItemPtr& child) {
  return GetChildItemIndex(child) >= 0 ? 1 : 0;
}

// Compares by object, not by content; -1 for null or an item that is not a child.
int TTileMapItem::GetChildItemIndex(const TTileMapItemPtr& child) {
  if (!child) {
    return -1;
  }
  const auto it = std::find(childItems.begin(), childItems.end(), child);
  return it == childItems.end() ? -1 : static_cast<int>(it - childItems.begin());
}

int TTileMapItem::ClearChildItems() {
  // Removed one by one, not with a plain clear, so that each child also leaves the map and loses
  // its parent. The loop ends because each round erases the front entry; it relies on the list
  // holding no null, which AddChildItem ensures and RemoveChildItem would not erase.
  while (!childItems.empty()) {
    RemoveChildItem(childItems.front());
  }
  return 1;
}

// The own cell is the layout cell that the item's current cell minus the origin offset names.
// The game sets layouts before placing, while col and row are 0: with both origin offsets 0 the
// top-left "X" is the own cell and blocks; with another origin no cell is the own one, so the
// item stays walkable and every "X" gets a dummy, one at (0, 0) included (the map never places
// a child at offset (0, 0)). Characters beyond the first row's width are ignored: the cell index
// uses that width, so they would land in the next row or past the end of the array.
int TTileMapItem::SetCellLayout(const std::string& layout) {
  // The dummies of an earlier layout go first, also when the new text is empty; otherwise they
  // would stay on the map next to the new ones.
  ClearChildItems();
  std::vector<std::string> rows;
  size_t start = 0;
  while (true) {
    const size_t end = layout.find('\n', start);
    // A line break at the end adds an empty last row: "XX\n" gives two rows, the second without
    // used cells.
    rows.push_back(
        layout.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  walkable = 1;
  if (rows.front().empty()) {
    return 0;
  }
  cellColSpan = static_cast<int32_t>(rows.front().size());
  cellRowSpan = static_cast<int32_t>(rows.size());
  // Stored row by row: with two columns, cell (1, 1) is at 1 + 1 * 2 = 3.
  cellsUsed.assign(static_cast<size_t>(cellColSpan) * static_cast<size_t>(cellRowSpan), 0);

  const float ownCol = col - static_cast<float>(originOffsetCol);
  const float ownRow = row - static_cast<float>(originOffsetRow);
  // Null when no shared pointer owns this item, as during construction. The dummies then get no
  // parent and would not pass anything on.
  const auto self = std::dynamic_pointer_cast<TTileMapItem>(weak_from_this().lock());
  for (int32_t r = 0; r < cellRowSpan; ++r) {
    const std::string& line = rows[static_cast<size_t>(r)];
    // A row shorter than the first leaves its remaining cells unused (0).
    const int32_t width = std::min(cellColSpan, static_cast<int32_t>(line.size()));
    for (int32_t c = 0; c < width; ++c) {
      const size_t index = static_cast<size_t>(c) + static_cast<size_t>(r) * cellColSpan;
      if (line[static_cast<size_t>(c)] != 'X') {
        cellsUsed[index] = 0;
        continue;
      }
      if (static_cast<float>(c) == ownCol && static_cast<float>(r) == ownRow) {
        // The own cell blocks through `walkable` and keeps 0 in `cellsUsed`, so IsCellUsed answers
        // 0 for it although the layout has an "X" there.
        walkable = 0;
        continue;
      }
      cellsUsed[index] = 1;
      auto dummy = std::make_shared<TTileMapDummyItem>();
      // The offsets are layout coordinates, counted from the text's top-left character; the device
      // item compares them with its seat cell.
      dummy->colOffset = c;
      dummy->rowOffset = r;
      if (self) {
        dummy->SetParent(self);
      }
      AddChildItem(dummy);
    }
  }
  return 0;
}

int32_t TTileMapItem::IsCellUsed(int32_t layoutCol, int32_t layoutRow) {
  // No layout has been set yet; the remainder below would divide by zero.
  if (cellColSpan <= 0) {
    return 0;
  }
  // C++'s remainder keeps the dividend's sign, as the wrap wants.
  const int64_t index =
      static_cast<int64_t>(layoutCol % cellColSpan) + static_cast<int64_t>(layoutRow) * cellColSpan;
  // Only the column wraps: with three columns, (4, 0) reads index 1, and (-1, 1) reads index 2,
  // the last cell of the row above. The index is computed in 64 bits, so a far-off row cannot
  // overflow before this check.
  if (index < 0 || index >= static_cast<int64_t>(cellsUsed.size())) {
    return 0;
  }
  return cellsUsed[static_cast<size_t>(index)] == 1 ? 1 : 0;
}

// A plain item draws nothing for its further cells, so its own picture has to span them; the
// production device item overrides this to draw cell by cell.
int TTileMapItem::RenderChild(const TTileMapEntityPtr& /*child*/, float /*x*/, float /*y*/,
                              const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapItem::RenderChildGround(const TTileMapEntityPtr& /*child*/, float /*x*/, float /*y*/,
                                    const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapItem::RenderChildShadow(const TTileMapEntityPtr& /*child*/, float /*x*/, float /*y*/,
                                    const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapItem::RenderSelf(float x, float y, const TVec2DPtr& alignment) {
  // Names the base class on purpose: a virtual Render call would come straight back here through
  // TTileMapItem::Render and never end.
  return TRenderableEntity::Render(x, y, alignment);
}

int TTileMapItem::RenderSelfGround(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapItem::RenderSelfShadow(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

// --- wall ----------------------------------------------------------------------------------------

int TTileMapWallItem::Render(float x, float y, const TVec2DPtr& /*alignment*/) {
  // Addressed by `wallType`, so the order must follow the WALL_ constants from WALL_TOP_LEFT to
  // WALL_BOTTOM; entry 0 is never read.
  static const char* const kWallSprites[] = {nullptr,
                                             "tile_wall_top_left",
                                             "tile_wall_left",
                                             "tile_wall_bottom_left",
                                             "tile_wall_top_right",
                                             "tile_wall_right",
                                             "tile_wall_bottom_right",
                                             "tile_wall_top",
                                             "tile_wall_bottom"};
  const float sx = GetScreenX() + x;
  const float sy = GetScreenY() + y;
  bool drawn = false;
  // The range check keeps the index inside the table. A type that is neither in the range nor the
  // door ends as a placeholder block.
  if (wallType >= WALL_TOP_LEFT && wallType <= WALL_BOTTOM) {
    // The picture's lower edge sits at the foot of the cell's diamond, 40 below its top; the
    // door's picture reaches 11 pixels further down.
    drawn = DrawMapSprite(kWallSprites[wallType], sx, sy + 40);
  } else if (wallType == WALL_DOOR_BOTTOM) {
    drawn = DrawMapSprite("tile_door_up_1x1", sx, sy + 51);
  }
  if (!drawn) {
    DrawPlaceholderBlock(sx, sy, kBlockHeight, kBlockHalfWidth, kBlockTileHeight);
  }
  return 0;
}

// Decided by the type alone: the inherited `walkable` flag has no say for walls.
int32_t TTileMapWallItem::IsWalkable() {
  return wallType == WALL_DOOR_BOTTOM ? 1 : 0;
}

// The door's frame stands on the front edge of its cell, where the office meets the path. Ordered
// by the cell's back corner like every other item it would be drawn before a person passing
// through the doorway, who then seems to walk in front of the frame and the wall beside it; ordered
// by its front edge it covers a person inside the door's cell and is covered by one on the path.
int32_t TTileMapWallItem::GetRenderDepth() const {
  const int32_t depth = TTileMapItem::GetRenderDepth();
  const TTileMapInfoPtr info = GetMapInfo();
  // With a tile height of 40, a door at depth 200 is ordered as 240. Without map info the plain
  // depth has to do.
  return wallType == WALL_DOOR_BOTTOM && info ? depth + info->tileHeight : depth;
}

// --- dummy ---------------------------------------------------------------------------------------

TTileMapItemPtr TTileMapDummyItem::GetParentItem() const {
  // The parent is held weakly, so this is null once the owner is gone, and also when the parent is
  // not a map item.
  return std::dynamic_pointer_cast<TTileMapItem>(parent.lock());
}

int TTileMapDummyItem::Render(float x, float y, const TVec2DPtr& alignment) {
  const TTileMapItemPtr owner = GetParentItem();
  // The test against `this` keeps a dummy that is its own parent from calling itself forever. A
  // dummy without an owner takes the ordinary path, which ends in the empty RenderSelf below and
  // draws nothing.
  if (owner && owner.get() != this) {
    return owner->RenderChild(SelfAs<TTileMapEntity>(), x, y, alignment);
  }
  return TTileMapItem::Render(x, y, alignment);
}

int TTileMapDummyItem::Update() {
  return TTileMapItem::Update();
}

int TTileMapDummyItem::RenderGround(float x, float y, const TVec2DPtr& alignment) {
  const TTileMapItemPtr owner = GetParentItem();
  if (owner && owner.get() != this) {
    return owner->RenderChildGround(SelfAs<TTileMapEntity>(), x, y, alignment);
  }
  return TTileMapItem::RenderGround(x, y, alignment);
}

int TTileMapDummyItem::RenderShadow(float x, float y, const TVec2DPtr& alignment) {
  const TTileMapItemPtr owner = GetParentItem();
  if (owner && owner.get() != this) {
    return owner->RenderChildShadow(SelfAs<TTileMapEntity>(), x, y, alignment);
  }
  return TTileMapItem::RenderShadow(x, y, alignment);
}

int32_t TTileMapDummyItem::IsWalkable() {
  const TTileMapItemPtr owner = GetParentItem();
  // Only a dummy without an owner answers by its own flag; otherwise the owner decides.
  if (owner && owner.get() != this) {
    return owner->IsWalkableChild(SelfAs<TTileMapEntity>());
  }
  return walkable;
}

int TTileMapDummyItem::RenderSelf(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

// --- decoration ----------------------------------------------------------------------------------

int TTileMapDecorationItem::Render(float x, float y, const TVec2DPtr& alignment) {
  const float sx = GetScreenX() + x;
  const float sy = GetScreenY() + y;
  // One function for the picture and its glow and pulse, so all passes land on the same pixels.
  const auto drawOnce = [&] {
    return DrawMapSprite(spriteBaseName, sx + kItemSpriteX, sy + kItemSpriteY);
  };
  // A placeholder gets neither glow nor pulse, since both would only try the missing picture
  // again.
  if (!drawOnce()) {
    DrawPlaceholderBlock(sx, sy, kBlockHeight, kBlockHalfWidth, kBlockTileHeight);
  } else {
    if (IsSelected() != 0) {
      DrawSelectedGlow(0.9f, drawOnce);
    }
    if (IsHighlighted() != 0) {
      DrawHoverPulse(drawOnce);
    }
  }
  return TTileMapItem::Render(x, y, alignment);
}

// (x, y) is the cell's screen point. It takes the same shift as in Render, so the test matches
// what is on screen.
bool TTileMapDecorationItem::PictureCovers(float x, float y, float px, float py) const {
  return MapSpriteCovers(spriteBaseName, x + kItemSpriteX, y + kItemSpriteY, px, py);
}

// --- production device item ----------------------------------------------------------------------

std::string TTileMapProductionDeviceItem::GetCellSpriteName(int32_t layoutCol,
                                                            int32_t layoutRow) const {
  // The seat state picks the picture set: "desk_%ON%" with the seat taken and origin offset (1, 0)
  // gives "desk_on_1x0" for layout cell (2, 0), and "desk_on_-1x0" for (0, 0).
  const std::string base = ReplaceAll(spriteBaseName, "%ON%", seatOccupied != 0 ? "on" : "off");
  if (base.empty()) {
    return "";
  }
  return base + "_" + std::to_string(layoutCol - originOffsetCol) + "x" +
         std::to_string(layoutRow - originOffsetRow);
}

// A stranger gets 0. The seat can be entered only while it is free, so that a worker can reach it;
// every other cell follows the dummy's own flag.
int32_t TTileMapProductionDeviceItem::IsWalkableChild(const TTileMapEntityPtr& child) {
  const auto item = std::dynamic_pointer_cast<TTileMapItem>(child);
  if (!item || HasChildItem(item) == 0) {
    return 0;
  }
  if (item->colOffset == seatCol && item->rowOffset == seatRow) {
    return seatOccupied != 0 ? 0 : 1;
  }
  return item->walkable;
}

template <class DrawOnce>
void TTileMapProductionDeviceItem::DrawStatePasses(DrawOnce drawOnce) {
  if (IsSelected() != 0) {
    DrawSelectedGlow(0.7f, drawOnce);
  }
  if (IsHighlighted() != 0) {
    DrawHoverPulse(drawOnce);
  }
}

// The one rule for which cells show a picture, shared by drawing and hit test so that the two
// agree. It also hands back the layout cell that the sprite name needs. The seat cell is left out
// for child cells.
bool TTileMapProductionDeviceItem::DrawsCellPicture(const TTileMapEntity& cell, int32_t& layoutCol,
                                                    int32_t& layoutRow) {
  if (&cell == this) {
    // The own cell is layout cell (0, 0), whose sprite is numbered 0x0.
    layoutCol = layoutRow = 0;
    // With another origin offset no layout cell is the item's own (see SetCellLayout), so there is
    // no picture for it.
    return originOffsetCol == 0 && originOffsetRow == 0;
  }
  // A child at column 7 of a device at column 5 is layout column 2. This uses the current map
  // position, not the stored offsets.
  layoutCol = SaturateToInt(cell.col - col);
  layoutRow = SaturateToInt(cell.row - row);
  return IsCellUsed(layoutCol, layoutRow) != 0 && (layoutCol != seatCol || layoutRow != seatRow);
}

bool TTileMapProductionDeviceItem::CellPictureCovers(const TTileMapEntity& cell, float x, float y,
                                                     float px, float py) {
  int32_t c = 0;
  int32_t r = 0;
  if (!DrawsCellPicture(cell, c, r)) {
    return false;
  }
  return MapSpriteCovers(GetCellSpriteName(c, r), x + kItemSpriteX, y + kItemSpriteY, px, py);
}

// A single pass without glow or pulse, so that Render can repeat it for them.
int TTileMapProductionDeviceItem::_Render(float x, float y, const TVec2DPtr& /*alignment*/) {
  const float sx = GetScreenX() + x;
  const float sy = GetScreenY() + y;
  int32_t c = 0;
  int32_t r = 0;
  if (DrawsCellPicture(*this, c, r)) {
    if (!DrawMapSprite(GetCellSpriteName(c, r), sx + kItemSpriteX, sy + kItemSpriteY)) {
      DrawPlaceholderBlock(sx, sy, kBlockHeight, kBlockHalfWidth, kBlockTileHeight);
    }
  }
  if (IsCellUsed(0, 0) != 0 && seatCol == 0 && seatRow == 0) {
    RenderSeat(sx, sy);
  }
  return 0;
}

int TTileMapProductionDeviceItem::_RenderChild(const TTileMapEntityPtr& child, float x, float y,
                                               const TVec2DPtr& /*alignment*/) {
  int32_t c = 0;
  int32_t r = 0;
  if (!child || !DrawsCellPicture(*child, c, r)) {
    return 0;
  }
  // The further cells are drawn at whole pixels, while the own cell keeps its fraction.
  const auto px = static_cast<float>(SaturateToInt(child->GetScreenX() + x));
  const auto py = static_cast<float>(SaturateToInt(child->GetScreenY() + y));
  if (!DrawMapSprite(GetCellSpriteName(c, r), px + kItemSpriteX, py + kItemSpriteY)) {
    DrawPlaceholderBlock(px, py, kChildBlockHeight, kBlockHalfWidth, kBlockTileHeight);
  }
  return 0;
}

int TTileMapProductionDeviceItem::Render(float x, float y, const TVec2DPtr& alignment) {
  _Render(x, y, alignment);
  // The repeat calls _Render, not Render, which would start the state passes again without end.
  // Unlike with a decoration, a placeholder block drawn by _Render glows too.
  DrawStatePasses([&] { _Render(x, y, alignment); });
  return TTileMapItem::Render(x, y, alignment);
}

// Judged by the device item's own flags, so a selected or hovered desk glows on every cell.
int TTileMapProductionDeviceItem::RenderChild(const TTileMapEntityPtr& child, float x, float y,
                                              const TVec2DPtr& alignment) {
  _RenderChild(child, x, y, alignment);
  DrawStatePasses([&] { _RenderChild(child, x, y, alignment); });
  return 0;
}

// The seat cell, which DrawsCellPicture leaves out, is handled in the ground pass; all other cells
// add nothing to the ground.
int TTileMapProductionDeviceItem::RenderChildGround(const TTileMapEntityPtr& child, float x,
                                                    float y, const TVec2DPtr& /*alignment*/) {
  if (!child) {
    return 0;
  }
  const int32_t c = SaturateToInt(child->col - col);
  const int32_t r = SaturateToInt(child->row - row);
  if (c == seatCol && r == seatRow && IsCellUsed(c, r) != 0) {
    RenderSeat(static_cast<float>(SaturateToInt(child->GetScreenX() + x)),
               static_cast<float>(SaturateToInt(child->GetScreenY() + y)));
  }
  return 0;
}

int TTileMapProductionDeviceItem::RenderChildShadow(const TTileMapEntityPtr& /*child*/, float /*x*/,
                                                    float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

int TTileMapProductionDeviceItem::UnsetProductionDevice() {
  // An empty GUID stands for "no device", in which case SetProductionDevice has registered no
  // listeners either.
  if (productionDeviceGUID.empty()) {
    return 0;
  }
  // The old device's listeners have to go before another is set, or its worker events would go on
  // switching this seat.
  EventManager->unregisterListenersByLinks(_registeredProductionDeviceEventListeners);
  _registeredProductionDeviceEventListeners.clear();
  productionDeviceGUID.clear();
  return 0;
}

int TTileMapProductionDeviceItem::SetProductionDevice(
    const std::shared_ptr<TProductionDevice>& device) {
  UnsetProductionDevice();
  if (!device) {
    return 0;
  }
  // The listeners below hear only what happens from now on, so a worker who is already assigned
  // has to be taken over here.
  if (device->GetAssignedWorkerCount() > 0) {
    SetSeatUsed(1, device->GetAssignedWorkerAtIndex(0));
  }
  productionDeviceGUID = device->GetGUID();
  // Needs an item owned by a shared pointer, so a device cannot be set from a constructor.
  const TObjectPtr self = shared_from_this();
  // Both links are kept, as they are the only handle UnsetProductionDevice has for taking the
  // listeners off again.
  _registeredProductionDeviceEventListeners.push_back(EventManager->registerListenerMethod(
      "productionDevice.onAssignWorker", self, "onAssignWorker", device, nullptr));
  _registeredProductionDeviceEventListeners.push_back(EventManager->registerListenerMethod(
      "productionDevice.onRemoveAssignedWorker", self, "onRemoveAssignedWorker", device, nullptr));
  return 0;
}

namespace {

// A missing event or one without data gives an empty text instead of failing.
std::string WorkerGUIDOf(const TEventPtr& event) {
  const std::shared_ptr<TData> data = event ? event->GetData() : nullptr;
  return data ? data->GetString("workerGUID", "") : "";
}

}  // namespace

int TTileMapProductionDeviceItem::onAssignWorker(const TEventPtr& event) {
  return SetSeatUsed(1, WorkerGUIDOf(event));
}

int TTileMapProductionDeviceItem::onRemoveAssignedWorker(const TEventPtr& event) {
  return SetSeatUsed(0, WorkerGUIDOf(event));
}

int TTileMapProductionDeviceItem::SetSeatUsed(int32_t flag, const std::string& /*workerGUID*/) {
  // Nothing changes on screen, so the host is spared the notice; it hears only of real switches.
  if (seatOccupied == flag) {
    return 0;
  }
  seatOccupied = flag;
  // The device is drawn switched on or off now, and the two pictures need not cover the same
  // pixels.
  if (const auto host = GetBuildingMap()) {
    host->OnItemPictureChanged();
  }
  return 0;
}

int TTileMapProductionDeviceItem::SetSeatLookingDirection(int32_t direction) {
  seatLookingDirection = direction;
  return 0;
}

// Layout coordinates, counted like the dummies' offsets, not map cells; GetSeatCol and GetSeatRow
// turn them into map cells.
int TTileMapProductionDeviceItem::SetSeatCell(int32_t layoutCol, int32_t layoutRow) {
  seatCol = layoutCol;
  seatRow = layoutRow;
  return 0;
}

int32_t TTileMapProductionDeviceItem::GetSeatCol() {
  // An item at column 5 with seat column 1 has its seat at map column 6. Computed at each call, so
  // it follows the item when it moves.
  return SaturateToInt(col + static_cast<float>(seatCol));
}

int32_t TTileMapProductionDeviceItem::GetSeatRow() {
  return SaturateToInt(row + static_cast<float>(seatRow));
}

int TTileMapProductionDeviceItem::RenderSeat(float /*x*/, float /*y*/) {
  return 0;
}

// --- unit ----------------------------------------------------------------------------------------

TTileMapUnit::TTileMapUnit() {
  area->SetWH(40, 40);
}

int TTileMapUnit::Move() {
  // Without a path the velocity is cleared, so a unit that has arrived or was never sent anywhere
  // does not keep drifting.
  if (path) {
    return TTileMapEntity::Move();
  }
  SetVelocity(0, 0);
  return 0;
}

// --- floating text -------------------------------------------------------------------------------

int32_t TTileMapEventEffect::startLifeTime = 40;

// The start value is read once per text, so a later change of `startLifeTime` leaves the remaining
// life of existing texts alone but shifts their fade, which divides by it. The upward speed is
// negative because y grows downwards.
TTileMapEventEffect::TTileMapEventEffect() : lifeTime(startLifeTime) {
  TEntity::SetVelocity(0, -8);
}

// While the text stays, callers see a fresh zero vector; the stored velocity is untouched and
// takes effect once `stayTime` has run out.
TVec2DPtr TTileMapEventEffect::GetVelocity() const {
  if (stayTime > 0) {
    return std::make_shared<TVec2D>();
  }
  return velocity;
}

int TTileMapEventEffect::Update() {
  TTileMapEntity::Update();
  if (stayTime <= 0) {
    // The rise gets a tenth faster with each update: -8, -8.8, -9.68.
    SetVelocity(0, velocity->y * 1.1f);
  }
  // The two counters run one after the other: with `stayTime` 2 and `lifeTime` 40 the text stands
  // for two updates, then lives for 40 more.
  if (stayTime > 0) {
    --stayTime;
  } else {
    --lifeTime;
  }
  // A spent text leaves its owner; kept, it would rise ever faster for the rest of the game and
  // every bubble ever shown would stay in memory.
  if (lifeTime <= 0) {
    if (const TRenderableEntityPtr owner = parent.lock()) {
      // The owner's reference may have been the last one, so nothing of this object is used after
      // the call.
      owner->RemoveChild(SelfAs<TRenderableEntity>());
    }
  }
  return 0;
}

// Fully opaque until lifeTime falls to about a third of its start, then a steep fade to nothing.
float TTileMapEventEffect::GetAlphaNow() const {
  if (stayTime > 0 || lifeTime > startLifeTime) {
    return 1.0f;
  }
  // With a start of 40, a `lifeTime` of 33 still gives 1, 32 gives 3 * 0.8^5 = 0.98, and 20 only 3
  // * 0.5^5 = 0.09.
  const double share = static_cast<double>(lifeTime) / static_cast<double>(startLifeTime);
  return static_cast<float>(std::min(1.0, 3.0 * std::pow(share, 5)));
}

int TTileMapEventEffect::Render(float x, float y, const TVec2DPtr& /*alignment*/) {
  // The alpha applies to everything drawn after it, so it is set back to 1 once the text is out; a
  // value the caller had set before is not restored.
  SetAlpha(GetAlphaNow());
  DrawEffectText(value, GetScreenX() + x, GetScreenY() + y - 50);
  SetAlpha(1.0f);
  return 0;
}

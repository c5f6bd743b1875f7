#pragma once
// The game's map entities apart from the person unit: items that occupy cells of the building
// map (walls and the door, decorations, production devices), the dummy items that stand in for
// the further cells of a multi-cell item, the moving unit that person units build on, and the
// floating text that rises above a person.
//
// A multi-cell item is anchored at one cell; a text layout ("XX\nX") names the further cells it
// covers. Each covered cell other than the item's own gets a dummy child, placed on the map as an
// entity of its own, that answers walkability and draws itself by asking its parent. So the
// parent decides cell by cell what blocks and what is drawn, while the map's depth sort orders
// every cell separately.
//
// An item owns its dummies (childItems); a dummy observes its parent through the entity parent.
// Items observe the map they stand on. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.tilemap.base.entity.h"
#include "quorm/base.util.event.h"

class TProductionDevice;
class TTileMapItem;
class TTileMapDummyItem;
class TTileMapUnit;
class TTileMapEntityLayer;
using TTileMapEntityLayerPtr = std::shared_ptr<TTileMapEntityLayer>;
using TTileMapItemPtr = std::shared_ptr<TTileMapItem>;
using TTileMapUnitPtr = std::shared_ptr<TTileMapUnit>;

// The map items are placed on, as an item sees it: the building map. An item takes its children
// off the map through it and tells it when it shows another picture; it knows no more of the
// map, which in turn places and removes items.
class TTileMapItemHost {
 public:
  virtual ~TTileMapItemHost() = default;
  virtual int RemoveItem(const TTileMapItemPtr& item,
                         const TTileMapEntityLayerPtr& layer = nullptr) = 0;
  virtual void OnItemPictureChanged() = 0;
};

// Draws the registry sprite of that name with its left-bottom corner at (x, y), frame 0, scale
// 1. Returns false, having drawn nothing, when the name is empty or the registry provides no
// sprite (neither under the name nor as its default sprite); callers then draw their
// placeholder block, without a message.
bool DrawMapSprite(std::string_view name, float x, float y);
// Whether the sprite DrawMapSprite(name, x, y) draws shows at the point (px, py): a pixel of it
// at least half opaque lies there. False where it draws nothing.
bool MapSpriteCovers(std::string_view name, float x, float y, float px, float py);
// Draws a floating text in the bitmap font "default" of size 12 as a block of 80 x 50 pixels
// whose top-left corner is (x, y), aligned centre-bottom, in the current colour.
void DrawEffectText(const std::string& text, float x, float y);
// The diamond inscribed in the rectangle, filled or outlined, in the current colour.
void DrawIsoDiamond(float x, float y, float width, float height, bool filled);
// A box standing on the diamond (x, y, 2 * halfWidth, tileHeight): darker floor and sides, a
// front edge and a top in the current colour; a flat diamond for a height of 0 or less.
void DrawPlaceholderBlock(float x, float y, int32_t blockHeight, int32_t halfWidth,
                          int32_t tileHeight);

// Any item that stands on cells. Drawing operations take (x, y, alignment): the offset that
// turns the entity's screen position into its cell's screen point; alignment is passed on only.
class TTileMapItem : public TTileMapEntity {
  QUORM_CLASS(TTileMapItem, TTileMapEntity)

 public:
  // One entry per layout cell, row by row: 1 where a dummy covers the cell.
  std::vector<int32_t> cellsUsed;
  int32_t cellColSpan = 1;
  int32_t cellRowSpan = 1;
  // The item's dummies in creation order; never holds null.
  std::vector<TTileMapItemPtr> childItems;
  // For a child: its layout cell relative to the parent's cell.
  int32_t colOffset = 0;
  int32_t rowOffset = 0;
  // Whether the item's own cell may be walked on.
  int32_t walkable = 0;
  // Layout cell of the visual origin (the cell whose sprite is numbered 0x0).
  int32_t originOffsetCol = 0;
  int32_t originOffsetRow = 0;

  TTileMapItem();

  int Render(float x, float y, const TVec2DPtr& alignment) override;
  int RenderGround(float x, float y, const TVec2DPtr& alignment) override;
  int RenderShadow(float x, float y, const TVec2DPtr& alignment) override;

  virtual int32_t IsWalkable();
  // A plain item lets all its children be walked on: 1.
  virtual int32_t IsWalkableChild(const TTileMapEntityPtr& child);
  // 0 for null or a child already listed; else appended, 1.
  virtual int AddChildItem(const TTileMapItemPtr& child);
  // 0 when not a child; else it leaves childItems and, while this item stands on a building
  // map, the map; its entity parent is cleared. 1.
  virtual int RemoveChildItem(const TTileMapItemPtr& child);
  virtual int HasChildItem(const TTileMapItemPtr& child);
  // By identity; -1 for null or absent.
  virtual int GetChildItemIndex(const TTileMapItemPtr& child);
  // Returns 1.
  virtual int ClearChildItems();
  // Replaces the dummies by those of the layout: one line per row, "X" covers a cell. Returns 0.
  virtual int SetCellLayout(const std::string& layout);
  // A column at or beyond the width wraps into the same row; 0 outside the layout.
  virtual int32_t IsCellUsed(int32_t layoutCol, int32_t layoutRow);
  virtual int32_t GetCellColSpan() { return cellColSpan; }
  virtual int32_t GetCellRowSpan() { return cellRowSpan; }
  // A further cell of the item, asked for by its dummy; a plain item draws nothing there.
  virtual int RenderChild(const TTileMapEntityPtr& child, float x, float y,
                          const TVec2DPtr& alignment);
  virtual int RenderChildGround(const TTileMapEntityPtr& child, float x, float y,
                                const TVec2DPtr& alignment);
  virtual int RenderChildShadow(const TTileMapEntityPtr& child, float x, float y,
                                const TVec2DPtr& alignment);
  // The item's own cell: here its entity children; ground and shadow draw nothing.
  virtual int RenderSelf(float x, float y, const TVec2DPtr& alignment);
  virtual int RenderSelfGround(float x, float y, const TVec2DPtr& alignment);
  virtual int RenderSelfShadow(float x, float y, const TVec2DPtr& alignment);

 protected:
  // The building map the item stands on, or null.
  std::shared_ptr<TTileMapItemHost> GetBuildingMap() const;
};

// A wall piece or the door of the office outline.
class TTileMapWallItem : public TTileMapItem {
  QUORM_CLASS(TTileMapWallItem, TTileMapItem)

 public:
  static constexpr int32_t WALL_TOP_LEFT = 1;
  static constexpr int32_t WALL_LEFT = 2;
  static constexpr int32_t WALL_BOTTOM_LEFT = 3;
  static constexpr int32_t WALL_TOP_RIGHT = 4;
  static constexpr int32_t WALL_RIGHT = 5;
  static constexpr int32_t WALL_BOTTOM_RIGHT = 6;
  static constexpr int32_t WALL_TOP = 7;
  static constexpr int32_t WALL_BOTTOM = 8;
  static constexpr int32_t WALL_DOOR_BOTTOM = 10;

  int32_t wallType = 0;

  // The wall type's sprite; a type without one draws the placeholder block. Returns 0.
  int Render(float x, float y, const TVec2DPtr& alignment) override;
  // Only the door may be walked through.
  int32_t IsWalkable() override;
  // The door is ordered by the front edge of its cell, where its frame stands.
  int32_t GetRenderDepth() const override;
};

// Stands in for one further cell of its parent item (the entity parent, observed).
class TTileMapDummyItem : public TTileMapItem {
  QUORM_CLASS(TTileMapDummyItem, TTileMapItem)

 public:
  // Null when none is set or it is not an item.
  TTileMapItemPtr GetParentItem() const;

  // Drawn by the parent (RenderChild...); without one as a plain item.
  int Render(float x, float y, const TVec2DPtr& alignment) override;
  int Update() override;
  int RenderGround(float x, float y, const TVec2DPtr& alignment) override;
  int RenderShadow(float x, float y, const TVec2DPtr& alignment) override;
  // The parent's answer for this cell; without a parent the own flag.
  int32_t IsWalkable() override;
  int RenderSelf(float x, float y, const TVec2DPtr& alignment) override;
};

// A decoration (bin, boxes, plants) drawn with one registry sprite.
class TTileMapDecorationItem : public TTileMapItem {
  QUORM_CLASS(TTileMapDecorationItem, TTileMapItem)

 public:
  std::string spriteBaseName;

  // The sprite, glowing while selected and pulsing while hovered; the placeholder block when the
  // registry has none. Returns 0.
  int Render(float x, float y, const TVec2DPtr& alignment) override;
  // Whether its picture, drawn at the screen point (x, y) the map gives it, shows at the point
  // (px, py).
  bool PictureCovers(float x, float y, float px, float py) const;
};

// The map item of one production device: its cells, its seat and the "on" / "off" sprites that
// follow the seat. It learns of workers through the device's events while bound.
class TTileMapProductionDeviceItem : public TTileMapItem {
  QUORM_CLASS(TTileMapProductionDeviceItem, TTileMapItem)

 public:
  // Layout cell of the seat.
  int32_t seatCol = 0;
  int32_t seatRow = 0;
  int32_t seatLookingDirection = 0;
  int32_t seatOccupied = 0;
  // Sprite name pattern; "%ON%" stands for "on" while the seat is occupied, else "off".
  std::string spriteBaseName;
  std::string productionDeviceGUID;

  // The seat cell follows the seat; other cells the child's own flag; 0 for a stranger.
  int32_t IsWalkableChild(const TTileMapEntityPtr& child) override;
  int Render(float x, float y, const TVec2DPtr& alignment) override;
  int RenderChild(const TTileMapEntityPtr& child, float x, float y,
                  const TVec2DPtr& alignment) override;
  int RenderChildGround(const TTileMapEntityPtr& child, float x, float y,
                        const TVec2DPtr& alignment) override;
  int RenderChildShadow(const TTileMapEntityPtr& child, float x, float y,
                        const TVec2DPtr& alignment) override;

  // Unregisters the device's listeners and forgets the device; the seat flag stays. Returns 0.
  virtual int UnsetProductionDevice();
  // Binds the device (null only unbinds): the seat follows its first worker and its worker
  // events. The item must be owned by a std::shared_ptr. Returns 0.
  virtual int SetProductionDevice(const std::shared_ptr<TProductionDevice>& device);
  // Listeners of "productiondevice.onAssignWorker" / "...onRemoveAssignedWorker". Return 0.
  virtual int onAssignWorker(const TEventPtr& event);
  virtual int onRemoveAssignedWorker(const TEventPtr& event);
  // The worker GUID is not kept. Returns 0.
  virtual int SetSeatUsed(int32_t flag, const std::string& workerGUID);
  virtual int SetSeatLookingDirection(int32_t direction);
  virtual int32_t GetSeatLookingDirection() { return seatLookingDirection; }
  virtual int32_t IsSeatOccupied() { return seatOccupied; }
  virtual int SetSeatCell(int32_t layoutCol, int32_t layoutRow);
  virtual int32_t GetSeatCellCol() { return seatCol; }
  virtual int32_t GetSeatCellRow() { return seatRow; }
  // The seat's map cell.
  virtual int32_t GetSeatCol();
  virtual int32_t GetSeatRow();
  // The hook for drawing the seat cell; nothing here. Returns 0.
  virtual int RenderSeat(float x, float y);
  // One further cell, drawn once. Returns 0.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _RenderChild(const TTileMapEntityPtr& child, float x, float y,
                           const TVec2DPtr& alignment);
  // The item's own cell, drawn once. Returns 0.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _Render(float x, float y, const TVec2DPtr& alignment);

  // The registry name of a layout cell's sprite, relative to the visual origin.
  std::string GetCellSpriteName(int32_t layoutCol, int32_t layoutRow) const;
  // Whether the item's picture on a cell shows at the point (px, py), the cell (the item itself
  // or one of its dummies) drawn at the screen point (x, y) the map gives it.
  bool CellPictureCovers(const TTileMapEntity& cell, float x, float y, float px, float py);

 protected:
  std::vector<TLinkPtr> _registeredProductionDeviceEventListeners;

 private:
  // Draws once more in the light blend mode while selected (a glow) and while highlighted (a
  // pulse), as the decorations do.
  template <class DrawOnce>
  void DrawStatePasses(DrawOnce drawOnce);
  // The layout cell of a cell entity, and whether the item draws a picture of its own there
  // (the seat has none, and the own cell only when it is the visual origin).
  bool DrawsCellPicture(const TTileMapEntity& cell, int32_t& layoutCol, int32_t& layoutRow);
};

// Anything that walks the map; it stands still without a route. Person units derive from it.
class TTileMapUnit : public TTileMapEntity {
  QUORM_CLASS(TTileMapUnit, TTileMapEntity)

 public:
  TTileMapUnit();

  // Along the route while there is one; otherwise stopped. Returns 0.
  int Move() override;

  // The building map lists person units apart and finds them by their person. The person unit
  // answers these; a plain unit is none and shows no person.
  virtual int32_t IsPersonUnit() const { return 0; }
  virtual std::string GetPersonGUID() const { return ""; }
  // Lets go of the bound person and its listeners; a plain unit has none. Returns 0.
  virtual int UnsetPerson() { return 0; }
};

// A floating text: it stands at full opacity for `stayTime` updates, then rises faster and
// faster while `lifeTime` counts down and it fades out. Lives as an entity child of its owner.
class TTileMapEventEffect : public TTileMapEntity {
  QUORM_CLASS(TTileMapEventEffect, TTileMapEntity)

 public:
  static int32_t startLifeTime;

  int32_t lifeTime = 0;
  std::string value;
  int32_t stayTime = 0;

  TTileMapEventEffect();

  int Render(float x, float y, const TVec2DPtr& alignment) override;
  int Update() override;
  // Zero while standing.
  TVec2DPtr GetVelocity() const override;

  // The opacity the text is drawn with now.
  float GetAlphaNow() const;
};

#pragma once
// The building map: the game's one tile map, the office floor on which ground tiles, walls,
// decorations, production devices and walking persons live. Layer 0 is a tile layer of ground
// tiles, layer 1 an entity layer of TBuildingTileMapEntityLayer; every operation that takes an
// optional layer uses one of these when none is given (the default entity and tile layers).
//
// On top of the generic tile map it keeps lists of building spots, device items and person
// units, places and removes map items together with their multi-cell footprints and the
// walkability these cause, looks things up by GUID and by cell, and draws the isometric diamond
// and placeholder block that tiles and items use.
//
// The map owns its layers and through them the entities; the lists and a spot's decorations are
// further references to objects that also sit in a layer. Items and units observe the map while
// placed, so the map must be owned by a std::shared_ptr. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.mapitems.h"
#include "game/game.tilemap.base.map.h"

class TBuildingSpot;
class TBuildingTileMap;
class TBuildingTileMapEntityLayer;
using TBuildingSpotPtr = std::shared_ptr<TBuildingSpot>;
using TBuildingTileMapPtr = std::shared_ptr<TBuildingTileMap>;
using TBuildingTileMapEntityLayerPtr = std::shared_ptr<TBuildingTileMapEntityLayer>;
using TTileMapProductionDeviceItemPtr = std::shared_ptr<TTileMapProductionDeviceItem>;

// A rectangle of cells on which the player may buy a production device. While empty it carries
// random box decorations, through which its hover and selection state shows.
class TBuildingSpot : public TObject {
  QUORM_CLASS(TBuildingSpot, TObject)

 public:
  // TLookDirection values a device bought here may face.
  std::vector<int> directions;
  // TProductionDeviceTypes values that may be bought here.
  std::vector<int> deviceTypeIDs;
  // A device stands on the spot; the game rules write it through the map's SetSpotUsed.
  int32_t used = 0;
  int32_t colSpan = 1;
  int32_t rowSpan = 1;
  // Top-left cell; 0 until placed.
  int32_t col = 0;
  int32_t row = 0;
  // In placement order.
  std::vector<TTileMapItemPtr> decorationItems;
  int32_t highlighted = 0;
  int32_t selected = 0;

  // Copies of both arrays and the spans; the cell stays. Returns the spot.
  virtual TBuildingSpot* Init(const std::vector<int>& newDirections,
                              const std::vector<int>& newDeviceTypeIDs, int32_t newColSpan,
                              int32_t newRowSpan);
  // Passed on to every decoration first. Return 0.
  virtual int SetHighlighted(int32_t flag);
  virtual int SetSelected(int32_t flag);
  virtual int32_t IsHighlighted() { return highlighted; }
  virtual int32_t IsSelected() { return selected; }
  // One of the directions, drawn from the framework's random source; -1 (and no draw) when the
  // spot lists none.
  virtual int32_t GetRandomDirection();
  virtual int32_t IsAllowedDeviceType(int32_t deviceType);
};

// The entity layer of the building map: it draws its members and, without making them members,
// any temporary entities.
class TBuildingTileMapEntityLayer : public TTileMapEntityLayer {
  QUORM_CLASS(TBuildingTileMapEntityLayer, TTileMapEntityLayer)

 public:
  // Every member and every temporary entity, each once.
  std::vector<TTileMapEntityPtr> renderEntities;
  std::vector<TTileMapEntityPtr> temporaryEntities;

  int AddEntity(const TTileMapEntityPtr& entity) override;
  // The removal's result; an entity that is still temporary stays drawn.
  int RemoveEntity(const TTileMapEntityPtr& entity) override;
  std::vector<TTileMapEntityPtr>& GetRenderEntities() override;
  // 0 when already temporary, else 1.
  virtual int AddTemporaryEntity(const TTileMapEntityPtr& entity);
  // 1 when it was temporary; a member stays drawn.
  virtual int RemoveTemporaryEntity(const TTileMapEntityPtr& entity);
  // 0 when already listed, else 1.
  virtual int AddRenderEntity(const TTileMapEntityPtr& entity);
  // 1 when it was listed.
  virtual int RemoveRenderEntity(const TTileMapEntityPtr& entity);
};

class TBuildingTileMap : public TTileMap, public TTileMapItemHost {
  QUORM_CLASS(TBuildingTileMap, TTileMap)

 public:
  static constexpr int32_t TILESIZE = 40;

  // In placement order.
  std::vector<TTileMapProductionDeviceItemPtr> productionDeviceItems;
  std::vector<TTileMapUnitPtr> personUnits;
  // In placement order, which decides lookups.
  std::vector<TBuildingSpotPtr> buildingSpots;

  TBuildingTileMap();

  // Changes with everything that changes what a point of the map shows, as PickDrawnAt and the
  // spot and item lookups find it: an item placed or taken away, a spot listed, moved, dropped,
  // taken or freed, an item's picture changed (a seat taken or left). No two states of any
  // building maps share a number, so a caller may keep what a lookup found while the number
  // and the offsets it looked at stay the same.
  uint64_t GetRevision() const { return _revision; }
  void OnItemPictureChanged() override;

  // Prints "map: walkability changed". Returns 0.
  int onWalkabilityChanged() override;
  // A TBuildingTileMapEntityLayer.
  TTileMapEntityLayerPtr CreateEntityLayer() override;

  // The first spot touching the query rectangle. A spot's far edges count one cell beyond it,
  // so a query just right of or below a spot still finds it. Null when none.
  virtual TBuildingSpotPtr GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                                int32_t rowSpan);
  // 1 when added, 0 when already listed (or null).
  virtual int AddBuildingSpot(const TBuildingSpotPtr& spot);
  // 1 when it was listed (its decoration is then cleared), else 0.
  virtual int RemoveBuildingSpot(const TBuildingSpotPtr& spot);
  // Marks the spot taken by a device (1) or free (0). Returns 0.
  virtual int SetSpotUsed(const TBuildingSpotPtr& spot, int32_t flag);
  // Takes the spot's decorations off the map and empties its list. Returns 0.
  virtual int ClearBuildingSpotDecoration(const TBuildingSpotPtr& spot);
  // Moves the spot to the cell, lists and decorates it. Returns 0.
  virtual int PlaceBuildingSpot(const TBuildingSpotPtr& spot, int32_t col, int32_t row);
  // Lists the spot and puts a random box on each of its cells. Returns 0.
  virtual int PlaceBuildingSpotDecoration(const TBuildingSpotPtr& spot);
  // A new decoration of the type facing the direction on the default entity layer; null for a
  // type without a name.
  virtual std::shared_ptr<TTileMapDecorationItem> PlaceDecoration(int32_t decorationType,
                                                                  int32_t col, int32_t row,
                                                                  int32_t direction);
  // Units do not touch walkability. 1 when placed (removed), 0 without a layer.
  virtual int AddUnit(const TTileMapUnitPtr& unit, int32_t col, int32_t row,
                      const TTileMapEntityLayerPtr& layer = nullptr);
  virtual int RemoveUnit(const TTileMapUnitPtr& unit,
                         const TTileMapEntityLayerPtr& layer = nullptr);
  // Places the item and its dummies (always on the default entity layer) and writes the
  // anchor cell's walkability. 1 when placed, 0 without a layer.
  virtual int AddItem(const TTileMapItemPtr& item, int32_t col, int32_t row,
                      const TTileMapEntityLayerPtr& layer = nullptr);
  // Removes the item and its dummies; its cell becomes walkable even when another item still
  // stands there. The item keeps its cell. 1, or 0 without a layer.
  int RemoveItem(const TTileMapItemPtr& item,
                 const TTileMapEntityLayerPtr& layer = nullptr) override;
  // Exact GUID; null when none or without a layer.
  virtual TTileMapItemPtr GetItem(const std::string& guid,
                                  const TTileMapEntityLayerPtr& layer = nullptr);
  // Items standing on the cell and, once per covering child, the items whose dummy covers it.
  virtual std::vector<TTileMapItemPtr> GetItemsAtGridPos(
      int32_t col, int32_t row, const TTileMapEntityLayerPtr& layer = nullptr);
  virtual TTileMapTilePtr GetTileAtGridPos(int32_t col, int32_t row,
                                           const TTileMapTileLayerPtr& layer = nullptr);
  virtual TTileMapUnitPtr GetPersonUnit(const std::string& personGUID);
  virtual TTileMapProductionDeviceItemPtr GetProductionDeviceItemByDeviceGUID(
      const std::string& deviceGUID);
  virtual TTileMapProductionDeviceItemPtr GetProductionDeviceItemByGUID(const std::string& guid);
  // Like the spot lookup, one column and one row beyond the item match too.
  virtual TTileMapProductionDeviceItemPtr GetProductionDeviceItemByGridPos(int32_t col,
                                                                           int32_t row);
  // What a screen point (px, py) shows, the map drawn at the offsets: a free spot through its
  // boxes or a device item through its pictures, whichever is drawn last there, so on top; both
  // null where neither shows.
  struct TPick {
    TBuildingSpotPtr spot;
    TTileMapProductionDeviceItemPtr item;
  };
  virtual TPick PickDrawnAt(float px, float py, int32_t offsetX, int32_t offsetY);
  // Removes and places the item again at its cell, refreshing the walkability of its cells.
  // Returns 0.
  virtual int UpdateItemWalkability(const TTileMapItemPtr& item,
                                    const TTileMapEntityLayerPtr& layer = nullptr);

  // The diamond inscribed in the rectangle, filled or outlined, in the current colour. Returns 0.
  static int DrawIsoRect(float x, float y, float width, float height, int32_t filled);
  // A box standing on the diamond (x, y, 2 * halfWidth, tileHeight): darker floor and sides, a
  // front edge and a top in the current colour. Returns 0.
  static int DrawDemoBlock(float x, float y, int32_t blockHeight, int32_t halfWidth,
                           int32_t tileHeight);

 private:
  void Changed();
  TTileMapEntityLayerPtr ResolveEntityLayer(const TTileMapEntityLayerPtr& layer) const;
  std::weak_ptr<TTileMap> SelfMap();
  // The tile of the default tile layer at the cell, or null.
  TTileMapTilePtr DefaultTileAt(int32_t col, int32_t row) const;
  // 1 when every item of the default entity layer standing on the cell, other than `except`,
  // may be walked on (also when there is none).
  int32_t OtherItemsWalkable(int32_t col, int32_t row, const TTileMapItemPtr& except) const;

  // The last revision given to any building map.
  static uint64_t _lastRevision;
  uint64_t _revision;
};

#pragma once
// TGameOfficeMap: what the game rules, the new-game set-up and the person units ask of the office
// map (building spots, map items, walls, decorations, units). The rules talk to the map only
// through this narrow interface so they can be driven on a small test map; the building map
// answers it for the running game. Spots and items are handed around as opaque objects, device
// items described by value. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.tilemap.base.map.h"

class TProductionDevice;

// How a device item sits on the map for one device type and look direction.
struct TGameDeviceItemLayout {
  std::string spriteBaseName;  // already with look direction and size
  std::string cellLayout;      // "" leaves the item's own (one cell)
  int32_t originOffsetCol = 0;
  int32_t originOffsetRow = 0;
  int32_t seatCellCol = 0;
  int32_t seatCellRow = 0;
  int32_t seatLookingDirection = 0;
  int32_t lookDirection = 0;
  std::string size = "1x1";
};

// A device item on the map, as the rules and units read it.
struct TGameDeviceItemInfo {
  std::string guid;
  std::string deviceGUID;  // "" when the item holds no device
  float col = 0.0f;
  float row = 0.0f;
  int32_t cellColSpan = 1;
  int32_t cellRowSpan = 1;
  int32_t seatCellCol = 0;
  int32_t seatCellRow = 0;
  int32_t seatLookingDirection = 0;
  int32_t lookDirection = 0;
  // Absolute seat cell: the item's cell plus the seat cell, summed in single precision.
  int32_t GetSeatCol() const { return static_cast<int32_t>(col + static_cast<float>(seatCellCol)); }
  int32_t GetSeatRow() const { return static_cast<int32_t>(row + static_cast<float>(seatCellRow)); }
};

class TGameOfficeMap {
 public:
  virtual ~TGameOfficeMap() = default;

  // The tile map underneath: layers, tiles, path finding, the grid geometry.
  virtual TTileMapPtr GetTileMap() = 0;

  // Building spots; null when none covers the area.
  virtual TObjectPtr GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                          int32_t rowSpan) = 0;
  virtual int32_t IsAllowedDeviceType(const TObjectPtr& spot, int32_t deviceType) = 0;
  virtual int32_t GetRandomDirection(const TObjectPtr& spot) = 0;
  // The look directions a device bought on the spot may take, in the spot's order.
  virtual std::vector<int32_t> GetSpotDirections(const TObjectPtr& /*spot*/) { return {}; }
  virtual int32_t GetSpotCol(const TObjectPtr& spot) = 0;
  virtual int32_t GetSpotRow(const TObjectPtr& spot) = 0;
  virtual int SetSpotUsed(const TObjectPtr& spot, int32_t flag) = 0;
  virtual int32_t IsSpotUsed(const TObjectPtr& spot) = 0;
  virtual int ClearBuildingSpotDecoration(const TObjectPtr& spot) = 0;
  virtual int PlaceBuildingSpotDecoration(const TObjectPtr& spot) = 0;
  // A new spot with its allowed directions, device types and span, placed with its decoration.
  virtual TObjectPtr PlaceBuildingSpot(const std::vector<int32_t>& directions,
                                       const std::vector<int32_t>& deviceTypes, int32_t colSpan,
                                       int32_t rowSpan, int32_t col, int32_t row) = 0;
  virtual int PlaceDecoration(int32_t decorationType, int32_t col, int32_t row,
                              int32_t lookDirection) = 0;

  // Device items. Adding makes the item for the device with the layout, not yet walkability
  // checked, and puts it at the cell on the default entity layer; the item's GUID, "" on failure.
  virtual std::string AddDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                                    const TGameDeviceItemLayout& layout, int32_t col,
                                    int32_t row) = 0;
  // Takes the item off the map and releases its device. 1 when it was there.
  virtual int RemoveDeviceItem(const std::string& itemGUID) = 0;
  virtual std::vector<TGameDeviceItemInfo> GetDeviceItems() = 0;
  // The items covering the cell, in list order: every device item among them (in order) and
  // whether any item at all is there.
  virtual std::vector<TGameDeviceItemInfo> GetDeviceItemsAtGridPos(int32_t col, int32_t row) = 0;
  virtual int32_t HasItemAtGridPos(int32_t col, int32_t row) = 0;

  // Walls, outside blocks, floor tiles and units of the set-up.
  virtual int AddWall(int32_t wallType, int32_t col, int32_t row) = 0;
  virtual TTileMapEntityPtr CreateDemoBlock() = 0;
  virtual TTileMapTilePtr CreateFloorTile() = 0;
  virtual int AddUnit(const TTileMapEntityPtr& unit, int32_t col, int32_t row) = 0;

  // Convenience lookups over GetDeviceItems.
  bool FindDeviceItemByDeviceGUID(const std::string& deviceGUID, TGameDeviceItemInfo& out);
  bool FindDeviceItemByGUID(const std::string& guid, TGameDeviceItemInfo& out);
};

class TBuildingTileMap;

// The office map of the running game: the building map answers every request.
class TGameBuildingOfficeMap : public TGameOfficeMap {
 public:
  std::shared_ptr<TBuildingTileMap> map;

  // A new, empty building map.
  TGameBuildingOfficeMap();

  TTileMapPtr GetTileMap() override;
  TObjectPtr GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                  int32_t rowSpan) override;
  int32_t IsAllowedDeviceType(const TObjectPtr& spot, int32_t deviceType) override;
  int32_t GetRandomDirection(const TObjectPtr& spot) override;
  std::vector<int32_t> GetSpotDirections(const TObjectPtr& spot) override;
  int32_t GetSpotCol(const TObjectPtr& spot) override;
  int32_t GetSpotRow(const TObjectPtr& spot) override;
  int SetSpotUsed(const TObjectPtr& spot, int32_t flag) override;
  int32_t IsSpotUsed(const TObjectPtr& spot) override;
  int ClearBuildingSpotDecoration(const TObjectPtr& spot) override;
  int PlaceBuildingSpotDecoration(const TObjectPtr& spot) override;
  TObjectPtr PlaceBuildingSpot(const std::vector<int32_t>& directions,
                               const std::vector<int32_t>& deviceTypes, int32_t colSpan,
                               int32_t rowSpan, int32_t col, int32_t row) override;
  int PlaceDecoration(int32_t decorationType, int32_t col, int32_t row,
                      int32_t lookDirection) override;
  std::string AddDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                            const TGameDeviceItemLayout& layout, int32_t col, int32_t row) override;
  int RemoveDeviceItem(const std::string& itemGUID) override;
  std::vector<TGameDeviceItemInfo> GetDeviceItems() override;
  std::vector<TGameDeviceItemInfo> GetDeviceItemsAtGridPos(int32_t col, int32_t row) override;
  int32_t HasItemAtGridPos(int32_t col, int32_t row) override;
  int AddWall(int32_t wallType, int32_t col, int32_t row) override;
  TTileMapEntityPtr CreateDemoBlock() override;
  TTileMapTilePtr CreateFloorTile() override;
  int AddUnit(const TTileMapEntityPtr& unit, int32_t col, int32_t row) override;
};

/*
 * Answers the office map requests of the game rules by passing them on to one building map and
 * translating between the two sides. Spots come in as opaque objects and are cast back to the
 * building map's own type; an object that does not fit yields a neutral answer in the plain
 * queries. Device items go out as value copies, which callers tie back to the map by GUID, as
 * RemoveDeviceItem does. The two Find lookups use only the virtual GetDeviceItems, so they work
 * for a test map as well.
 */
#include "game/game.game.officemap.h"

#include "game/game.buildingmap.h"
#include "game/game.floortiles.h"
#include "game/game.mapitems.h"
#include "game/game.productiondevices.h"

// Walks a fresh list of descriptions and stops at the first match. When nothing matches, out keeps
// whatever the caller had in it, so the result must be tested before out is read.
bool TGameOfficeMap::FindDeviceItemByDeviceGUID(const std::string& deviceGUID,
                                                TGameDeviceItemInfo& out) {
  for (const auto& item : GetDeviceItems()) {
    if (item.deviceGUID == deviceGUID) {
      out = item;
      return true;
    }
  }
  return false;
}

bool TGameOfficeMap::FindDeviceItemByGUID(const std::string& guid, TGameDeviceItemInfo& out) {
  for (const auto& item : GetDeviceItems()) {
    if (item.guid == guid) {
      out = item;
      return true;
    }
  }
  return false;
}

namespace {

// Gives null both for a null spot and for an object of another type. The pointer is only borrowed
// and is valid no longer than the caller's shared pointer keeps the spot alive.
TBuildingSpot* AsSpot(const TObjectPtr& spot) {
  return dynamic_cast<TBuildingSpot*>(spot.get());
}

// The description is a snapshot: later changes to the item do not reach it. The seat cell is
// copied as an offset from the item's cell, so an item at column 4 with seat cell column 1 gives 5
// from GetSeatCol.
TGameDeviceItemInfo Describe(TTileMapProductionDeviceItem& item) {
  TGameDeviceItemInfo info;
  info.guid = item.GetGUID();
  info.deviceGUID = item.productionDeviceGUID;
  info.col = item.col;
  info.row = item.row;
  info.cellColSpan = item.GetCellColSpan();
  info.cellRowSpan = item.GetCellRowSpan();
  info.seatCellCol = item.GetSeatCellCol();
  info.seatCellRow = item.GetSeatCellRow();
  info.seatLookingDirection = item.GetSeatLookingDirection();
  info.lookDirection = item.GetLookingDirection();
  return info;
}

}  // namespace

TGameBuildingOfficeMap::TGameBuildingOfficeMap() : map(std::make_shared<TBuildingTileMap>()) {}

TTileMapPtr TGameBuildingOfficeMap::GetTileMap() {
  return map;
}

TObjectPtr TGameBuildingOfficeMap::GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                                        int32_t rowSpan) {
  return map->GetBuildingSpotByPos(col, row, colSpan, rowSpan);
}

int32_t TGameBuildingOfficeMap::IsAllowedDeviceType(const TObjectPtr& spot, int32_t deviceType) {
  auto* found = AsSpot(spot);
  return found ? found->IsAllowedDeviceType(deviceType) : 0;
}

int32_t TGameBuildingOfficeMap::GetRandomDirection(const TObjectPtr& spot) {
  auto* found = AsSpot(spot);
  // -1 stands for an object that is no building spot.
  return found ? found->GetRandomDirection() : -1;
}

std::vector<int32_t> TGameBuildingOfficeMap::GetSpotDirections(const TObjectPtr& spot) {
  auto* found = AsSpot(spot);
  return found ? found->directions : std::vector<int32_t>{};
}

int32_t TGameBuildingOfficeMap::GetSpotCol(const TObjectPtr& spot) {
  auto* found = AsSpot(spot);
  // The fallback 0 cannot be told from a spot in column 0, so callers need to know that the spot
  // is valid before they use the position.
  return found ? found->col : 0;
}

int32_t TGameBuildingOfficeMap::GetSpotRow(const TObjectPtr& spot) {
  auto* found = AsSpot(spot);
  return found ? found->row : 0;
}

int TGameBuildingOfficeMap::SetSpotUsed(const TObjectPtr& spot, int32_t flag) {
  // The map takes a shared pointer, hence this cast instead of AsSpot. The result is 0 whether or
  // not a spot was marked.
  if (auto found = std::dynamic_pointer_cast<TBuildingSpot>(spot)) {
    map->SetSpotUsed(found, flag);
  }
  return 0;
}

int32_t TGameBuildingOfficeMap::IsSpotUsed(const TObjectPtr& spot) {
  auto* found = AsSpot(spot);
  return found ? found->used : 0;
}

int TGameBuildingOfficeMap::ClearBuildingSpotDecoration(const TObjectPtr& spot) {
  return map->ClearBuildingSpotDecoration(std::dynamic_pointer_cast<TBuildingSpot>(spot));
}

int TGameBuildingOfficeMap::PlaceBuildingSpotDecoration(const TObjectPtr& spot) {
  return map->PlaceBuildingSpotDecoration(std::dynamic_pointer_cast<TBuildingSpot>(spot));
}

TObjectPtr TGameBuildingOfficeMap::PlaceBuildingSpot(const std::vector<int32_t>& directions,
                                                     const std::vector<int32_t>& deviceTypes,
                                                     int32_t colSpan, int32_t rowSpan, int32_t col,
                                                     int32_t row) {
  auto spot = std::make_shared<TBuildingSpot>();
  // The span and the allowed directions and types are set first, so the map receives a complete
  // spot.
  spot->Init(directions, deviceTypes, colSpan, rowSpan);
  map->PlaceBuildingSpot(spot, col, row);
  return spot;
}

int TGameBuildingOfficeMap::PlaceDecoration(int32_t decorationType, int32_t col, int32_t row,
                                            int32_t lookDirection) {
  map->PlaceDecoration(decorationType, col, row, lookDirection);
  return 0;
}

std::string TGameBuildingOfficeMap::AddDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                                                  const TGameDeviceItemLayout& layout, int32_t col,
                                                  int32_t row) {
  auto item = std::make_shared<TTileMapProductionDeviceItem>();
  item->SetProductionDevice(device);
  // An empty cell layout leaves the item's own cells, origin offset and seat untouched, so the
  // layout's offset and seat values are ignored then. Look direction and sprite are applied in
  // both cases.
  if (!layout.cellLayout.empty()) {
    item->originOffsetCol = layout.originOffsetCol;
    item->originOffsetRow = layout.originOffsetRow;
    item->SetCellLayout(layout.cellLayout);
    item->SetSeatCell(layout.seatCellCol, layout.seatCellRow);
    item->SetSeatLookingDirection(layout.seatLookingDirection);
  }
  item->SetLookingDirection(layout.lookDirection);
  item->spriteBaseName = layout.spriteBaseName;
  // The item is fully set up before the map sees it. Only a result of 1 counts as placed.
  if (map->AddItem(item, col, row) != 1) {
    return "";
  }
  return item->GetGUID();
}

int TGameBuildingOfficeMap::RemoveDeviceItem(const std::string& itemGUID) {
  auto item = map->GetProductionDeviceItemByGUID(itemGUID);
  if (!item) {
    return 0;
  }
  // The local shared pointer keeps the item alive after the map has dropped it, so its device can
  // still be released afterwards.
  map->RemoveItem(item);
  item->UnsetProductionDevice();
  return 1;
}

std::vector<TGameDeviceItemInfo> TGameBuildingOfficeMap::GetDeviceItems() {
  std::vector<TGameDeviceItemInfo> out;
  for (const auto& item : map->productionDeviceItems) {
    // Empty entries are skipped, so a position in the result need not equal the position in the
    // map's list.
    if (item) {
      out.push_back(Describe(*item));
    }
  }
  return out;
}

std::vector<TGameDeviceItemInfo> TGameBuildingOfficeMap::GetDeviceItemsAtGridPos(int32_t col,
                                                                                 int32_t row) {
  std::vector<TGameDeviceItemInfo> out;
  for (const auto& item : map->GetItemsAtGridPos(col, row)) {
    // Items of other kinds fail the cast and are left out; the order of the rest is kept.
    if (auto device = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(item)) {
      out.push_back(Describe(*device));
    }
  }
  return out;
}

int32_t TGameBuildingOfficeMap::HasItemAtGridPos(int32_t col, int32_t row) {
  // Counts items of every kind, so this can be 1 while GetDeviceItemsAtGridPos returns nothing for
  // the same cell.
  return map->GetItemsAtGridPos(col, row).empty() ? 0 : 1;
}

int TGameBuildingOfficeMap::AddWall(int32_t wallType, int32_t col, int32_t row) {
  auto wall = std::make_shared<TTileMapWallItem>();
  wall->wallType = wallType;
  // The wall is not on the map yet when it is aligned, so it is given the map's grid data by hand
  // first.
  wall->mapInfo = map->mapInfo;
  wall->AlignOnGrid(col, row);
  return map->AddItem(wall, col, row);
}

// The block is only created here; it is on no map until the caller adds it.
TTileMapEntityPtr TGameBuildingOfficeMap::CreateDemoBlock() {
  return std::make_shared<TTileMapEntityDemoBlock>();
}

TTileMapTilePtr TGameBuildingOfficeMap::CreateFloorTile() {
  return std::make_shared<TGameTileMapTile>();
}

int TGameBuildingOfficeMap::AddUnit(const TTileMapEntityPtr& unit, int32_t col, int32_t row) {
  // The entity must be a TTileMapUnit: anything else becomes null in the cast, and the map is
  // called with that null.
  return map->AddUnit(std::dynamic_pointer_cast<TTileMapUnit>(unit), col, row);
}

/*
 * Lets buying, placing and selling run against plain lists instead of a built office. A spot is
 * found by rectangle overlap and handed out as a TObjectPtr, which the spot calls cast back to
 * TFakeSpot. Adding a device item measures its layout text, stores the resulting rectangle and
 * clears the walkable flag of those cells in tile layer 0; removing it by guid sets the flags
 * again. The item queries test the same rectangle, so the list and the walkable flags have to
 * change together. Walls and decorations are only recorded.
 */
#pragma once
// A small stand-in for the office map: a tile map whose tile layer 0 comes from a layout text,
// building spots and device items kept in plain lists, and a record of what the set-up placed.
// Device items block their layout cells (the seat stays walkable).

#include <algorithm>
#include <string>
#include <vector>

#include "game/game.game.officemap.h"
#include "game/game.productiondevices.h"
#include "quorm/base.util.random.h"

class TFakeSpot : public TObject {
 public:
  std::vector<int32_t> directions;
  std::vector<int32_t> deviceTypes;
  int32_t col = 0, row = 0, colSpan = 1, rowSpan = 1;
  int32_t used = 0;
  // Starts at 1, so a new spot counts as decorated until ClearBuildingSpotDecoration sets it to 0.
  int32_t decorated = 1;
};

struct TFakeDeviceItem {
  TGameDeviceItemInfo info;
  TGameDeviceItemLayout layout;
  // Shared, so the device lives at least as long as its item stays in the list.
  std::shared_ptr<TProductionDevice> device;
};

struct TFakePlacement {
  int32_t type, col, row, direction;
};

class TFakeOfficeMap : public TGameOfficeMap {
 public:
  TTileMapPtr map = std::make_shared<TTileMap>();
  std::vector<std::shared_ptr<TFakeSpot>> spots;
  std::vector<TFakeDeviceItem> items;
  std::vector<TFakePlacement> decorations;
  std::vector<TFakePlacement> walls;
  std::vector<TTileMapEntityPtr> units;
  // Counts up and is not lowered by a removal, so a guid is not given out twice by the same map.
  int nextItem = 1;

  // The layout: one line per row, "X" blocked.
  explicit TFakeOfficeMap(const std::string& layout = "") {
    if (!layout.empty()) map->SetLayer(map->LoadLayerFromString(layout, nullptr), 0);
  }

  TTileMapPtr GetTileMap() override { return map; }

  std::shared_ptr<TFakeSpot> AddSpot(std::vector<int32_t> directions, std::vector<int32_t> types,
                                     int32_t colSpan, int32_t rowSpan, int32_t col, int32_t row) {
    auto spot = std::make_shared<TFakeSpot>();
    spot->directions = std::move(directions);
    spot->deviceTypes = std::move(types);
    spot->colSpan = colSpan;
    spot->rowSpan = rowSpan;
    spot->col = col;
    spot->row = row;
    spots.push_back(spot);
    return spot;
  }
  // The cast is unchecked and its result is dereferenced at once, so the pointer must be non-null
  // and must come from AddSpot.
  static TFakeSpot& Spot(const TObjectPtr& spot) {
    return *std::static_pointer_cast<TFakeSpot>(spot);
  }

  TObjectPtr GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                  int32_t rowSpan) override {
    for (const auto& spot : spots) {
      // Both rectangles are half-open. A spot at column 4 with span 2 covers 4 and 5: a query for
      // column 5 with span 1 hits (5 < 6 and 6 > 4), one for column 6 misses. Where spots overlap,
      // the one added first wins.
      if (col < spot->col + spot->colSpan && col + colSpan > spot->col &&
          row < spot->row + spot->rowSpan && row + rowSpan > spot->row) {
        return spot;
      }
    }
    return nullptr;
  }
  int32_t IsAllowedDeviceType(const TObjectPtr& spot, int32_t type) override {
    const auto& types = Spot(spot).deviceTypes;
    return std::find(types.begin(), types.end(), type) != types.end() ? 1 : 0;
  }
  int32_t GetRandomDirection(const TObjectPtr& spot) override {
    const auto& directions = Spot(spot).directions;
    if (directions.empty()) return 0;
    // With a single direction the range is 0 to 0, so a test that lists one direction gets a fixed
    // result.
    return directions[static_cast<size_t>(
        RandRange(0, static_cast<int32_t>(directions.size()) - 1))];
  }
  int32_t GetSpotCol(const TObjectPtr& spot) override { return Spot(spot).col; }
  int32_t GetSpotRow(const TObjectPtr& spot) override { return Spot(spot).row; }
  int SetSpotUsed(const TObjectPtr& spot, int32_t flag) override {
    Spot(spot).used = flag;
    return 0;
  }
  int32_t IsSpotUsed(const TObjectPtr& spot) override { return Spot(spot).used; }
  int ClearBuildingSpotDecoration(const TObjectPtr& spot) override {
    Spot(spot).decorated = 0;
    return 0;
  }
  int PlaceBuildingSpotDecoration(const TObjectPtr& spot) override {
    Spot(spot).decorated = 1;
    return 0;
  }
  TObjectPtr PlaceBuildingSpot(const std::vector<int32_t>& directions,
                               const std::vector<int32_t>& types, int32_t colSpan, int32_t rowSpan,
                               int32_t col, int32_t row) override {
    return AddSpot(directions, types, colSpan, rowSpan, col, row);
  }
  int PlaceDecoration(int32_t type, int32_t col, int32_t row, int32_t direction) override {
    decorations.push_back({type, col, row, direction});
    return 0;
  }

  std::string AddDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                            const TGameDeviceItemLayout& layout, int32_t col,
                            int32_t row) override {
    TFakeDeviceItem item;
    item.device = device;
    item.layout = layout;
    item.info.guid = "item-" + std::to_string(nextItem++);
    // An item without a device is accepted and carries an empty device guid.
    item.info.deviceGUID = device ? device->GetGUID() : "";
    item.info.col = static_cast<float>(col);
    item.info.row = static_cast<float>(row);
    item.info.seatCellCol = layout.seatCellCol;
    item.info.seatCellRow = layout.seatCellRow;
    item.info.seatLookingDirection = layout.seatLookingDirection;
    item.info.lookDirection = layout.lookDirection;
    // Starts at 1 because line breaks are counted, not lines: "XX\nX" has one break and gives 2
    // rows. A break at the very end would count as one more row.
    int lines = 1;
    int width = 0;
    int current = 0;
    for (char c : layout.cellLayout) {
      if (c == '\n') {
        ++lines;
        current = 0;
      } else {
        // Blanks count like any other character, so the width is that of the longest line: "X
        // \nXX" gives 2.
        width = std::max(width, ++current);
      }
    }
    // An empty layout still takes up one cell, so that such an item can be found by its grid
    // position.
    item.info.cellColSpan = std::max(1, width);
    item.info.cellRowSpan = layout.cellLayout.empty() ? 1 : lines;
    items.push_back(item);
    SetBlocked(items.back(), 0);
    return item.info.guid;
  }
  int RemoveDeviceItem(const std::string& guid) override {
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (it->info.guid == guid) {
        // Has to come before the erase, which destroys the item and invalidates the iterator.
        SetBlocked(*it, 1);
        items.erase(it);
        return 1;
      }
    }
    return 0;
  }
  std::vector<TGameDeviceItemInfo> GetDeviceItems() override {
    std::vector<TGameDeviceItemInfo> out;
    for (const auto& item : items) out.push_back(item.info);
    return out;
  }
  std::vector<TGameDeviceItemInfo> GetDeviceItemsAtGridPos(int32_t col, int32_t row) override {
    std::vector<TGameDeviceItemInfo> out;
    for (const auto& item : items) {
      if (Covers(item.info, col, row)) out.push_back(item.info);
    }
    return out;
  }
  int32_t HasItemAtGridPos(int32_t col, int32_t row) override {
    return GetDeviceItemsAtGridPos(col, row).empty() ? 0 : 1;
  }
  int AddWall(int32_t type, int32_t col, int32_t row) override {
    walls.push_back({type, col, row, 0});
    return 0;
  }
  TTileMapEntityPtr CreateDemoBlock() override { return std::make_shared<TTileMapEntity>(); }
  TTileMapTilePtr CreateFloorTile() override { return std::make_shared<TTileMapTile>(); }
  int AddUnit(const TTileMapEntityPtr& unit, int32_t col, int32_t row) override {
    // Units live in entity layer 1, which is created when the first one arrives.
    auto layer = map->GetEntityLayer(1);
    if (!layer) {
      layer = map->CreateEntityLayer();
      map->SetLayer(layer, 1);
    }
    // Map info and map are set before PlaceOnMapGrid so that the placement can use them; a demo
    // unit's AlignOnGrid, for one, returns 0 without map info of its own.
    unit->mapInfo = map->mapInfo;
    unit->map = map;
    layer->AddEntity(unit);
    unit->PlaceOnMapGrid(col, row);
    units.push_back(unit);
    return 1;
  }

 private:
  // Tests the whole rectangle, with the seat and the blanks of the layout included. An item at
  // column 4 with span 2 covers 4 and 5 but not 6.
  static bool Covers(const TGameDeviceItemInfo& info, int32_t col, int32_t row) {
    const int c = static_cast<int>(info.col);
    const int r = static_cast<int>(info.row);
    return col >= c && col < c + info.cellColSpan && row >= r && row < r + info.cellRowSpan;
  }
  // Takes 0 to block and 1 to free. For an item at (3, 4) with 2 x 2 cells and its seat at (1, 1),
  // it writes (3, 4), (3, 5) and (4, 4) and leaves (4, 5) as it was.
  void SetBlocked(const TFakeDeviceItem& item, int32_t walkable) {
    auto layer = map->GetTileLayer(0);
    if (!layer || !layer->mapData) return;
    for (int i = 0; i < item.info.cellColSpan; ++i) {
      for (int j = 0; j < item.info.cellRowSpan; ++j) {
        if (i == item.info.seatCellCol && j == item.info.seatCellRow) continue;
        layer->mapData->SetWalkable(walkable, static_cast<int>(item.info.col) + i,
                                    static_cast<int>(item.info.row) + j);
      }
    }
  }
};

#include "game/game.buildingmap.h"

#include <algorithm>

#include "game/game.gameconstants.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.random.h"

QUORM_REGISTER_CLASS(TBuildingSpot)
QUORM_REGISTER_CLASS(TBuildingTileMapEntityLayer)
QUORM_REGISTER_CLASS(TBuildingTileMap)

namespace {

template <class T>
bool Contains(const std::vector<T>& list, const T& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// Removes the first occurrence; true when there was one.
template <class T>
bool RemoveFirst(std::vector<T>& list, const T& entry) {
  const auto it = std::find(list.begin(), list.end(), entry);
  if (it == list.end()) {
    return false;
  }
  list.erase(it);
  return true;
}

}  // namespace

// --- building spot -------------------------------------------------------------------------------

TBuildingSpot* TBuildingSpot::Init(const std::vector<int>& newDirections,
                                   const std::vector<int>& newDeviceTypeIDs, int32_t newColSpan,
                                   int32_t newRowSpan) {
  directions = newDirections;
  deviceTypeIDs = newDeviceTypeIDs;
  colSpan = newColSpan;
  rowSpan = newRowSpan;
  return this;
}

int TBuildingSpot::SetHighlighted(int32_t flag) {
  for (const TTileMapItemPtr& item : decorationItems) {
    if (item) {
      item->SetHighlighted(flag);
    }
  }
  highlighted = flag;
  return 0;
}

int TBuildingSpot::SetSelected(int32_t flag) {
  for (const TTileMapItemPtr& item : decorationItems) {
    if (item) {
      item->SetSelected(flag);
    }
  }
  selected = flag;
  return 0;
}

// An empty list would make the draw's range -1 .. 0 and index before the array, so it answers
// "no direction" without drawing.
int32_t TBuildingSpot::GetRandomDirection() {
  if (directions.empty()) {
    return -1;
  }
  const int32_t index = RandRange(0, static_cast<int32_t>(directions.size()) - 1);
  return directions[static_cast<size_t>(index)];
}

int32_t TBuildingSpot::IsAllowedDeviceType(int32_t deviceType) {
  return MathHelper::InIntArray(deviceType, deviceTypeIDs) ? 1 : 0;
}

// --- entity layer --------------------------------------------------------------------------------

int TBuildingTileMapEntityLayer::AddEntity(const TTileMapEntityPtr& entity) {
  if (TTileMapEntityLayer::AddEntity(entity) == 0) {
    return 0;
  }
  return AddRenderEntity(entity);
}

// The render list holds members and temporary entities alike, so leaving one of the two roles
// keeps the entity drawn while it still has the other.
int TBuildingTileMapEntityLayer::RemoveEntity(const TTileMapEntityPtr& entity) {
  const int removed = TTileMapEntityLayer::RemoveEntity(entity);
  if (!Contains(temporaryEntities, entity)) {
    RemoveRenderEntity(entity);
  }
  return removed;
}

std::vector<TTileMapEntityPtr>& TBuildingTileMapEntityLayer::GetRenderEntities() {
  return renderEntities;
}

int TBuildingTileMapEntityLayer::AddTemporaryEntity(const TTileMapEntityPtr& entity) {
  if (!entity || Contains(temporaryEntities, entity)) {
    return 0;
  }
  temporaryEntities.push_back(entity);
  AddRenderEntity(entity);
  return 1;
}

int TBuildingTileMapEntityLayer::RemoveTemporaryEntity(const TTileMapEntityPtr& entity) {
  const bool removed = RemoveFirst(temporaryEntities, entity);
  if (!Contains(entities, entity)) {
    RemoveRenderEntity(entity);
  }
  return removed ? 1 : 0;
}

int TBuildingTileMapEntityLayer::AddRenderEntity(const TTileMapEntityPtr& entity) {
  if (!entity || Contains(renderEntities, entity)) {
    return 0;
  }
  renderEntities.push_back(entity);
  return 1;
}

int TBuildingTileMapEntityLayer::RemoveRenderEntity(const TTileMapEntityPtr& entity) {
  return RemoveFirst(renderEntities, entity) ? 1 : 0;
}

// --- building map --------------------------------------------------------------------------------

uint64_t TBuildingTileMap::_lastRevision = 0;

TBuildingTileMap::TBuildingTileMap() : _revision(++_lastRevision) {
  // Not through the virtual: a subclass is not built yet.
  TBuildingTileMap::SetTileSize(TILESIZE);
}

void TBuildingTileMap::Changed() {
  _revision = ++_lastRevision;
}

void TBuildingTileMap::OnItemPictureChanged() {
  Changed();
}

int TBuildingTileMap::onWalkabilityChanged() {
  Print("map: walkability changed");
  return 0;
}

TTileMapEntityLayerPtr TBuildingTileMap::CreateEntityLayer() {
  return std::make_shared<TBuildingTileMapEntityLayer>();
}

TTileMapEntityLayerPtr TBuildingTileMap::ResolveEntityLayer(
    const TTileMapEntityLayerPtr& layer) const {
  return layer ? layer : GetEntityLayer(1);
}

// Empty when the map is not owned by a std::shared_ptr.
std::weak_ptr<TTileMap> TBuildingTileMap::SelfMap() {
  return std::static_pointer_cast<TTileMap>(weak_from_this().lock());
}

TTileMapTilePtr TBuildingTileMap::DefaultTileAt(int32_t col, int32_t row) const {
  const TTileMapTileLayerPtr ground = GetTileLayer(0);
  if (!ground || !ground->mapData) {
    return nullptr;
  }
  return ground->mapData->GetTile(col, row);
}

// The query's far edges are its last cells, the spot's are the first cells after it: a spot
// answers for one extra column and row on its right and lower side. The in-game screen relies on
// this when it asks with the hovered row plus one.
TBuildingSpotPtr TBuildingTileMap::GetBuildingSpotByPos(int32_t col, int32_t row, int32_t colSpan,
                                                        int32_t rowSpan) {
  const int64_t lastCol = static_cast<int64_t>(col) + std::max(0, colSpan - 1);
  const int64_t lastRow = static_cast<int64_t>(row) + std::max(0, rowSpan - 1);
  for (const TBuildingSpotPtr& spot : buildingSpots) {
    if (!spot) {
      continue;
    }
    if (spot->col <= lastCol && spot->row <= lastRow &&
        static_cast<int64_t>(spot->col) + spot->colSpan >= col &&
        static_cast<int64_t>(spot->row) + spot->rowSpan >= row) {
      return spot;
    }
  }
  return nullptr;
}

int TBuildingTileMap::AddBuildingSpot(const TBuildingSpotPtr& spot) {
  if (!spot || Contains(buildingSpots, spot)) {
    return 0;
  }
  buildingSpots.push_back(spot);
  Changed();
  return 1;
}

int TBuildingTileMap::RemoveBuildingSpot(const TBuildingSpotPtr& spot) {
  if (!spot || !RemoveFirst(buildingSpots, spot)) {
    return 0;
  }
  Changed();
  ClearBuildingSpotDecoration(spot);
  return 1;
}

int TBuildingTileMap::SetSpotUsed(const TBuildingSpotPtr& spot, int32_t flag) {
  if (spot && spot->used != flag) {
    spot->used = flag;
    Changed();
  }
  return 0;
}

// Without a list of its own (a spot decorated by hand), the decorations standing on the spot's
// cells are taken. The list is emptied afterwards, so that hover and selection later reach only
// decorations that are on the map and the list does not grow with every sale.
int TBuildingTileMap::ClearBuildingSpotDecoration(const TBuildingSpotPtr& spot) {
  if (!spot) {
    return 0;
  }
  if (!spot->decorationItems.empty()) {
    const std::vector<TTileMapItemPtr> placed = spot->decorationItems;
    for (const TTileMapItemPtr& item : placed) {
      if (std::dynamic_pointer_cast<TTileMapDecorationItem>(item)) {
        RemoveItem(item, nullptr);
      }
    }
    spot->decorationItems.clear();
    return 0;
  }
  for (int32_t i = 0; i < spot->colSpan; ++i) {
    for (int32_t j = 0; j < spot->rowSpan; ++j) {
      for (const TTileMapItemPtr& item : GetItemsAtGridPos(spot->col + i, spot->row + j, nullptr)) {
        if (std::dynamic_pointer_cast<TTileMapDecorationItem>(item)) {
          RemoveItem(item, nullptr);
        }
      }
    }
  }
  return 0;
}

int TBuildingTileMap::PlaceBuildingSpot(const TBuildingSpotPtr& spot, int32_t col, int32_t row) {
  if (!spot) {
    return 0;
  }
  spot->col = col;
  spot->row = row;
  Changed();
  AddBuildingSpot(spot);
  PlaceBuildingSpotDecoration(spot);
  return 0;
}

// Per cell the direction is drawn before the type; the random source is never seeded, so a new
// game shows the same boxes every run.
int TBuildingTileMap::PlaceBuildingSpotDecoration(const TBuildingSpotPtr& spot) {
  if (!spot) {
    return 0;
  }
  AddBuildingSpot(spot);
  for (int32_t i = 0; i < spot->colSpan; ++i) {
    for (int32_t j = 0; j < spot->rowSpan; ++j) {
      const int32_t direction = RandRange(0, 3);
      const int32_t type = RandRange(TItemDecorationTypes::BOXES1, TItemDecorationTypes::BOXES2);
      spot->decorationItems.push_back(
          PlaceDecoration(type, spot->col + i, spot->row + j, direction));
    }
  }
  return 0;
}

std::shared_ptr<TTileMapDecorationItem> TBuildingTileMap::PlaceDecoration(int32_t decorationType,
                                                                          int32_t col, int32_t row,
                                                                          int32_t direction) {
  const std::string typeName = TItemDecorationTypes::GetAsString(decorationType);
  if (typeName == "none") {
    return nullptr;
  }
  auto item = std::make_shared<TTileMapDecorationItem>();
  item->spriteBaseName =
      "item_item_" + typeName + "_" + TLookDirection::GetAsString(direction) + "_1x1";
  AddItem(item, col, row, nullptr);
  return item;
}

int TBuildingTileMap::AddUnit(const TTileMapUnitPtr& unit, int32_t col, int32_t row,
                              const TTileMapEntityLayerPtr& layer) {
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target || !unit) {
    return 0;
  }
  unit->mapInfo = mapInfo;
  unit->map = SelfMap();
  unit->PlaceOnMapGrid(col, row);
  target->AddEntity(unit);
  // No duplicate check: the layer refuses a second membership, the list does not.
  if (unit->IsPersonUnit() != 0) {
    personUnits.push_back(unit);
  }
  return 1;
}

int TBuildingTileMap::RemoveUnit(const TTileMapUnitPtr& unit, const TTileMapEntityLayerPtr& layer) {
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target || !unit) {
    return 0;
  }
  unit->mapInfo = nullptr;
  unit->map.reset();
  unit->RemoveFromMapGrid();
  target->RemoveEntity(unit);
  if (unit->IsPersonUnit() != 0) {
    RemoveFirst(personUnits, unit);
  }
  return 1;
}

// Walkability is written for the anchor cell of each placed item only: a multi-cell item blocks
// or frees its other cells through its dummies, which are placed as items of their own. A child
// at offset (0, 0) stands for the item's own cell and is not placed.
int TBuildingTileMap::AddItem(const TTileMapItemPtr& item, int32_t col, int32_t row,
                              const TTileMapEntityLayerPtr& layer) {
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target || !item) {
    return 0;
  }
  item->mapInfo = mapInfo;
  item->map = SelfMap();
  item->PlaceOnMapGrid(col, row);
  item->col = static_cast<float>(col);
  item->row = static_cast<float>(row);
  target->AddEntity(item);

  if (const TTileMapTilePtr tile = DefaultTileAt(col, row)) {
    const int32_t walkable =
        item->IsWalkable() != 0 && OtherItemsWalkable(col, row, item) != 0 ? 1 : 0;
    if (tile->walkable != walkable) {
      tile->walkable = walkable;
      walkabilityChanged = 1;
    }
  }
  const std::vector<TTileMapItemPtr> children = item->childItems;
  for (const TTileMapItemPtr& child : children) {
    if (child && (child->colOffset != 0 || child->rowOffset != 0)) {
      AddItem(child, col + child->colOffset, row + child->rowOffset, nullptr);
    }
  }
  if (auto device = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(item)) {
    productionDeviceItems.push_back(device);
  }
  Changed();
  return 1;
}

// The grid keeps one flag per cell, but cells can hold more than one item (a desk's seat on a
// wall cell, boxes put back where a dummy stood): the cell is walkable only when all of them are,
// so taking one item off never opens a cell that another still blocks.
int32_t TBuildingTileMap::OtherItemsWalkable(int32_t col, int32_t row,
                                             const TTileMapItemPtr& except) const {
  const TTileMapEntityLayerPtr layer = GetEntityLayer(1);
  if (!layer) {
    return 1;
  }
  const auto cellCol = static_cast<float>(col);
  const auto cellRow = static_cast<float>(row);
  for (const TTileMapEntityPtr& entity : layer->entities) {
    auto item = std::dynamic_pointer_cast<TTileMapItem>(entity);
    if (item && item != except && item->col == cellCol && item->row == cellRow &&
        item->IsWalkable() == 0) {
      return 0;
    }
  }
  return 1;
}

int TBuildingTileMap::RemoveItem(const TTileMapItemPtr& item, const TTileMapEntityLayerPtr& layer) {
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target || !item) {
    return 0;
  }
  const std::vector<TTileMapItemPtr> children = item->childItems;
  for (const TTileMapItemPtr& child : children) {
    if (child && (child->colOffset != 0 || child->rowOffset != 0)) {
      RemoveItem(child, layer);
    }
  }
  const int32_t itemCol = SaturateToInt(item->col);
  const int32_t itemRow = SaturateToInt(item->row);
  if (const TTileMapTilePtr tile = DefaultTileAt(itemCol, itemRow)) {
    if (tile->walkable == 0 && OtherItemsWalkable(itemCol, itemRow, item) != 0) {
      tile->walkable = 1;
      walkabilityChanged = 1;
    }
  }
  item->mapInfo = nullptr;
  item->map.reset();
  item->RemoveFromMapGrid();
  target->RemoveEntity(item);
  if (auto device = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(item)) {
    RemoveFirst(productionDeviceItems, device);
  }
  Changed();
  return 1;
}

TTileMapItemPtr TBuildingTileMap::GetItem(const std::string& guid,
                                          const TTileMapEntityLayerPtr& layer) {
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target) {
    return nullptr;
  }
  for (const TTileMapEntityPtr& entity : target->entities) {
    auto item = std::dynamic_pointer_cast<TTileMapItem>(entity);
    if (item && item->GetGUID() == guid) {
      return item;
    }
  }
  return nullptr;
}

// Placed dummies are members of the layer too, so a cell covered by a multi-cell item yields
// both the parent (found through its child) and the dummy, in the layer's order.
std::vector<TTileMapItemPtr> TBuildingTileMap::GetItemsAtGridPos(
    int32_t col, int32_t row, const TTileMapEntityLayerPtr& layer) {
  std::vector<TTileMapItemPtr> found;
  const TTileMapEntityLayerPtr target = ResolveEntityLayer(layer);
  if (!target) {
    return found;
  }
  const auto cellCol = static_cast<float>(col);
  const auto cellRow = static_cast<float>(row);
  for (const TTileMapEntityPtr& entity : target->entities) {
    auto item = std::dynamic_pointer_cast<TTileMapItem>(entity);
    if (!item) {
      continue;
    }
    if (item->col == cellCol && item->row == cellRow) {
      found.push_back(item);
      continue;
    }
    for (const TTileMapItemPtr& child : item->childItems) {
      if (child && child->col == cellCol && child->row == cellRow) {
        found.push_back(item);
      }
    }
  }
  return found;
}

TTileMapTilePtr TBuildingTileMap::GetTileAtGridPos(int32_t col, int32_t row,
                                                   const TTileMapTileLayerPtr& layer) {
  const TTileMapTileLayerPtr source = layer ? layer : GetTileLayer(0);
  if (!source || !source->mapData) {
    return nullptr;
  }
  return source->mapData->GetTile(col, row);
}

TTileMapUnitPtr TBuildingTileMap::GetPersonUnit(const std::string& personGUID) {
  for (const TTileMapUnitPtr& unit : personUnits) {
    if (!unit) {
      continue;
    }
    // A unit without a person shows the empty GUID, which names no person.
    const std::string shown = unit->GetPersonGUID();
    if (!shown.empty() && shown == personGUID) {
      return unit;
    }
  }
  return nullptr;
}

TTileMapProductionDeviceItemPtr TBuildingTileMap::GetProductionDeviceItemByDeviceGUID(
    const std::string& deviceGUID) {
  for (const TTileMapProductionDeviceItemPtr& item : productionDeviceItems) {
    if (item && item->productionDeviceGUID == deviceGUID) {
      return item;
    }
  }
  return nullptr;
}

TTileMapProductionDeviceItemPtr TBuildingTileMap::GetProductionDeviceItemByGUID(
    const std::string& guid) {
  for (const TTileMapProductionDeviceItemPtr& item : productionDeviceItems) {
    if (item && item->GetGUID() == guid) {
      return item;
    }
  }
  return nullptr;
}

// Both ends inclusive, so one column and one row beyond the item match as well.
TTileMapProductionDeviceItemPtr TBuildingTileMap::GetProductionDeviceItemByGridPos(int32_t col,
                                                                                   int32_t row) {
  const auto c = static_cast<float>(col);
  const auto r = static_cast<float>(row);
  for (const TTileMapProductionDeviceItemPtr& item : productionDeviceItems) {
    if (item && item->col <= c && c <= item->col + static_cast<float>(item->cellColSpan) &&
        item->row <= r && r <= item->row + static_cast<float>(item->cellRowSpan)) {
      return item;
    }
  }
  return nullptr;
}

TBuildingTileMap::TPick TBuildingTileMap::PickDrawnAt(float px, float py, int32_t offsetX,
                                                      int32_t offsetY) {
  const auto spotOf = [&](const TTileMapItemPtr& decoration) -> TBuildingSpotPtr {
    for (const TBuildingSpotPtr& spot : buildingSpots) {
      if (spot && spot->used == 0 && Contains(spot->decorationItems, decoration)) {
        return spot;
      }
    }
    return nullptr;
  };
  TPick pick;
  for (const TTileMapLayerPtr& layer : layers) {
    const auto entityLayer = std::dynamic_pointer_cast<TTileMapEntityLayer>(layer);
    if (!entityLayer || entityLayer->visible == 0) {
      continue;
    }
    for (const TDrawnEntity& drawn : EntitiesInDrawingOrder(*entityLayer, offsetX, offsetY)) {
      const auto x = static_cast<float>(drawn.x);
      const auto y = static_cast<float>(drawn.y);
      if (const auto box = std::dynamic_pointer_cast<TTileMapDecorationItem>(drawn.entity)) {
        if (box->PictureCovers(x, y, px, py)) {
          if (TBuildingSpotPtr spot = spotOf(box)) {
            pick = {spot, nullptr};
          }
        }
        continue;
      }
      auto device = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(drawn.entity);
      if (!device) {
        if (const auto cell = std::dynamic_pointer_cast<TTileMapDummyItem>(drawn.entity)) {
          device = std::dynamic_pointer_cast<TTileMapProductionDeviceItem>(cell->GetParentItem());
        }
      }
      if (device && device->CellPictureCovers(*drawn.entity, x, y, px, py)) {
        pick = {nullptr, device};
      }
    }
  }
  return pick;
}

int TBuildingTileMap::UpdateItemWalkability(const TTileMapItemPtr& item,
                                            const TTileMapEntityLayerPtr& layer) {
  if (!item) {
    return 0;
  }
  const int32_t col = SaturateToInt(item->col);
  const int32_t row = SaturateToInt(item->row);
  RemoveItem(item, layer);
  AddItem(item, col, row, layer);
  return 0;
}

int TBuildingTileMap::DrawIsoRect(float x, float y, float width, float height, int32_t filled) {
  DrawIsoDiamond(x, y, width, height, filled != 0);
  return 0;
}

int TBuildingTileMap::DrawDemoBlock(float x, float y, int32_t blockHeight, int32_t halfWidth,
                                    int32_t tileHeight) {
  DrawPlaceholderBlock(x, y, blockHeight, halfWidth, tileHeight);
  return 0;
}

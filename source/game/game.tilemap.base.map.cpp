#include "game/game.tilemap.base.map.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.graphicsmanager.h"

QUORM_REGISTER_CLASS(TTileMapLayer)
QUORM_REGISTER_CLASS(TTileMapTileLayer)
QUORM_REGISTER_CLASS(TTileMapEntityLayer)
QUORM_REGISTER_CLASS(TTileMap)

int TTileMapEntityLayer::AddEntity(const TTileMapEntityPtr& entity) {
  if (!entity || std::find(entities.begin(), entities.end(), entity) != entities.end()) {
    return 0;
  }
  entities.push_back(entity);
  return 1;
}

int TTileMapEntityLayer::RemoveEntity(const TTileMapEntityPtr& entity) {
  const auto it = std::find(entities.begin(), entities.end(), entity);
  if (!entity || it == entities.end()) {
    return 0;
  }
  entities.erase(it);
  return 1;
}

std::vector<TTileMapEntityPtr>& TTileMapEntityLayer::GetRenderEntities() {
  return entities;
}

int TTileMap::SetTileSize(int32_t tileSize) {
  mapInfo->tileWidth = tileSize;
  mapInfo->tileHeight = tileSize;
  return 0;
}

// Every request gets a fresh finder: a finder keeps nothing that a later search could reuse.
TTileMapAStarPathFinderStepListPtr TTileMap::FindPath(int32_t startCol, int32_t startRow,
                                                      int32_t targetCol, int32_t targetRow,
                                                      const TTileMapDataBase* grid) {
  if (!grid) {
    const TTileMapTileLayerPtr ground = GetTileLayer(0);
    grid = ground ? ground->mapData.get() : nullptr;
  }
  TTileMapAStarPathFinder finder;
  return finder.RetrievePath(startCol, startRow, targetCol, targetRow, grid);
}

int TTileMap::BeforeRender() {
  return 0;
}

int TTileMap::AfterRender() {
  return 0;
}

int TTileMap::Render(int32_t offsetX, int32_t offsetY, int32_t layerIndex, int32_t viewportX,
                     int32_t viewportY, int32_t viewportW, int32_t viewportH, int32_t useViewport) {
  BeforeRender();
  if (useViewport != 0) {
    GetGraphicsManager()->SetViewport(viewportX, viewportY, viewportW, viewportH);
  }
  if (layerIndex == -1) {
    // A copy: a layer's drawing may replace layers of the map.
    const std::vector<TTileMapLayerPtr> drawn = layers;
    for (const TTileMapLayerPtr& layer : drawn) {
      if (layer) {
        RenderLayer(layer, offsetX, offsetY, viewportX, viewportY, viewportW, viewportH,
                    useViewport);
      }
    }
  } else if (const TTileMapLayerPtr layer = GetLayer(layerIndex)) {
    RenderLayer(layer, offsetX, offsetY, viewportX, viewportY, viewportW, viewportH, useViewport);
  }
  if (useViewport != 0) {
    const auto gm = GetGraphicsManager();
    gm->SetViewport(0, 0, gm->GetWidth(), gm->GetHeight());
  }
  AfterRender();
  return 0;
}

int TTileMap::Update() {
  if (walkabilityChanged != 0) {
    onWalkabilityChanged();
  }
  const std::vector<TTileMapLayerPtr> updated = layers;
  for (const TTileMapLayerPtr& layer : updated) {
    if (layer) {
      UpdateLayer(layer);
    }
  }
  // Changes flagged by the entities in this pass are dropped with it.
  walkabilityChanged = 0;
  return 0;
}

int TTileMap::onWalkabilityChanged() {
  return 0;
}

TTileMapLayerPtr TTileMap::GetLayer(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= layers.size()) {
    return nullptr;
  }
  return layers[static_cast<size_t>(index)];
}

TTileMapTileLayerPtr TTileMap::GetTileLayer(int32_t index) const {
  return std::dynamic_pointer_cast<TTileMapTileLayer>(GetLayer(index));
}

TTileMapEntityLayerPtr TTileMap::GetEntityLayer(int32_t index) const {
  return std::dynamic_pointer_cast<TTileMapEntityLayer>(GetLayer(index));
}

int TTileMap::SetLayer(const TTileMapLayerPtr& layer, int32_t index) {
  if (index < 0) {
    return 0;
  }
  if (static_cast<size_t>(index) >= layers.size()) {
    layers.resize(static_cast<size_t>(index) + 1);
  }
  layers[static_cast<size_t>(index)] = layer;
  return 1;
}

TTileMapTileLayerPtr TTileMap::CreateTileLayer() {
  return std::make_shared<TTileMapTileLayer>();
}

TTileMapEntityLayerPtr TTileMap::CreateEntityLayer() {
  return std::make_shared<TTileMapEntityLayer>();
}

// Lines are split at "\n" only, so a "\r" of a CR LF text is a cell of its line. A line longer
// than the first runs on into the next row's first cells (the grid is addressed by the flat
// index), where that row's own characters overwrite it; a shorter line leaves its last cells
// without a tile, and so blocked.
TTileMapTileLayerPtr TTileMap::LoadLayerFromString(const std::string& layout,
                                                   TTileMapTileLayerPtr layer) {
  std::vector<std::u32string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = layout.find('\n', start);
    const std::string line =
        layout.substr(start, end == std::string::npos ? std::string::npos : end - start);
    lines.push_back(Utf8ToCodePoints(line));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  if (!layer) {
    layer = CreateTileLayer();
  }
  if (lines.front().empty()) {
    return layer;
  }
  layer->cols = static_cast<int32_t>(lines.front().size());
  layer->rows = static_cast<int32_t>(lines.size());
  layer->mapData = CreateMapData(layer->cols, layer->rows);
  const bool holdsTiles = dynamic_cast<TTileMapData*>(layer->mapData.get()) != nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto rowIndex = static_cast<int32_t>(i);
    for (size_t j = 0; j < lines[i].size(); ++j) {
      const auto column = static_cast<int32_t>(j);
      const TTileMapTilePtr tile = CreateTile(0);
      tile->SetSize(static_cast<float>(2 * mapInfo->tileWidth),
                    static_cast<float>(mapInfo->tileHeight));
      if (holdsTiles) {
        layer->mapData->SetTile(tile, column, rowIndex);
      }
      layer->mapData->SetWalkable(lines[i][j] == U'X' ? 0 : 1, column, rowIndex);
    }
  }
  return layer;
}

// Blocked cells are written "#", which loading does not read as blocked: the two forms are not
// meant to round-trip.
std::string TTileMap::SaveLayerLayoutToString(const TTileMapTileLayerPtr& layer) const {
  if (!layer) {
    return "";
  }
  std::string text;
  for (int32_t rowIndex = 0; rowIndex < layer->rows; ++rowIndex) {
    if (rowIndex > 0) {
      text += '\n';
    }
    for (int32_t column = 0; column < layer->cols; ++column) {
      const bool open = layer->mapData && layer->mapData->IsWalkable(column, rowIndex) != 0;
      text += open ? '.' : '#';
    }
  }
  return text;
}

int TTileMap::BeforeRenderLayer(const TTileMapLayerPtr& /*layer*/) {
  return 0;
}

int TTileMap::AfterRenderLayer(const TTileMapLayerPtr& /*layer*/) {
  return 0;
}

// Tiles are drawn column by column, each column from the back row to the front; their diamonds
// do not overlap, so that order is enough. Entities overlap their neighbours, so an entity layer
// is sorted by depth (x + y in map space, the further back the smaller) and drawn in three
// passes: every ground part, then every shadow, then every body, so that no shadow falls on a
// body drawn before it. The sort is stable, which keeps entities of equal depth in the order
// they were added and the picture steady from frame to frame.
int TTileMap::RenderLayer(const TTileMapLayerPtr& layer, int32_t offsetX, int32_t offsetY,
                          int32_t /*viewportX*/, int32_t /*viewportY*/, int32_t /*viewportW*/,
                          int32_t /*viewportH*/, int32_t /*useViewport*/) {
  if (!layer || layer->visible == 0) {
    return 0;
  }
  BeforeRenderLayer(layer);
  const auto tileH = static_cast<float>(mapInfo->tileHeight);

  if (const auto tileLayer = std::dynamic_pointer_cast<TTileMapTileLayer>(layer)) {
    const TTileMapDataBasePtr grid = tileLayer->mapData;
    for (int32_t column = 0; grid && column < tileLayer->cols; ++column) {
      for (int32_t rowIndex = 0; rowIndex < tileLayer->rows; ++rowIndex) {
        const TTileMapTilePtr tile = grid->GetTile(column, rowIndex);
        if (!tile) {
          continue;
        }
        const int64_t x = static_cast<int64_t>(column - rowIndex) * mapInfo->tileWidth - offsetX;
        const int32_t y = SaturateToInt(static_cast<float>(column + rowIndex) * 0.5f * tileH -
                                        static_cast<float>(offsetY));
        RenderTile(tile, SaturateToInt(static_cast<double>(x)), y, nullptr);
      }
    }
  } else if (const auto entityLayer = std::dynamic_pointer_cast<TTileMapEntityLayer>(layer)) {
    // A copy: an entity's drawing may add to or remove from the list.
    const std::vector<TDrawnEntity> drawn = EntitiesInDrawingOrder(*entityLayer, offsetX, offsetY);
    for (const TDrawnEntity& d : drawn) {
      RenderEntityGround(d.entity, d.x, d.y, nullptr);
    }
    for (const TDrawnEntity& d : drawn) {
      RenderEntityShadow(d.entity, d.x, d.y, nullptr);
    }
    for (const TDrawnEntity& d : drawn) {
      RenderEntity(d.entity, d.x, d.y, nullptr);
    }
  }
  AfterRenderLayer(layer);
  return 0;
}

namespace {

// The depth a member of an entity layer is drawn by; none for anything that is not a map entity.
std::optional<int32_t> DrawingDepth(const TTileMapEntity* entity) {
  return entity ? std::optional<int32_t>(entity->GetRenderDepth()) : std::nullopt;
}

// The drawing order of two members by their depths: below 0 when the first goes first. One
// without a depth goes last.
int CompareDrawingDepths(std::optional<int32_t> first, std::optional<int32_t> second) {
  if (!first) {
    return 1;
  }
  if (!second) {
    return -1;
  }
  // In 64 bits and clamped: depths far apart must not wrap around into the wrong sign.
  const int64_t difference = int64_t{*first} - *second;
  return static_cast<int>(std::clamp<int64_t>(difference, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

}  // namespace

std::vector<TTileMap::TDrawnEntity> TTileMap::EntitiesInDrawingOrder(TTileMapEntityLayer& layer,
                                                                     int32_t offsetX,
                                                                     int32_t offsetY) const {
  std::vector<TTileMapEntityPtr>& list = layer.GetRenderEntities();
  // The order of _SortEntitiesByZ, with each member's depth asked once rather than at every
  // comparison: a furnished office has hundreds of members, and an item's depth is virtual.
  // Equal depths keep the list's order, so the order of last frame.
  std::vector<std::pair<std::optional<int32_t>, TTileMapEntityPtr>> keyed;
  keyed.reserve(list.size());
  for (TTileMapEntityPtr& entity : list) {
    keyed.emplace_back(DrawingDepth(entity.get()), std::move(entity));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return CompareDrawingDepths(a.first, b.first) < 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    list[i] = std::move(keyed[i].second);
  }
  const auto tileW = static_cast<float>(mapInfo->tileWidth);
  const auto tileH = static_cast<float>(mapInfo->tileHeight);
  std::vector<TDrawnEntity> drawn;
  drawn.reserve(list.size());
  for (const TTileMapEntityPtr& entity : list) {
    if (!entity) {
      continue;
    }
    const float c = mapInfo->MapXToCol(entity->GetX());
    const float r = mapInfo->MapYToRow(entity->GetY());
    drawn.push_back({entity, SaturateToInt((c - r) * tileW - static_cast<float>(offsetX)),
                     SaturateToInt((c + r) * 0.5f * tileH - static_cast<float>(offsetY))});
  }
  return drawn;
}

int TTileMap::UpdateLayer(const TTileMapLayerPtr& layer) {
  const auto entityLayer = std::dynamic_pointer_cast<TTileMapEntityLayer>(layer);
  if (!entityLayer) {
    return 0;
  }
  // A copy: an entity's update may add or remove members.
  const std::vector<TTileMapEntityPtr> members = entityLayer->entities;
  for (const TTileMapEntityPtr& entity : members) {
    if (entity) {
      entity->Update();
    }
  }
  return 0;
}

int TTileMap::_SortEntitiesByZ(const TObject* a, const TObject* b) {
  return CompareDrawingDepths(DrawingDepth(dynamic_cast<const TTileMapEntity*>(a)),
                              DrawingDepth(dynamic_cast<const TTileMapEntity*>(b)));
}

int TTileMap::RenderTile(const TTileMapTilePtr& tile, int32_t x, int32_t y,
                         const TTileMapTileLayerPtr& /*layer*/) {
  if (tile) {
    tile->Render(static_cast<float>(x) - tile->GetScreenX(),
                 static_cast<float>(y) - tile->GetScreenY(), nullptr);
  }
  return 0;
}

TTileMapTilePtr TTileMap::CreateTile(int32_t tileType) {
  auto tile = std::make_shared<TTileMapTile>();
  tile->tileTypeID = tileType;
  return tile;
}

TTileMapTilePtr TTileMap::GetTile(int32_t column, int32_t rowIndex,
                                  const TTileMapTileLayerPtr& layer, int32_t layerIndex) const {
  const TTileMapTileLayerPtr source = layer ? layer : GetTileLayer(layerIndex);
  if (!source || !source->mapData) {
    return nullptr;
  }
  return source->mapData->GetTile(column, rowIndex);
}

TTileMapEntityPtr TTileMap::CreateEntity() {
  return std::make_shared<TTileMapEntity>();
}

int TTileMap::RenderEntityGround(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                                 const TTileMapEntityLayerPtr& /*layer*/) {
  if (entity) {
    entity->RenderGround(static_cast<float>(x) - entity->GetScreenX(),
                         static_cast<float>(y) - entity->GetScreenY(), nullptr);
  }
  return 0;
}

int TTileMap::RenderEntityShadow(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                                 const TTileMapEntityLayerPtr& /*layer*/) {
  if (entity) {
    entity->RenderShadow(static_cast<float>(x) - entity->GetScreenX(),
                         static_cast<float>(y) - entity->GetScreenY(), nullptr);
  }
  return 0;
}

int TTileMap::RenderEntity(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                           const TTileMapEntityLayerPtr& /*layer*/) {
  if (entity) {
    entity->Render(static_cast<float>(x) - entity->GetScreenX(),
                   static_cast<float>(y) - entity->GetScreenY(), nullptr);
  }
  return 0;
}

TTileMapDataPtr TTileMap::CreateMapData(int32_t cols, int32_t rows) {
  auto data = std::make_shared<TTileMapData>();
  data->SetSize(cols, rows);
  return data;
}

#pragma once
// The layered isometric tile map: an ordered array of layers, each a tile layer (ground tiles in
// a grid data object) or an entity layer (a list of map entities); one map info for the
// projection, shared with the entities on the map; drawing of all layers in isometric depth
// order; the per-update pass over the entities; A* path requests; and a plain-text form of a
// tile layer's walkability. The map owns its layers and, through them, their grids and entities.
// Entities observe their map, so a map is owned by a std::shared_ptr. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game.tilemap.base.entity.h"
#include "game/game.tilemap.base.grid.h"
#include "game/game.tilemap.base.pathfinder.h"
#include "game/game.tilemap.base.tile.h"
#include "platform/platform.object.h"
#include "quorm/base.util.vector.h"

class TTileMap;
class TTileMapLayer;
class TTileMapTileLayer;
class TTileMapEntityLayer;
using TTileMapPtr = std::shared_ptr<TTileMap>;
using TTileMapLayerPtr = std::shared_ptr<TTileMapLayer>;
using TTileMapTileLayerPtr = std::shared_ptr<TTileMapTileLayer>;
using TTileMapEntityLayerPtr = std::shared_ptr<TTileMapEntityLayer>;

// A layer of the map. For a tile layer cols and rows are the extent that is drawn; whoever fills
// the layer sets them. An invisible layer is not drawn but still updated.
class TTileMapLayer : public TObject {
  QUORM_CLASS(TTileMapLayer, TObject)

 public:
  std::string name;
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t visible = 1;
};

// Ground tiles in a grid that the layer owns.
class TTileMapTileLayer : public TTileMapLayer {
  QUORM_CLASS(TTileMapTileLayer, TTileMapLayer)

 public:
  TTileMapDataBasePtr mapData;
};

// The map entities of a layer; the layer holds them.
class TTileMapEntityLayer : public TTileMapLayer {
  QUORM_CLASS(TTileMapEntityLayer, TTileMapLayer)

 public:
  // Members in the order they were added (drawing reorders the base layer's list by depth).
  std::vector<TTileMapEntityPtr> entities;

  // 1 after appending; 0 and no change for null or a member.
  virtual int AddEntity(const TTileMapEntityPtr& entity);
  // 1 when it was a member and has been removed, else 0.
  virtual int RemoveEntity(const TTileMapEntityPtr& entity);
  // The list the map sorts and draws: here the members themselves.
  virtual std::vector<TTileMapEntityPtr>& GetRenderEntities();
};

class TTileMap : public TObject, public TTileMapRouteSource {
  QUORM_CLASS(TTileMap, TObject)

 public:
  // Neither is read by the map.
  TVec2DPtr size = std::make_shared<TVec2D>();
  TTileMapInfoPtr mapInfo = std::make_shared<TTileMapInfo>();
  std::map<std::string, TObjectPtr> tilesets;
  // Drawn and updated in index order; entries may be null.
  std::vector<TTileMapLayerPtr> layers;
  // Set by whoever changes walkability; the next Update reports it once and clears it.
  int32_t walkabilityChanged = 0;

  // Sets both tile sides of the map info. Returns 0.
  virtual int SetTileSize(int32_t tileSize);
  // A route between two cells over the given grid, or over tile layer 0's grid when none is
  // given; null when the target cannot be reached.
  TTileMapAStarPathFinderStepListPtr FindPath(int32_t startCol, int32_t startRow, int32_t targetCol,
                                              int32_t targetRow,
                                              const TTileMapDataBase* grid = nullptr) override;
  // Hooks around Render; nothing here. Return 0.
  virtual int BeforeRender();
  virtual int AfterRender();
  // Draws every layer (layerIndex -1) or the one at layerIndex, with the camera position as the
  // offset. With useViewport set the drawing is clipped to the viewport (designed coordinates)
  // and the viewport is the whole designed picture afterwards. Returns 0.
  virtual int Render(int32_t offsetX, int32_t offsetY, int32_t layerIndex, int32_t viewportX,
                     int32_t viewportY, int32_t viewportW, int32_t viewportH, int32_t useViewport);
  // Reports a flagged walkability change, then updates the entities of every layer. Returns 0.
  virtual int Update();
  // Hook called by Update; nothing here. Returns 0.
  virtual int onWalkabilityChanged();
  // Null for an index outside the array (or a layer of another kind).
  virtual TTileMapLayerPtr GetLayer(int32_t index) const;
  virtual TTileMapTileLayerPtr GetTileLayer(int32_t index) const;
  virtual TTileMapEntityLayerPtr GetEntityLayer(int32_t index) const;
  // Stores the layer (or null) at the index, growing the array with null entries. 1, or 0 for
  // a negative index.
  virtual int SetLayer(const TTileMapLayerPtr& layer, int32_t index);
  // New layers, not added to the map.
  virtual TTileMapTileLayerPtr CreateTileLayer();
  virtual TTileMapEntityLayerPtr CreateEntityLayer();
  // Fills a tile layer (a new one when null) from a layout: one line per row, one character per
  // cell, "X" blocked and anything else walkable. An empty layout, or one whose first line is
  // empty, leaves the layer as it is.
  virtual TTileMapTileLayerPtr LoadLayerFromString(const std::string& layout,
                                                   TTileMapTileLayerPtr layer);
  // One line per row, "." walkable and "#" blocked; "" for null.
  virtual std::string SaveLayerLayoutToString(const TTileMapTileLayerPtr& layer) const;
  // Hooks around each drawn layer; nothing here. Return 0.
  virtual int BeforeRenderLayer(const TTileMapLayerPtr& layer);
  virtual int AfterRenderLayer(const TTileMapLayerPtr& layer);
  // Draws one layer; only the layer and the offsets are used. Returns 0.
  virtual int RenderLayer(const TTileMapLayerPtr& layer, int32_t offsetX, int32_t offsetY,
                          int32_t viewportX, int32_t viewportY, int32_t viewportW,
                          int32_t viewportH, int32_t useViewport);
  // An entity as drawn: the entity and its screen point.
  struct TDrawnEntity {
    TTileMapEntityPtr entity;
    int32_t x = 0;
    int32_t y = 0;
  };
  // The entities of an entity layer in the order they are drawn, the later on top, with the
  // screen points for the offsets. Sorts the layer's list, as drawing it does.
  std::vector<TDrawnEntity> EntitiesInDrawingOrder(TTileMapEntityLayer& layer, int32_t offsetX,
                                                   int32_t offsetY) const;
  // Updates the members of an entity layer in list order. Returns 0.
  virtual int UpdateLayer(const TTileMapLayerPtr& layer);
  // Drawing order, as EntitiesInDrawingOrder sorts: below 0 when a goes first. Anything that is
  // not a map entity goes last.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  static int _SortEntitiesByZ(const TObject* a, const TObject* b);
  // Draws the tile (when not null) with its screen point at (x, y). Returns 0.
  virtual int RenderTile(const TTileMapTilePtr& tile, int32_t x, int32_t y,
                         const TTileMapTileLayerPtr& layer);
  virtual TTileMapTilePtr CreateTile(int32_t tileType);
  // From the given layer's grid, or from tile layer `layerIndex` when no layer is given.
  virtual TTileMapTilePtr GetTile(int32_t column, int32_t rowIndex,
                                  const TTileMapTileLayerPtr& layer, int32_t layerIndex) const;
  // A new entity, not added.
  virtual TTileMapEntityPtr CreateEntity();
  // Draw the entity's part (when not null) with its screen point at (x, y). Return 0.
  virtual int RenderEntityGround(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                                 const TTileMapEntityLayerPtr& layer);
  virtual int RenderEntityShadow(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                                 const TTileMapEntityLayerPtr& layer);
  virtual int RenderEntity(const TTileMapEntityPtr& entity, int32_t x, int32_t y,
                           const TTileMapEntityLayerPtr& layer);
  virtual TTileMapDataPtr CreateMapData(int32_t cols, int32_t rows);
};

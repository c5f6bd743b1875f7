#include "game/game.floortiles.h"

#include <cmath>

#include "game/game.buildingmap.h"
#include "game/game.mapitems.h"
#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.util.random.h"

QUORM_REGISTER_CLASS(TGameTileMapTile)
QUORM_REGISTER_CLASS(TCamera)
QUORM_REGISTER_CLASS(TTileMapEntityDemoUnit)
QUORM_REGISTER_CLASS(TTileMapEntityDemoBlock)

const TColorPtr TGameTileMapTile::tileColorDefault = TColor::CreateGrey(90, 1.0f);
const TColorPtr TGameTileMapTile::tileColorDefault2 = TColor::CreateGrey(80, 1.0f);
const TColorPtr TGameTileMapTile::tileColorBlocked = TColor::Create(130, 90, 90, 1.0f);
const TColorPtr TGameTileMapTile::tileColorBlocked2 = TColor::Create(120, 80, 80, 1.0f);
const TColorPtr TGameTileMapTile::tileColorBorder = TColor::CreateGrey(40, 1.0f);

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// The registry sprite of a tile kind; null for kinds drawn as a diamond. Floor pictures stand
// on the diamond's lower edge; grass and path pictures reach 11 pixels further down.
const char* TileSpriteName(int32_t tileTypeID) {
  switch (tileTypeID) {
    case 1:
      return "tile_floor_1x1";
    case 2:
      return "tile_grass_1x1";
    case 3:
      return "tile_grass_1x1_2";
    case 4:
      return "tile_grass_1x1_3";
    case 5:
      return "tile_grass_1x1_4";
    case 6:
      return "tile_grass_1x1_5";
    case 15:
      return "tile_path_up_1x1";
    default:
      return nullptr;
  }
}

}  // namespace

// A kind with a sprite that the registry does not provide falls back to the diamond in the
// current colour, as the kinds without a sprite draw.
int TGameTileMapTile::Render(float x, float y, const TVec2DPtr& /*alignment*/) {
  const float sx = GetScreenX() + x;
  const float sy = GetScreenY() + y;
  const float w = area->GetW();
  const float h = area->GetH();
  // Plain numbers: a colour object per tile and frame costs more than the tile's picture.
  int savedR = 0, savedG = 0, savedB = 0;
  GetColor(savedR, savedG, savedB);

  if (tileTypeID == 0) {
    const bool even = (static_cast<int64_t>(col) + row) % 2 == 0;
    if (walkable != 0) {
      (even ? tileColorDefault : tileColorDefault2)->setRGB();
    } else {
      (even ? tileColorBlocked : tileColorBlocked2)->setRGB();
    }
  }
  bool drawn = false;
  if (const char* spriteName = TileSpriteName(tileTypeID)) {
    drawn = DrawMapSprite(spriteName, sx, sy + (tileTypeID == 1 ? 40.0f : 51.0f));
  }
  if (!drawn) {
    TBuildingTileMap::DrawIsoRect(sx, sy, w, h, 1);
    tileColorBorder->setRGB();
    TBuildingTileMap::DrawIsoRect(sx, sy, w, h, 0);
  }
  if (selected != 0) {
    SetColor(255, 255, 255);
    SetAlpha(0.4f + 0.25f * std::sin(static_cast<float>(MilliSecs()) * 0.25f * kDegToRad));
    TBuildingTileMap::DrawIsoRect(sx, sy, w, h, 1);
    SetAlpha(1.0f);
  }
  if (highlighted != 0) {
    SetColor(0, 255, 0);
    SetAlpha(0.4f);
    TBuildingTileMap::DrawIsoRect(sx, sy, w, h, 1);
    SetAlpha(1.0f);
  }
  SetColor(savedR, savedG, savedB);
  return 0;
}

TCamera::TCamera() {
  // Not through the virtual: a subclass is not built yet.
  TCamera::Reset();
}

int TCamera::Reset() {
  if (target) {
    SetPosition(target->area->GetX(), target->area->GetY());
  }
  SetVelocity(0, 0);
  return 0;
}

int TCamera::Update() {
  TEntity::Update();
  if (target) {
    SetPosition(static_cast<float>(SaturateToInt(target->area->GetX())),
                target->area->GetYCenter() - area->GetH() / 2);
  }
  return 0;
}

TTileMapEntityDemoUnit::TTileMapEntityDemoUnit() {
  area->SetWH(40, 40);
  color->r = 150 + RandRange(0, 10);
  color->g = RandRange(50, 100);
  color->b = RandRange(50, 80);
}

int TTileMapEntityDemoUnit::AlignOnGrid(int32_t column, int32_t rowIndex) {
  if (!mapInfo) {
    return 0;
  }
  SetPosition(mapInfo->ColToMapX(static_cast<float>(column)),
              mapInfo->RowToMapY(static_cast<float>(rowIndex)));
  return 1;
}

// The dot sits on the middle of the cell's diamond.
int TTileMapEntityDemoUnit::Render(float x, float y, const TVec2DPtr& /*alignment*/) {
  const float sx = GetScreenX() + x;
  const float sy = GetScreenY() + y;
  const TColorPtr saved = std::make_shared<TColor>();
  saved->get();
  color->setRGB();
  DrawOval(sx + area->GetW() - 8, sy + area->GetH() / 2 - 8, 16, 16);
  saved->setRGB();
  return 0;
}

TTileMapEntityDemoBlock::TTileMapEntityDemoBlock() {
  area->SetWH(80, 40.0f * (1.0f + static_cast<float>(Rand(1, 5)) * 0.25f));
  color->r = RandRange(50, 80);
  color->g = RandRange(50, 100);
  color->b = 150 + RandRange(0, 10);
}

int TTileMapEntityDemoBlock::Render(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  const TColorPtr saved = std::make_shared<TColor>();
  saved->get();
  color->setRGB();
  saved->setRGB();
  return 0;
}

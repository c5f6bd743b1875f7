/*
 * Registers the base ground tile, whose drawing and copying do nothing until overridden.
 */
#include "game/game.tilemap.base.tile.h"

QUORM_REGISTER_CLASS(TTileMapTile)

int TTileMapTile::Render(float /*x*/, float /*y*/, const TVec2DPtr& /*alignment*/) {
  return 0;
}

TTileMapTilePtr TTileMapTile::CopySimple() const {
  return nullptr;
}

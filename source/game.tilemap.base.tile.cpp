/*
 * Registers the tile class; its copy method makes no tile.
 */
#include "game.tilemap.base.tile.h"

QUORM_REGISTER_CLASS(TTileMapTile)

TTileMapTilePtr TTileMapTile::CopySimple() const {
  return nullptr;
}

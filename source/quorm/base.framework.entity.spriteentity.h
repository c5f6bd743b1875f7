#pragma once
// An entity that draws a sprite, whole or at the image frame of its current frame animation,
// and can be built with child sprite entities from a TData configuration. Owned like every
// entity (std::shared_ptr, children owned by their parent). Main thread only.

#include <memory>

#include "quorm/base.framework.entity.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.gfx.spriteframeanimation.h"
#include "quorm/base.util.data.h"

class TSpriteEntity;
using TSpriteEntityPtr = std::shared_ptr<TSpriteEntity>;

class TSpriteEntity : public TEntity {
  QUORM_CLASS(TSpriteEntity, TEntity)

 public:
  TSpritePtr sprite;
  TSpriteFrameAnimationCollectionPtr frameAnimations;  // created on demand

  TSpriteEntity();

  int Render(float xOffset, float yOffset, const TVec2DPtr& alignment) override;
  // Advances the animations by the entity's own time step, then children and movement.
  int Update() override;

  // Both store the sprite and take its size (without offsets), (0, 0) for null. Return this.
  virtual TSpriteEntity* Init(const TSpritePtr& sprite);
  // Null data gives null.
  static TSpriteEntityPtr InitFromConfig(const TDataPtr& data);
  virtual TSpriteEntity* SetSprite(const TSpritePtr& sprite);
  // Renders at (x, y) with the named animation current for this one drawing. The name is used
  // as given, so it must be lower case to match a stored animation.
  virtual int RenderAnimationAt(float x, float y, const std::string& animationName,
                                const TVec2DPtr& alignment);
  virtual TSpriteFrameAnimationCollectionPtr GetFrameAnimations();
};

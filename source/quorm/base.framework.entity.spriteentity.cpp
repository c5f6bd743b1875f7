/*
 * Draws a sprite at the entity's screen position, with the frame chosen by optional frame
 * animations, and builds whole trees of such entities from configuration data. Update advances the
 * animations before the entity moves, and Render reads the frame they have reached. The sprite
 * also decides the size of the entity's area.
 */
#include "quorm/base.framework.entity.spriteentity.h"

QUORM_REGISTER_CLASS(TSpriteEntity)

TSpriteEntity::TSpriteEntity() {
  name = "TSpriteEntity";
}

TSpriteEntity* TSpriteEntity::Init(const TSpritePtr& newSprite) {
  return SetSprite(newSprite);
}

// Overwrites any size set before; without a sprite the size becomes 0 by 0.
TSpriteEntity* TSpriteEntity::SetSprite(const TSpritePtr& newSprite) {
  sprite = newSprite;
  if (sprite) {
    area->SetWH(static_cast<float>(sprite->GetWidth(true)),
                static_cast<float>(sprite->GetHeight(true)));
  } else {
    area->SetWH(0, 0);
  }
  return this;
}

// Made on first request. From then on Render takes its frame from the collection instead of
// passing -1.
TSpriteFrameAnimationCollectionPtr TSpriteEntity::GetFrameAnimations() {
  if (!frameAnimations) {
    frameAnimations = std::make_shared<TSpriteFrameAnimationCollection>();
  }
  return frameAnimations;
}

// The delta is already scaled by the world speed factor, so animations slow down or stop together
// with the movement.
int TSpriteEntity::Update() {
  if (frameAnimations) {
    frameAnimations->Update(GetDeltaTime());
  }
  return TEntity::Update();
}

int TSpriteEntity::Render(float xOffset, float yOffset, const TVec2DPtr& alignment) {
  if (sprite) {
    int frame = -1;
    bool draw = true;
    if (frameAnimations) {
      // Without a current or "default" animation there is no frame to show, which is treated
      // like a negative frame: nothing drawn.
      const TSpriteFrameAnimationPtr animation = frameAnimations->GetCurrent();
      frame = animation ? animation->GetCurrentImageFrame() : -1;
      draw = frame >= 0;
    }
    if (draw) {
      sprite->Draw(GetScreenX() + xOffset, GetScreenY() + yOffset, frame, alignment, 1.0f, false);
    }
  }
  // Children are drawn even when this entity has no sprite or no frame to show.
  return RenderChildren(xOffset, yOffset, alignment);
}

// Switches the animation's name for one drawing and puts it back. Without a name or a collection
// it is a plain RenderAt.
int TSpriteEntity::RenderAnimationAt(float x, float y, const std::string& animationName,
                                     const TVec2DPtr& alignment) {
  if (animationName.empty() || !frameAnimations) {
    return RenderAt(x, y, alignment);
  }
  const std::string previous = frameAnimations->currentAnimationName;
  frameAnimations->currentAnimationName = animationName;
  RenderAt(x, y, alignment);
  frameAnimations->currentAnimationName = previous;
  return 0;
}

// Calls itself for the children. A child with x 20 and offsetLeft 5, under a top entity at 100
// rendered with offset 0, is drawn at 125.
TSpriteEntityPtr TSpriteEntity::InitFromConfig(const TDataPtr& data) {
  if (!data) {
    return nullptr;
  }
  auto entity = std::make_shared<TSpriteEntity>();
  entity->name = data->GetString("name", "unknownSpriteEntity");
  entity->SetPosition(static_cast<float>(data->GetInt("x", 0)),
                      static_cast<float>(data->GetInt("y", 0)));
  entity->SetSize(static_cast<float>(data->GetInt("w", 0)),
                  static_cast<float>(data->GetInt("h", 0)));

  if (auto spriteObject = std::dynamic_pointer_cast<TSprite>(data->Get("sprite"))) {
    // Comes after SetSize, so a sprite's own size replaces w and h from the data.
    entity->SetSprite(spriteObject);
  }
  if (const TDataPtr animationData = data->GetData("frameAnimations")) {
    auto collection = std::make_shared<TSpriteFrameAnimationCollection>();
    collection->InitFromData(animationData);
    entity->frameAnimations = collection;
  }
  if (auto children = std::dynamic_pointer_cast<TObjectArray>(data->Get("childrenData"))) {
    for (const TObjectPtr& item : children->items) {
      auto childData = std::dynamic_pointer_cast<TData>(item);
      if (!childData) {
        continue;
      }
      TSpriteEntityPtr child = InitFromConfig(childData);
      const int offsetLeft = childData->GetInt("offsetLeft", 0);
      const int offsetTop = childData->GetInt("offsetTop", 0);
      TVec2DPtr offset;
      // Two zeros leave the offset null, for which AddChild stores a zero vector.
      if (offsetLeft != 0 || offsetTop != 0) {
        offset = std::make_shared<TVec2D>()->Init(static_cast<float>(offsetLeft),
                                                  static_cast<float>(offsetTop));
      }
      // Appending keeps the order of the data, which is also the drawing order.
      entity->AddChild(child, offset, -1);
    }
  }
  return entity;
}

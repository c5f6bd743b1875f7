// Sprite entities: building from a configuration, animation steps and drawing against the
// recording backend.

#include "quorm/base.framework.entity.spriteentity.h"

#include <gtest/gtest.h>

#include "platform/platform.gfx.recording.h"
#include "quorm/base.util.deltatimer.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.framework.h"

namespace {

// The sprite's area is the whole 40 x 10 strip, so an entity given this sprite measures 40 wide
// although one frame is only 10. Frame n starts at x = n * 10, so frame 2 is read from 20 and
// frame 3 from 30, which the drawing tests use to tell frames apart.
TSpritePtr FramedSprite() {
  // 40 x 10 picture, four frames of 10 x 10 in one row.
  auto pix = TPixmap::Create(40, 10, PF_RGBA8888);
  pix->ClearPixels(0xFFFFFFFF);
  auto pack = std::make_shared<TSpritePack>()->Init(LoadImage(pix, 0), "pack");
  return std::make_shared<TSprite>()->Init(pack, "hero",
                                           std::make_shared<TRectangle>()->Init(0, 0, 40, 10),
                                           nullptr, 4, std::make_shared<TVec2D>()->Init(10, 10));
}

class SpriteEntityTest : public ::testing::Test {
 protected:
  // The real and the designed resolution are the same, so the recorded coordinates can be compared
  // with the entities' own. The calls are cleared last, so that a test counts only what its
  // entities draw.
  void SetUp() override {
    ResetFramework();
    InitLogger();
    auto gm = GetGraphicsManager();
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    calls().clear();
    GetDeltaTimer().Init(30, -1, -1);
  }
  void TearDown() override { ResetFramework(); }

  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }

  // As a member it is set up before SetUp and outlives TearDown, so both framework resets run with
  // the recording backend in place.
  TRecordingGraphics recording;
};

TEST_F(SpriteEntityTest, ConfigurationBuildsEntityAndChildren) {
  EXPECT_EQ(TSpriteEntity::InitFromConfig(nullptr), nullptr);

  // Unlike a null configuration, an empty one still gives an entity, with a default name and area.
  auto bare = TSpriteEntity::InitFromConfig(std::make_shared<TData>());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "unknownSpriteEntity");
  EXPECT_EQ(bare->area->ToString(), TRectangle().ToString());
  EXPECT_EQ(bare->sprite, nullptr);
  // Reads the field itself. The tests below call GetFrameAnimations() on entities that were given
  // no animations and add to what it returns.
  EXPECT_EQ(bare->frameAnimations, nullptr);

  auto shifted = std::make_shared<TData>();
  shifted->AddString("name", "hat").AddNumber("offsetLeft", 5);
  auto plain = std::make_shared<TData>();
  plain->AddString("name", "shadow");
  // Only the two TData entries become children. The null and the vector are skipped without
  // leaving a gap, so "shadow", fourth here, is child 1.
  auto children = std::make_shared<TObjectArray>(
      std::vector<TObjectPtr>{shifted, nullptr, std::make_shared<TVec2D>(), plain});

  auto config = std::make_shared<TData>();
  config->AddString("name", "hero").AddNumber("x", 7).AddNumber("y", 3).AddNumber("w", 10);
  config->Add("sprite", FramedSprite());
  config->Add("childrenData", children);
  auto entity = TSpriteEntity::InitFromConfig(config);
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->name, "hero");
  EXPECT_EQ(entity->GetX(), 7);
  EXPECT_EQ(entity->GetY(), 3);
  // The sprite comes after the size, so its size wins.
  EXPECT_EQ(entity->GetWidth(), 40);
  EXPECT_EQ(entity->GetHeight(), 10);

  ASSERT_EQ(entity->childEntities.size(), 2u);
  EXPECT_EQ(entity->childEntities[0]->name, "hat");
  // childOffsets runs parallel to childEntities. "hat" gave only offsetLeft, so its other offset
  // is 0.
  ASSERT_TRUE(entity->childOffsets[0]);
  EXPECT_EQ(entity->childOffsets[0]->x, 5);
  EXPECT_EQ(entity->childOffsets[0]->y, 0);
  EXPECT_EQ(entity->childEntities[1]->name, "shadow");
  // Added without an offset: drawn at the parent's position.
  EXPECT_TRUE(!entity->childOffsets[1] ||
              (entity->childOffsets[1]->x == 0 && entity->childOffsets[1]->y == 0));
  // The child refers to its parent weakly, so the two do not keep each other alive.
  EXPECT_EQ(entity->childEntities[1]->parent.lock(), entity);
}

TEST_F(SpriteEntityTest, SetSpriteTakesItsSizeAndNullEmptiesIt) {
  auto entity = std::make_shared<TSpriteEntity>();
  EXPECT_EQ(entity->name, "TSpriteEntity");
  entity->Init(FramedSprite());
  EXPECT_EQ(entity->GetWidth(), 40);
  entity->SetSprite(nullptr);
  EXPECT_EQ(entity->GetWidth(), 0);
  EXPECT_EQ(entity->GetHeight(), 0);
}

TEST_F(SpriteEntityTest, RenderDrawsWholeSpriteOrTheAnimationFrame) {
  auto entity = std::make_shared<TSpriteEntity>();
  entity->SetSprite(FramedSprite());
  entity->SetPosition(100, 50);

  entity->Render(5, 6, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].x, 105);
  EXPECT_EQ(calls()[0].y, 56);
  EXPECT_EQ(calls()[0].sw, 40);  // whole sprite, no frame selected

  calls().clear();
  // The first number of each pair is the image frame. Position 0 of this animation shows image
  // frame 2, hence the source x of 2 * 10 = 20 below.
  auto animation = TSpriteFrameAnimation::Create("default", {{2, 100}, {3, 100}}, -1, 0, 0);
  animation->SetCurrentFrame(0);
  entity->GetFrameAnimations()->Set(animation, "default");
  entity->Render(0, 0, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].sx, 20);
  EXPECT_EQ(calls()[0].sw, 10);

  // A negative image frame draws only the children.
  auto child = std::make_shared<TSpriteEntity>();
  // The child has no animation and draws its whole sprite, so a width of 40 shows that the single
  // call is the child's, as the parent's frame would be 10 wide.
  child->SetSprite(FramedSprite());
  entity->AddChild(child);
  animation->SetCurrentImageFrame(-1);
  calls().clear();
  entity->Render(0, 0, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].sw, 40);
}

TEST_F(SpriteEntityTest, UpdateStepsTheAnimationByTheEntitysOwnTime) {
  auto entity = std::make_shared<TSpriteEntity>();
  // A factor other than 1 sets the entity's own time apart from the plain timer step.
  entity->worldSpeedFactor = 3.0f;
  auto animation = TSpriteFrameAnimation::Create("walk", {{0, 40}, {1, 40}, {2, 40}}, -1, 0, 0);
  // Copied before the first update, so both start from the same state and, given equal steps, must
  // end in the same one.
  auto twin = animation->Copy();
  entity->GetFrameAnimations()->Set(animation, "walk");
  for (int i = 0; i < 3; ++i) {
    entity->Update();
    twin->Update(entity->GetDeltaTime());
  }
  // Without this check the comparison with the twin would also pass if neither had moved.
  EXPECT_NE(animation->GetCurrentFrame(), 0);
  EXPECT_EQ(animation->GetCurrentFrame(), twin->GetCurrentFrame());
  EXPECT_EQ(animation->frameTimer, twin->frameTimer);
}

TEST_F(SpriteEntityTest, RenderAnimationAtUsesTheNameAsGivenAndPutsTheCurrentBack) {
  auto entity = std::make_shared<TSpriteEntity>();
  entity->SetSprite(FramedSprite());
  entity->SetPosition(1, 2);
  auto collection = entity->GetFrameAnimations();
  // Both positions of an animation show the same image frame, so the source x tells which
  // animation was drawn: 0 for "default", 30 for "jump".
  collection->Set(TSpriteFrameAnimation::Create("default", {{0, 100}, {0, 100}}, -1, 0, 0),
                  "default");
  collection->Set(TSpriteFrameAnimation::Create("jump", {{3, 100}, {3, 100}}, -1, 0, 0), "jump");
  for (auto& [key, animation] : collection->animations) animation->SetCurrentFrame(0);
  collection->SetCurrent("default", 0, 0);

  const struct {
    std::string name;
    float sx;
  } cases[] = {{"jump", 30}, {"JUMP", 0}, {"run", 0}, {"", 0}};
  // "JUMP" differs from "jump" only in case and is not found, so the current animation is drawn
  // instead. The cases share one collection, so each relies on the one before having put "default"
  // back.
  for (const auto& c : cases) {
    calls().clear();
    entity->RenderAnimationAt(40, 30, c.name, nullptr);
    ASSERT_EQ(calls().size(), 1u) << c.name;
    EXPECT_EQ(calls()[0].sx, c.sx) << c.name;
    // The given place replaces the entity's position for this drawing: 40, not 40 + 1.
    EXPECT_EQ(calls()[0].x, 40) << c.name;
    EXPECT_EQ(collection->currentAnimationName, "default");
    EXPECT_EQ(entity->GetX(), 1);
  }
}

}  // namespace

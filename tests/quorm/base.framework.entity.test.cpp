/*
 * Checks the entity tree from construction to iteration: ids and GUIDs, child lists, screen
 * coordinates and clipping, draw and update order, speed factors, movement and the GUID-keyed
 * collection. Small subclasses either log the calls they get or override a virtual, so that the
 * effect on the inherited code shows up as text or numbers. Trees are built through AddChild,
 * which links a child to its parent; position, size and drawing then follow that link. Ids, the
 * global speed factors and the delta timer are shared state, so the expected numbers hold only
 * after the fixture's reset.
 */
#include "quorm/base.framework.entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorm/base.util.deltatimer.h"
#include "support/test.support.framework.h"

namespace {

// Records every Render and Update call it receives into a shared log.
class TProbeEntity : public TEntity {
  QUORM_CLASS(TProbeEntity, TEntity)
 public:
  // Borrowed from the test, which must keep the vector alive longer than the probe. Render and
  // Update dereference it without a null check, so set it before either one runs.
  std::vector<std::string>* log = nullptr;

  static std::shared_ptr<TProbeEntity> Make(const std::string& entityName,
                                            std::vector<std::string>* sink) {
    auto entity = std::make_shared<TProbeEntity>();
    entity->name = entityName;
    entity->log = sink;
    return entity;
  }
  int Render(float x, float y, const TVec2DPtr& alignment) override {
    // Logs two positions on purpose: x and y are what the caller passed in, while GetScreenX is
    // worked out from the entity's own place in the tree. The casts drop fractions, so 15.9 would
    // read 15.
    log->push_back(name + "@" + std::to_string(static_cast<int>(x)) + "," +
                   std::to_string(static_cast<int>(y)) + " screen " +
                   std::to_string(static_cast<int>(GetScreenX())));
    return TEntity::Render(x, y, alignment);
  }
  int Update() override {
    // The parent's position at this moment shows whether the parent has moved yet.
    const auto owner = parent.lock();
    // Logged before the inherited update runs. A probe without a parent writes -1 instead of
    // dereferencing the expired link.
    log->push_back(name + " update, parent x " +
                   std::to_string(owner ? static_cast<int>(owner->GetX()) : -1));
    return TEntity::Update();
  }
};

// A container that places each child a further 100 units to the right.
class TShelfEntity : public TRenderableEntity {
  QUORM_CLASS(TShelfEntity, TRenderableEntity)
 public:
  // The amount does not depend on the child, so siblings on one shelf are not spread apart by it.
  // It comes on top of the child's own x.
  float GetChildX(const TRenderableEntity* /*child*/) const override { return 100; }
};

// An entity that brings its own speed factor.
class TCustomSpeedEntity : public TEntity {
  QUORM_CLASS(TCustomSpeedEntity, TEntity)
 public:
  // The two overrides work as a pair: this one announces that a factor exists, the next one
  // supplies it.
  bool HasCustomSpeedFactorFunc() const override { return true; }
  float RunCustomSpeedFactorFunc() const override { return 3.0f; }
};

// Without a template argument this builds a TRenderableEntity; tests that call SetVelocity or Move
// ask for TEntity by name.
template <class T = TRenderableEntity>
std::shared_ptr<T> MakeAt(const std::string& entityName, float x, float y, float w, float h) {
  auto entity = std::make_shared<T>();
  entity->name = entityName;
  entity->SetPosition(x, y);
  entity->SetSize(w, h);
  return entity;
}

// Keeps list order, which is what the insertion tests compare. Each child is dereferenced, so a
// list with null gaps, as the render test builds, must not be passed in.
std::vector<std::string> ChildNames(const TRenderableEntity& entity) {
  std::vector<std::string> names;
  for (const auto& child : entity.childEntities) {
    names.push_back(child->name);
  }
  return names;
}

}  // namespace

QUORM_REGISTER_CLASS(TProbeEntity)
QUORM_REGISTER_CLASS(TShelfEntity)
QUORM_REGISTER_CLASS(TCustomSpeedEntity)

class EntityTest : public ::testing::Test {
 protected:
  // Resetting beforehand gives each test fresh ids, starting at 1; resetting afterwards stops
  // changed globals from reaching whichever test runs next.
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
};

TEST_F(EntityTest, EveryEntityStartsWithTheBaseGuidAndRegeneratesItsOwnForm) {
  auto base = std::make_shared<TEntityBase>();
  auto renderable = std::make_shared<TRenderableEntity>();
  auto entity = std::make_shared<TEntity>();
  EXPECT_EQ(base->GetID(), 1);
  // Ids are counted across the entity classes together, so the third object gets 3 although it is
  // the first TEntity.
  EXPECT_EQ(entity->GetID(), 3);
  EXPECT_EQ(base->GetGUID(), "entitybase-1");
  EXPECT_EQ(renderable->GetGUID(), "entitybase-2");
  EXPECT_EQ(entity->GetGUID(), "entitybase-3");

  // An empty string asks for a generated GUID. It now takes the prefix of the actual class, so
  // entitybase-2 turns into renderableentity-2 while the id stays the same.
  renderable->SetGUID("");
  entity->SetGUID("");
  EXPECT_EQ(renderable->GetGUID(), "renderableentity-2");
  EXPECT_EQ(entity->GetGUID(), "entity-3");

  entity->SetGUID("door");
  EXPECT_EQ(entity->GetGUID(), "door");
  entity->GUID.clear();  // a blank GUID is rebuilt on the next read
  EXPECT_EQ(entity->GetGUID(), "entity-3");

  EXPECT_EQ(entity->name, "TEntity");
  EXPECT_EQ(renderable->ToString(), "TRenderableEntity");
  EXPECT_EQ(entity->Remove(), 1);
}

TEST_F(EntityTest, AddChildInsertsBeforeTheIndexOrAppends) {
  auto parent = std::make_shared<TRenderableEntity>();
  parent->AddChild(MakeAt("a", 0, 0, 0, 0));
  parent->AddChild(MakeAt("b", 0, 0, 0, 0), nullptr, 5);  // past the end appends
  auto offset = std::make_shared<TVec2D>();
  offset->SetXY(7, 8);
  // An index refers to the list as it is at the time of the call. Index 0 gives first, a, b; index
  // 2 then falls before b, which makes first, a, mid, b.
  parent->AddChild(MakeAt("first", 0, 0, 0, 0), offset, 0);
  parent->AddChild(MakeAt("mid", 0, 0, 0, 0), nullptr, 2);
  // A null child is refused with 0 and adds neither an entity nor an offset, so both lists stay at
  // four entries.
  EXPECT_EQ(parent->AddChild(nullptr), 0);

  EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"first", "a", "mid", "b"}));
  // Offsets run parallel to the children, entry i belonging to child i, so an insert in the middle
  // has to shift both lists. The assertion ends the test on a wrong size, because the indexed
  // reads below would run past the end.
  ASSERT_EQ(parent->childOffsets.size(), 4u);
  EXPECT_EQ(parent->childOffsets[0], offset);
  // A child added without an offset still gets a zero vector as its entry, which keeps the two
  // lists aligned.
  EXPECT_EQ(parent->childOffsets[1]->ToString(), "0, 0");
  for (const auto& child : parent->childEntities) {
    EXPECT_EQ(child->parent.lock(), parent);
  }
}

TEST_F(EntityTest, RemovingChildrenClearsTheirParent) {
  auto parent = std::make_shared<TRenderableEntity>();
  EXPECT_EQ(parent->RemoveChildAtIndex(-1), 0);  // no children

  auto twice = MakeAt("twice", 0, 0, 0, 0);
  auto keep = MakeAt("keep", 0, 0, 0, 0);
  auto last = MakeAt("last", 0, 0, 0, 0);
  parent->AddChild(twice);
  parent->AddChild(keep);
  parent->AddChild(twice);
  parent->AddChild(last);

  // -1 selects the last entry, which leaves twice, keep, twice. Index 3 is then one past the end.
  EXPECT_EQ(parent->RemoveChildAtIndex(-1), 1);
  EXPECT_EQ(last->parent.lock(), nullptr);
  EXPECT_EQ(parent->RemoveChildAtIndex(3), 0);  // past the end: nothing to remove

  // One call takes out both occurrences together with their offsets, so three entries shrink to
  // one. A leftover occurrence would sit in the list with its parent link already cleared.
  parent->RemoveChild(twice);
  EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(parent->childOffsets.size(), 1u);
  EXPECT_FALSE(parent->HasChild(twice));
  EXPECT_TRUE(parent->HasChild(keep));
  EXPECT_EQ(twice->parent.lock(), nullptr);
  EXPECT_EQ(keep->parent.lock(), parent);
}

TEST_F(EntityTest, ChildrenDoNotKeepTheirParentAlive) {
  auto child = MakeAt("child", 5, 6, 0, 0);
  {
    // This local holds the only strong reference to the parent, so leaving the block destroys it.
    // Children point back through a weak pointer; a strong one would form a cycle that keeps both
    // alive.
    auto parent = MakeAt("parent", 10, 20, 0, 0);
    parent->AddChild(child);
    EXPECT_EQ(child->GetScreenX(), 15);
  }
  EXPECT_EQ(child->parent.lock(), nullptr);
  // With the parent gone, the sum 10 + 5 falls back to the child's own 5.
  EXPECT_EQ(child->GetScreenX(), 5);
}

TEST_F(EntityTest, ScreenPositionFollowsTheParentChain) {
  auto root = MakeAt("root", 10, 20, 0, 0);
  auto shelf = MakeAt<TShelfEntity>("shelf", 1, 2, 0, 0);
  auto item = MakeAt("item", 0.5f, 3, 0, 0);
  root->AddChild(shelf);
  shelf->AddChild(item);

  // Each level adds its own position to that of its parent: 10 + 1 = 11 for the shelf, then 11 +
  // 100 + 0.5 = 111.5 for the item. The shelf shifts x alone, so y is simply 20 + 2 + 3 = 25.
  EXPECT_FLOAT_EQ(shelf->GetScreenX(), 11);
  EXPECT_FLOAT_EQ(item->GetScreenX(), 111.5f);  // the shelf adds 100 for its children
  EXPECT_FLOAT_EQ(item->GetScreenY(), 25);
  const TVec2DPtr pos = item->GetScreenPos();
  EXPECT_FLOAT_EQ(pos->x, 111.5f);
  EXPECT_FLOAT_EQ(pos->y, 25);

  // The option cuts the item off from the chain: root, shelf and the shelf's extra 100 all drop
  // out, leaving the item's own 0.5. Clearing it brings the full sum back, so nothing was
  // overwritten meanwhile.
  item->setEntityOption(TRenderableEntity::OPTION_IGNORE_PARENT_SCREENCOORDS, true);
  EXPECT_TRUE(item->hasEntityOption(TRenderableEntity::OPTION_IGNORE_PARENT_SCREENCOORDS));
  EXPECT_FLOAT_EQ(item->GetScreenX(), 0.5f);
  item->setEntityOption(TRenderableEntity::OPTION_IGNORE_PARENT_SCREENCOORDS, false);
  EXPECT_FLOAT_EQ(item->GetScreenX(), 111.5f);
}

TEST_F(EntityTest, ScreenSizeIsClippedAtTheParentsFarEdge) {
  // Each row serves both axes: the same numbers are used for x and y and for width and height, so
  // one expected value checks both getters.
  struct Case {
    const char* what;
    float parentW, childX, childW;
    int options;
    float expected;
  };
  // In the first row the child spans 90 to 110 and the parent ends at 100, which leaves 10.
  // Starting at 120, beyond the edge, gives 0 and not -20. A parent width of -1 sets no limit, so
  // the full 20 remains. In the last row both edges lose their fraction before the subtraction,
  // 100 - 0 = 100, where the raw difference would be 100.2.
  const Case cases[] = {
      {"crosses the right edge", 100, 90, 20, 0, 10},
      {"ignores the parent's limit", 100, 90, 20,
       TRenderableEntity::OPTION_IGNORE_PARENT_SCREENLIMIT, 20},
      {"inside the parent", 100, 10, 20, 0, 20},
      {"right of the parent", 100, 120, 20, 0, 0},
      {"parent with negative width", -1, 90, 20, 0, 20},
      {"negative own width", 100, 10, -5, 0, 0},
      {"fractions truncate per edge", 100.9f, 0.7f, 200, 0, 100},
  };
  for (const Case& c : cases) {
    // Adds the row's text to a failure message, since all rows share the same two expectations.
    SCOPED_TRACE(c.what);
    auto parent = MakeAt("parent", 0, 0, c.parentW, c.parentW);
    auto child = MakeAt("child", c.childX, c.childX, c.childW, c.childW);
    child->setEntityOption(c.options, true);
    parent->AddChild(child);
    EXPECT_EQ(child->GetScreenWidth(), c.expected);
    EXPECT_EQ(child->GetScreenHeight(), c.expected);
  }

  // No parent means no clipping, yet a negative width still reads as 0, in the area string too.
  // One empty dimension is enough for HasSize to be false.
  auto lone = MakeAt("lone", 0, 0, -3, 4);
  EXPECT_EQ(lone->GetScreenWidth(), 0);
  EXPECT_FALSE(lone->HasSize());
  EXPECT_EQ(lone->GetScreenArea()->ToString(), "xy=0, 0  wh=0, 4");
}

TEST_F(EntityTest, OverlapsVisuallyUsesScreenBoxes) {
  auto parent = MakeAt("parent", 100, 0, 50, 50);
  auto child = MakeAt("child", 0, 0, 10, 10);
  parent->AddChild(child);
  // The parent moves the child to 100..110 by 0..10. This box covers 105..115 by 5..15, so they
  // share 105..110 by 5..10.
  auto near = MakeAt("near", 105, 5, 10, 10);
  auto origin = MakeAt("origin", 0, 0, 10, 10);

  EXPECT_TRUE(child->OverlapsVisually(near));
  EXPECT_FALSE(child->OverlapsVisually(origin));  // same area, but the parent moves the child
  EXPECT_FALSE(child->OverlapsVisually(nullptr));
}

TEST_F(EntityTest, RenderDrawsChildrenAtTheirOffsetsAndRenderAtRestoresThePosition) {
  std::vector<std::string> log;
  auto parent = MakeAt("parent", 30, 40, 0, 0);
  auto offset = std::make_shared<TVec2D>();
  offset->SetXY(5, 6);
  parent->AddChild(TProbeEntity::Make("one", &log), offset);
  parent->AddChild(TProbeEntity::Make("two", &log));
  // Pushed directly because AddChild refuses null. Both lists get a gap so that their indexes
  // still match.
  parent->childEntities.push_back(nullptr);  // gaps are skipped
  parent->childOffsets.push_back(nullptr);

  // The drawing origin is the 1, 2 passed in, so "one" lands at 1 + 5, 2 + 6 and "two" at 1, 2.
  // The screen value still comes from the parent's stored x of 30, which a plain Render does not
  // touch.
  parent->Render(1, 2, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"one@6,8 screen 30", "two@1,2 screen 30"}));

  log.clear();
  // For the length of this call the parent really stands at 500, 600, so the children report
  // screen x 500. The origin handed on to them is 0, 0, which leaves the bare offset 5, 6 for
  // "one".
  parent->RenderAt(500, 600, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"one@5,6 screen 500", "two@0,0 screen 500"}));
  EXPECT_EQ(parent->GetX(), 30);
  EXPECT_EQ(parent->GetY(), 40);
}

TEST_F(EntityTest, UpdateRunsChildrenBeforeTheOwnMove) {
  std::vector<std::string> log;
  auto parent = MakeAt<TEntity>("parent", 10, 0, 0, 0);
  parent->AddChild(TProbeEntity::Make("child", &log));
  parent->SetVelocity(60, 0);

  parent->Update();
  // The child still sees the starting x of 10, so its update ran before the parent's step.
  EXPECT_EQ(log, (std::vector<std::string>{"child update, parent x 10"}));
  // The old position is stored before the move and holds 10 while GetX is already one step
  // further.
  EXPECT_EQ(parent->oldPosition->x, 10);
  EXPECT_FLOAT_EQ(parent->GetX(), 10 + 60 * GetDeltaTimer().GetDelta());
}

TEST_F(EntityTest, WorldSpeedFactorAppliesTheModifierOnce) {
  struct Case {
    const char* what;
    bool custom;
    float own, global, mod, expected;
  };
  // An own factor of -1 means none is set, which leaves 0 free as a real value. The own factor
  // wins over the custom one, and that over the global one; the modifier then multiplies whichever
  // was chosen. With a custom factor of 3 and a modifier of 0.5 the result is 1.5; applying the
  // modifier twice would give 0.75.
  const Case cases[] = {
      {"defaults", false, -1, 1.0f, 1.0f, 1.0f},
      {"global only", false, -1, 1.8f, 1.0f, 1.8f},
      {"global with modifier", false, -1, 2.0f, 0.5f, 1.0f},
      {"own factor ignores the global", false, 2.0f, 3.0f, 0.5f, 1.0f},
      {"own factor 0 stops the entity", false, 0.0f, 3.0f, 1.0f, 0.0f},
      {"custom factor", true, -1, 2.0f, 0.5f, 1.5f},
      {"own factor beats the custom one", true, 4.0f, 2.0f, 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Static members shared by the whole class. The test does not put them back and relies on the
    // fixture's reset.
    TEntity::globalWorldSpeedFactor = c.global;
    TEntity::globalWorldSpeedFactorMod = c.mod;
    std::shared_ptr<TEntity> entity =
        c.custom ? std::make_shared<TCustomSpeedEntity>() : std::make_shared<TEntity>();
    entity->worldSpeedFactor = c.own;
    EXPECT_FLOAT_EQ(entity->GetWorldSpeedFactor(), c.expected);
    EXPECT_FLOAT_EQ(entity->GetDeltaTime(), GetDeltaTimer().GetDelta() * c.expected);
  }
  TEntity::globalWorldSpeedFactor = 1.8f;
  TEntity::globalWorldSpeedFactorMod = 0.5f;
  EXPECT_FLOAT_EQ(TEntity::GetGlobalWorldSpeedFactor(), 0.9f);
}

TEST_F(EntityTest, MoveAdvancesByVelocityTimesTheEntityTimeStep) {
  auto entity = MakeAt<TEntity>("walker", 100, 200, 0, 0);
  EXPECT_EQ(entity->GetDeltaTime(), GetDeltaTimer().GetDelta());  // defaults: the plain step

  entity->SetVelocity(3, -4);
  EXPECT_FLOAT_EQ(entity->GetSpeed(), 5);
  // Factor 2 times modifier 0.5 is 1, so the entity's time step equals the plain delta and the
  // expected positions need no extra factor.
  entity->worldSpeedFactor = 2.0f;
  TEntity::globalWorldSpeedFactorMod = 0.5f;
  TEntity::globalWorldSpeedFactor = 7.0f;  // not used: the entity has its own factor
  const float step = GetDeltaTimer().GetDelta();
  for (int i = 0; i < 60; ++i) {
    entity->Move();
  }
  // Sixty single-precision additions gather rounding error, hence a tolerance instead of equality.
  // The old position lags one step behind and so counts 59.
  EXPECT_NEAR(entity->GetX(), 100 + 3 * 60 * step, 1e-3);
  EXPECT_NEAR(entity->GetY(), 200 - 4 * 60 * step, 1e-3);
  EXPECT_NEAR(entity->oldPosition->x, 100 + 3 * 59 * step, 1e-3);

  // A null velocity means standing still: the speed is 0 and Move leaves the position alone.
  entity->velocity = nullptr;
  EXPECT_EQ(entity->GetSpeed(), 0);
  const float x = entity->GetX();
  entity->Move();
  EXPECT_EQ(entity->GetX(), x);
}

TEST_F(EntityTest, CollectionIteratesInOrdinalGuidOrder) {
  TEntityCollection collection;
  std::vector<TEntityBasePtr> made;
  // Order goes by character code, not by number or alphabet: 'Z' comes before 'a', and
  // entitybase-10 before entitybase-9 because '1' is less than '9'.
  for (const char* guid : {"entitybase-9", "entitybase-10", "Zed", "apple"}) {
    auto entity = std::make_shared<TEntityBase>();
    entity->SetGUID(guid);
    made.push_back(entity);
    EXPECT_EQ(collection.Add(entity), 1);
  }

  std::vector<std::string> seen;
  // There is no increment because NextObject advances the cursor. That cursor belongs to the
  // collection, so its own HasNext is false after the loop, and one more NextObject yields null.
  for (auto* it = collection.ObjectEnumerator(); it->HasNext();) {
    seen.push_back(it->NextObject()->GetGUID());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Zed", "apple", "entitybase-10", "entitybase-9"}));
  EXPECT_FALSE(collection.HasNext());
  EXPECT_EQ(collection.NextObject(), nullptr);

  EXPECT_EQ(collection.GetByGUID("apple"), made[3]);
  EXPECT_EQ(collection.GetByGUID("APPLE"), nullptr);
}

TEST_F(EntityTest, CollectionCountAddAndRemove) {
  TEntityCollection collection;
  auto a = std::make_shared<TEntityBase>();
  auto b = std::make_shared<TEntityBase>();
  collection.Add(a);
  collection.Add(b);
  EXPECT_EQ(collection.GetCount(), 2);
  EXPECT_EQ(collection.entriesCount, 2);

  auto twin = std::make_shared<TEntityBase>();
  twin->SetGUID(a->GetGUID());
  collection.Add(twin);  // same GUID: replaces
  // -1 marks the cached count as stale. A replacement leaves the size alone, so raising the count
  // on each Add would give 3; GetCount has to find the true 2.
  EXPECT_EQ(collection.entriesCount, -1);
  EXPECT_EQ(collection.GetCount(), 2);
  EXPECT_EQ(collection.GetByGUID(a->GetGUID()), twin);

  auto stranger = std::make_shared<TEntityBase>();
  EXPECT_EQ(collection.Remove(stranger), 0);
  stranger->GUID.clear();
  EXPECT_EQ(collection.Remove(stranger), 0);
  EXPECT_EQ(collection.Add(nullptr), 0);
  EXPECT_EQ(collection.Remove(nullptr), 0);
  EXPECT_EQ(collection.GetCount(), 2);

  EXPECT_EQ(collection.Remove(b), 1);
  EXPECT_EQ(collection.GetCount(), 1);
  // Empties the collection and returns the collection itself, so the call can be chained.
  EXPECT_EQ(collection.Initialize(), &collection);
  EXPECT_EQ(collection.GetCount(), 0);
}

TEST_F(EntityTest, CollectionIterationSurvivesRemovalsWhileRunning) {
  TEntityCollection collection;
  std::vector<TEntityBasePtr> made;
  for (const char* guid : {"a", "b", "c", "d"}) {
    auto entity = std::make_shared<TEntityBase>();
    entity->SetGUID(guid);
    made.push_back(entity);
    collection.Add(entity);
  }
  std::vector<std::string> seen;
  collection.ObjectEnumerator();
  while (collection.HasNext()) {
    auto entity = collection.NextObject();
    seen.push_back(entity->GetGUID());
    // Both the current entry and its successor vanish here, so the cursor may not depend on
    // either. The walk goes on at c, and b, removed before its turn, is never seen.
    if (entity->GetGUID() == "a") {
      collection.Remove(made[1]);  // the entry that would come next
      collection.Remove(entity);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(collection.GetCount(), 2);
}

/*
 * Checks that a layer keys its entities by upper-cased name, draws the visible ones in key order
 * and compares by zIndex, and that the layer manager allows one instance at a time. Logging
 * entities write into a vector owned by the test, so the order of its entries is the draw order.
 * The manager and its layers are shared state, which is why the fixture resets the framework
 * around each test.
 */
#include "quorm/base.framework.layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test.support.framework.h"

namespace {

// Writes its name into a shared log whenever it is drawn.
class TLoggedEntity : public TEntity {
  QUORM_CLASS(TLoggedEntity, TEntity)
 public:
  std::vector<std::string>* log = nullptr;

  int Render(float x, float y, const TVec2DPtr& alignment) override {
    // The suffix tells whether the caller passed an alignment. The draw-order test expects none,
    // so a layer hands a null one to its entities.
    log->push_back(name + "@" + std::to_string(static_cast<int>(x)) + "," +
                   std::to_string(static_cast<int>(y)) + (alignment ? " aligned" : ""));
    return 0;
  }
};

std::shared_ptr<TLoggedEntity> Logged(const std::string& name, std::vector<std::string>* log) {
  auto entity = std::make_shared<TLoggedEntity>();
  entity->name = name;
  entity->log = log;
  return entity;
}

TLayerPtr LayerAt(int z) {
  auto layer = std::make_shared<TLayer>();
  layer->zIndex = z;
  return layer;
}

}  // namespace

QUORM_REGISTER_CLASS(TLoggedEntity)

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
};

TEST_F(LayerTest, ManagerIsSingleAndFindsLayersWithoutRegardToCase) {
  TLayerManager& manager = TLayerManager::GetInstance();
  EXPECT_EQ(&TLayerManager::GetInstance(), &manager);
  try {
    // The constructor throws, so FAIL is reached only when it does not. Catching by hand, unlike
    // EXPECT_THROW, also allows a check of the message.
    TLayerManager second;
    FAIL() << "a second manager was created";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Multiple TLayerManager not allowed");
  }
  EXPECT_EQ(&TLayerManager::GetInstance(), &manager);  // the failed attempt changed nothing

  auto sky = LayerAt(-2);
  manager.Set("Sky", sky);
  EXPECT_EQ(manager.Get("SKY"), sky);
  EXPECT_EQ(manager.Get("sky"), sky);
  EXPECT_EQ(manager.Get("ground"), nullptr);
  auto other = LayerAt(1);
  // The same key in another spelling replaces the layer, so one entry remains.
  manager.Set("sKy", other);
  EXPECT_EQ(manager.Get("Sky"), other);
  EXPECT_EQ(manager.layers.size(), 1u);
}

TEST_F(LayerTest, FirstManagerCreatedByHandIsTheOneInUse) {
  {
    // Needs the fixture's reset: a manager that already existed would make this construction
    // throw. The object registers itself as the instance and gives up that place when the block
    // ends.
    auto own = std::make_shared<TLayerManager>();
    EXPECT_EQ(&TLayerManager::GetInstance(), own.get());
    EXPECT_THROW(std::make_shared<TLayerManager>(), std::runtime_error);
  }
  // Once that manager is gone, a fresh one takes its place instead of a dangling one.
  TLayerManager& fresh = TLayerManager::GetInstance();
  EXPECT_TRUE(fresh.layers.empty());
}

TEST_F(LayerTest, EntitiesAreKeyedByUpperCasedName) {
  TLayer layer;
  std::vector<std::string> log;
  auto lower = Logged("lamp", &log);
  auto upper = Logged("LAMP", &log);
  layer.AddEntity(lower);
  // Both names become LAMP, so the later entity replaces the earlier one; the null after it is
  // ignored.
  layer.AddEntity(upper);
  layer.AddEntity(nullptr);
  EXPECT_EQ(layer.entities.size(), 1u);
  EXPECT_EQ(layer.GetEntity("Lamp"), upper);
  EXPECT_EQ(layer.GetEntity("desk"), nullptr);
}

TEST_F(LayerTest, RenderDrawsVisibleEntitiesInUpperCasedNameOrder) {
  TLayer layer;
  std::vector<std::string> log;
  // Upper-cased, "_b" sorts after the letters ('C' < '_' < 'a'); by the raw names it would come
  // first.
  for (const char* name : {"c", "_b", "a", "hidden"}) {
    layer.AddEntity(Logged(name, &log));
  }
  // Hiding affects drawing alone: the entity stays in the layer, and the lookup below still finds
  // it.
  layer.GetEntity("hidden")->SetVisible(0);

  layer.Render(3, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a@3,4", "c@3,4", "_b@3,4"}));
  EXPECT_NE(layer.GetEntity("HIDDEN"), nullptr);
}

TEST_F(LayerTest, SortingLayersOrdersThemByZIndex) {
  // A braced list is evaluated left to right, so the first layer with z 3 is older than the last.
  // std::sort is not stable, so those two keep their order only because Compare breaks the tie by
  // creation.
  std::vector<TLayerPtr> layers = {LayerAt(3), LayerAt(-1), LayerAt(0), LayerAt(3)};
  const TLayer* firstThree = layers[0].get();
  std::sort(layers.begin(), layers.end(),
            [](const TLayerPtr& a, const TLayerPtr& b) { return a->Compare(b.get()) < 0; });
  std::vector<int> z;
  z.reserve(layers.size());
  for (const auto& layer : layers) {
    z.push_back(layer->zIndex);
  }
  EXPECT_EQ(z, (std::vector<int>{-1, 0, 3, 3}));
  EXPECT_EQ(layers[2].get(), firstThree);  // equal z: creation order

  // Against anything that is not a layer the default object order applies.
  auto layer = LayerAt(-100);
  // Constructed after the layer, so the layer counts as the smaller one.
  TObject later;
  EXPECT_LT(layer->Compare(&later), 0);
}

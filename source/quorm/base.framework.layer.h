#pragma once
// Layers: named, z-ordered sets of entities that a screen draws behind (negative z index) or in
// front of (z index 0 or more) its own content, and the process-wide registry of layers by
// case-insensitive name. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.framework.entity.h"

class TLayer;
using TLayerPtr = std::shared_ptr<TLayer>;

// Entities by upper-cased name; owns them.
class TLayer : public TObject {
  QUORM_CLASS(TLayer, TObject)

 public:
  std::string name;
  int zIndex = 0;  // negative: background, 0 or more: foreground
  std::map<std::string, TEntityPtr> entities;

  // Stores the entity under its upper-cased name, replacing one of that name. Null is ignored.
  virtual void AddEntity(const TEntityPtr& entity);
  // Case-insensitive; null when absent.
  virtual TEntityPtr GetEntity(const std::string& entityName) const;
  // Renders every visible entity at (x, y), in ascending order of the upper-cased names.
  virtual void Render(float x, float y);

  // Layers order by z index, equal ones (and anything else) by the default object order, so a
  // sorted list of layers runs from the back to the front.
  int Compare(const TObject* other) const override;
};

// The layer registry. Only one may exist: the first one created is the one in use, creating
// another while it lives throws.
class TLayerManager : public TObject {
  QUORM_CLASS(TLayerManager, TObject)

 public:
  std::map<std::string, TLayerPtr> layers;  // by upper-cased name

  // Throws "Multiple TLayerManager not allowed" while another manager exists.
  TLayerManager();
  ~TLayerManager() override;
  TLayerManager(const TLayerManager&) = delete;
  TLayerManager& operator=(const TLayerManager&) = delete;

  // The manager in use, created on first use.
  static TLayerManager& GetInstance();
  // Drops the manager that GetInstance created; the next GetInstance creates a fresh one.
  static void ResetForTests();

  // Stores the layer under the upper-cased name, replacing one of that name.
  virtual void Set(const std::string& layerName, const TLayerPtr& layer);
  // Case-insensitive; null when absent.
  virtual TLayerPtr Get(const std::string& layerName) const;

 protected:
  // The manager in use; cleared when it is destroyed, so it never dangles.
  static TLayerManager* _instance;

 private:
  // Keeps the manager that GetInstance made alive for the rest of the program.
  static std::shared_ptr<TLayerManager> _ownedInstance;
};

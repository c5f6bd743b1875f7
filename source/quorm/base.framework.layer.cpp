/*
 * Keeps entities in layers and layers in one registry, both as maps keyed by the upper-cased name,
 * so stores and lookups meet whatever the caller's spelling. The registry's constructor enters the
 * new manager in a static pointer and its destructor clears it, while a second, owning pointer
 * holds a manager that was created on demand.
 */
#include "quorm/base.framework.layer.h"

#include <stdexcept>

#include "platform/platform.unicode.h"

QUORM_REGISTER_CLASS(TLayer)
QUORM_REGISTER_CLASS(TLayerManager)

TLayerManager* TLayerManager::_instance = nullptr;
std::shared_ptr<TLayerManager> TLayerManager::_ownedInstance;

// --- TLayer ------------------------------------------------------------------------------------

void TLayer::AddEntity(const TEntityPtr& entity) {
  if (!entity) {
    return;
  }
  entities[UpperCase(entity->name)] = entity;
}

TEntityPtr TLayer::GetEntity(const std::string& entityName) const {
  const auto found = entities.find(UpperCase(entityName));
  return found == entities.end() ? nullptr : found->second;
}

void TLayer::Render(float x, float y) {
  for (const auto& [key, entity] : entities) {
    if (entity && entity->IsVisible()) {
      entity->Render(x, y, nullptr);
    }
  }
}

// A layer at z index 5 compared with one at -1 gives 1 and so sorts after it, nearer the front.
int TLayer::Compare(const TObject* other) const {
  if (const auto* layer = dynamic_cast<const TLayer*>(other)) {
    if (layer->zIndex < zIndex) {
      return 1;
    }
    if (layer->zIndex > zIndex) {
      return -1;
    }
  }
  return TObject::Compare(other);
}

// --- TLayerManager -----------------------------------------------------------------------------

TLayerManager::TLayerManager() {
  if (_instance) {
    throw std::runtime_error("Multiple TLayerManager not allowed");
  }
  _instance = this;
}

TLayerManager::~TLayerManager() {
  if (_instance == this) {
    _instance = nullptr;
  }
}

TLayerManager& TLayerManager::GetInstance() {
  if (!_instance) {
    _ownedInstance = std::make_shared<TLayerManager>();
  }
  return *_instance;
}

void TLayerManager::ResetForTests() {
  // Destroying the owned manager clears the pointer already; the next line also covers a manager
  // that somebody else owns or still holds.
  _ownedInstance.reset();
  _instance = nullptr;
}

void TLayerManager::Set(const std::string& layerName, const TLayerPtr& layer) {
  layers[UpperCase(layerName)] = layer;
}

TLayerPtr TLayerManager::Get(const std::string& layerName) const {
  const auto found = layers.find(UpperCase(layerName));
  return found == layers.end() ? nullptr : found->second;
}

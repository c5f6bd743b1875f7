#pragma once
// The registry loader for sprites and sprite packs ("sprite", "spritepack" and, taking the type
// over from the image loader, "image" entries, which therefore become sprites). A pack entry
// names an image file and lists its sprites in a `children` element; scripts derive further
// sprites (recoloured copies, copies into other areas of the pack). It also creates the default
// sprite "defaultsprite" that stands in for every missing sprite. One instance is registered at
// start-up, after the image loader, and lives for the whole run.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.registry.imageloader.h"

class TRegistrySpriteLoader : public TRegistryImageLoader {
  QUORM_CLASS(TRegistrySpriteLoader, TRegistryImageLoader)
 public:
  // Sprites one pack may list; the ones after are skipped with an error line. A pack of the game
  // lists at most 104.
  static constexpr size_t kMaxPackChildren = 4096;

  void Init() override;
  // The image entry's configuration plus the sprite attributes and "childrenData" (at most
  // kMaxPackChildren).
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                          xmlNodePtr node) override;
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                            const std::string& resourceType) override;
  // Needs the default image; until there is one it does nothing and can be asked again.
  void CreateDefaultResource() override;
  // Throws for an unknown command.
  void RunScriptData(const std::shared_ptr<TData>& script, const TObjectPtr& parent) override;
  virtual TSpritePtr LoadSpriteFromConfig(const std::shared_ptr<TData>& config);
  virtual TSpritePackPtr LoadSpritePackFromConfig(const std::shared_ptr<TData>& config);

 protected:
  int _createdDefaults = 0;
};

// Get(name, default, "sprite") when that is a sprite, else null. A missing name gives the
// placeholder "defaultsprite" unless a default is given.
TSpritePtr GetSpriteFromRegistry(std::string_view name, const TObjectPtr& defaultObject = nullptr);
// Get(name, default, "spritepack") when that is a sprite pack, else null.
TSpritePackPtr GetSpritePackFromRegistry(const std::string& name,
                                         const TObjectPtr& defaultObject = nullptr);
// The sprites prefix + "1", prefix + "2", ... up to the first missing one (at most 999). None
// found: the default when it is a sprite, or the sprite a non-empty string default names (the
// placeholder when it names nothing); otherwise empty.
std::vector<TSpritePtr> GetSpriteGroupFromRegistry(const std::string& prefix,
                                                   const TObjectPtr& defaultObject = nullptr);

// Creates and registers the sprite loader; part of the framework's start-up, after the image
// loader.
void InitRegistrySpriteLoader();

#pragma once
// Registry loader for the resource types "bitmapfont" (one font) and "bitmapfonts" (a container
// of "bitmapfont" entries): an entry names a TrueType file, size and style for a font name and may
// make the font one of the font manager's base fonts. Entries are deferred and loaded from the
// queue of unloaded resources. One instance, created by InitRegistryBitmapFontLoader.

#include <memory>
#include <string>

#include "quorm/base.util.registry.loader.h"

class TRegistryBitmapFontLoader : public TRegistryBaseLoader {
  QUORM_CLASS(TRegistryBitmapFontLoader, TRegistryBaseLoader)
 public:
  void Init() override;
  // A container queues its "bitmapfont" children and gives null itself.
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                          xmlNodePtr node) override;
  std::string GetNameFromConfig(const std::shared_ptr<TData>& config) override;
  // The font, registered with the font manager; null when the name or url is missing.
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                            const std::string& resourceType) override;
  // There is no default font resource: the font manager has its own default.
  void CreateDefaultResource() override {}
};

// Creates and registers the loader; part of the framework's start-up, after the sprite loaders.
void InitRegistryBitmapFontLoader();

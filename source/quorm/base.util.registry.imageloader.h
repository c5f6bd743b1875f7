#pragma once
// The registry loader for pictures read from image files ("image" and "pixmap" entries of
// resource definition files). It can colourise a picture while loading it, runs colourising
// scripts that store recoloured copies under further names, and creates the registry's default
// pixmap and image: a visible placeholder for every missing picture. The sprite loader derives
// from it. One instance is registered at start-up and lives for the whole run.

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "platform/platform.gfx.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.util.registry.loader.h"

class TRegistryImageLoader : public TRegistryBaseLoader {
  QUORM_CLASS(TRegistryImageLoader, TRegistryBaseLoader)
 public:
  void Init() override;
  // Null (with a warning) for an entry without url.
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                          xmlNodePtr node) override;
  std::string GetNameFromConfig(const std::shared_ptr<TData>& config) override;
  // The pixmap or (type "image") image, stored in the registry; null on failure.
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                            const std::string& resourceType) override;
  void CreateDefaultResource() override;
  // The sum of the words of the entry's `flags`: MASKEDIMAGE, FILTEREDIMAGE, DYNAMICIMAGE.
  static int GetImageFlags(xmlNodePtr node);
  // One record per script of the entry's `scripts` child whose r, g and b are all 0 or more.
  static std::shared_ptr<TObjectArray> LoadScriptsDataFromXML(xmlNodePtr node);
  // Runs every script of "scriptsData" with the parent; false when there are none.
  virtual bool LoadScriptResults(const std::shared_ptr<TData>& config, const TObjectPtr& parent);
  virtual void RunScriptData(const std::shared_ptr<TData>& script, const TObjectPtr& parent);

 protected:
  int _createdDefaults = 0;
};

// Get(name, default, "image") when that is an image, else null.
TImagePtr GetImageFromRegistry(const std::string& name, const TObjectPtr& defaultObject = nullptr);
// Get(name, default, "pixmap") when that is a pixmap, else null.
TPixmapPtr GetPixmapFromRegistry(const std::string& name,
                                 const TObjectPtr& defaultObject = nullptr);

// Creates and registers the image loader; part of the framework's start-up, after the built-in
// loaders and before the sprite loader.
void InitRegistryImageLoader();

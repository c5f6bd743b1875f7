#pragma once
// Resource definition files and the loaders behind them.
//
// TRegistryLoader reads a definition file (XML; every child of the root element is an entry) and
// hands each entry to the loader registered for the entry's resource type. A loader derives from
// TRegistryBaseLoader: it turns the entry into a configuration (TData) and the configuration into
// the resource, which it stores in the registry. Entries are loaded while the file is read
// (direct) or wait in the queue TRegistryUnloadedResourceCollection until it is worked.
// Built in are the types "file" (include another definition file) and "data" (a named TData).
//
// Loaders are registered by the start-up routine of their layer, in a fixed order; a later
// registration takes over a type name. They live for the whole run.

#include <libxml/tree.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.xmlhelper.h"

class TFileCharge;

class TRegistryLoader;

// Base of every resource loader. Loaders compare by creation number (id).
class TRegistryBaseLoader : public TObject {
  QUORM_CLASS(TRegistryBaseLoader, TObject)
 public:
  std::string name = "Base";
  // The resource types it handles, joined by "|".
  std::string resourceNames = "nothing";
  int registered = 0;
  // Entries of its types are loaded while the file is read, never deferred.
  int directLoading = 0;
  int id = 0;

  // Incremented by every loader construction; the first loader gets 1.
  static int LastID;

  TRegistryBaseLoader();

  // Sets name, resourceNames and directLoading and registers the loader unless it is registered.
  // The loader must be owned by a shared pointer.
  virtual void Init() = 0;
  // The entry's configuration, or null to skip the entry.
  virtual std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                                  xmlNodePtr node) = 0;
  // The name a deferred entry is queued under.
  virtual std::string GetNameFromConfig(const std::shared_ptr<TData>& config) = 0;
  // The loaded resource, or null on failure (the entry is then deferred or counted as failed).
  virtual TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                                    const std::string& resourceType) = 0;
  // Stores the type's default objects in the registry; may be called more than once.
  virtual void CreateDefaultResource() {}
  virtual void Register();

  int Compare(const TObject* other) const override;
  std::string ToString() const override;
};

// Reads definition files. Each LoadFromXML replaces xmlHelper.
class TRegistryLoader : public TObject {
  QUORM_CLASS(TRegistryLoader, TObject)
 public:
  // Put in front of every file name read (plain concatenation).
  std::string baseURI;
  std::shared_ptr<TXmlHelper> xmlHelper;

  // Upper-cased resource type -> loader.
  static std::map<std::string, std::shared_ptr<TRegistryBaseLoader>> resourceLoaders;
  static bool _defaultsCreated;

  // The first construction creates the registry defaults of all registered loaders.
  TRegistryLoader();

  // Stores the loader under each "|"-separated name ("" means its resourceNames).
  static void RegisterResourceLoader(const std::shared_ptr<TRegistryBaseLoader>& loader,
                                     const std::string& names);
  // CreateDefaultResource of the loader under every registered name, in ascending id order.
  static void CreateRegistryDefaults();
  static std::shared_ptr<TRegistryBaseLoader> GetResourceLoader(const std::string& resourceType);

  TRegistryLoader& SetBaseURI(const std::string& uri);
  std::string GetUri(const std::string& file) const;
  // Reads a definition file; false when it cannot be read (or is already being read further up
  // an include chain, or the load has read kMaxFilesPerLoad files, or the file would take the
  // load's bytes past kMaxDefinitionBytesPerLoad, or its entries the file budget). A file already
  // read in this load (the outermost call and everything it includes) is not read again and
  // counts as read. The registry holds the file's charge: a later load reading the same bytes
  // again adds nothing to it.
  // With force set, works the whole queue before returning.
  bool LoadFromXML(const std::string& file, bool forceDirectLoading = false);
  void LoadResourcesFromXML(xmlNodePtr node, const std::string& source, bool directLoading);
  void LoadSingleResourceFromXML(xmlNodePtr node, const std::string& source, bool directLoading,
                                 const std::shared_ptr<TData>& extraConfig = nullptr);
  static void AddLazyLoadedResource(const std::string& name, const std::string& resourceType,
                                    const std::shared_ptr<TData>& config);

  // Deepest chain of files including each other that is read; deeper includes are skipped.
  static constexpr size_t kMaxIncludeDepth = 64;
  // Different files one load reads, the first included; the game's loads read one each.
  static constexpr size_t kMaxFilesPerLoad = 256;
  // Bytes of the definition files one load reads together: as many as one file may have, so that
  // a load costs at most what its largest file may (some 370 MB and seconds for 4 MiB of sprite
  // definitions); a load of many files near that limit held gigabytes. The game's loads have a
  // few kilobytes.
  static constexpr size_t kMaxDefinitionBytesPerLoad = size_t{4} << 20;

 private:
  // Files being read right now, outermost first: an include of one of them would never end.
  static std::vector<std::string> _filesBeingRead;
  // Files read in the current load, and whether a repeated include of them was logged.
  static std::map<std::string, bool> _filesReadInLoad;
  // Bytes of the files read in the current load.
  static size_t _definitionBytesInLoad;
  // The name of the file whose entries are being read, shared by their configurations.
  TObjectPtr _source;

  // Counts the file as read in the load, the first time it comes; LoadFromXML's answer for a file
  // it does not read (it is being read, was read in this load, or one of the load's limits is
  // reached), none when it is read.
  static std::optional<bool> SkipOrCountAsRead(const std::string& path,
                                               const std::string& identity);
  // Reads the file's document into xmlHelper when the load's total and the file budget allow;
  // false (logged) when they do not or it does not parse. The key and charge the registry holds.
  bool ReadWithinBudget(const std::string& path, const std::string& identity, std::string& heldKey,
                        TFileCharge& charge);
  // The entries of xmlHelper's document, with the file marked as being read meanwhile.
  void ReadEntries(const std::string& path, const std::string& identity, bool forceDirectLoading);
  // Works the whole queue of deferred entries; a request to end stops it (TEndRequest).
  static void FinishQueuedResources();
  friend void ResetRegistryLoaders();
};

// One deferred entry.
class TRegistryUnloadedResource : public TObject {
  QUORM_CLASS(TRegistryUnloadedResource, TObject)
 public:
  std::shared_ptr<TData> config;
  // The resource type, lower-cased.
  std::string resourceName;
  std::string name;
  int id = 0;
  int loadAttempts = 0;

  static int LastID;

  TRegistryUnloadedResource();
  std::shared_ptr<TRegistryUnloadedResource> Init(const std::string& name,
                                                  const std::string& resourceType,
                                                  const std::shared_ptr<TData>& config);
  // Loads through the loader of its type; false when there is none or it gives null.
  bool Load();

  int Compare(const TObject* other) const override;
};

// The queue of deferred entries; one for the whole run.
class TRegistryUnloadedResourceCollection : public TObject {
  QUORM_CLASS(TRegistryUnloadedResourceCollection, TObject)
 public:
  int toLoadCount = 0;
  int loadedCount = 0;
  std::vector<std::string> loadedLog;
  // A name for every failed attempt.
  std::vector<std::string> failedLog;
  std::deque<std::shared_ptr<TRegistryUnloadedResource>> unloadedResources;
  std::deque<std::shared_ptr<TRegistryUnloadedResource>> failedResources;
  int failedResourceLoaded = 0;

  static std::shared_ptr<TRegistryUnloadedResourceCollection> GetInstance();

  void Add(const std::shared_ptr<TRegistryUnloadedResource>& resource);
  void AddFailed(const std::shared_ptr<TRegistryUnloadedResource>& resource);
  int GetUnloadedCount() const;
  int GetFailedCount() const;
  std::shared_ptr<TRegistryUnloadedResource> PopFirstUnloadedResource();
  void AddToLoadedLog(const std::string& name);
  // Latched: true once nothing waits and no retried entry has loaded.
  bool FinishedLoading();
  // True when finished; otherwise loads the next entry and gives false.
  bool Update();
  bool LoadNext();

 private:
  int _finishedLoading = 1;
  static std::shared_ptr<TRegistryUnloadedResourceCollection> _instance;
  friend void ResetRegistryLoaders();
};

// Type "file": includes another definition file, read with the including loader's base URI.
class TRegistryFileLoader : public TRegistryBaseLoader {
  QUORM_CLASS(TRegistryFileLoader, TRegistryBaseLoader)
 public:
  void Init() override;
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                          xmlNodePtr node) override;
  std::string GetNameFromConfig(const std::shared_ptr<TData>& config) override;
  // Reads the file and gives the loader itself: an include always counts as loaded.
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                            const std::string& resourceType) override;
};

// Type "data": a named TData block in the registry, merged into an earlier one of that name
// unless "merge" is off.
class TRegistryDataLoader : public TRegistryBaseLoader {
  QUORM_CLASS(TRegistryDataLoader, TRegistryBaseLoader)
 public:
  void Init() override;
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader& registryLoader,
                                          xmlNodePtr node) override;
  std::string GetNameFromConfig(const std::shared_ptr<TData>& config) override;
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config,
                            const std::string& resourceType) override;

 private:
  // One text for every value without one: a block of many empty values pays for one box.
  TObjectPtr _emptyText = BoxString("");
};

// An XML element carried as an object (the element of an entry in the loader's events). It does
// not own the element, which lives as long as its document.
class TXmlNodeObject : public TObject {
  QUORM_CLASS(TXmlNodeObject, TObject)
 public:
  xmlNodePtr node = nullptr;
};

// Creates and registers the built-in loaders, "file" first, then "data". Part of the framework's
// start-up; must run before the first TRegistryLoader is created.
void InitRegistryLoaders();
// Forgets every registered loader, the queue, the defaults flag and the id counters, so a test
// can start from scratch (it then calls InitRegistryLoaders again).
void ResetRegistryLoaders();

#pragma once
// TRegistry: the process-wide store of named resources (images, sprites, fonts, data blocks...)
// and of one default object per resource type, which stands in for a missing name. Names and
// types are upper-cased before use, so both compare without regard to case. Entries live until
// the program ends; only Init removes the named ones (and lets go of the picture files read for
// them and of the definition files' charges).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.filebudget.h"
#include "platform/platform.object.h"
#include "quorm/base.util.data.h"

class TImageFileCache;

class TRegistry : public TObject {
  QUORM_CLASS(TRegistry, TObject)
 public:
  // Changed only through Set and Init, which Get's memory of found names relies on.
  std::map<std::string, TObjectPtr> data;      // upper-cased name -> resource
  std::map<std::string, TObjectPtr> defaults;  // upper-cased type -> default object

  static std::shared_ptr<TRegistry> GetInstance();
  // Drops the single registry, so the next GetInstance starts empty (for tests).
  static void ResetInstance();

  // Removes every named resource, the pictures cached for them and the charges of the definition
  // files read into it; the defaults stay.
  void Init();
  void Set(const std::string& name, TObjectPtr object);
  TObjectPtr GetDefault(const std::string& resourceType) const;
  void SetDefault(const std::string& resourceType, TObjectPtr object);
  // The named resource. When it is missing: a non-empty string default names another resource to
  // take instead; any other default is used as it is; a null result falls back to the type's
  // default object when a type is given.
  TObjectPtr Get(std::string_view name, const TObjectPtr& defaultObject = nullptr,
                 const std::string& resourceType = "") const;

  std::string ToString() const override;

  // The picture files read for the resources, made on first use.
  TImageFileCache& ImageFileCache();

  // The definition files whose entries it holds, each under one key per file and contents: a file
  // read again with the same bytes (included by another load) keeps its one charge; one whose
  // bytes changed has a key of its own.
  static std::string DefinitionFileKey(const std::string& identity, std::string_view bytes);
  bool HoldsDefinitionFile(const std::string& key) const;
  // Keeps the charge for the file's entries until the registry is emptied or freed.
  void HoldDefinitionFile(const std::string& key, TFileCharge charge);

 private:
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };

  static std::shared_ptr<TRegistry> _instance;
  // Names as asked for -> the resource found under them. The map draws hundreds of sprites by
  // name every frame; remembered, a name costs a hash instead of the case folding and the
  // ordered search. Emptied by every change of the names.
  mutable std::unordered_map<std::string, TObjectPtr, TNameHash, std::equal_to<>> _found;
  std::shared_ptr<TImageFileCache> _imageFileCache;
  // A file's entries may be replaced by a later file's or merged with them, so no charge is
  // given back before the registry lets go of all of them.
  std::map<std::string, TFileCharge> _definitionFiles;
};

std::shared_ptr<TRegistry> GetRegistry();
// The registry's picture file cache.
TImageFileCache& GetImageFileCache();
// Get(name, default, "data") when that is a TData, else null.
std::shared_ptr<TData> GetDataFromRegistry(const std::string& name,
                                           const TObjectPtr& defaultObject = nullptr);
// Get(name, default, "string") when that is a string, else "".
std::string GetStringFromRegistry(const std::string& name,
                                  const TObjectPtr& defaultObject = nullptr);

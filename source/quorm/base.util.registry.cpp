/*
 * Stores named resources and per-type defaults under upper-cased keys and answers lookups through
 * a second, faster map keyed by the spelling the caller used. Get fills that map, and Set and Init
 * empty it, so it must never outlive a change of the names. The free functions at the end work on
 * the single shared registry and narrow what Get returns to one type.
 */
#include "quorm/base.util.registry.h"

#include "platform/platform.unicode.h"
#include "quorm/base.util.registry.imagecache.h"

QUORM_REGISTER_CLASS(TRegistry)

std::shared_ptr<TRegistry> TRegistry::_instance;

std::shared_ptr<TRegistry> TRegistry::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TRegistry>();
  }
  return _instance;
}

// Only this reference is dropped; a caller still holding the old registry keeps it alive, apart
// from the new one.
void TRegistry::ResetInstance() {
  _instance.reset();
}

void TRegistry::Init() {
  data.clear();
  // Left filled, this would go on returning the removed resources and keep them alive.
  _found.clear();
  _imageFileCache.reset();
  _definitionFiles.clear();
}

// The standard hash need not be the same in another run, so a key is good only within this
// process.
std::string TRegistry::DefinitionFileKey(const std::string& identity, std::string_view bytes) {
  // The size beside the digest: two different texts of a file would have to agree in both.
  return identity + '\n' + std::to_string(bytes.size()) + ':' +
         std::to_string(std::hash<std::string_view>{}(bytes));
}

bool TRegistry::HoldsDefinitionFile(const std::string& key) const {
  return _definitionFiles.count(key) != 0;
}

void TRegistry::HoldDefinitionFile(const std::string& key, TFileCharge charge) {
  // A file held already keeps its charge, and the one given back goes with the argument.
  _definitionFiles.try_emplace(key, std::move(charge));
}

// The reference stays good only until Init or the end of the registry, unless someone else shares
// the cache.
TImageFileCache& TRegistry::ImageFileCache() {
  if (!_imageFileCache) {
    _imageFileCache = std::make_shared<TImageFileCache>();
  }
  return *_imageFileCache;
}

void TRegistry::Set(const std::string& name, TObjectPtr object) {
  data[UpperCase(name)] = std::move(object);
  // One name can be remembered in several spellings, such as "Hat" and "HAT", so the whole map
  // goes rather than one entry.
  _found.clear();
}

TObjectPtr TRegistry::GetDefault(const std::string& resourceType) const {
  const auto found = defaults.find(UpperCase(resourceType));
  return found == defaults.end() ? nullptr : found->second;
}

void TRegistry::SetDefault(const std::string& resourceType, TObjectPtr object) {
  defaults[UpperCase(resourceType)] = std::move(object);
}

TObjectPtr TRegistry::Get(std::string_view name, const TObjectPtr& defaultObject,
                          const std::string& resourceType) const {
  if (const auto known = _found.find(name); known != _found.end()) {
    return known->second;
  }
  // A name stored with nothing under it counts as missing, so its lookups get the default.
  if (const auto found = data.find(UpperCase(name)); found != data.end() && found->second) {
    // Only real hits are remembered; a default depends on the caller's arguments and must be
    // worked out each time.
    _found.emplace(name, found->second);
    return found->second;
  }
  TObjectPtr result = defaultObject;
  // With the string "cap" as default and the type "sprite", a missing "hat" leads to CAP, and if
  // that is missing or null, to the default of SPRITE.
  if (const std::string* otherName = UnboxString(defaultObject); otherName && !otherName->empty()) {
    const auto other = data.find(UpperCase(*otherName));
    result = other == data.end() ? nullptr : other->second;
  }
  if (!result && !resourceType.empty()) {
    return GetDefault(resourceType);
  }
  return result;
}

std::string TRegistry::ToString() const {
  return "TRegistry: " + std::to_string(data.size()) + " data elements.";
}

std::shared_ptr<TRegistry> GetRegistry() {
  return TRegistry::GetInstance();
}

TImageFileCache& GetImageFileCache() {
  return GetRegistry()->ImageFileCache();
}

std::shared_ptr<TData> GetDataFromRegistry(const std::string& name,
                                           const TObjectPtr& defaultObject) {
  return std::dynamic_pointer_cast<TData>(GetRegistry()->Get(name, defaultObject, "data"));
}

// A non-empty string passed as default is looked up as another name, as in Get; it is not itself
// the text returned.
std::string GetStringFromRegistry(const std::string& name, const TObjectPtr& defaultObject) {
  const std::string* text = UnboxString(GetRegistry()->Get(name, defaultObject, "string"));
  return text ? *text : "";
}

/*
 * Reads XML definition files and turns their entries into registry objects, at once or through a
 * shared queue. LoadFromXML checks a file against the load's limits, parses it and passes each
 * child element to the loader registered for its type; the TData that loader returns is loaded on
 * the spot or queued for later Update calls. An include is itself such an entry and calls
 * LoadFromXML on a new reader, so static lists and totals tie nested files into one load. Loaders
 * must be registered before the first TRegistryLoader is constructed, because that constructor
 * creates their defaults.
 */
#include "quorm/base.util.registry.loader.h"

#include <algorithm>
#include <optional>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"

QUORM_REGISTER_CLASS(TRegistryBaseLoader)
QUORM_REGISTER_CLASS(TRegistryLoader)
QUORM_REGISTER_CLASS(TRegistryUnloadedResource)
QUORM_REGISTER_CLASS(TRegistryUnloadedResourceCollection)
QUORM_REGISTER_CLASS(TRegistryFileLoader)
QUORM_REGISTER_CLASS(TRegistryDataLoader)
QUORM_REGISTER_CLASS(TXmlNodeObject)

int TRegistryBaseLoader::LastID = 0;
// Like the loaders' counter above, this numbers objects from 1 in order of creation, so Compare
// can order them by age.
int TRegistryUnloadedResource::LastID = 0;
// Keys are type names in upper case, and one loader may stand under several. These shared pointers
// keep the registered loaders alive.
std::map<std::string, std::shared_ptr<TRegistryBaseLoader>> TRegistryLoader::resourceLoaders;
bool TRegistryLoader::_defaultsCreated = false;
// Identities of the files now being read, outermost first. An empty list means that no load is
// running, which is how LoadFromXML recognises the start of one; its length is the include depth.
std::vector<std::string> TRegistryLoader::_filesBeingRead;
// Files taken up in this load, by identity. The value becomes true when a file is met again, so
// that the notice about it is logged a single time.
std::map<std::string, bool> TRegistryLoader::_filesReadInLoad;
// Text bytes accepted for parsing in this load. It does not pass kMaxDefinitionBytesPerLoad, which
// the subtraction in ReadWithinBudget relies on.
size_t TRegistryLoader::_definitionBytesInLoad = 0;
std::shared_ptr<TRegistryUnloadedResourceCollection> TRegistryUnloadedResourceCollection::_instance;

namespace {

// Every event of the loaders is triggered at once, on channel 0.
void TriggerLoaderEvent(const std::string& trigger, const std::shared_ptr<TData>& data,
                        const TObjectPtr& sender, const TObjectPtr& receiver) {
  TEventSimple::Create(trigger, data, sender, receiver, 0)->Trigger();
}

std::shared_ptr<TData> NameAndType(const std::string& name, const std::string& resourceName) {
  auto data = std::make_shared<TData>();
  data->AddString("name", name);
  data->AddString("resourceName", resourceName);
  return data;
}

// The keys of every entry's configuration, each made once: a key given as text is made anew for
// every entry, and the smallest entries would hold more in their keys than in their values.
const TLowerStringPtr& ConfigKey(const char* text) {
  // The transparent comparison finds a key without building a std::string for it. Map nodes stay
  // where they are as keys are added, so the returned reference remains valid.
  static std::map<std::string, TLowerStringPtr, std::less<>> keys;
  auto found = keys.find(std::string_view(text));
  if (found == keys.end()) {
    found = keys.emplace(text, TLowerString::Create(text)).first;
  }
  return found->second;
}

// What a definition file's text holds once parsed into entries.
int64_t DefinitionTextCost(size_t textBytes) {
  return static_cast<int64_t>(textBytes) * kDefinitionBytesPerTextByte;
}

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  // "image|pixmap" is cut at 5 and at 12, the end of the text; start then becomes 13 and the loop
  // stops. Empty parts, as in "a||b", are left out, and an empty text gives no names.
  while (start <= names.size()) {
    const auto end = std::min(names.find('|', start), names.size());
    if (end > start) {
      parts.push_back(names.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

// Why a file's bytes were not read: the load's total or the file budget.
void LogPastBudget(const std::string& path, bool pastTotal, size_t fileBytes) {
  if (pastTotal) {
    TLogger::Log("TRegistryLoader.LoadFromXML",
                 "file '" + ShownPath(path) +
                     "' is not read: the definition files of a load have at most " +
                     std::to_string(TRegistryLoader::kMaxDefinitionBytesPerLoad) +
                     " bytes together. Skipped.",
                 LOG_LOAD | LOG_ERR);
    return;
  }
  TLogger::Log("TRegistryLoader.LoadFromXML",
               "file '" + ShownPath(path) + "' is not read: its " + std::to_string(fileBytes) +
                   " bytes of definitions take " + std::to_string(DefinitionTextCost(fileBytes)) +
                   " bytes loaded, and " + FileBudgetState() + ". Skipped.",
               LOG_LOAD | LOG_ERR);
}

}  // namespace

// --- TRegistryBaseLoader ------------------------------------------------------------------------

TRegistryBaseLoader::TRegistryBaseLoader() : id(++LastID) {}

void TRegistryBaseLoader::Register() {
  // The empty list of names makes the loader's own resourceNames count. The map stores a shared
  // pointer to this object, so the loader must already be held by one.
  TRegistryLoader::RegisterResourceLoader(SelfAs<TRegistryBaseLoader>(), "");
  registered = 1;
}

int TRegistryBaseLoader::Compare(const TObject* other) const {
  const auto* loader = dynamic_cast<const TRegistryBaseLoader*>(other);
  if (!loader) {
    return 0;
  }
  return id < loader->id ? -1 : (id > loader->id ? 1 : 0);
}

std::string TRegistryBaseLoader::ToString() const {
  // With the name "Image" this gives "TRegistryIMAGELoader".
  return "TRegistry" + UpperCase(name) + "Loader";
}

// --- TRegistryLoader ----------------------------------------------------------------------------

TRegistryLoader::TRegistryLoader() {
  if (_defaultsCreated) {
    return;
  }
  // Set before the defaults are made, so a loader that constructs a TRegistryLoader while making
  // its default does not start this again.
  _defaultsCreated = true;
  CreateRegistryDefaults();
}

void TRegistryLoader::RegisterResourceLoader(const std::shared_ptr<TRegistryBaseLoader>& loader,
                                             const std::string& names) {
  if (!loader) {
    return;
  }
  for (const auto& name : SplitNames(names.empty() ? loader->resourceNames : names)) {
    // A later loader takes over a name that is already there. GetResourceLoader converts to upper
    // case too, so the case used in a definition file does not matter.
    resourceLoaders[UpperCase(name)] = loader;
  }
}

void TRegistryLoader::CreateRegistryDefaults() {
  // A loader registered under several names is asked once per name; loaders tolerate that.
  std::vector<std::shared_ptr<TRegistryBaseLoader>> loaders;
  loaders.reserve(resourceLoaders.size());
  for (const auto& entry : resourceLoaders) {
    loaders.push_back(entry.second);
  }
  // The map is ordered by type name, but defaults are to be made in the order the loaders were
  // created, so that a later loader can build on an earlier one's default.
  std::stable_sort(loaders.begin(), loaders.end(),
                   [](const auto& a, const auto& b) { return a->id < b->id; });
  for (const auto& loader : loaders) {
    loader->CreateDefaultResource();
  }
}

std::shared_ptr<TRegistryBaseLoader> TRegistryLoader::GetResourceLoader(
    const std::string& resourceType) {
  const auto found = resourceLoaders.find(UpperCase(resourceType));
  return found == resourceLoaders.end() ? nullptr : found->second;
}

TRegistryLoader& TRegistryLoader::SetBaseURI(const std::string& uri) {
  baseURI = uri;
  return *this;
}

std::string TRegistryLoader::GetUri(const std::string& file) const {
  // Joined as they are, without a separator: "res/" and "a.xml" give "res/a.xml", so a base that
  // is a directory has to end in its slash.
  return baseURI + file;
}

// Decides whether a file is to be read. No value means that the caller goes on and reads it;
// otherwise the value is what LoadFromXML returns: true for a file already read in this load,
// false for one that is refused.
std::optional<bool> TRegistryLoader::SkipOrCountAsRead(const std::string& path,
                                                       const std::string& identity) {
  // This must come before the look into _filesReadInLoad: a file being read stands in both lists,
  // and one that includes itself would otherwise be reported as read earlier.
  if (std::find(_filesBeingRead.begin(), _filesBeingRead.end(), identity) !=
      _filesBeingRead.end()) {
    TLogger::Log(
        "TRegistryLoader.LoadFromXML",
        "file '" + ShownPath(path) + "' is already being read (it includes itself). Skipped.",
        LOG_LOAD | LOG_WRN);
    return false;
  }
  // Its entries are in the registry already: reading it again would give the same. Files that
  // include each other many times over would otherwise be read exponentially often.
  if (const auto read = _filesReadInLoad.find(identity); read != _filesReadInLoad.end()) {
    // Said once per file and load: a file named thousands of times must not flood the log.
    if (!read->second) {
      TLogger::Log("TRegistryLoader.LoadFromXML",
                   "file '" + ShownPath(path) + "' was read earlier in this load. Skipped.",
                   LOG_LOAD);
    }
    read->second = true;
    return true;
  }
  // Checked before the file is entered, so the list stops growing at exactly kMaxFilesPerLoad
  // files.
  if (_filesReadInLoad.size() >= kMaxFilesPerLoad) {
    TLogger::Log("TRegistryLoader.LoadFromXML",
                 "file '" + ShownPath(path) + "' is not read: a load reads at most " +
                     std::to_string(kMaxFilesPerLoad) + " definition files. Skipped.",
                 LOG_LOAD | LOG_ERR);
    return false;
  }
  _filesReadInLoad.emplace(identity, false);

  // Each level of includes takes stack; a long chain (thousands of files) would overflow it.
  if (_filesBeingRead.size() >= kMaxIncludeDepth) {
    TLogger::Log("TRegistryLoader.LoadFromXML",
                 "file '" + ShownPath(path) + "' is included more than " +
                     std::to_string(kMaxIncludeDepth) + " levels deep. Skipped.",
                 LOG_LOAD | LOG_WRN);
    return false;
  }
  return std::nullopt;
}

bool TRegistryLoader::ReadWithinBudget(const std::string& path, const std::string& identity,
                                       std::string& heldKey, TFileCharge& charge) {
  xmlHelper = std::make_shared<TXmlHelper>();
  bool pastTotal = false;
  bool pastBudget = false;
  size_t fileBytes = 0;
  // Both totals decide on the bytes read, before the text is parsed: parsing and the entries
  // made of it cost many times the text. The load's own total bounds one load's parsing; the
  // file budget pays for what the entries hold in the registry, once per file and contents
  // however many loads include it (each load making the same entries again in their place).
  (void)xmlHelper->LoadCountedDocument(path, [&](std::string_view bytes) {
    fileBytes = bytes.size();
    // Compared with what is left instead of adding the two sizes, so a huge file cannot make a sum
    // overflow. If the limit were 100 and 70 bytes were counted, a file of 31 bytes would be
    // refused and one of 30 accepted.
    pastTotal = fileBytes > kMaxDefinitionBytesPerLoad - _definitionBytesInLoad;
    if (pastTotal) {
      return false;
    }
    // The key depends on the contents as well as the file, so a changed file is charged anew. For
    // a key the registry already holds, Settle is not called and the charge stays as it was made.
    heldKey = TRegistry::DefinitionFileKey(identity, bytes);
    pastBudget = !GetRegistry()->HoldsDefinitionFile(heldKey) &&
                 !charge.Settle(DefinitionTextCost(fileBytes));
    if (!pastBudget) {
      // Counted even if the text then turns out not to be valid XML, since parsing it is work as
      // well.
      _definitionBytesInLoad += fileBytes;
    }
    return !pastBudget;
  });
  // A refusal also leaves no document, so it has to be told apart first; otherwise it would be
  // logged as a file not found or invalid.
  if (pastTotal || pastBudget) {
    LogPastBudget(path, pastTotal, fileBytes);
    return false;
  }
  if (!xmlHelper->xmlDoc) {
    TLogger::Log("TRegistryLoader.LoadFromXML",
                 "file '" + ShownPath(path) + "' not found or invalid.", LOG_LOAD);
    return false;
  }
  return true;
}

void TRegistryLoader::ReadEntries(const std::string& path, const std::string& identity,
                                  bool forceDirectLoading) {
  // Kept here so the document outlives the entries even if a loader reuses this reader.
  const auto helper = xmlHelper;
  // The destructor takes the file off the list even when a TEndRequest is thrown from within an
  // entry. A name left behind would make the next load look like an include.
  struct TReading {
    explicit TReading(const std::string& file) { _filesBeingRead.push_back(file); }
    ~TReading() { _filesBeingRead.pop_back(); }
  } reading(identity);
  LoadResourcesFromXML(helper->GetRootNode(), path, forceDirectLoading);
}

void TRegistryLoader::FinishQueuedResources() {
  // The queue is shared by the whole program, so this also loads what earlier loads have left in
  // it. Failed resources alone do not keep it unfinished, so a broken entry cannot hold the loop
  // for ever.
  const auto queue = TRegistryUnloadedResourceCollection::GetInstance();
  while (!queue->FinishedLoading()) {
    if (EndRequested()) {
      throw TEndRequest{};
    }
    queue->Update();
  }
}

bool TRegistryLoader::LoadFromXML(const std::string& file, bool forceDirectLoading) {
  const std::string path = GetUri(file);
  const std::string identity = FileIdentity(path);
  // A file read from outside any other starts a load; the includes below it belong to it.
  const bool outermost = _filesBeingRead.empty();
  // Cleared at the start as well as at the end, because a load that returns early or is ended by
  // an exception does not reach the clearing below.
  if (outermost) {
    _filesReadInLoad.clear();
    _definitionBytesInLoad = 0;
  }
  if (const std::optional<bool> answer = SkipOrCountAsRead(path, identity)) {
    return *answer;
  }
  StopHereForTest(path);
  std::string heldKey;
  TFileCharge charge;
  if (!ReadWithinBudget(path, identity, heldKey, charge)) {
    return false;
  }
  // Held from the first entry: the entries it pays for may outlive a load that ends early.
  GetRegistry()->HoldDefinitionFile(heldKey, std::move(charge));
  ReadEntries(path, identity, forceDirectLoading);
  // Entries of included files are queued even when this load is forced, because the file loader
  // passes false for them. They are loaded here, before the cache lets go of its decoded pixmaps.
  if (forceDirectLoading) {
    FinishQueuedResources();
  }
  if (outermost) {
    _filesReadInLoad.clear();
    GetImageFileCache().EndLoad();
  }

  // Only a file whose entries were gone through gets this far; one that was skipped or refused has
  // returned above without the event.
  auto data = std::make_shared<TData>();
  data->AddString("uri", path);
  TriggerLoaderEvent("RegistryLoader.onLoadXmlFromFinished", data, nullptr, nullptr);
  return true;
}

void TRegistryLoader::LoadResourcesFromXML(xmlNodePtr node, const std::string& source,
                                           bool directLoading) {
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(node)) {
    LoadSingleResourceFromXML(child, source, directLoading);
  }
}

void TRegistryLoader::LoadSingleResourceFromXML(xmlNodePtr node, const std::string& source,
                                                bool directLoading,
                                                const std::shared_ptr<TData>& extraConfig) {
  if (!node) {
    return;
  }
  // A load of thousands of definitions takes seconds: a request to end must not wait for it.
  if (EndRequested()) {
    throw TEndRequest{};
  }
  // The type attribute goes before the element's name, so <logo type="image"> and <image> reach
  // the same loader.
  std::string type = TXmlHelper::FindValue(node, "type");
  if (type.empty()) {
    type = TXmlHelper::GetNodeName(node);
  }
  const std::string upperType = UpperCase(type);

  if (upperType == "RESOURCES") {
    // A group only passes its children on. Its directload value holds for everything below it
    // until an inner group sets another; without one the value from outside is handed down.
    LoadResourcesFromXML(node, source,
                         TXmlHelper::FindValueBool(node, "directload", directLoading));
  } else if (const auto loader = GetResourceLoader(type)) {
    // Without a configuration the entry is dropped, as is one of an unknown type, but the event at
    // the end is triggered for both.
    if (const auto config = loader->GetConfigFromXML(*this, node)) {
      // One text for all entries of a file: a long file name would cost every small entry again.
      if (const std::string* held = UnboxString(_source); !held || *held != source) {
        _source = BoxString(source);
      }
      config->Add(ConfigKey("_xmlSource"), _source);
      // Appended after the loader's own values and before loading, so that the loader sees the
      // caller's additions.
      if (extraConfig) {
        config->Append(extraConfig.get());
      }
      TObjectPtr loaded;
      if (loader->directLoading || directLoading) {
        loaded = loader->LoadFromConfig(config, type);
      }
      // Null here means either that the entry is not to be loaded directly or that its direct load
      // failed. Both are queued, so a failed one gets another attempt once the entries after it
      // have been read.
      if (!loaded) {
        std::string name = config->GetString("name", "");
        if (name.empty()) {
          name = loader->GetNameFromConfig(config);
        }
        AddLazyLoadedResource(name, type, config);
      }
    }
  }

  auto data = std::make_shared<TData>();
  data->AddString("resourceName", type);
  auto element = std::make_shared<TXmlNodeObject>();
  element->node = node;
  data->Add("xmlNode", element);
  // A loader that no shared pointer holds (the game keeps its own on the stack) is still named
  // as the sender, through a pointer that owns nothing: the event is dispatched at once, while
  // the loader is certainly alive.
  TObjectPtr self = weak_from_this().lock();
  if (!self) {
    self = TObjectPtr(TObjectPtr(), this);
  }
  TriggerLoaderEvent("RegistryLoader.onLoadResourceFromXML", data, self, BoxString(upperType));
}

void TRegistryLoader::AddLazyLoadedResource(const std::string& name,
                                            const std::string& resourceType,
                                            const std::shared_ptr<TData>& config) {
  TRegistryUnloadedResourceCollection::GetInstance()->Add(
      std::make_shared<TRegistryUnloadedResource>()->Init(name, resourceType, config));
}

// --- TRegistryUnloadedResource ------------------------------------------------------------------

TRegistryUnloadedResource::TRegistryUnloadedResource() : id(++LastID) {}

std::shared_ptr<TRegistryUnloadedResource> TRegistryUnloadedResource::Init(
    const std::string& resourceNameValue, const std::string& resourceType,
    const std::shared_ptr<TData>& configValue) {
  name = resourceNameValue;
  // The queue passes the type on in lower case, while a direct load passes it as the file spells
  // it, so a loader has to compare it regardless of case.
  resourceName = LowerCase(resourceType);
  config = configValue;
  return SelfAs<TRegistryUnloadedResource>();
}

bool TRegistryUnloadedResource::Load() {
  // Announced on every attempt, before it is known whether a loader exists; the event below
  // follows only a success. A resource that is tried again therefore begins more than once.
  TriggerLoaderEvent("RegistryLoader.onBeginLoadResource", NameAndType(name, resourceName), nullptr,
                     nullptr);
  const auto loader = TRegistryLoader::GetResourceLoader(resourceName);
  if (!loader || !loader->LoadFromConfig(config, resourceName)) {
    return false;
  }
  TriggerLoaderEvent("RegistryLoader.onLoadResource", NameAndType(name, resourceName), nullptr,
                     nullptr);
  return true;
}

int TRegistryUnloadedResource::Compare(const TObject* other) const {
  const auto* resource = dynamic_cast<const TRegistryUnloadedResource*>(other);
  if (!resource) {
    return TObject::Compare(other);
  }
  return id < resource->id ? -1 : (id > resource->id ? 1 : 0);
}

// --- TRegistryUnloadedResourceCollection --------------------------------------------------------

std::shared_ptr<TRegistryUnloadedResourceCollection>
TRegistryUnloadedResourceCollection::GetInstance() {
  // Made on first use, and again after ResetRegistryLoaders. Pointers taken before a reset still
  // refer to the old queue.
  if (!_instance) {
    _instance = std::make_shared<TRegistryUnloadedResourceCollection>();
  }
  return _instance;
}

void TRegistryUnloadedResourceCollection::Add(
    const std::shared_ptr<TRegistryUnloadedResource>& resource) {
  unloadedResources.push_back(resource);
  // Counts resources as they are added. Those put back for another attempt do not pass through
  // here and are not counted twice.
  ++toLoadCount;
  // FinishedLoading remembers a true answer, so new work has to take it back or Update would not
  // touch the queue again.
  _finishedLoading = 0;
}

void TRegistryUnloadedResourceCollection::AddFailed(
    const std::shared_ptr<TRegistryUnloadedResource>& resource) {
  failedResources.push_back(resource);
  // One name for each failed attempt, so a resource that fails twice appears twice, while
  // failedResources holds what is still waiting.
  failedLog.push_back(resource->name);
}

int TRegistryUnloadedResourceCollection::GetUnloadedCount() const {
  return static_cast<int>(unloadedResources.size());
}

int TRegistryUnloadedResourceCollection::GetFailedCount() const {
  return static_cast<int>(failedResources.size());
}

std::shared_ptr<TRegistryUnloadedResource>
TRegistryUnloadedResourceCollection::PopFirstUnloadedResource() {
  if (unloadedResources.empty()) {
    return nullptr;
  }
  // Taken from the front while Add appends at the back: resources load in the order of their
  // definitions, so an entry can rely on those before it.
  auto first = unloadedResources.front();
  unloadedResources.pop_front();
  return first;
}

void TRegistryUnloadedResourceCollection::AddToLoadedLog(const std::string& name) {
  loadedLog.push_back(name);
  ++loadedCount;
}

bool TRegistryUnloadedResourceCollection::FinishedLoading() {
  if (_finishedLoading) {
    return true;
  }
  // failedResourceLoaded keeps the queue open after a retried resource has succeeded, as others
  // that failed may have been waiting for it. Each further round needs such a success, so the
  // rounds come to an end.
  _finishedLoading = unloadedResources.empty() && !failedResourceLoaded;
  return _finishedLoading != 0;
}

bool TRegistryUnloadedResourceCollection::Update() {
  if (FinishedLoading()) {
    return true;
  }
  LoadNext();
  return false;
}

bool TRegistryUnloadedResourceCollection::LoadNext() {
  // With the queue empty, the failed resources become the queue for another round. The flag is
  // cleared first and is set again only if one of them now loads.
  if (unloadedResources.empty()) {
    if (failedResources.empty()) {
      failedResourceLoaded = 0;
      return true;
    }
    unloadedResources.swap(failedResources);
    failedResources.clear();
    failedResourceLoaded = 0;
  }
  // Off the queue before it is loaded, since its loader may itself add resources while it works;
  // those go behind the ones already waiting.
  const auto resource = PopFirstUnloadedResource();
  if (!resource) {
    return true;
  }
  if (resource->Load()) {
    AddToLoadedLog(resource->name);
    if (resource->loadAttempts > 0) {
      failedResourceLoaded = 1;
    }
    return true;
  }
  ++resource->loadAttempts;
  AddFailed(resource);
  return false;
}

// --- file loader --------------------------------------------------------------------------------

void TRegistryFileLoader::Init() {
  name = "File";
  resourceNames = "file";
  // Includes are followed while the outer file is being read, so their entries take their place
  // among those around them and the include counts towards depth and file limits.
  directLoading = 1;
  if (!registered) {
    Register();
  }
}

std::shared_ptr<TData> TRegistryFileLoader::GetConfigFromXML(TRegistryLoader& registryLoader,
                                                             xmlNodePtr node) {
  const std::string url = TXmlHelper::FindValue(node, "url");
  if (url.empty()) {
    return nullptr;
  }
  auto config = std::make_shared<TData>();
  config->AddString(ConfigKey("url"), url);
  // The base goes along because a new reader handles the include. An included file's paths
  // therefore start from the same base as the outer file's, not from its own directory.
  config->AddString(ConfigKey("baseURI"), registryLoader.baseURI);
  return config;
}

std::string TRegistryFileLoader::GetNameFromConfig(const std::shared_ptr<TData>& config) {
  const std::string base = config->GetString("baseURI", "");
  const std::string url = config->GetString("url", "");
  return base.empty() ? url : base + "/" + url;
}

TObjectPtr TRegistryFileLoader::LoadFromConfig(const std::shared_ptr<TData>& config,
                                               const std::string&) {
  auto reader = std::make_shared<TRegistryLoader>();
  reader->SetBaseURI(config->GetString("baseURI", ""));
  // A file that cannot be read is logged by the reader; the include still counts as done.
  (void)reader->LoadFromXML(config->GetString("url", ""), false);
  // Any object that is not null will do: null would make the calling reader queue the include and
  // try it again.
  return shared_from_this();
}

// --- data loader --------------------------------------------------------------------------------

void TRegistryDataLoader::Init() {
  name = "Data";
  resourceNames = "data";
  directLoading = 0;
  if (!registered) {
    Register();
  }
}

std::shared_ptr<TData> TRegistryDataLoader::GetConfigFromXML(TRegistryLoader&, xmlNodePtr node) {
  const std::string elementName = TXmlHelper::GetNodeName(node);
  // <settings type="data"> is named "settings" after its element. A plain <data> without a name
  // would be called "data", which says nothing about the block, so that name is refused in any
  // case.
  const std::string blockName = TXmlHelper::FindValue(node, "name", elementName);
  if (blockName.empty() || UpperCase(blockName) == "DATA") {
    TLogger::Log("TRegistryDataLoader.LoadFromXML",
                 "Node \"<" + elementName + ">\" contained no or invalid name field. Skipped.",
                 LOG_WRN);
    return nullptr;
  }
  auto values = std::make_shared<TData>();
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(node)) {
    const std::string key = TXmlHelper::FindValue(child, "name", TXmlHelper::GetNodeName(child));
    if (key.empty()) {
      continue;
    }
    // A value attribute goes before the element's text, so <speed value="3"/> and <speed>3</speed>
    // both give "3".
    std::string text = TXmlHelper::FindValue(child, "value", TXmlHelper::GetNodeContent(child));
    values->Add(key, text.empty() ? _emptyText : BoxString(std::move(text)));
  }
  auto config = std::make_shared<TData>();
  config->AddString(ConfigKey("name"), blockName);
  config->AddNumber(ConfigKey("merge"), TXmlHelper::FindValueBool(node, "merge", true) ? 1 : 0);
  config->Add(ConfigKey("values"), values);
  return config;
}

std::string TRegistryDataLoader::GetNameFromConfig(const std::shared_ptr<TData>& config) {
  return config->GetString("name", "unknown data block");
}

TObjectPtr TRegistryDataLoader::LoadFromConfig(const std::shared_ptr<TData>& config,
                                               const std::string&) {
  const std::string blockName = config->GetString("name", "");
  std::shared_ptr<TData> block;
  // Taken straight from the named resources: a type default must never be merged into. Another
  // kind of object under the name is replaced by a new block.
  if (config->GetInt("merge", 1) != 0) {
    block = std::dynamic_pointer_cast<TData>(GetRegistry()->Get(blockName));
  }
  if (!block) {
    block = std::make_shared<TData>();
  }
  // When merging, the values go into the object already registered, so whoever holds that block
  // sees them. With merge off, a new block takes its place and earlier holders keep the old one.
  block->Append(config->GetData("values").get());
  GetRegistry()->Set(blockName, block);
  return block;
}

// --- start-up -----------------------------------------------------------------------------------

void InitRegistryLoaders() {
  // These pointers are temporary; Register leaves the lasting ones in the map of resource loaders.
  std::make_shared<TRegistryFileLoader>()->Init();
  std::make_shared<TRegistryDataLoader>()->Init();
}

void ResetRegistryLoaders() {
  // Puts the static state back to that of a fresh start; loaders must be registered again before
  // the next TRegistryLoader is constructed. It must not run while a file is being read, because
  // ReadEntries takes its entry off _filesBeingRead when it ends and would find the list empty.
  TRegistryLoader::resourceLoaders.clear();
  TRegistryLoader::_defaultsCreated = false;
  TRegistryLoader::_filesBeingRead.clear();
  TRegistryLoader::_filesReadInLoad.clear();
  TRegistryLoader::_definitionBytesInLoad = 0;
  TRegistryUnloadedResourceCollection::_instance.reset();
  TRegistryBaseLoader::LastID = 0;
  TRegistryUnloadedResource::LastID = 0;
}

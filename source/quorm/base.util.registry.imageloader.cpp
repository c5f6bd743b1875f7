/*
 * Turns "image" and "pixmap" entries into registry objects in two steps: GetConfigFromXML copies
 * what an entry says into a TData, and LoadFromConfig makes the picture from that TData alone, at
 * once or later from the queue. The pixels come from the registry's shared image cache, so
 * recolouring works on copies, which are counted against the cache's budget before they are made.
 * An image is stored first and then handed to the entry's scripts, which may store recoloured
 * copies of it under further names.
 */
#include "quorm/base.util.registry.imageloader.h"

#include <algorithm>
#include <utility>

#include "platform/platform.build.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"
#include "quorm/base.util.xmlhelper.h"

QUORM_REGISTER_CLASS(TRegistryImageLoader)

namespace {

std::string Trim(const std::string& text) {
  // Inner blanks are kept: for " a b " first is 1 and last is 3, so three characters, "a b",
  // remain. Text of blanks alone has no first character to keep and gives an empty string.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The colour of a configuration's "r", "g" and "b" when all three are there and 0 or more.
TColorPtr ConfiguredColor(const TData& config) {
  if (!config.Has("r") || !config.Has("g") || !config.Has("b")) {
    return nullptr;
  }
  const int r = config.GetInt("r", -1);
  const int g = config.GetInt("g", -1);
  const int b = config.GetInt("b", -1);
  if (r < 0 || g < 0 || b < 0) {
    return nullptr;
  }
  return TColor::Create(r, g, b, 1.0f);
}

}  // namespace

void TRegistryImageLoader::Init() {
  // Both names must be set before Register, which reads resourceNames and enters this one loader
  // under IMAGE and under PIXMAP.
  name = "Image";
  resourceNames = "image|pixmap";
  if (!registered) {
    Register();
  }
}

std::shared_ptr<TData> TRegistryImageLoader::GetConfigFromXML(TRegistryLoader& registryLoader,
                                                              xmlNodePtr node) {
  const std::string elementName = TXmlHelper::GetNodeName(node);
  const std::string url = TXmlHelper::FindValue(node, "url");
  if (url.empty()) {
    TLogger::Log("TRegistryImageLoader.LoadFromXML",
                 "Node \"<" + elementName + ">\" contained no or empty url field. Skipped.",
                 LOG_WRN);
    return nullptr;
  }
  const std::string fullUrl = registryLoader.GetUri(url);
  // An element such as <logo type="image"> is named after itself, "logo". A plain <image> without
  // a name would give every such entry the same name, so the full path of its file is used
  // instead.
  std::string resourceName = TXmlHelper::FindValue(node, "name", elementName);
  if (resourceName.empty() || UpperCase(resourceName) == "IMAGE") {
    resourceName = fullUrl;
  }
  // LoadFromConfig gets no XML node, and a queued entry may be loaded after its document is gone,
  // so everything the load needs is copied into the configuration here.
  auto config = std::make_shared<TData>();
  config->AddString("url", fullUrl);
  config->AddString("name", resourceName);
  config->AddNumber("flags", GetImageFlags(node));
  TXmlHelper::LoadValuesToData(
      node, config,
      {"img", "frames|f", "frameW|cellwidth|cw", "frameH|cellheight|ch", "r", "g", "b"});
  const auto scripts = LoadScriptsDataFromXML(node);
  if (!scripts->items.empty()) {
    config->Add("scriptsData", scripts);
  }
  return config;
}

std::string TRegistryImageLoader::GetNameFromConfig(const std::shared_ptr<TData>& config) {
  return config ? config->GetString("name", "unknown image") : "unknown image";
}

int TRegistryImageLoader::GetImageFlags(xmlNodePtr node) {
  const std::string text = TXmlHelper::FindValue(node, "flags");
  int flags = 0;
  std::string::size_type start = 0;
  // For "maskedImage, dynamicimage" the first word ends at 11 and the second at 25, the end of the
  // text; start then becomes 26 and the loop stops. Case and surrounding blanks do not matter, and
  // unknown words add nothing.
  while (start <= text.size()) {
    const auto end = std::min(text.find(',', start), text.size());
    const std::string word = UpperCase(Trim(text.substr(start, end - start)));
    if (word == "MASKEDIMAGE") {
      flags += MASKEDIMAGE;
    } else if (word == "FILTEREDIMAGE") {
      flags += FILTEREDIMAGE;
    } else if (word == "DYNAMICIMAGE") {
      flags += DYNAMICIMAGE;
    }
    start = end + 1;
  }
  return flags;
}

std::shared_ptr<TObjectArray> TRegistryImageLoader::LoadScriptsDataFromXML(xmlNodePtr node) {
  // Never null, even without a scripts child: the caller looks into items without a check.
  auto scripts = std::make_shared<TObjectArray>();
  const xmlNodePtr list = TXmlHelper::FindChild(node, "scripts");
  if (!list) {
    return scripts;
  }
  for (xmlNodePtr element : TXmlHelper::GetNodeChildElements(list)) {
    auto script = std::make_shared<TData>();
    TXmlHelper::LoadValuesToData(element, script,
                                 {"do", "src", "dest", "r", "g", "b", "x", "y", "w", "h", "frames",
                                  "offsetTop", "offsetLeft", "offsetBottom", "offsetRight"});
    if (ConfiguredColor(*script)) {
      scripts->items.push_back(script);
    }
  }
  return scripts;
}

TObjectPtr TRegistryImageLoader::LoadFromConfig(const std::shared_ptr<TData>& config,
                                                const std::string& resourceType) {
  if (!config) {
    return nullptr;
  }
  const std::string url = config->GetString("url", "");
  auto& files = GetImageFileCache();
  // Shared with every entry naming the file: only copies are changed.
  TPixmapPtr pixmap = files.Pixmap(url);
  if (!pixmap) {
    TLogger::Log("TRegistryImageLoader.LoadFromConfig()",
                 "File \"" + ShownPath(url) + "\" is missing or corrupt.", LOG_ERR);
    return nullptr;
  }
  const auto color = ConfiguredColor(*config);
  const bool asImage = LowerCase(resourceType) == "image";
  if (color) {
    // The copy pays for its own pixels, and an image of it for its texture, as a file's would.
    if (!files.CountCopy(int64_t{pixmap->Width()} * pixmap->Height(),
                         "The coloured copy of \"" + url + "\"", asImage)) {
      return nullptr;
    }
    pixmap = ColorizePixmapCopy(pixmap, *color, 0);
    if (!pixmap) {
      return nullptr;
    }
  }
  const std::string resourceName = GetNameFromConfig(config);
  if (asImage) {
    const int flags = config->GetInt("flags", 0);
    // A coloured picture needs an image of its own pixels. A plain one is taken from the cache, so
    // entries with the same file, flags and mask colour share one image.
    const TImagePtr image = color ? LoadImage(pixmap, flags) : files.Image(url, flags);
    if (!image) {
      TLogger::Log("TRegistryImageLoader.LoadFromConfig()",
                   "File \"" + ShownPath(url) + "\" could not be loaded as image.", LOG_ERR);
      return nullptr;
    }
    // The parent is stored before its scripts run. Scripts belong to images alone: an entry loaded
    // as a pixmap keeps its script data unused.
    GetRegistry()->Set(resourceName, image);
    LoadScriptResults(config, image);
    return image;
  }
  GetRegistry()->Set(resourceName, pixmap);
  return pixmap;
}

// The placeholder: a white cross on red corners inside a transparent frame whose black marks
// (pixels 12 to 18 of each edge) make it usable as a nine-patch sprite too.
void TRegistryImageLoader::CreateDefaultResource() {
  // This loader is registered under two type names and so is asked twice; the second call must not
  // replace the defaults.
  if (_createdDefaults) {
    return;
  }
  // What stands in for every picture the budget refuses is made past it too.
  const TFileBudgetFallback fallback;
  auto pixmap = TPixmap::Create(32, 32, PF_RGBA8888);
  pixmap->ClearPixels(0);
  for (int i = 12; i <= 18; ++i) {
    pixmap->WritePixel(i, 0, 0xFF000000u);
    pixmap->WritePixel(i, 31, 0xFF000000u);
    pixmap->WritePixel(0, i, 0xFF000000u);
    pixmap->WritePixel(31, i, 0xFF000000u);
  }
  for (int y = 1; y <= 30; ++y) {
    for (int x = 1; x <= 30; ++x) {
      // The 30 inner pixels fall into thirds: 1 to 10 give 0, 11 to 20 give 1 and 21 to 30 give 2.
      // A pixel is red when neither coordinate lies in the middle third, which leaves the white
      // cross between four 10 by 10 squares.
      const bool corner = (x - 1) / 10 != 1 && (y - 1) / 10 != 1;
      pixmap->WritePixel(x, y, corner ? 0xFFFF0000u : 0xFFFFFFFFu);
    }
  }
  const TImagePtr image = LoadImage(pixmap, FILTEREDIMAGE | DYNAMICIMAGE);
  GetRegistry()->SetDefault("pixmap", pixmap);
  GetRegistry()->SetDefault("image", image);
  _createdDefaults = 1;
}

bool TRegistryImageLoader::LoadScriptResults(const std::shared_ptr<TData>& config,
                                             const TObjectPtr& parent) {
  const auto scripts =
      config ? std::dynamic_pointer_cast<TObjectArray>(config->Get("scriptsData")) : nullptr;
  if (!scripts || scripts->items.empty()) {
    return false;
  }
  for (const auto& item : scripts->items) {
    if (const auto script = std::dynamic_pointer_cast<TData>(item)) {
      RunScriptData(script, parent);
    }
  }
  // True says that there were scripts, not that they made anything: RunScriptData may pass over a
  // script without a word.
  return true;
}

void TRegistryImageLoader::RunScriptData(const std::shared_ptr<TData>& script,
                                         const TObjectPtr& parent) {
  if (!script || UpperCase(script->GetString("do", "")) != "COLORIZECOPY") {
    return;
  }
  const std::string dest = LowerCase(script->GetString("dest", ""));
  const auto image = std::dynamic_pointer_cast<TImage>(parent);
  if (dest.empty() || !image) {
    return;
  }
  auto& files = GetImageFileCache();
  const std::string what = "The COLORIZECOPY script's copy \"" + dest + "\"";
  // Counted before the copy is made, and widened to 64 bits before multiplying. The copy is an
  // image, so its texture is asked for as well.
  if (!files.CountCopy(int64_t{image->width} * image->height, what, true)) {
    return;
  }
  const auto color =
      TColor::Create(script->GetInt("r", 0), script->GetInt("g", 0), script->GetInt("b", 0), 1.0f);
  // The parent may be shared through the cache with other entries, so it is left as it is and the
  // recoloured copy gets its own name, in lower case.
  const TImagePtr copy = ColorizeImageCopy(image, *color, -1, -1, 0, 0, -1, 0);
  GetRegistry()->Set(dest, copy);
}

TImagePtr GetImageFromRegistry(const std::string& name, const TObjectPtr& defaultObject) {
  return std::dynamic_pointer_cast<TImage>(GetRegistry()->Get(name, defaultObject, "image"));
}

TPixmapPtr GetPixmapFromRegistry(const std::string& name, const TObjectPtr& defaultObject) {
  return std::dynamic_pointer_cast<TPixmap>(GetRegistry()->Get(name, defaultObject, "pixmap"));
}

void InitRegistryImageLoader() {
  // The temporary pointer is not the last one: Register puts another into the map of resource
  // loaders, which keeps the loader alive.
  std::make_shared<TRegistryImageLoader>()->Init();
}

/*
 * Turns font entries of a definition file into fonts in two stages. GetConfigFromXML reads an
 * entry into a data block, and a container's entries are queued as unloaded resources;
 * LoadFromConfig later makes the font from such a block, adds it to the font manager and stores it
 * in the registry. The block is all that passes between the stages, so whatever loading needs must
 * be put into it while the XML is read.
 */
#include "quorm/base.util.registry.bitmapfontloader.h"

#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.xmlhelper.h"

QUORM_REGISTER_CLASS(TRegistryBitmapFontLoader)

namespace {

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

void TRegistryBitmapFontLoader::Init() {
  name = "BitmapFont";
  resourceNames = "bitmapfont|bitmapfonts";
  if (!registered) {
    Register();
  }
}

std::shared_ptr<TData> TRegistryBitmapFontLoader::GetConfigFromXML(TRegistryLoader& registryLoader,
                                                                   xmlNodePtr node) {
  const std::string elementName = TXmlHelper::GetNodeName(node);
  // The element name is only the fallback: a "name" value on the node decides first whether it is
  // a container.
  if (LowerCase(TXmlHelper::FindValue(node, "name", elementName)) == "bitmapfonts") {
    for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(node)) {
      if (LowerCase(TXmlHelper::GetNodeName(child)) != "bitmapfont") {
        continue;
      }
      // A child that itself counts as a container has queued its own entries and gives null, so
      // there is nothing to add for it.
      if (const auto childConfig = GetConfigFromXML(registryLoader, child)) {
        TRegistryUnloadedResourceCollection::GetInstance()->Add(
            std::make_shared<TRegistryUnloadedResource>()->Init(GetNameFromConfig(childConfig),
                                                                "bitmapfont", childConfig));
      }
    }
    return nullptr;
  }
  auto config = TXmlHelper::LoadValuesToData(
      node, std::make_shared<TData>(),
      {"name", "url", "size", "default", "flags", "lineHeightModifier", "spaceWidthModifier"});
  // The url is resolved here because LoadFromConfig gets no registry loader to resolve it with.
  config->AddString("url", registryLoader.GetUri(config->GetString("url", "")));
  return config;
}

std::string TRegistryBitmapFontLoader::GetNameFromConfig(const std::shared_ptr<TData>& config) {
  return config->GetString("name", "unknown bitmapfont");
}

TObjectPtr TRegistryBitmapFontLoader::LoadFromConfig(const std::shared_ptr<TData>& config,
                                                     const std::string&) {
  const std::string fontName = LowerCase(GetNameFromConfig(config));
  const std::string url = config->GetString("url", "");
  const std::string flags = config->GetString("flags", "");
  const int size = config->GetInt("size", 10);
  const bool isDefault = config->GetBool("default", 0) != 0;

  // Bit 1 is bold and bit 2 italic; "BoldFont, italicfont" gives 3, as blanks and case do not
  // matter. Unknown flags are ignored.
  int style = 0;
  if (!flags.empty()) {
    std::string part;
    auto addFlag = [&style](const std::string& flag) {
      const std::string upper = UpperCase(TrimBlanks(flag));
      if (upper == "BOLDFONT") {
        style += 1;
      } else if (upper == "ITALICFONT") {
        style += 2;
      }
    };
    for (const char c : flags) {
      if (c == ',') {
        addFlag(part);
        part.clear();
      } else {
        part += c;
      }
    }
    // The last flag has no comma after it, so the loop leaves it in part.
    addFlag(part);
  }

  if (fontName.empty() || url.empty()) {
    TLogger::Log("TRegistryBitmapFontLoader.LoadFromConfig()",
                 url.empty() ? "Url is missing." : "Name is missing.", LOG_ERR);
    return nullptr;
  }

  const auto manager = GetBitmapFontManager();
  // Fonts from resources are always smooth.
  auto font = manager->Add(fontName, url, size, style + 4);
  // Here style is still without the 4 passed to Add. Bold is tested first, so a bold italic
  // default becomes the bold base font only. A plain default replaces the main base font and the
  // current image font together, unless its name is "smalldefault".
  if (isDefault) {
    if (style & 1) {
      manager->baseFontBold = font;
    } else if (style & 2) {
      manager->baseFontItalic = font;
    } else if (fontName == "smalldefault") {
      manager->baseFontSmall = font;
    } else {
      manager->baseFont = font;
      SetImageFont(font->FImageFont);
    }
  }
  // The font's present modifiers serve as defaults, so an entry without these values leaves them
  // unchanged.
  font->lineHeightModifier = config->GetFloat("lineHeightModifier", font->lineHeightModifier);
  font->spaceWidthModifier = config->GetFloat("spaceWidthModifier", font->spaceWidthModifier);
  GetRegistry()->Set(GetNameFromConfig(config), font);
  return font;
}

void InitRegistryBitmapFontLoader() {
  std::make_shared<TRegistryBitmapFontLoader>()->Init();
}

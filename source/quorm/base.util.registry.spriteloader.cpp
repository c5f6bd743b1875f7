/*
 * Turns definition entries of the types sprite, image and spritepack into sprites and packs held
 * in the registry. GetConfigFromXML gathers an entry's attributes and child elements into a TData,
 * and LoadFromConfig picks the sprite or the pack path by type. Both paths store their object
 * first and deal with the entry's scripts last, since a script command works on a finished parent.
 * RunScriptData carries out one such command, making recoloured copies that are counted with the
 * image file cache before they are made. The free functions at the end look up sprites, packs and
 * numbered groups by name.
 */
#include "quorm/base.util.registry.spriteloader.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"
#include "quorm/base.util.xmlhelper.h"

QUORM_REGISTER_CLASS(TRegistrySpriteLoader)

namespace {

// The attributes a sprite (or a pack's child sprite) may carry besides the image entry's.
const std::vector<std::string> kSpriteFields = {"id",
                                                "x",
                                                "y",
                                                "w",
                                                "h",
                                                "offsetLeft",
                                                "offsetTop",
                                                "offsetRight",
                                                "offsetBottom",
                                                "paddingLeft",
                                                "paddingTop",
                                                "paddingRight",
                                                "paddingBottom",
                                                "r",
                                                "g",
                                                "b",
                                                "frames|f",
                                                "ninepatch",
                                                "rotated"};

// The sprite of that exact name in the pack, else null.
TSpritePtr NamedSprite(const TSpritePackPtr& pack, const std::string& name) {
  // Accepts a null pack, so RunScriptData can call this without first checking that the script's
  // parent is a pack; a sprite found here also proves that the pack exists.
  if (!pack || name.empty()) {
    return nullptr;
  }
  return pack->FindSprite(name);
}

int64_t Pixels(const TImage& image) {
  // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
  return int64_t{image.width} * image.height;
}

// The pixels a script's copy takes; an area of negative size takes none.
int64_t Pixels(const TRectangle& area) {
  // Each side is clamped on its own, so -4 x -5 counts as 0 and not as 20.
  return int64_t{std::max(area.GetIntW(), 0)} * std::max(area.GetIntH(), 0);
}

std::string ScriptCopy(const std::string& command, const std::string& dest) {
  return "The " + command + " script's copy \"" + dest + "\"";
}

// Whether the area lies wholly inside the picture.
bool InsidePicture(const TRectangle& area, const TImage& image) {
  // The far edges are inclusive: in a picture 64 wide, x 48 with w 16 ends at 64 and is inside,
  // while x 49 with the same width is not.
  return area.GetX() >= 0 && area.GetY() >= 0 && area.GetW() >= 0 && area.GetH() >= 0 &&
         area.GetX() + area.GetW() <= static_cast<float>(image.width) &&
         area.GetY() + area.GetH() <= static_cast<float>(image.height);
}

// Whether loading the pack writes into its picture: a coloured child or a script that copies
// into the pack. Such a pack needs a picture of its own; the others share the file's.
bool ChangesPackPixels(const std::shared_ptr<TObjectArray>& children,
                       const std::shared_ptr<TData>& config) {
  if (children) {
    for (const auto& item : children->items) {
      const auto child = std::dynamic_pointer_cast<TData>(item);
      // The fallback -1 marks a missing component, so a child counts as coloured only when it has
      // all three; black (0, 0, 0) does count.
      if (child && child->GetInt("r", -1) >= 0 && child->GetInt("g", -1) >= 0 &&
          child->GetInt("b", -1) >= 0) {
        return true;
      }
    }
  }
  if (const auto scripts = std::dynamic_pointer_cast<TObjectArray>(config->Get("scriptsData"))) {
    for (const auto& item : scripts->items) {
      const auto script = std::dynamic_pointer_cast<TData>(item);
      const std::string command = script ? UpperCase(script->GetString("do", "")) : "";
      // COLORIZECOPY is left out because it builds a new picture. Any further command that draws
      // into the pack must be listed here, or it would alter the picture shared with other users
      // of the same file.
      if (command == "COPYSPRITE" || command == "ADDCOPYSPRITE") {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void TRegistrySpriteLoader::Init() {
  name = "Sprite";
  // All three types lead to this one loader, and LoadFromConfig tells them apart again. A type
  // added here needs a branch there, otherwise its entries load as null.
  resourceNames = "sprite|spritepack|image";
  if (!registered) {
    Register();
  }
}

std::shared_ptr<TData> TRegistrySpriteLoader::GetConfigFromXML(TRegistryLoader& registryLoader,
                                                               xmlNodePtr node) {
  // The image entry's own fields come first and the sprite fields are added to the same TData; a
  // null from the image loader skips the entry.
  auto config = TRegistryImageLoader::GetConfigFromXML(registryLoader, node);
  if (!config) {
    return nullptr;
  }
  TXmlHelper::LoadValuesToData(node, config, kSpriteFields);
  if (const xmlNodePtr children = TXmlHelper::FindChild(node, "children")) {
    auto childrenData = std::make_shared<TObjectArray>();
    std::vector<std::string> childFields = kSpriteFields;
    childFields.emplace_back("name");
    for (xmlNodePtr child = children->children; child; child = child->next) {
      // libxml also lists the white space and comments between the elements as nodes. The name of
      // an element is not checked, so every element counts as a sprite.
      if (child->type != XML_ELEMENT_NODE) {
        continue;
      }
      // Tested before adding, so exactly kMaxPackChildren sprites are kept, and leaving the loop
      // means the message is logged once per pack.
      if (childrenData->items.size() >= kMaxPackChildren) {
        TLogger::Log("TRegistrySpriteLoader.LoadFromXML",
                     "Sprite pack \"" + config->GetString("name", "") + "\" of \"" +
                         config->GetString("url", "") + "\" has more than " +
                         std::to_string(kMaxPackChildren) + " sprites; the ones after the first " +
                         std::to_string(kMaxPackChildren) + " are skipped.",
                     LOG_LOAD | LOG_ERR);
        break;
      }
      childrenData->items.push_back(
          TXmlHelper::LoadValuesToData(child, std::make_shared<TData>(), childFields));
    }
    // An empty children element leaves no key behind, so it loads just like a pack without one.
    if (!childrenData->items.empty()) {
      config->Add("childrenData", childrenData);
    }
  }
  return config;
}

TObjectPtr TRegistrySpriteLoader::LoadFromConfig(const std::shared_ptr<TData>& config,
                                                 const std::string& resourceType) {
  const std::string type = LowerCase(resourceType);
  if (type == "sprite" || type == "image") {
    return LoadSpriteFromConfig(config);
  }
  if (type == "spritepack") {
    return LoadSpritePackFromConfig(config);
  }
  return nullptr;
}

// A sprite whose picture cannot be loaded is logged and given as null, so the registry loader
// defers the entry and tries again later; the placeholder serves its name meanwhile.
TSpritePtr TRegistrySpriteLoader::LoadSpriteFromConfig(const std::shared_ptr<TData>& config) {
  if (!config) {
    return nullptr;
  }
  TSpritePtr sprite;
  // Failure may come as an exception or as a null result; both end in the same log line and null.
  // Exceptions other than runtime_error pass through to the caller.
  try {
    sprite = std::make_shared<TSprite>()->InitFromConfig(config);
  } catch (const std::runtime_error&) {
    sprite = nullptr;
  }
  if (!sprite) {
    TLogger::Log("TRegistrySpriteLoader.LoadSpriteFromConfig()",
                 "File \"" + config->GetString("url", "") + "\" could not be loaded as sprite.",
                 LOG_ERR);
    return nullptr;
  }
  GetRegistry()->Set(GetNameFromConfig(config), sprite);
  LoadScriptResults(config, sprite);
  return sprite;
}

TSpritePackPtr TRegistrySpriteLoader::LoadSpritePackFromConfig(
    const std::shared_ptr<TData>& config) {
  if (!config) {
    return nullptr;
  }
  std::string url = config->GetString("url", "");
  if (url.empty()) {
    TLogger::Log("TRegistrySpriteLoader.LoadSpritePackFromConfig()", "Url is missing.", LOG_ERR);
    return nullptr;
  }
  // Relative to the working folder first, then to the definition file.
  const std::string source = config->GetString("_xmlSource", "");
  // For example, url "gfx/a.png" from "res/defs/main.xml" becomes "res/defs/gfx/a.png" when only
  // that file exists. If neither exists, url stays as written and the error below shows it in that
  // form.
  if (!IsRegularFile(url) && !source.empty()) {
    const std::string folder = std::filesystem::path(source).parent_path().string();
    const std::string besideSource = (folder.empty() ? "." : folder) + "/" + url;
    if (IsRegularFile(besideSource)) {
      url = besideSource;
    }
  }
  const auto children = std::dynamic_pointer_cast<TObjectArray>(config->Get("childrenData"));
  auto& files = GetImageFileCache();
  const int flags = config->GetInt("flags", 0);
  // The choice has to be made before loading, from the configuration alone, because the children
  // and scripts that draw run only after the pack holds its picture.
  const TImagePtr image =
      ChangesPackPixels(children, config) ? files.OwnImage(url, flags) : files.Image(url, flags);
  if (!image) {
    TLogger::Log("TRegistrySpriteLoader.LoadSpritePackFromConfig()",
                 "File \"" + ShownPath(url) + "\" is missing or corrupt.", LOG_ERR);
    return nullptr;
  }
  auto pack = std::make_shared<TSpritePack>()->Init(image, config->GetString("name", ""));
  GetRegistry()->Set(pack->name, pack);
  if (children) {
    int outside = 0;
    std::string firstOutside;
    for (const auto& item : children->items) {
      const auto child = std::dynamic_pointer_cast<TData>(item);
      if (!child) {
        continue;
      }
      // The child gets the pack object itself as its parent, so the pack must be built before this
      // loop.
      child->Add("parent", pack);
      TSpritePtr sprite;
      // A child that fails does not end the load; the remaining children and the pack itself are
      // still handled.
      try {
        sprite = std::make_shared<TSprite>()->InitFromConfig(child);
      } catch (const std::runtime_error&) {
        sprite = nullptr;
      }
      // An outside sprite is only counted, and still registered. The loop keeps the first name, so
      // a wrong sheet gives one warning instead of one for each sprite.
      if (sprite && !InsidePicture(*sprite->area, *image)) {
        if (outside++ == 0) {
          firstOutside = sprite->name;
        }
      }
      GetRegistry()->Set(child->GetString("name", ""), sprite);
    }
    // A picture that does not match its definition (a sheet replaced by a smaller one) would
    // otherwise show as nothing at all, with nothing said.
    if (outside > 0) {
      TLogger::Log("TRegistrySpriteLoader.LoadSpritePackFromConfig()",
                   std::to_string(outside) + " of " + std::to_string(children->items.size()) +
                       " sprites of \"" + pack->name + "\" (the first: \"" + firstOutside +
                       "\") lie outside its picture \"" + ShownPath(url) + "\" of " +
                       std::to_string(image->width) + " x " + std::to_string(image->height) +
                       " pixels.",
                   LOG_WRN);
    }
  }
  // Must follow the children: the copy commands find their source and target sprites by name in
  // the pack.
  LoadScriptResults(config, pack);
  return pack;
}

void TRegistrySpriteLoader::CreateDefaultResource() {
  // The loader is registered under several names and may be called once for each, so the flag
  // keeps the defaults from being built again.
  if (_createdDefaults) {
    return;
  }
  const auto image = std::dynamic_pointer_cast<TImage>(GetRegistry()->GetDefault("image"));
  // Returns without setting the flag, so a later call can still succeed once the default image
  // exists.
  if (!image) {
    return;
  }
  auto sprite = std::make_shared<TSprite>()->InitFromImage(image, "defaultsprite", 1);
  sprite->EnableNinePatch();
  GetRegistry()->SetDefault("sprite", sprite);
  // The default pack is the parent of the default sprite, so both defaults rest on the same
  // picture.
  GetRegistry()->SetDefault("spritepack", sprite->parent);
  _createdDefaults = 1;
}

// Runs one command on the parent, which may be an image, a sprite or a pack. A missing name or a
// copy refused by CountCopy ends the command quietly, whereas an unknown command throws.
void TRegistrySpriteLoader::RunScriptData(const std::shared_ptr<TData>& script,
                                          const TObjectPtr& parent) {
  if (!script) {
    return;
  }
  const std::string command = script->GetString("do", "");
  const std::string upperCommand = UpperCase(command);
  const std::string dest = LowerCase(script->GetString("dest", ""));
  const std::string src = script->GetString("src", "");
  const auto color =
      TColor::Create(script->GetInt("r", 0), script->GetInt("g", 0), script->GetInt("b", 0), 1.0f);
  const auto pack = std::dynamic_pointer_cast<TSpritePack>(parent);

  if (upperCommand == "COLORIZECOPY") {
    if (dest.empty()) {
      return;
    }
    auto image = std::dynamic_pointer_cast<TImage>(parent);
    auto sprite = std::dynamic_pointer_cast<TSprite>(parent);
    // With a pack as parent, src selects one of its sprites. If src is empty or not found, sprite
    // stays null and the whole picture of the pack is copied.
    if (pack) {
      sprite = NamedSprite(pack, src);
    }
    TImagePtr picture;
    if (image) {
      picture = image;
    } else if (sprite) {
      picture = sprite->GetImage(-1, false);
    } else if (pack) {
      picture = pack->image;
    }
    if (!picture) {
      return;
    }
    // Counted before the copy is made, so a refused copy never takes up its memory.
    if (!GetImageFileCache().CountCopy(Pixels(*picture), ScriptCopy(command, dest), true)) {
      return;
    }
    const TImagePtr copy = ColorizeImageCopy(picture, *color, -1, -1, 0, 0, -1, 0);
    if (!copy) {
      return;
    }
    // The result has the kind of its source: an image gives an image, a sprite gives a sprite, and
    // a whole pack gives a new pack.
    if (image) {
      GetRegistry()->Set(dest, copy);
    } else if (sprite) {
      GetRegistry()->Set(dest, std::make_shared<TSprite>()->InitFromImage(copy, dest, 1));
    } else {
      GetRegistry()->Set(dest, std::make_shared<TSpritePack>()->Init(copy, dest));
    }
  } else if (upperCommand == "COPYSPRITE") {
    const auto from = NamedSprite(pack, src);
    const auto to = NamedSprite(pack, dest);
    // Both sprites must already exist, as this command overwrites the pixels of dest within the
    // pack and creates no sprite.
    if (dest.empty() || !from || !to) {
      return;
    }
    // The copies are made on the way into the pack's own picture, and drawn on the way.
    if (!GetImageFileCache().CountCopy(Pixels(*to->area), ScriptCopy(command, dest), true)) {
      return;
    }
    to->SetImageContent(from->GetImage(-1, false), *color);
  } else if (upperCommand == "ADDCOPYSPRITE") {
    const auto from = NamedSprite(pack, src);
    if (dest.empty() || !from) {
      return;
    }
    const auto& a = *from->area;
    const auto& o = *from->offset;
    // A value missing from the script comes from the source sprite: with a source area of 10, 20,
    // 32, 32 and only x="100" given, the copy gets 100, 20, 32, 32. Values pass through int, so
    // fractions are lost.
    const auto value = [&](const char* key, float fallback) {
      return static_cast<float>(script->GetInt(key, SaturateToInt(fallback)));
    };
    auto area = std::make_shared<TRectangle>()->Init(value("x", a.GetX()), value("y", a.GetY()),
                                                     value("w", a.GetW()), value("h", a.GetH()));
    // setTLBR takes top, left, bottom, right, unlike the x, y, w, h order of Init above.
    auto offsets = std::make_shared<TRectangle>()->setTLBR(
        value("offsetTop", o.GetTop()), value("offsetLeft", o.GetLeft()),
        value("offsetBottom", o.GetBottom()), value("offsetRight", o.GetRight()));
    if (!GetImageFileCache().CountCopy(Pixels(*area), ScriptCopy(command, dest), true)) {
      return;
    }
    auto copy = std::make_shared<TSprite>()->Init(
        pack, dest, area, offsets, script->GetInt("frames", from->frames), nullptr, 0);
    // The content is drawn before the copy joins the pack and the registry, so a lookup by name
    // finds it already filled.
    copy->SetImageContent(from->GetImage(-1, false), *color);
    pack->AddSprite(copy);
    GetRegistry()->Set(dest, copy);
  } else {
    // A script without "do" also ends here, with an empty command in the message.
    throw std::runtime_error("sprite script contains unknown command: \"" + command + "\"");
  }
}

TSpritePtr GetSpriteFromRegistry(std::string_view name, const TObjectPtr& defaultObject) {
  // The cast gives null when the registry answers with an object that is not a sprite.
  return std::dynamic_pointer_cast<TSprite>(GetRegistry()->Get(name, defaultObject, "sprite"));
}

TSpritePackPtr GetSpritePackFromRegistry(const std::string& name, const TObjectPtr& defaultObject) {
  return std::dynamic_pointer_cast<TSpritePack>(
      GetRegistry()->Get(name, defaultObject, "spritepack"));
}

std::vector<TSpritePtr> GetSpriteGroupFromRegistry(const std::string& prefix,
                                                   const TObjectPtr& defaultObject) {
  std::vector<TSpritePtr> group;
  // Numbering starts at 1 and the first gap ends the group: with boom1, boom2 and boom4, the
  // prefix "boom" gives two sprites. At most 999 are taken.
  for (int i = 1; i <= 999; ++i) {
    const auto sprite =
        std::dynamic_pointer_cast<TSprite>(GetRegistry()->Get(prefix + std::to_string(i)));
    if (!sprite) {
      break;
    }
    group.push_back(sprite);
  }
  if (!group.empty()) {
    return group;
  }
  // Used only when no numbered sprite was found. The default may be a sprite or the boxed name of
  // one; otherwise the group stays empty.
  if (const auto sprite = std::dynamic_pointer_cast<TSprite>(defaultObject)) {
    group.push_back(sprite);
  } else if (const std::string* text = UnboxString(defaultObject); text && !text->empty()) {
    if (const auto named =
            std::dynamic_pointer_cast<TSprite>(GetRegistry()->Get(*text, nullptr, "sprite"))) {
      group.push_back(named);
    }
  }
  return group;
}

void InitRegistrySpriteLoader() {
  // Created through make_shared because registration needs a loader owned by a shared pointer; the
  // loader map then keeps it alive after this temporary is gone.
  std::make_shared<TRegistrySpriteLoader>()->Init();
}

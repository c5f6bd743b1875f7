/*
 * Loads the game's pictures, XML resources and languages, and plays effects through a sound source
 * made with TAssets. The first GetAssets() call builds the single TAssets and runs Initialize,
 * which puts sprites and packs into the shared registry under their names, so most of the result
 * lies there and not in the object. Cut sheets gather in a list first and are registered together
 * near the end. A sheet that cannot be loaded or cut throws, while LoadSimpleSprite only prints a
 * missing file. TSimpleSoundSource makes an effect's channel when it is first played and keeps it
 * for later plays.
 */
#include "game.assets.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "game.gameconfig.h"
#include "game.tilemap.tileextractor.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.vector.h"

QUORM_REGISTER_CLASS(TAssets)
QUORM_REGISTER_CLASS(TSimpleSoundSource)

namespace {

const char* const kGfxFolder = "assets/gfx/";

// Every cut uses the same settings: cells 80 wide, trimmed, the footprint's front corner 11 rows
// above the sheet's lower edge and the back cells reaching 1 pixel into their neighbours.
constexpr int kTileSize = 80;
constexpr int kTrim = 1;
constexpr int kOffsetY = -11;
constexpr int kOverlapX = 1;

// Pictures that are cut cannot be replaced by anything sensible, so the start-up stops naming
// the file, as it does for the pictures made into sprites directly.
TImagePtr LoadSheet(const std::string& path) {
  TImagePtr image = LoadImage(path, 0);
  if (!image) {
    const std::string message = "failed to load: " + path;
    TLogger::Log("TAssets.Initialize()", message, LOG_ERR);
    throw std::runtime_error("TAssets.Initialize: " + message);
  }
  return image;
}

// The path serves only the error message, so a picture that is already loaded can be cut without
// reading its file again.
TSpritePackPtr CutImage(const TImagePtr& image, const std::string& path, const std::string& layout,
                        const std::string& name) {
  auto cut = ExtractTileImages(image, layout, kTileSize, kTrim, 0, kOffsetY, 0, kOverlapX);
  if (!cut) {
    const std::string message = "failed to cut: " + path;
    TLogger::Log("TAssets.Initialize()", message, LOG_ERR);
    throw std::runtime_error("TAssets.Initialize: " + message);
  }
  return cut->CreateSpritePack(name);
}

TSpritePackPtr CutSheet(const std::string& path, const std::string& layout,
                        const std::string& name) {
  return CutImage(LoadSheet(path), path, layout, name);
}

}  // namespace

std::shared_ptr<TAssets> TAssets::_instance;

TAssets::TAssets() : SimpleSoundSource(TSimpleSoundSource::Create()) {}

std::shared_ptr<TAssets> TAssets::GetInstance() {
  if (!_instance) {
    // The instance is stored only after Initialize returns. If loading throws, the pointer stays
    // null and the next call starts afresh; code run by Initialize must not call GetInstance, or
    // it would begin a second load.
    _instance = std::make_shared<TAssets>()->Initialize();
  }
  return _instance;
}

std::shared_ptr<TAssets> GetAssets() {
  return TAssets::GetInstance();
}

// Drops this reference only; registry entries are not removed here, and the next GetInstance loads
// everything again.
void TAssets::ResetForTests() {
  _instance = nullptr;
}

std::shared_ptr<TAssets> TAssets::Initialize() {
  auto self = SelfAs<TAssets>();
  // Both conditions are needed to skip the load: with a null bg everything below runs again.
  if (initialized == 1 && bg) {
    return self;
  }
  TRegistryLoader loader;
  loader.LoadFromXML("config/gui.xml", true);
  loader.LoadFromXML("config/hud.xml", true);

  mouseCursor = LoadAnimImage(std::string(kGfxFolder) + "cursor.png", 32, 32, 0, 3);
  if (!mouseCursor) {
    // Called for its exception; the returned picture is dropped.
    LoadSheet(std::string(kGfxFolder) + "cursor.png");  // stops with the file's name
  }

  for (const std::string look : {"man1", "man2", "man3", "man4", "man5", "man6", "woman1", "woman2",
                                 "woman3", "woman4", "woman5"}) {
    // Each figure has a folder and a file of the same name, as in assets/gfx/man1/man1.xml.
    loader.LoadFromXML(kGfxFolder + look + "/" + look + ".xml", true);
  }

  // Packs are only collected here; the loop near the end makes them reachable by name.
  std::vector<TSpritePackPtr> packs;
  for (const std::string direction :
       {"top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right"}) {
    packs.push_back(
        CutSheet(kGfxFolder + ("tile_wall_" + direction) + ".png", "X", "tile_wall_" + direction));
  }

  // Registry name first, file name second. They differ for the door and the path: tile_door_up.png
  // is registered as tile_door_up_1x1.
  const std::vector<std::pair<std::string, std::string>> tiles = {
      {"tile_door_up_1x1", "tile_door_up"},     {"tile_path_up_1x1", "tile_path_up"},
      {"tile_grass_1x1", "tile_grass_1x1"},     {"tile_grass_1x1_2", "tile_grass_1x1_2"},
      {"tile_grass_1x1_3", "tile_grass_1x1_3"}, {"tile_grass_1x1_4", "tile_grass_1x1_4"},
      {"tile_grass_1x1_5", "tile_grass_1x1_5"}};
  for (const auto& [name, file] : tiles) {
    auto sprite = std::make_shared<TSprite>();
    sprite->InitFromImage(LoadImage(kGfxFolder + file + ".png", 0), name, 1);
    GetRegistry()->Set(name, sprite);
  }

  for (const std::string decoration : {"bin", "boxes1", "boxes2", "plant1", "plant2"}) {
    for (const std::string view : {"_left_1x1", "_right_1x1", "_up_1x1", "_down_1x1"}) {
      // File and registry name are the same here, for instance item_item_bin_left_1x1, so a new
      // decoration needs four pictures named this way.
      LoadSimpleSprite("item_item_" + decoration + view);
    }
  }

  packs.push_back(CutSheet(std::string(kGfxFolder) + "tile_floor_1x1.png", "X", "tile_floor_1x1"));

  // Each switched-off desk seen from below is also the device's picture in the buy list.
  auto addDesk = [&packs](const std::string& variant,
                          const std::vector<std::pair<std::string, std::string>>& views) {
    // The prefix leads to the files and the name to the registry; both get the same view suffix.
    const std::string prefix = kGfxFolder + ("item_desk_" + variant);
    const std::string name = "item_desk_" + variant;
    const std::string downPath = prefix + views[0].first + ".png";
    // The first view must be the one from below: its picture is loaded once, then used for the cut
    // and, uncut, for the list sprite.
    TImagePtr down = LoadSheet(downPath);
    packs.push_back(CutImage(down, downPath, views[0].second, name + views[0].first));
    for (size_t i = 1; i < views.size(); ++i) {
      packs.push_back(
          CutSheet(prefix + views[i].first + ".png", views[i].second, name + views[i].first));
    }
    const auto off = variant.find("_off");
    if (off != std::string::npos) {
      std::string device = variant;
      // Removes the four characters of "_off", so "lightbox_off" yields item_desk_lightbox_list.
      // The "_on" variants do not get here, which leaves one list picture per device.
      device.erase(off, 4);
      LoadSimpleSprite("item_desk_" + device + "_list", down);
    }
  };
  for (const std::string variant : {"lightbox_off", "lightbox_on", "soundpult_off", "soundpult_on",
                                    "computer_off", "computer_on"}) {
    addDesk(
        variant,
        {{"_down_2x1", "XX"}, {"_right_1x2", "X\nX"}, {"_left_1x2", "X\nX"}, {"_up_2x1", "XX"}});
  }
  for (const std::string variant : {"miniature_off", "miniature_on"}) {
    // The miniature desk fills three cells of a 2x2 square. The blank marks the free corner, which
    // moves with the view, so blanks in these strings must be kept.
    addDesk(variant, {{"_down_2x2", "XX\n X"},
                      {"_right_2x2", " X\nXX"},
                      {"_left_2x2", "XX\nX "},
                      {"_up_2x2", "X \nXX"}});
  }

  for (const auto& pack : packs) {
    // The pack and its sprites are separate entries, so code can ask for a whole desk or for one
    // piece.
    GetRegistry()->Set(pack->name, pack);
    for (const auto& sprite : pack->sprites) {
      GetRegistry()->Set(sprite->GetName(), sprite);
    }
  }

  logo = std::make_shared<TSprite>();
  logo->InitFromImage(LoadImage(std::string(kGfxFolder) + "logo.png"), "logo", 1);
  gameover = std::make_shared<TSprite>();
  gameover->InitFromImage(LoadImage(std::string(kGfxFolder) + "gameover.png"), "gameover", 1);

  TLocalization::LoadLanguageFiles("assets/locales/lang_*.txt");
  // The language code is read at this moment, so the settings must be filled before the first
  // GetAssets() call. The language files come first so that there is something to select from.
  TLocalization::SetCurrentLanguage(GameConfig.languageCode);

  // Set last, so a load broken off by an exception does not count as done.
  initialized = 1;
  TLogger::Log("TAssets.Initialize", "Loaded assets", LOG_LOAD);
  return self;
}

// A given source is used as it is and no file is read; otherwise the name also forms the path. The
// return value is null in every case, and the sprite is found through the registry.
TObjectPtr TAssets::LoadSimpleSprite(const std::string& name, const TImagePtr& source) {
  TImagePtr image = source;
  if (!image) {
    const std::string path = kGfxFolder + name + ".png";
    image = LoadImage(path, 0);
    if (!image) {
      Print("failed to load: " + path);
    }
  }
  auto sprite = std::make_shared<TSprite>();
  sprite->InitFromImage(image, name, 1);
  GetRegistry()->Set(name, sprite);
  return nullptr;
}

std::shared_ptr<TSimpleSoundSource> TSimpleSoundSource::Create() {
  return std::make_shared<TSimpleSoundSource>();
}

TVec3DPtr TSimpleSoundSource::GetCenter() {
  auto graphics = GetGraphicsManager();
  auto center = std::make_shared<TVec3D>();
  // The halves are whole-number divisions, so a width of 801 gives 400.
  center->Init(static_cast<float>(graphics->GetWidth() / 2),
               static_cast<float>(graphics->GetHeight() / 2), 0);
  return center;
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetChannelForSfx(const std::string& name) {
  return GetSfxChannelByName(name);
}

std::shared_ptr<TSfxSettings> TSimpleSoundSource::GetSfxSettings(const std::string&) {
  // A new object for each call, so a caller may change its settings without affecting later plays.
  auto settings = TSfxSettings::Create();
  settings->defaultVolume = 1.5f;
  return settings;
}

void TSimpleSoundSource::PlaySfxOrPlaylist(const std::string& name,
                                           const std::shared_ptr<TSfxSettings>& settings,
                                           bool fromPlaylist) {
  GetSoundManager()->RegisterSoundSource(SelfAs<TSoundSourceElement>());
  // One channel per effect name: a repeated play uses the same channel again, while different
  // effects have their own.
  if (SfxChannels.find(name) == SfxChannels.end()) {
    SfxChannels[name] = TSfxChannel::Create();
  }
  auto channel = GetChannelForSfx(name);
  if (!channel) {
    return;
  }
  // Settings from the caller win; null means the louder defaults of GetSfxSettings.
  const auto used = settings ? settings : GetSfxSettings(name);
  if (fromPlaylist) {
    channel->PlayRandomSfx(name, used);
  } else {
    channel->PlaySfx(name, used);
  }
}

// A name that was not played yet has no channel, so the call does nothing and makes none.
void TSimpleSoundSource::Stop(const std::string& name) {
  if (auto channel = GetSfxChannelByName(name)) {
    channel->Stop();
  }
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetSfxChannelByName(const std::string& name) {
  // Uses find because operator[] would insert a null channel for an unknown name, and the play
  // method would then take that entry as existing and stay silent.
  auto it = SfxChannels.find(name);
  return it == SfxChannels.end() ? nullptr : it->second;
}

#include "game/game.assets.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "game/game.gameconfig.h"
#include "game/game.tilemap.tileextractor.h"
#include "platform/platform.build.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.gfx.imagehelper.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"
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

const char* const kWho = "TAssets.Initialize()";

// A missing or broken cursor or sheet to cut means a broken installation, so the start-up stops
// naming the file, as it does for the pictures made into sprites directly.
[[noreturn]] void StopLoading(const std::string& message) {
  TLogger::Log(kWho, message, LOG_ERR);
  throw std::runtime_error("TAssets.Initialize: " + message);
}

// The placeholder picture (a white cross on red) repeated over width x height pixels.
TPixmapPtr PlaceholderPixmap(int width, int height) {
  const auto tile = std::dynamic_pointer_cast<TPixmap>(GetRegistry()->GetDefault("pixmap"));
  auto pixmap = TPixmap::Create(width, height, PF_RGBA8888);
  for (int y = 0; pixmap && tile && y < height; y += tile->Height()) {
    for (int x = 0; x < width; x += tile->Width()) {
      pixmap->Paste(*tile, x, y);
    }
  }
  return pixmap;
}

// A picture the game names in code. One that a limit refuses (past the file budget, which files
// loaded before it may have spent; too large) is logged with the file's name and the game goes on
// with the placeholder of `width` x `height` (0: the placeholder as it is), as for a picture of
// the definitions. A missing or broken one gives null.
TImagePtr LoadPicture(const std::string& path, int flags, int width = 0, int height = 0) {
  bool refused = false;
  TImagePtr image = LoadNamedImage(path, flags, kWho, &refused);
  if (refused) {
    // The placeholder is made past the budget that refused the picture: it is small, of a size
    // the game fixes, and the start cannot go on without it.
    const TFileBudgetFallback fallback;
    image = width > 0 ? LoadImage(PlaceholderPixmap(width, height), flags)
                      : std::dynamic_pointer_cast<TImage>(GetRegistry()->GetDefault("image"));
  }
  return image;
}

// Room for every layout cut: a footprint of 2 x 2 cells with the parts above it.
constexpr int kPlaceholderSheetSide = 2 * kTileSize;

TImagePtr LoadSheet(const std::string& path) {
  TImagePtr image = LoadPicture(path, 0, kPlaceholderSheetSide, kPlaceholderSheetSide);
  if (!image) {
    StopLoading("failed to load: " + ShownPath(path));
  }
  return image;
}

TSpritePackPtr Cut(const TImagePtr& image, const std::string& layout, const std::string& name) {
  const auto cut =
      image ? ExtractTileImages(image, layout, kTileSize, kTrim, 0, kOffsetY, 0, kOverlapX)
            : nullptr;
  return cut ? cut->CreateSpritePack(name) : nullptr;
}

// A sheet whose cells or their pack's picture pass a limit (the lines before say which) is left
// out as a picture past a limit is: its cells are the placeholder's.
TSpritePackPtr CutImage(const TImagePtr& image, const std::string& path, const std::string& layout,
                        const std::string& name) {
  if (TSpritePackPtr pack = Cut(image, layout, name)) {
    return pack;
  }
  TLogger::Log(kWho,
               "File \"" + ShownPath(path) + "\" is not cut: its cells pass a limit. Not loaded.",
               LOG_LOAD | LOG_ERR);
  const TFileBudgetFallback fallback;
  TSpritePackPtr pack = Cut(
      LoadImage(PlaceholderPixmap(kPlaceholderSheetSide, kPlaceholderSheetSide), 0), layout, name);
  if (!pack) {
    StopLoading("failed to cut: " + ShownPath(path));
  }
  return pack;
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
    _instance = std::make_shared<TAssets>()->Initialize();
  }
  return _instance;
}

std::shared_ptr<TAssets> GetAssets() {
  return TAssets::GetInstance();
}

void TAssets::Release() {
  _instance = nullptr;
}

std::shared_ptr<TAssets> TAssets::Initialize() {
  auto self = SelfAs<TAssets>();
  if (initialized == 1 && bg) {
    return self;
  }
  TRegistryLoader loader;
  loader.LoadFromXML("config/gui.xml", true);
  loader.LoadFromXML("config/hud.xml", true);

  // The sheet's image goes before the frames are cut, so its texture's charge is back for theirs.
  const TPixmapPtr cursorSheet =
      LockImage(LoadPicture(std::string(kGfxFolder) + "cursor.png", -1, 3 * 32, 32));
  mouseCursor = LoadAnimImage(cursorSheet, 32, 32, 0, 3);
  if (!mouseCursor && cursorSheet) {
    // Three frames of 32 x 32, whatever the sheet: the game cannot be played without them.
    const TFileBudgetFallback fallback;
    mouseCursor = LoadAnimImage(cursorSheet, 32, 32, 0, 3);
  }
  if (!mouseCursor) {
    StopLoading("failed to load: " + ShownPath(std::string(kGfxFolder) + "cursor.png"));
  }

  auto fonts = GetBitmapFontManager();
  fonts->Add("default", std::string(kGfxFolder) + "fonts/selawik/selawk.ttf", 12, 4);
  fonts->Add("default", std::string(kGfxFolder) + "fonts/selawik/selawkb.ttf", 12, 5);

  for (const std::string look : {"man1", "man2", "man3", "man4", "man5", "man6", "woman1", "woman2",
                                 "woman3", "woman4", "woman5"}) {
    loader.LoadFromXML(kGfxFolder + look + "/" + look + ".xml", true);
  }

  std::vector<TSpritePackPtr> packs;
  for (const std::string direction :
       {"top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right"}) {
    packs.push_back(
        CutSheet(kGfxFolder + ("tile_wall_" + direction) + ".png", "X", "tile_wall_" + direction));
  }

  const std::vector<std::pair<std::string, std::string>> tiles = {
      {"tile_door_up_1x1", "tile_door_up"},     {"tile_path_up_1x1", "tile_path_up"},
      {"tile_grass_1x1", "tile_grass_1x1"},     {"tile_grass_1x1_2", "tile_grass_1x1_2"},
      {"tile_grass_1x1_3", "tile_grass_1x1_3"}, {"tile_grass_1x1_4", "tile_grass_1x1_4"},
      {"tile_grass_1x1_5", "tile_grass_1x1_5"}};
  for (const auto& [name, file] : tiles) {
    auto sprite = std::make_shared<TSprite>();
    sprite->InitFromImage(LoadPicture(kGfxFolder + file + ".png", 0), name, 1);
    GetRegistry()->Set(name, sprite);
  }

  for (const std::string decoration : {"bin", "boxes1", "boxes2", "plant1", "plant2"}) {
    for (const std::string view : {"_left_1x1", "_right_1x1", "_up_1x1", "_down_1x1"}) {
      LoadSimpleSprite("item_item_" + decoration + view);
    }
  }

  packs.push_back(CutSheet(std::string(kGfxFolder) + "tile_floor_1x1.png", "X", "tile_floor_1x1"));

  // Each switched-off desk seen from below is also the device's picture in the buy list.
  auto addDesk = [&packs](const std::string& variant,
                          const std::vector<std::pair<std::string, std::string>>& views) {
    const std::string prefix = kGfxFolder + ("item_desk_" + variant);
    const std::string name = "item_desk_" + variant;
    const std::string downPath = prefix + views[0].first + ".png";
    TImagePtr down = LoadSheet(downPath);
    packs.push_back(CutImage(down, downPath, views[0].second, name + views[0].first));
    for (size_t i = 1; i < views.size(); ++i) {
      packs.push_back(
          CutSheet(prefix + views[i].first + ".png", views[i].second, name + views[i].first));
    }
    const auto off = variant.find("_off");
    if (off != std::string::npos) {
      std::string device = variant;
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
    addDesk(variant, {{"_down_2x2", "XX\n X"},
                      {"_right_2x2", " X\nXX"},
                      {"_left_2x2", "XX\nX "},
                      {"_up_2x2", "X \nXX"}});
  }

  for (const auto& pack : packs) {
    GetRegistry()->Set(pack->name, pack);
    for (const auto& sprite : pack->sprites) {
      GetRegistry()->Set(sprite->GetName(), sprite);
    }
  }

  logo = std::make_shared<TSprite>();
  logo->InitFromImage(LoadPicture(std::string(kGfxFolder) + "logo.png", -1), "logo", 1);
  gameover = std::make_shared<TSprite>();
  gameover->InitFromImage(LoadPicture(std::string(kGfxFolder) + "gameover.png", -1), "gameover", 1);

  TLocalization::LoadLanguageFiles("assets/locales/lang_*.txt", GameConfig.languageCode);
  TLocalization::SetCurrentLanguage(GameConfig.languageCode);

  initialized = 1;
  TLogger::Log("TAssets.Initialize", "Loaded assets", LOG_LOAD);
  // What the start took of the file budget: the figure a modder compares a mod against.
  TLogger::Log("TAssets.Initialize", "After the start, " + FileBudgetState() + ".", LOG_LOAD);
  return self;
}

TObjectPtr TAssets::LoadSimpleSprite(const std::string& name, const TImagePtr& source) {
  TImagePtr image = source;
  if (!image) {
    const std::string path = kGfxFolder + name + ".png";
    image = LoadPicture(path, 0);
    if (!image) {
      Print("failed to load: " + ShownPath(path));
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
  center->Init(static_cast<float>(graphics->GetWidth() / 2),
               static_cast<float>(graphics->GetHeight() / 2), 0);
  return center;
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetChannelForSfx(const std::string& name) {
  return GetSfxChannelByName(name);
}

std::shared_ptr<TSfxSettings> TSimpleSoundSource::GetSfxSettings(const std::string&) {
  auto settings = TSfxSettings::Create();
  settings->defaultVolume = 1.5f;
  return settings;
}

void TSimpleSoundSource::PlaySfxOrPlaylist(const std::string& name,
                                           const std::shared_ptr<TSfxSettings>& settings,
                                           bool fromPlaylist) {
  GetSoundManager()->RegisterSoundSource(SelfAs<TSoundSourceElement>());
  if (SfxChannels.find(name) == SfxChannels.end()) {
    SfxChannels[name] = TSfxChannel::Create();
  }
  auto channel = GetChannelForSfx(name);
  if (!channel) {
    return;
  }
  const auto used = settings ? settings : GetSfxSettings(name);
  if (fromPlaylist) {
    channel->PlayRandomSfx(name, used);
  } else {
    channel->PlaySfx(name, used);
  }
}

void TSimpleSoundSource::Stop(const std::string& name) {
  if (auto channel = GetSfxChannelByName(name)) {
    channel->Stop();
  }
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetSfxChannelByName(const std::string& name) {
  auto it = SfxChannels.find(name);
  return it == SfxChannels.end() ? nullptr : it->second;
}

namespace {

// The glyph effects switch the font's glyph pixels to RGBA, a setting the font keeps to itself.
struct TFontFormatAccess : TBitmapFont {
  static void SetRGBA(TBitmapFont& font) {
    font.*(&TFontFormatAccess::_pixmapFormat) = PF_RGBA8888;
  }
};

TPixmapPtr GlyphPixmap(const TImagePtr& image) {
  TPixmapPtr locked = LockImage(image, 0);
  TPixmapPtr copy = locked ? locked->Convert(PF_RGBA8888) : nullptr;
  UnlockImage(image, 0);
  return copy;
}

}  // namespace

TBitmapFontCharPtr Font_AddGradient(TBitmapFont& font, int, TBitmapFontCharPtr glyph,
                                    const TDataPtr& config) {
  if (!glyph || !glyph->img) {
    return glyph;
  }
  TPixmapPtr pix = GlyphPixmap(glyph->img);
  if (!pix) {
    return glyph;
  }
  const int top = config ? config->GetInt("gradientTop", 255) : 255;
  const int bottom = config ? config->GetInt("gradientBottom", 100) : 100;
  const int height = std::max(1, font.GetMaxCharHeight(true));
  const float step = static_cast<float>(top - bottom) / static_cast<float>(height);
  const int start = SaturateToInt(glyph->area->GetY()) - 2;
  for (int y = 0; y < pix->Height(); ++y) {
    const int level =
        std::clamp(SaturateToInt(255.0f - step * static_cast<float>(start + y)), 0, 255);
    for (int x = 0; x < pix->Width(); ++x) {
      const uint32_t alpha = pix->ReadPixel(x, y) & 0xFF000000u;
      const auto grey = static_cast<uint32_t>(level);
      pix->WritePixel(x, y, alpha | (grey << 16) | (grey << 8) | grey);
    }
  }
  glyph->img = LoadImage(pix);
  TFontFormatAccess::SetRGBA(font);
  return glyph;
}

TBitmapFontCharPtr Font_AddShadow(TBitmapFont& font, int, TBitmapFontCharPtr glyph,
                                  const TDataPtr& config) {
  const int size = config ? config->GetInt("size", 0) : 0;
  if (!glyph || !glyph->img || size <= 0) {
    return glyph;
  }
  TPixmapPtr source = GlyphPixmap(glyph->img);
  if (!source) {
    return glyph;
  }
  const float stepX = config->GetFloat("stepX", 0.75f);
  const float stepY = config->GetFloat("stepY", 1.0f);
  const float intensity = config->GetFloat("intensity", 0.75f);
  const float blur = config->GetFloat("blur", 0.5f);
  auto result = TPixmap::Create(source->Width() + size, source->Height() + size, PF_RGBA8888);
  result->ClearPixels(0);
  // The copies further away are fainter.
  for (int k = size; k >= 1; --k) {
    const float alpha = intensity * static_cast<float>(size - k + 1) / static_cast<float>(size);
    DrawImageOnImage(source, result, SaturateToInt(static_cast<float>(k) * stepX),
                     SaturateToInt(static_cast<float>(k) * stepY), TColor::Create(0, 0, 0, alpha));
  }
  if (blur > 0) {
    auto soft = TPixmap::Create(result->Width(), result->Height(), PF_RGBA8888);
    soft->ClearPixels(0);
    DrawImageOnImage(source, soft, SaturateToInt(static_cast<float>(size) * stepX),
                     SaturateToInt(static_cast<float>(size) * stepY),
                     TColor::Create(0, 0, 0, intensity));
    blurPixmap(soft, 0.5f, -1);
    DrawImageOnImage(soft, result, 0, 0);
  }
  DrawImageOnImage(source, result, 0, 0);
  glyph->img = LoadImage(result);
  glyph->charWidth += static_cast<float>(size);
  glyph->area->SetWH(glyph->area->GetW() + static_cast<float>(size),
                     glyph->area->GetH() + static_cast<float>(size));
  TFontFormatAccess::SetRGBA(font);
  return glyph;
}

void DrawMenuMouseCursor() {
  const auto cursor = GetAssets()->mouseCursor;
  if (!cursor) {
    return;
  }
  const TRememberedColor remembered;
  SetColor(255, 255, 255);
  DrawImage(cursor, MOUSEMANAGER->GetX() - 16, MOUSEMANAGER->GetY() - 16, 1);
}

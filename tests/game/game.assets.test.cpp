// The game's run-time files (the resource definition files, the pictures they and the asset
// loader name, the English texts), the assets loaded from them, the sound source and the glyph
// effects.
#include "game/game.assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.audio.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.pixmap.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.bitmapfontloader.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imageloader.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.xmlhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

namespace fs = std::filesystem;

// Climbs from the test data folder by three parent_path calls. On a path that ends in a separator
// the first call only drops that separator: /r/tests/data/ becomes /r/tests/data, then /r/tests,
// then /r.
fs::path RepositoryRoot() {
  return TestDataPath("").parent_path().parent_path().parent_path();
}

// Six man looks and five woman looks, as many as the person files listed by DefinitionFiles. A new
// look needs an entry in both places, or its sprites are either not asked for or not declared.
const std::vector<std::string> kLooks = {"unit_Man_Office", "unit_grpMan2",   "unit_grpMan3",
                                         "unit_grpMan4",    "unit_grpMan5",   "unit_grpMan6",
                                         "unit_grpWoman",   "unit_grpWoman2", "unit_grpWoman3",
                                         "unit_grpWoman4",  "unit_grpWoman5"};

// The paths are relative to the repository root. One test hands them to a loader that has the root
// as its base, the other joins them to the root through CollectSprites.
std::vector<std::string> DefinitionFiles() {
  std::vector<std::string> files = {"config/gui.xml", "config/hud.xml"};
  for (int i = 1; i <= 6; ++i) {
    files.push_back("assets/gfx/man" + std::to_string(i) + "/man" + std::to_string(i) + ".xml");
  }
  for (int i = 1; i <= 5; ++i) {
    files.push_back("assets/gfx/woman" + std::to_string(i) + "/woman" + std::to_string(i) + ".xml");
  }
  return files;
}

// Every sprite name the widgets, the HUD, the datasheet skin and the person units fetch.
std::vector<std::string> FetchedSpriteNames() {
  std::vector<std::string> names = {"gfx_gui_button.default",
                                    "gfx_gui_button.datasheet",
                                    "gfx_gui_button.datasheet.positive",
                                    "gfx_gui_button.datasheet.negative",
                                    "gfx_gui_button.round",
                                    "gfx_gui_button.rounded",
                                    "gfx_gui_icon_arrowUp",
                                    "gfx_gui_icon_arrowDown",
                                    "gfx_gui_icon_arrowLeft",
                                    "gfx_gui_icon_arrowRight",
                                    "gfx_gui_panel",
                                    "gfx_gui_slider.gauge",
                                    "gfx_gui_slider.gauge.filled",
                                    "gfx_gui_slider.handle",
                                    "gfx_gui_tooltip.bg",
                                    "gfx_gui_tooltip.arrow.up",
                                    "gfx_gui_tooltip.arrow.down",
                                    "gfx_gui_tooltip.arrow.left",
                                    "gfx_gui_tooltip.arrow.right",
                                    "gfx_hud_top",
                                    "gfx_hud_top_main_bg",
                                    "gfx_hud_top_main",
                                    "gfx_mousecursor",
                                    "gfx_datasheet_border",
                                    "gfx_datasheet_content_1_top",
                                    "gfx_datasheet_content_1",
                                    "gfx_datasheet_content_1_bottom",
                                    "gfx_datasheet_content_2",
                                    "gfx_datasheet_box_neutral",
                                    "gfx_datasheet_bar_unfilled",
                                    "gfx_datasheet_bar_filled",
                                    "gfx_datasheet_bar_project_unfilled",
                                    "gfx_datasheet_bar_project_filled"};
  // Each look adds 4 directions x (5 idle + 8 walk frames) = 52 names and two avatars, so 54.
  // Frames count from 1, as in unit_grpMan2_walk_left_8. With 11 looks that makes 594 names on top
  // of the 33 fixed ones.
  for (const auto& look : kLooks) {
    for (const std::string direction : {"down", "up", "left", "right"}) {
      for (int frame = 1; frame <= 5; ++frame) {
        names.push_back(look + "_idle_" + direction + "_" + std::to_string(frame));
      }
      for (int frame = 1; frame <= 8; ++frame) {
        names.push_back(look + "_walk_" + direction + "_" + std::to_string(frame));
      }
    }
    names.push_back(look + "_avatar");
    names.push_back(look + "_avatar_small");
  }
  return names;
}

// The rectangle is in pixels of the picture `file`. A negative width marks a lone sprite, whose
// size is that of its picture and is not known from the definition. `frames` is read for lone
// sprites only and stays 0 for the children of a pack.
struct TDeclaredSprite {
  std::string file;
  int x = 0, y = 0, w = 0, h = 0;
  bool ninePatch = false;
  int frames = 0;
};

// The sprites a definition file declares, read the way the sprite loader reads them: pack
// children take their rectangle in the pack's picture, a lone sprite the whole picture.
void CollectSprites(const fs::path& root, const std::string& file,
                    std::map<std::string, TDeclaredSprite>& sprites) {
  auto xml = TXmlHelper::Create((root / file).string());
  // A failed ASSERT leaves only this helper, not the test that called it. The caller then goes on
  // with the next file, and the sprites not collected show up there as names that were not found.
  ASSERT_NE(xml->GetRootNode(), nullptr) << file;
  for (xmlNodePtr entry : TXmlHelper::GetNodeChildElements(xml->GetRootNode())) {
    const std::string type = TXmlHelper::GetNodeName(entry);
    const std::string url = TXmlHelper::FindValue(entry, "url");
    if (type == "sprite") {
      TDeclaredSprite sprite;
      sprite.file = url;
      // The picture is not opened here, so the size stays open as -1. The test that reads the map
      // takes this as the sign to skip the rectangle checks.
      sprite.w = sprite.h = -1;
      sprite.frames = TXmlHelper::FindValueInt(entry, "frames", 0);
      sprites[TXmlHelper::FindValue(entry, "name")] = sprite;
      continue;
    }
    // Anything that is not a sprite has to be a pack; another kind of entry in a definition file
    // fails here and is not silently passed over.
    ASSERT_EQ(type, "spritepack") << file;
    xmlNodePtr children = TXmlHelper::FindChild(entry, "children");
    ASSERT_NE(children, nullptr) << file;
    for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(children)) {
      TDeclaredSprite sprite;
      sprite.file = url;
      sprite.x = TXmlHelper::FindValueInt(child, "x");
      sprite.y = TXmlHelper::FindValueInt(child, "y");
      sprite.w = TXmlHelper::FindValueInt(child, "w");
      sprite.h = TXmlHelper::FindValueInt(child, "h");
      sprite.ninePatch = TXmlHelper::FindValueBool(child, "ninepatch", false);
      const std::string name = TXmlHelper::FindValue(child, "name");
      // This has to come before the assignment, because sprites[name] creates the entry. The
      // caller passes one map for all files, so a name used in two different files is caught as
      // well.
      EXPECT_EQ(sprites.count(name), 0u) << name << " declared twice";
      sprites[name] = sprite;
    }
  }
}

// A fresh framework with a fresh log and the loaders as the program registers them.
void StartLoaders() {
  // The reset comes first, to clear what an earlier test left. Run after the Init calls, it would
  // act on the log and the loaders they had just set up.
  ResetFramework();
  InitLogger();
  InitRegistryLoaders();
  InitRegistryImageLoader();
  InitRegistrySpriteLoader();
  InitRegistryBitmapFontLoader();
}

// Every test gets newly registered loaders and leaves an empty framework behind, so sprites loaded
// by one test cannot satisfy the lookups of the next.
class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartLoaders(); }
  void TearDown() override { ResetFramework(); }

  // As a member it is made before SetUp and removed after TearDown. The tests therefore run in an
  // empty working folder and must reach the game's files through RepositoryRoot.
  TTempWorkingFolder _folder;
};

TEST_F(GameFilesTest, DefinitionFilesLoadWithoutComplaint) {
  const fs::path root = RepositoryRoot();
  TRegistryLoader loader;
  // The definition files and the pictures they name are given as relative paths. The working
  // folder is a temporary one, so without this base none of them would be found.
  loader.SetBaseURI(root.string() + "/");
  for (const auto& file : DefinitionFiles()) {
    EXPECT_TRUE(loader.LoadFromXML(file, true)) << file;
  }
  // A true result from LoadFromXML is not taken as proof: any error, warning or "not found" that
  // was logged along the way fails the test too.
  for (const auto& line : AppLog->Strings) {
    EXPECT_EQ(line.find("ERR "), std::string::npos) << line;
    EXPECT_EQ(line.find("WRN "), std::string::npos) << line;
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
  }
  for (const auto& name : FetchedSpriteNames()) {
    // An unknown name yields the placeholder "defaultsprite" and not null, so the null check alone
    // would not notice a missing sprite. The name has to be compared as well.
    auto sprite = GetSpriteFromRegistry(name);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_NE(sprite->GetName(), "defaultsprite") << name;
  }
  // The skin's insets come from the border's content marks.
  auto insets = GetSpriteFromRegistry("gfx_datasheet_border")->GetNinePatchContentBorder();
  EXPECT_EQ(insets->GetLeft(), 7);
  EXPECT_EQ(insets->GetTop(), 8);
  EXPECT_EQ(insets->GetBottom(), 12);
}

TEST_F(GameFilesTest, EveryFetchedSpriteIsDeclaredInsideItsPicture) {
  const fs::path root = RepositoryRoot();
  std::map<std::string, TDeclaredSprite> sprites;
  // All files go into one map before the first lookup, since a fetched name may be declared in any
  // of them.
  for (const auto& file : DefinitionFiles()) CollectSprites(root, file, sprites);

  std::map<std::string, TPixmapPtr> pictures;
  for (const auto& name : FetchedSpriteNames()) {
    auto found = sprites.find(name);
    ASSERT_NE(found, sprites.end()) << name;
    const TDeclaredSprite& sprite = found->second;
    // A reference into the map, so each picture is decoded once however many sprites share it. A
    // failed load leaves null there and stops the test at the ASSERT below.
    auto& picture = pictures[sprite.file];
    if (!picture) picture = LoadPixmap((root / sprite.file).string());
    ASSERT_NE(picture, nullptr) << sprite.file;
    // A lone sprite covers its whole picture, so there is no rectangle to check. Its frames lie
    // side by side and must divide the width evenly: 128 pixels give 4 frames of 32, while 130
    // would leave 2 pixels over.
    if (sprite.w < 0) {
      if (sprite.frames > 0) {
        EXPECT_EQ(picture->Width() % sprite.frames, 0) << name;
      }
      continue;
    }
    EXPECT_GT(sprite.w, 0) << name;
    // x + w is the column just after the sprite, so it may equal the width: x 60 with w 40 still
    // fits a picture of 100.
    EXPECT_LE(sprite.x + sprite.w, picture->Width()) << name;
    EXPECT_LE(sprite.y + sprite.h, picture->Height()) << name;
    if (sprite.ninePatch) {
      // A nine-patch needs a mark in its top row and left column to stretch at all.
      bool top = false, left = false;
      // The loops leave out the corners, which belong to both the top row and the left column and
      // so mark neither. For w = 10 the columns 1 to 8 are read. Only alpha, the top byte of the
      // pixel, decides whether there is a mark.
      for (int x = 1; x < sprite.w - 1; ++x) {
        top |= (picture->ReadPixel(sprite.x + x, sprite.y) >> 24) != 0;
      }
      for (int y = 1; y < sprite.h - 1; ++y) {
        left |= (picture->ReadPixel(sprite.x, sprite.y + y) >> 24) != 0;
      }
      EXPECT_TRUE(top && left) << name;
    }
  }
  // The in-game cursor has four frames, chosen by the game's cursor state.
  EXPECT_EQ(sprites["gfx_mousecursor"].frames, 4);
}

// The pictures the asset loader reads by path, with the width their footprint needs: the
// extractor cuts a sheet of c columns and r rows out of (c + r) x 40 pixels.
TEST_F(GameFilesTest, PicturesReadByPathExistWithTheirFootprintWidth) {
  const fs::path root = RepositoryRoot();
  // A width of 0 means that the width is not checked. A 1x1 sheet needs (1 + 1) x 40 = 80 pixels.
  // The cursor is no such sheet: its 96 pixels are three frames of 32.
  std::map<std::string, int> widths = {
      {"assets/gfx/cursor.png", 96},         {"assets/gfx/tile_floor_1x1.png", 80},
      {"assets/gfx/tile_door_up.png", 80},   {"assets/gfx/tile_path_up.png", 80},
      {"assets/gfx/tile_grass_1x1.png", 80}, {"assets/gfx/logo.png", 0},
      {"assets/gfx/gameover.png", 0}};
  for (int i = 2; i <= 5; ++i)
    widths["assets/gfx/tile_grass_1x1_" + std::to_string(i) + ".png"] = 80;
  for (const std::string direction :
       {"top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right"}) {
    widths["assets/gfx/tile_wall_" + direction + ".png"] = 80;
  }
  // The five items in four views give 20 pictures, all with the 80 pixels of a single cell.
  for (const std::string item : {"bin", "boxes1", "boxes2", "plant1", "plant2"}) {
    for (const std::string view : {"_left_1x1", "_right_1x1", "_up_1x1", "_down_1x1"}) {
      widths["assets/gfx/item_item_" + item + view + ".png"] = 80;
    }
  }
  // Desks change their footprint with the view: 2x1 seen from the front or back, 1x2 from the
  // sides. The sum of columns and rows is 3 either way, so both need 120 pixels. The miniature is
  // 2x2 in every view and needs 160.
  for (const std::string device : {"lightbox", "soundpult", "computer", "miniature"}) {
    for (const std::string state : {"_off", "_on"}) {
      const std::string prefix = "assets/gfx/item_desk_" + device + state;
      if (device == "miniature") {
        for (const std::string view : {"_down_2x2", "_right_2x2", "_left_2x2", "_up_2x2"}) {
          widths[prefix + view + ".png"] = 160;
        }
      } else {
        for (const std::string view : {"_down_2x1", "_right_1x2", "_left_1x2", "_up_2x1"}) {
          widths[prefix + view + ".png"] = 120;
        }
      }
    }
  }
  // The map is complete only now. Entries with width 0 skip the width check but must still load
  // and have a transparent top-left pixel.
  for (const auto& [file, width] : widths) {
    auto picture = LoadPixmap((root / file).string());
    ASSERT_NE(picture, nullptr) << file;
    if (width > 0) {
      EXPECT_EQ(picture->Width(), width) << file;
    }
    // The extractor trims by the colour of the top-left pixel: it must be the empty background.
    EXPECT_EQ(picture->ReadPixel(0, 0) >> 24, 0u) << file;
  }
  EXPECT_TRUE(fs::is_regular_file(root / "assets/gfx/fonts/selawik/selawk.ttf"));
  EXPECT_TRUE(fs::is_regular_file(root / "assets/gfx/fonts/selawik/selawkb.ttf"));
}

TEST_F(GameFilesTest, EnglishTextsCoverEveryKeyOfTheGame) {
  auto english =
      TLocalizationLanguage::Create((RepositoryRoot() / "assets/locales/lang_en.txt").string(), "");
  ASSERT_EQ(english->languageCode, "en");
  std::vector<std::string> keys = {"CURRENCY",
                                   "NO_PRODUCTION",
                                   "EMPLOYEES",
                                   "APPLICANTS",
                                   "BUY",
                                   "SELL",
                                   "PRICE",
                                   "SELL_PRICE",
                                   "STARTED",
                                   "ASSIGNED_EMPLOYEES",
                                   "PRODUCTION_VALUES",
                                   "POINTS",
                                   "PRODUCTION_DEVICES",
                                   "PRODUCTION_DEVICE__SKILLS",
                                   "PRODUCTION_DEVICE_UPGRADES",
                                   "PRODUCTION",
                                   "DEVICE",
                                   "ENERGY",
                                   "PERSON_DETAILS",
                                   "JOB__DOB",
                                   "JOB__HIRED",
                                   "JOB__WAGE",
                                   "JOB__WORKING",
                                   "JOB__SKILLS",
                                   "JOB__SHIFT",
                                   "JOB__HIRE",
                                   "JOB__FIRE",
                                   "FIRE",
                                   "JOB__HIRE_FOR_X_A_DAY",
                                   "JOB__CLICK_TO_HIRE_THIS_PERSON",
                                   "JOB__CLICK_TO_FIRE_THIS_PERSON",
                                   "JOB__ASSIGN_SHIFT",
                                   "JOB__CLICK_TO_ASSIGN_SHIFT",
                                   "DAY",
                                   "DAY_SHORT",
                                   "HOUR_SHORT",
                                   "MINUTE_SHORT",
                                   "COUNTRY_CODE_US",
                                   "COUNTRY_NAME_US"};
  // These keys are put together from the lower-case device names, so the language file has to
  // answer to DEVICE_computer and the like.
  for (const std::string device : {"computer", "miniature", "soundpult", "lightbox"}) {
    keys.push_back("DEVICE_" + device);
  }
  // Each skill needs two texts, one under its bare name and one with the SKILL_ prefix.
  for (const std::string skill : {"writing", "coding", "gfx", "sfx", "animation"}) {
    keys.push_back(skill);
    keys.push_back("SKILL_" + skill);
  }
  for (const std::string day :
       {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"}) {
    keys.push_back("WEEK_SHORT_" + day);
    keys.push_back("WEEK_LONG_" + day);
  }
  for (const auto& key : keys) EXPECT_TRUE(english->Has(key)) << key;
  // Having the key is not enough here: a text that lost its %X% marker would leave no place for
  // the value.
  EXPECT_NE(english->Get("JOB__HIRE_FOR_X_A_DAY").find("%X%"), std::string::npos);
}

class SimpleSoundSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    // The probe says yes whatever it is asked, so the result does not depend on the sound hardware
    // of the machine that runs the tests.
    SetAudioEngineProbe([](const std::string&) { return true; });
  }
  void TearDown() override { ResetFramework(); }

  TTempWorkingFolder _folder;
  TCapturedConsole _console;
};

TEST_F(SimpleSoundSourceTest, MakesAChannelOnTheFirstPlayEvenWhileMuted) {
  auto manager = GetSoundManager();
  // Muted before the first play, to show that muting does not keep the channel from being made.
  manager->MuteSfx(true);
  auto source = TSimpleSoundSource::Create();
  // Asking for a channel must not create one; only playing does. Otherwise the check after PlaySfx
  // would prove nothing.
  EXPECT_EQ(source->GetSfxChannelByName("click"), nullptr);
  source->PlaySfx("click", nullptr);
  auto channel = source->GetSfxChannelByName("click");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(source->GetChannelForSfx("click"), channel);
  // The base class's map is not where the channel lives.
  EXPECT_TRUE(source->TSoundSourceElement::SfxChannels.empty());
  // A second play keeps the channel, and the source is registered once under its GUID.
  source->PlaySfxOrPlaylist("click", nullptr, true);
  EXPECT_EQ(source->GetSfxChannelByName("click"), channel);
  // The number 1 shows that the second play did not register the source anew. It also relies on
  // the reset in SetUp, as other tests in the same process make sources of their own.
  EXPECT_EQ(source->GetGUID(), "SimpleSfx-1");
  EXPECT_EQ(manager->GetSoundSource("SimpleSfx-1"), source);
  // There is no expectation to check: stopping a name without a channel just has to return
  // normally.
  source->Stop("never played");
}

TEST_F(SimpleSoundSourceTest, SitsInTheScreenCentreAndPlaysLouder) {
  // Odd sizes show the halves are whole numbers.
  auto graphics = GetGraphicsManager();
  // The designed size lives in the shared graphics manager, so the old values are kept and put
  // back as soon as the centre has been taken.
  const int width = graphics->designedWidth, height = graphics->designedHeight;
  graphics->designedWidth = 1921;
  graphics->designedHeight = 1081;
  auto source = TSimpleSoundSource::Create();
  auto center = source->GetCenter();
  graphics->designedWidth = width;
  graphics->designedHeight = height;
  // Whole-number halves: 1921 / 2 gives 960 and 1081 / 2 gives 540, with the remainder dropped.
  EXPECT_EQ(center->x, 960);
  EXPECT_EQ(center->y, 540);
  EXPECT_EQ(center->z, 0);
  EXPECT_FALSE(source->IsMovable());
  EXPECT_TRUE(source->GetIsHearable());
  auto first = source->GetSfxSettings("a");
  EXPECT_FLOAT_EQ(first->defaultVolume, 1.5f);
  // Two requests for the same name give two objects, so a caller that changes its settings does
  // not change those of another.
  EXPECT_NE(source->GetSfxSettings("a"), first);
}

// Loads the assets from a copy of the game's files in a fresh working folder, so single files
// can be taken away.
class AssetsTest : public ::testing::Test {
 protected:
  // The held assets are dropped before the framework is reset, the same order as in TearDown.
  // Without that, GetAssets could hand out the object of an earlier test and load nothing.
  void SetUp() override {
    TAssets::ResetForTests();
    StartLoaders();
    const fs::path root = RepositoryRoot();
    // The working folder is already the temporary one, so the copies land under the same relative
    // paths the asset loader uses. A test can delete files there without touching the repository.
    fs::copy(root / "config", "config", fs::copy_options::recursive);
    fs::copy(root / "assets", "assets", fs::copy_options::recursive);
  }
  void TearDown() override {
    TAssets::ResetForTests();
    ResetFramework();
  }

  // Looks for part of a line, so a test need not know what else the logger writes into it.
  static bool Logged(const std::string& text) {
    for (const auto& line : AppLog->Strings) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  TTempWorkingFolder _folder;
  TCapturedConsole _console;
};

TEST_F(AssetsTest, LoadsOnceAndRegistersEveryName) {
  auto assets = GetAssets();
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(assets->initialized, 1);
  // The second call must return the very same object; a new one would mean that everything was
  // loaded twice.
  EXPECT_EQ(GetAssets(), assets);
  EXPECT_TRUE(Logged("Loaded assets"));
  ASSERT_NE(assets->mouseCursor, nullptr);
  // The picture is 96 pixels wide and is cut into frames of 32, which gives 3. This cursor is
  // separate from the sprite gfx_mousecursor, which has four.
  EXPECT_EQ(assets->mouseCursor->FrameCount(), 3);
  ASSERT_NE(assets->logo, nullptr);
  EXPECT_EQ(assets->logo->GetName(), "logo");
  ASSERT_NE(assets->gameover, nullptr);
  // The logo is reached through its field only. The plain registry lookup gives back the null
  // passed as default, where GetSpriteFromRegistry would answer with a placeholder.
  EXPECT_EQ(GetRegistry()->Get("logo", nullptr, ""), nullptr);
  EXPECT_EQ(assets->bg, nullptr);
  ASSERT_NE(assets->SimpleSoundSource, nullptr);

  std::vector<std::string> names = FetchedSpriteNames();
  for (const std::string wall :
       {"top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right"}) {
    names.push_back("tile_wall_" + wall);
  }
  // Cut sheets are registered cell by cell, with the footprint and then the cell, both as column x
  // row, counted from 0 for the cell. So 2x1_1x0 is the second column of a sheet two wide, and
  // 1x2_0x1 the second row of one two high.
  for (const std::string tile :
       {"tile_floor_1x1", "tile_door_up_1x1", "tile_path_up_1x1", "tile_grass_1x1",
        "tile_grass_1x1_5", "item_item_bin_left_1x1", "item_item_plant2_down_1x1",
        "item_desk_computer_off_down_2x1_1x0", "item_desk_lightbox_on_left_1x2_0x1",
        "item_desk_miniature_on_left_2x2_0x1", "item_desk_computer_list",
        "item_desk_miniature_list", "item_desk_soundpult_list", "item_desk_lightbox_list"}) {
    names.push_back(tile);
  }
  for (const auto& name : names) {
    auto sprite = GetSpriteFromRegistry(name);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_NE(sprite->GetName(), "defaultsprite") << name;
  }
  // A pack carries the name of its sheet with _pack added. A missing one comes back as
  // "defaultsprite_pack", so again the name decides and not a null check.
  EXPECT_NE(GetSpritePackFromRegistry("tile_floor_1x1_pack")->name, "defaultsprite_pack");
  EXPECT_NE(GetSpritePackFromRegistry("item_desk_computer_off_down_2x1_pack")->name,
            "defaultsprite_pack");
  // The empty cell of a four-cell layout leaves three cell sprites, and only switched-off desks
  // give list pictures.
  EXPECT_EQ(GetSpritePackFromRegistry("item_desk_miniature_off_down_2x2_pack")->sprites.size(), 3u);
  EXPECT_EQ(GetRegistry()->Get("item_desk_computer_on_list", nullptr, ""), nullptr);

  EXPECT_EQ(TLocalization::GetCurrentLanguageCode(), "en");
  EXPECT_EQ(TLocalization::GetString("CURRENCY"), "$");
  auto fonts = GetBitmapFontManager();
  ASSERT_NE(fonts->baseFont, nullptr);
  ASSERT_NE(fonts->baseFontBold, nullptr);
  EXPECT_EQ(fonts->baseFont->FSize, 12);
  // The lowest style bit stands for bold. The mask leaves the other bits open, so a further style
  // would not fail the check.
  EXPECT_EQ(fonts->baseFontBold->FStyle & 1, 1);
}

// The budget is what the live holders of the game's files hold: loading the game's files again
// (a look's definitions, the languages) replaces what they held without adding to it, and when
// everything that holds them goes, every byte comes back.
TEST_F(AssetsTest, TheBudgetHoldsWhatTheGamesFilesHoldAndGetsItAllBack) {
  // Taken as a baseline and compared at the end, so the test does not assume that nothing was
  // charged before it.
  const int64_t before = FileBudgetCharged();
  // The result is deliberately not kept in a variable. A pointer held here would keep the assets
  // alive past ResetForTests, and their bytes would still be charged at the last check.
  ASSERT_NE(GetAssets(), nullptr);
  const int64_t loaded = FileBudgetCharged();
  EXPECT_GT(loaded, before);

  // The loader is still alive at the last check, so it must not hold on to charged bytes itself.
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("assets/gfx/man1/man1.xml", true));
  EXPECT_TRUE(loader.LoadFromXML("config/gui.xml", true));
  EXPECT_EQ(FileBudgetCharged(), loaded);
  TLocalization::LoadLanguageFiles("assets/locales/lang_*.txt", "en");
  TLocalization::SetCurrentLanguage("en");
  EXPECT_EQ(FileBudgetCharged(), loaded);

  // Both resets are needed, as the assets object and the framework each hold loaded files.
  // TearDown runs them again, so they must cope with having nothing left to release.
  TAssets::ResetForTests();
  ResetFramework();
  EXPECT_EQ(FileBudgetCharged(), before);
}

TEST_F(AssetsTest, MissingHudFileIsLoggedAndLoadingGoesOn) {
  fs::remove("config/hud.xml");
  auto assets = GetAssets();
  EXPECT_EQ(assets->initialized, 1);
  EXPECT_TRUE(Logged("file 'config/hud.xml' not found or invalid."));
  // Only the sprites of the missing file turn into the placeholder; those of gui.xml are loaded as
  // usual.
  EXPECT_EQ(GetSpriteFromRegistry("gfx_hud_top")->GetName(), "defaultsprite");
  EXPECT_NE(GetSpriteFromRegistry("gfx_gui_button.default")->GetName(), "defaultsprite");
}

TEST_F(AssetsTest, MissingDecorationPictureStopsTheStart) {
  // Removed before the first GetAssets call, which does the loading. Unlike a missing definition
  // file, a missing picture of this kind ends the load with an exception.
  fs::remove("assets/gfx/item_item_bin_up_1x1.png");
  EXPECT_THROW(GetAssets(), std::exception);
  const auto& lines = _console.Lines();
  // The console must hold exactly this line, since std::find compares whole strings, while the log
  // below is only searched for the text.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "failed to load: assets/gfx/item_item_bin_up_1x1.png"),
      lines.end());
  EXPECT_TRUE(Logged("Image is null. Cannot create \"item_item_bin_up_1x1\"."));
}

// Pictures the game names in code are charged to the file budget like those of its definitions:
// with the budget spent before the start (by mods, say), the cursor, a sheet that is cut and the
// logo are each left out with a line naming the file, and the start goes on with the placeholder
// for them (as it does without the definitions, fonts and texts that the budget leaves out too).
// The placeholders are made past the budget, and counted: what they hold comes back with them.
TEST_F(AssetsTest, PicturesNamedInCodePastTheFileBudgetGetThePlaceholder) {
  // Set before GetAssets, because the files are read during that first call. With a limit of 0 any
  // picture that costs something is refused.
  const TFileBudgetOverride budget(0);
  auto assets = GetAssets();
  EXPECT_EQ(assets->initialized, 1);
  const struct {
    const char* path;
    int width, height;
  } refused[] = {{"assets/gfx/cursor.png", 96, 32},
                 {"assets/gfx/tile_floor_1x1.png", 80, 62},
                 {"assets/gfx/logo.png", 640, 260}};
  for (const auto& picture : refused) {
    // The text breaks off before the number of bytes held, which depends on what was charged up to
    // that moment. The cost of the picture itself is worked out with PictureCost and not written
    // out here.
    EXPECT_TRUE(Logged("File \"" + std::string(picture.path) + "\" is " +
                       std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                       " pixels, " + std::to_string(PictureCost(picture.width, picture.height)) +
                       " bytes decoded, and the files loaded hold "))
        << picture.path;
  }
  EXPECT_TRUE(Logged(" of at most 0 bytes. Not loaded."));
  ASSERT_NE(assets->mouseCursor, nullptr);
  // The placeholder is cut into the same three frames as the real cursor, so code that picks a
  // frame by its index keeps working.
  EXPECT_EQ(assets->mouseCursor->FrameCount(), 3);
  EXPECT_EQ(assets->mouseCursor->frames[1]->ReadPixel(15, 15), 0xFFFFFFFFu);  // the white cross
  // The real logo is 640 pixels wide, so a width of 32 shows that the placeholder has taken its
  // place.
  EXPECT_EQ(assets->logo->parent->image->width, 32);
  // The sheet was refused, yet its pack is still registered under its own name and not missing
  // from the registry.
  EXPECT_NE(GetSpritePackFromRegistry("tile_floor_1x1_pack")->name, "defaultsprite_pack");
  // Above 0 although the limit is 0: the placeholders are not refused, but they are counted.
  EXPECT_GT(FileBudgetCharged(), 0);
  // This local pointer has to go first. While it holds the assets, the two resets cannot bring the
  // charge down to 0.
  assets.reset();
  TAssets::ResetForTests();
  ResetFramework();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// A 4 x 4 glyph, white and fully opaque, placed 3 pixels below the top of its cell.
TBitmapFontCharPtr SquareGlyph() {
  auto pix = TPixmap::Create(4, 4, PF_RGBA8888);
  pix->ClearPixels(0xFFFFFFFF);
  auto glyph = std::make_shared<TBitmapFontChar>();
  // The glyph starts at column 0 and row 3, measures 4 x 4 and advances by 5, one pixel more than
  // its width. The effect tests work from these numbers.
  glyph->Init(LoadImage(pix), 0, 3, 4, 4, 5);
  return glyph;
}

TEST_F(AssetsTest, GlyphEffectsShadeAndGrowTheGlyph) {
  auto font = GetBitmapFontManager()->Add(
      "effects", RepositoryRoot().string() + "/assets/gfx/fonts/selawik/selawk.ttf", 20, 0);
  auto config = std::make_shared<TData>();

  auto flat = SquareGlyph();
  // Without a "size" in the config there is no shadow to draw, and the very same glyph comes back
  // with its image still 4 pixels wide.
  EXPECT_EQ(Font_AddShadow(*font, 'a', flat, config), flat);
  EXPECT_EQ(flat->img->frames[0]->Width(), 4);

  // A shadow of size 2 enlarges everything by 2: the image from 4 to 6 pixels each way, the
  // advance from 5 to 7 and the area from 4 to 6.
  config->AddNumber("size", 2);
  auto shadowed = Font_AddShadow(*font, 'a', SquareGlyph(), config);
  auto pix = LockImage(shadowed->img, 0);
  EXPECT_EQ(pix->Width(), 6);
  EXPECT_EQ(pix->Height(), 6);
  EXPECT_FLOAT_EQ(shadowed->charWidth, 7);
  EXPECT_FLOAT_EQ(shadowed->area->GetW(), 6);
  EXPECT_EQ(pix->ReadPixel(0, 0), 0xFFFFFFFFu);  // the glyph stays on top
  // The glyph itself covers only the pixels 0 to 3, so whatever is found at (5, 5) can come from
  // the shadow alone.
  const uint32_t shadow = pix->ReadPixel(5, 5);
  EXPECT_GT(shadow >> 24, 0u);
  EXPECT_EQ(shadow & 0xFFFFFF, 0u);  // black

  // Starts from a new white glyph, so the shading is not mixed with the shadow. The null config
  // must be accepted and give the default gradient.
  auto shaded = Font_AddGradient(*font, 'a', SquareGlyph(), nullptr);
  pix = LockImage(shaded->img, 0);
  // The first and last row of the 4 pixel glyph. Both stay opaque, and comparing the lowest byte,
  // one colour channel, is enough to show that it gets darker downwards.
  const uint32_t top = pix->ReadPixel(0, 0), bottom = pix->ReadPixel(0, 3);
  EXPECT_EQ(top >> 24, 255u);
  EXPECT_EQ(bottom >> 24, 255u);
  EXPECT_GT(top & 0xFF, bottom & 0xFF);
  EXPECT_LT(top & 0xFF, 255u);  // the glyph starts below the top of its cell
}

}  // namespace

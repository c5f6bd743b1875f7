#include "quorm/base.util.registry.spriteloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/platform.filebudget.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"
#include "quorm/base.util.registry.imageloader.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

// An 80 x 32 sheet: a nine-patch sprite in (0, 0, 64, 32) with stretch marks at columns 10..20
// and rows 5..10, and grey everywhere inside; a 16 x 16 grey square at (64, 0).
void SaveSheet(const std::string& path) {
  auto pix = TPixmap::Create(80, 32, PF_RGBA8888);
  pix->ClearPixels(0);
  for (int y = 1; y < 31; ++y)
    for (int x = 1; x < 63; ++x) pix->WritePixel(x, y, 0xFF808080);
  for (int x = 10; x <= 20; ++x) pix->WritePixel(x, 0, 0xFF000000);
  for (int y = 5; y <= 10; ++y) pix->WritePixel(0, y, 0xFF000000);
  for (int y = 0; y < 16; ++y)
    for (int x = 64; x < 80; ++x) pix->WritePixel(x, y, 0xFF808080);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  ASSERT_TRUE(SavePixmapPNG(*pix, path));
}

class SpriteLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    InitRegistryLoaders();
    InitRegistryImageLoader();
    InitRegistrySpriteLoader();
    SaveSheet("sheet.png");
  }
  void TearDown() override { ResetFramework(); }

  void Load(const std::string& entries, const std::string& file = "defs.xml", bool force = true) {
    folder.Write(file, "<resources>" + entries + "</resources>");
    TRegistryLoader reader;
    ASSERT_TRUE(reader.LoadFromXML(file, force));
  }
  static std::shared_ptr<TRegistrySpriteLoader> Loader() {
    return std::dynamic_pointer_cast<TRegistrySpriteLoader>(
        TRegistryLoader::GetResourceLoader("sprite"));
  }
  static std::shared_ptr<TData> Script(const std::string& command, const std::string& src,
                                       const std::string& dest) {
    auto script = std::make_shared<TData>();
    script->AddString("do", command).AddString("src", src).AddString("dest", dest);
    script->AddString("r", "255").AddString("g", "0").AddString("b", "0");
    return script;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

TEST_F(SpriteLoaderTest, LoadersTakeTheirTypes) {
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("image"), Loader());
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("spritepack"), Loader());
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("pixmap")->name, "Image");
  EXPECT_EQ(Loader()->name, "Sprite");
  EXPECT_EQ(Loader()->directLoading, 0);
}

TEST_F(SpriteLoaderTest, PackEntryStoresPackSpritesAndScriptResults) {
  Load(
      "<spritepack name=\"P\" url=\"sheet.png\">"
      "<children><a name=\"S1\" x=\"0\" y=\"0\" w=\"64\" h=\"32\" ninepatch=\"1\"/>"
      "<b name=\"S2\" x=\"64\" y=\"0\" w=\"16\" h=\"16\" frames=\"2\" offsetLeft=\"3\"/></children>"
      "<scripts><script do=\"COLORIZECOPY\" src=\"S1\" dest=\"S3\" r=\"255\" g=\"0\" b=\"0\"/>"
      "</scripts></spritepack>");
  const auto pack = GetSpritePackFromRegistry("p");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->sprites.size(), 2u);
  const auto s1 = GetSpriteFromRegistry("s1");
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->parent, pack);
  EXPECT_TRUE(s1->IsNinePatchEnabled());
  EXPECT_EQ(s1->GetNinePatchBorderDimension()->GetLeft(), 9);
  EXPECT_EQ(s1->GetNinePatchBorderDimension()->GetTop(), 4);
  const auto s2 = GetSpriteFromRegistry("S2");
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->frames, 2);
  EXPECT_EQ(s2->frameW, 8);
  EXPECT_EQ(s2->area->GetX(), 64);
  EXPECT_EQ(s2->offset->GetLeft(), 3);
  const auto s3 = GetSpriteFromRegistry("s3");
  ASSERT_NE(s3, nullptr);
  EXPECT_NE(s3->parent, pack);
  EXPECT_EQ(s3->parent->image->frames[0]->ReadPixel(5, 5), 0xFF800000u);
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(5, 5), 0xFF808080u);
}

TEST_F(SpriteLoaderTest, ImageEntriesBecomeSprites) {
  Load("<image name=\"pic\" url=\"sheet.png\" r=\"0\" g=\"0\" b=\"255\"/>");
  EXPECT_EQ(GetImageFromRegistry("pic"), nullptr);
  const auto sprite = GetSpriteFromRegistry("pic");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "pic");
  EXPECT_EQ(sprite->area->GetW(), 80);
  EXPECT_EQ(sprite->parent->image->frames[0]->ReadPixel(64, 0), 0xFF000080u);
}

TEST_F(SpriteLoaderTest, MissingSpritesGetThePlaceholderUntilTheyLoad) {
  Load("<sprite name=\"late\" url=\"sheet.png\" x=\"64\" w=\"16\" h=\"16\"/>", "defs.xml", false);
  const auto placeholder = GetSpriteFromRegistry("late");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->GetName(), "defaultsprite");
  EXPECT_TRUE(placeholder->IsNinePatchEnabled());
  EXPECT_EQ(placeholder->GetNinePatchBorderDimension()->GetLeft(), 11);
  EXPECT_EQ(placeholder->GetNinePatchBorderDimension()->GetRight(), 12);
  EXPECT_EQ(GetSpritePackFromRegistry("none"), placeholder->parent);
  auto own = std::make_shared<TSprite>();
  EXPECT_EQ(GetSpriteFromRegistry("late", own), own);

  const auto queue = TRegistryUnloadedResourceCollection::GetInstance();
  while (!queue->FinishedLoading()) queue->Update();
  const auto loaded = GetSpriteFromRegistry("late");
  EXPECT_EQ(loaded->GetName(), "late");
  EXPECT_EQ(loaded->GetWidth(false), 16);
}

TEST_F(SpriteLoaderTest, FailuresAreLogged) {
  Load(
      "<sprite name=\"ghost\" url=\"nowhere.png\"/><spritepack name=\"gp\" url=\"nothere.png\"/>"
      "<sprite name=\"nourl\"/>");
  EXPECT_TRUE(
      WasLogged("ERR      | TSPRITE.INITFROMCONFIG(): Image is null. Cannot create \"ghost\" "
                "out of \"nowhere.png\"."));
  EXPECT_TRUE(
      WasLogged("ERR      | TREGISTRYSPRITELOADER.LOADSPRITEFROMCONFIG(): File "
                "\"nowhere.png\" could not be loaded as sprite."));
  EXPECT_TRUE(
      WasLogged("ERR      | TREGISTRYSPRITELOADER.LOADSPRITEPACKFROMCONFIG(): File "
                "\"nothere.png\" is missing or corrupt."));
  EXPECT_TRUE(
      WasLogged("WRN      | TREGISTRYIMAGELOADER.LOADFROMXML: Node \"<sprite>\" contained no "
                "or empty url field. Skipped."));
  EXPECT_EQ(TRegistryUnloadedResourceCollection::GetInstance()->GetFailedCount(), 2);
  EXPECT_EQ(GetSpriteFromRegistry("ghost")->GetName(), "defaultsprite");

  TLogger::lastLoggedFunction.clear();  // so the function name is not blanked as a repeat
  EXPECT_EQ(Loader()->LoadSpritePackFromConfig(std::make_shared<TData>()), nullptr);
  EXPECT_TRUE(
      WasLogged("ERR      | TREGISTRYSPRITELOADER.LOADSPRITEPACKFROMCONFIG(): Url is missing."));
}

// Picture files as a modder could hand them over: each is refused with the log line, the pack
// and its sprites stay the placeholder, and nothing of the claimed size is allocated.
TEST_F(SpriteLoaderTest, BadPictureFilesGiveTheLogLineAndThePlaceholder) {
  folder.Write("huge.png", PngClaimingSize(30000, 30000));
  folder.Write("wide.png", PngClaimingSize(20000, 20000));
  const std::string urls[] = {"huge.png", "wide.png", "/dev/zero", "."};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const std::string sprite = "in" + url;
    TLogger::lastLoggedFunction.clear();
    Load("<spritepack name=\"pack" + url + "\" url=\"" + url + "\"><children><sprite name=\"" +
         sprite + "\" x=\"0\" w=\"8\" h=\"8\"/></children></spritepack>");
    EXPECT_TRUE(WasLogged("ERR      | TREGISTRYSPRITELOADER.LOADSPRITEPACKFROMCONFIG(): File \"" +
                          url + "\" is missing or corrupt."));
    EXPECT_EQ(GetSpriteFromRegistry(sprite)->GetName(), "defaultsprite");
  }
}

// Negative sizes and frame counts from a definition file are logged and taken as 0 (for frames:
// no frames, the default): no sprite gets a negative size.
TEST_F(SpriteLoaderTest, NegativeSpriteGeometryIsLoggedAndReplaced) {
  Load(
      "<spritepack name=\"neg\" url=\"sheet.png\"><children>"
      "<sprite name=\"negsize\" x=\"0\" w=\"-5\" h=\"-2147483648\" frames=\"-3\"/>"
      "</children></spritepack>");
  const auto negsize = GetSpriteFromRegistry("negsize");
  ASSERT_EQ(negsize->GetName(), "negsize");
  EXPECT_EQ(negsize->area->GetW(), 0);
  EXPECT_EQ(negsize->area->GetH(), 0);
  EXPECT_EQ(negsize->frames, 0);
  for (const char* line :
       {"\"negsize\": negative w -5 taken as 0.", "\"negsize\": negative h -2147483648 taken as 0.",
        "\"negsize\": negative frames -3 taken as 0."}) {
    bool found = false;
    for (const auto& logged : LoggedLines())
      found = found || logged.find(line) != std::string::npos;
    EXPECT_TRUE(found) << line;
  }
}

TEST_F(SpriteLoaderTest, PackFileIsFoundBesideItsDefinition) {
  SaveSheet("config/art/sheet2.png");
  Load(
      "<spritepack name=\"near\" url=\"art/sheet2.png\"><children>"
      "<c name=\"tile\" x=\"64\" w=\"16\" h=\"16\"/></children></spritepack>",
      "config/defs.xml");
  const auto pack = GetSpritePackFromRegistry("near");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->name, "near");
  EXPECT_EQ(GetSpriteFromRegistry("tile")->parent, pack);
}

TEST_F(SpriteLoaderTest, ScriptCommands) {
  Load(
      "<spritepack name=\"P\" url=\"sheet.png\"><children>"
      "<a name=\"big\" w=\"64\" h=\"32\" offsetTop=\"2\" frames=\"2\"/>"
      "<b name=\"small\" x=\"64\" w=\"16\" h=\"16\"/></children></spritepack>");
  const auto pack = GetSpritePackFromRegistry("P");
  const auto loader = Loader();

  // A source that names no sprite of the pack copies the whole pack image into a new pack.
  loader->RunScriptData(Script("COLORIZECOPY", "nothing", "RedPack"), pack);
  const auto redPack = GetSpritePackFromRegistry("redpack");
  ASSERT_NE(redPack, GetSpritePackFromRegistry("P"));
  EXPECT_EQ(redPack->name, "redpack");
  EXPECT_EQ(redPack->image->width, 80);
  EXPECT_EQ(redPack->image->frames[0]->ReadPixel(70, 5), 0xFF800000u);

  // Into an existing sprite's area, coloured.
  loader->RunScriptData(Script("copysprite", "big", "small"), pack);
  EXPECT_EQ(pack->image->frames[0]->ReadPixel(65, 1), 0xFF800000u);

  // A new sprite: only x and y given, the rest taken from the source.
  auto add = Script("ADDCOPYSPRITE", "small", "Copy");
  add->AddString("x", "40").AddString("y", "16");
  loader->RunScriptData(add, pack);
  const auto copy = GetSpriteFromRegistry("copy");
  ASSERT_EQ(copy->parent, pack);
  EXPECT_EQ(copy->area->SerializeTRectangleToString(), "40,16,16,16");
  EXPECT_EQ(pack->sprites.back(), copy);
  auto addBig = Script("ADDCOPYSPRITE", "big", "copy2");
  addBig->AddString("x", "0").AddString("y", "0");
  loader->RunScriptData(addBig, pack);
  const auto copy2 = GetSpriteFromRegistry("copy2");
  EXPECT_EQ(copy2->frames, 2);
  EXPECT_EQ(copy2->offset->GetTop(), 2);

  // Needs not met: nothing happens.
  loader->RunScriptData(Script("COLORIZECOPY", "big", ""), pack);
  loader->RunScriptData(Script("COPYSPRITE", "big", "missing"), pack);
  EXPECT_EQ(GetRegistry()->Get("missing"), nullptr);

  try {
    loader->RunScriptData(Script("Flip", "big", "x"), pack);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "sprite script contains unknown command: \"Flip\"");
  }
}

TEST_F(SpriteLoaderTest, SpriteGroups) {
  const auto make = [](const std::string& name) {
    auto sprite = std::make_shared<TSprite>();
    sprite->name = name;
    GetRegistry()->Set(name, sprite);
    return sprite;
  };
  const auto walk1 = make("walk1");
  const auto walk2 = make("walk2");
  make("walk4");
  EXPECT_EQ(GetSpriteGroupFromRegistry("walk"), (std::vector<TSpritePtr>{walk1, walk2}));

  TRegistryLoader defaults;  // creates the placeholder
  const auto byName = GetSpriteGroupFromRegistry("run", BoxString("nothing"));
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0]->GetName(), "defaultsprite");
  EXPECT_EQ(GetSpriteGroupFromRegistry("run", BoxString("walk2")),
            (std::vector<TSpritePtr>{walk2}));
  EXPECT_EQ(GetSpriteGroupFromRegistry("run", walk1), (std::vector<TSpritePtr>{walk1}));
  EXPECT_TRUE(GetSpriteGroupFromRegistry("run").empty());
}

// Many definitions naming one picture: it is read and decoded once; a sprite that colours its
// pixels gets a copy, and the others keep the file's pixels.
TEST_F(SpriteLoaderTest, APictureNamedByManyDefinitionsIsDecodedOnce) {
  std::string entries;
  for (int i = 0; i < 12; ++i) {
    entries += "<sprite name=\"s" + std::to_string(i) + "\" url=\"sheet.png\"/>";
  }
  entries += "<sprite name=\"red\" url=\"./sheet.png\" r=\"255\" g=\"0\" b=\"0\"/>";
  entries +=
      "<spritepack name=\"p\" url=\"sheet.png\"><children><sprite name=\"c\" x=\"64\" "
      "w=\"16\" h=\"16\"/></children></spritepack>";
  entries += "<pixmap name=\"pix\" url=\"sheet.png\"/>";
  Load(entries);
  EXPECT_EQ(GetImageFileCache().FilesDecoded(), 1);
  EXPECT_EQ(GetSpriteFromRegistry("s0")->parent->image,
            GetSpriteFromRegistry("s11")->parent->image);
  EXPECT_EQ(GetSpriteFromRegistry("s0")->parent->image, GetSpritePackFromRegistry("p")->image);
  EXPECT_NE(GetSpriteFromRegistry("red")->parent->image,
            GetSpriteFromRegistry("s0")->parent->image);
  EXPECT_EQ(GetSpriteFromRegistry("red")->GetPixmap(-1)->ReadPixel(70, 5), 0xFF800000u);
  EXPECT_EQ(GetSpriteFromRegistry("s0")->GetPixmap(-1)->ReadPixel(70, 5), 0xFF808080u);
  // The file's picture plus the one coloured copy.
  EXPECT_EQ(GetImageFileCache().ChargedPixels(), 2 * 80 * 32);

  // Released with the registry's resources: a new load reads the file again.
  GetRegistry()->Init();
  EXPECT_EQ(GetImageFileCache().FilesDecoded(), 0);
  Load("<sprite name=\"again\" url=\"sheet.png\"/>");
  EXPECT_EQ(GetImageFileCache().FilesDecoded(), 1);
}

// Pictures beyond the limits of one picture, or of all of them together, are refused from their
// header with a line naming the file and the limit; their sprites get the placeholder.
TEST_F(SpriteLoaderTest, PicturesBeyondTheBudgetsAreRefusedWithTheLimitLogged) {
  folder.Write("big.png", PngClaimingSize(8192, 8192));
  folder.Write("long.png", PngClaimingSize(8193, 16));
  for (const std::string name : {"big", "long"}) {
    std::string entries;
    for (int i = 0; i < 12; ++i) {
      entries += "<sprite name=\"" + name + std::to_string(i) + "\" url=\"" + name + ".png\"/>";
    }
    Load(entries);
    EXPECT_EQ(GetSpriteFromRegistry(name + "11")->GetName(), "defaultsprite");
  }
  const auto lines = LoggedLines();
  for (const std::string line :
       {"LOAD ERR | TIMAGEFILECACHE: File \"big.png\" is 8192 x 8192 pixels: a picture may have "
        "at most 16777216 pixels and 8192 per side. Not loaded.",
        "LOAD ERR | TIMAGEFILECACHE: File \"long.png\" is 8193 x 16 pixels: a picture may have "
        "at most 16777216 pixels and 8192 per side. Not loaded."}) {
    // Once per load, however many sprites name the file.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
  EXPECT_EQ(GetImageFileCache().FilesDecoded(), 0);

  ASSERT_TRUE(
      GetImageFileCache().CountCopy(TImageFileCache::kMaxTotalPixels - 100, "filler", false));
  Load("<sprite name=\"late\" url=\"sheet.png\"/>");
  EXPECT_EQ(GetSpriteFromRegistry("late")->GetName(), "defaultsprite");
  EXPECT_TRUE(WasLogged(
      "LOAD ERR | TIMAGEFILECACHE: The picture of \"sheet.png\" (80 x 32) is not made: it needs "
      "2560 pixels, and the pictures loaded hold 67108764 of at most 67108864."));
}

// The copies the loaders make of a picture (a coloured sprite) hold a charge of their own like
// the picture: past the file budget a copy is not made, with a line naming it, and its sprite
// gets the placeholder.
TEST_F(SpriteLoaderTest, CopiesOfPicturesAreChargedToTheFileBudget) {
  const std::string entries =
      "<sprite name=\"grey\" url=\"sheet.png\"/>"
      "<sprite name=\"red\" url=\"sheet.png\" r=\"255\" g=\"0\" b=\"0\"/>";
  // The file's 116 bytes of definitions take 11136 bytes, the placeholder the load makes 12288
  // (its 32 x 32 pixels, its image's copy of them and its texture), the sheet's 80 x 32 pixels
  // 10240 and its texture as many: room for the grey sprite's picture, not for the red one's copy.
  const TFileBudgetOverride budget(11136 + 12288 + 20480 + 10240 - 1);
  Load(entries);
  EXPECT_NE(GetSpriteFromRegistry("grey")->GetName(), "defaultsprite");
  EXPECT_EQ(GetSpriteFromRegistry("red")->GetName(), "defaultsprite");
  const auto lines = LoggedLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(
               "\"sheet.png\" is not made: it needs 10240 bytes, and the files loaded hold ") !=
           std::string::npos;
  }));
}

// A copy a loader keeps holds its own charge, for its pixels and its texture, beside the shared
// picture's, and gives it back when it goes; one whose texture does not fit is not made, with a
// line naming it.
TEST_F(SpriteLoaderTest, KeptCopiesHoldTheirOwnCharges) {
  {
    auto& files = GetImageFileCache();
    const TFileBudgetOverride budget(int64_t{1} << 20);
    TImagePtr shared = files.Image("sheet.png", 0);
    ASSERT_TRUE(shared);
    EXPECT_EQ(FileBudgetCharged(), 20480);
    TImagePtr own = files.OwnImage("sheet.png", 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(FileBudgetCharged(), 40960);
    own.reset();
    EXPECT_EQ(FileBudgetCharged(), 20480);
    Loader()->RunScriptData(Script("COLORIZECOPY", "", "tinted"), shared);
    ASSERT_NE(GetImageFromRegistry("tinted", nullptr), nullptr);
    EXPECT_EQ(FileBudgetCharged(), 40960);
    shared.reset();
    GetRegistry()->Init();
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  // The registry's new cache.
  auto& files = GetImageFileCache();
  const TFileBudgetOverride budget(40959);
  const TImagePtr shared = files.Image("sheet.png", 0);
  EXPECT_FALSE(files.OwnImage("sheet.png", 0));
  EXPECT_TRUE(
      WasLogged("LOAD ERR | TIMAGEFILECACHE: A copy of \"sheet.png\" is not made: its texture "
                "needs 10240 bytes, and the files loaded hold 20480 of at most 40959 bytes."));
  EXPECT_EQ(FileBudgetCharged(), 20480);
}

// A picture whose pixels fit the budget but whose texture does not is refused, by name or for a
// definition, with a line whose figures hold its pixels, and they go back with it.
TEST_F(SpriteLoaderTest, APictureWithoutRoomForItsTextureIsRefusedSaidSo) {
  const std::string why =
      "File \"sheet.png\" is 80 x 32 pixels, 10240 bytes decoded, and the files loaded hold 10240 "
      "of at most 20479 bytes, with no room for the 10240 of its texture. Not loaded.";
  {
    const TFileBudgetOverride budget(20479);
    bool refused = false;
    EXPECT_FALSE(LoadNamedImage("sheet.png", 0, "Pictures", &refused));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(WasLogged("LOAD ERR | PICTURES: " + why));
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
  const TFileBudgetOverride budget(20479);
  EXPECT_FALSE(GetImageFileCache().Image("sheet.png", 0));
  EXPECT_TRUE(WasLogged("LOAD ERR | TIMAGEFILECACHE: " + why));
  GetImageFileCache().EndLoad();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// A pack lists at most kMaxPackChildren sprites; one whose picture is smaller than its sprites
// say (a person sheet replaced by a 1 x 1 picture) is logged instead of showing nothing silently.
TEST_F(SpriteLoaderTest, PackChildrenAreBoundedAndThoseOutsideThePictureLogged) {
  const size_t limit = TRegistrySpriteLoader::kMaxPackChildren;
  std::string children;
  for (size_t i = 0; i < limit + 3; ++i) {
    children += "<s name=\"k" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>";
  }
  Load("<spritepack name=\"many\" url=\"sheet.png\"><children>" + children +
       "</children></spritepack>");
  EXPECT_EQ(GetSpritePackFromRegistry("many")->sprites.size(), limit);
  EXPECT_EQ(GetSpriteFromRegistry("k" + std::to_string(limit))->GetName(), "defaultsprite");
  EXPECT_TRUE(
      WasLogged("LOAD ERR | TREGISTRYSPRITELOADER.LOADFROMXML: Sprite pack \"many\" of "
                "\"sheet.png\" has more than 4096 sprites; the ones after the first 4096 "
                "are skipped."));

  auto dot = TPixmap::Create(1, 1, PF_RGBA8888);
  ASSERT_TRUE(SavePixmapPNG(*dot, "dot.png"));
  Load(
      "<spritepack name=\"person\" url=\"dot.png\"><children>"
      "<s name=\"walk1\" x=\"0\" y=\"0\" w=\"80\" h=\"240\"/>"
      "<s name=\"walk2\" x=\"80\" y=\"0\" w=\"80\" h=\"240\"/>"
      "<s name=\"whole\"/></children></spritepack>");
  EXPECT_TRUE(
      WasLogged("WRN      | TREGISTRYSPRITELOADER.LOADSPRITEPACKFROMCONFIG(): 2 of 3 "
                "sprites of \"person\" (the first: \"walk1\") lie outside its picture "
                "\"dot.png\" of 1 x 1 pixels."));
}

}  // namespace

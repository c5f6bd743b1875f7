/*
 * Checks how picture entries become pixmaps and images in the registry, along with their flags,
 * colouring, scripts, memory charges and fallbacks. Some tests send a definition file through
 * TRegistryLoader and the queue, others stop at the configuration made from one element, and
 * others hand a configuration straight to LoadFromConfig. All of them use the two small PNG files
 * the fixture writes. The registry, queue and image cache are shared state, which is why the
 * framework is reset before and after each test.
 */
#include "quorm/base.util.registry.imageloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/platform.filebudget.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.imagecache.h"
#include "quorm/base.util.xmlhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

// The folder member is built before SetUp runs and destroyed after TearDown, so the pictures exist
// for the whole test.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    InitRegistryLoaders();
    InitRegistryImageLoader();
    // A grey pixel, a coloured pixel and a transparent one.
    auto pix = TPixmap::Create(3, 1, PF_RGBA8888);
    // Pixels are written as alpha, red, green, blue. The three kinds matter because colouring
    // changes only grey pixels.
    pix->WritePixel(0, 0, 0xFF808080);
    pix->WritePixel(1, 0, 0xFF204060);
    pix->WritePixel(2, 0, 0);
    std::filesystem::create_directories("gfx");
    EXPECT_TRUE(SavePixmapPNG(*pix, "gfx/pic.png"));
    pix->ClearPixels(0xFF0000FF);
    EXPECT_TRUE(SavePixmapPNG(*pix, "gfx/blue.png"));
  }
  void TearDown() override { ResetFramework(); }

  // Reads a definition file holding the given entries and works the queue.
  void Load(const std::string& entries, const std::string& base = "") {
    // With the base "gfx/" the definition file lies beside the pictures, so an entry can name
    // "pic.png" without its folder.
    folder.Write(base + "defs.xml", "<resources>" + entries + "</resources>");
    TRegistryLoader reader;
    reader.SetBaseURI(base);
    ASSERT_TRUE(reader.LoadFromXML("defs.xml", true));
  }
  // The same loader also handles the type "Image", which the tests pass to LoadFromConfig.
  static std::shared_ptr<TRegistryBaseLoader> Loader() {
    return TRegistryLoader::GetResourceLoader("pixmap");
  }
  // The configuration the loader makes of one element.
  static std::shared_ptr<TData> ConfigOf(const std::string& element) {
    // The document stays in a local variable because the root node belongs to it and must remain
    // valid during the call.
    const auto xml = TXmlHelper::CreateFromString(element);
    TRegistryLoader reader;
    return Loader()->GetConfigFromXML(reader, xml->GetRootNode());
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

// Each known word adds its value: masked 1 + filtered 2 = 3, dynamic 8 + masked 1 = 9. Unknown
// words add nothing, and case and surrounding spaces do not matter.
TEST_F(ImageLoaderTest, FlagsAreWordsAddedUp) {
  const struct {
    const char* flags;
    int value;
  } rows[] = {{"maskedimage, filteredimage", 3},
              {"MASKEDIMAGE,FOO", 1},
              {" dynamicimage ,MaskedImage", 9},
              {"", 0}};
  for (const auto& row : rows) {
    const auto config =
        ConfigOf(std::string("<pixmap url=\"x.png\" flags=\"") + row.flags + "\"/>");
    ASSERT_NE(config, nullptr);
    // The fallback -1 tells a missing entry from a stored 0, so empty flags must still be written.
    EXPECT_EQ(config->GetInt("flags", -1), row.value) << row.flags;
  }
}

// Short and alternative attribute names end up under one key: f as frames, cw as frameW,
// cellheight as frameH. Of the three scripts only X survives, as Y lacks b and Z has a negative g.
TEST_F(ImageLoaderTest, ConfigurationOfAnEntry) {
  const auto config = ConfigOf(
      "<pixmap url=\"a.png\" f=\"4\" cw=\"8\" cellheight=\"9\" r=\"1\">"
      "<scripts><s do=\"COLORIZECOPY\" dest=\"X\" r=\"1\" g=\"2\" b=\"3\"/>"
      "<s do=\"COLORIZECOPY\" dest=\"Y\" r=\"1\" g=\"2\"/>"
      "<s do=\"COLORIZECOPY\" dest=\"Z\" r=\"1\" g=\"-2\" b=\"3\"/></scripts></pixmap>");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GetString("name"), "pixmap");  // the element's name
  EXPECT_EQ(config->GetString("frames"), "4");
  EXPECT_EQ(config->GetString("frameW"), "8");
  EXPECT_EQ(config->GetString("frameH"), "9");
  // A lone colour part is kept in the configuration; whether the colour is complete matters only
  // when the picture is loaded.
  EXPECT_EQ(config->GetString("r"), "1");
  EXPECT_FALSE(config->Has("g"));
  const auto scripts = std::dynamic_pointer_cast<TObjectArray>(config->Get("scriptsData"));
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->items.size(), 1u);  // scripts without a full colour are dropped
  EXPECT_EQ(std::dynamic_pointer_cast<TData>(scripts->items[0])->GetString("dest"), "X");

  // A name "image" (any case) or "" gives way to the url with the base URI.
  const auto xml = TXmlHelper::CreateFromString("<pixmap url=\"b.png\" name=\"Image\"/>");
  TRegistryLoader reader;
  reader.SetBaseURI("gfx/");
  EXPECT_EQ(Loader()->GetConfigFromXML(reader, xml->GetRootNode())->GetString("name"), "gfx/b.png");
  // An empty configuration has neither name nor url, which leaves the fixed fallback.
  EXPECT_EQ(Loader()->GetNameFromConfig(std::make_shared<TData>()), "unknown image");
}

TEST_F(ImageLoaderTest, PixmapEntriesLoadAndColourise) {
  Load(
      "<pixmap url=\"pic.png\" name=\"red\" r=\"255\" g=\"0\" b=\"0\"/>"
      "<pixmap url=\"pic.png\" name=\"partial\" r=\"255\" g=\"0\"/>"
      "<pixmap url=\"pic.png\"/><pixmap url=\"blue.png\"/>",
      "gfx/");
  const auto red = GetPixmapFromRegistry("RED");
  ASSERT_NE(red, nullptr);
  // For the grey value 128, red gives 128 * 255 / 255 = 0x80, while green and blue are multiplied
  // by 0.
  EXPECT_EQ(red->ReadPixel(0, 0), 0xFF800000u);  // grey: multiplied by the colour
  EXPECT_EQ(red->ReadPixel(1, 0), 0xFF204060u);  // coloured: left alone
  EXPECT_EQ(red->ReadPixel(2, 0), 0u);
  // Without b there is no full colour, so the grey pixel stays as it was in the file.
  EXPECT_EQ(GetPixmapFromRegistry("partial")->ReadPixel(0, 0), 0xFF808080u);
  // Without a name an entry is stored under its element's name; the second replaces the first.
  ASSERT_NE(GetPixmapFromRegistry("pixmap"), nullptr);
  EXPECT_EQ(GetPixmapFromRegistry("pixmap")->ReadPixel(0, 0), 0xFF0000FFu);
}

// The two failures happen at different stages. An entry without url is dropped while the XML is
// read and never counts as failed; a missing file is noticed only when the queued entry is loaded,
// and that one is counted.
TEST_F(ImageLoaderTest, FailuresAreLoggedAndDeferred) {
  Load("<pixmap name=\"nourl\"/><pixmap url=\"missing.png\" name=\"gone\"/>");
  const auto lines = LoggedLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "WRN      | TREGISTRYIMAGELOADER.LOADFROMXML: Node \"<pixmap>\" contained no "
                      "or empty url field. Skipped."),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "ERR      | TREGISTRYIMAGELOADER.LOADFROMCONFIG(): File \"missing.png\" is "
                      "missing or corrupt."),
            lines.end());
  EXPECT_EQ(TRegistryUnloadedResourceCollection::GetInstance()->GetFailedCount(), 1);
  // Lookups of the missing name get the type's default; a null default keeps that.
  EXPECT_EQ(GetPixmapFromRegistry("gone"), GetRegistry()->GetDefault("pixmap"));
}

// The configuration is built by hand, so this covers loading without the XML stage. The script
// stores a coloured copy under its dest name, found again in lower case, and the source image
// keeps its own entry.
TEST_F(ImageLoaderTest, ImageTypeRunsScripts) {
  auto config = std::make_shared<TData>();
  config->AddString("url", "gfx/pic.png").AddString("name", "pic").AddNumber("flags", 2);
  auto scripts = std::make_shared<TObjectArray>();
  auto script = std::make_shared<TData>();
  script->AddString("do", "colorizecopy").AddString("dest", "Pic.Red");
  script->AddString("r", "255").AddString("g", "0").AddString("b", "0");
  scripts->items.push_back(script);
  config->Add("scriptsData", scripts);

  const auto loaded = std::dynamic_pointer_cast<TImage>(Loader()->LoadFromConfig(config, "Image"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->flags, 2);
  EXPECT_EQ(GetImageFromRegistry("pic"), loaded);
  const auto red = GetImageFromRegistry("pic.red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->frames[0]->ReadPixel(0, 0), 0xFF800000u);
  // The flags value 2 belongs to the source image; the copy made by the script has the default
  // flags.
  EXPECT_EQ(red->flags, kDefaultImageFlags);
  // A pixmap is not an image.
  GetRegistry()->Set("onlypixmap", TPixmap::Create(1, 1, PF_RGBA8888));
  // The name exists, but an entry of another type gives null.
  EXPECT_EQ(GetImageFromRegistry("onlypixmap"), nullptr);
}

// A coloured image is a copy of the file's picture: it holds the charge of its own pixels and
// its texture's, beside the picture's, and gives them back when it goes.
TEST_F(ImageLoaderTest, AColouredImageHoldsItsCopysCharges) {
  // One mebibyte is far more than the test needs, so the limit never interferes and only the
  // charged amount is measured.
  const TFileBudgetOverride budget(int64_t{1} << 20);
  auto config = std::make_shared<TData>();
  config->AddString("url", "gfx/pic.png").AddString("name", "red");
  config->AddString("r", "255").AddString("g", "0").AddString("b", "0");
  TObjectPtr red = Loader()->LoadFromConfig(config, "Image");
  ASSERT_NE(std::dynamic_pointer_cast<TImage>(red), nullptr);
  // The 3 x 1 picture takes 12 bytes, kept while the load lasts; the copy 12, its texture 12.
  EXPECT_EQ(FileBudgetCharged(), 36);
  // Ending the load drops the cached file picture and its 12 bytes, leaving the copy and its
  // texture: 36 - 12 = 24.
  GetImageFileCache().EndLoad();
  EXPECT_EQ(FileBudgetCharged(), 24);
  // Both holders have to let go, the local pointer and the registry entry; while either keeps the
  // image, its charges stay.
  red.reset();
  GetRegistry()->Init();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// Repeated calls must keep the first default object, since earlier lookups may already hold it.
TEST_F(ImageLoaderTest, DefaultsAreAVisiblePlaceholderMadeOnce) {
  const auto loader = Loader();
  loader->CreateDefaultResource();
  const auto image = std::dynamic_pointer_cast<TImage>(GetRegistry()->GetDefault("image"));
  ASSERT_NE(image, nullptr);
  loader->CreateDefaultResource();
  loader->CreateDefaultResource();
  EXPECT_EQ(GetRegistry()->GetDefault("image"), image);
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->height, 32);
  EXPECT_EQ(image->flags, FILTEREDIMAGE | DYNAMICIMAGE);
  const auto pixels = image->frames[0];
  // The samples trace a 32 x 32 picture: white bars crossing in the middle, red fields between
  // them, and an outer edge that is black where a bar ends (15,0 and 31,18) but transparent at 0,0
  // and 11,0.
  EXPECT_EQ(pixels->ReadPixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(pixels->ReadPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(pixels->ReadPixel(25, 5), 0xFFFF0000u);
  EXPECT_EQ(pixels->ReadPixel(5, 15), 0xFFFFFFFFu);
  EXPECT_EQ(pixels->ReadPixel(0, 0), 0u);
  EXPECT_EQ(pixels->ReadPixel(15, 0), 0xFF000000u);
  EXPECT_EQ(pixels->ReadPixel(11, 0), 0u);
  EXPECT_EQ(pixels->ReadPixel(31, 18), 0xFF000000u);
  // The name was never stored, so the lookup falls back to the default pixmap, which is also 32
  // wide.
  ASSERT_NE(GetPixmapFromRegistry("anything"), nullptr);
  EXPECT_EQ(GetPixmapFromRegistry("anything")->Width(), 32);
}

}  // namespace

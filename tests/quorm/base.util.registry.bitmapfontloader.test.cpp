/*
 * Follows font entries from XML to fonts held by the bitmap font manager and the registry. Most
 * tests write a definition file and let a TRegistryLoader read it and work the queue; the others
 * call the registered loader directly, to see what happens before or instead of loading. Loaders,
 * queue, manager and registry are global, so the fixture resets them around each test.
 */
#include "quorm/base.util.registry.bitmapfontloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

using ::testing::EndsWith;

// Ends in a slash because file names are appended to it directly, and one test uses it as a base
// URI.
const std::string kDir = "/usr/share/fonts/truetype/dejavu/";

class FontLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so neither the set-up below nor the test body runs; TearDown
    // still does.
    if (!std::filesystem::exists(kDir + "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu fonts";
    ResetFramework();
    InitLogger();
    InitRegistryLoaders();
    InitRegistryBitmapFontLoader();
  }
  void TearDown() override { ResetFramework(); }

  // Reads a definition file of the given entries from a folder that also holds the fonts (the
  // loader's base URI) and works the queue.
  void Load(const std::string& entries) {
    // The fonts must be in place before LoadFromXML, since forcing the load opens them before it
    // returns. The base URI "res/" goes in front of the definition file's name and of each font
    // url.
    folder.Write("res/fonts.xml", "<resources>" + entries + "</resources>");
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
      LinkOrCopy(kDir + file, folder.Path("res") / file);
    }
    TRegistryLoader loader;
    loader.SetBaseURI("res/");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(loader.LoadFromXML("fonts.xml", true));
  }

  static std::shared_ptr<TBitmapFontManager> Manager() { return GetBitmapFontManager(); }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

// One loader object serves the container type and the single entry, in any case. With
// directLoading at 0, entries wait in the queue unless the load is forced.
TEST_F(FontLoader, RegistersForBothTypes) {
  const auto loader = TRegistryLoader::GetResourceLoader("BitmapFonts");
  ASSERT_TRUE(loader);
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("bitmapfont"), loader);
  EXPECT_EQ(loader->name, "BitmapFont");
  EXPECT_EQ(loader->directLoading, 0);
}

TEST_F(FontLoader, EntryBecomesAFontOfTheManager) {
  Load(
      "<bitmapfont name='Headline' url='DejaVuSans.ttf' size='20' flags='boldfont , ItalicFont' "
      "lineHeightModifier='1.5'/>"
      "<bitmapfont url='DejaVuSerif.ttf' flags='bold'/>");
  ASSERT_EQ(Manager()->List.size(), 2u);
  const auto headline = Manager()->List[0];
  EXPECT_EQ(headline->FName, "headline");
  EXPECT_EQ(headline->FSize, 20);
  // Flag words are matched without regard to case or surrounding spaces. Bold and italic give 3,
  // and the 4 that the font without valid flags also has makes 7.
  EXPECT_EQ(headline->FStyle, 7);
  EXPECT_EQ(headline->FFile, "res/DejaVuSans.ttf");
  EXPECT_EQ(headline->lineHeightModifier, 1.5f);
  EXPECT_EQ(headline->spaceWidthModifier, 1.0f);
  EXPECT_EQ(GetRegistry()->Get("headline"), headline);

  const auto unnamed = Manager()->List[1];
  EXPECT_EQ(unnamed->FName, "unknown bitmapfont");
  EXPECT_EQ(unnamed->FSize, 10);
  EXPECT_EQ(unnamed->FStyle, 4);  // "bold" is no style name
  // The lookup passes 3, without that 4, and still gets the font.
  EXPECT_EQ(GetBitmapFont("HEADLINE", 20, 3), headline);
}

// The first font loaded becomes _defaultFont even without the default attribute. Entries marked
// default then fill the base font slots: the bold one takes baseFontBold although it shares the
// name and size of the small font. Those two stay separate in the list because their styles
// differ.
TEST_F(FontLoader, DefaultEntriesBecomeBaseFonts) {
  Load(
      "<bitmapfont name='first' url='DejaVuSans.ttf' size='8'/>"
      "<bitmapfont name='main' url='DejaVuSans.ttf' size='12' default='true'/>"
      "<bitmapfont name='smalldefault' url='DejaVuSans.ttf' size='9' default='1'/>"
      "<bitmapfont name='smalldefault' url='DejaVuSans.ttf' size='9' default='1' "
      "flags='boldfont'/>"
      "<bitmapfont name='slanted' url='DejaVuSans.ttf' size='12' default='1' "
      "flags='italicfont'/>");
  // The reference outlives the temporary shared pointer, so it depends on the manager being kept
  // alive elsewhere.
  const auto& list = Manager()->List;
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(Manager()->_defaultFont, list[0]);
  EXPECT_EQ(Manager()->baseFont, list[1]);
  EXPECT_EQ(GetImageFont(), list[1]->FImageFont);
  EXPECT_EQ(Manager()->baseFontSmall, list[2]);
  EXPECT_EQ(Manager()->baseFontBold, list[3]);
  EXPECT_EQ(Manager()->baseFontItalic, list[4]);
}

// The container has no configuration of its own to return. It queues its font children itself,
// passes over the image element, and puts the base URI in front of their urls.
TEST_F(FontLoader, ContainerQueuesItsFontEntries) {
  TRegistryLoader registryLoader;
  registryLoader.SetBaseURI(kDir);
  auto xml = TXmlHelper::CreateFromString(
      "<bitmapfonts><bitmapfont name='a' url='DejaVuSans.ttf'/><image name='x'/>"
      "<BitmapFont name='b' url='DejaVuSerif.ttf'/></bitmapfonts>");
  const auto loader = TRegistryLoader::GetResourceLoader("bitmapfonts");
  EXPECT_FALSE(loader->GetConfigFromXML(registryLoader, xml->GetRootNode()));
  const auto queue = TRegistryUnloadedResourceCollection::GetInstance();
  ASSERT_EQ(queue->unloadedResources.size(), 2u);
  EXPECT_EQ(queue->unloadedResources[0]->name, "a");
  EXPECT_EQ(queue->unloadedResources[0]->resourceName, "bitmapfont");
  EXPECT_EQ(queue->unloadedResources[1]->config->GetString("url"), kDir + "DejaVuSerif.ttf");
  EXPECT_TRUE(Manager()->List.empty());  // nothing loads before the queue is worked
}

// The first configuration has a name but no url, the second a url but an empty name, so each
// reaches a different check.
TEST_F(FontLoader, MissingUrlOrNameIsLoggedAndLoadsNothing) {
  const auto loader = TRegistryLoader::GetResourceLoader("bitmapfont");
  TRegistryLoader noBase;
  auto xml = TXmlHelper::CreateFromString("<bitmapfont name='x'/>");
  const auto config = loader->GetConfigFromXML(noBase, xml->GetRootNode());
  EXPECT_FALSE(loader->LoadFromConfig(config, "bitmapfont"));
  // Calling back() on an empty list would be undefined, hence the ASSERT.
  ASSERT_FALSE(AppLog->Strings.empty());
  EXPECT_THAT(AppLog->Strings.back(), EndsWith("Url is missing."));

  auto nameless = std::make_shared<TData>();
  nameless->AddString("name", "").AddString("url", kDir + "DejaVuSans.ttf");
  EXPECT_FALSE(loader->LoadFromConfig(nameless, "bitmapfont"));
  EXPECT_THAT(AppLog->Strings.back(), EndsWith("Name is missing."));
  EXPECT_TRUE(Manager()->List.empty());
}

}  // namespace

// Random and mangled documents fed to the XML helper, the data storage and the definition reader.
// Fixed seed and a bounded number of rounds, so every run checks the same inputs; the sanitizer
// build turns any memory fault or leak into a failure.

#include <gtest/gtest.h>

#include <random>

#include "quorm/base.util.data.xmlstorage.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.loader.h"
#include "quorm/base.util.xmlhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

const char* const kCorpus[] = {
    "<?xml version=\"1.0\"?>\n<data saved=\"01.02.2027 10:00\">\n\n\t<fullscreen value=\"0\"/>\n"
    "\t<a>\n\t\t<b value=\"1\"/>\n\t</a>\n</data>\n",
    "<resources><data name='N' merge='0'><value name='A' value='2'/><B>1000</B></data>"
    "<resources directload='1'><file url='x.xml'/><data name='d'><k>v</k></data></resources>"
    "</resources>",
    "<font name='a' type='data'><size>12</size><data k='v'/><style b='1'>&amp;&#228;</style>"
    "<!-- c --><![CDATA[<x>]]></font>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><r a='&#228;&amp;'>\xE4<s b='&lt;'/></r>",
    "\xEF\xBB\xBF<d xmlns='u' xmlns:p='v'><p:a p:x='1'><b xmlns:q='w' q:y='2'/></p:a><c/></d>",
};

std::string Mutate(std::string text, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = random() % text.size();
    switch (random() % 4) {
      case 0:
        text[at] = static_cast<char>(byte(random));
        break;
      case 1:
        text.insert(at, 1, "<>&'\"/=!?"[random() % 9]);
        break;
      case 2:
        text.erase(at, 1 + random() % 4);
        break;
      default:
        text.insert(at, text.substr(random() % text.size(), 1 + random() % 16));
        break;
    }
  }
  return text;
}

std::string RandomBytes(std::mt19937& random) {
  std::string bytes(random() % 256, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  return bytes;
}

void Exercise(const std::string& bytes) {
  auto helper = TXmlHelper::CreateFromString(bytes);
  xmlNodePtr root = helper->GetRootNode();
  (void)TXmlHelper::LoadAllValuesToData(root, std::make_shared<TData>());
  (void)TXmlHelper::LoadValuesToData(root, std::make_shared<TData>(), {"a|b", "data", "x"}, {"*"});
  (void)TXmlHelper::FindValueBool(root, "merge|value", true, "", {"data", "b"});
  (void)TXmlHelper::FindElementNode(root, "data");
  (void)helper->GetNode(nullptr, "x/y");

  TTempFolder files;
  const auto path = files.Write("f.xml", bytes).string();
  // Whatever the storage reads, it writes back so that it reads the same again: a settings file
  // that loads is never changed by the game's own save.
  TDataXmlStorage storage;
  if (auto loaded = storage.Load(path)) {
    storage.Save(path, loaded);
    const auto again = storage.Load(path);
    ASSERT_TRUE(again) << bytes;
    EXPECT_EQ(again->ToString(), loaded->ToString()) << bytes;
  }
  TRegistryLoader loader;
  (void)loader.LoadFromXML(path, true);
}

TEST(XmlFuzzTest, MangledAndRandomInputNeverBreaksTheReaders) {
  TCapturedConsole quiet;
  ResetFramework();
  InitRegistryLoaders();
  std::mt19937 random(20270305u);
  for (const char* seed : kCorpus) {
    // The seeds are well formed: a reader that refused them would make every mutation trivial.
    ASSERT_NE(TXmlHelper::CreateFromString(seed)->GetRootNode(), nullptr) << seed;
    Exercise(seed);
  }
  for (int round = 0; round < 1500; ++round) {
    const std::string seed = kCorpus[round % std::size(kCorpus)];
    Exercise(round % 5 == 4 ? RandomBytes(random) : Mutate(seed, random));
  }
  ResetFramework();
}

}  // namespace

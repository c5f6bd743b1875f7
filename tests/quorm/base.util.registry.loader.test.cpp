#include "quorm/base.util.registry.loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.filebudget.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.xmlhelper.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.heap.h"
#include "support/test.support.logger.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Journal = std::vector<std::string>;

// A loader for test types. An entry's "fail" attribute says how many loads fail before one works;
// every load, failure and default creation is written to the journal.
class TTestLoader : public TRegistryBaseLoader {
 public:
  TTestLoader(std::string label, std::string types, int direct, Journal& journal, Journal& defaults)
      : _label(std::move(label)),
        _types(std::move(types)),
        _direct(direct),
        _journal(journal),
        _defaults(defaults) {}

  void Init() override {
    name = _label;
    resourceNames = _types;
    directLoading = _direct;
    if (!registered) Register();
  }
  std::shared_ptr<TData> GetConfigFromXML(TRegistryLoader&, xmlNodePtr node) override {
    auto config = std::make_shared<TData>();
    config->AddString("name", TXmlHelper::FindValue(node, "name"));
    config->AddNumber("fail", TXmlHelper::FindValueInt(node, "fail", 0));
    return config;
  }
  std::string GetNameFromConfig(const std::shared_ptr<TData>&) override { return "nameless"; }
  TObjectPtr LoadFromConfig(const std::shared_ptr<TData>& config, const std::string&) override {
    const std::string entry = config->GetString("name", "");
    const int failures = config->GetInt("fail", 0);
    if (failures > 0) {
      config->AddNumber("fail", failures - 1);
      _journal.push_back("fail " + entry);
      return nullptr;
    }
    _journal.push_back("load " + entry);
    GetRegistry()->Set(entry, config);
    return config;
  }
  void CreateDefaultResource() override { _defaults.push_back(_label); }

 private:
  std::string _label;
  std::string _types;
  int _direct;
  Journal& _journal;
  Journal& _defaults;
};

class RegistryLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    InitRegistryLoaders();
  }
  void TearDown() override { ResetFramework(); }

  std::shared_ptr<TTestLoader> AddLoader(const std::string& label, const std::string& types,
                                         int direct = 0) {
    auto loader = std::make_shared<TTestLoader>(label, types, direct, _journal, _defaults);
    loader->Init();
    return loader;
  }
  static std::shared_ptr<TRegistryUnloadedResourceCollection> Queue() {
    return TRegistryUnloadedResourceCollection::GetInstance();
  }
  static void WorkQueue() {
    while (!Queue()->FinishedLoading()) Queue()->Update();
  }

  TTempWorkingFolder _folder;
  Journal _journal;
  Journal _defaults;
};

TEST_F(RegistryLoaderTest, LoadersAreRegisteredByUpperCasedType) {
  const auto file = TRegistryLoader::GetResourceLoader("File");
  const auto data = TRegistryLoader::GetResourceLoader("DATA");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(file->ToString(), "TRegistryFILELoader");
  EXPECT_EQ(file->id, 1);
  EXPECT_EQ(data->id, 2);
  EXPECT_EQ(file->directLoading, 1);
  EXPECT_EQ(data->directLoading, 0);
  EXPECT_LT(file->Compare(data.get()), 0);
  EXPECT_EQ(file->Compare(nullptr), 0);
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("nothing"), nullptr);

  // A later registration takes a type name over.
  const auto first = AddLoader("First", "image|pixmap");
  const auto second = AddLoader("Second", "sprite|Image");
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("image"), second);
  EXPECT_EQ(TRegistryLoader::GetResourceLoader("PIXMAP"), first);
}

TEST_F(RegistryLoaderTest, DefaultsAreCreatedOnceInLoaderOrder) {
  AddLoader("A", "a|shared");
  AddLoader("B", "b");
  AddLoader("C", "shared|c");  // takes "shared" from A, so C is asked twice
  TRegistryLoader first;
  TRegistryLoader second;
  EXPECT_THAT(_defaults, ElementsAre("A", "B", "C", "C"));
}

TEST_F(RegistryLoaderTest, WorkedExampleWithInclude) {
  _folder.Write("config/gui.xml",
                "<resources>"
                "<data name='N' merge='0'><value name='A' value='2'/><B>1000</B></data>"
                "<file url='config/hud.xml'/>"
                "</resources>");
  _folder.Write("config/hud.xml",
                "<hud><settings type='data'><width>5</width><skip name=''>x</skip></settings>"
                "</hud>");
  auto old = std::make_shared<TData>();
  old->AddString("C", "3");
  GetRegistry()->Set("n", old);

  auto loader = std::make_shared<TRegistryLoader>();
  EXPECT_TRUE(loader->LoadFromXML("config/gui.xml", true));
  auto block = GetDataFromRegistry("N");
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block, old);
  EXPECT_EQ(block->data.size(), 2u);
  ASSERT_NE(UnboxString(block->Get("a")), nullptr);  // values are strings
  EXPECT_EQ(*UnboxString(block->Get("a")), "2");
  EXPECT_EQ(block->GetString("b"), "1000");
  auto settings = GetDataFromRegistry("settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetString("width"), "5");
  EXPECT_EQ(settings->data.size(), 1u);
  // Forced, the top file loads its entries at once; the include is read with direct loading off.
  EXPECT_THAT(Queue()->loadedLog, ElementsAre("settings"));
}

TEST_F(RegistryLoaderTest, DataBlocksMergeOrReplace) {
  _folder.Write("d.xml",
                "<r><data name='m'><a>1</a><b>2</b></data>"
                "<data name='M'><value name='b' value='3'/><c>4</c></data>"
                "<data name='x'><a>1</a></data><data name='X' merge='false'><b>2</b></data>"
                "<data/><data name='Data'/><sound name='s'/><file/></r>");
  TCapturedConsole console;
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("d.xml", false));
  EXPECT_EQ(Queue()->toLoadCount, 4);
  WorkQueue();
  auto merged = GetDataFromRegistry("m");
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->GetString("a"), "1");
  EXPECT_EQ(merged->GetString("b"), "3");
  EXPECT_EQ(merged->GetString("c"), "4");
  auto replaced = GetDataFromRegistry("x");
  ASSERT_NE(replaced, nullptr);
  EXPECT_FALSE(replaced->Get("a"));
  EXPECT_EQ(replaced->GetString("b"), "2");
  // The nameless blocks, the unknown type and the file without url leave nothing behind; only
  // the nameless blocks are reported.
  EXPECT_EQ(GetRegistry()->data.size(), 2u);
  EXPECT_EQ(LoggedLines(),
            (Journal{"WRN      | TREGISTRYDATALOADER.LOADFROMXML: Node \"<data>\" contained no or "
                     "invalid name field. Skipped.",
                     "WRN      |                                : Node \"<data>\" contained no or "
                     "invalid name field. Skipped."}));
}

TEST_F(RegistryLoaderTest, GroupsPassDirectLoadingDown) {
  AddLoader("Thing", "thing");
  _folder.Write("g.xml",
                "<root><thing name='t1'/>"
                "<resources directload='1'><thing name='t2'/>"
                "<resources><thing name='t3'/></resources>"
                "<resources directload='false'><thing name='t4'/></resources></resources>"
                "<group type='Resources' directload='TRUE'><thing name='t5'/></group>"
                "</root>");
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("g.xml", false));
  EXPECT_THAT(_journal, ElementsAre("load t2", "load t3", "load t5"));
  EXPECT_EQ(Queue()->GetUnloadedCount(), 2);
  EXPECT_EQ(Queue()->unloadedResources.front()->resourceName, "thing");
  EXPECT_EQ(Queue()->unloadedResources.front()->config->GetString("_xmlSource"), "g.xml");
  WorkQueue();
  EXPECT_THAT(_journal, ElementsAre("load t2", "load t3", "load t5", "load t1", "load t4"));

  // With force, a group that turns direct loading off still defers its content, which is loaded
  // before LoadFromXML returns.
  _journal.clear();
  EXPECT_TRUE(loader.LoadFromXML("g.xml", true));
  EXPECT_THAT(_journal, ElementsAre("load t1", "load t2", "load t3", "load t5", "load t4"));
}

TEST_F(RegistryLoaderTest, FailingEntriesAreDeferredAndStayFailed) {
  AddLoader("Direct", "direct", 1);
  AddLoader("Later", "later", 0);
  _folder.Write("f.xml",
                "<r><direct name='d1' fail='1'/><direct name='d2'/>"
                "<later name='l1' fail='5'/><later name='l2'/><later fail='0'/></r>");
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("f.xml", false));
  // The direct load that failed was queued; the deferred entries wait untouched.
  EXPECT_THAT(_journal, ElementsAre("fail d1", "load d2"));
  auto queue = Queue();
  EXPECT_EQ(queue->toLoadCount, 4);
  EXPECT_FALSE(queue->FinishedLoading());
  std::vector<std::string> waiting;
  for (const auto& entry : queue->unloadedResources) waiting.push_back(entry->name);
  EXPECT_THAT(waiting, ElementsAre("d1", "l1", "l2", "nameless"));

  WorkQueue();
  EXPECT_THAT(_journal,
              ElementsAre("fail d1", "load d2", "load d1", "fail l1", "load l2", "load "));
  EXPECT_EQ(queue->loadedCount, 3);
  EXPECT_THAT(queue->loadedLog, ElementsAre("d1", "l2", "nameless"));
  EXPECT_THAT(queue->failedLog, ElementsAre("l1"));
  EXPECT_EQ(queue->GetFailedCount(), 1);
  EXPECT_EQ(queue->failedResources.front()->loadAttempts, 1);
  EXPECT_EQ(queue->GetUnloadedCount(), 0);
  EXPECT_TRUE(queue->FinishedLoading());
  EXPECT_TRUE(queue->Update());  // no retries of its own

  // Another forced file finishes although l1 keeps failing.
  _folder.Write("g.xml", "<r><later name='l3'/></r>");
  EXPECT_TRUE(loader.LoadFromXML("g.xml", true));
  EXPECT_EQ(_journal.back(), "load l3");
  EXPECT_EQ(queue->GetFailedCount(), 1);
}

TEST_F(RegistryLoaderTest, RetriedEntryThatLoadsKeepsTheQueueGoing) {
  AddLoader("Later", "later");
  auto queue = Queue();
  auto config = std::make_shared<TData>();
  config->AddString("name", "x");
  config->AddNumber("fail", 1);
  TRegistryLoader::AddLazyLoadedResource("x", "LATER", config);
  EXPECT_FALSE(queue->LoadNext());
  EXPECT_EQ(queue->GetFailedCount(), 1);
  // Called while nothing waits, LoadNext takes the failed entries up again.
  EXPECT_TRUE(queue->LoadNext());
  EXPECT_EQ(queue->failedResourceLoaded, 1);
  EXPECT_FALSE(queue->FinishedLoading());
  EXPECT_TRUE(queue->LoadNext());
  EXPECT_EQ(queue->failedResourceLoaded, 0);
  EXPECT_TRUE(queue->FinishedLoading());
  EXPECT_EQ(queue->PopFirstUnloadedResource(), nullptr);

  // An entry whose type has no loader fails.
  TRegistryLoader::AddLazyLoadedResource("y", "unknown", config);
  EXPECT_FALSE(queue->LoadNext());
}

TEST_F(RegistryLoaderTest, MissingIncludeIsLoggedAndTheRestLoads) {
  AddLoader("Thing", "thing", 1);
  _folder.Write("base/main.xml",
                "<r><thing name='before'/><file url='missing.xml'/><thing name='after'/></r>");
  TCapturedConsole console;
  TRegistryLoader loader;
  loader.SetBaseURI("base/");
  EXPECT_TRUE(loader.LoadFromXML("main.xml"));
  EXPECT_THAT(_journal, ElementsAre("load before", "load after"));
  EXPECT_THAT(console.Lines(), Contains("Document ~base/missing.xml~ not found."));
  EXPECT_EQ(LoggedLines(),
            (Journal{"LOAD     | TREGISTRYLOADER.LOADFROMXML: file 'base/missing.xml' "
                     "not found or invalid."}));

  TRegistryLoader other;
  EXPECT_FALSE(other.LoadFromXML("nowhere.xml"));
  _folder.Write("broken.xml", "<r>");
  EXPECT_FALSE(other.LoadFromXML("broken.xml", true));
  EXPECT_THAT(console.Lines(), Contains("Document ~broken.xml~ not parsed successfully."));
}

// A chain of files each including the next: read to the depth limit, the rest skipped with a
// log line (a chain of thousands would overflow the stack).
TEST_F(RegistryLoaderTest, IncludeChainsEndAtTheDepthLimit) {
  AddLoader("Thing", "thing", 1);
  const int files = static_cast<int>(TRegistryLoader::kMaxIncludeDepth) + 6;
  for (int i = 1; i <= files; ++i) {
    _folder.Write("f" + std::to_string(i) + ".xml", "<r><thing name='t" + std::to_string(i) +
                                                        "'/><file url='f" + std::to_string(i + 1) +
                                                        ".xml'/></r>");
  }
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("f1.xml"));
  ASSERT_EQ(_journal.size(), TRegistryLoader::kMaxIncludeDepth);
  EXPECT_EQ(_journal.back(), "load t64");
  EXPECT_THAT(LoggedLines(), Contains("LOAD WRN | TREGISTRYLOADER.LOADFROMXML: file 'f65.xml' is "
                                      "included more than 64 levels deep. Skipped."));
}

TEST_F(RegistryLoaderTest, SelfIncludingFilesAreReadOnce) {
  AddLoader("Thing", "thing", 1);
  _folder.Write("a.xml", "<r><thing name='a'/><file url='a.xml'/><file url='./b.xml'/></r>");
  _folder.Write("b.xml", "<r><thing name='b'/><file url='a.xml'/></r>");
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("a.xml"));
  EXPECT_THAT(_journal, ElementsAre("load a", "load b"));
  EXPECT_EQ(LoggedLines(),
            (Journal{"LOAD WRN | TREGISTRYLOADER.LOADFROMXML: file 'a.xml' is already "
                     "being read (it includes itself). Skipped.",
                     "LOAD WRN |                            : file 'a.xml' is already "
                     "being read (it includes itself). Skipped."}));
  // Read again from the top, the file is no longer in its own include chain.
  EXPECT_TRUE(loader.LoadFromXML("a.xml"));
  EXPECT_EQ(_journal.size(), 4u);
}

// Files including each other many times over (three levels of thirty includes would be 27,000
// reads) are read once per load; a load reads at most kMaxFilesPerLoad different files.
TEST_F(RegistryLoaderTest, EachFileIsReadOncePerLoadAndLoadsReadABoundedNumberOfFiles) {
  AddLoader("Thing", "thing", 1);
  std::string includesB, includesC;
  for (int i = 0; i < 30; ++i) {
    includesB += "<file url='b.xml'/>";
    includesC += "<file url='c.xml'/><file url='a.xml'/>";
  }
  _folder.Write("a.xml", "<r><thing name='a'/>" + includesB + "</r>");
  _folder.Write("b.xml", "<r><thing name='b'/>" + includesC + "</r>");
  _folder.Write("c.xml", "<r><thing name='c'/>" + includesB + "</r>");
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("a.xml"));
  EXPECT_THAT(_journal, ElementsAre("load a", "load b", "load c"));
  EXPECT_THAT(LoggedLines(),
              Contains("LOAD     | TREGISTRYLOADER.LOADFROMXML: file 'b.xml' was read earlier in "
                       "this load. Skipped."));
  // The next load reads them again.
  EXPECT_TRUE(loader.LoadFromXML("b.xml"));
  EXPECT_EQ(_journal.size(), 6u);

  _journal.clear();
  const size_t limit = TRegistryLoader::kMaxFilesPerLoad;
  std::string many;
  for (size_t i = 1; i <= limit + 2; ++i) {
    const std::string name = "m" + std::to_string(i);
    _folder.Write(name + ".xml", "<r><thing name='" + name + "'/></r>");
    many += "<file url='" + name + ".xml'/>";
  }
  _folder.Write("many.xml", "<r>" + many + "</r>");
  EXPECT_TRUE(loader.LoadFromXML("many.xml"));
  // many.xml itself is one of the files read.
  EXPECT_EQ(_journal.size(), limit - 1);
  EXPECT_THAT(LoggedLines(),
              Contains("LOAD ERR | TREGISTRYLOADER.LOADFROMXML: file 'm256.xml' is not read: a "
                       "load reads at most 256 definition files. Skipped."));
}

// Every file within its own limit, a load of many files near it would hold gigabytes: the files
// of a load have a total of bytes. A file that would pass it is not read, with a line; the next
// load has the whole total again.
TEST_F(RegistryLoaderTest, TheFilesOfALoadHaveATotalOfBytes) {
  AddLoader("Thing", "thing", 1);
  // A file of exactly `size` bytes with one entry, padded with a comment.
  const auto write = [&](const std::string& name, size_t size) {
    const std::string head = "<r><thing name='" + name + "'/><!--";
    const std::string tail = "--></r>";
    _folder.Write(name + ".xml", head + std::string(size - head.size() - tail.size(), 'x') + tail);
  };
  const std::string main =
      "<r><thing name='main'/><file url='a.xml'/><file url='b.xml'/><file url='c.xml'/></r>";
  _folder.Write("main.xml", main);
  const size_t half = TRegistryLoader::kMaxDefinitionBytesPerLoad / 2;
  write("a", half);
  write("b", TRegistryLoader::kMaxDefinitionBytesPerLoad - half - main.size());
  write("c", 100);
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("main.xml"));
  EXPECT_THAT(_journal, ElementsAre("load main", "load a", "load b"));
  EXPECT_THAT(LoggedLines(),
              Contains("LOAD ERR | TREGISTRYLOADER.LOADFROMXML: file 'c.xml' is not read: the "
                       "definition files of a load have at most 4194304 bytes together. "
                       "Skipped."));
  EXPECT_TRUE(loader.LoadFromXML("c.xml"));
  EXPECT_EQ(_journal.back(), "load c");
}

// The registry holds each definition file's charge, at 96 bytes a text byte, for as long as it
// holds the entries: a file read again by a later load with the same bytes adds nothing, one whose
// bytes changed is charged for them too, and emptying the registry gives everything back. A file
// that would pass the budget is not read (nor parsed), with a line naming it; one that does not
// parse holds nothing.
TEST_F(RegistryLoaderTest, TheRegistryHoldsADefinitionFilesChargeOnce) {
  AddLoader("Thing", "thing", 1);
  _folder.Write("a.xml", "<r><thing name='a'/></r>");    // 24 bytes
  _folder.Write("b.xml", "<r><file url='a.xml'/></r>");  // 26 bytes
  _folder.Write("broken.xml", "<r><thing name='x'/>");   // 20 bytes
  std::string many = "<r>";
  for (int i = 0; i < 1000; ++i) many += "<thing name='b'/>";  // 17,007 bytes
  _folder.Write("many.xml", many + "</r>");
  const TFileBudgetOverride budget(7200);
  {
    TRegistryLoader loader;
    EXPECT_TRUE(loader.LoadFromXML("a.xml"));
    EXPECT_EQ(FileBudgetCharged(), 2304);
    EXPECT_TRUE(loader.LoadFromXML("a.xml"));
    EXPECT_TRUE(loader.LoadFromXML("b.xml"));
    EXPECT_EQ(FileBudgetCharged(), 4800);
    EXPECT_THAT(_journal, ElementsAre("load a", "load a", "load a"));
    EXPECT_FALSE(loader.LoadFromXML("broken.xml"));
    EXPECT_EQ(FileBudgetCharged(), 4800);
    _folder.Write("a.xml", "<r><thing name='aa'/></r>");  // 25 bytes
    EXPECT_TRUE(loader.LoadFromXML("b.xml"));
    EXPECT_EQ(FileBudgetCharged(), 7200);
    // The budget is spent, but what the registry holds already is read again.
    _journal.clear();
    EXPECT_TRUE(loader.LoadFromXML("b.xml"));
    EXPECT_THAT(_journal, ElementsAre("load aa"));
    EXPECT_FALSE(loader.LoadFromXML("many.xml"));
    EXPECT_THAT(LoggedLines(),
                Contains("LOAD ERR | TREGISTRYLOADER.LOADFROMXML: file 'many.xml' is not read: "
                         "its 17007 bytes of definitions take 1632672 bytes loaded, and the files "
                         "loaded hold 7200 of at most 7200 bytes. Skipped."));
    GetRegistry()->Init();
    EXPECT_EQ(FileBudgetCharged(), 0);
    EXPECT_TRUE(loader.LoadFromXML("a.xml"));
    EXPECT_EQ(FileBudgetCharged(), 2400);
  }
  TRegistry::ResetInstance();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// A file edited in place to the same size is another file to the registry: its entries are read
// and charged again, as for any change, however alike the two sizes are.
TEST_F(RegistryLoaderTest, AFileEditedToItsOwnSizeIsReadAsChanged) {
  AddLoader("Thing", "thing", 1);
  _folder.Write("a.xml", "<r><thing name='a'/></r>");  // 24 bytes
  const TFileBudgetOverride budget(7200);
  {
    TRegistryLoader loader;
    EXPECT_TRUE(loader.LoadFromXML("a.xml"));
    EXPECT_EQ(FileBudgetCharged(), 2304);
    _folder.Write("a.xml", "<r><thing name='b'/></r>");
    EXPECT_TRUE(loader.LoadFromXML("a.xml"));
    EXPECT_EQ(FileBudgetCharged(), 4608);
    EXPECT_THAT(_journal, ElementsAre("load a", "load b"));
  }
  TRegistry::ResetInstance();
}

// A short distinct name for each number: letters and digits, shortest first.
std::string ShortName(size_t number) {
  static const std::string kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(1, kChars[number % 26]);
  for (number /= 26; number > 0; number /= kChars.size()) {
    name += kChars[number % kChars.size()];
  }
  return name;
}

// `count` pieces made by `piece`, inside a root element.
std::string Repeated(size_t count, const std::function<std::string(size_t)>& piece,
                     const std::string& head = "<r>", const std::string& tail = "</r>") {
  std::string text = head;
  for (size_t i = 0; i < count; ++i) {
    text += piece(i);
  }
  return text + tail;
}

// What a definition file's text costs while it is read and once its entries are in the registry,
// on the shapes that cost the most per byte: the smallest entries of each kind, deferred and
// worked, the smallest elements and attributes the parser keeps, and the deepest nesting.
TEST_F(RegistryLoaderTest, ATextByteCostsAtMostItsWeightParsed) {
  if (!THeapMeter::Available()) GTEST_SKIP() << "counts the heap through the sanitizer's hooks";
  std::string longName;
  for (int i = 0; i < 1000; ++i) longName += "./";
  const struct {
    const char* shape;
    std::string url;
    std::string text;
  } shapes[] = {
      {"data entries", "a.xml",
       Repeated(20000, [](size_t i) { return "<data name='" + ShortName(i) + "'/>"; })},
      {"one name's data entries", "a.xml",
       Repeated(20000, [](size_t) { return std::string("<data name='a'/>"); })},
      {"values of a data entry", "a.xml",
       Repeated(
           20000, [](size_t i) { return "<" + ShortName(i) + "/>"; }, "<r><data name='a'>",
           "</data></r>")},
      // Every two-letter name once: the most distinct names for their bytes.
      {"values of a data entry with two-letter names", "a.xml",
       Repeated(
           910, [](size_t i) { return "<" + ShortName(i + 26) + "/>"; }, "<r><data name='a'>",
           "</data></r>")},
      {"unknown elements and text", "a.xml",
       Repeated(20000, [](size_t) { return std::string("<x/>x"); })},
      {"attributes", "a.xml",
       Repeated(200,
                [](size_t) {
                  return Repeated(
                      250, [](size_t i) { return ShortName(i) + "='' "; }, "<x ", "/>");
                })},
      {"nested groups", "a.xml",
       Repeated(
           200, [](size_t) { return std::string("<resources>"); }, "<r>", "") +
           Repeated(
               200, [](size_t) { return std::string("</resources>"); }, "", "</r>")},
      {"entries of a file with a long name", longName + "a.xml",
       Repeated(20000, [](size_t i) { return "<data name='" + ShortName(i) + "'/>"; })},
  };
  for (const auto& shape : shapes) {
    _folder.Write(shape.url, shape.text);
    size_t peak = 0;
    {
      const THeapMeter heap;
      TRegistryLoader loader;
      EXPECT_TRUE(loader.LoadFromXML(shape.url)) << shape.shape;
      WorkQueue();
      peak = heap.Peak();
    }
    EXPECT_LE(peak, shape.text.size() * 96) << shape.shape;  // the definition text's weight
    TRegistry::ResetInstance();
  }
}

TEST_F(RegistryLoaderTest, LoaderEvents) {
  Journal events;
  TObjectPtr sender;
  auto record = [&](const TEventPtr& event) {
    auto data = event->GetData();
    std::string line = event->getTrigger();
    for (const char* key : {"resourceName", "name", "uri"}) {
      if (data->Has(key)) line += std::string(" ") + key + "=" + data->GetString(key);
    }
    if (auto node = std::dynamic_pointer_cast<TXmlNodeObject>(data->Get("xmlNode"))) {
      line += " node=" + TXmlHelper::GetNodeName(node->node);
    }
    if (event->GetReceiver()) line += " to " + event->GetReceiver()->ToString();
    if (event->GetSender()) sender = event->GetSender();
    events.push_back(line);
    return 1;
  };
  for (const char* trigger :
       {"RegistryLoader.onLoadResourceFromXML", "RegistryLoader.onLoadXmlFromFinished",
        "RegistryLoader.onBeginLoadResource", "RegistryLoader.onLoadResource"}) {
    EventManager->registerListenerFunction(trigger, record);
  }
  _folder.Write("e.xml",
                "<r><data name='n'><a>1</a></data><Sound/>"
                "<resources><data name='m'><b>2</b></data></resources></r>");
  auto loader = std::make_shared<TRegistryLoader>();
  EXPECT_TRUE(loader->LoadFromXML("e.xml"));
  EXPECT_EQ(sender, loader);
  EXPECT_EQ(events,
            (Journal{"registryloader.onloadresourcefromxml resourceName=data node=data to DATA",
                     "registryloader.onloadresourcefromxml resourceName=Sound node=Sound to SOUND",
                     "registryloader.onloadresourcefromxml resourceName=data node=data to DATA",
                     // One entry, split over two lines.
                     // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                     "registryloader.onloadresourcefromxml resourceName=resources "
                     "node=resources to RESOURCES",
                     "registryloader.onloadxmlfromfinished uri=e.xml"}));
  events.clear();
  WorkQueue();
  EXPECT_EQ(events, (Journal{"registryloader.onbeginloadresource resourceName=data name=n",
                             "registryloader.onloadresource resourceName=data name=n",
                             "registryloader.onbeginloadresource resourceName=data name=m",
                             "registryloader.onloadresource resourceName=data name=m"}));
  // A file that cannot be read triggers nothing.
  events.clear();
  EXPECT_FALSE(loader->LoadFromXML("missing.xml"));
  EXPECT_TRUE(events.empty());
}

// The game reads its files with a loader on the stack; its entry events still name it.
TEST_F(RegistryLoaderTest, LoaderOnTheStackIsTheSender) {
  std::vector<const TObject*> senders;
  EventManager->registerListenerFunction("RegistryLoader.onLoadResourceFromXML",
                                         [&](const TEventPtr& event) {
                                           senders.push_back(event->GetSender().get());
                                           return 1;
                                         });
  _folder.Write("e.xml", "<r><data name='n'><a>1</a></data><Sound/></r>");
  TRegistryLoader loader;
  EXPECT_TRUE(loader.LoadFromXML("e.xml"));
  EXPECT_EQ(senders, (std::vector<const TObject*>{&loader, &loader}));
}

}  // namespace

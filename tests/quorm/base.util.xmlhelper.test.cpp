#include "quorm/base.util.xmlhelper.h"

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include "quorm/base.util.textfile.h"
#include "support/test.support.h"
#include "support/test.support.heap.h"

namespace {

using Names = std::vector<std::string>;

// The root element of a parsed inline document; the helper is kept alive by the fixture.
class XmlHelperTest : public ::testing::Test {
 protected:
  xmlNodePtr Root(const std::string& xml) {
    _helper = TXmlHelper::CreateFromString(xml);
    EXPECT_NE(_helper->xmlDoc, nullptr) << xml;
    return _helper->GetRootNode();
  }
  std::shared_ptr<TXmlHelper> _helper;
};

struct FindValueCase {
  const char* xml;
  const char* fields;
  Names childNames;
  const char* expected;  // nullptr: not found, the default comes back
};

TEST_F(XmlHelperTest, FindValueLooksInAttributesChildrenAndDataChild) {
  const FindValueCase cases[] = {
      {R"(<e W="32"/>)", "w|width", {}, "32"},
      {R"(<e W="32"/>)", "width|w", {}, "32"},
      // The attribute wins over a child of the same name.
      {R"(<e x="1"><x>2</x></e>)", "x", {}, "1"},
      // Each alternative tries attribute and children before the next one is tried.
      {R"(<e x="1"><y>3</y></e>)", "y|x", {}, "3"},
      {R"(<e><data x="5"/></e>)", "x", {}, "5"},
      {R"(<e><DATA X="5"/></e>)", "x", {}, "5"},
      // A child's whole text content, nested text included.
      {R"(<e><x>a<b>c</b>d</x></e>)", "X", {}, "acd"},
      {R"(<e x=""/>)", "x", {}, ""},
      {R"(<e><y x="1"/></e>)", "x", {}, nullptr},
      // Descent into a listed child decides the lookup, found or not.
      {R"(<e><a/><b x="1"/></e>)", "x", {"a", "b"}, nullptr},
      {R"(<e><b x="1"/></e>)", "x", {"a", "B"}, "1"},
      {R"(<e><q><r x="7"/></q></e>)", "x", {"*"}, "7"},  // "*" descends at every level
      {R"(<e><q x="7"/><r x="8"/></e>)", "x", {"*"}, "7"},
      {R"(<e><c/><x>9</x></e>)", "x", {"a"}, "9"},
      // Values keep their text as stored; entities are expanded.
      {R"(<e v="a &amp; &lt;b&gt; &#228;"/>)", "v", {}, "a & <b> \xC3\xA4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xml) + " / " + c.fields);
    xmlNodePtr root = Root(c.xml);
    EXPECT_EQ(TXmlHelper::HasValue(root, c.fields, c.childNames), c.expected != nullptr);
    EXPECT_EQ(TXmlHelper::FindValue(root, c.fields, "DEF", "", c.childNames),
              c.expected ? c.expected : "DEF");
  }
}

TEST_F(XmlHelperTest, TypedFindValues) {
  xmlNodePtr root =
      Root(R"(<e a="TRUE" b="1" c="False" d="0" y="yes" n="" i="12px" h="$ff" f="2.5" g="-1"/>)");
  struct BoolCase {
    const char* field;
    bool defaultValue;
    bool expected;
  };
  const BoolCase bools[] = {{"a", false, true}, {"b", false, true},     {"c", true, false},
                            {"d", true, false}, {"y", false, false},    {"y", true, true},
                            {"n", true, true},  {"missing", true, true}};
  for (const auto& c : bools) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(TXmlHelper::FindValueBool(root, c.field, c.defaultValue), c.expected);
  }
  EXPECT_EQ(TXmlHelper::FindValueInt(root, "n", 7), 7);
  EXPECT_EQ(TXmlHelper::FindValueInt(root, "missing", -3), -3);
  EXPECT_EQ(TXmlHelper::FindValueInt(root, "i", 0), 12);
  EXPECT_EQ(TXmlHelper::FindValueInt(root, "h", 0), 255);
  EXPECT_EQ(TXmlHelper::FindValueInt(root, "g", 0), -1);
  EXPECT_EQ(TXmlHelper::FindValueFloat(root, "f", 0), 2.5f);
  EXPECT_EQ(TXmlHelper::FindValueFloat(root, "n", 4), 4.0f);
}

TEST_F(XmlHelperTest, LogTextIsPrintedOnlyWhenFallingBack) {
  TCapturedConsole console;
  xmlNodePtr root = Root(R"(<e><a/><x>1</x></e>)");
  EXPECT_EQ(TXmlHelper::FindValue(root, "x", "", "no x"), "1");
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_EQ(TXmlHelper::FindValue(root, "x", "d", "no x", {"a"}), "d");  // inside the descent
  EXPECT_EQ(TXmlHelper::FindValueInt(nullptr, "x", 3, "no x"), 3);
  EXPECT_FALSE(TXmlHelper::HasValue(root, "zz"));  // HasValue never prints
  EXPECT_EQ(console.Lines(), (Names{"no x", "no x"}));
}

TEST_F(XmlHelperTest, NullElementsGiveEmptyResults) {
  EXPECT_EQ(TXmlHelper::FindElementNode(nullptr, "a"), nullptr);
  EXPECT_EQ(TXmlHelper::FindChild(nullptr, "a"), nullptr);
  EXPECT_TRUE(TXmlHelper::GetNodeChildElements(nullptr).empty());
  EXPECT_FALSE(TXmlHelper::HasAttribute(nullptr, "a"));
  EXPECT_EQ(TXmlHelper::GetAttribute(nullptr, "a"), "");
  EXPECT_EQ(TXmlHelper::FindAttribute(nullptr, "a", "d"), "d");
  EXPECT_EQ(TXmlHelper::GetNodeDepth(nullptr), 0);
  EXPECT_FALSE(TXmlHelper::HasValue(nullptr, "a"));
  EXPECT_EQ(TXmlHelper::_GetNode(nullptr, "a/b"), nullptr);
  EXPECT_FALSE(TXmlHelper::_SetNodeContent("a", "x", nullptr));
  auto data = std::make_shared<TData>();
  EXPECT_EQ(TXmlHelper::LoadAllValuesToData(nullptr, data), data);
  EXPECT_TRUE(data->data.empty());
  // A string that does not parse: no document and no root.
  auto broken = TXmlHelper::CreateFromString("<a><b></a>");
  EXPECT_EQ(broken->filename, "memory");
  EXPECT_EQ(broken->xmlDoc, nullptr);
  EXPECT_EQ(broken->GetRootNode(), nullptr);
  EXPECT_EQ(broken->FindRootChild("b"), nullptr);
}

TEST_F(XmlHelperTest, ElementSearchChildrenAndAttributes) {
  xmlNodePtr root = Root(
      "<Root A='1' a='2'>text<!-- c --><One><Deep><Target n='1'/></Deep></One>"
      "<target n='2'/><two/></Root>");
  EXPECT_EQ(TXmlHelper::FindElementNode(root, "ROOT"), root);
  // Pre-order: the deep one inside the first subtree comes before the later sibling.
  EXPECT_EQ(TXmlHelper::GetAttribute(TXmlHelper::FindElementNode(root, "target"), "N"), "1");
  EXPECT_EQ(TXmlHelper::FindElementNode(root, "missing"), nullptr);
  EXPECT_EQ(_helper->FindElementNodeLS(nullptr, TLowerString("DEEP")),
            TXmlHelper::FindElementNode(root, "deep"));
  EXPECT_EQ(TXmlHelper::GetNodeName(_helper->FindRootChild("TWO")), "two");
  EXPECT_EQ(TXmlHelper::FindChild(root, "deep"), nullptr);  // children only
  // The first attribute of the name counts, read under its own spelling.
  EXPECT_EQ(TXmlHelper::GetAttribute(root, "a"), "1");
  EXPECT_TRUE(TXmlHelper::HasAttribute(root, "A"));
  EXPECT_EQ(TXmlHelper::FindAttribute(root, "b", "none"), "none");

  std::vector<std::string> names;
  for (xmlNodePtr child : TXmlHelper::GetNodeChildElements(root)) {
    names.push_back(TXmlHelper::GetNodeName(child));
  }
  EXPECT_EQ(names, (Names{"One", "target", "two"}));
  EXPECT_TRUE(TXmlHelper::GetNodeChildElements(Root("<a>only text</a>")).empty());
}

TEST_F(XmlHelperTest, LoadValuesToData) {
  xmlNodePtr root = Root(R"(<font name="a" cw="8"><data h="9"/><size>12</size></font>)");
  auto data = TXmlHelper::LoadValuesToData(root, std::make_shared<TData>(),
                                           {"Name", "frameW|cellwidth|cw", "h", "missing"});
  EXPECT_EQ(data->GetString("name"), "a");
  EXPECT_EQ(data->GetString("frameW"), "8");
  EXPECT_EQ(data->GetString("h"), "9");
  EXPECT_EQ(data->data.size(), 3u);
}

TEST_F(XmlHelperTest, LoadAllValuesToData) {
  xmlNodePtr root =
      Root(R"(<font name="a"><size>12</size><data k="v"/><style b="1"/><empty/></font>)");
  auto data = TXmlHelper::LoadAllValuesToData(root, std::make_shared<TData>());
  EXPECT_EQ(data->GetString("name"), "a");
  EXPECT_EQ(data->GetString("size"), "12");
  EXPECT_EQ(data->GetString("empty"), "");
  ASSERT_NE(data->GetData("data"), nullptr);
  EXPECT_EQ(data->GetData("data")->GetString("k"), "v");
  ASSERT_NE(data->GetData("style"), nullptr);
  EXPECT_EQ(data->GetData("style")->GetString("b"), "1");

  auto ignored = TXmlHelper::LoadAllValuesToData(root, std::make_shared<TData>(), {"NAME", "Size"});
  EXPECT_FALSE(ignored->Get("name"));
  EXPECT_FALSE(ignored->Get("size"));
  EXPECT_TRUE(ignored->Get("style"));

  // A child without attributes but with element children becomes a record; a later equal key wins.
  auto nested = TXmlHelper::LoadAllValuesToData(Root("<r><a><b>1</b></a><A>2</A></r>"),
                                                std::make_shared<TData>());
  EXPECT_EQ(nested->GetString("a"), "2");
}

TEST_F(XmlHelperTest, DocumentsCreatedInMemory) {
  xmlDocPtr noRoot = TXmlHelper::CreateDocument("");
  TXmlHelper holder;
  holder.xmlDoc = noRoot;
  EXPECT_EQ(holder.GetRootNode(), nullptr);
  EXPECT_EQ(TXmlHelper::CreateRootNode(nullptr, "x"), nullptr);
  xmlNodePtr root = TXmlHelper::CreateRootNode(noRoot, "");
  EXPECT_EQ(TXmlHelper::GetNodeName(root), "root");
  EXPECT_EQ(TXmlHelper::GetNodeContent(root), "\n");
  EXPECT_EQ(holder.GetRootNode(), root);
}

TEST_F(XmlHelperTest, GetNodeCreatesIndentedPath) {
  auto helper = std::make_shared<TXmlHelper>();
  helper->xmlDoc = TXmlHelper::CreateDocument("cfg");
  xmlNodePtr leaf = helper->GetNode(nullptr, "Video/Mode");
  EXPECT_EQ(TXmlHelper::GetNodeName(leaf), "mode");
  EXPECT_EQ(TXmlHelper::GetNodeDepth(leaf), 2);
  EXPECT_EQ(helper->GetNode(nullptr, "video/MODE"), leaf);  // found, not created again
  EXPECT_TRUE(TXmlHelper::_SetNodeAttribute("video/mode", "w", "1 & 2", helper->GetRootNode()));
  EXPECT_TRUE(TXmlHelper::_SetNodeContent("audio", "a<b", helper->GetRootNode()));

  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(helper->xmlDoc, &text, &size);
  const std::string dumped(reinterpret_cast<char*>(text), static_cast<std::size_t>(size));
  xmlFree(text);
  EXPECT_EQ(dumped,
            "<?xml version=\"1.0\"?>\n"
            "<cfg>\n"
            "\t<video>\n"
            "\t\t<mode w=\"1 &amp; 2\"/>\n"
            "\t</video>\n"
            "\t<audio>a&lt;b</audio>\n"
            "</cfg>\n");
}

TEST_F(XmlHelperTest, LoadDocumentFromFiles) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  folder.Write("good.xml", "<a><b/></a>");
  folder.Write("bad.xml", "<a><b></a>");
  std::filesystem::create_directory("sub");

  TXmlHelper helper;
  EXPECT_NE(helper.LoadDocument("good.xml"), nullptr);
  EXPECT_EQ(helper.filename, "good.xml");
  EXPECT_NE(helper.FindRootChild("b"), nullptr);
  // Loading again frees the earlier document (the leak check of the sanitizer build sees it).
  EXPECT_EQ(helper.LoadDocument("missing.xml"), nullptr);
  EXPECT_EQ(helper.xmlDoc, nullptr);
  EXPECT_EQ(helper.LoadDocument("bad.xml"), nullptr);
  EXPECT_EQ(helper.LoadDocument("sub"), nullptr);
  ASSERT_EQ(console.Lines().size(), 4u);
  EXPECT_EQ(console.Lines()[0], "Document ~missing.xml~ not found.");
  EXPECT_EQ(console.Lines()[1], "Document ~bad.xml~ not parsed successfully.");
  EXPECT_TRUE(console.Lines()[2].ends_with(": \"sub\" is a folder; it is not read."))
      << console.Lines()[2];
  EXPECT_EQ(console.Lines()[3], "Document ~sub~ not found.");

  console.Clear();
  auto created = TXmlHelper::Create("missing.xml", "settings", true);
  ASSERT_NE(created->xmlDoc, nullptr);
  EXPECT_EQ(TXmlHelper::GetNodeName(created->GetRootNode()), "settings");
  auto createdBad = TXmlHelper::Create("bad.xml", "", true);
  ASSERT_NE(createdBad->xmlDoc, nullptr);
  EXPECT_EQ(createdBad->GetRootNode(), nullptr);
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_FALSE(std::filesystem::exists("missing.xml"));
}

// A document above the text-file budget is not read: the log line names the file and the limit,
// and the caller's fallback (a new document with the create flag) takes its place.
TEST_F(XmlHelperTest, DocumentsAboveTheBudgetAreNotRead) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  const std::string element = "<b/>";
  std::string big = "<a>";
  while (big.size() + element.size() + 4 <= kTextFileByteLimit + 1) big += element;
  big += std::string(kTextFileByteLimit + 1 - big.size() - 4, ' ') + "</a>";
  ASSERT_EQ(big.size(), kTextFileByteLimit + 1);
  folder.Write("big.xml", big);
  folder.Write("fits.xml", big.substr(0, big.size() - 5) + "</a>");  // one blank less

  TXmlHelper helper;
  EXPECT_NE(helper.LoadDocument("fits.xml"), nullptr);
  EXPECT_EQ(helper.LoadDocument("big.xml"), nullptr);
  const std::string limitLine = "File \"big.xml\" is larger than the limit of " +
                                std::to_string(kTextFileByteLimit) +
                                " bytes for text files; it is not read.";
  ASSERT_EQ(console.Lines().size(), 2u);
  EXPECT_NE(console.Lines()[0].find(": " + limitLine), std::string::npos) << console.Lines()[0];
  EXPECT_EQ(console.Lines()[1], "Document ~big.xml~ not parsed successfully.");
  auto created = TXmlHelper::Create("big.xml", "data", true);
  EXPECT_EQ(created->FindRootChild("b"), nullptr);
  EXPECT_EQ(TXmlHelper::GetNodeName(created->GetRootNode()), "data");
}

// A document type declaration is where entities come from: one flat entity used thousands of
// times makes a small file gigabytes in the reader. Every document with one is refused, as a file
// (logged with its name) and as a text; without one, an entity reference other than the
// predefined ones does not parse.
TEST_F(XmlHelperTest, DocumentTypesAndEntitiesAreRefused) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  const std::string entity = "<!DOCTYPE data [<!ENTITY e '" + std::string(2000, 'x') + "'>]>";
  struct Case {
    const char* name;
    std::string text;
    bool declaresType;
  };
  const Case cases[] = {
      {"attribute.xml", entity + "<data><a value='&e;&e;&e;'/></data>", true},
      {"text.xml", "<?xml version='1.0'?>" + entity + "<data><a>&e;&e;</a></data>", true},
      {"external.xml", "<!DOCTYPE data SYSTEM 'data.dtd'><data/>", true},
      {"bare.xml", "<!DOCTYPE data><data/>", true},
      {"undeclared.xml", "<data><a value='&e;'/></data>", false},
  };
  for (const Case& c : cases) {
    folder.Write(c.name, c.text);
    console.Clear();
    TXmlHelper helper;
    EXPECT_EQ(helper.LoadDocument(c.name), nullptr) << c.name;
    EXPECT_EQ(TXmlHelper::CreateFromString(c.text)->xmlDoc, nullptr) << c.name;
    const std::string line = "File \"" + std::string(c.name) +
                             "\" declares a document type (<!DOCTYPE>), which no file of the "
                             "game has; it is not read.";
    std::string all;
    for (const auto& printed : console.Lines()) all += printed + "\n";
    EXPECT_EQ(all.find(line) != std::string::npos, c.declaresType) << all;
    EXPECT_NE(all.find("Document ~" + std::string(c.name) + "~ not parsed successfully."),
              std::string::npos)
        << all;
  }
  // The references every file may use still read.
  auto plain = TXmlHelper::CreateFromString("<data a='&lt;&#65;&amp;'>&gt;&#x42;</data>");
  ASSERT_NE(plain->xmlDoc, nullptr);
  EXPECT_EQ(TXmlHelper::GetAttribute(plain->GetRootNode(), "a"), "<A&");
  EXPECT_EQ(TXmlHelper::GetNodeContent(plain->GetRootNode()), ">B");
}

// An element with n attributes named a0, a1, ... and `value` as each one's value.
std::string ManyAttributes(std::size_t n, const std::string& value = "") {
  std::string element = "<e";
  for (std::size_t i = 0; i < n; ++i) element += " a" + std::to_string(i) + "='" + value + "'";
  return element + "/>";
}

// The parser checks each attribute of an element against every earlier one, so an element with
// 150,000 attributes took minutes: a document with an element past the limit is refused before it
// is parsed, as a file (logged with its name) and as a text. What only looks like attributes (an
// '=' in a value, a comment, a character data section, a processing instruction) does not count.
TEST_F(XmlHelperTest, ElementsWithTooManyAttributesAreRefused) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  constexpr std::size_t limit = TXmlHelper::kMaxAttributesPerElement;
  const std::string equals(3 * limit, '=');
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"at.xml", "<data>" + ManyAttributes(limit) + "</data>", false},
      {"root.xml", "<data" + ManyAttributes(limit + 1).substr(2), true},
      {"nested.xml", "<data><a><b/>" + ManyAttributes(limit + 1) + "</a></data>", true},
      // Namespace declarations cost the parser the same.
      {"namespaces.xml", "<data xmlns:n='u'" + ManyAttributes(limit).substr(2), true},
      {"values.xml", "<data a=\"" + equals + "\" b='" + equals + ">'/>", false},
      {"comment.xml", "<data><!-- <e " + equals + "> --></data>", false},
      {"cdata.xml", "<data><![CDATA[<e " + equals + ">]]></data>", false},
      {"instruction.xml", "<?x " + equals + "?><data/>", false},
      // The count is per element.
      {"siblings.xml", "<data>" + ManyAttributes(limit) + ManyAttributes(limit) + "</data>", false},
  };
  for (const Case& c : cases) {
    folder.Write(c.name, c.text);
    console.Clear();
    TXmlHelper helper;
    EXPECT_EQ(helper.LoadDocument(c.name) == nullptr, c.refused) << c.name;
    EXPECT_EQ(TXmlHelper::CreateFromString(c.text)->xmlDoc == nullptr, c.refused) << c.name;
    const std::string line = "File \"" + std::string(c.name) + "\" has an element with more than " +
                             std::to_string(limit) +
                             " attributes, the most an element may have; it is not read.";
    std::string all;
    for (const auto& printed : console.Lines()) all += printed + "\n";
    EXPECT_EQ(all.find(line) != std::string::npos, c.refused) << c.name << "\n" << all;
  }
}

// All printed lines of the console, one after the other.
std::string AllLines(const TCapturedConsole& console) {
  std::string all;
  for (const auto& printed : console.Lines()) all += printed + "\n";
  return all;
}

// The count and the parser read the same characters. The encodings the game's and the players'
// files use are read (UTF-8, ISO-8859-1 and US-ASCII as declared, UTF-16 with a byte order mark,
// converted): CJK text in UTF-16 holds the bytes of '<' and '=' inside its characters (U+4E3C is
// 3C 4E, U+4E3D is 3D 4E) and still reads. Every other encoding, and a declaration that says
// otherwise than the byte order mark, is refused with a line that names it; so are EBCDIC and
// UTF-7, in which the attributes do not show as bytes at all.
TEST_F(XmlHelperTest, DocumentsAreReadInTheEncodingsTheGameUses) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  // U+4E3C then as many U+4E3D as an element may have attributes, and more.
  std::string cjk = "\xE4\xB8\xBC";
  for (std::size_t i = 0; i <= TXmlHelper::kMaxAttributesPerElement; ++i) cjk += "\xE4\xB8\xBD";
  const std::string settings = "<data><a>" + cjk + "</a></data>";
  const std::string plain = "<data><a>\xC3\xA4</a></data>";
  const std::string hidden = "<data a=\"1\" b=\"2\"/>";
  // UTF-7 writes '=' and '"' as "+AD0-" and "+ACI-": the attributes are no '=' bytes.
  const std::string utf7 =
      "<?xml version=\"1.0\" encoding=\"UTF-7\"?><data a+AD0-+ACI-1+ACI- b+AD0-+ACI-2+ACI-/>";
  const std::string ebcdic = "\x4C\x6F\xA7\x94\x93";  // "<?xml" in IBM037
  std::string nulled;
  for (const char c : std::string("<?xml version='1.0'?><data/>")) nulled += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string bytes;
    const char* value;    // the text of <a>, or nullptr: refused
    std::string refused;  // the words of the refusal line, or "" for none
  };
  const Case cases[] = {
      {"utf8.xml", plain, "\xC3\xA4", ""},
      {"utf8-mark.xml", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" + plain, "\xC3\xA4",
       ""},
      {"ascii.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + hidden, "", ""},
      {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><data><a>\xE4</a></data>",
       "\xC3\xA4", ""},
      {"utf16le.xml", Utf16WithMark(settings, false), cjk.c_str(), ""},
      {"utf16be.xml", Utf16WithMark("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + settings, true),
       cjk.c_str(), ""},
      {"utf16le-named.xml",
       Utf16WithMark("<?xml version='1.0' encoding='utf-16le'?>" + plain, false), "\xC3\xA4", ""},
      {"ebcdic.xml", ebcdic, nullptr, "is written in EBCDIC"},
      {"utf7.xml", utf7, nullptr, "is written in the encoding \"UTF-7\""},
      {"ibm037.xml", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + hidden, nullptr,
       "is written in the encoding \"IBM037\""},
      // A name is shown as far as a reader needs it; one that is no name is no XML.
      {"long-name.xml",
       "<?xml version='1.0' encoding='" + std::string(100000, 'x') + "'?>" + hidden, nullptr,
       "is written in the encoding \"" + std::string(40, 'x') + "...\""},
      {"no-name.xml", "<?xml version='1.0' encoding='UTF-8 '?>" + hidden, nullptr, ""},
      {"utf32.xml", std::string("\xFF\xFE\x00\x00<\0\0\0", 8), nullptr, "is written in UTF-32"},
      {"utf16-unmarked.xml", std::string("<\0?\0x\0m\0l\0", 10), nullptr,
       "is written in UTF-16 without a byte order mark"},
      {"utf16-named.xml", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + hidden, nullptr,
       "is written in the encoding \"UTF-16\" without a byte order mark of UTF-16"},
      {"utf16-as-utf8.xml",
       Utf16WithMark("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plain, false), nullptr,
       "is written in the encoding \"UTF-8\" after the byte order mark of UTF-16"},
      {"utf8-as-latin1.xml", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>" + plain,
       nullptr, "is written in the encoding \"ISO-8859-1\" after the byte order mark of UTF-8"},
      // Characters U+0000, which no XML has, would make the parser choose UTF-16 on its own
      // and read a document of its own in their bytes.
      {"utf16-nul.xml", Utf16WithMark(nulled, false), nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.bytes);
    console.Clear();
    TXmlHelper helper;
    const bool read = helper.LoadDocument(c.name) != nullptr;
    EXPECT_EQ(read, c.value != nullptr);
    EXPECT_EQ(TXmlHelper::CreateFromString(c.bytes)->xmlDoc != nullptr, c.value != nullptr);
    if (read && c.value) {
      xmlNodePtr a = TXmlHelper::FindElementNode(helper.GetRootNode(), "a");
      EXPECT_EQ(TXmlHelper::GetNodeContent(a), c.value);
    }
    const std::string all = AllLines(console);
    if (!c.refused.empty()) {
      const std::string line = "File \"" + std::string(c.name) + "\" " + c.refused +
                               ", which the game does not read (it reads UTF-8, ISO-8859-1, "
                               "US-ASCII and UTF-16 with a byte order mark); it is not read.";
      EXPECT_NE(all.find(line), std::string::npos) << all;
    } else {
      EXPECT_EQ(all.find("which the game does not read"), std::string::npos) << all;
    }
  }
}

// `n` namespace declarations xmlns:<prefix>0 ... in one start tag's attributes.
std::string Declarations(std::size_t n, const std::string& prefix = "p") {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += " xmlns:" + prefix + std::to_string(i) + "='u'";
  return text;
}

// The parser looks up every element's namespace through all declarations in scope: those of the
// element and of every open element around it (62,500 of them over 250 levels, then half a
// million elements, took minutes). A document past the limit is refused before it is parsed, as a
// file (logged with its name) and as a text. A declaration counts while its element is open: the
// elements after it, closed by an end tag or at once by "/>", are out of its reach.
TEST_F(XmlHelperTest, NamespaceDeclarationsInScopeAreLimited) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  constexpr std::size_t limit = TXmlHelper::kMaxNamespacesInScope;
  const std::size_t half = limit / 2 + 1;
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"at.xml", "<data" + Declarations(limit) + "><p0:a/></data>", false},
      {"nested.xml",
       "<data" + Declarations(half) + "><b" + Declarations(half, "q") + "><p0:a/></b></data>",
       true},
      // The default namespace is declared the same way; blanks around '=' change nothing.
      {"default.xml", "<data xmlns='u'" + Declarations(limit - 1) + "><b xmlns = 'v'/></data>",
       true},
      {"spaced.xml",
       "<data" + Declarations(half) + "><b xmlns:q0 =\n'u'" + Declarations(half, "r") + "/></data>",
       true},
      // Closed before the next one opens.
      {"siblings.xml",
       "<data><b" + Declarations(half) + "></b><c" + Declarations(half) + "/><d" +
           Declarations(half) + "/></data>",
       false},
      {"closed-at-once.xml",
       "<data><b" + Declarations(half) + "/><c" + Declarations(half) + "><p0:a/></c></data>",
       false},
      // Names that only begin like one, and values that look like one, declare nothing.
      {"reopened.xml",
       "<data" + Declarations(half) + "><b></b><c" + Declarations(half, "q") + "/></data>", true},
      {"look-alikes.xml",
       "<data" + Declarations(limit) + "><b xmlnsx='1' a='xmlns:c=\"u\"'/></data>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.text);
    console.Clear();
    TXmlHelper helper;
    EXPECT_EQ(helper.LoadDocument(c.name) == nullptr, c.refused);
    EXPECT_EQ(TXmlHelper::CreateFromString(c.text)->xmlDoc == nullptr, c.refused);
    const std::string line = "File \"" + std::string(c.name) + "\" has an element with more than " +
                             std::to_string(limit) +
                             " namespace declarations in scope (its own and those of the elements "
                             "around it), the most there may be; it is not read.";
    const std::string all = AllLines(console);
    EXPECT_EQ(all.find(line) != std::string::npos, c.refused) << all;
  }
}

// Past its first fatal error the parser would read on, and from a misplaced '<' it takes for
// markup what the count took for a value, a comment or a processing instruction: an element of
// 100,000 attributes hidden there cost it the square of them. The parse ends at the error
// instead: the last thing the parser reports is that its input ended with <data> still open (read
// on, it would have closed it). Where the heap meter runs, what the parse holds at most is about
// the text twice (the text and the parser's copy), where reading on would hold the hidden
// element's attributes as well (about as much again).
TEST_F(XmlHelperTest, ParsingEndsAtTheFirstFatalError) {
  const std::string hidden = "<e" + ManyAttributes(100000).substr(2);
  const std::string cases[] = {
      "<data><? " + hidden + " ?></data>",
      "<data><x b=\"" + hidden + "\"/></data>",
      "<data><!-- \x01 " + hidden + " --></data>",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    xmlResetLastError();
    const THeapMeter meter;
    EXPECT_EQ(TXmlHelper::CreateFromString(text)->xmlDoc, nullptr);
    const xmlError* last = xmlGetLastError();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->code, XML_ERR_TAG_NOT_FINISHED) << last->message;
    if (THeapMeter::Available()) {
      EXPECT_LT(meter.Peak(), 3 * text.size());
    }
  }
}

}  // namespace

/*
 * Saves record trees as XML and reads them back, comparing the written text byte for byte and the
 * loaded values key by key. The fixture gives each test its own temporary working folder, so short
 * names such as n.xml land there, and its own storage with default settings. The time of saving in
 * the root tag varies, so the tests match it with a pattern or cut it off with Body. Skipped keys
 * and failed writes are checked through the log, while failed loads must give null and print
 * nothing.
 */
#include "quorm/base.util.data.xmlstorage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "platform/platform.build.h"
#include "quorm/base.util.logger.h"
#include "support/test.support.h"
#include "support/test.support.logger.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<TData> Record() {
  return std::make_shared<TData>();
}

// The file's lines after the declaration and the root's start tag, which holds the time of saving.
std::string Body(const std::string& file) {
  // The result starts with the line break behind the root's start tag, which is why the expected
  // texts below begin with "\n".
  const std::string text = ReadFileBytes(file);
  const std::string head = "<?xml version=\"1.0\"?>\n<data saved=\"";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  const auto tagEnd = text.find("\">", head.size());
  EXPECT_NE(tagEnd, std::string::npos) << text;
  return text.substr(tagEnd + 2);
}

// Switches the process to a locale that writes numbers with a decimal comma, compiling one into a
// temporary folder when none is installed. Restores the C locale at the end.
class TDecimalCommaLocale {
 public:
  TDecimalCommaLocale() {
    // A name counts only if its locale really uses a comma, so localedef runs when none of the
    // three does.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (Use(name)) return;
    }
    const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                (_compiled.Path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // On failure _active stays false, and the test using this class skips its second half.
    if (std::system(command.c_str()) != 0) return;
    // LOCPATH has to be set before the next setlocale call, which looks there for the compiled
    // locale.
    _locPath.emplace("LOCPATH", _compiled.Path().string().c_str());
    Use("de_DE.UTF-8");
  }
  // The body runs before the members are destroyed, so the process has left the compiled locale by
  // the time LOCPATH and the folder go.
  ~TDecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool Active() const { return _active; }

 private:
  // A locale that loads but writes a point gives false and yet stays set until the next call
  // replaces it or the destructor restores "C".
  bool Use(const char* name) {
    if (!std::setlocale(LC_ALL, name)) return false;
    _active = std::string(std::localeconv()->decimal_point) == ",";
    return _active;
  }
  // Declared before _locPath and so destroyed after it: the variable never points to a folder
  // already removed.
  TTempFolder _compiled;
  std::optional<TEnvironmentVariable> _locPath;
  bool _active = false;
};

class DataXmlStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { InitLogger(); }
  TTempWorkingFolder _folder;
  TDataXmlStorage _storage;
};

TEST_F(DataXmlStorageTest, SettingsFileHasTheFixedLayout) {
  auto settings = Record();
  // The keys go in unsorted, yet the file lists them by name, fullscreen first and screen_width
  // last.
  settings->AddNumber("screen_width", 1920);
  settings->AddNumber("screen_height", 1080);
  settings->AddNumber("fullscreen", 0);
  settings->AddNumber("renderer", 0);
  fs::create_directory("config");
  _storage.Save("config/settings.xml", settings);

  const std::string text = ReadFileBytes("config/settings.xml");
  // regex_match has to cover the whole text, so a stray byte before or after the layout fails too.
  const std::regex layout(
      "<\\?xml version=\"1\\.0\"\\?>\n"
      "<data saved=\"[0-3][0-9]\\.[01][0-9]\\.[0-9]{4} [0-2][0-9]:[0-5][0-9]\">\n"
      "\n"
      "\t<fullscreen value=\"0\"/>\n"
      "\t<renderer value=\"0\"/>\n"
      "\t<screen_height value=\"1080\"/>\n"
      "\t<screen_width value=\"1920\"/>\n"
      "</data>\n");
  EXPECT_TRUE(std::regex_match(text, layout)) << text;
  EXPECT_FALSE(fs::exists("config/settings.xml.tmp"));

  auto loaded = _storage.Load("config/settings.xml");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->data.size(), 4u);
  // The lookup ignores case.
  ASSERT_NE(UnboxString(loaded->Get("SCREEN_WIDTH")), nullptr);  // read back as strings
  EXPECT_EQ(*UnboxString(loaded->Get("SCREEN_WIDTH")), "1920");
  EXPECT_EQ(loaded->GetString("screen_height"), "1080");
}

TEST_F(DataXmlStorageTest, NumbersIgnoreTheProcessLocale) {
  struct NumberCase {
    double value;
    const char* text;
  };
  // Whole numbers within the signed 64-bit range are written without a fraction, down to -2^63.
  // Others get 17 significant digits, enough to restore a double exactly: 2.5 becomes one digit
  // and sixteen decimals, and 0.1 shows its rounding in the last place.
  const NumberCase cases[] = {
      {3, "3"},
      {3000000000.0, "3000000000"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9.2233720368547758e+18"},  // 2^63 no longer fits
      {2.5, "2.5000000000000000"},
      {0.1, "0.10000000000000001"},
      {-1.5, "-1.5000000000000000"},
  };
  // Takes each value through ValueToText and through a saved file, so both ways must agree on the
  // text.
  auto check = [&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      auto number = std::make_shared<TDoubleData>();
      number->value = c.value;
      EXPECT_EQ(TDataXmlStorage::ValueToText(number), c.text);
      auto data = Record();
      data->AddNumber("n", c.value);
      _storage.Save("n.xml", data);
      EXPECT_EQ(Body("n.xml"), std::string("\n\n\t<n value=\"") + c.text + "\"/>\n</data>\n");
    }
  };
  // The run before the switch proves the texts themselves; a failure in the second run then points
  // to the locale.
  check();
  TDecimalCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
  check();
}

TEST_F(DataXmlStorageTest, NestedRecordsAndIgnoredKeys) {
  auto inner = Record();
  inner->AddNumber("b", 1);
  // Sits one level down to show that ignored keys are left out of nested records as well.
  inner->AddString("DEV_hidden", "x");
  auto same = Record();
  // Uses the key "a" again inside "s", so a load that mixed up depths would confuse it with the
  // record "a" of the outer level.
  same->AddString("a", "1");
  auto data = Record();
  data->Add("a", inner);
  data->Add("e", Record());
  data->Add("s", same);
  // The two spellings differ in case and both stay out of the file: the default prefix is matched
  // without regard to case.
  data->AddString("DEV_cheat", "1");
  data->AddString("dev_Cheat2", "1");
  data->Add("nothing", nullptr);
  _storage.Save("n.xml", data);
  EXPECT_EQ(Body("n.xml"),
            "\n\n"
            "\t<a>\n"
            "\t\t<b value=\"1\"/>\n"
            "\t</a>\n"
            "\t<e>\n"
            "\t</e>\n"
            "\t<s>\n"
            "\t\t<a value=\"1\"/>\n"
            "\t</s>\n"
            "</data>\n");

  auto loaded = _storage.Load("n.xml");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetData("a"), nullptr);
  EXPECT_EQ(loaded->GetData("a")->GetString("b"), "1");
  EXPECT_EQ(loaded->GetData("s")->GetString("a"), "1");
  // An empty record comes back as the text between its tags.
  EXPECT_EQ(loaded->GetData("e"), nullptr);
  EXPECT_EQ(loaded->GetString("e"), "\n\t");

  // From here on the dev keys are saved too, at both depths. The null entry still gets no element,
  // so it is absent after loading.
  _storage.SetIgnoreKeysStartingWith("");
  _storage.Save("n.xml", data);
  auto all = _storage.Load("n.xml");
  EXPECT_EQ(all->GetString("dev_cheat"), "1");
  EXPECT_EQ(all->GetString("DEV_CHEAT2"), "1");
  EXPECT_EQ(all->GetData("a")->GetString("dev_hidden"), "x");
  EXPECT_FALSE(all->Get("nothing"));
}

TEST_F(DataXmlStorageTest, TextsRoundTripAndBadKeysAreSkipped) {
  // An XML parser turns a raw line break or tab inside an attribute into a space, so these must be
  // written as character references to come back unchanged.
  const std::string special = "a & b < c > \"q\" 'x'\nline\ttab\r \xC3\xA4\xC3\xB6 \xE6\xBC\xA2";
  auto data = Record();
  data->AddString("text", special);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01b" would
  // be one character, not two.
  data->AddString("control", std::string("a\x01"
                                         "b\x1F"
                                         "c"));
  data->AddString("empty", "");
  // Three ways to be no element name: a space, a leading digit and colons. Each costs its own
  // entry, not the save.
  data->AddString("bad key", "1");
  data->AddString("1abc", "1");
  data->AddString("a::b", "1");
  data->AddString("\xC3\xA4nderung", "ok");
  data->Add("object", std::make_shared<TXmlHelper>());
  _storage.Save("t.xml", data);

  auto loaded = _storage.Load("t.xml");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetString("text"), special);
  // Characters XML cannot carry are dropped instead of spoiling the file.
  EXPECT_EQ(loaded->GetString("control"), "abc");
  EXPECT_EQ(loaded->GetString("empty", "none"), "");
  // Saved with a small umlaut and found with a capital one, so ignoring case reaches beyond ASCII.
  EXPECT_EQ(loaded->GetString("\xC3\x84NDERUNG"), "ok");
  EXPECT_EQ(loaded->GetString("object", "none"), "");  // other objects: an empty value
  EXPECT_FALSE(loaded->Get("bad key"));
  EXPECT_FALSE(loaded->Get("1abc"));
  EXPECT_FALSE(loaded->Get("a::b"));
  // These are text, control, empty, object and the umlaut key.
  EXPECT_EQ(loaded->data.size(), 5u);
  // The warnings come in key order, not in the order of adding: "1abc", "a::b", "bad key".
  EXPECT_EQ(LoggedLines(),
            (std::vector<std::string>{
                "SAVE WRN | TDATAXMLSTORAGE.SAVE: Key \"1abc\" is no valid element name. Skipped.",
                "SAVE WRN |                     : Key \"a::b\" is no valid element name. Skipped.",
                "SAVE WRN |                     : Key \"bad key\" is no valid element name. "
                "Skipped."}));
}

TEST_F(DataXmlStorageTest, NullRecordWritesAnEmptyRoot) {
  _storage.Save("e.xml", nullptr);
  EXPECT_EQ(Body("e.xml"), "\n</data>\n");
  // An empty root loads as an empty record, which callers can tell from the null of a failed load.
  auto loaded = _storage.Load("e.xml");
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->data.empty());
}

TEST_F(DataXmlStorageTest, LoadFindsTheDataElementAnywhere) {
  // The first match in document order wins, whatever its depth or case: Data inside other is
  // taken, and the later data with k = 9 is not. In v the attribute beats the element's text, and
  // its name may be in capitals.
  _folder.Write("c.xml",
                "<config><other><Data><k value='1'><x value='2'/></k><t>text</t>"
                "<v VALUE='3'>ignored</v></Data></other><data><k value='9'/></data></config>");
  auto loaded = _storage.Load("c.xml");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetData("k"), nullptr);  // children win over the value attribute
  EXPECT_EQ(loaded->GetData("k")->GetString("x"), "2");
  EXPECT_EQ(loaded->GetString("t"), "text");
  EXPECT_EQ(loaded->GetString("v"), "3");

  _storage.SetRootNodeKey(BoxString("other"));
  ASSERT_NE(_storage.Load("c.xml"), nullptr);
  // With other as the root, the Data element is an ordinary child and becomes a nested record.
  EXPECT_NE(_storage.Load("c.xml")->GetData("data"), nullptr);
  _storage.SetRootNodeKey(std::make_shared<TDoubleData>());
  EXPECT_EQ(_storage.rootNodeKey->ToString(), "");
}

TEST_F(DataXmlStorageTest, LoadFailuresGiveNullSilently) {
  TCapturedConsole console;
  // The k element is not closed, so this is malformed, whereas nodata.xml is well-formed and
  // merely lacks the element sought.
  _folder.Write("broken.xml", "<data><k value='1'></data>");
  _folder.Write("nodata.xml", "<config><k value='1'/></config>");
  EXPECT_EQ(_storage.Load("missing.xml"), nullptr);
  EXPECT_EQ(_storage.Load("broken.xml"), nullptr);
  EXPECT_EQ(_storage.Load("nodata.xml"), nullptr);
  EXPECT_FALSE(fs::exists("missing.xml"));
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(DataXmlStorageTest, FailedWriteKeepsTheOldFile) {
  auto data = Record();
  data->AddString("k", "old");
  _storage.Save("s.xml", data);
  const std::string before = ReadFileBytes("s.xml");

  // Folders under every name the temporary file may take (no permission bit lets root write
  // through one): the temporary copy is always made anew, never opened where something lies.
  fs::create_directory("s.xml.tmp");
  // With the unnumbered folder this blocks 16 names, up to s.xml.tmp15.
  for (int i = 1; i < 16; ++i) fs::create_directory("s.xml.tmp" + std::to_string(i));
  // Adding under an existing key replaces its value, so the record now differs from the file.
  data->AddString("k", "new");
  _storage.Save("s.xml", data);
  EXPECT_EQ(ReadFileBytes("s.xml"), before);
  EXPECT_EQ(_storage.Load("s.xml")->GetString("k"), "old");
  EXPECT_EQ(LoggedLines(),
            (std::vector<std::string>{
                "SAVE ERR | TDATAXMLSTORAGE.SAVE: File \"s.xml\" could not be written: no free "
                "name for its temporary copy beside it (\"s.xml.tmp\" and the numbered ones are "
                "taken). The old file is kept."}));
  // One free name is enough.
  fs::remove("s.xml.tmp7");
  // The copy is written as s.xml.tmp7 and then takes the place of s.xml, which leaves that name
  // free again.
  _storage.Save("s.xml", data);
  EXPECT_EQ(_storage.Load("s.xml")->GetString("k"), "new");
  EXPECT_FALSE(fs::exists("s.xml.tmp7"));
  data->AddString("k", "old");
  _storage.Save("s.xml", data);
  const std::string old = ReadFileBytes("s.xml");
  EXPECT_NE(old.find("\"old\""), std::string::npos);

  // A missing folder is not created; where there was no file, none is said to be kept.
  _storage.Save("nofolder/s.xml", data);
  EXPECT_FALSE(fs::exists("nofolder"));
  // The line spells the path as the system does.
  EXPECT_EQ(LoggedLines().back(), std::string("SAVE ERR |                     : File \"") +
                                      (WindowsBuild() ? "nofolder\\s.xml" : "nofolder/s.xml") +
                                      "\" could not be written. There was no file to keep.");

  // Nor is an unusable root name written.
  _storage.SetRootNodeKey("");
  // The save is refused as a whole, and the bytes on disk stay as they were.
  _storage.Save("s.xml", data);
  EXPECT_EQ(ReadFileBytes("s.xml"), old);
}

}  // namespace

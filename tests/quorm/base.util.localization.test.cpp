#include "quorm/base.util.localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/platform.filebudget.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.textfile.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"
#include "support/test.support.heap.h"

namespace {

class Localization : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }

  // Writes a language file and loads it (code from the file name unless given).
  std::shared_ptr<TLocalizationLanguage> Load(const std::string& name, const std::string& bytes,
                                              const std::string& code = "") {
    const auto path = folder.Write(name, bytes).string();
    TLocalization::LoadLanguageFile(path, code);
    return TLocalization::GetLanguage(
        code.empty() ? TLocalization::GetLanguageCodeFromFilename(path) : code);
  }

  TTempFolder folder;
};

TEST_F(Localization, ReadsGroupsAndMultiLineValues) {
  const auto de = Load("lang_de.txt",
                       "// greeting\n"
                       "title = Hallo\\nWelt\n"
                       "[menu]\n"
                       "Start = Los\n"
                       "[ Other ]\n"
                       "start = Nochmal\n");
  ASSERT_TRUE(de);
  EXPECT_EQ(de->languageCode, "de");
  EXPECT_EQ(de->Get("TITLE"), "Hallo\nWelt");
  EXPECT_EQ(de->Get("start", "MENU"), "Los");
  EXPECT_EQ(de->Get("start", "other"), "Nochmal");
  EXPECT_EQ(de->Get("start"), "Los");  // the first group to define it answers without group
  EXPECT_EQ(de->Has("// greeting"), 0);

  // An ungrouped entry replaces the plain key; "[]" leaves the group.
  const auto later = Load("lang_de.txt", "[menu]\nstart = Los\n[]\nstart = x\n");
  EXPECT_EQ(later->Get("start"), "x");
  EXPECT_EQ(later->Get("start", "menu"), "Los");
}

// A key that several lines give answers as the last of them. A grouped line's text answers for
// its plain key only where no line without group gives that key, and then the first group's does.
// The lookup key is what counts: a plain key with "::" in it is the same key as a group's.
TEST_F(Localization, AKeyOfSeveralLinesAnswersAsTheLastOne) {
  using Texts = std::map<std::string, std::string>;
  const struct {
    const char* text;
    Texts texts;
  } cases[] = {
      {"a = 1\nA = 2\n", {{"a", "2"}}},
      {"[g]\na = 1\n[h]\na = 2\n[G]\nA = 3\n", {{"a", "1"}, {"g::a", "3"}, {"h::a", "2"}}},
      {"a = 1\n[g]\na = 2\n", {{"a", "1"}, {"g::a", "2"}}},
      {"[g]\na = 2\n[]\na = 1\n[h]\na = 3\n", {{"a", "1"}, {"g::a", "2"}, {"h::a", "3"}}},
      {"g::a = 1\n[g]\na = 2\n", {{"a", "2"}, {"g::a", "2"}}},
      {"[g]\na = 2\n[]\ng::a = 1\n", {{"a", "2"}, {"g::a", "1"}}},
      {"[h]\ng::a = 1\n[g]\na = 2\n", {{"a", "2"}, {"g::a", "2"}, {"h::g::a", "1"}}},
      {"[g]\na = 2\n[h]\ng::a = 1\n", {{"a", "2"}, {"g::a", "2"}, {"h::g::a", "1"}}},
      {"[g]\nb::c = 1\n[g::b]\nc = 2\n", {{"b::c", "1"}, {"c", "2"}, {"g::b::c", "2"}}},
      {"[g:]\na = 1\n[g]\n:a = 2\n[]\ng:: = 3\n",
       {{"a", "1"}, {":a", "2"}, {"g:::a", "2"}, {"g::", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto en = Load("lang_en.txt", c.text);
    EXPECT_EQ(en->Texts(), c.texts);
    for (const auto& [key, text] : c.texts) {
      EXPECT_EQ(en->Get(key), text) << key;
    }
    for (const char* missing : {"", ":", "g", "g:", "g::a:", "b"}) {
      EXPECT_EQ(en->Has(missing), static_cast<int>(c.texts.count(missing))) << missing;
    }
  }
}

TEST_F(Localization, ParsesEntryLines) {
  const auto en = Load("lang_en.txt",
                       "a=b=c\n"
                       " = x\n"
                       "plain line\n"
                       "  spaced\t=  value \t\n");
  EXPECT_EQ(en->Texts(), (std::map<std::string, std::string>{{"a", "b=c"}, {"spaced", "value"}}));
}

// Escapes are read once, left to right: the backslash left by a doubled pair starts nothing.
TEST_F(Localization, UnescapesValuesInOnePass) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\\temp)", R"(C:\temp)"}, {R"(C:\\data)", R"(C:\data)"},
      {R"(a\\nb)", R"(a\nb)"},  // GetString still shows this pair as a line break
      {R"(a\\\nb)", "a\\\nb"},       {R"(a\nb)", "a\nb"},
      {R"(a\tb)", "a\tb"},           {R"(a\xb\)", R"(a\xb\)"},
  };
  for (const auto& [written, read] : cases) {
    const auto en = Load("lang_en.txt", std::string("value = ") + written + "\n");
    EXPECT_EQ(en->Get("value"), read) << written;
  }
}

TEST_F(Localization, CrLfFilesLoseTheirGroups) {
  const auto en = Load("lang_en.txt", "[menu]\r\nstart = Go\r\nquit=Bye\r\n");
  EXPECT_EQ(en->Texts(), (std::map<std::string, std::string>{{"start", "Go"}, {"quit", "Bye"}}));
}

std::string Latin1(const std::string& utf8) {
  std::string out;
  for (const char32_t cp : Utf8ToCodePoints(utf8)) out += static_cast<char>(cp);
  return out;
}

TEST_F(Localization, ByteOrderMarkSelectsTheEncoding) {
  const std::string text = "[Männer]\nÄrger = Größe ü\n";
  const std::pair<const char*, std::string> files[] = {
      {"utf8 mark", "\xEF\xBB\xBF" + text},
      {"utf16 le", Utf16WithMark(text, false)},
      {"utf16 be", Utf16WithMark(text, true)},
      {"latin1", Latin1(text)},
  };
  for (const auto& [what, bytes] : files) {
    const auto language = Load("lang_xx.txt", bytes);
    EXPECT_EQ(language->Texts(), (std::map<std::string, std::string>{{"männer::ärger", "Größe ü"},
                                                                     {"ärger", "Größe ü"}}))
        << what;
    EXPECT_EQ(language->Get("ÄRGER", "MÄNNER"), "Größe ü") << what;
  }
}

// A UTF-32 file is not taken for UTF-16 (whose mark begins that of UTF-32 little-endian): it is
// skipped with a line saying why, and the files beside it load.
TEST_F(Localization, Utf32FilesAreSkipped) {
  const auto utf32 = [](std::string_view ascii, bool bigEndian) {
    std::string bytes = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (const char c : ascii) {
      bytes += bigEndian ? std::string("\0\0\0", 3) + c : c + std::string("\0\0\0", 3);
    }
    return bytes;
  };
  const std::string en = folder.Write("lang_en.txt", utf32("CURRENCY = Dollar\n", false)).string();
  const std::string de = folder.Write("lang_de.txt", utf32("CURRENCY = Euro\n", true)).string();
  folder.Write("lang_fr.txt", "CURRENCY = Euro\n");
  TCapturedConsole console;
  TLocalization::LoadLanguageFiles((folder.Path() / "lang_*.txt").string(), "fr");
  EXPECT_EQ(TLocalization::GetLanguage("en"), nullptr);
  EXPECT_EQ(TLocalization::GetLanguage("de"), nullptr);
  ASSERT_NE(TLocalization::GetLanguage("fr"), nullptr);
  EXPECT_EQ(TLocalization::GetLanguage("fr")->Get("CURRENCY"), "Euro");
  std::string logged;
  for (const auto& line : console.Lines()) logged += line + "\n";
  for (const std::string& path : {en, de}) {
    const std::string line =
        "Skipped language file \"" + path +
        "\": its byte order mark is that of UTF-32, which language files are not read in";
    EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
  }
}

TEST_F(Localization, MissingKeysComeBackAsWritten) {
  EXPECT_EQ(GetLocale("Nothing"), "Nothing");  // no language at all
  Load("lang_en.txt", "start = Go\n");
  TLocalization::SetCurrentLanguage("en");
  EXPECT_EQ(GetLocale("START"), "Go");
  EXPECT_EQ(GetLocale("Missing"), "Missing");
  EXPECT_EQ(TLocalization::GetString("Key", "Menu"), "Menu::Key");
  EXPECT_EQ(TLocalization::GetLanguage("en")->Has("Key", "Menu"), 0);
}

TEST_F(Localization, CurrentLanguageFirstThenFallback) {
  Load("lang_en.txt", "hello = Hello\n");
  Load("lang_de.txt", "hello = Hallo\nbye = Tschuess\n");

  EXPECT_EQ(TLocalization::SetCurrentLanguage("fr"), 0);
  EXPECT_EQ(TLocalization::SetFallbackLanguage("fr"), 0);
  EXPECT_EQ(TLocalization::GetCurrentLanguageCode(), "");

  // Fallback only: it answers everything.
  EXPECT_EQ(TLocalization::SetFallbackLanguage("de"), 1);
  EXPECT_EQ(TLocalizedString::defaultLanguage, "de");
  EXPECT_EQ(GetLocale("hello"), "Hallo");

  EXPECT_EQ(TLocalization::SetCurrentLanguage("en"), 1);
  EXPECT_EQ(TLocalizedString::currentLanguage, "en");
  EXPECT_EQ(TLocalization::GetCurrentLanguageCode(), "en");
  EXPECT_EQ(TLocalization::GetFallbackLanguageCode(), "de");
  EXPECT_EQ(GetLocale("hello"), "Hello");
  EXPECT_EQ(GetLocale("bye"), "Tschuess");
  EXPECT_EQ(GetLocale("none"), "none");

  // Current and fallback the same, then no fallback at all: English alone answers.
  TLocalization::SetFallbackLanguage("en");
  EXPECT_EQ(GetLocale("bye"), "bye");
  TLocalization::fallbackLanguage.reset();
  EXPECT_EQ(GetLocale("bye"), "bye");
  EXPECT_EQ(GetLocale("hello"), "Hello");

  const auto all = GetLocalizedString("hello");
  EXPECT_EQ(all->values, (std::map<std::string, std::string>{{"de", "Hallo"}, {"en", "Hello"}}));
}

TEST_F(Localization, ParamsReplaceInOrder) {
  Load("lang_en.txt", "greet = %1 meets %2, %2 meets %1\nlast = tenth: %10\n");
  TLocalization::SetCurrentLanguage("en");
  EXPECT_EQ(TLocalization::GetStringWithParams("greet", "", {"Ann", "Bob"}),
            "Ann meets Bob, Bob meets Ann");
  EXPECT_EQ(TLocalization::GetStringWithParams("greet", "", {}), "%1 meets %2, %2 meets %1");
  EXPECT_EQ(TLocalization::GetStringWithParams("last", "",
                                               {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}),
            "tenth: a0");
}

TEST_F(Localization, RandomVariantsDrawFromThePlatformGenerator) {
  Load("lang_en.txt",
       "tip = Plain\ntip1 = One\ntip2 = Two\ntip3 = Three\ntip5 = Gap\nsolo = Alone\n");
  TLocalization::SetCurrentLanguage("en");

  std::vector<int32_t> draws;
  draws.reserve(30);
  for (int i = 0; i < 30; ++i) draws.push_back(Rand(1, 3));
  ResetRand();
  const char* names[] = {"", "One", "Two", "Three"};
  std::set<std::string> seen;
  for (const int32_t draw : draws) {
    const std::string text = GetRandomLocale("tip");
    EXPECT_EQ(text, names[draw]);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 3u);  // "tip5" sits behind a gap and is never drawn

  EXPECT_EQ(GetRandomLocale("solo"), "Alone");
  EXPECT_EQ(GetRandomLocale("none"), "none");
}

TEST_F(Localization, RandomVariantsComeFromTheFallbackWhenCurrentHasNone) {
  Load("lang_en.txt", "tip = Plain\n");
  Load("lang_de.txt", "tip1 = Eins\ntip2 = Zwei\n");
  TLocalization::SetCurrentLanguage("en");
  TLocalization::SetFallbackLanguage("de");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) seen.insert(GetRandomLocale("tip"));
  EXPECT_EQ(seen, (std::set<std::string>{"Eins", "Zwei"}));

  const auto perLanguage = GetRandomLocalizedString("tip");
  EXPECT_EQ(perLanguage->GetLanguageKeys(), (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(GetRandomLocalizedString("absent")->values.size(), 0u);
}

TEST_F(Localization, RandomTextAmongSeveralKeys) {
  Load("lang_en.txt", "hi = Hi\nhi1 = Hey\nbye2 = Ciao\nbye1 = Bye\nyo3 = never\n");
  TLocalization::SetCurrentLanguage("en");

  const std::string candidates[] = {"Hi", "Hey", "Bye", "Ciao"};
  std::vector<int32_t> draws;
  draws.reserve(30);
  for (int i = 0; i < 30; ++i) draws.push_back(Rand(0, 3));
  ResetRand();
  for (const int32_t draw : draws) {
    EXPECT_EQ(GetRandomLocale2({"hi", "bye", "yo"}), candidates[draw]);
  }
  // "yo3" sits behind a missing "yo1"; a missing plain key still lets its variants count.
  const std::set<std::string> byes{"Bye", "Ciao"};
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(byes.count(GetRandomLocale2({"yo", "bye"})));
  EXPECT_EQ(GetRandomLocale2({"zip", "zap"}), "zip");
  EXPECT_EQ(GetRandomLocale2({}), "");
}

TEST_F(Localization, FindsLanguageFilesByExactPrefixAndSuffix) {
  TTempWorkingFolder work;
  const std::string pattern = "assets/locales/lang_*.txt";
  for (const char* name : {"lang_en.txt", "lang_de.txt", "lang_.txt", "lang_en.txt.bak",
                           "Lang_fr.txt", "xlang_fr.txt"}) {
    work.Write(std::string("assets/locales/") + name, "a=" + std::string(name) + "\n");
  }
  std::filesystem::create_directories(work.Path("assets/locales/lang_xx.txt"));

  EXPECT_EQ(TLocalization::GetLanguageFiles(pattern),
            (std::vector<std::string>{"assets/locales/lang_.txt", "assets/locales/lang_de.txt",
                                      "assets/locales/lang_en.txt"}));
  EXPECT_TRUE(TLocalization::GetLanguageFiles("assets/locales/lang_en.txt").empty());
  EXPECT_TRUE(TLocalization::GetLanguageFiles("assets/missing/lang_*.txt").empty());

  // "lang_.txt" names no language: it is skipped and the others still load.
  EXPECT_EQ(TLocalization::LoadLanguageFiles(pattern), 0);
  EXPECT_EQ(TLocalization::languages.size(), 2u);
  EXPECT_EQ(TLocalization::GetLanguage("de")->Get("a"), "lang_de.txt");
  EXPECT_EQ(TLocalization::GetLanguage("en")->Get("a"), "lang_en.txt");
}

TEST_F(Localization, LanguageCodeFromFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"assets/locales/lang_en.txt", "en"},
      {"lang_pt_br.txt", "br"},
      {"some_dir/lang", "dir/lang"},
      {"lang_de", "de"},
      {"langen.txt", ""},
  };
  for (const auto& [path, code] : cases) {
    EXPECT_EQ(TLocalization::GetLanguageCodeFromFilename(path), code) << path;
  }
}

// The language code is settled before the file is read: without one, a file that cannot be read
// gives the same message as one that can.
TEST_F(Localization, LoadingFailures) {
  const auto nameless = folder.Write("strings.txt", "a=1\n").string();
  const std::string noCode =
      "No language was specified for loading the resource file and the language could not be "
      "detected from the filename itself.";
  const std::pair<std::string, std::string> cases[] = {
      {nameless, noCode},
      {folder.Path("missing.txt").string(), noCode},
      {folder.Path("lang_xx.txt").string(),
       "Could not read the file \"" + folder.Path("lang_xx.txt").string() + "\"."},
  };
  for (const auto& [path, message] : cases) {
    try {
      TLocalizationLanguage::Create(path, "");
      ADD_FAILURE() << "expected an exception: " << path;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message) << path;
    }
  }
  EXPECT_EQ(TLocalizationLanguage::Create(nameless, "en")->Get("a"), "1");
  EXPECT_THROW(TLocalization::LoadLanguageFile(folder.Path("lang_en.txt").string()),
               std::exception);
}

TEST_F(Localization, ReloadingReplacesAndDisposeForgets) {
  Load("lang_en.txt", "a = 1\nb = 2\n");
  Load("other_en.txt", "a = 3\n");
  EXPECT_EQ(TLocalization::languagesCount, 1);
  EXPECT_EQ(TLocalization::GetLanguage("en")->Texts().size(), 1u);  // replaced, not merged
  Load("lang_de.txt", "");
  EXPECT_EQ(TLocalization::languagesCount, 2);

  TLocalization::SetCurrentLanguage("en");
  EXPECT_EQ(TLocalization::Dispose(), 0);
  EXPECT_TRUE(TLocalization::languages.empty());
  EXPECT_EQ(TLocalization::GetCurrentLanguageCode(), "");
  EXPECT_EQ(GetLocale("a"), "a");
}

TEST_F(Localization, TranslationReportComparesWithGerman) {
  Load("lang_de.txt", "a = Eins\nb = Zwei\n");
  Load("lang_en.txt", "b = Two\n");
  TCapturedConsole console;
  EXPECT_EQ(TLocalization::PrintCurrentTranslationState("en"), 0);
  const std::string zwsp = "\xE2\x80\x8B";
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{
                "=== LANGUAGE FILES =============", "AVAILABLE:", "----------", "de |b = Zwei",
                "en |b = Two", zwsp, "\t", "MISSING:", "--------", "de |a = Eins", "en |a = ", zwsp,
                "================================"}));
}

}  // namespace

namespace {

// A file of `bytes` bytes: one entry whose text fills it.
std::string LanguageFileOfSize(std::size_t bytes) {
  return "long = " + std::string(bytes - 7, 'x');
}

}  // namespace

// A language file above the text-file budget is skipped with a log line naming it and the
// limit; the files beside it load as before.
TEST_F(Localization, FilesAboveTheBudgetAreSkipped) {
  TCapturedConsole console;
  folder.Write("lang_de.txt", LanguageFileOfSize(kTextFileByteLimit + 1));
  folder.Write("lang_en.txt", LanguageFileOfSize(kTextFileByteLimit));
  TLocalization::LoadLanguageFiles((folder.Path() / "lang_*.txt").string());
  EXPECT_EQ(TLocalization::GetLanguage("de"), nullptr);
  ASSERT_NE(TLocalization::GetLanguage("en"), nullptr);
  EXPECT_EQ(TLocalization::GetLanguage("en")->Get("long").size(), kTextFileByteLimit - 7);
  const std::string path = (folder.Path() / "lang_de.txt").string();
  bool logged = false;
  for (const auto& line : console.Lines()) {
    logged =
        logged || line.find("File \"" + path + "\" is larger than the limit of " +
                            std::to_string(kTextFileByteLimit) + " bytes") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// Stray files that sort before the game's own language must not take the budget for all
// language files: the selected language and the default one are read first, the others only
// as far as the budget goes (in name order, each skip logged).
TEST_F(Localization, OwnLanguagesAreReadBeforeTheBudgetLimitsOthers) {
  // Sized so that the two stray files leave room for exactly one of the small ones.
  folder.Write("lang_aa.txt", LanguageFileOfSize(kTextFileByteLimit));
  folder.Write("lang_ab.txt", LanguageFileOfSize(kTextFileByteLimit - 20));
  folder.Write("lang_de.txt", "CURRENCY = Euro\n");
  folder.Write("lang_en.txt", "CURRENCY = Dollar\n");
  const std::string pattern = (folder.Path() / "lang_*.txt").string();
  const struct {
    const char* selected;
    std::vector<std::string> loaded, skipped;
  } cases[] = {
      {"de", {"aa", "de", "en"}, {"ab"}},
      {"", {"aa", "ab", "en"}, {"de"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    TLocalization::Dispose();
    TCapturedConsole console;
    TLocalization::LoadLanguageFiles(pattern, c.selected);
    for (const std::string& code : c.loaded) {
      EXPECT_NE(TLocalization::GetLanguage(code), nullptr) << code;
    }
    std::string logged;
    for (const auto& line : console.Lines()) {
      logged += line + "\n";
    }
    for (const std::string& code : c.skipped) {
      EXPECT_EQ(TLocalization::GetLanguage(code), nullptr) << code;
      const std::string line = "Skipped language file \"" +
                               (folder.Path() / ("lang_" + code + ".txt")).string() +
                               "\": the language files together exceed the limit of " +
                               std::to_string(2 * kTextFileByteLimit) + " bytes.";
      EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    }
  }
  EXPECT_EQ(TLocalization::GetLanguage("en")->Get("CURRENCY"), "Dollar");
}

// Each language's table holds its charge, 16 bytes a text byte, taken before its text is parsed:
// a file that would pass the budget is skipped with a line naming it and a smaller one after it
// still loads; a language loaded again replaces its charge, and Dispose gives everything back.
TEST_F(Localization, EachLanguageTableHoldsItsCharge) {
  folder.Write("lang_en.txt", "CURRENCY = Dollar\n");  // 18 bytes
  const std::string de =
      folder.Write("lang_de.txt", "CURRENCY = Euro, and a longer text\n").string();  // 35 bytes
  folder.Write("lang_fr.txt", "CURRENCY = Euro\n");                                  // 16 bytes
  const TFileBudgetOverride budget(700);
  {
    TCapturedConsole console;
    TLocalization::LoadLanguageFiles((folder.Path() / "lang_*.txt").string(), "en");
    EXPECT_NE(TLocalization::GetLanguage("en"), nullptr);
    EXPECT_EQ(TLocalization::GetLanguage("de"), nullptr);
    EXPECT_NE(TLocalization::GetLanguage("fr"), nullptr);
    EXPECT_EQ(FileBudgetCharged(), 544);
    const std::string line = "Skipped language file \"" + de +
                             "\": its 35 bytes of text take 560 bytes loaded, and the files "
                             "loaded hold 288 of at most 700 bytes.";
    std::string logged;
    for (const auto& each : console.Lines()) logged += each + "\n";
    EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
  }
  Load("lang_fr.txt", "C = E\n");  // 6 bytes
  EXPECT_EQ(FileBudgetCharged(), 384);
  TLocalization::Dispose();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// /proc/self/pagemap states 0 bytes and gives far more than any limit: the budget for all files
// counts what was read, so links to it cost their bytes. The first is refused as too large
// (having used half the budget), the rest are skipped once the budget is spent.
TEST_F(Localization, TheBudgetCountsTheBytesReadNotTheSizeStated) {
  if (!std::filesystem::exists("/proc/self/pagemap")) GTEST_SKIP() << "no /proc";
  folder.Write("lang_en.txt", "CURRENCY = Dollar\n");
  for (const char* code : {"p1", "p2", "p3"}) {
    std::filesystem::create_symlink("/proc/self/pagemap",
                                    folder.Path(std::string("lang_") + code + ".txt"));
  }
  TCapturedConsole console;
  TLocalization::LoadLanguageFiles((folder.Path() / "lang_*.txt").string());
  EXPECT_EQ(TLocalization::GetLanguage("en")->Get("CURRENCY"), "Dollar");
  std::string logged;
  for (const auto& line : console.Lines()) logged += line + "\n";
  const auto file = [&](const char* code) {
    return "\"" + (folder.Path() / (std::string("lang_") + code + ".txt")).string() + "\"";
  };
  EXPECT_NE(logged.find("File " + file("p1") + " is larger than the limit of"), std::string::npos)
      << logged;
  for (const char* code : {"p2", "p3"}) {
    EXPECT_NE(logged.find("Skipped language file " + file(code) +
                          ": the language files together exceed the limit of " +
                          std::to_string(2 * kTextFileByteLimit) + " bytes."),
              std::string::npos)
        << code << "\n"
        << logged;
  }
}

// Without the file of the selected or the default language the texts show their keys: that is
// said once for each language missing.
TEST_F(Localization, AMissingOwnLanguageIsLogged) {
  folder.Write("lang_de.txt", "CURRENCY = Euro\n");
  const std::string pattern = (folder.Path() / "lang_*.txt").string();
  const struct {
    const char* selected;
    std::vector<std::string> missing;
  } cases[] = {{"de", {"en"}}, {"en", {"en"}}, {"fr", {"fr", "en"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    TLocalization::Dispose();
    TCapturedConsole console;
    TLocalization::LoadLanguageFiles(pattern, c.selected);
    std::vector<std::string> said;
    for (const auto& line : console.Lines()) {
      for (const char* code : {"de", "en", "fr"}) {
        if (line.find("No language file of \"" + std::string(code) + "\" was read (\"" + pattern +
                      "\"); its texts show their keys.") != std::string::npos) {
          said.emplace_back(code);
        }
      }
    }
    EXPECT_EQ(said, c.missing);
  }
}

// Texts are shown with a backslash-n pair as a carriage return; the shown form is made when the
// file is read, and a text without one comes back as stored.
TEST_F(Localization, ShownTextsAreMadeOnceWhenRead) {
  auto en = Load("lang_en.txt", "a = one\\\\ntwo\nb = plain\n");
  TLocalization::SetCurrentLanguage("en");
  EXPECT_EQ(en->Get("a"), "one\\ntwo");
  EXPECT_EQ(GetLocale("a"), "one\rtwo");
  EXPECT_EQ(GetLocale("b"), "plain");
  EXPECT_EQ(GetLocale("c\\nd"), "c\rd");  // a missing key, shown as written
  const int version = TLocalization::textsVersion;
  Load("lang_de.txt", "b = schlicht\n");
  EXPECT_GT(TLocalization::textsVersion, version);
}

namespace {

// A short distinct key for each number: letters and digits, shortest first.
std::string ShortKey(std::size_t number) {
  static const std::string kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string key(1, kChars[number % 26]);
  for (number /= 26; number > 0; number /= kChars.size()) {
    key += kChars[number % kChars.size()];
  }
  return key;
}

// `count` lines made by `line`, after `head`.
std::string Lines(std::size_t count, const std::function<std::string(std::size_t)>& line,
                  const std::string& head = "") {
  std::string text = head;
  for (std::size_t i = 0; i < count; ++i) {
    text += line(i);
  }
  return text;
}

}  // namespace

// What a language file's text costs while it is read and once its table is made, on the shapes
// that cost the most per byte: the smallest entries, grouped and not, one key again and again, a
// group for every entry, a long group name over many entries, texts with a shown form, letters
// that grow when decoded, and one long line.
TEST_F(Localization, ATextByteCostsAtMostItsWeightParsed) {
  if (!THeapMeter::Available()) GTEST_SKIP() << "counts the heap through the sanitizer's hooks";
  const std::size_t n = 20000;
  const auto shortKeys = [](std::size_t i) { return ShortKey(i) + "=\n"; };
  const auto sameKey = [](std::size_t) { return std::string("a=\n"); };
  const struct {
    const char* shape;
    std::string text;
  } shapes[] = {
      {"short keys", Lines(n, shortKeys)},
      {"one key", Lines(n, sameKey)},
      {"short keys in a group", Lines(n, shortKeys, "[g]\n")},
      {"one key in a group", Lines(n, sameKey, "[g]\n")},
      {"a long group name", Lines(n, shortKeys, "[" + std::string(100000, 'g') + "]\n")},
      {"a group for each entry",
       Lines(n, [](std::size_t i) { return "[" + ShortKey(i) + "]\na=\n"; })},
      {"group lines", Lines(n, [](std::size_t i) { return "[" + ShortKey(i) + "]\n"; })},
      {"texts shown with breaks", Lines(n, [](std::size_t i) { return ShortKey(i) + "=\\\\n\n"; })},
      {"Latin-1 keys in a group",
       Lines(
           n, [](std::size_t i) { return "\xE9" + ShortKey(i) + "=\n"; }, "[g]\n")},
      {"one Latin-1 key in a group",
       Lines(
           n, [](std::size_t) { return std::string("\xE9=\n"); }, "[g]\n")},
      {"UTF-8 keys after a byte-order mark", Lines(n, shortKeys, "\xEF\xBB\xBF")},
      {"one long line", "a=" + Lines(100000, [](std::size_t) { return std::string("\\\\nx"); })},
  };
  for (const auto& shape : shapes) {
    const auto path = folder.Write("lang_en.txt", shape.text).string();
    std::size_t peak = 0;
    {
      const THeapMeter heap;
      TLocalization::LoadLanguageFile(path);
      peak = heap.Peak();
    }
    EXPECT_LE(peak, shape.text.size() * 16) << shape.shape;  // the language text's weight
    TLocalization::Dispose();
  }
}

// A group's name is walked about once while the table is made, not once for each comparison of
// its entries: the bytes compared grow with the file, never with the name's length times its
// lines. Two long names alike up to their last letter, one of them given twice, keep their keys
// apart, and the later line of a group given twice answers.
TEST_F(Localization, ALongGroupNameCostsItsLengthOnce) {
  const std::string name(50000, 'g');
  const auto entry = [](std::size_t i) { return ShortKey(i) + "=" + ShortKey(i) + "\n"; };
  const std::size_t n = 1000;
  const std::string text = Lines(n, entry, "[" + name + "a]\n") +
                           Lines(n, entry, "[" + name + "b]\nlast=b\n") +
                           Lines(2, entry, "[" + name + "a]\nlast=a\n[]\nplain=p\n");
  const std::size_t before = TLocalizationLanguage::ComparedBytesForTests();
  const auto en = Load("lang_en.txt", text);
  EXPECT_LT(TLocalizationLanguage::ComparedBytesForTests() - before, text.size() * 8);

  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, n / 2, n - 1}) {
    EXPECT_EQ(en->Get(ShortKey(i), name + "a"), ShortKey(i));
    EXPECT_EQ(en->Get(ShortKey(i), name + "B"), ShortKey(i));
    EXPECT_EQ(en->Get(ShortKey(i)), ShortKey(i));
  }
  EXPECT_EQ(en->Get("last", name + "a"), "a");
  EXPECT_EQ(en->Get("last", name + "b"), "b");
  EXPECT_EQ(en->Get("last"), "b");
  EXPECT_EQ(en->Get("plain"), "p");
  EXPECT_EQ(en->Has(ShortKey(n), name + "a"), 0);
  EXPECT_EQ(en->Has(ShortKey(0), name), 0);
}

/*
 * Checks a text held in several languages: which language answers a lookup, how the entries turn
 * into one string and back, and how texts are replaced, copied and merged. The entries sit in a
 * map from language code to text, so their order is by code, while the current, default and
 * fallback languages are static and shared by every object. Expectations therefore depend on the
 * language settings at the start of a test as well as on the object's own entries.
 */
#include "quorm/base.util.localizedstring.h"

#include <gtest/gtest.h>

#include "support/test.support.framework.h"

namespace {

// The first test leaves all three static languages changed, so ResetFramework runs on both sides
// of each test.
class LocalizedString : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
};

TEST_F(LocalizedString, GetFallsBackToDefaultThenFallbackLanguage) {
  TLocalizedString text;
  text.Set("Hello");  // no code: the default language "en"
  EXPECT_EQ(text.Get("de", 1), "Hello");
  // With 0 as second argument only the exact language counts, so a missing "de" gives the empty
  // text.
  EXPECT_EQ(text.Get("de", 0), "");
  EXPECT_EQ(text.Get(), "Hello");  // current "de" is missing, so the default answers

  text.Set("Hallo", "de");
  EXPECT_EQ(text.Get(), "Hallo");
  TLocalizedString::SetCurrentLanguage("en");
  EXPECT_EQ(TLocalizedString::GetCurrentLanguage(), "en");
  EXPECT_EQ(text.Get(), "Hello");

  // Default missing: the second fallback "de" answers; with nothing at all, the empty text.
  TLocalizedString::defaultLanguage = "fr";
  EXPECT_EQ(text.Get("it", 1), "Hallo");
  TLocalizedString::fallbackLanguage = "fr";
  // The text still holds "en" and "de", but default and fallback both name "fr" now, and no other
  // entry is tried.
  EXPECT_EQ(text.Get("it", 1), "");
}

TEST_F(LocalizedString, SerialFormEscapesBackslashesBeforeColons) {
  struct Case {
    std::map<std::string, std::string> values;
    std::string serial;
  };
  // The first case lists "en" first yet expects "de" first, as the map sorts its keys. In the
  // third, C:\x becomes C:\\x and then C\:\\x.
  const Case cases[] = {
      {{{"en", "Hi: you"}, {"de", "Hallo"}}, R"(de::Hallo::en::Hi\: you)"},
      {{{"de", "a::b"}}, R"(de::a\:\:b)"},
      {{{"de", R"(C:\x)"}}, R"(de::C\:\\x)"},
      // The backslash is doubled first, so a text holding "\:" keeps both characters apart.
      {{{"de", R"(a\:b)"}}, R"(de::a\\\:b)"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    TLocalizedString text;
    text.values = c.values;
    EXPECT_EQ(text.SerializeTLocalizedStringToString(), c.serial);
    TLocalizedString back;
    EXPECT_EQ(back.DeSerializeTLocalizedStringFromString(c.serial), 0);
    EXPECT_EQ(back.values, c.values) << c.serial;
  }
}

TEST_F(LocalizedString, ReadingSerialFormKeepsPairsOnly) {
  TLocalizedString text;
  text.Set("Alt", "fr");
  // Splitting gives "en", "Hello" and a lone "de", which has no text and is dropped. The earlier
  // "fr" entry survives because reading adds to the map without clearing it.
  text.DeSerializeTLocalizedStringFromString("en::Hello::de");
  EXPECT_EQ(text.values, (std::map<std::string, std::string>{{"en", "Hello"}, {"fr", "Alt"}}));

  // A text ending in ":" runs its escaped colon into the next separator and is not read back.
  TLocalizedString colon;
  colon.Set("Name:", "de").Set("Hi", "en");
  TLocalizedString back;
  back.DeSerializeTLocalizedStringFromString(colon.SerializeTLocalizedStringToString());
  EXPECT_NE(back.values, colon.values);
}

TEST_F(LocalizedString, ReplaceLocalizedUsesTheOthersFallback) {
  TLocalizedString text;
  text.Set("Hallo %NAME%!", "de").Set("Hello %NAME%!", "en").Set("Salut %NAME%", "fr");
  TLocalizedString name;
  name.Set("Bob", "en");
  // The name exists only in "en", the default language, so the "de" and "fr" texts receive "Bob"
  // too.
  text.ReplaceLocalized("%NAME%", &name);
  EXPECT_EQ(text.Get("de"), "Hallo Bob!");
  EXPECT_EQ(text.Get("en"), "Hello Bob!");
  EXPECT_EQ(text.Get("fr"), "Salut Bob");

  name.Set("Robert", "fr");
  TLocalizedString again;
  again.Set("%NAME%/%NAME%", "fr").Set("%NAME%", "en");
  again.ReplaceLocalized("%NAME%", &name).Replace("/", " + ");
  EXPECT_EQ(again.Get("fr"), "Robert + Robert");
  EXPECT_EQ(again.Get("en"), "Bob");
  // A null replacement leaves the text alone; it does not count as an empty text, which would
  // erase "Bob".
  again.ReplaceLocalized("Bob", nullptr);
  EXPECT_EQ(again.Get("en"), "Bob");
}

TEST_F(LocalizedString, CopyAppendAndKeys) {
  TLocalizedString text;
  EXPECT_EQ(text.GetFirstLanguageKey(), "");
  text.Set("Hallo", "de").Set("Hi", "en");
  auto copy = text.Copy();
  copy->Set("Salut", "fr").Set("Hey", "en");
  EXPECT_EQ(text.Get("en"), "Hi");  // the copy does not share entries

  // Append overwrites languages present on both sides, so "Hi" becomes "Hey", and a null argument
  // changes nothing.
  text.Append(copy.get()).Append(nullptr);
  EXPECT_EQ(text.GetLanguageKeys(), (std::vector<std::string>{"de", "en", "fr"}));
  EXPECT_EQ(text.Get("en"), "Hey");
  EXPECT_EQ(text.GetFirstLanguageKey(), "de");
  EXPECT_EQ(text.HasLanguageKey("fr"), 1);
  EXPECT_EQ(text.HasLanguageKey("FR"), 0);
  EXPECT_EQ(text.ToString(), "de: Hallo\nen: Hey\nfr: Salut\n");
}

}  // namespace

/*
 * Checks the person generator by replaying its random draws. The fixture resets the framework
 * around each test and holds a second random source that starts at the same point, so an expected
 * name comes from the same number the generator used, and a missing or extra draw shows up in a
 * later expectation. In tests that use this source, the order of calls is therefore part of what
 * is checked. The name lists of the countries are tested separately, against recorded sizes,
 * repeats and characters.
 */
#include "quorm/base.util.persongenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.unicode.h"
#include "quorm/base.util.random.h"
#include "support/test.support.framework.h"

namespace {

// Replays the framework's random source: standard MT19937 from its default seed, ranges by
// modulo. Kept in step with the generator, it tells which entry each call must return and
// shows that no call drew more or fewer numbers than it should.
struct TDrawOracle {
  std::mt19937 source;
  // Both ends belong to the range: Range(1, 2) is 1 plus the next number modulo 2. One number is
  // used up even if lo equals hi, which matters for staying in step.
  int32_t Range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(source() % static_cast<uint32_t>(hi - lo + 1));
  }
  // The list must not be empty, since the range would then have size 0 and the modulo would divide
  // by zero. The result refers into the list, so the list must stay unchanged while it is in use.
  const std::string& Pick(const std::vector<std::string>& list) {
    return list[static_cast<std::size_t>(Range(0, static_cast<int32_t>(list.size()) - 1))];
  }
};

class PersonGeneratorTest : public ::testing::Test {
 protected:
  // The reset comes first so that the generator starts from a fresh framework. GoogleTest builds a
  // new fixture for each test, which puts the oracle back at its first number as well.
  void SetUp() override {
    ResetFramework();
    InitPersonGenerator();
    generator = GetPersonGenerator();
  }
  void TearDown() override { ResetFramework(); }

  // Reads the map directly, without the fallback that GetProvider applies, and throws if the code
  // is not registered.
  std::shared_ptr<TPersonGeneratorCountry> Provider(const std::string& code) {
    return generator->providers.at(code);
  }

  std::shared_ptr<TPersonGenerator> generator;
  TDrawOracle oracle;
};

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// --- the name lists ----------------------------------------------------------------------------

struct TListShape {
  std::size_t size;
  std::size_t repeats;      // entries that repeat an earlier entry
  std::size_t longest;      // code points
  std::string shapeCounts;  // entries holding - blank . ' , in that order, e.g. "117 13 5 0 0"
};

// The letters are permitted, not required: CheckList rejects others but does not ask that each of
// these occurs.
struct TCountryLists {
  std::shared_ptr<TPersonGeneratorCountry> provider;
  std::string code;
  TListShape male, female, last;
  std::u32string letters;  // allowed beyond ASCII
};

// Counts entries, not marks: a name with two hyphens adds one to the first number, and a name with
// a hyphen and a blank adds one to each of the first two.
std::string ShapeCounts(const std::vector<std::string>& list) {
  std::string out;
  for (const char mark : std::string("- .',")) {
    const auto count = std::count_if(list.begin(), list.end(), [&](const std::string& name) {
      return name.find(mark) != std::string::npos;
    });
    out += (out.empty() ? "" : " ") + std::to_string(count);
  }
  return out;
}

void CheckList(const std::vector<std::string>& list, const TListShape& shape,
               const std::u32string& letters, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(list.size(), shape.size);
  // A name that occurs three times counts as two repeats, since only its first occurrence remains
  // in the set.
  EXPECT_EQ(list.size() - std::set<std::string>(list.begin(), list.end()).size(), shape.repeats);
  EXPECT_EQ(ShapeCounts(list), shape.shapeCounts);
  std::size_t longest = 0;
  for (const auto& name : list) {
    // A failed ASSERT leaves only this function, so the caller still goes on to the next list.
    ASSERT_FALSE(name.empty());
    // Lengths are taken in code points, so "ä" counts as one although it takes two bytes in UTF-8.
    const auto points = Utf8ToCodePoints(name);
    longest = std::max(longest, points.size());
    for (const char32_t c : points) {
      const bool ascii = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                         std::u32string_view(U"- .',").find(c) != std::u32string_view::npos;
      EXPECT_TRUE(ascii || letters.find(c) != std::u32string::npos)
          << name << " holds U+" << std::hex << static_cast<uint32_t>(c);
    }
  }
  EXPECT_EQ(longest, shape.longest);
}

TEST(PersonGeneratorListsTest, EveryListHasItsSizeRepeatsShapesLongestEntryAndLetters) {
  const std::u32string german = U"äöüßÄé";
  // The providers are built directly, without a generator or random draws. The checks at the end
  // reach rows by position (0 Austria, 1 Germany, 8 Greece, 10 Spain), so a new row belongs at the
  // end of the table.
  const std::vector<TCountryLists> countries = {
      {std::make_shared<TPersonGeneratorCountry_Austria>(),
       "aut",
       {1189, 0, 11, "0 0 0 0 0"},
       {1197, 2, 11, "0 0 0 0 0"},
       {406, 2, 15, "0 6 0 0 0"},
       german},
      {std::make_shared<TPersonGeneratorCountry_Germany>(),
       "de",
       {1000, 1, 17, "117 13 5 0 0"},
       {1003, 0, 14, "22 0 0 0 0"},
       {406, 2, 15, "0 6 0 0 0"},
       german},
      {std::make_shared<TPersonGeneratorCountry_UK>(),
       "uk",
       {141, 0, 11, "0 0 0 0 0"},
       {156, 0, 9, "0 0 0 0 0"},
       {99, 0, 10, "0 0 0 0 0"},
       U""},
      {std::make_shared<TPersonGeneratorCountry_China>(),
       "cn",
       {37, 1, 9, "1 3 0 0 0"},
       {59, 1, 9, "0 2 0 0 1"},
       {112, 11, 6, "0 0 0 0 0"},
       U""},
      {std::make_shared<TPersonGeneratorCountry_Russia>(),
       "ru",
       {130, 1, 12, "0 0 0 2 0"},
       {90, 0, 10, "0 0 0 0 0"},
       {250, 0, 14, "0 0 0 0 0"},
       U""},
      {std::make_shared<TPersonGeneratorCountry_Turkey>(),
       "tr",
       {51, 1, 7, "0 0 0 0 0"},
       {11, 0, 6, "0 0 0 0 0"},
       {197, 0, 13, "0 0 0 0 0"},
       U"çÇöÖüÜğİıŞş"},
      {std::make_shared<TPersonGeneratorCountry_USA>(),
       "us",
       {1568, 0, 11, "0 0 0 1 0"},
       {1439, 0, 11, "0 0 0 0 0"},
       {473, 0, 13, "0 0 0 7 0"},
       U""},
      {std::make_shared<TPersonGeneratorCountry_Denmark>(),
       "dk",
       {274, 0, 11, "0 0 0 0 0"},
       {332, 0, 10, "5 0 0 0 0"},
       {421, 0, 14, "0 0 0 0 0"},
       U"åÅæøØéü"},
      {std::make_shared<TPersonGeneratorCountry_Greek>(),
       "gr",
       {327, 0, 15, "0 0 0 0 0"},
       {372, 1, 13, "0 0 0 0 0"},
       {699, 1, 15, "0 0 0 0 0"},
       U"áéíóúïÁÉÍÓ"},
      {std::make_shared<TPersonGeneratorCountry_Uganda>(),
       "ug",
       {257, 0, 11, "0 0 0 0 0"},
       {322, 0, 10, "0 0 0 0 0"},
       {123, 0, 12, "0 0 0 0 0"},
       U""},
      {std::make_shared<TPersonGeneratorCountry_Spain>(),
       "es",
       {96, 0, 16, "0 5 0 0 0"},
       {104, 0, 9, "0 0 0 0 0"},
       {766, 0, 12, "0 6 0 0 0"},
       U"áéíóúñÁ"},
  };
  char32_t highest = 0;
  for (const auto& c : countries) {
    EXPECT_EQ(c.provider->countryCode, c.code);
    CheckList(c.provider->firstNamesMale, c.male, c.letters, c.code + " male");
    CheckList(c.provider->firstNamesFemale, c.female, c.letters, c.code + " female");
    CheckList(c.provider->lastNames, c.last, c.letters, c.code + " last");
    // The titles are the same German ones for each country.
    EXPECT_EQ(c.provider->titleMale, (std::vector<std::string>{"Herr", "Dr.", "Prof."}));
    EXPECT_EQ(c.provider->titleFemale, (std::vector<std::string>{"Frau", "Dr.", "Prof."}));
    for (const auto* list :
         {&c.provider->firstNamesMale, &c.provider->firstNamesFemale, &c.provider->lastNames}) {
      for (const auto& name : *list) {
        for (const char32_t cp : Utf8ToCodePoints(name)) {
          highest = std::max(highest, cp);
        }
      }
    }
  }
  // U+015F is the small s with cedilla, which only the Turkish row permits.
  EXPECT_EQ(highest, char32_t{0x15F});

  EXPECT_EQ(countries[0].provider->lastNames, countries[1].provider->lastNames);
  // Two of the multi-word family names start with a lower-case particle ("van der ...").
  for (const auto& c : {countries[1], countries[10]}) {
    const auto lower = std::count_if(
        c.provider->lastNames.begin(), c.provider->lastNames.end(), [](const std::string& n) {
          // Looking at the first byte is enough, because a letter beyond ASCII starts with a UTF-8
          // byte outside 'a' to 'z'.
          return n.find(' ') != std::string::npos && n[0] >= 'a' && n[0] <= 'z';
        });
    EXPECT_EQ(lower, 2) << c.code;
  }
  // The Greek transliteration keeps the stress: one acute vowel in every name.
  for (const auto* list :
       {&countries[8].provider->firstNamesMale, &countries[8].provider->firstNamesFemale,
        &countries[8].provider->lastNames}) {
    for (const auto& name : *list) {
      const auto points = Utf8ToCodePoints(name);
      // The ï that the Greek row also permits is left out of this set, since its two dots do not
      // mark the stress.
      EXPECT_EQ(std::count_if(points.begin(), points.end(),
                              [](char32_t c) {
                                return std::u32string_view(U"áéíóúÁÉÍÓ").find(c) !=
                                       std::u32string_view::npos;
                              }),
                1)
          << name;
    }
  }
}

// --- provider lookup and genders ---------------------------------------------------------------

TEST_F(PersonGeneratorTest, UnknownCodesFallBackToGermanyAndThenToTheDefaultProvider) {
  // Codes are matched without regard to case but are not trimmed: "UK" finds its provider, while "
  // uk" and "uk\t" count as unknown and go to Germany.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UK", "uk"}, {"aut", "aut"}, {"GER", "de"}, {"", "de"}, {" uk", "de"}, {"uk\t", "de"}};
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE("code '" + code + "'");
    const auto provider = Provider(expected);
    EXPECT_EQ(generator->GetProvider(code), provider);
    EXPECT_EQ(generator->GetFirstName(code, 1), oracle.Pick(provider->firstNamesMale));
    // HasProvider ignores the fallback and gives 1 only for a code that is itself registered.
    EXPECT_EQ(generator->HasProvider(code), code == "UK" || code == "aut" ? 1 : 0);
  }

  generator->fallbackCountryCode = "xx";
  // Now the fallback code is unknown too, so the base provider answers with its placeholder name.
  // A registered code such as "de" is still found directly.
  EXPECT_EQ(generator->GetProvider("GER"), generator->baseProvider);
  EXPECT_EQ(generator->GetLastName("GER", 1), "Mustermann");
  EXPECT_EQ(generator->GetProvider("de"), Provider("de"));
}

TEST_F(PersonGeneratorTest, GenderZeroIsDrawnBeforeTheNameAndOtherValuesMeanMale) {
  const auto uk = Provider("uk");
  for (int i = 0; i < 20; ++i) {
    // The oracle draws the gender first and the name second, as the generator must. Swapping the
    // two would use the same count of numbers but pick other names.
    const int gender = oracle.Range(1, 2);
    const auto& list = gender == 2 ? uk->firstNamesFemale : uk->firstNamesMale;
    EXPECT_EQ(generator->GetFirstName("uk", 0), oracle.Pick(list));
  }
  const int gender = oracle.Range(1, 2);
  EXPECT_EQ(generator->GetTitle("uk", 0),
            oracle.Pick(gender == 2 ? uk->titleFemale : uk->titleMale));

  // Values other than 0, 1 and 2 are taken as male without a draw for the gender, so the oracle
  // makes a single pick for each call.
  for (const int odd : {3, -1}) {
    EXPECT_EQ(generator->GetFirstName("uk", odd), oracle.Pick(uk->firstNamesMale));
    EXPECT_EQ(generator->GetTitle("uk", odd), oracle.Pick(uk->titleMale));
    EXPECT_EQ(generator->GetLastName("uk", odd), oracle.Pick(uk->lastNames));
  }
  EXPECT_EQ(generator->GetFirstName("uk", 2), oracle.Pick(uk->firstNamesFemale));
}

TEST_F(PersonGeneratorTest, GenderFromStringKnowsItsLettersAndDrawsForAnythingElse) {
  // A 0 marks texts that are not recognised and lead to a draw. Surrounding white space is
  // ignored, but the rest must match exactly: "M" and "male" are both unknown.
  const std::vector<std::pair<std::string, int>> cases = {
      {"m", 1}, {"1", 1}, {" f\t", 2}, {"w", 2}, {"\n2 ", 2}, {"M", 0}, {"", 0}, {"male", 0}};
  for (const auto& [text, expected] : cases) {
    // The oracle draws only for the rows marked 0, so a needless draw for a known letter would put
    // the two sources out of step.
    const int want = expected != 0 ? expected : oracle.Range(1, 2);
    EXPECT_EQ(TPersonGenerator::GetGenderFromString(text), want) << "'" << text << "'";
  }
  // Nothing further was drawn.
  EXPECT_EQ(TPersonGenerator::GetRandomGender(), oracle.Range(1, 2));
}

// --- unique data sets --------------------------------------------------------------------------

TEST_F(PersonGeneratorTest, UniqueDatasetDrawsFirstLastAndTitleFromTheAnsweringProvider) {
  const auto de = Provider("de");
  const auto entry = generator->GetUniqueDataset("GER", 1);
  ASSERT_TRUE(entry);
  // The expectations must stay in this order, first name, last name, title, because each pick
  // takes the next number.
  EXPECT_EQ(entry->firstName, oracle.Pick(de->firstNamesMale));
  EXPECT_EQ(entry->lastName, oracle.Pick(de->lastNames));
  EXPECT_EQ(entry->title, oracle.Pick(de->titleMale));
  EXPECT_EQ(entry->gender, 1);
  // The entry carries the code of the provider that answered, not the "GER" that was asked for.
  EXPECT_EQ(entry->countryCode, "de");
  EXPECT_EQ(entry->prefix, "");
  EXPECT_EQ(entry->suffix, "");

  // Gender 0: one draw for the gender, kept for names and title.
  const int gender = oracle.Range(1, 2);
  // The expected values can be drawn before the generator is called, since the two sources are
  // separate and only the order within each one counts.
  const auto& first = oracle.Pick(gender == 2 ? de->firstNamesFemale : de->firstNamesMale);
  const auto& last = oracle.Pick(de->lastNames);
  const auto& title = oracle.Pick(gender == 2 ? de->titleFemale : de->titleMale);
  const auto drawn = generator->GetUniqueDataset("de", 0);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->gender, gender);
  EXPECT_EQ(drawn->firstName + " " + drawn->lastName + " " + drawn->title,
            first + " " + last + " " + title);
}

TEST_F(PersonGeneratorTest, UniqueDatasetFromStringTakesTheFirstRegisteredCodeAndTheGender) {
  struct TCase {
    std::string spec;
    std::string code;
    int gender;
  };
  // A spec holds codes parted by blanks, then a comma and the gender. In "xx uk,f" the unknown xx
  // is passed over and uk answers; in "  ES  tr,1,2" the extra blanks and the third part have no
  // effect. Without a usable code Germany answers, and without a gender part the result is male.
  const std::vector<TCase> cases = {{"xx uk,f", "uk", 2},
                                    {"uk", "uk", 1},
                                    {",w", "de", 2},
                                    {"uk\t", "de", 1},
                                    {"  ES  tr,1,2", "es", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const auto entry = generator->GetUniqueDatasetFromString(c.spec);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->countryCode, c.code);
    EXPECT_EQ(entry->gender, c.gender);
    const auto provider = Provider(c.code);
    // Only membership in the right list is checked here, so the oracle is not used in this test.
    EXPECT_TRUE(Contains(c.gender == 2 ? provider->firstNamesFemale : provider->firstNamesMale,
                         entry->firstName));
  }
}

TEST_F(PersonGeneratorTest, ProtectedPairsAreAvoidedWithoutRegardToCaseUntilInitialize) {
  // A country with two first names and one last name allows just two pairs, few enough to protect
  // them all.
  auto tiny = std::make_shared<TPersonGeneratorCountry>();
  tiny->countryCode = "TINY";
  tiny->firstNamesMale = {"Ärne", "Bert"};
  tiny->lastNames = {"Öz"};
  generator->AddProvider(tiny);

  // The spelling differs from the lists in both names, so the match has to fold letters beyond
  // ASCII too.
  generator->ProtectName("ÄRNE", "öZ");
  for (int i = 0; i < 50; ++i) {
    const auto entry = generator->GetUniqueDataset("tiny", 1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->firstName, "Bert");
    // The provider was added as "TINY", but its code is kept in lower case.
    EXPECT_EQ(entry->countryCode, "tiny");
  }

  // With every pair protected the search gives up instead of running for ever.
  auto bert = std::make_shared<TPersonGeneratorEntry>();
  bert->firstName = "bert";
  bert->lastName = "ÖZ";
  generator->ProtectDataset(bert);
  // A null entry is accepted and changes nothing.
  generator->ProtectDataset(nullptr);
  // Puts the framework's source back at its start. The oracle has not been used so far in this
  // test, so both are in step from here on.
  ResetMersenneTwister();
  EXPECT_EQ(generator->GetUniqueDataset("tiny", 1), nullptr);
  // Each of the bounded attempts drew a first and a last name, and that was all.
  for (int i = 0; i < 2 * TPersonGenerator::kMaxUniqueAttempts; ++i) {
    // The range does not matter, only that one number is used up: each attempt takes one for the
    // first name and one for the last name, even though there is a single last name. No title is
    // drawn for a refused pair.
    oracle.Range(0, 1);
  }
  EXPECT_EQ(TPersonGenerator::GetRandomGender(), oracle.Range(1, 2));

  // Initialize drops the protected names but keeps the providers, so "tiny" still answers below
  // and both of its first names turn up again.
  EXPECT_EQ(generator->Initialize(), 0);
  EXPECT_TRUE(generator->protectedNames.empty());
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    seen.insert(generator->GetUniqueDataset("tiny", 1)->firstName);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Ärne", "Bert"}));

  // Lists that are empty never give a person.
  tiny->lastNames.clear();
  // The generator shares this provider object with the test, so it sees the emptied list at once.
  EXPECT_EQ(generator->GetUniqueDataset("tiny", 1), nullptr);
}

// --- providers and codes -----------------------------------------------------------------------

TEST_F(PersonGeneratorTest, CountryCodesAreCachedInOrdinalOrderUntilAProviderIsAdded) {
  const std::vector<std::string> eleven = {"aut", "cn", "de", "dk", "es", "gr",
                                           "ru",  "tr", "ug", "uk", "us"};
  const auto& codes = generator->GetCountryCodes();
  EXPECT_EQ(codes, eleven);
  // Comparing addresses shows that the second call returns the stored list and not a fresh copy.
  EXPECT_EQ(&generator->GetCountryCodes(), &codes);
  EXPECT_EQ(generator->fallbackCountryCode, "de");

  auto otherUk = std::make_shared<TPersonGeneratorCountry>();
  otherUk->countryCode = "UK";
  auto zz = std::make_shared<TPersonGeneratorCountry>();
  zz->countryCode = "ZZ";
  // AddProvider returns the generator itself, so calls can be chained, and a null provider is
  // skipped. The "UK" provider takes the place of the existing one because codes are compared in
  // lower case.
  EXPECT_EQ(&generator->AddProvider(otherUk).AddProvider(nullptr).AddProvider(zz), generator.get());
  EXPECT_EQ(generator->GetProvider("uk"), otherUk);
  auto twelve = eleven;
  // Appending keeps the expected list sorted, as "zz" comes after "us". The replaced "uk" adds no
  // entry, which leaves twelve codes.
  twelve.push_back("zz");
  EXPECT_EQ(generator->GetCountryCodes(), twelve);

  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(generator->GetRandomCountryCode(),
              twelve[static_cast<std::size_t>(oracle.Range(0, 11))]);
  }

  // A generator that was never initialised has no countries, only its base provider, which answers
  // for any code.
  TPersonGenerator empty;
  EXPECT_TRUE(empty.GetCountryCodes().empty());
  EXPECT_EQ(empty.GetRandomCountryCode(), "");
  EXPECT_EQ(empty.GetProvider("de"), empty.baseProvider);
  EXPECT_EQ(empty.GetProvider("de")->countryCode, "default");
  // No draw was spent on the empty generator.
  EXPECT_EQ(TPersonGenerator::GetRandomGender(), oracle.Range(1, 2));
}

TEST_F(PersonGeneratorTest, SpanishLastNamesAreMostlyTwoPicksWithTheSecondFirst) {
  const auto es = Provider("es");
  int doubles = 0;
  for (int i = 0; i < 60; ++i) {
    std::string expected;
    // Range(0, 10) has eleven possible values, and 0 and 1 lead to a single name. About 2 in 11
    // results are therefore single and 9 in 11 double.
    if (oracle.Range(0, 10) < 2) {
      expected = oracle.Pick(es->lastNames);
    } else {
      // Two separate statements fix the order of the picks; as arguments of one call they could be
      // evaluated in either order. The second pick is then written in front of the first.
      const auto& first = oracle.Pick(es->lastNames);
      const auto& second = oracle.Pick(es->lastNames);
      expected.append(second).append(" ").append(first);
      ++doubles;
    }
    EXPECT_EQ(generator->GetLastName("ES", 1), expected);
  }
  // Makes sure that the 60 rounds went through both branches, so neither form is left unchecked.
  EXPECT_GT(doubles, 0);
  EXPECT_LT(doubles, 60);
}

}  // namespace

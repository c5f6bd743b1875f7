/*
 * Draws random people (first name, last name, title) from per-country lists and keeps protected
 * name pairs from being handed out again as complete persons. A request goes to the generator,
 * which resolves the country code to a provider through the fallback chain, settles the gender and
 * then lets the provider pick list entries. Providers are filled once in their constructors and
 * only read by the getters; the mutable state is the generator's provider map, protected pairs and
 * cached code list. InitPersonGenerator has to run before GetPersonGenerator yields a generator.
 * Because the draws share one random sequence, adding, dropping or reordering a draw changes the
 * names that follow.
 */
#include "quorm/base.util.persongenerator.h"

#include <string_view>
#include <utility>

#include "platform/platform.unicode.h"
#include "quorm/base.util.persongenerator.names.h"
#include "quorm/base.util.random.h"

QUORM_REGISTER_CLASS(TPersonGeneratorEntry)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry)
QUORM_REGISTER_CLASS(TPersonGenerator)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Austria)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Germany)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_UK)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_China)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Russia)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Turkey)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_USA)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Denmark)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Greek)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Uganda)
QUORM_REGISTER_CLASS(TPersonGeneratorCountry_Spain)

namespace {

// Control characters and the blank go, as the platform's trimming does.
std::string_view TrimControls(std::string_view text) {
  // The cast matters: where char is signed, the bytes of a UTF-8 letter such as "ö" are negative
  // and would pass the <= 32 test, so letters would be trimmed away.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
    text.remove_prefix(1);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
    text.remove_suffix(1);
  }
  return text;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty piece. Callers may therefore read the first piece unchecked. The
// pieces are views into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto at = text.find(separator);
    // Without a further separator, at is npos and substr takes the whole rest, which becomes the
    // last piece.
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) {
      return pieces;
    }
    text.remove_prefix(at + 1);
  }
}

// The "|" keeps pairs apart that would otherwise run together: "ab" + "c" and "a" + "bc" become
// "ab|c" and "a|bc". Storing and testing both go through here, so the two sides cannot drift
// apart.
std::string ProtectionKey(const std::string& firstName, const std::string& lastName) {
  return LowerCase(firstName) + "|" + LowerCase(lastName);
}

std::vector<std::string> ToVector(const PersonNames::TNameList& list) {
  // The two pointers act as a begin/end range and each entry is copied into a string. They point
  // to const char*, which does not convert to std::string, so the braces are not taken as a
  // two-element list.
  return {list.entries, list.entries + list.count};
}

}  // namespace

// --- TPersonGeneratorCountry -------------------------------------------------------------------

TPersonGeneratorCountry::TPersonGeneratorCountry()
    : countryCode("default"),
      lastNames{"Mustermann"},
      firstNamesFemale{"Erika"},
      firstNamesMale{"Max"},
      titleMale{"Herr", "Dr.", "Prof."},
      titleFemale{"Frau", "Dr.", "Prof."} {}

// Goes through the virtual per-gender getters, so a country class can replace just one of them.
std::string TPersonGeneratorCountry::GetFirstName(int32_t gender) const {
  return gender == TPersonGenerator::GENDER_FEMALE ? GetFirstNameFemale() : GetFirstNameMale();
}

// Men and women share one family-name list; a country with other rules overrides this method, as
// Spain does.
std::string TPersonGeneratorCountry::GetLastName(int32_t /*gender*/) const {
  return GetRandom(lastNames);
}

std::string TPersonGeneratorCountry::GetTitle(int32_t gender) const {
  return gender == TPersonGenerator::GENDER_FEMALE ? GetTitleFemale() : GetTitleMale();
}

std::string TPersonGeneratorCountry::GetPrefix(int32_t /*gender*/) const {
  return "";
}

std::string TPersonGeneratorCountry::GetSuffix(int32_t /*gender*/) const {
  return "";
}

std::string TPersonGeneratorCountry::GetFirstNameFemale() const {
  return GetRandom(firstNamesFemale);
}

std::string TPersonGeneratorCountry::GetFirstNameMale() const {
  return GetRandom(firstNamesMale);
}

std::string TPersonGeneratorCountry::GetTitleFemale() const {
  return GetRandom(titleFemale);
}

std::string TPersonGeneratorCountry::GetTitleMale() const {
  return GetRandom(titleMale);
}

std::string TPersonGeneratorCountry::GetRandom(const std::vector<std::string>& list) {
  if (list.empty()) {
    return "";
  }
  // RandRange includes both bounds, hence size - 1: three entries give an index of 0 to 2. A list
  // with one entry still uses up a draw.
  return list[static_cast<std::size_t>(RandRange(0, static_cast<int32_t>(list.size()) - 1))];
}

// --- TPersonGenerator --------------------------------------------------------------------------

std::shared_ptr<TPersonGenerator> TPersonGenerator::_instance;

// The default provider exists from construction on, which is what lets GetProvider return
// something even while no country is registered.
TPersonGenerator::TPersonGenerator() : baseProvider(std::make_shared<TPersonGeneratorCountry>()) {}

// The providers and the fallback code stay; the code list is rebuilt by the next GetCountryCodes
// call.
int32_t TPersonGenerator::Initialize() {
  protectedNames.clear();
  _countryCodes.clear();
  return 0;
}

// The gender is drawn once, before the first attempt, so every attempt looks for the same kind
// of person. A provider whose pairs are all protected (or whose lists are empty) would make an
// unbounded search spin for ever, so the search gives up after kMaxUniqueAttempts draws.
std::shared_ptr<TPersonGeneratorEntry> TPersonGenerator::GetUniqueDataset(
    const std::string& countryCode, int32_t gender) {
  // Resolved once, outside the loop, so all attempts ask the same provider.
  const auto provider = GetProvider(countryCode);
  if (gender == GENDER_UNDEFINED) {
    gender = RandRange(1, 2);
  }

  for (int attempt = 0; attempt < kMaxUniqueAttempts; ++attempt) {
    std::string firstName = provider->GetFirstName(gender);
    std::string lastName = provider->GetLastName(gender);
    if (firstName.empty() || lastName.empty()) {
      // A rejected draw counts as an attempt too, which is what bounds the loop.
      continue;
    }
    if (protectedNames.count(ProtectionKey(firstName, lastName)) != 0) {
      continue;
    }

    // The pair is not protected here: a later call may return the same person unless the caller
    // passes the entry to ProtectDataset. The title is drawn only for an accepted pair, so
    // rejected attempts use up name draws alone.
    auto entry = std::make_shared<TPersonGeneratorEntry>();
    entry->firstName = std::move(firstName);
    entry->lastName = std::move(lastName);
    entry->gender = gender;
    entry->title = provider->GetTitle(gender);
    entry->suffix = provider->GetSuffix(gender);
    entry->prefix = provider->GetPrefix(gender);
    // This is the code of the provider that answered, not the requested one: an unregistered "xx"
    // yields "de" when the fallback provider steps in.
    entry->countryCode = LowerCase(provider->countryCode);
    return entry;
  }
  return nullptr;
}

std::shared_ptr<TPersonGeneratorEntry> TPersonGenerator::GetUniqueDatasetFromString(
    const std::string& spec) {
  const auto pieces = Split(spec, ',');
  // "xx de,f" skips the unregistered "xx" and asks "de" for a woman. "de" alone means male,
  // whereas "de," has an empty second piece and so gets a random gender. Pieces after the second
  // are ignored.
  const int32_t gender =
      pieces.size() > 1 ? GetGenderFromString(std::string(pieces[1])) : GENDER_MALE;

  for (const auto code : Split(pieces[0], ' ')) {
    // Doubled or leading blanks leave empty pieces, which are no codes.
    if (TrimControls(code).empty()) {
      continue;
    }
    // The code is looked up as written: a tab or other control character stays part of it.
    if (HasProvider(std::string(code))) {
      return GetUniqueDataset(std::string(code), gender);
    }
  }
  return GetUniqueDataset(fallbackCountryCode, gender);
}

int32_t TPersonGenerator::GetRandomGender() {
  return RandRange(1, 2) == GENDER_FEMALE ? GENDER_FEMALE : GENDER_MALE;
}

std::string TPersonGenerator::GetRandomCountryCode() {
  const auto& codes = GetCountryCodes();
  if (codes.empty()) {
    return "";
  }
  // The codes are sorted, so the index does not depend on registration order. With the eleven
  // start-up providers, index 0 is "aut" and index 2 is "de".
  return codes[static_cast<std::size_t>(RandRange(0, static_cast<int32_t>(codes.size()) - 1))];
}

int32_t TPersonGenerator::GetGenderFromString(const std::string& text) {
  const auto trimmed = TrimControls(text);
  if (trimmed == "m" || trimmed == "1") {
    return GENDER_MALE;
  }
  if (trimmed == "f" || trimmed == "w" || trimmed == "2") {
    return GENDER_FEMALE;
  }
  // Only unrecognised text costs a draw, "M" and "0" included. The result is never
  // GENDER_UNDEFINED, so GetUniqueDataset does not draw a gender again.
  return GetRandomGender();
}

// A missing gender is drawn before the provider is asked, so that draw always comes first.
std::string TPersonGenerator::GetFirstName(const std::string& countryCode, int32_t gender) {
  if (gender == GENDER_UNDEFINED) {
    gender = GetRandomGender();
  }
  return GetProvider(countryCode)->GetFirstName(gender);
}

std::string TPersonGenerator::GetLastName(const std::string& countryCode, int32_t gender) {
  if (gender == GENDER_UNDEFINED) {
    // The draw happens even though the shown providers ignore the gender for last names, so
    // passing 0 instead of 1 shifts all later random results.
    gender = GetRandomGender();
  }
  return GetProvider(countryCode)->GetLastName(gender);
}

std::string TPersonGenerator::GetTitle(const std::string& countryCode, int32_t gender) {
  if (gender == GENDER_UNDEFINED) {
    gender = GetRandomGender();
  }
  return GetProvider(countryCode)->GetTitle(gender);
}

const std::vector<std::string>& TPersonGenerator::GetCountryCodes() {
  // Built on first use and kept until AddProvider or Initialize clears it. Callers receive a
  // reference to this very vector, so a list held across such a call is emptied under them.
  if (_countryCodes.empty()) {
    for (const auto& [code, provider] : providers) {
      _countryCodes.push_back(code);
    }
  }
  return _countryCodes;
}

void TPersonGenerator::ProtectName(const std::string& firstName, const std::string& lastName) {
  // What counts is that the key exists; GetUniqueDataset never looks at the value. Protecting a
  // pair twice changes nothing.
  protectedNames[ProtectionKey(firstName, lastName)] = "1";
}

void TPersonGenerator::ProtectDataset(const std::shared_ptr<TPersonGeneratorEntry>& entry) {
  if (entry) {
    ProtectName(entry->firstName, entry->lastName);
  }
}

TPersonGenerator& TPersonGenerator::AddProvider(std::shared_ptr<TPersonGeneratorCountry> provider) {
  if (provider) {
    // std::move is only a cast here; the pointer is emptied inside the assignment, after the key
    // has been read from it.
    providers[LowerCase(provider->countryCode)] = std::move(provider);
  }
  _countryCodes.clear();
  return *this;
}

// Tells a registered code from one that GetProvider would answer through the fallback;
// GetUniqueDatasetFromString needs that difference to move on to the next code.
int32_t TPersonGenerator::HasProvider(const std::string& countryCode) const {
  return providers.count(LowerCase(countryCode)) != 0 ? 1 : 0;
}

// The second lookup, of the fallback code, ends at once: in the fallback country's provider, or
// in the default provider when even that one is missing.
std::shared_ptr<TPersonGeneratorCountry> TPersonGenerator::GetProvider(
    const std::string& countryCode) const {
  const std::string code = LowerCase(countryCode);
  if (const auto found = providers.find(code); found != providers.end()) {
    return found->second;
  }
  // Both sides are lower case. Compared with a raw "DE", the lower-cased "de" would never match,
  // and a missing fallback provider would recurse without end.
  if (code != LowerCase(fallbackCountryCode)) {
    return GetProvider(fallbackCountryCode);
  }
  return baseProvider;
}

std::shared_ptr<TPersonGenerator> GetPersonGenerator() {
  // The caller shares ownership, so a generator it holds stays alive after InitPersonGenerator has
  // installed a new one.
  return TPersonGenerator::_instance;
}

void InitPersonGenerator() {
  TPersonGenerator::_instance = std::make_shared<TPersonGenerator>();
  auto& generator = *TPersonGenerator::_instance;
  generator.fallbackCountryCode = "de";
  generator.AddProvider(std::make_shared<TPersonGeneratorCountry_Austria>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Germany>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_UK>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_China>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Russia>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Turkey>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_USA>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Denmark>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Greek>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Uganda>())
      .AddProvider(std::make_shared<TPersonGeneratorCountry_Spain>());
}

// --- the country providers ---------------------------------------------------------------------

TPersonGeneratorCountry_Austria::TPersonGeneratorCountry_Austria() {
  // The base constructor has already run, so this replaces its placeholder names but leaves its
  // title lists. None of the country constructors sets titles, so all of them use "Herr", "Frau",
  // "Dr." and "Prof.".
  countryCode = "aut";
  firstNamesMale = ToVector(PersonNames::kAustriaFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kAustriaFirstNamesFemale);
  lastNames = ToVector(PersonNames::kGermanyLastNames);
}

TPersonGeneratorCountry_Germany::TPersonGeneratorCountry_Germany() {
  countryCode = "de";
  firstNamesMale = ToVector(PersonNames::kGermanyFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kGermanyFirstNamesFemale);
  lastNames = ToVector(PersonNames::kGermanyLastNames);
}

TPersonGeneratorCountry_UK::TPersonGeneratorCountry_UK() {
  countryCode = "uk";
  firstNamesMale = ToVector(PersonNames::kUKFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kUKFirstNamesFemale);
  lastNames = ToVector(PersonNames::kUKLastNames);
}

TPersonGeneratorCountry_China::TPersonGeneratorCountry_China() {
  countryCode = "cn";
  firstNamesMale = ToVector(PersonNames::kChinaFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kChinaFirstNamesFemale);
  lastNames = ToVector(PersonNames::kChinaLastNames);
}

TPersonGeneratorCountry_Russia::TPersonGeneratorCountry_Russia() {
  countryCode = "ru";
  firstNamesMale = ToVector(PersonNames::kRussiaFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kRussiaFirstNamesFemale);
  lastNames = ToVector(PersonNames::kRussiaLastNames);
}

TPersonGeneratorCountry_Turkey::TPersonGeneratorCountry_Turkey() {
  countryCode = "tr";
  firstNamesMale = ToVector(PersonNames::kTurkeyFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kTurkeyFirstNamesFemale);
  lastNames = ToVector(PersonNames::kTurkeyLastNames);
}

TPersonGeneratorCountry_USA::TPersonGeneratorCountry_USA() {
  countryCode = "us";
  firstNamesMale = ToVector(PersonNames::kUSAFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kUSAFirstNamesFemale);
  lastNames = ToVector(PersonNames::kUSALastNames);
}

TPersonGeneratorCountry_Denmark::TPersonGeneratorCountry_Denmark() {
  countryCode = "dk";
  firstNamesMale = ToVector(PersonNames::kDenmarkFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kDenmarkFirstNamesFemale);
  lastNames = ToVector(PersonNames::kDenmarkLastNames);
}

TPersonGeneratorCountry_Greek::TPersonGeneratorCountry_Greek() {
  countryCode = "gr";
  firstNamesMale = ToVector(PersonNames::kGreekFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kGreekFirstNamesFemale);
  lastNames = ToVector(PersonNames::kGreekLastNames);
}

TPersonGeneratorCountry_Uganda::TPersonGeneratorCountry_Uganda() {
  countryCode = "ug";
  firstNamesMale = ToVector(PersonNames::kUgandaFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kUgandaFirstNamesFemale);
  lastNames = ToVector(PersonNames::kUgandaLastNames);
}

TPersonGeneratorCountry_Spain::TPersonGeneratorCountry_Spain() {
  countryCode = "es";
  firstNamesMale = ToVector(PersonNames::kSpainFirstNamesMale);
  firstNamesFemale = ToVector(PersonNames::kSpainFirstNamesFemale);
  lastNames = ToVector(PersonNames::kSpainLastNames);
}

// Two chances in eleven for a single family name; otherwise two independent picks, the second
// one written first.
std::string TPersonGeneratorCountry_Spain::GetLastName(int32_t /*gender*/) const {
  // The range 0 to 10 has eleven values, of which 0 and 1 give the single name.
  if (RandRange(0, 10) < 2) {
    return GetRandom(lastNames);
  }
  // Separate variables fix the order of the draws; inside one + expression the compiler could
  // evaluate the two calls either way round. Picks A, then B, give "B A", and both may be the same
  // name.
  const std::string first = GetRandom(lastNames);
  const std::string second = GetRandom(lastNames);
  return second + " " + first;
}

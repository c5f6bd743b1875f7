#pragma once
// The person-name generator: first names, last names and titles by country code and gender.
//
// One process-wide generator (GetPersonGenerator) is made and filled with the eleven country
// providers by InitPersonGenerator during start-up and lives until the program ends. It owns its
// providers, the default provider and the protected name pairs. Every draw comes from the
// framework's random source (RandRange), so a run repeats the same names for the same calls.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"

// One generated person; a plain record owned by whoever asked for it.
class TPersonGeneratorEntry : public TObject {
  QUORM_CLASS(TPersonGeneratorEntry, TObject)
 public:
  std::string firstName;
  std::string lastName;
  std::string prefix;
  std::string suffix;
  std::string title;
  int32_t gender = 0;
  std::string countryCode;
};

// The name provider of one country. The base class is the default provider ("default", one
// placeholder name per list); the country classes only set their code and name lists.
class TPersonGeneratorCountry : public TObject {
  QUORM_CLASS(TPersonGeneratorCountry, TObject)
 public:
  TPersonGeneratorCountry();

  // Female for gender 2, male for any other value.
  virtual std::string GetFirstName(int32_t gender) const;
  virtual std::string GetLastName(int32_t gender) const;
  // Female for gender 2, male for any other value.
  virtual std::string GetTitle(int32_t gender) const;
  virtual std::string GetPrefix(int32_t gender) const;  // always ""
  virtual std::string GetSuffix(int32_t gender) const;  // always ""
  virtual std::string GetFirstNameFemale() const;
  virtual std::string GetFirstNameMale() const;
  virtual std::string GetTitleFemale() const;
  virtual std::string GetTitleMale() const;
  // A random element (one draw), "" for an empty list (no draw).
  static std::string GetRandom(const std::vector<std::string>& list);

  std::string countryCode;
  std::vector<std::string> lastNames;
  std::vector<std::string> firstNamesFemale;
  std::vector<std::string> firstNamesMale;
  std::vector<std::string> titleMale;
  std::vector<std::string> titleFemale;
};

class TPersonGenerator;

// The generator that start-up made; null before InitPersonGenerator.
std::shared_ptr<TPersonGenerator> GetPersonGenerator();
// Start-up: a new generator with the fallback country "de" and the eleven country providers.
// Calling it again replaces the generator with a fresh one (tests rely on that).
void InitPersonGenerator();

class TPersonGenerator : public TObject {
  QUORM_CLASS(TPersonGenerator, TObject)
 public:
  static constexpr int32_t GENDER_UNDEFINED = 0;  // replaced by a random gender
  static constexpr int32_t GENDER_MALE = 1;
  static constexpr int32_t GENDER_FEMALE = 2;
  // Attempts of GetUniqueDataset before it gives up.
  static constexpr int kMaxUniqueAttempts = 1000;

  TPersonGenerator();

  // Forgets the protected pairs and the cached code list; result 0.
  virtual int32_t Initialize();
  // A new person from the provider that answers for the code whose name pair is not protected;
  // null when no acceptable pair turned up within kMaxUniqueAttempts attempts.
  virtual std::shared_ptr<TPersonGeneratorEntry> GetUniqueDataset(const std::string& countryCode,
                                                                  int32_t gender);
  // "code code ... [,gender]": the first registered code answers, else the fallback country;
  // the gender is male unless given.
  virtual std::shared_ptr<TPersonGeneratorEntry> GetUniqueDatasetFromString(
      const std::string& spec);
  static int32_t GetRandomGender();
  // "" when no provider is registered.
  virtual std::string GetRandomCountryCode();
  // "m"/"1" male, "f"/"w"/"2" female (blanks around ignored, case counts), else random.
  static int32_t GetGenderFromString(const std::string& text);
  // Gender 0 draws a random gender first.
  virtual std::string GetFirstName(const std::string& countryCode, int32_t gender);
  virtual std::string GetLastName(const std::string& countryCode, int32_t gender);
  virtual std::string GetTitle(const std::string& countryCode, int32_t gender);
  // The registered codes in ascending order; the same array until the providers change.
  virtual const std::vector<std::string>& GetCountryCodes();
  // Protects the pair against GetUniqueDataset, without regard to case.
  virtual void ProtectName(const std::string& firstName, const std::string& lastName);
  virtual void ProtectDataset(const std::shared_ptr<TPersonGeneratorEntry>& entry);
  // Registers the provider under its lower-cased code, replacing one of the same code; a null
  // provider is ignored. Returns the generator, so calls chain.
  virtual TPersonGenerator& AddProvider(std::shared_ptr<TPersonGeneratorCountry> provider);
  virtual int32_t HasProvider(const std::string& countryCode) const;
  // The code's provider, else the fallback country's, else the default provider; never null.
  virtual std::shared_ptr<TPersonGeneratorCountry> GetProvider(
      const std::string& countryCode) const;

  // Keyed by lower-cased country code, in ordinal key order.
  std::map<std::string, std::shared_ptr<TPersonGeneratorCountry>> providers;
  // The default provider; never registered in providers.
  std::shared_ptr<TPersonGeneratorCountry> baseProvider;
  // Always lower case; "de" after start-up.
  std::string fallbackCountryCode;
  // lower(first) + "|" + lower(last) -> "1".
  std::map<std::string, std::string> protectedNames;

 private:
  friend std::shared_ptr<TPersonGenerator> GetPersonGenerator();
  friend void InitPersonGenerator();

  static std::shared_ptr<TPersonGenerator> _instance;
  // Empty while not built.
  std::vector<std::string> _countryCodes;
};

class TPersonGeneratorCountry_Austria : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Austria, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Austria();
};

class TPersonGeneratorCountry_Germany : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Germany, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Germany();
};

class TPersonGeneratorCountry_UK : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_UK, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_UK();
};

class TPersonGeneratorCountry_China : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_China, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_China();
};

class TPersonGeneratorCountry_Russia : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Russia, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Russia();
};

class TPersonGeneratorCountry_Turkey : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Turkey, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Turkey();
};

class TPersonGeneratorCountry_USA : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_USA, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_USA();
};

class TPersonGeneratorCountry_Denmark : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Denmark, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Denmark();
};

class TPersonGeneratorCountry_Greek : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Greek, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Greek();
};

class TPersonGeneratorCountry_Uganda : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Uganda, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Uganda();
};

// Spanish people carry two family names: most last names are two list entries.
class TPersonGeneratorCountry_Spain : public TPersonGeneratorCountry {
  QUORM_CLASS(TPersonGeneratorCountry_Spain, TPersonGeneratorCountry)
 public:
  TPersonGeneratorCountry_Spain();
  std::string GetLastName(int32_t gender) const override;
};

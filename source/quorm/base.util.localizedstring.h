#pragma once
// One text in several languages: language code -> text, with class-wide current, default and
// fallback languages and a serial form packing all languages into one string. The localization
// builds these from its loaded languages and keeps `currentLanguage` and `defaultLanguage` in step.
// Owned by whoever asked for it (shared_ptr); the class-wide state lives for the program.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"

class TLocalizedString : public TObject {
  QUORM_CLASS(TLocalizedString, TObject)
 public:
  // Texts by code, codes compared exactly and iterated in ascending order.
  std::map<std::string, std::string> values;

  static std::string currentLanguage;   // what Get uses when no code is named ("de")
  static std::string defaultLanguage;   // what Set uses when no code is named; Get's 1st fallback
  static std::string fallbackLanguage;  // Get's 2nd fallback ("de")

  std::shared_ptr<TLocalizedString> Copy() const;
  static void SetCurrentLanguage(const std::string& languageCode);
  static std::string GetCurrentLanguage();

  // An empty code stands for "none named" (defaultLanguage).
  TLocalizedString& Set(const std::string& value, const std::string& languageCode = "");
  // An empty code stands for currentLanguage. With useFallback, a missing text is taken from
  // defaultLanguage, then fallbackLanguage; else (or when those miss too) the empty text.
  std::string Get(const std::string& languageCode = "", int useFallback = 1) const;
  TLocalizedString& Replace(const std::string& source, const std::string& replacement);
  // Replaces `source` in each language's text by other's text for that language (with fallback).
  // A null other changes nothing.
  TLocalizedString& ReplaceLocalized(const std::string& source, const TLocalizedString* other);
  int HasLanguageKey(const std::string& languageCode) const;
  std::string GetFirstLanguageKey() const;
  std::vector<std::string> GetLanguageKeys() const;

  // "code::text" pairs joined by "::"; codes and texts escaped (backslashes doubled, then ":"
  // written as "\:").
  std::string SerializeTLocalizedStringToString() const;
  // Adds the pairs of a serial form (a last code without text is dropped); returns 0.
  int DeSerializeTLocalizedStringFromString(const std::string& text);
  // Stores every entry of other (replacing equal codes); null changes nothing.
  TLocalizedString& Append(const TLocalizedString* other);

  // "code: text" and a line feed per entry, in code order.
  std::string ToString() const override;

  // Back to the start values of the class-wide languages (for tests).
  static void ResetLanguagesForTests();
};

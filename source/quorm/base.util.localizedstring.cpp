/*
 * Holds one text per language in a map and picks one by language code. An empty code is filled in
 * from the class-wide languages, by Set from the default and by Get from the current one, so
 * changing those affects all instances at their next such call. Serializing flattens the map into
 * one string; deserializing splits it and feeds the pairs through Set, merging them into what the
 * object already holds.
 */
#include "quorm/base.util.localizedstring.h"

#include "quorm/base.util.stringhelper.h"

QUORM_REGISTER_CLASS(TLocalizedString)

std::string TLocalizedString::currentLanguage = "de";
std::string TLocalizedString::defaultLanguage = "en";
std::string TLocalizedString::fallbackLanguage = "de";

std::shared_ptr<TLocalizedString> TLocalizedString::Copy() const {
  auto copy = std::make_shared<TLocalizedString>();
  copy->values = values;
  return copy;
}

void TLocalizedString::SetCurrentLanguage(const std::string& languageCode) {
  currentLanguage = languageCode;
}

std::string TLocalizedString::GetCurrentLanguage() {
  return currentLanguage;
}

TLocalizedString& TLocalizedString::Set(const std::string& value, const std::string& languageCode) {
  values[languageCode.empty() ? defaultLanguage : languageCode] = value;
  return *this;
}

// A stored empty text counts as found and ends the search. With the start values, an object that
// has only "de" and is asked for "fr" misses "fr", then "en", and answers from the last lookup.
std::string TLocalizedString::Get(const std::string& languageCode, int useFallback) const {
  const std::string& code = languageCode.empty() ? currentLanguage : languageCode;
  if (auto it = values.find(code); it != values.end()) {
    return it->second;
  }
  if (useFallback) {
    if (auto it = values.find(defaultLanguage); it != values.end()) {
      return it->second;
    }
    if (fallbackLanguage != defaultLanguage) {
      if (auto it = values.find(fallbackLanguage); it != values.end()) {
        return it->second;
      }
    }
  }
  return "";
}

TLocalizedString& TLocalizedString::Replace(const std::string& source,
                                            const std::string& replacement) {
  for (auto& [code, text] : values) {
    text = ReplaceAll(text, source, replacement);
  }
  return *this;
}

TLocalizedString& TLocalizedString::ReplaceLocalized(const std::string& source,
                                                     const TLocalizedString* other) {
  if (!other) {
    return *this;
  }
  // Where other has neither this code nor a fallback, Get yields the empty text, so source is
  // replaced by nothing.
  for (auto& [code, text] : values) {
    text = ReplaceAll(text, source, other->Get(code, 1));
  }
  return *this;
}

// Looks up the exact code: unlike in Get, an empty one does not stand for the current language and
// no fallback applies.
int TLocalizedString::HasLanguageKey(const std::string& languageCode) const {
  return values.count(languageCode) ? 1 : 0;
}

std::string TLocalizedString::GetFirstLanguageKey() const {
  return values.empty() ? std::string() : values.begin()->first;
}

std::vector<std::string> TLocalizedString::GetLanguageKeys() const {
  std::vector<std::string> keys;
  keys.reserve(values.size());
  for (const auto& entry : values) {
    keys.push_back(entry.first);
  }
  return keys;
}

// A ":" only ever follows the backslash that escapes it, so reading "\:" back before halving the
// doubled backslashes restores every text, except one ending in ":": its "\:" runs into the next
// "::" separator.
std::string TLocalizedString::SerializeTLocalizedStringToString() const {
  std::string result;
  for (const auto& [code, text] : values) {
    if (!result.empty()) {
      result += "::";
    }
    result += StringHelper::EscapeString(code, ":");
    result += "::";
    result += StringHelper::EscapeString(text, ":");
  }
  return result;
}

int TLocalizedString::DeSerializeTLocalizedStringFromString(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto pos = text.find("::", start);
    if (pos == std::string::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, pos - start));
    start = pos + 2;
  }
  // Splitting comes before unescaping: the text "a::b" is stored as "a\:\:b", which holds no "::"
  // to split at. "en::Hi::de" gives three parts, so only i = 0 passes the test and "de" is
  // dropped; an empty input gives one empty part and sets nothing.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    Set(StringHelper::UnEscapeString(parts[i + 1], ":"),
        StringHelper::UnEscapeString(parts[i], ":"));
  }
  return 0;
}

TLocalizedString& TLocalizedString::Append(const TLocalizedString* other) {
  if (!other) {
    return *this;
  }
  for (const auto& [code, text] : other->values) {
    values[code] = text;
  }
  return *this;
}

std::string TLocalizedString::ToString() const {
  std::string result;
  for (const auto& [code, text] : values) {
    result.append(code).append(": ").append(text).append("\n");
  }
  return result;
}

// Has to be kept equal to the initial values defined at the top.
void TLocalizedString::ResetLanguagesForTests() {
  currentLanguage = "de";
  defaultLanguage = "en";
  fallbackLanguage = "de";
}

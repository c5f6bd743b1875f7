// Language files on any bytes (every encoding the reader detects), then the lookups the game
// makes: plain and grouped keys, numbered variants and parameters.

#include <cstdint>
#include <exception>
#include <memory>

#include "fuzz.support.h"
#include "quorm/base.util.localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SilenceConsole(), true);
  (void)ready;
  TLocalization::ResetForTests();
  std::shared_ptr<TLocalizationLanguage> language;
  // A file the reader refuses (a UTF-32 one) ends in an exception with the reason, which the game
  // logs as a skipped language file.
  try {
    language =
        TLocalizationLanguage::Create(TFuzzFolder::Write("lang_xx.txt", InputText(data, size)), "");
  } catch (const std::exception&) {
    return 0;
  }
  TLocalization::AddLanguage(language);
  TLocalization::SetCurrentLanguage("xx");
  TLocalization::SetFallbackLanguage("xx");
  for (const auto& [key, text] : language->Texts()) {
    const size_t group = key.find("::");
    const std::string plain = group == std::string::npos ? key : key.substr(group + 2);
    (void)TLocalization::GetString(plain, group == std::string::npos ? "" : key.substr(0, group));
    (void)TLocalization::GetStringWithParams(plain, "", {"a", "%2", ""});
    (void)TLocalization::GetRandomString(plain);
    (void)language->HasSub(plain);
  }
  TLocalization::ResetForTests();
  return 0;
}

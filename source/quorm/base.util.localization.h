#pragma once
// The program's translated texts. TLocalization keeps one TLocalizationLanguage per language
// (read from a language file), a current and a fallback language; texts are asked for by key,
// optionally within a group, and missing ones come back as the key itself so that untranslated
// texts stay visible. All state is class-wide and lives for the program; Dispose empties it.
// Each language holds the file budget's charge for its table, given back when it is freed (a
// language of the same code loaded again, Dispose).
//
// Language files ("lang_en.txt" is language "en") are UTF-8 or UTF-16 (by their byte-order mark)
// or else Latin-1, one entry per LF-separated line:
//   // comment
//   [group]            following entries are in "group"; "[]" leaves it
//   key = value        value unescaped: "\\" -> "\", then "\n" -> line feed, "\t" -> tab
// Keys and groups are case-insensitive. A grouped entry is also stored under its plain key
// unless that exists already, so the first group defining a key answers for it without group.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.filebudget.h"
#include "platform/platform.object.h"
#include "quorm/base.util.localizedstring.h"
#include "quorm/base.util.textfile.h"

// Bytes of the language files one load reads together, counted on the bytes read: twice what one
// file may have.
constexpr std::size_t kLanguageFilesByteLimit = 2 * kTextFileByteLimit;

class TLocalizationLanguage : public TObject {
  QUORM_CLASS(TLocalizationLanguage, TObject)
 public:
  std::string languageCode;

  // Reads a language file. An empty code is taken from the file name; when there is none either,
  // or the file cannot be read, this throws.
  static std::shared_ptr<TLocalizationLanguage> Create(const std::string& filePath,
                                                       const std::string& languageCode);
  // The same from the file's bytes, already read; throws when its table would pass the file
  // budget.
  static std::shared_ptr<TLocalizationLanguage> CreateFromText(const std::string& filePath,
                                                               const std::string& bytes,
                                                               const std::string& languageCode);
  // The text, or the looked-up key as given ("group::key" with a group) when there is none.
  virtual std::string Get(const std::string& key, const std::string& group = "") const;
  virtual int Has(const std::string& key, const std::string& group = "") const;
  // How many of key1, key2, ... exist in a row (at most 11); 0 when key1 is missing.
  virtual int HasSub(const std::string& key, const std::string& group = "") const;
  // Get as the texts are shown: each backslash-n pair left in a text as a carriage return. The
  // shown form is made once when the file is read (Create), so asking costs one look-up.
  std::string GetShown(const std::string& key, const std::string& group = "") const;
  // Every text by its lower-cased lookup key, "key" or "group::key" (a copy, for reports).
  std::map<std::string, std::string> Texts() const;
  // Bytes the tables' comparisons have walked on this thread so far (for tests).
  static std::size_t ComparedBytesForTests();

 private:
  // One text of the table. Its key and text lie one after the other in _bytes, the shown form
  // after them where it differs; a grouped entry is looked up as its group's name, "::" and its
  // key, but held by its group's index and its key. A few bytes an entry and a group's name once: a
  // language costs little more than its file.
  struct TEntry {
    uint32_t group;  // 1 + its index in _groups; 0 for none
    uint32_t key;    // where the key starts in _bytes
    uint32_t keyLength;
    uint32_t textLength : 30;
    uint32_t shown : 1;      // the shown form follows the text
    uint32_t fromGroup : 1;  // a grouped line's text under its plain key, which any other gives
  };
  struct TSpan {
    uint32_t at;
    uint32_t length;
  };

  // Where a language file's pieces lie in its table (see ParseText).
  struct TLayout;

  void ParseText(std::string_view text);
  // Lays out the table of the file's lines in `layout`; with `store`, also puts each piece at its
  // place in a table already of the layout's size.
  void LayOutTable(std::string_view text, TLayout& layout, bool store);
  // Sorts the entries by Order and keeps the one of each key that answers.
  void KeepAnswers();
  // Keeps each group's name once, in order of name, and points the entries at their group's place.
  void IndexGroups();
  // Orders entries by group, then key.
  int Order(const TEntry& a, const TEntry& b) const;
  // The entry of a lower-cased lookup key, or null.
  const TEntry* Find(std::string_view lookupKey) const;
  // The entry of a group (1 + its index in _groups; 0 for none) and lower-cased key, or null.
  const TEntry* Find(uint32_t group, std::string_view key) const;
  std::string_view Text(const TEntry& entry) const;
  std::string_view Shown(const TEntry& entry) const;
  std::string_view Key(const TEntry& entry) const;
  std::string_view Name(const TSpan& group) const;

  std::string _bytes;
  std::vector<TSpan> _groups;    // names in _bytes, each once, in order
  std::vector<TEntry> _entries;  // by group, then key
  TFileCharge _charge;
};

class TLocalization {
 public:
  static std::shared_ptr<TLocalizationLanguage> currentLanguage;
  static std::shared_ptr<TLocalizationLanguage> fallbackLanguage;
  // Loaded languages by exact code.
  static std::map<std::string, std::shared_ptr<TLocalizationLanguage>> languages;
  // Distinct codes added so far.
  static int languagesCount;
  // Grows whenever the texts GetString gives may have changed (a language added or disposed, the
  // current or fallback language set), so callers can keep a text until then.
  static int textsVersion;

  // GetString, then "%1" replaced by params[0], "%2" by params[1] ... in that order.
  static std::string GetStringWithParams(const std::string& key, const std::string& group,
                                         const std::vector<std::string>& params);
  // The current language's text, else the fallback's, else the key; "\n" pairs become CR.
  static std::string GetString(const std::string& key, const std::string& group = "");
  // The text in every loaded language.
  static std::shared_ptr<TLocalizedString> GetLocalizedString(const std::string& key,
                                                              const std::string& group = "");
  // A random text among the keys and their numbered variants (count is not used).
  static std::string GetRandomString2(const std::vector<std::string>& keys, int count = -1);
  // A random one of key1, key2, ... (else the key's own text; count is not used).
  static std::string GetRandomString(const std::string& key, int count = -1);
  // A random variant per loaded language that has one (group is not used).
  static std::shared_ptr<TLocalizedString> GetRandomLocalizedString(const std::string& key,
                                                                    const std::string& group = "");

  static std::shared_ptr<TLocalizationLanguage> GetLanguage(const std::string& languageCode);
  // Replaces a language of the same code; returns 0.
  static int AddLanguage(const std::shared_ptr<TLocalizationLanguage>& language);
  // 1 when the language is loaded and now the fallback, else 0.
  static int SetFallbackLanguage(const std::string& languageCode);
  static std::string GetFallbackLanguageCode();
  // 1 when the language is loaded and now current, else 0.
  static int SetCurrentLanguage(const std::string& languageCode);
  static std::string GetCurrentLanguageCode();
  // Reads and adds one file (throws like TLocalizationLanguage::Create); returns 0.
  static int LoadLanguageFile(const std::string& filePath, const std::string& languageCode = "");
  // Loads every file GetLanguageFiles finds; a file that fails is logged and skipped. The files
  // of the selected language code and of TLocalizedString::defaultLanguage are read first; the
  // budget for all files together then limits the others. Returns 0.
  static int LoadLanguageFiles(const std::string& filePattern,
                               const std::string& selectedCode = "");
  // The text between the path's last "_" and the next "." after it; empty without "_".
  static std::string GetLanguageCodeFromFilename(const std::string& filePath);
  // Regular files matching a "dir/prefix*suffix" pattern (letter case counting), sorted by name.
  static std::vector<std::string> GetLanguageFiles(const std::string& filePattern);
  // Console report of which keys of "de" the given language has and lacks; returns 0.
  static int PrintCurrentTranslationState(const std::string& compareLanguageCode);
  // Forgets all languages and the current and fallback language; returns 0.
  static int Dispose();

  // Dispose plus a fresh count and the localized strings' start languages (for tests).
  static void ResetForTests();

 protected:
  // The names keep the framework's leading-underscore convention for private members.
  // NOLINTBEGIN(bugprone-reserved-identifier)
  static std::string _GetRandomString(const TLocalizationLanguage* language,
                                      const std::string& key);
  static std::string _GetRandomString2(const TLocalizationLanguage* language,
                                       const std::vector<std::string>& keys);
  // NOLINTEND(bugprone-reserved-identifier)
};

std::string GetLocale(const std::string& key);
std::string GetRandomLocale(const std::string& key);
std::string GetRandomLocale2(const std::vector<std::string>& keys);
std::shared_ptr<TLocalizedString> GetLocalizedString(const std::string& key);
std::shared_ptr<TLocalizedString> GetRandomLocalizedString(const std::string& key);

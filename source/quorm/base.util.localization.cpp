#include "quorm/base.util.localization.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.localizedstring.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.stringhelper.h"
#include "quorm/base.util.textfile.h"

QUORM_REGISTER_CLASS(TLocalizationLanguage)

std::shared_ptr<TLocalizationLanguage> TLocalization::currentLanguage;
std::shared_ptr<TLocalizationLanguage> TLocalization::fallbackLanguage;
std::map<std::string, std::shared_ptr<TLocalizationLanguage>> TLocalization::languages;
int TLocalization::languagesCount = 0;
int TLocalization::textsVersion = 0;

namespace {

// Numbered variants are looked at up to this many in HasSub.
constexpr int kMaxSubKeys = 11;

// A backslash-n pair still left in a text is shown as a carriage return. ShownBreaks counts the
// pairs as AppendShown replaces them, left to right: the shown form is that much shorter.
std::size_t ShownBreaks(std::string_view text) {
  std::size_t breaks = 0;
  for (auto at = text.find("\\n"); at != std::string_view::npos; at = text.find("\\n", at + 2)) {
    ++breaks;
  }
  return breaks;
}

void AppendShown(std::string& out, std::string_view text) {
  for (auto at = text.find("\\n"); at != std::string_view::npos; at = text.find("\\n")) {
    out.append(text.substr(0, at)).append(1, '\r');
    text.remove_prefix(at + 2);
  }
  out.append(text);
}

std::string WithLineBreaks(std::string_view text) {
  std::string shown;
  AppendShown(shown, text);
  return shown;
}

// Blanks and control characters (everything up to U+0020) at both ends. Such bytes never occur
// inside a UTF-8 sequence, so working on bytes is safe.
std::string_view Trim(std::string_view text) {
  std::string::size_type first = 0;
  std::string::size_type last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) {
    ++first;
  }
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) {
    --last;
  }
  return text.substr(first, last - first);
}

// `readBytes`, when given, grows by what was read of a file refused as too large.
std::string ReadFileOrThrow(const std::string& path, std::size_t* readBytes = nullptr) {
  std::string bytes;
  switch (ReadTextFile(path, bytes, "TLocalizationLanguage.Create")) {
    case TFileResult::Ok:
      return bytes;
    case TFileResult::TooLarge:
      if (readBytes) {
        *readBytes += kTextFileByteLimit;
      }
      throw std::runtime_error("The file \"" + ShownPath(path) + "\" is larger than the limit of " +
                               std::to_string(kTextFileByteLimit) + " bytes.");
    default:
      throw std::runtime_error("Could not read the file \"" + ShownPath(path) + "\".");
  }
}

// What a language file's text holds once parsed into its table.
int64_t LanguageTextCost(std::size_t textBytes) {
  return static_cast<int64_t>(textBytes) * kLanguageBytesPerTextByte;
}

// The given code, else the one in the file's name; neither is an error.
std::string SettledLanguageCode(const std::string& filePath, const std::string& languageCode) {
  std::string code =
      languageCode.empty() ? TLocalization::GetLanguageCodeFromFilename(filePath) : languageCode;
  if (code.empty()) {
    throw std::runtime_error(
        "No language was specified for loading the resource file and the language could not be "
        "detected from the filename itself.");
  }
  return code;
}

// The byte-order mark picks UTF-8 or UTF-16 of either byte order; without one every byte is one
// Latin-1 character. The result is always well-formed UTF-8 (malformed UTF-8 bytes are kept as
// Latin-1 characters rather than dropped). A UTF-32 file is refused: read as UTF-16 it would come
// out as a NUL after every character, and read as Latin-1 as four characters for each.
std::string DecodeLanguageFile(const std::string& bytes) {
  const TByteOrderMark mark = ReadByteOrderMark(bytes);
  const std::string_view text = std::string_view(bytes).substr(mark.length);
  switch (mark.encoding) {
    case TMarkedEncoding::Utf8: {
      // Straight from bytes to bytes: code points in between would take four bytes each.
      std::string out;
      out.reserve(text.size());
      for (std::size_t at = 0; at < text.size();) {
        AppendUtf8(out, DecodeUtf8(text, at));
      }
      return out;
    }
    case TMarkedEncoding::Utf16LE:
      return Utf16ToUtf8(text, false);
    case TMarkedEncoding::Utf16BE:
      return Utf16ToUtf8(text, true);
    case TMarkedEncoding::Utf32LE:
    case TMarkedEncoding::Utf32BE:
      throw std::runtime_error(
          "its byte order mark is that of UTF-32, which language files are not read in (they are "
          "read in UTF-8 or UTF-16 with a byte order mark, or Latin-1 without one).");
    case TMarkedEncoding::NoMark:
      break;
  }
  return Latin1ToUtf8(text);
}

// One pass from left to right: each escape is read once, so the backslash that a doubled pair
// leaves behind never starts another escape ("C:\\temp" keeps its "t"). Any other backslash stays.
void AppendUnescaped(std::string& out, std::string_view value) {
  for (std::string::size_type i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    if (value[i] != '\\' || (next != '\\' && next != 'n' && next != 't')) {
      out += value[i];
      continue;
    }
    out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
    ++i;
  }
}

std::string LookupKey(const std::string& key, const std::string& group) {
  return group.empty() ? key : group + "::" + key;
}

// The lines of a language file: onGroup(name) for a group line, onEntry(key, value) for an entry,
// both trimmed, the value still escaped; comments and other lines are passed over.
template <typename OnGroup, typename OnEntry>
void ForEachLanguageLine(std::string_view text, const OnGroup& onGroup, const OnEntry& onEntry) {
  for (std::string_view::size_type start = 0; start <= text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    // A CR before the LF stays on the line: trimming takes it off keys and values, but a group
    // line then no longer ends in "]", so CR LF files have no groups.
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    if (line.starts_with("//")) {
      continue;
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      onGroup(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    if (!key.empty()) {
      onEntry(key, Trim(line.substr(equals + 1)));
    }
  }
}

// Bytes walked by CompareCounted on this thread, for the tests that hold the table's making to
// the length of its file.
thread_local std::size_t comparedBytes = 0;

// Orders two texts as std::string_view does, counting the bytes it walks.
int CompareCounted(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const auto differ =
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
  const auto same = static_cast<std::size_t>(differ.first - a.begin());
  comparedBytes += same + 1;
  if (same < common) {
    return static_cast<unsigned char>(a[same]) < static_cast<unsigned char>(b[same]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Offsets and lengths in a table fit in 30 bits; a language file's table is far smaller.
uint32_t TableOffset(std::size_t offset) {
  if (offset >= (std::size_t{1} << 30)) {
    throw std::runtime_error("its text is too large for a language table.");
  }
  return static_cast<uint32_t>(offset);
}

// Current and fallback language as the texts pick them: null when neither is set, the one there
// is when only one is set (or both are the same), else null for "ask the current one first".
const TLocalizationLanguage* SoleLanguage() {
  const auto* current = TLocalization::currentLanguage.get();
  const auto* fallback = TLocalization::fallbackLanguage.get();
  if (!fallback || fallback == current) {
    return current;
  }
  if (!current) {
    return fallback;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<TLocalizationLanguage> TLocalizationLanguage::Create(
    const std::string& filePath, const std::string& languageCode) {
  // The code is settled before the file is read: a file without one is never read at all.
  const std::string code = SettledLanguageCode(filePath, languageCode);
  return CreateFromText(filePath, ReadFileOrThrow(filePath), code);
}

std::shared_ptr<TLocalizationLanguage> TLocalizationLanguage::CreateFromText(
    const std::string& filePath, const std::string& bytes, const std::string& languageCode) {
  auto language = std::make_shared<TLocalizationLanguage>();
  language->languageCode = SettledLanguageCode(filePath, languageCode);
  // Charged before the text is parsed, so a table that does not fit is never made.
  if (!language->_charge.Settle(LanguageTextCost(bytes.size()))) {
    throw std::runtime_error("its " + std::to_string(bytes.size()) + " bytes of text take " +
                             std::to_string(LanguageTextCost(bytes.size())) +
                             " bytes loaded, and " + FileBudgetState() + ".");
  }
  language->ParseText(DecodeLanguageFile(bytes));
  return language;
}

// Where the pieces of a language file lie in its table: the entries, groups' names and bytes laid
// out so far, and so the place of the next of each. Both passes over the file take the same steps
// on a layout of their own: the measuring pass keeps only the sums, the storing pass puts each
// piece at the place the layout gives it, so the table it fills is exactly as large as measured.
struct TLocalizationLanguage::TLayout {
  std::size_t entries = 0;
  std::size_t groups = 0;
  std::size_t bytes = 0;

  // The place of a piece of `size` bytes, after the last one.
  uint32_t Place(std::size_t size) {
    const std::size_t at = bytes;
    bytes += size;
    return TableOffset(at);
  }
};

// Two passes over the lines that read them alike: the first only measures, so that the second
// makes the table at its size (grown by doubling, it would hold up to three times itself while it
// moves). Every line's entry is kept, then sorted by group and key and, of one key, the answer
// kept. The entries are ordered by their group's index, never by its name: a long name over many
// lines would otherwise be walked again at each comparison, and the table's making would grow with
// the name's length times the lines.
void TLocalizationLanguage::ParseText(std::string_view text) {
  TLayout size;
  LayOutTable(text, size, false);
  _entries.resize(size.entries);
  _groups.resize(size.groups);
  _bytes.resize(TableOffset(size.bytes));
  TLayout layout;
  LayOutTable(text, layout, true);
  IndexGroups();
  KeepAnswers();
}

// A group's name goes into the table with the group's first entry: a group line without entries
// costs none. A grouped line's entry is laid out twice, under its group and under its plain key,
// over the one copy of its key and text.
void TLocalizationLanguage::LayOutTable(std::string_view text, TLayout& layout, bool store) {
  const auto put = [&](std::string_view piece) {
    const uint32_t at = layout.Place(piece.size());
    if (store) {
      _bytes.replace(at, piece.size(), piece);
    }
    return at;
  };
  const auto add = [&](const TEntry& entry) {
    const std::size_t at = layout.entries++;
    if (store) {
      _entries.at(at) = entry;
    }
  };
  std::string_view group;
  bool groupHeld = false;  // its name is in the table
  const auto onGroup = [&](std::string_view name) {
    group = name;
    groupHeld = false;
  };
  const auto onEntry = [&](std::string_view key, std::string_view value) {
    if (!group.empty() && !groupHeld) {
      groupHeld = true;
      const std::string name = LowerCase(group);
      const TSpan span{put(name), TableOffset(name.size())};
      const std::size_t at = layout.groups++;
      if (store) {
        _groups.at(at) = span;
      }
    }
    const std::string lowered = LowerCase(key);
    std::string unescaped;
    AppendUnescaped(unescaped, value);
    TEntry entry{};
    entry.group = group.empty() ? 0 : static_cast<uint32_t>(layout.groups);
    entry.keyLength = TableOffset(lowered.size());
    entry.textLength = TableOffset(unescaped.size());
    entry.shown = ShownBreaks(unescaped) > 0 ? 1 : 0;
    entry.key = put(lowered);
    put(unescaped);
    if (entry.shown) {
      put(WithLineBreaks(unescaped));
    }
    add(entry);
    if (!group.empty()) {
      // The first group to define a key keeps the plain key, unless a line without group has it.
      entry.group = 0;
      entry.fromGroup = 1;
      add(entry);
    }
  };
  ForEachLanguageLine(text, onGroup, onEntry);
}

// Entries of one key keep the order of their lines: their keys lie in the table in that order.
// Of one key the last line answers, a grouped line's plain key only where no other line has that
// key, and then the first of them. What the others held stays unused in the table.
void TLocalizationLanguage::KeepAnswers() {
  std::sort(_entries.begin(), _entries.end(), [&](const TEntry& a, const TEntry& b) {
    const int order = Order(a, b);
    return order != 0 ? order < 0 : a.key < b.key;
  });
  auto kept = _entries.begin();
  for (auto first = _entries.begin(); first != _entries.end();) {
    auto answer = first;
    auto next = first;
    for (; next != _entries.end() && Order(*first, *next) == 0; ++next) {
      if (!next->fromGroup) {
        answer = next;
      }
    }
    *kept++ = *answer;
    first = next;
  }
  _entries.erase(kept, _entries.end());
}

// The groups' names are sorted once (each name walked about as often as the log of their count),
// and each name kept once: two group lines of one name are one group.
void TLocalizationLanguage::IndexGroups() {
  std::vector<uint32_t> order(_groups.size());
  std::iota(order.begin(), order.end(), uint32_t{0});
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return CompareCounted(Name(_groups[a]), Name(_groups[b])) < 0;
  });
  std::vector<uint32_t> index(_groups.size());
  std::vector<TSpan> named;
  named.reserve(_groups.size());
  for (const uint32_t at : order) {
    if (named.empty() || CompareCounted(Name(named.back()), Name(_groups[at])) != 0) {
      named.push_back(_groups[at]);
    }
    index[at] = static_cast<uint32_t>(named.size());
  }
  _groups = std::move(named);
  for (TEntry& entry : _entries) {
    if (entry.group != 0) {
      entry.group = index[entry.group - 1];
    }
  }
}

int TLocalizationLanguage::Order(const TEntry& a, const TEntry& b) const {
  if (a.group != b.group) {
    return a.group < b.group ? -1 : 1;
  }
  return CompareCounted(Key(a), Key(b));
}

const TLocalizationLanguage::TEntry* TLocalizationLanguage::Find(uint32_t group,
                                                                 std::string_view key) const {
  const auto it = std::lower_bound(_entries.begin(), _entries.end(), group,
                                   [&](const TEntry& entry, uint32_t wanted) {
                                     if (entry.group != wanted) {
                                       return entry.group < wanted;
                                     }
                                     return CompareCounted(Key(entry), key) < 0;
                                   });
  return it != _entries.end() && it->group == group && CompareCounted(Key(*it), key) == 0 ? &*it
                                                                                          : nullptr;
}

// A lookup key is a plain key, and at each "::" in it also a group's name and a key: of the
// entries these find, the last line's answers, a grouped line's plain key only where no other does.
const TLocalizationLanguage::TEntry* TLocalizationLanguage::Find(std::string_view lookupKey) const {
  const TEntry* found = Find(0, lookupKey);
  for (auto at = lookupKey.find("::"); at != std::string_view::npos;
       at = lookupKey.find("::", at + 1)) {
    const std::string_view name = lookupKey.substr(0, at);
    const auto group = std::lower_bound(_groups.begin(), _groups.end(), name,
                                        [&](const TSpan& span, std::string_view wanted) {
                                          return CompareCounted(Name(span), wanted) < 0;
                                        });
    if (group == _groups.end() || CompareCounted(Name(*group), name) != 0) {
      continue;
    }
    const TEntry* entry =
        Find(static_cast<uint32_t>(group - _groups.begin()) + 1, lookupKey.substr(at + 2));
    if (entry && (!found || found->fromGroup || entry->key > found->key)) {
      found = entry;
    }
  }
  return found;
}

std::string_view TLocalizationLanguage::Text(const TEntry& entry) const {
  return std::string_view(_bytes).substr(entry.key + entry.keyLength, entry.textLength);
}

std::string_view TLocalizationLanguage::Shown(const TEntry& entry) const {
  const std::string_view text = Text(entry);
  if (!entry.shown) {
    return text;
  }
  return std::string_view(_bytes).substr(entry.key + entry.keyLength + entry.textLength,
                                         text.size() - ShownBreaks(text));
}

std::string_view TLocalizationLanguage::Key(const TEntry& entry) const {
  return std::string_view(_bytes).substr(entry.key, entry.keyLength);
}

std::string_view TLocalizationLanguage::Name(const TSpan& group) const {
  return std::string_view(_bytes).substr(group.at, group.length);
}

std::map<std::string, std::string> TLocalizationLanguage::Texts() const {
  std::map<std::string, std::string> texts;
  for (const TEntry& entry : _entries) {
    std::string key;
    if (entry.group != 0) {
      key.append(Name(_groups[entry.group - 1])).append("::");
    }
    key.append(Key(entry));
    // A plain key and a group's key may join to one lookup key: it answers as a look-up does.
    if (!texts.count(key)) {
      const TEntry* answer = Find(key);
      texts.emplace(std::move(key), Text(*answer));
    }
  }
  return texts;
}

std::size_t TLocalizationLanguage::ComparedBytesForTests() {
  return comparedBytes;
}

std::string TLocalizationLanguage::GetShown(const std::string& key,
                                            const std::string& group) const {
  const std::string lookup = LookupKey(key, group);
  const TEntry* entry = Find(LowerCase(lookup));
  // A missing key shows as itself, and only such short texts are still searched here.
  return entry ? std::string(Shown(*entry)) : WithLineBreaks(lookup);
}

std::string TLocalizationLanguage::Get(const std::string& key, const std::string& group) const {
  const std::string lookup = LookupKey(key, group);
  const TEntry* entry = Find(LowerCase(lookup));
  return entry ? std::string(Text(*entry)) : lookup;
}

int TLocalizationLanguage::Has(const std::string& key, const std::string& group) const {
  return Find(LowerCase(LookupKey(key, group))) ? 1 : 0;
}

int TLocalizationLanguage::HasSub(const std::string& key, const std::string& group) const {
  int count = 0;
  while (count < kMaxSubKeys && Has(key + std::to_string(count + 1), group)) {
    ++count;
  }
  return count;
}

std::string TLocalization::GetStringWithParams(const std::string& key, const std::string& group,
                                               const std::vector<std::string>& params) {
  std::string text = GetString(key, group);
  // "%1" goes first, so a "%10" placeholder turns into the first text followed by "0".
  for (std::size_t i = 0; i < params.size(); ++i) {
    text = ReplaceAll(text, "%" + std::to_string(i + 1), params[i]);
  }
  return text;
}

std::string TLocalization::GetString(const std::string& key, const std::string& group) {
  if (!currentLanguage && !fallbackLanguage) {
    return key;
  }
  const TLocalizationLanguage* language = SoleLanguage();
  if (!language) {
    language = currentLanguage->Has(key, group) ? currentLanguage.get() : fallbackLanguage.get();
  }
  return language->GetShown(key, group);
}

std::shared_ptr<TLocalizedString> TLocalization::GetLocalizedString(const std::string& key,
                                                                    const std::string& group) {
  auto result = std::make_shared<TLocalizedString>();
  for (const auto& [code, language] : languages) {
    result->Set(language->GetShown(key, group), code);
  }
  return result;
}

std::string TLocalization::GetRandomString2(const std::vector<std::string>& keys, int) {
  if (!currentLanguage && !fallbackLanguage) {
    return keys.empty() ? std::string() : keys.front();
  }
  const TLocalizationLanguage* language = SoleLanguage();
  if (!language) {
    const bool currentHasOne = std::any_of(keys.begin(), keys.end(), [](const std::string& key) {
      return currentLanguage->HasSub(key) > 0;
    });
    language = currentHasOne ? currentLanguage.get() : fallbackLanguage.get();
  }
  return _GetRandomString2(language, keys);
}

std::string TLocalization::GetRandomString(const std::string& key, int) {
  if (!currentLanguage && !fallbackLanguage) {
    return key;
  }
  const TLocalizationLanguage* language = SoleLanguage();
  if (!language) {
    language = currentLanguage->HasSub(key) > 0 ? currentLanguage.get() : fallbackLanguage.get();
  }
  return _GetRandomString(language, key);
}

std::shared_ptr<TLocalizedString> TLocalization::GetRandomLocalizedString(const std::string& key,
                                                                          const std::string&) {
  auto result = std::make_shared<TLocalizedString>();
  for (const auto& [code, language] : languages) {
    std::string text = _GetRandomString(language.get(), key);
    if (text != key) {
      result->Set(text, code);
    }
  }
  return result;
}

std::string TLocalization::_GetRandomString(const TLocalizationLanguage* language,
                                            const std::string& key) {
  if (!language) {
    return key;
  }
  int count = 0;
  for (;;) {
    const std::string variant = key + std::to_string(count + 1);
    if (language->Get(variant) == variant) {
      break;
    }
    ++count;
  }
  if (count == 0) {
    return language->GetShown(key);
  }
  return language->GetShown(key + std::to_string(Rand(1, count)));
}

std::string TLocalization::_GetRandomString2(const TLocalizationLanguage* language,
                                             const std::vector<std::string>& keys) {
  std::string firstKey = keys.empty() ? std::string() : keys.front();
  if (!language) {
    return firstKey;
  }
  std::vector<std::string> candidates;
  for (const auto& key : keys) {
    if (language->Has(key)) {
      candidates.push_back(key);
    }
    for (int i = 1; language->Has(key + std::to_string(i)); ++i) {
      candidates.push_back(key + std::to_string(i));
    }
  }
  if (candidates.empty()) {
    return firstKey;
  }
  const auto pick =
      candidates.size() == 1 ? 0 : Rand(0, static_cast<int32_t>(candidates.size()) - 1);
  return language->GetShown(candidates[static_cast<std::size_t>(pick)]);
}

std::shared_ptr<TLocalizationLanguage> TLocalization::GetLanguage(const std::string& languageCode) {
  const auto it = languages.find(languageCode);
  return it != languages.end() ? it->second : nullptr;
}

int TLocalization::AddLanguage(const std::shared_ptr<TLocalizationLanguage>& language) {
  if (!language) {
    return 0;
  }
  ++textsVersion;
  auto [it, added] = languages.insert_or_assign(language->languageCode, language);
  if (added) {
    ++languagesCount;
  }
  return 0;
}

int TLocalization::SetFallbackLanguage(const std::string& languageCode) {
  auto language = GetLanguage(languageCode);
  if (!language) {
    return 0;
  }
  fallbackLanguage = language;
  ++textsVersion;
  TLocalizedString::defaultLanguage = languageCode;
  return 1;
}

std::string TLocalization::GetFallbackLanguageCode() {
  return fallbackLanguage ? fallbackLanguage->languageCode : std::string();
}

int TLocalization::SetCurrentLanguage(const std::string& languageCode) {
  auto language = GetLanguage(languageCode);
  if (!language) {
    return 0;
  }
  currentLanguage = language;
  ++textsVersion;
  TLocalizedString::SetCurrentLanguage(languageCode);
  return 1;
}

std::string TLocalization::GetCurrentLanguageCode() {
  return currentLanguage ? currentLanguage->languageCode : std::string();
}

int TLocalization::LoadLanguageFile(const std::string& filePath, const std::string& languageCode) {
  AddLanguage(TLocalizationLanguage::Create(filePath, languageCode));
  return 0;
}

int TLocalization::LoadLanguageFiles(const std::string& filePattern,
                                     const std::string& selectedCode) {
  // Each file is within the text-file budget; all of them together within twice that, so
  // that a folder full of stray files cannot fill the memory either. The selected language and
  // the default one are read first: stray files that sort before them must not take the budget
  // and leave the game showing its text keys. Files of one code keep their order among them.
  std::vector<std::string> paths = GetLanguageFiles(filePattern);
  const auto rank = [&](const std::string& path) {
    const std::string code = GetLanguageCodeFromFilename(path);
    if (!selectedCode.empty() && code == selectedCode) {
      return 0;
    }
    return code == TLocalizedString::defaultLanguage ? 1 : 2;
  };
  std::stable_sort(paths.begin(), paths.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  std::size_t total = 0;
  for (const auto& path : paths) {
    // The budget holds on the bytes read, not on the size the system states (a file under /proc
    // states 0 bytes and gives far more): a file is read at most to what is left of it, and a
    // file refused as too large has cost what was read of it. Once the budget is spent, every
    // further file is skipped after its first bytes.
    const std::size_t left = kLanguageFilesByteLimit - total;
    std::string bytes;
    TFileResult read = TFileResult::Ok;
    if (left < kTextFileByteLimit) {
      read = ReadFileLimited(path, bytes, left);
      if (read == TFileResult::TooLarge) {
        total = kLanguageFilesByteLimit;
        TLogger::Log("TLocalization.LoadLanguageFiles",
                     "Skipped language file \"" + ShownPath(path) +
                         "\": the language files together exceed "
                         "the limit of " +
                         std::to_string(kLanguageFilesByteLimit) + " bytes.",
                     LOG_LOAD | LOG_ERR);
        continue;
      }
    }
    // A stray file next to the language files must not end the program at start-up.
    try {
      // Everything else is refused by the text-file reader, in its own words.
      if (left >= kTextFileByteLimit || read != TFileResult::Ok) {
        bytes = ReadFileOrThrow(path, &total);
      }
      total += bytes.size();
      AddLanguage(TLocalizationLanguage::CreateFromText(path, bytes, ""));
    } catch (const std::exception& e) {
      TLogger::Log("TLocalization.LoadLanguageFiles",
                   "Skipped language file \"" + ShownPath(path) + "\": " + e.what(),
                   LOG_LOAD | LOG_ERR);
    }
  }
  // Without the default language's file every text without a translation shows its key.
  std::vector<std::string> needed = {selectedCode};
  if (TLocalizedString::defaultLanguage != selectedCode) {
    needed.push_back(TLocalizedString::defaultLanguage);
  }
  for (const std::string& code : needed) {
    if (!code.empty() && !GetLanguage(code)) {
      TLogger::Log("TLocalization.LoadLanguageFiles",
                   "No language file of \"" + code + "\" was read (\"" + filePattern +
                       "\"); its texts show their keys.",
                   LOG_LOAD | LOG_ERR);
    }
  }
  return 0;
}

std::string TLocalization::GetLanguageCodeFromFilename(const std::string& filePath) {
  const auto underscore = filePath.rfind('_');
  if (underscore == std::string::npos) {
    return "";
  }
  const auto dot = filePath.find('.', underscore + 1);
  const auto end = dot == std::string::npos ? filePath.size() : dot;
  return filePath.substr(underscore + 1, end - underscore - 1);
}

std::vector<std::string> TLocalization::GetLanguageFiles(const std::string& filePattern) {
  std::vector<std::string> result;
  const auto star = filePattern.find('*');
  if (star == std::string::npos) {
    return result;
  }

  const std::string head = filePattern.substr(0, star);
  const auto slash = head.find_last_of("/\\");
  const std::string directory = slash == std::string::npos ? std::string() : head.substr(0, slash);
  const std::string prefix = slash == std::string::npos ? head : head.substr(slash + 1);
  const std::string suffix = filePattern.substr(star + 1);

  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path listed = directory.empty() ? "." : directory;
  std::filesystem::directory_iterator it(listed, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) {
      continue;
    }
    const std::string name = it->path().filename().string();
    if (name.size() < prefix.size() + suffix.size()) {
      continue;
    }
    if (name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    names.push_back(name);
  }
  // Sorted so that the load order never depends on the file system.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    result.push_back(directory.empty() ? name : (directory + "/").append(name));
  }
  return result;
}

int TLocalization::PrintCurrentTranslationState(const std::string& compareLanguageCode) {
  const auto german = GetLanguage("de");
  const auto other = GetLanguage(compareLanguageCode);
  if (!german || !other) {
    TLogger::Log("TLocalization.PrintCurrentTranslationState",
                 "The languages \"de\" and \"" + compareLanguageCode + "\" must both be loaded.",
                 LOG_ERR);
    return 0;
  }
  const std::string zeroWidthSpace = "\xE2\x80\x8B";
  auto printEntry = [](const std::string& code, const std::string& key, const std::string& text) {
    std::string line = code;
    line.append(" |").append(key).append(" = ").append(text);
    Print(line);
  };
  const auto germanTexts = german->Texts();
  const auto otherTexts = other->Texts();
  Print("=== LANGUAGE FILES =============");
  Print("AVAILABLE:");
  Print("----------");
  for (const auto& [key, text] : germanTexts) {
    const auto found = otherTexts.find(key);
    if (found == otherTexts.end()) {
      continue;
    }
    printEntry("de", key, text);
    printEntry(compareLanguageCode, key, found->second);
    Print(zeroWidthSpace);
  }
  Print("\t");
  Print("MISSING:");
  Print("--------");
  for (const auto& [key, text] : germanTexts) {
    if (otherTexts.count(key)) {
      continue;
    }
    printEntry("de", key, text);
    printEntry(compareLanguageCode, key, "");
    Print(zeroWidthSpace);
  }
  Print("================================");
  return 0;
}

int TLocalization::Dispose() {
  ++textsVersion;
  languages.clear();
  currentLanguage.reset();
  fallbackLanguage.reset();
  return 0;
}

void TLocalization::ResetForTests() {
  Dispose();
  languagesCount = 0;
  TLocalizedString::ResetLanguagesForTests();
}

std::string GetLocale(const std::string& key) {
  return TLocalization::GetString(key, "");
}

std::string GetRandomLocale(const std::string& key) {
  return TLocalization::GetRandomString(key, -1);
}

std::string GetRandomLocale2(const std::vector<std::string>& keys) {
  return TLocalization::GetRandomString2(keys, -1);
}

std::shared_ptr<TLocalizedString> GetLocalizedString(const std::string& key) {
  return TLocalization::GetLocalizedString(key, "");
}

std::shared_ptr<TLocalizedString> GetRandomLocalizedString(const std::string& key) {
  return TLocalization::GetRandomLocalizedString(key, "");
}

/*
 * Keeps named values in a sorted map and converts them when they are read. The adders end in Add,
 * which stores the key whole, while the getters start from Get, which follows "::" paths, and then
 * convert by the type found. FindPlain is the exact lookup beneath Get, Has and the difference.
 * Values are shared pointers: joined and difference records refer to the same value objects as
 * their sources, whereas Copy duplicates nested records.
 */
#include "quorm/base.util.data.h"

#include "platform/platform.numeric.h"
#include "platform/platform.unicode.h"

QUORM_REGISTER_CLASS(TDoubleData)
QUORM_REGISTER_CLASS(TData)

namespace {

// One template serves both the const and the mutable map and returns the matching iterator kind.
template <class Map>
auto FindIn(Map& map, const TDataKey& key) {
  return key.Object() ? map.find(key.Object()) : map.find(key.Text());
}

// Null for a null value as well as for any other type, so callers need one check.
const TData* AsData(const TObjectPtr& value) {
  return dynamic_cast<const TData*>(value.get());
}

// Only strings have a text here: two numbers (or records) never differ by text.
std::string_view DifferenceText(const TObjectPtr& value) {
  const std::string* text = UnboxString(value);
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace

std::string TDoubleData::ToString() const {
  // Seventeen significant digits are enough to read the same double back.
  return FormatDouble("%#.17lg", value);
}

TData& TData::Init(const std::map<std::string, TObjectPtr>* map) {
  if (!map) return *this;
  data.clear();
  // Source keys that differ only in case fall together here: "Size" sorts before "size", so the
  // first spelling stays with the second value.
  for (const auto& [key, value] : *map) Add(key, value);
  return *this;
}

// Recurses into nested records, so a record must not contain itself, directly or through others.
std::string TData::ToStringFormat(int depth) const {
  std::string indent;
  for (int i = 0; i < depth; ++i) indent += "|  ";
  std::string out = "TData\n";
  for (const auto& [key, value] : data) {
    out += indent;
    out += "|- ";
    out += key->GetOrig();
    out += " = ";
    if (const TData* nested = AsData(value)) {
      // The nested text brings its own "TData" line and closing line feed, so none is added here.
      out += nested->ToStringFormat(depth + 1);
    } else {
      out += value ? value->ToString() : std::string("null");
      out += '\n';
    }
  }
  out += indent;
  out += "'-------\n";
  return out;
}

TDataPtr TData::Copy() const {
  auto copy = std::make_shared<TData>();
  for (const auto& [key, value] : data) {
    const TData* nested = AsData(value);
    // Entries arrive already sorted, so hinting at the end spares a search for each one. The key
    // objects are shared with the source.
    copy->data.emplace_hint(copy->data.end(), key, nested ? nested->Copy() : value);
  }
  return copy;
}

bool TData::JoinData(const TData* source, TData* target) {
  if (!source || !target) return false;
  // insert_or_assign keeps a key already in the target, so its first spelling survives.
  for (const auto& [key, value] : source->data) target->data.insert_or_assign(key, value);
  return true;
}

bool TData::AppendDataSets(const std::vector<TDataPtr>& sets) {
  // Later sets win where keys coincide, even if their value is null.
  for (const TDataPtr& set : sets) {
    if (set) JoinData(set.get(), this);
  }
  return true;
}

TData& TData::Append(const TData* other) {
  JoinData(other, this);
  return *this;
}

TData& TData::AppendTo(TData* target) {
  JoinData(this, target);
  return *this;
}

// Two passes in this order: first whatever the new record adds, then what it changes. The
// second pass can replace an entry of the first (an old null value against a new record).
TDataPtr TData::GetDataDifference(const TData* oldData, const TData* newData) {
  auto result = std::make_shared<TData>();
  if (newData) {
    for (const auto& [key, value] : newData->data) {
      const TObjectPtr* old = oldData ? oldData->FindPlain(key) : nullptr;
      // An old entry holding null counts as absent.
      if (!old || !*old) result->data.insert_or_assign(key, value);
    }
  }
  if (!oldData || !newData) return result;
  for (const auto& [key, oldValue] : oldData->data) {
    const TObjectPtr* found = newData->FindPlain(key);
    // Keys that vanished or became null are not reported, so the result cannot express a removal.
    if (!found || !*found) continue;
    const TObjectPtr& newValue = *found;
    // The same object counts as unchanged, so an edit made inside a value shared by both records
    // goes unnoticed.
    if (newValue == oldValue) continue;
    if (const TData* nested = AsData(newValue)) {
      // If the old value was no record, it counts as empty and the whole new record is reported.
      // Two separate records with equal content still leave an empty record under the key.
      result->data.insert_or_assign(key, GetDataDifference(AsData(oldValue), nested));
    } else if (DifferenceText(oldValue) != DifferenceText(newValue)) {
      result->data.insert_or_assign(key, newValue);
    }
  }
  return result;
}

TDataPtr TData::GetDifferenceTo(const TData* other) const {
  // The argument is the old side and this record the new one.
  return GetDataDifference(other, this);
}

TData& TData::Add(const TDataKey& key, TObjectPtr value) {
  // Searching first means a key object is made only for a new entry; an existing entry keeps its
  // key and has just its value replaced.
  auto it = FindIn(data, key);
  if (it != data.end()) {
    it->second = std::move(value);
  } else {
    data.emplace(key.MakeKey(), std::move(value));
  }
  return *this;
}

TData& TData::AddString(const TDataKey& key, std::string text) {
  return Add(key, BoxString(std::move(text)));
}

TData& TData::AddNumber(const TDataKey& key, double number) {
  return Add(key, std::make_shared<TDoubleData>(number));
}

TData& TData::AddBoolString(const TDataKey& key, std::string_view text) {
  const std::string lower = LowerCase(text);
  return AddBool(key, lower == "1" || lower == "true" || lower == "yes");
}

TData& TData::AddBool(const TDataKey& key, int value) {
  return AddString(key, value != 0 ? "TRUE" : "FALSE");
}

TObjectPtr TData::Remove(const TDataKey& key) {
  // Fetched before the erase, which drops the record's own reference to the value.
  TObjectPtr result = Get(key);
  auto it = FindIn(data, key);
  if (it != data.end()) data.erase(it);
  return result;
}

bool TData::Has(const TDataKey& key) const {
  return FindPlain(key) != nullptr;
}

// The pointer leads into the map and holds only until that entry is erased.
const TObjectPtr* TData::FindPlain(const TDataKey& key) const {
  auto it = FindIn(data, key);
  return it == data.end() ? nullptr : &it->second;
}

// "a::b" descends into the record under "a" when there is one; otherwise (no "::", "::" at the
// very start, or "a" missing or not a record) the whole text is an ordinary key. ':' is ASCII,
// so the byte index of "::" is 0 exactly when its character index is.
TObjectPtr TData::Get(const TDataKey& key, const TObjectPtr& defaultValue) const {
  const std::string_view text = key.Text();
  const std::size_t separator = text.find("::");
  if (separator != std::string_view::npos && separator > 0) {
    const TObjectPtr* head = FindPlain(text.substr(0, separator));
    if (const TData* nested = head ? AsData(*head) : nullptr) {
      // Splits at the first "::" and lets the nested record handle the rest, so "a::b::c" goes
      // down step by step. Once "a" is a record its answer is final: a plain key "a::b" in this
      // record is no longer tried.
      return nested->Get(text.substr(separator + 2), defaultValue);
    }
  }
  const TObjectPtr* value = FindPlain(key);
  return value && *value ? *value : defaultValue;
}

std::string TData::GetString(const TDataKey& key, std::string_view defaultValue) const {
  const TObjectPtr value = Get(key);
  return value ? value->ToString() : std::string(defaultValue);
}

int TData::GetBool(const TDataKey& key, int defaultValue) const {
  const TObjectPtr value = Get(key);
  if (!value) return defaultValue;
  if (const std::string* text = UnboxString(value)) {
    if (EqualsIgnoreCase(*text, "true") || EqualsIgnoreCase(*text, "yes")) return 1;
    return ParseInt(*text) >= 1 ? 1 : 0;
  }
  if (const auto* number = dynamic_cast<const TDoubleData*>(value.get())) {
    // The fraction is dropped before the comparison: 0.9 gives 0 and 1.5 gives 1.
    return SaturateToInt(number->value) >= 1 ? 1 : 0;
  }
  // A value of another type gives 0, not the default, which covers just a missing or null value.
  return 0;
}

double TData::GetDouble(const TDataKey& key, double defaultValue) const {
  const TObjectPtr value = Get(key);
  if (!value) return defaultValue;
  if (const std::string* text = UnboxString(value)) return ParseDouble(*text);
  if (const auto* number = dynamic_cast<const TDoubleData*>(value.get())) return number->value;
  return 0.0;
}

int64_t TData::GetLong(const TDataKey& key, int64_t defaultValue) const {
  const TObjectPtr value = Get(key);
  if (!value) return defaultValue;
  // Text is parsed directly as an integer, not through a double, which is exact for whole numbers
  // only up to 2^53.
  if (const std::string* text = UnboxString(value)) return ParseLong(*text);
  if (const auto* number = dynamic_cast<const TDoubleData*>(value.get())) {
    return SaturateToLong(number->value);
  }
  return 0;
}

float TData::GetFloat(const TDataKey& key, float defaultValue) const {
  // The default survives unchanged, since widening a float to double is exact.
  return static_cast<float>(GetDouble(key, defaultValue));
}

int TData::GetInt(const TDataKey& key, int defaultValue) const {
  const TObjectPtr value = Get(key);
  if (!value) return defaultValue;
  if (const std::string* text = UnboxString(value)) return ParseInt(*text);
  if (const auto* number = dynamic_cast<const TDoubleData*>(value.get())) {
    return SaturateToInt(number->value);
  }
  return 0;
}

TDataPtr TData::GetData(const TDataKey& key, const TDataPtr& defaultValue) const {
  // The cast shares ownership with the stored record, so changes made through the result show up
  // in this one.
  return std::dynamic_pointer_cast<TData>(Get(key, defaultValue));
}

#pragma once
// TData: the system's record of named values (event payloads, resource configurations, XML
// content, settings). Keys compare without regard to case; values are shared objects: boxed
// strings, numbers (TDoubleData), booleans as the texts "TRUE"/"FALSE", nested TData records or
// any other object. Adders return the record so calls chain; getters take a default for a
// missing key and follow "a::b" paths into nested records.
//
//   auto data = std::make_shared<TData>();
//   data->AddString("name", "x").AddNumber("size", 12);
//   int size = data->GetInt("SIZE");

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.lowerstring.h"

class TData;
using TDataPtr = std::shared_ptr<TData>;

// A boxed 64-bit number, printed as "%#.17lg" (1.0 gives "1.0000000000000000").
class TDoubleData : public TObject {
  QUORM_CLASS(TDoubleData, TObject)
 public:
  TDoubleData() = default;
  explicit TDoubleData(double number) : value(number) {}

  std::string ToString() const override;

  double value = 0.0;
};

// Orders TLowerString keys by TLowerString::CompareLower; also finds keys by plain text, so a
// lookup with a string key allocates nothing.
struct TLowerStringLess {
  using is_transparent = void;
  bool operator()(const TLowerStringPtr& a, const TLowerStringPtr& b) const {
    return a->CompareLower(*b) < 0;
  }
  bool operator()(const TLowerStringPtr& a, std::string_view b) const {
    return a->CompareLower(b) < 0;
  }
  bool operator()(std::string_view a, const TLowerStringPtr& b) const {
    return b->CompareLower(a) > 0;
  }
};

// A key argument: a text (wrapped into a new TLowerString only when an entry is created) or a
// TLowerString used as it is. A null TLowerString counts as the empty key. It only borrows the
// text, so it lives as an argument and is never kept.
class TDataKey {
 public:
  TDataKey(const char* text) : _text(text ? text : "") {}  // NOLINT: implicit by design
  TDataKey(std::string_view text) : _text(text) {}         // NOLINT
  TDataKey(const std::string& text) : _text(text) {}       // NOLINT
  TDataKey(TLowerStringPtr key)                            // NOLINT
      : _text(key ? std::string_view(key->GetOrig()) : std::string_view()), _key(std::move(key)) {}

  std::string_view Text() const { return _text; }
  // The given TLowerString, or null when the key was given as text.
  const TLowerStringPtr& Object() const { return _key; }
  // The TLowerString to store: the given one, else a new one of the text.
  TLowerStringPtr MakeKey() const { return _key ? _key : TLowerString::Create(std::string(_text)); }

 private:
  std::string_view _text;
  TLowerStringPtr _key;
};

class TData : public TObject {
  QUORM_CLASS(TData, TObject)
 public:
  using TMap = std::map<TLowerStringPtr, TObjectPtr, TLowerStringLess>;

  // The entries in ascending case-insensitive key order; keys keep their first spelling.
  TMap data;

  // A null map changes nothing; else the entries become exactly those of the map.
  TData& Init(const std::map<std::string, TObjectPtr>* map);
  // Tree text: a "TData" line, one "|- key = value" line per entry (nested records indented by
  // "|  " per depth) and a closing "'-------" line; lines end with LF.
  std::string ToStringFormat(int depth = 0) const;
  std::string ToString() const override { return ToStringFormat(0); }

  // A new record with the same keys; nested records are copied, other values shared.
  TDataPtr Copy() const;
  // Stores every entry of source into target (same key objects, shared values); false when
  // either is null.
  static bool JoinData(const TData* source, TData* target);
  // JoinData of every non-null set into this record, in order.
  bool AppendDataSets(const std::vector<TDataPtr>& sets);
  TData& Append(const TData* other);
  TData& AppendTo(TData* target);
  // What `newData` adds or changes against `oldData` (null counts as empty); values shared.
  static TDataPtr GetDataDifference(const TData* oldData, const TData* newData);
  TDataPtr GetDifferenceTo(const TData* other) const;

  // Setters never split "::": a key "a::b" is stored as it is.
  TData& Add(const TDataKey& key, TObjectPtr value);
  TData& AddString(const TDataKey& key, std::string text);
  TData& AddNumber(const TDataKey& key, double number);
  // "TRUE" when the text, lower-cased, is "1", "true" or "yes"; else "FALSE".
  TData& AddBoolString(const TDataKey& key, std::string_view text);
  TData& AddBool(const TDataKey& key, int value);
  // What Get gives for the key, then removes the entry stored under exactly that key.
  TObjectPtr Remove(const TDataKey& key);
  // An entry exists under exactly this key (also one holding null).
  bool Has(const TDataKey& key) const;

  // The value, following "a::b" into a nested record under "a"; the default for none or null.
  TObjectPtr Get(const TDataKey& key, const TObjectPtr& defaultValue = nullptr) const;
  std::string GetString(const TDataKey& key, std::string_view defaultValue = "") const;
  // Texts "true"/"yes" (any case) or with an integer value of 1 or more, numbers of 1 or more.
  int GetBool(const TDataKey& key, int defaultValue = 0) const;
  double GetDouble(const TDataKey& key, double defaultValue = 0.0) const;
  int64_t GetLong(const TDataKey& key, int64_t defaultValue = 0) const;
  float GetFloat(const TDataKey& key, float defaultValue = 0.0f) const;
  int GetInt(const TDataKey& key, int defaultValue = 0) const;
  // Get with the default, then that result if it is a TData, else null.
  TDataPtr GetData(const TDataKey& key, const TDataPtr& defaultValue = nullptr) const;

 private:
  // The value stored under exactly this key (no path), null when none.
  const TObjectPtr* FindPlain(const TDataKey& key) const;
};

#pragma once
// TLowerString: a text that compares without regard to letter case, cheaply and many times over.
//
// It keeps the text as given (`orig`) and a private code-point copy that is folded lazily, only
// as far as comparisons reach; after that first copy no comparison allocates. It is the key type
// of TData and names GUI states. The text must not change while the object is a key of a map
// (DeSerializeTLowerStringFromString replaces it).

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.object.h"
#include "quorm/external/string_comp.h"

class TLowerString;
using TLowerStringPtr = std::shared_ptr<TLowerString>;

class TLowerString : public TObject {
  QUORM_CLASS(TLowerString, TObject)
 public:
  TLowerString() = default;
  explicit TLowerString(std::string text);

  static TLowerStringPtr Create(std::string text);

  const std::string& GetOrig() const { return orig; }

  // Same length and equal once both are folded.
  bool EqualsLower(std::string_view text) const;
  // Whether any field of `text` split at `textSeparator` equals (folded) a field of this text
  // split at `fieldSeparator`. This text is split on the first call only; later calls reuse that
  // split whatever separator they pass. An empty separator leaves its text one whole field.
  bool HasSplitFieldInSplitText(std::string_view fieldSeparator, std::string_view text,
                                std::string_view textSeparator) const;
  // Index (in characters) of the first folded occurrence at or after start, or -1.
  int Find(std::string_view needle, int start = 0) const;
  bool StartsWithLower(std::string_view prefix) const;
  std::string SerializeTLowerStringToString() const { return orig; }
  void DeSerializeTLowerStringFromString(std::string text);

  std::string ToString() const override { return orig; }
  // Against a TLowerString or a boxed string: the first differing folded character decides
  // (this minus other), else this length minus the other's. Null or any other object: 0.
  int Compare(const TObject* other) const override;
  // The same order without the type test, for map comparators.
  int CompareLower(const TLowerString& other) const;
  int CompareLower(std::string_view text) const;

 private:
  std::string orig;
  // Comparisons are logically const; only the folded copy advances.
  mutable StringComp::TState data;
};

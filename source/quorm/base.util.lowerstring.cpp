/*
 * Wraps the StringComp functions around one text kept twice, as given in orig and as comparison
 * state in data. Init builds data from orig, so it has to run again whenever orig is replaced; the
 * comparisons then work on data.
 */
#include "quorm/base.util.lowerstring.h"

QUORM_REGISTER_CLASS(TLowerString)

TLowerString::TLowerString(std::string text) : orig(std::move(text)) {
  // Reads orig, since text has already been moved from here.
  StringComp::Init(data, orig);
}

TLowerStringPtr TLowerString::Create(std::string text) {
  return std::make_shared<TLowerString>(std::move(text));
}

bool TLowerString::EqualsLower(std::string_view text) const {
  return StringComp::EqualsLower(data, text);
}

bool TLowerString::HasSplitFieldInSplitText(std::string_view fieldSeparator, std::string_view text,
                                            std::string_view textSeparator) const {
  return StringComp::HasSplitFieldInSplitText(data, orig, fieldSeparator, text, textSeparator);
}

int TLowerString::Find(std::string_view needle, int start) const {
  return StringComp::Find(data, needle, start);
}

bool TLowerString::StartsWithLower(std::string_view prefix) const {
  return StringComp::StartsWithLower(data, prefix);
}

void TLowerString::DeSerializeTLowerStringFromString(std::string text) {
  orig = std::move(text);
  StringComp::Init(data, orig);
}

// An unrelated type also gives 0, so that result alone does not prove that two objects hold equal
// texts.
int TLowerString::Compare(const TObject* other) const {
  if (other == this) return 0;
  if (const auto* lower = dynamic_cast<const TLowerString*>(other)) return CompareLower(*lower);
  if (const std::string* text = UnboxString(other)) return CompareLower(*text);
  return 0;
}

int TLowerString::CompareLower(const TLowerString& other) const {
  return StringComp::Compare(data, other.data);
}

int TLowerString::CompareLower(std::string_view text) const {
  return StringComp::Compare(data, text);
}

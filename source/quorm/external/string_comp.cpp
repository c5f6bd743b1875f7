#include "quorm/external/string_comp.h"

#include "platform/platform.unicode.h"

namespace StringComp {

namespace {

// Walks a UTF-8 text one code point at a time without copying it.
struct TCursor {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  char32_t Next() { return DecodeUtf8(text, pos); }
};

// True when the (non-empty) separator starts at the cursor; the cursor then stands after it.
bool SkipSeparator(TCursor& cursor, std::string_view separator) {
  TCursor sep{separator};
  while (!sep.AtEnd()) {
    if (cursor.AtEnd() || cursor.Next() != sep.Next()) return false;
  }
  return true;
}

// The field text (of `length` code points) equals, folded, one of the own fields.
bool MatchesOwnField(TState& state, std::string_view field, std::size_t length) {
  for (const TField& own : state.fields) {
    if (own.length != length) continue;
    TCursor cursor{field};
    std::size_t k = 0;
    while (k < length && FoldedUnit(state, own.start + k) == FoldCase(cursor.Next())) ++k;
    if (k == length) return true;
  }
  return false;
}

// Splits the own text once. A separator only counts when at least one unit follows it, so one
// ending the text is content of the last field; a trailing empty field is not kept.
void SplitOwn(TState& state, std::string_view own, std::string_view fieldSeparator) {
  const std::u32string text = Utf8ToCodePoints(own);
  const std::u32string sep = Utf8ToCodePoints(fieldSeparator);
  const std::size_t n = text.size();
  const std::size_t m = sep.size();
  std::size_t start = 0;
  if (m > 0) {
    for (std::size_t p = 0; p < n;) {
      if (p + m < n && text.compare(p, m, sep) == 0) {
        state.fields.push_back({start, p - start});
        p += m;
        start = p;
      } else {
        ++p;
      }
    }
  }
  if (start < n) state.fields.push_back({start, n - start});
  state.split = true;
}

}  // namespace

void Init(TState& state, std::string_view text) {
  state.units = Utf8ToCodePoints(text);
  state.folded = 0;
  state.split = false;
  state.fields.clear();
}

char32_t FoldedUnit(TState& state, std::size_t i) {
  while (state.folded <= i) {
    state.units[state.folded] = FoldCase(state.units[state.folded]);
    ++state.folded;
  }
  return state.units[i];
}

bool EqualsLower(TState& state, std::string_view other) {
  TCursor cursor{other};
  const std::size_t n = state.units.size();
  std::size_t i = 0;
  for (; i < n && !cursor.AtEnd(); ++i) {
    if (FoldedUnit(state, i) != FoldCase(cursor.Next())) return false;
  }
  return i == n && cursor.AtEnd();
}

bool StartsWithLower(TState& state, std::string_view prefix) {
  if (CodePointCount(prefix) > state.units.size()) return false;
  TCursor cursor{prefix};
  for (std::size_t i = 0; !cursor.AtEnd(); ++i) {
    if (FoldedUnit(state, i) != FoldCase(cursor.Next())) return false;
  }
  return true;
}

int Compare(TState& state, std::string_view other) {
  TCursor cursor{other};
  const std::size_t n = state.units.size();
  std::size_t i = 0;
  for (; i < n && !cursor.AtEnd(); ++i) {
    const char32_t a = FoldedUnit(state, i);
    const char32_t b = FoldCase(cursor.Next());
    if (a != b) return static_cast<int>(a) - static_cast<int>(b);
  }
  std::size_t otherLength = i;
  while (!cursor.AtEnd()) {
    cursor.Next();
    ++otherLength;
  }
  return static_cast<int>(n) - static_cast<int>(otherLength);
}

int Compare(TState& state, TState& other) {
  if (&state == &other) return 0;
  const std::size_t n = state.units.size();
  const std::size_t m = other.units.size();
  for (std::size_t i = 0; i < n && i < m; ++i) {
    const char32_t a = FoldedUnit(state, i);
    const char32_t b = FoldedUnit(other, i);
    if (a != b) return static_cast<int>(a) - static_cast<int>(b);
  }
  return static_cast<int>(n) - static_cast<int>(m);
}

int Find(TState& state, std::string_view needle, int start) {
  const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
  const std::size_t length = CodePointCount(needle);
  const std::size_t n = state.units.size();
  if (from + length > n) return -1;
  for (std::size_t i = from; i + length <= n; ++i) {
    TCursor cursor{needle};
    std::size_t k = 0;
    while (k < length && FoldedUnit(state, i + k) == FoldCase(cursor.Next())) ++k;
    if (k == length) return static_cast<int>(i);
  }
  return -1;
}

// The other text is walked once; each field is compared as soon as its separator is seen. An
// empty separator would match everywhere without moving on, so it leaves the text one field.
bool HasSplitFieldInSplitText(TState& state, std::string_view own, std::string_view fieldSeparator,
                              std::string_view text, std::string_view textSeparator) {
  if (!state.split) SplitOwn(state, own, fieldSeparator);

  TCursor cursor{text};
  std::size_t fieldStart = 0;
  std::size_t fieldLength = 0;
  if (textSeparator.empty()) {
    fieldLength = CodePointCount(text);
  } else {
    while (!cursor.AtEnd()) {
      TCursor after = cursor;
      if (SkipSeparator(after, textSeparator) && !after.AtEnd()) {
        const std::string_view field = text.substr(fieldStart, cursor.pos - fieldStart);
        if (MatchesOwnField(state, field, fieldLength)) return true;
        cursor = after;
        fieldStart = cursor.pos;
        fieldLength = 0;
      } else {
        cursor.Next();
        ++fieldLength;
      }
    }
  }
  if (fieldLength == 0) return false;
  return MatchesOwnField(state, text.substr(fieldStart), fieldLength);
}

}  // namespace StringComp

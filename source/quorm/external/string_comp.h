#pragma once
// Low-level case-insensitive comparison for TLowerString.
//
// A TState holds a text's code points and folds them in place from the front, only as far as a
// comparison reaches, so each unit is folded at most once. The other operand of every routine is
// UTF-8 text that is decoded and folded on the fly: no routine allocates, except the one-time
// field split of HasSplitFieldInSplitText. Folding is FoldCase, the system's one case mapping.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace StringComp {

struct TField {
  std::size_t start;
  std::size_t length;
};

struct TState {
  std::u32string units;  // the text's code points; [0, folded) are already folded
  std::size_t folded = 0;
  bool split = false;  // fields below are valid (computed by the first field match)
  std::vector<TField> fields;
};

// A fresh state for the text: nothing folded, no field split.
void Init(TState& state, std::string_view text);
// Unit i folded, folding every unit before it that is not yet folded. i must be in range.
char32_t FoldedUnit(TState& state, std::size_t i);

// Same length and every unit equal once folded.
bool EqualsLower(TState& state, std::string_view other);
// The folded text begins with the folded prefix; the empty prefix always does.
bool StartsWithLower(TState& state, std::string_view prefix);
// First differing folded unit decides (this minus other); else this length minus other length.
int Compare(TState& state, std::string_view other);
int Compare(TState& state, TState& other);
// Index of the first folded match of the needle at or after start (negative counts as 0), or -1.
int Find(TState& state, std::string_view needle, int start);
// Whether any field of `text` split at `textSeparator` equals (folded) a field of the state's
// own text `own` split at `fieldSeparator`. The own split is made on the first call and reused
// by every later one, whatever separator they pass. An empty separator leaves a text whole.
bool HasSplitFieldInSplitText(TState& state, std::string_view own, std::string_view fieldSeparator,
                              std::string_view text, std::string_view textSeparator);

}  // namespace StringComp

/*
 * Checks a text class that keeps its spelling as given but compares, searches and matches without
 * regard to case. The first tests pin how single characters fold, and the later ones build on that
 * for ordering, prefixes, searching and matching the fields of two split texts. The split of the
 * own text is stored in the object, so the order of calls on one instance matters there.
 */
#include "quorm/base.util.lowerstring.h"

#include <gtest/gtest.h>

#include "quorm/base.util.data.h"

TEST(LowerString, FoldsWithTheUnicode51SimpleMapping) {
  struct Case {
    const char* text;
    const char* other;
    bool equal;
  } cases[] = {
      {"ÄRGER", "ärger", true},    {"\u0130", "i", true},  // capital I with dot above
      {"\u212A", "k", true},                               // Kelvin sign
      {"\u0524", "\u0525", false},                         // lower-cased only after Unicode 5.1
      {"\u03C2", "\u03A3", false},  // final sigma vs capital sigma (folds to U+03C3)
      {"\u03C3", "\u03A3", true},  {"abc", "ab", false},  {"", "", true},
  };
  for (const auto& c : cases) {
    // One text is held by the object and the other is passed in. Trying both directions shows that
    // the answer does not depend on which side a character stands.
    EXPECT_EQ(TLowerString::Create(c.text)->EqualsLower(c.other), c.equal) << c.text;
    EXPECT_EQ(TLowerString::Create(c.other)->EqualsLower(c.text), c.equal) << c.other;
  }
}

TEST(LowerString, CompareOrdersFoldedCharactersThenLength) {
  auto abc = TLowerString::Create("abc");
  EXPECT_EQ(abc->Compare(abc.get()), 0);
  EXPECT_LT(abc->Compare(TLowerString::Create("ABD").get()), 0);
  // When one text is the beginning of the other, the result is the difference in length: 3 - 2 is
  // 1, and against "ABCDE" 3 - 5 is -2.
  EXPECT_EQ(abc->Compare(TLowerString::Create("AB").get()), 1);
  EXPECT_EQ(abc->Compare(TLowerString::Create("").get()), 3);
  EXPECT_EQ(abc->Compare(TLowerString::Create("ABC").get()), 0);
  EXPECT_EQ(abc->Compare(BoxString("AbD").get()), 'c' - 'd');
  EXPECT_EQ(abc->Compare(BoxString("ABCDE").get()), -2);
  // Null and an object that holds no text both give 0, the same value as equality, so a 0 from
  // Compare alone does not prove that two texts match.
  EXPECT_EQ(abc->Compare(nullptr), 0);
  EXPECT_EQ(abc->Compare(std::make_shared<TDoubleData>(1.0).get()), 0);
  // Ordering by folded code points, not bytes: 'Ä' (folds to U+00E4) sorts after 'z'.
  EXPECT_GT(TLowerString::Create("Ärger")->CompareLower("zoo"), 0);
  // A default-constructed instance is the empty text.
  TLowerString empty;
  EXPECT_EQ(empty.CompareLower("ab"), -2);
  EXPECT_TRUE(empty.EqualsLower(""));
}

TEST(LowerString, StartsWithAndFind) {
  auto text = TLowerString::Create("GameMenu");
  EXPECT_TRUE(text->StartsWithLower(""));
  EXPECT_TRUE(text->StartsWithLower("gAME"));
  EXPECT_FALSE(text->StartsWithLower("gamex"));
  EXPECT_FALSE(text->StartsWithLower("GameMenu!"));

  // A start beyond the end finds nothing, and a negative one counts as 0. An empty needle is found
  // at the start position itself, even right behind the last character (3 in "abc").
  struct Case {
    const char* text;
    const char* needle;
    int start;
    int found;
  } cases[] = {
      {"a::b", "::", 0, 1},  {"::b", "::", 0, 0}, {"a:b", "::", 0, -1},   {"abc", "x", 5, -1},
      {"abc", "", 1, 1},     {"abc", "", 3, 3},   {"abcabc", "BC", 2, 4}, {"abc", "c", -4, 2},
      {"äb::c", "::", 0, 2},  // counted in characters, not bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TLowerString::Create(c.text)->Find(c.needle, c.start), c.found)
        << c.text << " / " << c.needle << " from " << c.start;
  }
}

TEST(LowerString, SplitFieldMatching) {
  struct Case {
    const char* own;
    const char* other;
    bool found;
  } cases[] = {
      {"game|menu", "MENU", true},
      {"game", "x|GAME", true},
      {"a|", "a", false},  // a separator ending the text is content: the own field is "a|"
      {"a|", "a|", true},
      {"a||b", "x||y", true},  // the empty middle fields match
      {"a", "b|", false},
      {"a", "a|", false},
      {"a|b", "x|", false},
      {"", "", false},
      {"menu|game", "options|menu|x", true},
  };
  for (const auto& c : cases) {
    // The first separator splits the own text, the last one the other text. One field equal on
    // both sides is enough, but an empty text has no field at all, so two empty texts do not
    // match.
    EXPECT_EQ(TLowerString::Create(c.own)->HasSplitFieldInSplitText("|", c.other, "|"), c.found)
        << c.own << " / " << c.other;
  }
}

TEST(LowerString, FieldSplitIsMadeOnceAndKept) {
  auto state = TLowerString::Create("a,b|c");
  EXPECT_TRUE(state->HasSplitFieldInSplitText("|", "A,B", "|"));  // "a,b" is one own field
  EXPECT_TRUE(state->HasSplitFieldInSplitText(",", "c", ","));    // still split at "|"
  // The fields are still "a,b" and "c", so "a" equals neither of them although "," is passed here.
  EXPECT_FALSE(state->HasSplitFieldInSplitText(",", "a", ","));

  // Replacing the text drops the old split.
  state->DeSerializeTLowerStringFromString("a,b|c");
  // The new split at "," gives "a" and "b|c", so "A" is now found.
  EXPECT_TRUE(state->HasSplitFieldInSplitText(",", "A", "|"));
  EXPECT_EQ(state->SerializeTLowerStringToString(), "a,b|c");
}

TEST(LowerString, EmptySeparatorLeavesTheTextWhole) {
  EXPECT_TRUE(TLowerString::Create("a|b")->HasSplitFieldInSplitText("", "A|B", ""));
  EXPECT_FALSE(TLowerString::Create("a|b")->HasSplitFieldInSplitText("", "a", "|"));
  EXPECT_TRUE(TLowerString::Create("a|b")->HasSplitFieldInSplitText("|", "x,B", ","));
  // The own field is "a", and the empty other text offers nothing to match it with.
  EXPECT_FALSE(TLowerString::Create("a")->HasSplitFieldInSplitText("|", "", ""));
}

TEST(LowerString, KeepsItsTextAsGiven) {
  auto text = TLowerString::Create("ÄRGER");
  EXPECT_TRUE(text->EqualsLower("ärger"));
  EXPECT_EQ(text->ToString(), "ÄRGER");
  EXPECT_EQ(text->GetClassName(), "TLowerString");
  EXPECT_NE(TClassRegistry::FindClass("TLowerString"), nullptr);
}

/*
 * Checks TData, a map from case-insensitive keys to shared objects, through its typed getters,
 * nested paths and whole-record operations. Values are stored boxed and converted when read, so
 * one entry can be asked for as text, number or boolean. Reads follow "::" into nested records,
 * while writes and Has use the exact key. Difference, copy, join and append differ mainly in
 * whether nested records are compared, cloned or shared, and the pointer comparisons below pin
 * that down.
 */
#include "quorm/base.util.data.h"

#include <gtest/gtest.h>

namespace {

// Shared, because a record can itself be stored as a value in another record.
TDataPtr Record() {
  return std::make_shared<TData>();
}

}  // namespace

TEST(Data, KeysIgnoreCaseAndKeepTheirFirstSpelling) {
  auto data = Record();
  data->AddString("Name", "x");
  EXPECT_EQ(data->GetString("NAME"), "x");
  EXPECT_TRUE(data->Has("name"));
  EXPECT_FALSE(data->Has("nam"));

  // Writing under another spelling replaces the value but leaves the existing key object, so the
  // spelling "Name" survives.
  data->AddString("NAME", "y");
  ASSERT_EQ(data->data.size(), 1u);
  EXPECT_EQ(data->data.begin()->first->GetOrig(), "Name");
  EXPECT_EQ(data->GetString("name"), "y");

  // A TLowerString key is stored as it is.
  auto key = TLowerString::Create("Ärger");
  data->AddNumber(key, 1);
  EXPECT_EQ(data->data.find(key)->first, key);
  // Case folding reaches beyond ASCII: "Ä" and "ä" are the same key.
  EXPECT_EQ(data->GetInt("äRGER"), 1);
  // A null key is the empty key.
  data->AddString(TLowerStringPtr(), "empty");
  EXPECT_EQ(data->GetString(""), "empty");
}

TEST(Data, NumbersAndTheirTexts) {
  auto data = Record();
  data->AddNumber("n", 2.7).AddNumber("half", 0.5).AddNumber("one", 1.0).AddNumber("neg", -2.7);
  EXPECT_EQ(data->GetInt("n"), 2);
  // Conversion cuts towards zero: -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(data->GetLong("neg"), -2);
  // Texts carry 17 significant digits, enough to restore any double exactly. The tail of 2.7 shows
  // its nearest binary value, and trailing zeros are kept.
  EXPECT_EQ(data->GetString("n"), "2.7000000000000002");
  EXPECT_EQ(data->GetString("half"), "0.50000000000000000");
  EXPECT_EQ(data->GetString("one"), "1.0000000000000000");
  EXPECT_EQ(data->GetBool("n"), 1);
  // 0.5 is false although it is not zero; 2.7 is true.
  EXPECT_EQ(data->GetBool("half"), 0);
  EXPECT_DOUBLE_EQ(data->GetDouble("n"), 2.7);
  EXPECT_EQ(data->GetFloat("n"), 2.7f);
  EXPECT_EQ(data->GetInt("missing", 9), 9);
  EXPECT_EQ(data->GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(data->GetFloat("missing", 1.5f), 1.5f);
}

TEST(Data, TextConversions) {
  // A text is true if it is "yes" or "true" in any case, or if its whole-number part is positive,
  // so "-1" and "0.5" are false. Integers are read from the leading part ("12px" gives 12), with
  // "$" for hex ($ff = 255) and "%" for binary (%101 = 5). The double reader does not know these
  // prefixes and gives 0.
  struct Case {
    const char* text;
    int asBool;
    int asInt;
    double asDouble;
  } cases[] = {
      {"Yes", 1, 0, 0.0},  {"TRUE", 1, 0, 0.0},   {"2", 1, 2, 2.0},    {"0", 0, 0, 0.0},
      {"-1", 0, -1, -1.0}, {"no", 0, 0, 0.0},     {"", 0, 0, 0.0},     {"12px", 1, 12, 12.0},
      {"1.9", 1, 1, 1.9},  {" $ff", 1, 255, 0.0}, {"%101", 1, 5, 0.0}, {"0.5", 0, 0, 0.5},
  };
  for (const auto& c : cases) {
    auto data = Record();
    data->AddString("v", c.text);
    // The default 7 is expected in no row: it stands in for a missing key, while unreadable text
    // gives 0.
    EXPECT_EQ(data->GetBool("v", 7), c.asBool) << c.text;
    EXPECT_EQ(data->GetInt("v", 7), c.asInt) << c.text;
    EXPECT_EQ(data->GetLong("v", 7), c.asInt) << c.text;
    EXPECT_DOUBLE_EQ(data->GetDouble("v", 7), c.asDouble) << c.text;
  }
  auto data = Record();
  EXPECT_EQ(data->GetBool("missing", 5), 5);
  // Values of another kind convert to 0.
  data->Add("rec", Record());
  EXPECT_EQ(data->GetBool("rec", 5), 0);
  EXPECT_EQ(data->GetInt("rec", 5), 0);
  EXPECT_EQ(data->GetDouble("rec", 5), 0.0);
}

TEST(Data, BooleansAreTexts) {
  auto data = Record();
  // The text is normalised when stored: "y" is not among the accepted words and becomes "FALSE",
  // while "1" becomes "TRUE".
  data->AddBoolString("a", "YES").AddBoolString("b", "y").AddBoolString("c", "1");
  data->AddBool("d", 5).AddBool("e", 0);
  EXPECT_EQ(data->GetString("a"), "TRUE");
  EXPECT_EQ(data->GetString("b"), "FALSE");
  EXPECT_EQ(data->GetString("c"), "TRUE");
  EXPECT_EQ(data->GetString("d"), "TRUE");
  EXPECT_EQ(data->GetString("e"), "FALSE");
  EXPECT_EQ(data->GetBool("a"), 1);
  EXPECT_EQ(data->GetBool("e"), 0);
}

TEST(Data, NullValuesAndDefaults) {
  auto data = Record();
  data->Add("null", nullptr);
  // Has tells that the key exists, not that there is a value: a stored null still makes the
  // getters below return their default.
  EXPECT_TRUE(data->Has("null"));
  auto fallback = BoxString("fallback");
  EXPECT_EQ(data->Get("null", fallback), fallback);
  EXPECT_EQ(data->GetString("null", "d"), "d");

  // GetData of a text gives null, not the default; of a missing key the default.
  auto defaultRecord = Record();
  data->AddString("text", "x");
  EXPECT_EQ(data->GetData("text", defaultRecord), nullptr);
  EXPECT_EQ(data->GetData("missing", defaultRecord), defaultRecord);
}

TEST(Data, PathsIntoNestedRecords) {
  auto inner = Record();
  inner->AddString("b", "1");
  auto data = Record();
  data->Add("a", inner).AddString("::b", "plain").AddString("x::y", "plain xy");
  data->AddString("t", "text").AddString("t::b", "plain tb");

  // "a" holds a record, so the rest of the path, "b", is looked up in it.
  EXPECT_EQ(data->GetInt("a::b", 0), 1);
  EXPECT_EQ(data->GetInt("A::B", 0), 1);
  EXPECT_EQ(data->GetInt("a::c", 7), 7);
  EXPECT_EQ(data->GetString("::b"), "plain");
  EXPECT_EQ(data->GetString("x::y"), "plain xy");  // no record under "x"
  EXPECT_EQ(data->GetString("t::b"), "plain tb");  // "t" holds no record

  // Deeper paths, and a plain "a::b" key is shadowed while "a" holds a record.
  auto deepest = Record();
  deepest->AddNumber("d", 3);
  inner->Add("c", deepest);
  // Each step splits at the first separator: "a", then "c" within it, then "d".
  EXPECT_EQ(data->GetInt("a::c::d"), 3);
  // Stored under the literal key "a::b" in the outer record; the nested "b" is not touched.
  data->AddString("a::b", "shadowed");
  EXPECT_TRUE(data->Has("a::b"));
  EXPECT_EQ(data->GetString("a::b"), "1");

  // Remove returns what Get finds but removes only the exact key.
  EXPECT_EQ(UnboxString(data->Remove("a::b"))->c_str(), std::string("1"));
  // False even though a read of "a::b" would still reach the nested value.
  EXPECT_FALSE(data->Has("a::b"));
  EXPECT_EQ(inner->GetString("b"), "1");
  EXPECT_EQ(data->Remove("missing"), nullptr);
}

TEST(Data, Difference) {
  auto oldData = Record();
  auto newData = Record();
  oldData->AddNumber("n", 1).AddString("s", "x").AddString("same", "v").AddString("gone", "g");
  newData->AddNumber("n", 2).AddString("S", "y").AddString("same", "v").AddString("new", "z");
  auto nestedOld = Record();
  nestedOld->AddString("k", "1").AddString("j", "1");
  auto nestedNew = Record();
  nestedNew->AddString("k", "2").AddString("j", "1");
  oldData->Add("rec", nestedOld);
  newData->Add("rec", nestedNew);

  auto diff = TData::GetDataDifference(oldData.get(), newData.get());
  EXPECT_FALSE(diff->Has("n"));  // numbers never differ by text
  EXPECT_FALSE(diff->Has("same"));
  // Deleted keys are not reported, so joining a difference onto the old record cannot remove
  // anything.
  EXPECT_FALSE(diff->Has("gone"));
  EXPECT_EQ(diff->GetString("s"), "y");
  EXPECT_EQ(diff->GetString("new"), "z");
  auto nestedDiff = diff->GetData("rec");
  ASSERT_NE(nestedDiff, nullptr);
  // Only the changed "k" is carried; the equal "j" is dropped at this level too.
  EXPECT_EQ(nestedDiff->data.size(), 1u);
  EXPECT_EQ(nestedDiff->GetString("k"), "2");
  // The receiver is the new side and the argument the old one.
  EXPECT_EQ(newData->GetDifferenceTo(oldData.get())->GetString("s"), "y");

  // A nested record gives its (possibly empty) difference even when unchanged.
  auto sameNested = Record();
  sameNested->AddString("k", "2").AddString("j", "1");
  auto newer = Record();
  newer->Add("rec", sameNested);
  auto nestedOnly = TData::GetDataDifference(newData.get(), newer.get());
  ASSERT_NE(nestedOnly->GetData("rec"), nullptr);
  // An entry for a nested record is therefore no proof of a change; its content has to be checked
  // as well.
  EXPECT_TRUE(nestedOnly->GetData("rec")->data.empty());

  // A null side counts as empty.
  EXPECT_EQ(TData::GetDataDifference(nullptr, newData.get())->data.size(), newData->data.size());
  EXPECT_TRUE(TData::GetDataDifference(oldData.get(), nullptr)->data.empty());
}

TEST(Data, CopyJoinAndAppend) {
  auto inner = Record();
  inner->AddString("c", "1");
  auto shared = BoxString("shared");
  auto source = Record();
  source->Add("inner", inner).Add("s", shared);

  // Nested records are cloned, while other values stay shared: changing innerCopy leaves inner
  // alone, but "s" is the same object in both.
  auto copy = source->Copy();
  auto innerCopy = copy->GetData("inner");
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_NE(innerCopy, inner);
  innerCopy->AddString("c", "changed");
  EXPECT_EQ(inner->GetString("c"), "1");
  EXPECT_EQ(copy->Get("s"), shared);

  auto target = Record();
  target->AddString("S", "old").AddString("keep", "k");
  EXPECT_FALSE(TData::JoinData(nullptr, target.get()));
  EXPECT_FALSE(TData::JoinData(source.get(), nullptr));
  EXPECT_TRUE(TData::JoinData(source.get(), target.get()));
  EXPECT_EQ(target->Get("s"), shared);
  EXPECT_EQ(target->GetString("keep"), "k");
  EXPECT_EQ(target->data.find("s")->first->GetOrig(), "S");  // the target's spelling stays

  auto appended = Record();
  appended->Append(source.get()).Append(nullptr);
  // Unlike Copy, Append stores the same nested record, so a change made through either side shows
  // in both.
  EXPECT_EQ(appended->Get("inner"), inner);
  auto other = Record();
  source->AppendTo(other.get());
  EXPECT_EQ(other->Get("s"), shared);

  auto later = Record();
  later->AddString("s", "later");
  auto sets = Record();
  // Later sets overwrite earlier ones, and a null entry is skipped without making the result
  // false.
  EXPECT_TRUE(sets->AppendDataSets({source, nullptr, later}));
  EXPECT_EQ(sets->GetString("s"), "later");
  EXPECT_EQ(sets->Get("inner"), inner);
}

TEST(Data, TreeText) {
  auto inner = Record();
  inner->AddNumber("c", 1.0);
  auto data = Record();
  data->AddString("b", "x").Add("A", inner);
  // Entries come out in key order, not in the order added. A nested record indents its lines by
  // one more bar and closes with its own rule.
  EXPECT_EQ(data->ToString(),
            "TData\n"
            "|- A = TData\n"
            "|  |- c = 1.0000000000000000\n"
            "|  '-------\n"
            "|- b = x\n"
            "'-------\n");
  EXPECT_EQ(Record()->ToString(), "TData\n'-------\n");
  // Reading a record as text gives its whole tree, starting at level 0.
  EXPECT_EQ(data->GetString("a"), inner->ToStringFormat(0));
}

TEST(Data, InitReplacesEntriesUnlessNull) {
  auto data = Record();
  data->AddString("old", "o");
  data->Init(nullptr);
  EXPECT_EQ(data->GetString("old"), "o");

  const std::map<std::string, TObjectPtr> entries{{"A", BoxString("1")}, {"b", BoxString("2")}};
  // The old entries go first, so this replaces the content where JoinData would merge. Plain
  // string keys become case-insensitive on the way in.
  data->Init(&entries);
  EXPECT_FALSE(data->Has("old"));
  EXPECT_EQ(data->GetInt("a"), 1);
  EXPECT_EQ(data->GetInt("B"), 2);
}

TEST(Data, ClassesAreRegistered) {
  // The registry ignores case in the name, and the object made still reports the registered
  // spelling.
  auto made = TClassRegistry::CreateByName("tdata");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassName(), "TData");
  EXPECT_NE(TClassRegistry::FindClass("TDoubleData"), nullptr);
  // A default number is 0. Its leading zero counts as a digit here, so 16 decimals follow, against
  // 17 for 0.5 above.
  EXPECT_EQ(TDoubleData().ToString(), "0.0000000000000000");
}

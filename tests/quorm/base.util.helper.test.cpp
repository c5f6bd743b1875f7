/*
 * Checks hit tests, curves, shuffling and, above all, the copying of objects through their
 * registered fields. The small classes at the top register getters, setters, types and metadata
 * for their fields, and the copy tests then verify which values are duplicated, shared, skipped or
 * left null. Fields and methods are found by their registered names, so a member that is not
 * registered stays out of the field copy. The mouse manager and the random generator are shared
 * state, so the tests that set them reset them before and after use.
 */
#include "quorm/base.util.helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "quorm/base.util.data.h"
#include "quorm/base.util.input.mousemanager.h"

// Small classes that expose fields to the deep copy.

class TPart : public TObject {
  QUORM_CLASS(TPart, TObject)
 public:
  double level = 0;
  std::weak_ptr<TObject> owner;  // back reference, so the cycle does not leak
};

// Holds one field for each way a value can be treated by the copy. The field comments take effect
// through the metadata given at registration, not through the declarations.
class TMachine : public TObject {
  QUORM_CLASS(TMachine, TObject)
 public:
  // Differs from the 3 that the tests assign, so a skipped field is recognised by its 7.
  double count = 7;
  TObjectPtr name;                // a boxed text
  std::shared_ptr<TPart> part;    // copied deeply
  std::shared_ptr<TPart> spare;   // copied deeply
  std::shared_ptr<TPart> shared;  // "CloneUseReference"
  std::shared_ptr<TPart> cache;   // "NoClone"
  // Not registered as a field, so a value here can only come from the onGotCloned call.
  TObjectPtr clonedFrom;          // set by onGotCloned

  void onGotCloned(const TObjectPtr& source) { clonedFrom = source; }
};

// Copies itself through its own "CloneObject" method.
class TSelfCopier : public TObject {
  QUORM_CLASS(TSelfCopier, TObject)
 public:
  double value = 0;
  bool copiedByMethod = false;
  bool notified = false;

  // Multiplies by 10 so that the result cannot be mistaken for a plain field copy: 2 becomes 20.
  void CloneObject(const std::shared_ptr<TSelfCopier>& source) {
    value = source->value * 10;
    copiedByMethod = true;
  }
  void onGotCloned(const TObjectPtr&) { notified = true; }
};

// Shares field names with TMachine; "part" takes a more derived type, "shared" an unrelated one.
class TSpecialPart : public TPart {
  QUORM_CLASS(TSpecialPart, TPart)
};

class TReport : public TObject {
  QUORM_CLASS(TReport, TObject)
 public:
  double count = 0;
  // Declared as a plain object pointer, so the C++ member would accept anything. Whether a value
  // is taken over is decided by the type named at registration.
  TObjectPtr part;
  TObjectPtr shared;
};

namespace {

// Field values travel as object pointers, so a number is wrapped in a new TDoubleData on each
// read.
TObjectPtr Box(double v) {
  return std::make_shared<TDoubleData>(v);
}
// The cast is unchecked: the argument must be a non-null TDoubleData.
double Unbox(const TObjectPtr& o) {
  return std::static_pointer_cast<TDoubleData>(o)->value;
}

// Describes a shared_ptr member as a field. The lambdas capture the member pointer by value, so
// the description stays valid after this function returns. They cast the object to C without a
// check and must therefore be called on a C or a class derived from it.
template <class C, class T>
TFieldInfo ObjectField(std::string name, std::shared_ptr<T> C::*member, const TTypeInfo* type,
                       std::vector<std::string> metadata = {}) {
  TFieldInfo field;
  field.name = std::move(name);
  field.metadata = std::move(metadata);
  field.get = [member](const TObject& o) -> TObjectPtr { return static_cast<const C&>(o).*member; };
  // The value's class is checked at run time; an object that is not a T leaves the member null.
  field.set = [member](TObject& o, const TObjectPtr& v) {
    static_cast<C&>(o).*member = std::dynamic_pointer_cast<T>(v);
  };
  field.type = type;
  return field;
}

// The counterpart for numbers: reading boxes the value and writing unboxes it. The field's type is
// left at the default, since no object class applies.
template <class C>
TFieldInfo NumberField(std::string name, double C::*member) {
  TFieldInfo field;
  field.name = std::move(name);
  field.get = [member](const TObject& o) { return Box(static_cast<const C&>(o).*member); };
  field.set = [member](TObject& o, const TObjectPtr& v) { static_cast<C&>(o).*member = Unbox(v); };
  return field;
}

}  // namespace

QUORM_REGISTER_CLASS_WITH(TPart, [](TTypeInfo& t) {
  t.AddField(NumberField("level", &TPart::level));
  // Filled by hand, because ObjectField takes a shared_ptr member and owner is a weak_ptr. Reading
  // locks it, so an owner that is already gone reads as null.
  TFieldInfo owner;
  owner.name = "owner";
  owner.get = [](const TObject& o) -> TObjectPtr {
    return static_cast<const TPart&>(o).owner.lock();
  };
  owner.set = [](TObject& o, const TObjectPtr& v) { static_cast<TPart&>(o).owner = v; };
  owner.type = &TObject::StaticType();
  t.AddField(std::move(owner));
})
QUORM_REGISTER_CLASS_WITH(TMachine, [](TTypeInfo& t) {
  t.AddField(NumberField("count", &TMachine::count));
  // Registered without a type, unlike the parts below, which name TPart.
  TFieldInfo name = ObjectField("name", &TMachine::name, nullptr);
  t.AddField(std::move(name));
  t.AddField(ObjectField("part", &TMachine::part, &TPart::StaticType()));
  t.AddField(ObjectField("spare", &TMachine::spare, &TPart::StaticType()));
  t.AddField(ObjectField("shared", &TMachine::shared, &TPart::StaticType(), {"CloneUseReference"}));
  t.AddField(ObjectField("cache", &TMachine::cache, &TPart::StaticType(), {"NoClone"}));
  // Registered under its name as text, which is how the copy finds the hook.
  t.Method("onGotCloned", &TMachine::onGotCloned);
})
QUORM_REGISTER_CLASS_WITH(TSelfCopier, [](TTypeInfo& t) {
  // No field is registered for this class, so the copied value has to come from its CloneObject
  // method.
  t.Method("CloneObject", &TSelfCopier::CloneObject);
  t.Method("onGotCloned", &TSelfCopier::onGotCloned);
})
QUORM_REGISTER_CLASS(TSpecialPart)
QUORM_REGISTER_CLASS_WITH(TReport, [](TTypeInfo& t) {
  // Written in capitals on purpose to differ from TMachine's "count"; the take-over test relies on
  // names matching in any case.
  t.AddField(NumberField("COUNT", &TReport::count));
  // Together with the next line this sets up both type cases: TSpecialPart derives from the source
  // field's TPart, whereas TMachine has no relation to it.
  t.AddField(ObjectField("part", &TReport::part, &TSpecialPart::StaticType()));
  t.AddField(ObjectField("shared", &TReport::shared, &TMachine::StaticType()));
})

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180;

TEST(Helper, IsInExcludesTheFarEdges) {
  EXPECT_FALSE(THelper::IsIn(10, 10, 0, 0, 10, 10));
  EXPECT_TRUE(THelper::IsIn(9, 9, 0, 0, 10, 10));
  EXPECT_TRUE(THelper::IsIn(0, 0, 0, 0, 10, 10));
  EXPECT_FALSE(THelper::IsIn(-1, 5, 0, 0, 10, 10));
  EXPECT_FALSE(THelper::IsIn(5, 10, 0, 0, 10, 10));
  // The far edge, INT32_MAX - 10 + 100, does not fit in 32 bits, yet the point must still count as
  // inside.
  EXPECT_TRUE(THelper::IsIn(INT32_MAX - 1, 5, INT32_MAX - 10, 0, 100, 10));  // no wrap-around
}

TEST(Helper, MouseTestsTruncateTowardZero) {
  ResetMouseManagerForTests();
  MOUSEMANAGER->x = 9.9f;
  MOUSEMANAGER->y = -0.5f;
  // 9.9 counts as 9, which is inside a width of 10 but, with the far edge excluded, outside the
  // width of 9 below.
  EXPECT_TRUE(THelper::MouseIn(0, 0, 10, 1));
  EXPECT_FALSE(THelper::MouseIn(0, 0, 9, 1));
  EXPECT_FALSE(THelper::MouseIn(0, -1, 10, 1));                        // -0.5 counts as 0
  // Position and width are truncated separately, 5 + 4 = 9, so the mouse at 9 is just outside.
  // Untruncated, the edge would be 10.8 and would include 9.9.
  auto rect = std::make_shared<TRectangle>()->Init(5.9f, 0, 4.9f, 1);  // 5 .. 9 once truncated
  EXPECT_FALSE(THelper::MouseInRect(*rect));
  rect->Init(6, 0, 4, 1);
  EXPECT_TRUE(THelper::MouseInRect(*rect));
  ResetMouseManagerForTests();
}

TEST(Helper, DoMeetIncludesTouchingEnds) {
  // The ends of a range may come in either order: 5, 1 is the range from 1 to 5 and touches 5 to 9
  // at one point. The last check has 3 to 4 lying wholly inside 0 to 10.
  EXPECT_TRUE(THelper::DoMeet(5, 1, 5, 9));
  EXPECT_FALSE(THelper::DoMeet(1, 2, 3, 4));
  EXPECT_FALSE(THelper::DoMeet(4, 3, 2, 1));
  EXPECT_TRUE(THelper::DoMeet(0, 10, 4, 3));
}

TEST(Helper, Curves) {
  for (double f : {0.5, 2.0, 10.0}) {
    EXPECT_DOUBLE_EQ(THelper::ATanFunction(1, f), 1) << f;
  }
  EXPECT_DOUBLE_EQ(THelper::ATanFunction(0, 3), 0);
  // The curve starts at the last argument, 2, and has practically reached the limit of 10 at 100.
  EXPECT_DOUBLE_EQ(THelper::logisticFunction(0, 10, 0.3, 2), 2);
  EXPECT_NEAR(THelper::logisticFunction(100, 10, 0.3, 2), 10, 1e-9);
  EXPECT_DOUBLE_EQ(THelper::LogisticalInfluence(0, 0.5), 0.999);
  EXPECT_NEAR(THelper::LogisticalInfluence(1, 0.5), 0, 1e-15);

  EXPECT_DOUBLE_EQ(THelper::LogisticalInfluence_Tangens(0, 1, 0), 0);
  EXPECT_DOUBLE_EQ(THelper::LogisticalInfluence_Tangens(10, 1, 1), 1);  // clamped
  // Compared in single precision, because the factor 0.03f is itself a float. The expected value
  // is about 0.0299.
  EXPECT_FLOAT_EQ(THelper::LogisticalInfluence_Tangens(1, 0, 1),
                  std::fabs(0.03f * std::sin(95 * kRadPerDeg)));  // sine of 95 degrees
  EXPECT_DOUBLE_EQ(THelper::LogisticalInfluence_Euler(0, 2, 0), 0);
  // The result is about -0.0085; the negative sign shows that this variant does not stop at 0.
  EXPECT_NEAR(THelper::LogisticalInfluence_Euler(1, 0, 2),
              -2 * std::fabs(0.01f * std::sin(155 * kRadPerDeg)), 1e-12);  // not clamped
}

TEST(Helper, TweenedPointRunsFromSecondToFirst) {
  auto p1 = std::make_shared<TVec2D>()->Init(10, 20);
  auto p2 = std::make_shared<TVec2D>()->Init(0, 0);
  EXPECT_EQ(THelper::GetTweenedPoint(*p1, *p2, 0, false)->ToString(), "0, 0");
  EXPECT_EQ(THelper::GetTweenedPoint(*p1, *p2, 1, false)->ToString(), "10, 20");
  EXPECT_EQ(THelper::GetTweenedPoint(*p1, *p2, 0.5f, false)->ToString(), "5, 10");
  // With the last argument true the coordinates are rounded: 9.99 becomes 10 and 19.98 becomes 20.
  EXPECT_EQ(THelper::GetTweenedPoint(*p1, *p2, 0.999f, true)->ToString(), "10, 20");
}

TEST(Helper, ShuffleListDrawsFromTheWholeList) {
  ResetMersenneTwister();
  const std::vector<std::string> empty;
  // The empty list must not draw a number, or the sequence expected below would be shifted.
  EXPECT_TRUE(THelper::ShuffleList(empty).empty());
  // Draws modulo 4 of the reference outputs: 0, 2, 2, 1 for i = 3, 2, 1, 0.
  const std::vector<std::string> list{"a", "b", "c", "d"};
  // Each step swaps entry i with the drawn one: 3 with 0 gives d b c a, 2 with itself changes
  // nothing, 1 with 2 gives d c b a, and 0 with 1 gives c d b a.
  EXPECT_EQ(THelper::ShuffleList(list), (std::vector<std::string>{"c", "d", "b", "a"}));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", "d"}));
  ResetMersenneTwister();
}

TEST(Helper, CountMapCountsNonNullValues) {
  std::map<std::string, TObjectPtr> map{{"a", Box(1)}, {"b", nullptr}, {"c", Box(2)}};
  EXPECT_EQ(THelper::CountMap(map), 2);
}

TEST(Helper, CloneObjectCopiesFieldsDeeply) {
  auto machine = std::make_shared<TMachine>();
  machine->count = 3;
  machine->name = BoxString("press");
  machine->part = std::make_shared<TPart>();
  machine->part->level = 5;
  machine->part->owner = machine;  // a cycle through the back reference
  machine->spare = machine->part;  // the same part twice, side by side
  machine->shared = std::make_shared<TPart>();
  machine->cache = std::make_shared<TPart>();

  // The result is a plain object pointer, so it is cast back; a copy of the wrong class would show
  // up as null.
  auto copy = std::dynamic_pointer_cast<TMachine>(THelper::CloneObject(machine));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, machine);
  EXPECT_EQ(copy->count, 3);
  EXPECT_EQ(copy->name, machine->name);  // texts are shared
  ASSERT_NE(copy->part, nullptr);
  EXPECT_NE(copy->part, machine->part);
  EXPECT_EQ(copy->part->level, 5);
  // The part is reached while its machine is still being copied, so the reference back resolves to
  // the new machine and the copying ends there.
  EXPECT_EQ(copy->part->owner.lock(), copy);  // the cycle points at the copy
  ASSERT_NE(copy->spare, nullptr);
  EXPECT_NE(copy->spare, copy->part);  // two separate copies
  EXPECT_EQ(copy->shared, machine->shared);
  EXPECT_EQ(copy->cache, nullptr);
  EXPECT_EQ(copy->clonedFrom, machine);
  copy->clonedFrom.reset();
}

TEST(Helper, CloneObjectSkipsListedFieldsInAnyCase) {
  auto machine = std::make_shared<TMachine>();
  machine->count = 3;
  machine->part = std::make_shared<TPart>();
  // The skipped names are separated by spaces and match in any case. A skipped field keeps what
  // the constructor gave it, not the source's value.
  auto copy = std::dynamic_pointer_cast<TMachine>(THelper::CloneObject(machine, "PART Count"));
  EXPECT_EQ(copy->count, 7);  // the constructor's value
  EXPECT_EQ(copy->part, nullptr);
  copy->clonedFrom.reset();
  EXPECT_EQ(THelper::CloneObject(nullptr), nullptr);
  TObjectPtr text = BoxString("x");
  // A text is not copied at all: the same object comes back.
  EXPECT_EQ(THelper::CloneObject(text), text);
}

TEST(Helper, CloneObjectCopiesListsElementByElement) {
  auto part = std::make_shared<TPart>();
  part->level = 2;
  auto list = std::make_shared<TObjectList>(std::vector<TObjectPtr>{part, nullptr, part});
  auto copy = std::dynamic_pointer_cast<TObjectList>(THelper::CloneObject(list));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->items.size(), 2u);  // null elements are dropped
  EXPECT_NE(copy->items[0], part);
  EXPECT_NE(copy->items[0], copy->items[1]);  // the same object twice gives two copies
  EXPECT_EQ(std::dynamic_pointer_cast<TPart>(copy->items[1])->level, 2);
}

// Each container copies as its own kind: arrays keep their length and nulls, lists keep only
// their entries, maps every key; only an empty array becomes null.
TEST(Helper, CloneObjectKeepsEachContainerKind) {
  auto part = std::make_shared<TPart>();
  part->level = 2;
  auto intMap = std::make_shared<TObjectIntMap>();
  intMap->items = {{-3, part}, {7, nullptr}};
  auto textMap = std::make_shared<TObjectMap>();
  // Entered as b, a, n but walked in key order, so the text comes first in the expected classes
  // and the null last.
  textMap->items = {{"b", part}, {"a", BoxString("x")}, {"n", nullptr}};
  const struct {
    const char* what;
    TObjectPtr source;
    std::vector<std::string> copied;  // class of each entry of the copy, "-" for null
  } cases[] = {
      {"array",
       std::make_shared<TObjectArray>(std::vector<TObjectPtr>{part, nullptr, part}),
       {"TPart", "-", "TPart"}},
      {"list", std::make_shared<TObjectList>(std::vector<TObjectPtr>{nullptr, part}), {"TPart"}},
      {"empty list", std::make_shared<TObjectList>(), {}},
      {"text map", textMap, {"TStringObject", "TPart", "-"}},
      {"integer map", intMap, {"TPart", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TObjectPtr copy = THelper::CloneObject(c.source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c.source);
    // Checked before the entries, since an array turned into a list could otherwise hold the same
    // classes.
    EXPECT_EQ(&copy->GetType(), &c.source->GetType());
    std::vector<TObjectPtr> entries;
    // The entries of whichever container matches are gathered into one vector, nulls included, so
    // that all kinds share the comparison below.
    if (auto a = std::dynamic_pointer_cast<TObjectArray>(copy)) entries = a->items;
    if (auto l = std::dynamic_pointer_cast<TObjectList>(copy)) entries = l->items;
    if (auto m = std::dynamic_pointer_cast<TObjectMap>(copy)) {
      for (const auto& [key, value] : m->items) entries.push_back(value);
      EXPECT_EQ(m->items.begin()->first, "a");
    }
    if (auto m = std::dynamic_pointer_cast<TObjectIntMap>(copy)) {
      for (const auto& [key, value] : m->items) entries.push_back(value);
      EXPECT_EQ(m->items.begin()->first, -3);
    }
    std::vector<std::string> classes;
    for (const auto& entry : entries) {
      classes.push_back(entry ? entry->GetClassName() : "-");
      // Compares against the part alone, because a text in the copy is the shared original.
      EXPECT_TRUE(!entry || entry != part) << "entries are copies";
    }
    EXPECT_EQ(classes, c.copied);
  }
  EXPECT_EQ(THelper::CloneObject(std::make_shared<TObjectArray>()), nullptr);
}

TEST(Helper, CloneObjectUsesTheClassOwnCopy) {
  auto source = std::make_shared<TSelfCopier>();
  source->value = 2;
  auto copy = std::dynamic_pointer_cast<TSelfCopier>(THelper::CloneObject(source));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->copiedByMethod);
  // The hook runs even when the class copies itself.
  EXPECT_TRUE(copy->notified);
  EXPECT_EQ(copy->value, 20);
}

TEST(Helper, TakeOverObjectValuesByNameAndType) {
  auto machine = std::make_shared<TMachine>();
  machine->count = 4;
  machine->part = std::make_shared<TPart>();
  machine->shared = std::make_shared<TPart>();
  auto report = std::make_shared<TReport>();
  TObjectPtr target = report;
  EXPECT_EQ(THelper::TakeOverObjectValues(machine, target), report);
  EXPECT_EQ(report->count, 4);             // names match in any case
  // The pointer itself is taken over, not a copy, and the declared field types decide: the object
  // is a plain TPart although the target field names TSpecialPart.
  EXPECT_EQ(report->part, machine->part);  // the target's type derives from the source's
  EXPECT_EQ(report->shared, nullptr);      // unrelated type

  auto other = std::make_shared<TReport>();
  target = other;
  // The excluded name matches the target's "COUNT" in any case, so the number stays at 0.
  THelper::TakeOverObjectValues(machine, target, "count");
  EXPECT_EQ(other->count, 0);

  // A null source also clears the caller's pointer, which is passed by reference; the report
  // itself lives on through other.
  EXPECT_EQ(THelper::TakeOverObjectValues(nullptr, target), nullptr);
  EXPECT_EQ(target, nullptr);
}

}  // namespace

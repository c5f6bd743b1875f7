/*
 * Exercises the class registry through a small hierarchy, TObject to TAnimal to TDog, whose
 * methods are registered by name. The tests find and create classes by name, walk base classes,
 * call methods through their invoke function and check object order and boxed strings.
 */
#include "platform/platform.object.h"

#include <gtest/gtest.h>

namespace {

class TAnimal : public TObject {
  QUORM_CLASS(TAnimal, TObject)
 public:
  int calls = 0;
  std::shared_ptr<TObject> lastArg;
  // Takes the argument as a shared base pointer and keeps it, so a test can compare identity with
  // what was passed to invoke.
  int Speak(std::shared_ptr<TObject> arg) {
    ++calls;
    lastArg = std::move(arg);
    return 0;
  }
};

class TDog : public TAnimal {
  QUORM_CLASS(TDog, TAnimal)
 public:
  std::string lastText;
  // Asks for a narrower type than invoke is given, so the text "<null>" records that the argument
  // did not convert.
  void Fetch(TStringObject* text) { lastText = text ? text->value : "<null>"; }
};

}  // namespace

// Each class names just the methods it adds; TDog does not repeat Speak, which FindMethod reaches
// through the base.
QUORM_REGISTER_CLASS_WITH(TAnimal, [](TTypeInfo& t) { t.Method("Speak", &TAnimal::Speak); })
QUORM_REGISTER_CLASS_WITH(TDog, [](TTypeInfo& t) { t.Method("Fetch", &TDog::Fetch); })

TEST(ClassRegistry, ClassesByNameWithoutRegardToCase) {
  const TTypeInfo* dog = TClassRegistry::FindClass("tdog");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->GetName(), "TDog");
  // Types are compared by address, which relies on one type object for each class.
  EXPECT_EQ(dog->GetBase(), &TAnimal::StaticType());
  EXPECT_EQ(TClassRegistry::FindClass("TCat"), nullptr);
  auto made = TClassRegistry::CreateByName("TDOG");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassName(), "TDog");
}

TEST(ClassRegistry, IsATestsWalkTheBaseClasses) {
  auto dog = std::make_shared<TDog>();
  auto animal = std::make_shared<TAnimal>();
  EXPECT_TRUE(IsInstanceOf(dog.get(), "tanimal"));
  EXPECT_TRUE(IsInstanceOf(dog.get(), TObject::StaticType()));
  EXPECT_FALSE(IsInstanceOf(animal.get(), TDog::StaticType()));
  EXPECT_FALSE(IsInstanceOf(nullptr, "TObject"));
}

TEST(ClassRegistry, MethodsByNameThroughBaseClasses) {
  auto dog = std::make_shared<TDog>();
  const TMethodInfo* speak = dog->GetType().FindMethod("SPEAK");
  ASSERT_NE(speak, nullptr);
  auto arg = BoxString("woof");
  speak->invoke(*dog, arg);
  EXPECT_EQ(dog->calls, 1);
  // Equal shared pointers mean the very same object arrived, not a copy of its text.
  EXPECT_EQ(dog->lastArg, arg);

  const TMethodInfo* fetch = dog->GetType().FindMethod("fetch");
  ASSERT_NE(fetch, nullptr);
  fetch->invoke(*dog, arg);
  EXPECT_EQ(dog->lastText, "woof");
  fetch->invoke(*dog, std::make_shared<TDog>());  // wrong argument type arrives as null
  EXPECT_EQ(dog->lastText, "<null>");

  EXPECT_EQ(dog->GetType().FindMethod("Bark"), nullptr);
  // The lookup climbs to bases and does not descend: a method of TDog is unknown to TAnimal.
  EXPECT_EQ(TAnimal::StaticType().FindMethod("Fetch"), nullptr);
}

TEST(ClassRegistry, IdentityOrderAndBoxedText) {
  auto a = std::make_shared<TObject>();
  auto b = std::make_shared<TObject>();
  // Swapping the operands must flip the sign, and an object equals itself, as a sort needs.
  EXPECT_LT(a->Compare(b.get()), 0);
  EXPECT_GT(b->Compare(a.get()), 0);
  EXPECT_EQ(a->Compare(a.get()), 0);
  auto text = BoxString("abc");
  EXPECT_EQ(text->ToString(), "abc");
  ASSERT_NE(UnboxString(text), nullptr);
  EXPECT_EQ(*UnboxString(text), "abc");
  EXPECT_EQ(UnboxString(a), nullptr);
}

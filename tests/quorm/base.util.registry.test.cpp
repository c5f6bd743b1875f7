/*
 * Exercises the process-wide registry that GetRegistry() hands out: objects are stored and found
 * by name, and a second set of defaults is kept by type. Lookups fall from the named object to the
 * caller's default and then to the default of the type, and the typed getters filter that result
 * by kind. Because the tests share one registry, the fixture resets the framework around them.
 */
#include "quorm/base.util.registry.h"

#include <gtest/gtest.h>

#include "support/test.support.framework.h"

namespace {

// Resetting on both sides keeps entries of an earlier test out of this one and leaves none behind
// for other suites in the same program.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override { ResetFramework(); }
};

TEST_F(RegistryTest, NamesAndTypesIgnoreCase) {
  auto button = std::make_shared<TData>();
  GetRegistry()->Set("gfx_button", button);
  EXPECT_EQ(GetRegistry()->Get("GFX_Button"), button);
  EXPECT_EQ(GetRegistry()->Get("gfx_button"), button);
  // A name asked for before finds what was stored under it since.
  GetRegistry()->Set("GFX_BUTTON", std::make_shared<TData>());
  EXPECT_NE(GetRegistry()->Get("gfx_button"), button);
  EXPECT_NE(GetRegistry()->Get("GFX_Button"), button);
  EXPECT_EQ(GetRegistry()->ToString(), "TRegistry: 1 data elements.");

  auto spriteDefault = std::make_shared<TData>();
  GetRegistry()->SetDefault("Sprite", spriteDefault);
  EXPECT_EQ(GetRegistry()->GetDefault("SPRITE"), spriteDefault);
  EXPECT_EQ(GetRegistry()->GetDefault("image"), nullptr);

  // Init forgets the named resources and keeps the defaults.
  GetRegistry()->Init();
  EXPECT_EQ(GetRegistry()->Get("gfx_button"), nullptr);
  EXPECT_EQ(GetRegistry()->GetDefault("sprite"), spriteDefault);
}

TEST_F(RegistryTest, DefaultsOfMissingNames) {
  auto fallback = std::make_shared<TData>();
  auto spriteDefault = std::make_shared<TData>();
  auto other = std::make_shared<TData>();
  auto registry = GetRegistry();
  registry->Set("gfx_fallback", fallback);
  // A name stored with null behaves like a missing one, which the last case below relies on.
  registry->Set("stored_nothing", nullptr);

  EXPECT_EQ(registry->Get("missing", nullptr, "sprite"), nullptr);  // no default set yet
  registry->SetDefault("sprite", spriteDefault);

  struct Case {
    const char* name;
    TObjectPtr defaultObject;
    const char* type;
    TObjectPtr expected;
  };
  // Held in a variable because the comparison is by pointer: a second BoxString("") would be
  // another object and would not match.
  const auto empty = BoxString("");
  const Case cases[] = {
      {"missing", nullptr, "sprite", spriteDefault},
      {"missing", nullptr, "", nullptr},
      {"missing", BoxString("GFX_Fallback"), "sprite", fallback},
      {"missing", BoxString("gfx_nowhere"), "sprite", spriteDefault},
      {"missing", BoxString("gfx_nowhere"), "", nullptr},
      {"missing", other, "sprite", other},  // an object default is never replaced
      {"missing", empty, "sprite", empty},  // nor is an empty text: it is not null
      {"stored_nothing", nullptr, "sprite", spriteDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry->Get(c.name, c.defaultObject, c.type), c.expected);
  }
}

TEST_F(RegistryTest, TypedGetters) {
  auto block = std::make_shared<TData>();
  GetRegistry()->Set("block", block);
  GetRegistry()->Set("text", BoxString("hello"));
  EXPECT_EQ(GetDataFromRegistry("BLOCK"), block);
  // The entry exists but holds a text, so the data getter gives null.
  EXPECT_EQ(GetDataFromRegistry("text"), nullptr);
  EXPECT_EQ(GetDataFromRegistry("missing", block), block);
  EXPECT_EQ(GetStringFromRegistry("Text"), "hello");
  EXPECT_EQ(GetStringFromRegistry("block"), "");
  // A default text names the resource to take instead.
  EXPECT_EQ(GetStringFromRegistry("missing", BoxString("text")), "hello");
  // No resource is called "hello", so the default leads nowhere and the result is empty; the text
  // itself is not handed back.
  EXPECT_EQ(GetStringFromRegistry("missing", BoxString("hello")), "");
}

}  // namespace

/*
 * Checks that a person's avatars come from a replaceable lookup and are kept once found, and that
 * a person has the type and GUID of its base class. The lookup is static, so the fixture clears it
 * and resets the framework after a test.
 */
#include "game/game.person.h"

#include <gtest/gtest.h>

#include "quorm/base.util.random.h"
#include "support/test.support.framework.h"

namespace {

class PersonTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFramework(); }
  void TearDown() override {
    TPerson::spriteLookup = nullptr;
    ResetFramework();
  }
};

TEST_F(PersonTest, AvatarsAreLookedUpByNameAndCached) {
  TPerson person;
  EXPECT_EQ(person.GetAvatar(), nullptr);  // no lookup wired in

  std::vector<std::string> asked;
  auto sprite = std::make_shared<TStringObject>("sprite");
  // The lambda refers to locals of this test, so it must not outlive the test; TearDown clears it.
  TPerson::spriteLookup = [&](const std::string& name) -> TObjectPtr {
    asked.push_back(name);
    return name == "unit_grpMan2_avatar" ? sprite : nullptr;
  };
  person.avatarSpriteName = "unit_grpMan2_avatar";
  person.avatarSmallSpriteName = "unit_grpMan2_avatar_small";
  EXPECT_EQ(person.GetAvatar(), sprite);
  EXPECT_EQ(person.GetAvatar(), sprite);
  EXPECT_EQ(person.GetAvatarSmall(), nullptr);
  // Four calls lead to three lookups, since the second GetAvatar is answered from the cache.
  EXPECT_EQ(person.GetAvatarSmall(), nullptr);
  // The found one is cached; the missing one is asked for again.
  EXPECT_EQ(asked, (std::vector<std::string>{"unit_grpMan2_avatar", "unit_grpMan2_avatar_small",
                                             "unit_grpMan2_avatar_small"}));
}

TEST_F(PersonTest, APersonIsAPersonBaseWithTheBaseGuid) {
  TPerson person;
  EXPECT_TRUE(IsInstanceOf(&person, "TPersonBase"));
  // The number in the GUID is the person's own id.
  EXPECT_EQ(person.GetGUID(), "entitybase-" + std::to_string(person.id));
  EXPECT_EQ(person.workShift, 4);  // the base's draws ran
  EXPECT_EQ(person.datasheet, nullptr);
}

}  // namespace

/*
 * Pins how the enumerations translate between a one-based position, a value and a name. Skills
 * differ from the rest: each value is a single bit, so position and value part ways, while the
 * plain enumerations use the value as its own position. The later tests hand the static functions
 * over as std::function objects, so one loop body covers several types. A conversion answers 0 for
 * no match, a name lookup "none".
 */
#include "game/game.gameconstants.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(GameConstantsTest, SkillIndexAndFlagConvertBothWays) {
  for (int index = 1; index <= TSkillTypes::count; ++index) {
    const int flag = TSkillTypes::GetAtIndex(index);
    EXPECT_EQ(TSkillTypes::GetIndex(flag), index);
  }
  EXPECT_EQ(TSkillTypes::GetAtIndex(1), TSkillTypes::writing);
  EXPECT_EQ(TSkillTypes::GetAtIndex(6), TSkillTypes::voice);
  // GetAtIndex sets no upper limit: position 7 carries on to 2^6 = 64, which GetIndex then refuses
  // with 0. The round trip therefore holds for positions 1 to count only.
  EXPECT_EQ(TSkillTypes::GetAtIndex(7), 64);
  EXPECT_EQ(TSkillTypes::GetAtIndex(0), 0);
  EXPECT_EQ(TSkillTypes::GetAtIndex(-2), 0);
  // Not a single flag: writing and coding together, an unknown bit, none.
  EXPECT_EQ(TSkillTypes::GetIndex(3), 0);
  EXPECT_EQ(TSkillTypes::GetIndex(64), 0);
  EXPECT_EQ(TSkillTypes::GetIndex(0), 0);
}

TEST(GameConstantsTest, PlainEnumerationsIndexByValueWithinTheirRange) {
  struct TCase {
    const char* name;
    std::function<int(int)> atIndex;
    std::function<int(int)> index;
    int largest;
  };
  const TCase cases[] = {
      {"decorations", TItemDecorationTypes::GetAtIndex, TItemDecorationTypes::GetIndex, 5},
      {"devices", TProductionDeviceTypes::GetAtIndex, TProductionDeviceTypes::GetIndex, 4},
      {"action states", TPersonActionStates::GetAtIndex, TPersonActionStates::GetIndex, 6},
      {"tasks", TPersonTasks::GetAtIndex, TPersonTasks::GetIndex, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.atIndex(0), 0);
    EXPECT_EQ(c.atIndex(-1), 0);
    EXPECT_EQ(c.atIndex(3), 3);
    EXPECT_EQ(c.atIndex(99), 99);  // no upper bound
    EXPECT_EQ(c.index(1), 1);
    EXPECT_EQ(c.index(c.largest), c.largest);
    // GetIndex is the direction that checks the range. For devices 4 stays 4 and 5 becomes 0,
    // although GetAtIndex lets even 99 through.
    EXPECT_EQ(c.index(c.largest + 1), 0);
    EXPECT_EQ(c.index(0), 0);
    EXPECT_EQ(c.index(-1), 0);
  }
}

TEST(GameConstantsTest, NamesByValueAndNoneForTheRest) {
  struct TCase {
    std::function<std::string(int)> name;
    int value;
    const char* expected;
  };
  const TCase cases[] = {
      {TLookDirection::GetAsString, TLookDirection::LEFT, "left"},
      {TLookDirection::GetAsString, TLookDirection::DOWN, "down"},
      {TLookDirection::GetAsString, 4, "none"},
      {TSkillTypes::GetAsString, TSkillTypes::gfx, "gfx"},
      {TSkillTypes::GetAsString, TSkillTypes::voice, "voice"},
      {TSkillTypes::GetAsString, 3, "none"},
      {TItemDecorationTypes::GetAsString, TItemDecorationTypes::BOXES2, "boxes2"},
      {TItemDecorationTypes::GetAsString, TItemDecorationTypes::PLANT2, "plant2"},
      {TProductionDeviceTypes::GetAsString, TProductionDeviceTypes::SOUNDPULT, "soundpult"},
      {TProductionDeviceTypes::GetAsString, 0, "none"},
      {TProductionDeviceTypes::GetAsString, 5, "none"},
      {TPersonActionStates::GetAsString, TPersonActionStates::DESPAWNED, "despawned"},
      {TPersonActionStates::GetAsString, TPersonActionStates::NONE, "none"},
      {TPersonTasks::GetAsString, TPersonTasks::FIND_PRODUCTIONDEVICE, "find_productiondevice"},
      {TPersonTasks::GetAsString, TPersonTasks::MOVE_INTO_BUILDING, "move_into_building"},
      {TPersonTasks::GetAsString, 6, "none"},
  };
  for (const TCase& c : cases) {
    // The left side is a std::string, so this compares text and not pointers.
    EXPECT_EQ(c.name(c.value), c.expected) << "value " << c.value;
  }
}

}  // namespace

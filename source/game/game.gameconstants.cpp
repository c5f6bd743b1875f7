/*
 * Maps the int constants of the game's enumerations to names, and to and from running indices.
 * Names come from a linear search through a list written out at the call, so constant and text
 * stand side by side. The skills are powers of two and convert by their own rules, while the other
 * indexed enumerations share one pair of helpers. Nothing here keeps state, so the functions can
 * be called in any order.
 */
#include "game/game.gameconstants.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/platform.numeric.h"

namespace {

using TNames = std::initializer_list<std::pair<int, const char*>>;

// The first matching pair wins. A value without an entry, such as 0 for a skill or the combination
// writing + coding = 3, gives "none" and not an empty string.
std::string NameOf(int value, TNames names) {
  for (const auto& [key, name] : names) {
    if (key == value) {
      return name;
    }
  }
  return "none";
}

// The plain enumerations number their values 1..largest, so index and value coincide.
int PlainAtIndex(int index) {
  return index > 0 ? index : 0;
}

// `largest` has to be the enumeration's highest constant: with PLANT2 = 5, the value 5 gives 5 and
// 6 gives 0. PlainAtIndex has no such limit and returns 6 for 6.
int PlainIndex(int value, int largest) {
  return (value >= 1 && value <= largest) ? value : 0;
}

}  // namespace

// LEFT is 0, so 0 is a real direction here and gives "left"; "none" is left for values such as -1
// or 4.
std::string TLookDirection::GetAsString(int value) {
  return NameOf(value, {{LEFT, "left"}, {RIGHT, "right"}, {UP, "up"}, {DOWN, "down"}});
}

int TSkillTypes::GetAtIndex(int index) {
  if (index <= 0) {
    return 0;
  }
  // Index 1 gives 2^0 = 1 (writing) and index 6 gives 2^5 = 32 (voice); index 7 gives 64, which is
  // no skill.
  return SaturateToInt(std::pow(2.0, index - 1));
}

// The argument is a flag, not an index: 4 (gfx) gives 3, while 6 (coding + gfx) matches no case
// and gives 0.
int TSkillTypes::GetIndex(int value) {
  switch (value) {
    case writing:
      return 1;
    case coding:
      return 2;
    case gfx:
      return 3;
    case sfx:
      return 4;
    case animation:
      return 5;
    case voice:
      return 6;
    default:
      return 0;
  }
}

std::string TSkillTypes::GetAsString(int value) {
  return NameOf(value, {{writing, "writing"},
                        {coding, "coding"},
                        {gfx, "gfx"},
                        {sfx, "sfx"},
                        {animation, "animation"},
                        {voice, "voice"}});
}

int TItemDecorationTypes::GetAtIndex(int index) {
  return PlainAtIndex(index);
}

int TItemDecorationTypes::GetIndex(int value) {
  return PlainIndex(value, PLANT2);
}

std::string TItemDecorationTypes::GetAsString(int value) {
  return NameOf(value, {{BIN, "bin"},
                        {BOXES1, "boxes1"},
                        {BOXES2, "boxes2"},
                        {PLANT1, "plant1"},
                        {PLANT2, "plant2"}});
}

int TProductionDeviceTypes::GetAtIndex(int index) {
  return PlainAtIndex(index);
}

int TProductionDeviceTypes::GetIndex(int value) {
  return PlainIndex(value, LIGHTBOX);
}

std::string TProductionDeviceTypes::GetAsString(int value) {
  return NameOf(value, {{COMPUTER, "computer"},
                        {MINIATURE, "miniature"},
                        {SOUNDPULT, "soundpult"},
                        {LIGHTBOX, "lightbox"}});
}

int TPersonActionStates::GetAtIndex(int index) {
  return PlainAtIndex(index);
}

int TPersonActionStates::GetIndex(int value) {
  return PlainIndex(value, DESPAWNED);
}

std::string TPersonActionStates::GetAsString(int value) {
  return NameOf(value, {{IDLE, "idle"},
                        {MOVING, "moving"},
                        {WORKING, "working"},
                        {SPAWNING, "spawning"},
                        {DESPAWNING, "despawning"},
                        {DESPAWNED, "despawned"}});
}

int TPersonTasks::GetAtIndex(int index) {
  return PlainAtIndex(index);
}

int TPersonTasks::GetIndex(int value) {
  return PlainIndex(value, MOVE_INTO_BUILDING);
}

std::string TPersonTasks::GetAsString(int value) {
  return NameOf(value, {{AUTO, "auto"},
                        {WALK_AROUND, "walk_around"},
                        {FIND_PRODUCTIONDEVICE, "find_productiondevice"},
                        {GO_TO_SPAWN_POINT, "go_to_spawn_point"},
                        {MOVE_INTO_BUILDING, "move_into_building"}});
}

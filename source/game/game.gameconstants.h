#pragma once
// The game's enumerations: plain int values with their names (used in sprite names, language
// keys and debug lines) and, where callers address tables by them, a running index. Class
// functions only; never instantiated.

#include <string>

// The size the game's screens are laid out in: every window shows that picture scaled, and a
// window opens at that size unless the settings say otherwise.
constexpr int kDesignedWidth = 1920;
constexpr int kDesignedHeight = 1080;

class TLookDirection {
 public:
  TLookDirection() = delete;

  static constexpr int LEFT = 0;
  static constexpr int RIGHT = 1;
  static constexpr int UP = 2;
  static constexpr int DOWN = 3;
  static constexpr int count = 4;

  static std::string GetAsString(int value);
};

// Skills are bit flags; their running index (1 = writing ... 6 = voice) addresses the per-skill
// tables, whose entry 0 answers for anything that is not a single flag.
class TSkillTypes {
 public:
  TSkillTypes() = delete;

  static constexpr int none = 0;
  static constexpr int writing = 1;
  static constexpr int coding = 2;
  static constexpr int gfx = 4;
  static constexpr int sfx = 8;
  static constexpr int animation = 16;
  static constexpr int voice = 32;
  static constexpr int baseCount = 4;
  static constexpr int count = 6;

  // 0 for an index of 0 or less, else 2^(index - 1); no upper bound.
  static int GetAtIndex(int index);
  // 0 for anything but a single known flag (combinations included).
  static int GetIndex(int value);
  static std::string GetAsString(int value);
};

class TItemDecorationTypes {
 public:
  TItemDecorationTypes() = delete;

  static constexpr int BIN = 1;
  static constexpr int BOXES1 = 2;
  static constexpr int BOXES2 = 3;
  static constexpr int PLANT1 = 4;
  static constexpr int PLANT2 = 5;
  static constexpr int count = 5;

  // The index itself when above 0, else 0.
  static int GetAtIndex(int index);
  // The value when it is one of the types, else 0.
  static int GetIndex(int value);
  static std::string GetAsString(int value);
};

class TProductionDeviceTypes {
 public:
  TProductionDeviceTypes() = delete;

  static constexpr int COMPUTER = 1;
  static constexpr int MINIATURE = 2;
  static constexpr int SOUNDPULT = 3;
  static constexpr int LIGHTBOX = 4;
  static constexpr int count = 4;

  static int GetAtIndex(int index);
  static int GetIndex(int value);
  static std::string GetAsString(int value);
};

class TPersonActionStates {
 public:
  TPersonActionStates() = delete;

  static constexpr int NONE = 0;
  static constexpr int IDLE = 1;
  static constexpr int MOVING = 2;
  static constexpr int WORKING = 3;
  static constexpr int SPAWNING = 4;
  static constexpr int DESPAWNING = 5;
  static constexpr int DESPAWNED = 6;
  static constexpr int count = 6;

  static int GetAtIndex(int index);
  static int GetIndex(int value);
  static std::string GetAsString(int value);
};

class TPersonTasks {
 public:
  TPersonTasks() = delete;

  static constexpr int NONE = 0;
  static constexpr int AUTO = 1;
  static constexpr int WALK_AROUND = 2;
  static constexpr int FIND_PRODUCTIONDEVICE = 3;
  static constexpr int GO_TO_SPAWN_POINT = 4;
  static constexpr int MOVE_INTO_BUILDING = 5;
  static constexpr int count = 5;

  static int GetAtIndex(int index);
  static int GetIndex(int value);
  static std::string GetAsString(int value);
};

#pragma once
// TInGameGameAccess: the game as the parts of the in-game screen read and change it. The screen
// answers through its own Game* operations: GetGameBase() in the program, a small map in tests.

#include <cstdint>
#include <memory>

#include "game/game.buildingmap.h"
#include "game/game.person.h"

class TInGameGameAccess {
 public:
  virtual ~TInGameGameAccess() = default;

  virtual int32_t GameEmployeesCount() = 0;
  virtual int32_t GameApplicantsCount() = 0;
  virtual int32_t GameReputation() = 0;
  virtual int GameAddEmployee(const std::shared_ptr<TPerson>& person) = 0;
  virtual int GameRemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire) = 0;
  virtual int GameBuyDevice(int32_t deviceTypeID, int32_t col, int32_t row) = 0;
  // Sells the device of the item; 0 when the game does not know it.
  virtual int GameSellDeviceOfItem(const TTileMapProductionDeviceItemPtr& item) = 0;
  // The device type of the item's device; 0 when the game does not know the device.
  virtual int32_t GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& item) = 0;
};

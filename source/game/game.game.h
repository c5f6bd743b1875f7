#pragma once
// TGame: the state and rules of the running game, one object for the whole program, reached
// through GetGameBase(). It owns the office map and the view camera, the money, the devices,
// persons and employees and the current production. The rules buy, place and sell devices, hire
// and dismiss employees, set the game speed, turn the advance of the world clock into minute,
// hour, day and year steps and run the game step of each fixed update. The in-game screen drives
// it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.game.officemap.h"
#include "game/game.person.h"
#include "game/game.production.h"
#include "game/game.productiondevices.h"
#include "quorm/base.util.event.h"

class TGame;
using TGamePtr = std::shared_ptr<TGame>;

class TGame : public TObject {
  QUORM_CLASS(TGame, TObject)

 public:
  // The office map: the building map; tests may put a map of their own in its place.
  std::shared_ptr<TGameOfficeMap> buildingTileMap;
  // The view; its area position is the scroll offset of the map.
  TEntityPtr camera;
  int32_t reputation = 0;
  int32_t money = 25000;  // may go below zero, which ends the game
  std::vector<std::shared_ptr<TProductionDevice>> productionDevices;
  std::vector<std::shared_ptr<TPerson>> persons;    // applicants and employees
  std::vector<std::shared_ptr<TPerson>> employees;  // the hired subset of persons
  int32_t applicantsCount = 0;
  std::shared_ptr<TProduction> currentProduction;
  std::vector<std::shared_ptr<TProduction>> doneProduction;  // oldest first
  int64_t lastTimeMinuteGone = 0;                            // 0: not yet taken
  int32_t cursorState = 0;

  static int32_t debug;
  static float moveXBy;
  static float moveYBy;
  static std::vector<TLinkPtr> _eventListeners;
  static int32_t _eventListenersRegistered;

  TGame();

  static TGamePtr GetInstance();
  // Drops the game object and the class-wide values (listeners unregistered): the program's end
  // and tests.
  static void Release();
  static void ResetForTests() { Release(); }

  // Lays out a new game on this object.
  virtual int Initialize();
  virtual int32_t ScreenXYToMapCol(int32_t x, int32_t y);
  virtual int32_t ScreenXYToMapRow(int32_t x, int32_t y);
  virtual int CreateContractedProduction();
  virtual std::shared_ptr<TProductionDevice> CreateDevice(int32_t deviceTypeID, int32_t skills);
  // Cell layout, seat and sprite of a device's map item for the type and look direction.
  virtual TGameDeviceItemLayout CreateDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                                                 int32_t lookDirection);
  // 1 when an item of this layout at the cell leaves every seat reachable from the door.
  virtual int CanPlaceDeviceItem(const TGameDeviceItemLayout& item, int32_t col, int32_t row);
  // The new item's GUID when placed, else "".
  virtual std::string PlaceDevice(const std::shared_ptr<TProductionDevice>& device, int32_t col,
                                  int32_t row, int32_t lookDirection);
  virtual int SellDevice(const std::shared_ptr<TProductionDevice>& device);
  virtual int BuyDevice(int32_t deviceTypeID, int32_t col, int32_t row);
  virtual int AddProductionDevice(const std::shared_ptr<TProductionDevice>& device);
  virtual int RemoveProductionDevice(const std::shared_ptr<TProductionDevice>& device);
  virtual std::shared_ptr<TProductionDevice> GetProductionDevice(const std::string& guid);
  virtual int AddPerson(const std::shared_ptr<TPerson>& person);
  virtual std::shared_ptr<TPerson> GetPerson(const std::string& guid);
  virtual int RemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire);
  virtual int AddEmployee(const std::shared_ptr<TPerson>& person);
  virtual std::shared_ptr<TPerson> GetEmployee(const std::string& guid);
  virtual int SetGameSpeedPreset(int32_t index);
  virtual int SetGameSpeed(int32_t speed);
  // Subtracts the value (a negative one adds), without any test. Returns 1.
  virtual int PayMoney(int32_t value);
  virtual int UpdateDevInput();
  virtual int HandleWorldTime();
  virtual int OnWorldTimeYear();
  virtual int OnWorldTimeDay();
  virtual int OnWorldTimeHour();
  virtual int OnWorldTimeMinute();
  static int OnPersonGoHome(const TEventPtr& event);
  virtual int Update();
  virtual int Render();

 protected:
  void FireEvent(const std::string& trigger, const std::string& key, const TObjectPtr& value);
  void FireTimeEvent(const std::string& trigger);
  // Unbinds the person units and device items on the map before they are dropped.
  void ReleasePersonUnits();
  // The game-over switch of the game step.
  virtual int GoToGameOver();

 private:
  static TGamePtr _instance;
};

TGamePtr GetGameBase();

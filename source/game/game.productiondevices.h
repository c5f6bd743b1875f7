#pragma once
// Production devices: desks of one of four types (TProductionDeviceTypes) that offer a set of
// skill flags to the persons working there, with a price and a sell price, and the GUIDs of the
// persons assigned. The game rules own the devices; map items and persons refer to them (items by
// GUID). Assigning and removing a worker fire "productiondevice.onAssignWorker" and
// "productiondevice.onRemoveAssignedWorker" at once, with the device as sender and "workerGUID"
// in the data. A device must be owned by a std::shared_ptr to appear as the events' sender.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "quorm/base.framework.entity.h"

class TProductionDevice : public TEntityBase {
  QUORM_CLASS(TProductionDevice, TEntityBase)
 public:
  std::string name;
  int deviceTypeID = 0;
  int useableSkills = 0;  // skill flags persons can use here
  int price = 0;          // 0: not yet set; the first GetPrice takes the type's price
  std::vector<std::string> assignedWorkerGUIDs;  // in assignment order
  std::vector<int64_t> assignedWorkerTimes;      // parallel to assignedWorkerGUIDs
  int upgradeLevel = 1;
  float productivityMod = 1.0f;

  // 0 when already assigned; otherwise appends the GUID with the world time now and fires
  // "productiondevice.onAssignWorker". No limit on the number of workers.
  virtual int AssignWorker(const std::string& guid);
  // 0 when not assigned; otherwise removes it (the others keep their order) and fires
  // "productiondevice.onRemoveAssignedWorker".
  virtual int RemoveAssignedWorker(const std::string& guid);
  // One removal (and event) per worker, in order. Returns 1.
  virtual int RemoveAssignedWorkers();
  // Exact comparison; -1 when absent.
  virtual int GetAssignedWorkerIndex(const std::string& guid);
  // "" for an index outside the list.
  virtual std::string GetAssignedWorkerAtIndex(int index);
  virtual int GetAssignedWorkerCount();
  virtual int HasAssignedWorker(const std::string& guid);
  // Sets or clears the flag bits. Returns 0.
  virtual int SetUseableSkill(int skill, int enable);
  // 1 when any bit is shared.
  virtual int HasUseableSkill(int skill);
  // Stores the type's price on first use.
  virtual int GetPrice();
  // Half the price; the type's sell price while no price is stored (which stays unset).
  virtual int GetSellPrice();

  // Tables by device type; unknown types share one column.
  static int GetSkillsForDevice(int type);
  static int GetSkillLevelForDevice(int skill, int type);
  static int GetSellPriceForDevice(int type);
  static int GetPriceForDevice(int type);

  // Nothing to do per tick yet. Returns 0.
  virtual int Update();

 private:
  void FireWorkerEvent(const std::string& trigger, const std::string& guid);
};

// A computer desk; only sets its type.
class TProductionDevice_Computer : public TProductionDevice {
  QUORM_CLASS(TProductionDevice_Computer, TProductionDevice)
 public:
  TProductionDevice_Computer();
};

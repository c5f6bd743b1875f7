/*
 * Keeps the list of persons working at a device, announces each change to it, and answers what a
 * device type offers and costs. Worker changes alter the lists first and fire the event
 * afterwards, so listeners see the new state. Skills, levels and prices come from static tables by
 * type; a device consults the price table only while its own price is 0. Its usable skill flags
 * are separate from the skill table and change only when set.
 */
#include "game/game.productiondevices.h"

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.numeric.h"
#include "quorm/base.util.event.h"

QUORM_REGISTER_CLASS(TProductionDevice)
QUORM_REGISTER_CLASS(TProductionDevice_Computer)

int TProductionDevice::AssignWorker(const std::string& guid) {
  if (HasAssignedWorker(guid)) {
    return 0;
  }
  assignedWorkerGUIDs.push_back(guid);
  assignedWorkerTimes.push_back(SaturateToLong(GetWorldTime().GetTimeGone()));
  FireWorkerEvent("productiondevice.onAssignWorker", guid);
  return 1;
}

int TProductionDevice::RemoveAssignedWorker(const std::string& guid) {
  const int index = GetAssignedWorkerIndex(guid);
  if (index < 0) {
    return 0;
  }
  // The same index leaves both lists, which keeps GUIDs and times parallel.
  assignedWorkerGUIDs.erase(assignedWorkerGUIDs.begin() + index);
  assignedWorkerTimes.erase(assignedWorkerTimes.begin() + index);
  FireWorkerEvent("productiondevice.onRemoveAssignedWorker", guid);
  return 1;
}

int TProductionDevice::RemoveAssignedWorkers() {
  // Listeners may touch the list while we walk it.
  const std::vector<std::string> workers = assignedWorkerGUIDs;
  // The GUID refers into the copy, so it is still valid for the event after the erase. A worker
  // that a listener has already removed is passed over without a second event, and one added
  // meanwhile stays.
  for (const std::string& guid : workers) {
    RemoveAssignedWorker(guid);
  }
  return 1;
}

int TProductionDevice::GetAssignedWorkerIndex(const std::string& guid) {
  for (size_t i = 0; i < assignedWorkerGUIDs.size(); ++i) {
    if (assignedWorkerGUIDs[i] == guid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TProductionDevice::GetAssignedWorkerAtIndex(int index) {
  if (index < 0 || index >= GetAssignedWorkerCount()) {
    return "";
  }
  return assignedWorkerGUIDs[index];
}

int TProductionDevice::GetAssignedWorkerCount() {
  return static_cast<int>(assignedWorkerGUIDs.size());
}

int TProductionDevice::HasAssignedWorker(const std::string& guid) {
  return GetAssignedWorkerIndex(guid) >= 0 ? 1 : 0;
}

// Several flags can be passed at once. With flags 5, enabling 2 gives 7, and disabling 4 gives 1;
// the other bits are untouched.
int TProductionDevice::SetUseableSkill(int skill, int enable) {
  if (enable) {
    useableSkills |= skill;
  } else {
    useableSkills &= ~skill;
  }
  return 0;
}

int TProductionDevice::HasUseableSkill(int skill) {
  return (useableSkills & skill) != 0 ? 1 : 0;
}

// The price is kept once stored, so a later change of the device type does not alter it.
int TProductionDevice::GetPrice() {
  if (price == 0) {
    price = GetPriceForDevice(deviceTypeID);
  }
  return price;
}

// A computer sells for 1500 whether or not its price has been stored yet, but a price set by hand
// to 4000 gives 2000.
int TProductionDevice::GetSellPrice() {
  if (price == 0) {
    return GetSellPriceForDevice(deviceTypeID);
  }
  return SaturateToInt(static_cast<float>(price) * 0.5f);
}

int TProductionDevice::GetSkillsForDevice(int type) {
  switch (type) {
    case TProductionDeviceTypes::COMPUTER:
      return TSkillTypes::writing | TSkillTypes::coding | TSkillTypes::gfx | TSkillTypes::sfx |
             TSkillTypes::animation;
    case TProductionDeviceTypes::MINIATURE:
    case TProductionDeviceTypes::LIGHTBOX:
      return TSkillTypes::gfx | TSkillTypes::animation;
    case TProductionDeviceTypes::SOUNDPULT:
      return TSkillTypes::sfx;
    default:
      return 0;
  }
}

// Expects a single flag, since the cases compare whole values: a light box asked for gfx and
// animation combined answers 0, not 3 or 1.
int TProductionDevice::GetSkillLevelForDevice(int skill, int type) {
  switch (type) {
    case TProductionDeviceTypes::COMPUTER:
      switch (skill) {
        case TSkillTypes::writing:
        case TSkillTypes::coding:
          return 3;
        default:
          // Covers every other value too, so a level of 1 here does not by itself show that the
          // computer offers the skill.
          return 1;
      }
    case TProductionDeviceTypes::MINIATURE:
      switch (skill) {
        case TSkillTypes::gfx:
          return 2;
        case TSkillTypes::animation:
          return 3;
        default:
          return 0;
      }
    case TProductionDeviceTypes::SOUNDPULT:
      return skill == TSkillTypes::sfx ? 2 : 0;
    case TProductionDeviceTypes::LIGHTBOX:
      switch (skill) {
        case TSkillTypes::gfx:
          return 3;
        case TSkillTypes::animation:
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

int TProductionDevice::GetSellPriceForDevice(int type) {
  return SaturateToInt(0.5f * static_cast<float>(GetPriceForDevice(type)));
}

// No entry is 0, so a price taken from here is never mistaken for one that is not yet set.
int TProductionDevice::GetPriceForDevice(int type) {
  switch (type) {
    case TProductionDeviceTypes::COMPUTER:
      return 3000;
    case TProductionDeviceTypes::MINIATURE:
      return 7500;
    case TProductionDeviceTypes::SOUNDPULT:
      return 2500;
    case TProductionDeviceTypes::LIGHTBOX:
      return 1000;
    default:
      return 10000;
  }
}

int TProductionDevice::Update() {
  return 0;
}

void TProductionDevice::FireWorkerEvent(const std::string& trigger, const std::string& guid) {
  auto data = std::make_shared<TData>();
  data->AddString("workerGUID", guid);
  // A device not owned by a shared pointer still fires, without a sender.
  TEventSimple::Create(trigger, data, weak_from_this().lock())->Trigger();
}

// Usable skills and price stay 0, so the skills have to be set separately, while the first
// GetPrice fills in 3000.
TProductionDevice_Computer::TProductionDevice_Computer() {
  deviceTypeID = TProductionDeviceTypes::COMPUTER;
}

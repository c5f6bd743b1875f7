/*
 * Keeps the state of one person: traits are drawn at construction, hiring and assignments are
 * recorded, and Update then moves energy and production points along with the world clock. Skill
 * access goes through one slot lookup, so a flag without a slot is turned away the same way
 * throughout. Assigning a device or production writes both sides of the link, the pointer here and
 * the GUID in the other object's worker list, and a release undoes both. Points need both links; a
 * creation feeds the production, fires an event and counts towards the next skill level.
 */
#include "game/game.person.base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TPersonBase)

namespace {

// Has to match the length of skillLevels and skillsUsed; it is also the modulus of the skill
// rotation.
constexpr int kSkillSlots = 6;

// The table slot of a skill flag, or -1 for voice, which has none.
int SkillSlot(int skill) {
  const int slot = TSkillTypes::GetIndex(skill);
  // Both bounds are tested here because callers index the fixed arrays with the result and only
  // check for a negative slot.
  return slot >= 0 && slot < kSkillSlots ? slot : -1;
}

double WorldNow() {
  return GetWorldTime().GetTimeGone();
}

int64_t WorldNowWhole() {
  return SaturateToLong(WorldNow());
}

// A percentage drawn from the framework's random source as a float fraction.
float RandPercent(int lo, int hi) {
  // The float divisor keeps the fraction: a draw of 90 gives 0.9, where integer division would
  // give 0.
  return static_cast<float>(RandRange(lo, hi)) / 100.0f;
}

}  // namespace

TPersonBase::TPersonBase() {
  // The order of the draws is part of the behaviour: the unseeded source repeats every run.
  productivityMod = RandPercent(90, 110);
  energyRecoverMod = RandPercent(90, 110);
  energyUseMod = RandPercent(90, 110);
  // The integer division rounds the draw down to a multiple of 25: 249 becomes 25 * 9 = 225.
  wageBase = 25 * (RandRange(150, 250) / 25);
  wageMod = RandPercent(80, 120);
  // A day up to 28 exists in each month, February included, so no combination of draws needs a
  // month-length check.
  const int day = RandRange(1, 28);
  const int month = RandRange(1, 12);
  const int year = RandRange(1940, 1967);
  // The parts carry no leading zeros, as in "1950-3-7", so the world-time parser has to accept
  // one-digit months and days.
  SetDayOfBirth(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
  // The two draws are independent, so the list can be empty, hold one entry or hold the same entry
  // twice. It is searched with find, so a duplicate changes nothing.
  if (RandRange(0, 100) < 50) {
    workShiftsUnwanted.push_back(RandRange(0, 3));
  }
  if (RandRange(0, 100) < 10) {
    workShiftsUnwanted.push_back(RandRange(0, 3));
  }
  // Has to follow the filling of the unwanted list, since -1 draws a shift that avoids its
  // entries. Called from a constructor, it runs this class's version even if a derived class
  // overrides it.
  SetWorkShift(-1);
}

std::string TPersonBase::GenerateGUID() const {
  return "person-" + std::to_string(id);
}

// --- Identity and birth -------------------------------------------------------------------------

int TPersonBase::SetFirstName(const std::string& name) {
  firstName = name;
  return 0;
}

int TPersonBase::SetLastName(const std::string& name) {
  lastName = name;
  return 0;
}

int TPersonBase::SetNickName(const std::string& name) {
  nickName = name;
  return 0;
}

std::string TPersonBase::GetNickName() {
  return nickName.empty() ? firstName : nickName;
}

std::string TPersonBase::GetFirstName() {
  return firstName;
}

std::string TPersonBase::GetLastName() {
  return lastName;
}

std::string TPersonBase::GetFullName() {
  return lastName.empty() ? firstName : firstName + " " + lastName;
}

int TPersonBase::SetDayOfBirth(const std::string& date) {
  std::string text = date.empty() ? "0000-00-00" : date;
  if (!date.empty()) {
    // There is one part more than there are dashes, and the loop adds "-01" for each part short of
    // three: "1950" becomes "1950-01-01" and "1950-3" becomes "1950-3-01".
    const auto parts = std::count(date.begin(), date.end(), '-') + 1;
    for (auto i = parts; i < 3; ++i) {
      text += "-01";
    }
  }
  timeDOB = GetWorldTime().GetTimeGoneFromString(text);
  return 0;
}

std::string TPersonBase::GetCountryCode() {
  return countryCode;
}

std::string TPersonBase::GetCountry() {
  return countryCode.empty() ? "" : GetLocale("COUNTRY_CODE_" + countryCode);
}

std::string TPersonBase::GetCountryLong() {
  return countryCode.empty() ? "" : GetLocale("COUNTRY_NAME_" + countryCode);
}

int TPersonBase::GetAge() {
  // A birth time of 0 or less counts as not set, and a clock that has not reached the birth yet
  // gives 0 instead of a negative age.
  if (timeDOB <= 0 || WorldNowWhole() < timeDOB) {
    return 0;
  }
  // The calendar reads a time below one second as "now", so a span that short is no age at all.
  const double span = WorldNow() - static_cast<double>(timeDOB);
  if (SaturateToLong(span) <= 0) {
    return 0;
  }
  // The elapsed span is handed to the calendar as if it were a point in time, and the year it
  // falls in serves as the age.
  return GetWorldTime().GetYear(span);
}

// --- Wage and employment ------------------------------------------------------------------------

int TPersonBase::GetWage() {
  return wage;
}

int TPersonBase::SetWage(int value) {
  wage = value;
  return 0;
}

int TPersonBase::CalculateWage() {
  // The exponent is the single-precision 0.9 taken into a double power.
  const double grown = std::pow(static_cast<double>(GetSkillLevelSum()), static_cast<double>(0.9f));
  // The skill part is made whole before the multiplication, so the wage differs from wageBase by a
  // multiple of 50. A skill sum of 1 with wageMod 1.0 gives wageBase + 50; a sum of 0 gives
  // wageBase.
  return wageBase + 50 * SaturateToInt(grown * static_cast<double>(wageMod));
}

int TPersonBase::SetWagePaid(int flag) {
  wagePaid = flag;
  return 0;
}

int TPersonBase::IsWagePaid() {
  return wagePaid;
}

int TPersonBase::IsHired() {
  return hired;
}

int TPersonBase::SetFired(int64_t time) {
  if (!hired) {
    return 0;
  }
  // The release resets timeHired to -1, so the hiring date is gone afterwards. It ignores the wage
  // and time arguments and does not write the fired fields, which are set here.
  SetHired(0, -1, time);
  fired = 1;
  timeFired = time == -1 ? WorldNowWhole() : time;
  return 1;
}

int TPersonBase::IsFired() {
  return fired;
}

int TPersonBase::SetHired(int flag, int wageValue, int64_t time) {
  // Hiring a person who is already hired stamps the time anew, clears wagePaid and sets the wage
  // again, but keeps both assignments.
  if (flag) {
    timeHired = time == -1 ? WorldNowWhole() : time;
    hired = 1;
    fired = 0;
    wagePaid = 0;
    // The value -1 asks for a calculation and so cannot be passed as an amount. Later level-ups do
    // not touch the stored wage.
    wage = wageValue == -1 ? CalculateWage() : wageValue;
    return 0;
  }
  timeHired = -1;
  hired = 0;
  // The worker list is updated through the pointer, so the call has to come before the reset,
  // which also gives up this person's share in the device.
  if (assignedProductionDevice) {
    assignedProductionDevice->RemoveAssignedWorker(GetGUID());
    assignedProductionDevice = nullptr;
  }
  if (assignedProduction) {
    assignedProduction->RemoveAssignedWorker(GetGUID());
    assignedProduction = nullptr;
  }
  return 0;
}

int64_t TPersonBase::GetTimeHired() {
  return timeHired;
}

// --- Skills -------------------------------------------------------------------------------------

int TPersonBase::GetSkillLevelSum() {
  int sum = 0;
  for (int i = 1; i <= 5; ++i) {
    sum += GetSkillLevel(TSkillTypes::GetAtIndex(i));
  }
  return sum;
}

float TPersonBase::GetAverageSkillLevel() {
  return static_cast<float>(GetSkillLevelSum()) / 6.0f;
}

int TPersonBase::GetSkillLevel(int skill) {
  const int slot = SkillSlot(skill);
  // The answer -1 keeps a flag without a slot apart from a real level of 0.
  return slot < 0 ? -1 : skillLevels[slot];
}

// Returns 1 whenever the flag has a slot, even if the level stays the same. The value is stored as
// given, without limits.
int TPersonBase::SetSkillLevel(int skill, int value) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  skillLevels[slot] = value;
  return 1;
}

int TPersonBase::ModifySkillLevel(int skill, int delta) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  skillLevels[slot] += delta;
  return 1;
}

int TPersonBase::GetSkillsUsed(int skill) {
  const int slot = SkillSlot(skill);
  return slot < 0 ? -1 : skillsUsed[slot];
}

int TPersonBase::SetSkillsUsed(int skill, int value) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  skillsUsed[slot] = value;
  return 1;
}

int TPersonBase::ModifySkillsUsed(int skill, int delta) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  skillsUsed[slot] += delta;
  return 1;
}

// --- Assignments --------------------------------------------------------------------------------

int TPersonBase::AssignProductionDevice(const std::shared_ptr<TProductionDevice>& device) {
  // Comparing before the null test means that null with nothing assigned ends here with 0, while
  // null with a device assigned goes on to the release.
  if (device == assignedProductionDevice) {
    return 0;
  }
  if (!device) {
    return RemoveAssignedProductionDevice();
  }
  if (assignedProductionDevice) {
    // The old device is told directly, not through RemoveAssignedProductionDevice, so the pointer
    // passes from the old device to the new one without being null in between.
    assignedProductionDevice->RemoveAssignedWorker(GetGUID());
  }
  assignedProductionDeviceTime = WorldNowWhole();
  // Stored before the device fires its event, so listeners already see the person seated.
  assignedProductionDevice = device;
  device->AssignWorker(GetGUID());
  return 1;
}

int TPersonBase::RemoveAssignedProductionDevice() {
  if (!assignedProductionDevice) {
    return 0;
  }
  assignedProductionDevice->RemoveAssignedWorker(GetGUID());
  assignedProductionDevice = nullptr;
  return 1;
}

int TPersonBase::AssignProduction(const std::shared_ptr<TProduction>& production) {
  if (production == assignedProduction) {
    return 0;
  }
  if (!production) {
    return RemoveAssignedProduction();
  }
  // Unlike the device switch, this leaves assignedProduction null for a moment. With nothing
  // assigned the call changes nothing.
  RemoveAssignedProduction();
  // Also the earliest start of the point timer: UpdateProductionPointCreation raises its last
  // creation time to this stamp, so a new production waits a full interval for its first points.
  assignedProductionTime = WorldNowWhole();
  assignedProduction = production;
  production->AssignWorker(GetGUID());
  return 1;
}

int TPersonBase::RemoveAssignedProduction() {
  if (!assignedProduction) {
    return 0;
  }
  assignedProduction->RemoveAssignedWorker(GetGUID());
  assignedProduction = nullptr;
  return 1;
}

// --- Work shift and energy ----------------------------------------------------------------------

// Unwanted entries are 0 to 3 while shifts are 1 to 4, so shift 4 is never refused and the
// drawing loop always ends.
int TPersonBase::SetWorkShift(int shift) {
  if (shift == -1) {
    do {
      shift = RandRange(1, 4);
    } while (std::find(workShiftsUnwanted.begin(), workShiftsUnwanted.end(), shift) !=
             workShiftsUnwanted.end());
  }
  int start = 0;
  switch (shift) {
    case 1:
      start = RandRange(6, 8);
      break;
    case 2:
      start = RandRange(10, 14);
      break;
    case 3:
      start = RandRange(18, 20);
      break;
    case 4:
      start = RandRange(22, 24);
      break;
    default:
      // A number outside 1 to 4 is replaced by a draw that does not consult the unwanted list. The
      // drawn number has a case of its own, so the recursion goes one step deep.
      return SetWorkShift(RandRange(1, 4));
  }
  workShift = shift;
  // The modulo wraps both hours into one day. With workHours at 9, a start of 22 ends at 31 % 24 =
  // 7, and a start of 24 becomes 0 and ends at 9.
  workStartHour = start % 24;
  workEndHour = (workStartHour + workHours) % 24;
  return 0;
}

bool TPersonBase::IsWorkHour(int startHour, int endHour, int hour) {
  if (startHour <= endHour) {
    return startHour <= hour && hour < endHour;
  }
  // Past midnight one of the two tests is enough: 22 to 7 covers 23 and 3 but not 12. Equal hours
  // have been handled above, where no hour can pass both tests.
  return hour >= startHour || hour < endHour;
}

bool TPersonBase::IsWorkHour(int hour) const {
  return IsWorkHour(workStartHour, workEndHour, hour);
}

int TPersonBase::ResetEnergyRecoverValues() {
  return GenerateEnergyRecoverValues(0);
}

int TPersonBase::GenerateEnergyRecoverValues(int level) {
  if (level == -1) {
    level = energyRecoverLevel + 1;
  }
  // Asking for the next level at level 3 gives 4, which is cut back to 3. Without the cap, 4 would
  // land in the default branch and bring back the high thresholds of level 0.
  level = std::min(level, energyRecoverLevelMax);
  energyRecoverLevel = level;

  // Higher levels let the person work longer before resting: the threshold falls from 65 to 75 %
  // at level 0 to 5 to 20 % at level 3. The second number is an amount on top of the first, not a
  // threshold itself.
  float at = 0.0f;
  float to = 0.0f;
  switch (level) {
    case 1:
      at = RandPercent(50, 60);
      to = RandPercent(5, 10);
      break;
    case 2:
      at = RandPercent(30, 40);
      to = RandPercent(5, 10);
      break;
    case 3:
      at = RandPercent(5, 20);
      to = RandPercent(5, 10);
      break;
    default:
      at = RandPercent(65, 75);
      to = RandPercent(10, 20);
      break;
  }
  // Single precision throughout, so 70 % of 100000 is 70000, not 69999.
  const float max = static_cast<float>(energyMax);
  energyRecoverAt = SaturateToInt(at * max);
  // With 0.70 and 0.15 of 100000, rest starts below 70000 and ends at 70000 + 15000 = 85000.
  energyRecoverTo = SaturateToInt(to * max + static_cast<float>(energyRecoverAt));
  return 0;
}

float TPersonBase::GetEnergyRecoverAtPercentage() {
  return static_cast<float>(energyRecoverAt) / static_cast<float>(energyMax);
}

float TPersonBase::GetEnergyRecoverToPercentage() {
  return static_cast<float>(energyRecoverTo) / static_cast<float>(energyMax);
}

// A fraction with 1.0 as full, so 50000 of 100000 gives 0.5. The division relies on energyMax not
// being 0.
float TPersonBase::GetEnergyPercentage() {
  return static_cast<float>(energy) / static_cast<float>(energyMax);
}

int TPersonBase::SetEnergy(int value) {
  energy = std::max(0, std::min(value, energyMax));
  return 0;
}

int TPersonBase::AddEnergy(int delta) {
  // Widened so that a large delta cannot overflow before the clamp.
  const int64_t sum = static_cast<int64_t>(energy) + delta;
  // This clamp only makes the cast back to int lossless; SetEnergy then applies the range from 0
  // to energyMax.
  return SetEnergy(static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
}

// --- Action state and task ----------------------------------------------------------------------

int TPersonBase::SetActionState(int state) {
  // An unchanged state keeps its stamps, so they tell when the state began and not when it was
  // last requested.
  if (state == actionState) {
    return 0;
  }
  actionState = state;
  actionStateTime = Time::GetTimeGone();
  actionStateWorldTime = WorldNowWhole();
  return 1;
}

int TPersonBase::SetCurrentTask(int task) {
  if (task == currentTask) {
    return 0;
  }
  currentTask = task;
  currentTaskTime = Time::GetTimeGone();
  currentTaskWorldTime = WorldNowWhole();
  return 1;
}

int TPersonBase::StartIdling() {
  return SetActionState(TPersonActionStates::IDLE);
}

int TPersonBase::StopIdling() {
  return SetActionState(TPersonActionStates::NONE);
}

int TPersonBase::IsIdling() {
  return actionState == TPersonActionStates::IDLE ? 1 : 0;
}

int TPersonBase::IsDespawned() {
  return actionState == TPersonActionStates::DESPAWNED ? 1 : 0;
}

int TPersonBase::IsSpawningOrDespawning() {
  return actionState == TPersonActionStates::SPAWNING ||
                 actionState == TPersonActionStates::DESPAWNING
             ? 1
             : 0;
}

int TPersonBase::OnGoToWork() {
  // Reset before the event, so that listeners already see the thresholds of level 0.
  ResetEnergyRecoverValues();
  FireEvent("person.onGoToWork");
  return 0;
}

int TPersonBase::OnGoHome() {
  FireEvent("person.onGoHome");
  return 0;
}

// --- Production points and updates --------------------------------------------------------------

int TPersonBase::GetProductionPointCreationInterval() {
  // A higher modifier shortens the wait: 1.0 gives 600 seconds, 1.1 gives 545.
  return SaturateToInt(600.0 / static_cast<double>(productivityMod));
}

int TPersonBase::GetEnergyUpdateInterval() {
  return SaturateToInt(120.0 * static_cast<double>(energyUpdateIntervalMod));
}

// Slot 0 (no skill) never qualifies, as no device offers skill 0, and voice is never visited.
int TPersonBase::GetNextProductionPointSkillType() {
  const int last = TSkillTypes::GetIndex(lastProductionPointSkillType);
  for (int i = 1; i <= 5; ++i) {
    // The modulo wraps the rotation: after slot 3 the order is 4, 5, 0, 1, 2. Slot 3 itself is not
    // tried, but it stays the result if none of these qualifies.
    const int flag = TSkillTypes::GetAtIndex((last + i) % kSkillSlots);
    if (GetSkillLevel(flag) > 0 && assignedProductionDevice &&
        assignedProductionDevice->HasUseableSkill(flag)) {
      lastProductionPointSkillType = flag;
      break;
    }
  }
  Print(std::to_string(lastProductionPointSkillType));
  return lastProductionPointSkillType;
}

int TPersonBase::CreateProductionPoints() {
  if (!assignedProduction || !assignedProductionDevice) {
    return 0;
  }
  const int flag = GetNextProductionPointSkillType();
  const int level = GetSkillLevel(flag);
  const int points = level;
  Print(GetWorldTime().GetFormattedDate(-1, "h:i d.m.y") + ":  create production skill type: " +
        std::to_string(flag) + "  skillLevel: " + std::to_string(level) +
        "  points: " + std::to_string(points) + "  used: " + std::to_string(GetSkillsUsed(flag)));
  assignedProduction->ModifyProductionPoints(flag, points);

  auto data = std::make_shared<TData>();
  data->AddNumber("skillType", flag).AddNumber("points", points);
  // Fired before the use is counted, so listeners see the use count and level from which the
  // points were made.
  FireEvent("person.onCreateProductionPoints", data);

  ModifySkillsUsed(flag, 1);
  // Equality on a count growing by one: each threshold is met once.
  const int newLevel = GetSkillLevel(flag);
  const int used = GetSkillsUsed(flag);
  // The count is not reset on a level-up: level 0 rises at 10 uses, level 1 at 50 in total. The
  // table ends with level 14, so a person at level 15 gains no more levels here.
  if (newLevel >= 0 && newLevel < static_cast<int>(skillsUsedLevelUps.size()) &&
      used == skillsUsedLevelUps[newLevel]) {
    ModifySkillLevel(flag, 1);
  }
  return 1;
}

int TPersonBase::UpdateProductionPointCreation() {
  // Time spent before the assignment does not count, or a person who had long been without a
  // production would create points at once.
  if (lastProductionPointCreationTime < assignedProductionTime) {
    lastProductionPointCreationTime = assignedProductionTime;
  }
  const double due =
      static_cast<double>(lastProductionPointCreationTime + GetProductionPointCreationInterval());
  // A failed creation keeps the old time, so the next update tries again.
  if (WorldNow() > due && CreateProductionPoints()) {
    // Stamped with the current time and not the due time, so intervals missed in a clock jump are
    // not made up.
    lastProductionPointCreationTime = WorldNowWhole();
  }
  return 0;
}

// One step per call however far the clock jumped.
int TPersonBase::UpdateEnergy() {
  if (WorldNow() < static_cast<double>(lastEnergyUpdateTime + GetEnergyUpdateInterval())) {
    return 0;
  }
  // Other states leave the energy alone, but the time is stamped for them too, so no backlog waits
  // for the return to work. With energyUseMod 1.0 a full 100000 lasts 200 working steps of 500.
  if (actionState == TPersonActionStates::WORKING) {
    AddEnergy(SaturateToInt(-500.0f * energyUseMod));
  } else if (actionState == TPersonActionStates::IDLE) {
    AddEnergy(SaturateToInt(200.0f * energyRecoverMod));
  }
  lastEnergyUpdateTime = WorldNowWhole();
  return 1;
}

int TPersonBase::UpdateOnMinute() {
  return 0;
}

int TPersonBase::Update() {
  UpdateEnergy();
  UpdateProductionPointCreation();
  return 0;
}

void TPersonBase::FireEvent(const std::string& trigger, const std::shared_ptr<TData>& data) {
  // Locking the weak pointer gives null when no shared_ptr owns the person, where shared_from_this
  // would throw.
  TEventSimple::Create(trigger, data, weak_from_this().lock())->Trigger();
}

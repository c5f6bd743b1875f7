/*
 * Keeps a project's points per skill, its workers and its start and end times, and decides with
 * the help of its contract when the project is over. Skill flags are turned into table slots
 * before points are read or written, so a flag without a slot leaves the tables alone. An update
 * compares points with requirements, marks the result on the contract and stamps the end time.
 * Whether the production runs or has ended is not stored but worked out from the two times and the
 * world clock.
 */
#include "game/game.production.h"

#include "game/game.gameconstants.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TProductionCompetition)
QUORM_REGISTER_CLASS(TProductionContract)
QUORM_REGISTER_CLASS(TProduction)

namespace {

// Must equal the size of the point arrays in the header, because SkillSlot and the loop in Update
// index them up to this bound.
constexpr int kSkillSlots = 6;

// The table slot of a skill flag, or -1 for voice, which has none.
int SkillSlot(int skill) {
  // Voice has index 6, which fails the upper bound and becomes -1. A combination of flags has
  // index 0 and so lands in slot 0.
  const int slot = TSkillTypes::GetIndex(skill);
  return slot >= 0 && slot < kSkillSlots ? slot : -1;
}

int64_t WorldNow() {
  return SaturateToLong(GetWorldTime().GetTimeGone());
}

}  // namespace

// --- TProductionContract ------------------------------------------------------------------------

int TProductionContract::GetRequiredProductionPoints(int skill) {
  const int slot = SkillSlot(skill);
  return slot < 0 ? -1 : requiredProductionPoints[slot];
}

int TProductionContract::SetRequiredProductionPoints(int skill, int points) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  requiredProductionPoints[slot] = points;
  return 1;
}

// Sets only the running flag and the start time; the deadline and the result flags keep their
// values.
int TProductionContract::Start() {
  running = 1;
  timeContractStart = WorldNow();
  return 0;
}

int TProductionContract::Finish() {
  running = 0;
  return 0;
}

int TProductionContract::IsRunning() {
  return running;
}

int TProductionContract::SetFulfilled() {
  fulfilled = 1;
  return 0;
}

int TProductionContract::SetFailed() {
  failed = 1;
  return 0;
}

// --- TProduction --------------------------------------------------------------------------------

std::string TProduction::GenerateGUID() const {
  return "product-" + std::to_string(id);
}

int TProduction::GetProductionPointsSum() {
  int sum = 0;
  for (const int points : productionPoints) {
    sum += points;
  }
  return sum;
}

int TProduction::GetProductionPoints(int skill) {
  const int slot = SkillSlot(skill);
  return slot < 0 ? -1 : productionPoints[slot];
}

int TProduction::SetProductionPoints(int skill, int points) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  productionPoints[slot] = points;
  return 1;
}

int TProduction::ModifyProductionPoints(int skill, int delta) {
  const int slot = SkillSlot(skill);
  if (slot < 0) {
    return 0;
  }
  productionPoints[slot] += delta;
  return 1;
}

int TProduction::AssignWorker(const std::string& guid) {
  if (HasAssignedWorker(guid)) {
    return 0;
  }
  // Both lists grow together, so one index names a worker and that worker's start time.
  assignedWorkerGUIDs.push_back(guid);
  assignedWorkerTimes.push_back(WorldNow());
  return 1;
}

int TProduction::RemoveAssignedWorker(const std::string& guid) {
  const int index = GetAssignedWorkerIndex(guid);
  if (index < 0) {
    return 0;
  }
  assignedWorkerGUIDs.erase(assignedWorkerGUIDs.begin() + index);
  assignedWorkerTimes.erase(assignedWorkerTimes.begin() + index);
  return 1;
}

int TProduction::GetAssignedWorkerIndex(const std::string& guid) {
  for (size_t i = 0; i < assignedWorkerGUIDs.size(); ++i) {
    if (assignedWorkerGUIDs[i] == guid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TProduction::GetAssignedWorkerCount() {
  return static_cast<int>(assignedWorkerGUIDs.size());
}

int TProduction::HasAssignedWorker(const std::string& guid) {
  return GetAssignedWorkerIndex(guid) >= 0 ? 1 : 0;
}

int TProduction::StartProduction() {
  timeProductionStart = WorldNow();
  // Clearing the end reopens a production that had ended; points and workers are kept.
  timeProductionEnd = -1;
  return 0;
}

int TProduction::EndProduction() {
  timeProductionEnd = WorldNow();
  return 0;
}

// An end time in the future does not count yet: with an end of 500, a clock at 499.5 gives 0 and
// at 500 gives 1.
int TProduction::HasEnded() {
  return timeProductionEnd >= 0 &&
                 static_cast<double>(timeProductionEnd) <= GetWorldTime().GetTimeGone()
             ? 1
             : 0;
}

int TProduction::IsRunning() {
  return timeProductionStart >= 0 && !HasEnded() ? 1 : 0;
}

int TProduction::Update() {
  if (!contract || !contract->IsRunning()) {
    return 0;
  }
  bool met = true;
  for (int slot = 0; slot < kSkillSlots; ++slot) {
    // Reaching the number exactly is enough: 10 points meet a requirement of 10, 9 do not. A slot
    // that requires 0 is met without any work.
    if (productionPoints[slot] < contract->requiredProductionPoints[slot]) {
      met = false;
      break;
    }
  }
  // Requirements are tested before the deadline, so points that are complete in the same update in
  // which the deadline has passed still fulfil the contract.
  if (met) {
    contract->SetFulfilled();
    EndProduction();
  } else if (contract->timeContractEnd >= 0 &&
             static_cast<double>(contract->timeContractEnd) <= GetWorldTime().GetTimeGone()) {
    contract->SetFailed();
    EndProduction();
  }
  return 0;
}

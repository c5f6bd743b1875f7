#pragma once
// Productions: the project the company works on, collecting production points per skill, with
// the persons assigned to it and its start and end world times; and the contract that sets the
// required points and a deadline. A production owns its contract. Main thread only.
//
// Per-skill tables have six slots addressed by TSkillTypes::GetIndex(flag): 1 writing to
// 5 animation, 0 for anything that is not a single skill flag. Voice (index 6) has no slot: its
// getters answer -1 and its setters change nothing. World times are whole world seconds, -1 for
// "not set".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorm/base.framework.entity.h"

// Average points of a competing production; kept for the record, nothing uses it.
class TProductionCompetition : public TObject {
  QUORM_CLASS(TProductionCompetition, TObject)
 public:
  std::array<int, 6> averageProductionPoints{};
};

// Required points per skill slot and a deadline. Only a running contract takes part in its
// production's update; the game rules read profit, penalty and the result flags directly.
class TProductionContract : public TObject {
  QUORM_CLASS(TProductionContract, TObject)
 public:
  std::array<int, 6> requiredProductionPoints{};
  int64_t timeContractStart = -1;
  int64_t timeContractEnd = -1;  // deadline; negative means none
  int profit = 0;
  int penalty = 0;
  int running = 0;
  int fulfilled = 0;
  int failed = 0;

  // -1 for a skill without a slot.
  virtual int GetRequiredProductionPoints(int skill);
  // 1 after storing, 0 for a skill without a slot.
  virtual int SetRequiredProductionPoints(int skill, int points);
  // Running from now on. Returns 0.
  virtual int Start();
  virtual int Finish();
  virtual int IsRunning();
  virtual int SetFulfilled();
  virtual int SetFailed();
};

class TProduction : public TEntityBase {
  QUORM_CLASS(TProduction, TEntityBase)
 public:
  std::string name;
  int64_t timeProductionStart = -1;  // negative: not started
  int64_t timeProductionEnd = -1;    // negative: open
  std::shared_ptr<TProductionContract> contract;
  std::array<int, 6> productionPoints{};
  std::vector<std::string> assignedWorkerGUIDs;  // in assignment order
  std::vector<int64_t> assignedWorkerTimes;      // parallel to assignedWorkerGUIDs

  // "product-<id>"; only a later SetGUID("") gives it, a new production keeps the base's form.
  std::string GenerateGUID() const override;

  virtual int GetProductionPointsSum();
  // -1 for a skill without a slot.
  virtual int GetProductionPoints(int skill);
  // 1 after storing, 0 for a skill without a slot.
  virtual int SetProductionPoints(int skill, int points);
  // 1 after adding, 0 for a skill without a slot.
  virtual int ModifyProductionPoints(int skill, int delta);
  // 0 when already assigned; otherwise appends the GUID with the world time now. No event.
  virtual int AssignWorker(const std::string& guid);
  // 0 when not assigned; the others keep their order.
  virtual int RemoveAssignedWorker(const std::string& guid);
  // Exact comparison; -1 when absent.
  virtual int GetAssignedWorkerIndex(const std::string& guid);
  virtual int GetAssignedWorkerCount();
  virtual int HasAssignedWorker(const std::string& guid);
  // Starts now with an open end. Returns 0.
  virtual int StartProduction();
  // Ends now. Returns 0.
  virtual int EndProduction();
  virtual int HasEnded();
  virtual int IsRunning();
  // While the contract runs: ends the production when every requirement is met (fulfilled) or
  // the deadline has passed (failed). The contract keeps running, so every later update tests
  // again and moves the end to now. Returns 0.
  virtual int Update();
};

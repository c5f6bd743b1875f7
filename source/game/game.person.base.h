#pragma once
// The model of one person of the game, applicant or employee: identity, employment and wage,
// skills with their use counts, energy, work shift, the action state and task that the person's
// map unit drives, and the assignment to a production device and a production, from which the
// person creates production points at a fixed world-time interval.
//
// The game rules own the persons; a person holds its device and production by reference, they
// hold the person only by GUID. A person must be owned by a std::shared_ptr to appear as the
// sender of its events. Main thread only.
//
// Times are world seconds (GetWorldTime().GetTimeGone()) stored truncated as 64-bit integers, -1
// for "not set", except actionStateTime and currentTaskTime, which are real milliseconds.
// Skill tables have six slots addressed by TSkillTypes::GetIndex(flag); voice has none: its
// getters answer -1, its setters 0.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game.production.h"
#include "game/game.productiondevices.h"
#include "quorm/base.framework.entity.h"
#include "quorm/base.util.data.h"

class TPersonBase : public TEntityBase {
  QUORM_CLASS(TPersonBase, TEntityBase)
 public:
  static constexpr int energyRecoverLevelMax = 3;
  // Entry L is the use count at which a skill of level L rises to L + 1.
  static constexpr std::array<int, 15> skillsUsedLevelUps = {
      10,    50,    100,   250,    500,    1000,   2500,   5000,
      10000, 25000, 50000, 100000, 250000, 500000, 1000000};

  std::string lastName;
  std::string firstName;
  std::string nickName;  // empty: the first name is used
  int gender = 0;        // person generator's code: 1 male, 2 female
  std::string countryCode = "US";
  float wageMod = 1.0f;
  int wageBase = 0;
  int wage = 0;  // fixed at hiring
  int wagePaid = 0;
  int reputationMinimum = 0;
  int64_t timeDOB = 0;
  int64_t timeHired = -1;
  int hired = 0;
  int64_t timeFired = -1;
  int fired = 0;  // stays set until hired again
  std::array<int, 6> skillLevels{};
  std::array<int, 6> skillsUsed{};  // production-point creations per skill slot
  int lastProductionPointSkillType = 0;
  int64_t lastProductionPointCreationTime = 0;
  float productivityMod = 1.0f;  // divides the production-point interval
  std::shared_ptr<TProductionDevice> assignedProductionDevice;
  int64_t assignedProductionDeviceTime = 0;
  std::shared_ptr<TProduction> assignedProduction;
  int64_t assignedProductionTime = 0;
  int actionState = 0;  // TPersonActionStates
  int64_t actionStateTime = -1;
  int64_t actionStateWorldTime = -1;
  int64_t nextActionStateWorldTime = -1;  // end of the idle period; the map unit writes it
  int currentTask = 0;                    // TPersonTasks
  int64_t currentTaskTime = -1;
  int64_t currentTaskWorldTime = -1;
  int energyRecoverAt = 50000;  // a working person below this stops to rest
  int energyRecoverTo = 60000;  // a resting person from this goes back to work
  int energyRecoverLevel = 0;
  int energy = 100000;
  int energyMax = 100000;
  float energyUseMod = 1.0f;
  float energyRecoverMod = 1.0f;
  float energyUpdateIntervalMod = 1.0f;
  int64_t lastEnergyUpdateTime = 0;
  int workStartHour = 8;
  int workEndHour = 16;
  int workHours = 9;
  int workShift = 0;  // 1 to 4
  std::vector<int> workShiftsUnwanted;

  // Draws the personal modifiers, base wage, birth date, unwanted shifts and a shift, in that
  // order, from the framework's random source.
  TPersonBase();

  // "person-<id>"; only a later SetGUID("") gives it, a new person keeps the base's form.
  std::string GenerateGUID() const override;

  // Identity and birth.
  virtual int SetFirstName(const std::string& name);
  virtual int SetLastName(const std::string& name);
  virtual int SetNickName(const std::string& name);
  virtual std::string GetNickName();
  virtual std::string GetFirstName();
  virtual std::string GetLastName();
  virtual std::string GetFullName();
  // "year-month-day"; missing month or day become "01", an empty text "0000-00-00".
  virtual int SetDayOfBirth(const std::string& date);
  virtual std::string GetCountryCode();
  virtual std::string GetCountry();
  virtual std::string GetCountryLong();
  // Whole world years since the birth; 0 without a birth date or before it.
  virtual int GetAge();

  // Wage and employment.
  virtual int GetWage();
  virtual int SetWage(int value);
  virtual int CalculateWage();
  virtual int SetWagePaid(int flag);
  virtual int IsWagePaid();
  virtual int IsHired();
  // Not hired: 0. Otherwise released without hiring, marked fired at `time` (-1: now); 1.
  virtual int SetFired(int64_t time = -1);
  virtual int IsFired();
  // Hiring stamps the time (-1: now) and fixes the wage (-1: calculated now); releasing drops the
  // device and production assignments and leaves the fired mark as it is. Returns 0.
  virtual int SetHired(int flag, int wageValue = -1, int64_t time = -1);
  virtual int64_t GetTimeHired();

  // Skills.
  // Levels of writing to animation; slot 0 and voice do not count.
  virtual int GetSkillLevelSum();
  // The sum divided by 6.
  virtual float GetAverageSkillLevel();
  virtual int GetSkillLevel(int skill);
  virtual int SetSkillLevel(int skill, int value);
  virtual int ModifySkillLevel(int skill, int delta);
  virtual int GetSkillsUsed(int skill);
  virtual int SetSkillsUsed(int skill, int value);
  virtual int ModifySkillsUsed(int skill, int delta);

  // Assignments. The device and production learn of the person through their worker lists.
  // 0 for the device already assigned; a null device releases the assignment.
  virtual int AssignProductionDevice(const std::shared_ptr<TProductionDevice>& device);
  virtual int RemoveAssignedProductionDevice();
  // 0 for the production already assigned; a null production releases the assignment.
  virtual int AssignProduction(const std::shared_ptr<TProduction>& production);
  virtual int RemoveAssignedProduction();

  // Work shift and energy.
  // 1 to 4; -1 draws a shift the person does not refuse; anything else draws any shift.
  virtual int SetWorkShift(int shift);
  // Whether a shift from the start hour to the end hour covers an hour of the day (0 to 23): the
  // start hour is the first hour at work, the end hour the first one at home again. An end hour
  // below the start hour means the shift runs on past midnight; equal hours make no shift.
  static bool IsWorkHour(int startHour, int endHour, int hour);
  // The person's own shift.
  bool IsWorkHour(int hour) const;
  virtual int ResetEnergyRecoverValues();
  // -1: the next level. Levels stop at energyRecoverLevelMax.
  virtual int GenerateEnergyRecoverValues(int level);
  virtual float GetEnergyRecoverAtPercentage();
  virtual float GetEnergyRecoverToPercentage();
  virtual float GetEnergyPercentage();
  // Clamped to 0 .. energyMax.
  virtual int SetEnergy(int value);
  virtual int AddEnergy(int delta);

  // Action state and task; 1 when changed (times stamped), 0 when unchanged.
  virtual int SetActionState(int state);
  virtual int SetCurrentTask(int task);
  virtual int StartIdling();
  // Always leaves NONE.
  virtual int StopIdling();
  virtual int IsIdling();
  virtual int IsDespawned();
  virtual int IsSpawningOrDespawning();
  // Energy recovery back to level 0, then "person.onGoToWork".
  virtual int OnGoToWork();
  virtual int OnGoHome();

  // Production points and updates.
  // World seconds between two creations.
  virtual int GetProductionPointCreationInterval();
  // World seconds between two energy steps.
  virtual int GetEnergyUpdateInterval();
  // The next skill, rotating from the last one used over those the person has (level above 0)
  // and the device offers; the last one stays when none qualifies.
  virtual int GetNextProductionPointSkillType();
  // Needs both a device and a production: adds points (the skill's level) to the production,
  // announces them with "person.onCreateProductionPoints", counts the use and levels up on the
  // threshold. 1 when points were created.
  virtual int CreateProductionPoints();
  // Creates points once an interval has passed since the last creation (or the assignment).
  virtual int UpdateProductionPointCreation();
  // One energy step per interval: down while working, up while idling. 1 when taken.
  virtual int UpdateEnergy();
  virtual int UpdateOnMinute();
  // Energy step, then production points.
  virtual int Update();

 protected:
  // Fires the event at once with this person as sender (none when not shared-owned).
  void FireEvent(const std::string& trigger, const std::shared_ptr<TData>& data = nullptr);
};

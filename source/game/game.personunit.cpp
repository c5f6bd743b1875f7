/*
 * Moves one person around the office map and decides whether it comes in, seeks a free device,
 * works, wanders, waits or goes home. Update drives this: it settles presence from employment and
 * work hours, drops or replans a route the map no longer allows, picks a new target if the person
 * is undecided, and then hands over to the base unit. The decisions are kept in the person's
 * current task and action state, while the unit holds route, target item and look direction.
 * OnReachTarget turns an arrival into the next state. A person must be bound through SetPerson
 * before Update runs, because Update throws without one.
 */
#include "game/game.personunit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.tilemap.base.map.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "platform/platform.system.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.random.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.time.h"

// SetPerson registers its listeners by these two strings, so a renamed handler has to be changed
// in both places.
QUORM_REGISTER_CLASS_WITH(TTileMapPersonUnit, [](TTypeInfo& t) {
  t.Method("onAssignWorker", &TTileMapPersonUnit::onAssignWorker);
  t.Method("onCreateProductionPoints", &TTileMapPersonUnit::onCreateProductionPoints);
})

std::function<TRenderableEntityPtr(const std::string&, int32_t)>
    TTileMapPersonUnit::thoughtBubbleFactory;
// While this is empty, Render draws the frame through the sprite registry instead.
std::function<int(const std::string&, float, float)> TTileMapPersonUnit::drawSprite;
// While this is empty, no unit counts as selected, so Render skips the debug text even in debug
// mode.
std::function<bool(const TPerson&)> TTileMapPersonUnit::isSelectedPerson;
std::function<void(const std::string&, float, float, float)> TTileMapPersonUnit::drawDebugLine;

namespace {

// Numbers start at 1: ("idle_down", 5) gives "idle_down_1" to "idle_down_5". A count below 1 gives
// an empty list.
std::vector<std::string> FrameNames(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(prefix + "_" + std::to_string(i));
  }
  return names;
}

// The result can be null while no office map exists, so callers check it before use.
std::shared_ptr<TGameOfficeMap> OfficeMap() {
  return GetGameBase()->buildingTileMap;
}

// The first device item at the cell whose device the rules still know.
bool DeviceItemAt(int32_t col, int32_t row, TGameDeviceItemInfo& item,
                  std::shared_ptr<TProductionDevice>& device) {
  auto office = OfficeMap();
  if (!office) {
    return false;
  }
  // An item whose device is no longer found is passed over, so a later item on the same cell can
  // still match. Both output arguments are written only on success.
  for (const auto& candidate : office->GetDeviceItemsAtGridPos(col, row)) {
    auto found = GetGameBase()->GetProductionDevice(candidate.deviceGUID);
    if (found) {
      item = candidate;
      device = found;
      return true;
    }
  }
  return false;
}

}  // namespace

TTileMapPersonUnit::TTileMapPersonUnit() {
  const std::vector<std::string> directions = {"down", "up", "left", "right"};
  std::vector<std::vector<std::string>> idleNames;
  std::vector<std::vector<std::string>> walkNames;
  for (const auto& direction : directions) {
    idleNames.push_back(FrameNames("idle_" + direction, 5));
    walkNames.push_back(FrameNames("walk_" + direction, 8));
  }
  // The first idle frame is held for a random time per unit, so people standing side by side do
  // not move in step. With 600 drawn, one idle cycle lasts 600 + 4 * 150 = 1200.
  const std::vector<int32_t> idleTimes = {RandRange(500, 800), 150, 150, 150, 150};
  auto animations = GetFrameAnimations();
  animations->Set(TSpriteFrameAnimation::CreateSimpleWithSpriteNames(
                      "default", FrameNames("idle_down", 5), 110, 0, 0, 0),
                  "");
  // The names must stay "idle_" or "walk_" plus the direction, because GetAnimationToUse builds
  // the same strings to select one.
  for (size_t i = 0; i < directions.size(); ++i) {
    animations->Set(TSpriteFrameAnimation::CreateWithSpriteNames("idle_" + directions[i],
                                                                 idleNames[i], idleTimes, -1, 0, 0),
                    "");
  }
  for (size_t i = 0; i < directions.size(); ++i) {
    animations->Set(TSpriteFrameAnimation::CreateSimpleWithSpriteNames("walk_" + directions[i],
                                                                       walkNames[i], 100, -1, 0, 0),
                    "");
  }
  // Drawn once per unit, so each person keeps its own slightly different walking speed.
  baseVelocity = static_cast<float>(RandRange(90, 100));
}

std::string TTileMapPersonUnit::GetPersonGUID() const {
  return person ? person->GetGUID() : "";
}

// No path and an empty path both count as 0, so "at least 1" is the test for having a route
// throughout this code.
int TTileMapPersonUnit::PathLength() const {
  return path ? static_cast<int>(path->size()) : 0;
}

// --- binding ------------------------------------------------------------------------------------

int TTileMapPersonUnit::UnsetPerson() {
  if (!person) {
    return 0;
  }
  // The links go before the person does, so events meant for the old binding no longer reach this
  // unit.
  if (EventManager) {
    EventManager->unregisterListenersByLinks(_registeredPersonEventListeners);
  }
  _registeredPersonEventListeners.clear();
  person = nullptr;
  return 0;
}

// Unbinding first keeps a second call from leaving two sets of listeners; null simply leaves the
// unit unbound. The listeners need shared_from_this, so the unit must already be held by a
// shared_ptr, which rules out a call from the constructor.
int TTileMapPersonUnit::SetPerson(const std::shared_ptr<TPerson>& newPerson) {
  UnsetPerson();
  if (!newPerson) {
    return 0;
  }
  person = newPerson;
  // Someone who already has a device is put on its seat at once instead of walking there.
  if (person->assignedProductionDevice) {
    MoveToProductionDevice(person->assignedProductionDevice->GetGUID());
  }
  _registeredPersonEventListeners.push_back(EventManager->registerListenerMethod(
      "productiondevice.onAssignWorker", shared_from_this(), "onAssignWorker"));
  _registeredPersonEventListeners.push_back(EventManager->registerListenerMethod(
      "person.onCreateProductionPoints", shared_from_this(), "onCreateProductionPoints", person));
  return 0;
}

int TTileMapPersonUnit::onAssignWorker(const TEventPtr& event) {
  if (!event) {
    return 0;
  }
  auto device = std::dynamic_pointer_cast<TProductionDevice>(event->GetSender());
  if (!device) {
    return 0;
  }
  auto data = event->GetData();
  // The assignment listener is registered without a person, so the worker's GUID decides whether
  // this unit is meant. Missing data gives an empty GUID.
  const std::string worker = data ? data->GetString("workerGUID", "") : "";
  if (person && person->GetGUID() == worker) {
    MoveToProductionDevice(device->GetGUID());
  }
  return 0;
}

int TTileMapPersonUnit::onCreateProductionPoints(const TEventPtr& event) {
  auto data = event ? event->GetData() : nullptr;
  const int points = data ? data->GetInt("points", 0) : 0;
  // Only gains need a sign added: 5 shows "+5", 0 shows "0" and -3 keeps its own minus. An event
  // without data shows "0".
  CreateThoughtBubble(0, points > 0 ? "+" + std::to_string(points) : std::to_string(points), 0);
  return 0;
}

// --- placement and targets ----------------------------------------------------------------------

int TTileMapPersonUnit::PlaceAtSpawnPoint() {
  PlaceOnMapGrid(spawnCol, spawnRow);
  lookDirection = TLookDirection::UP;
  return 0;
}

// The old target is dropped before the unit is moved, so it does not resume a route planned from
// elsewhere. SPAWNING makes GetSpawnFade fade the figure in and lets
// UpdateSpawningAndDespawningAction finish the entry.
int TTileMapPersonUnit::StartFromSpawnPoint() {
  RemoveTarget();
  PlaceAtSpawnPoint();
  SetPersonActionState(TPersonActionStates::SPAWNING);
  return 0;
}

// Returns 1 when a new trip begins and 0 when one is already under way, so repeated calls do not
// restart the route. The task set here is what makes OnReachTarget choose DESPAWNING on arrival.
int TTileMapPersonUnit::GoToSpawnPoint() {
  if (GetPersonCurrentTask() == TPersonTasks::GO_TO_SPAWN_POINT) {
    return 0;
  }
  RemoveTarget();
  SetTarget(spawnCol, spawnRow);
  SetPersonCurrentTask(TPersonTasks::GO_TO_SPAWN_POINT);
  return 1;
}

int TTileMapPersonUnit::SetTarget(int32_t column, int32_t rowIndex) {
  if (auto office = OfficeMap()) {
    const auto items = office->GetDeviceItemsAtGridPos(column, rowIndex);
    if (!items.empty()) {
      // Remembers the item so that CheckTargetItem can notice on the way that its device was
      // taken. A cell without items leaves the old GUID in place; GoToSpawnPoint and
      // TargetSparetimeDevice clear it first through RemoveTarget.
      targetItemGUID = items.front().guid;
    }
  }
  // Update throws when a person is IDLE with a route, so the state has to change along with the
  // target. It changes before the search, so a target without a route also leaves the person
  // MOVING.
  SetPersonActionState(TPersonActionStates::MOVING);
  return TTileMapUnit::SetTarget(column, rowIndex);
}

int TTileMapPersonUnit::RemoveTarget() {
  targetItemGUID.clear();
  return TTileMapUnit::RemoveTarget();
}

// Places the unit directly on the seat without planning a route or changing the action state. If
// the map has no item for the device, the unit keeps its position and its current route.
int TTileMapPersonUnit::MoveToProductionDevice(const std::string& deviceGUID) {
  auto office = OfficeMap();
  TGameDeviceItemInfo item;
  if (!office || !office->FindDeviceItemByDeviceGUID(deviceGUID, item)) {
    return 0;
  }
  RemoveTarget();
  PlaceOnMapGrid(item.GetSeatCol(), item.GetSeatRow());
  return 0;
}

// Walking gives up the assigned device, so a tired or departing worker frees the desk once it has
// taken a step, not when it merely chooses a new target.
int TTileMapPersonUnit::OnReachTargetStep() {
  if (person && person->assignedProductionDevice) {
    person->RemoveAssignedProductionDevice();
  }
  return 0;
}

int TTileMapPersonUnit::OnReachTarget() {
  if (!person) {
    return 0;
  }
  TGameDeviceItemInfo item;
  std::shared_ptr<TProductionDevice> device;
  // The cell the unit stands on decides here, not targetItemGUID. A device without a worker is
  // taken and the person turns the way the item's seat faces; one that was occupied in the
  // meantime sends it looking elsewhere.
  if (DeviceItemAt(CellCol(), CellRow(), item, device)) {
    if (device->GetAssignedWorkerCount() == 0) {
      person->AssignProductionDevice(device);
      lookDirection = item.seatLookingDirection;
      SetPersonActionState(TPersonActionStates::WORKING);
      return 1;
    }
    if (TargetUsableProductionDevice() == 1) {
      SetPersonActionState(TPersonActionStates::IDLE);
      return 0;
    }
    TargetSparetimeDevice();
    return 1;
  }
  // On a cell without a device, the task tells the end of the way home from an ordinary walk: the
  // first starts the fade out, the second a pause.
  SetPersonActionState(GetPersonCurrentTask() == TPersonTasks::GO_TO_SPAWN_POINT
                           ? TPersonActionStates::DESPAWNING
                           : TPersonActionStates::IDLE);
  return 0;
}

// Returns 1 when the person already has a device or now has a route to a free one, otherwise 0.
int TTileMapPersonUnit::TargetUsableProductionDevice() {
  if (person && person->assignedProductionDevice) {
    return 1;
  }
  auto office = OfficeMap();
  for (const auto& device : GetGameBase()->productionDevices) {
    if (device->GetAssignedWorkerCount() > 0) {
      continue;
    }
    // Only the first free device is tried; without a map item it cannot be reached.
    TGameDeviceItemInfo item;
    if (!office || !office->FindDeviceItemByDeviceGUID(device->GetGUID(), item)) {
      return 0;
    }
    SetTarget(item.GetSeatCol(), item.GetSeatRow());
    // SetTarget may find no route, so the path is measured rather than taken for granted.
    return PathLength() >= 1 ? 1 : 0;
  }
  return 0;
}

// A free floor cell in a 10 x 10 window around the unit (5 rows higher near the door), tried in
// shuffled order; a short route (under 15 steps) wins at once, otherwise the first column that
// gave any route ends the search.
int TTileMapPersonUnit::TargetSparetimeDevice() {
  RemoveTarget();
  std::array<int32_t, 10> cols{};
  std::array<int32_t, 10> rows{};
  // The window runs from 5 cells before the unit to 4 after it. At row 12 it covers rows 7 to 16;
  // at row 18 the shift applies and it covers 8 to 17.
  const float rowShift = row > 15.0f ? 5.0f : 0.0f;
  for (int i = 0; i < 10; ++i) {
    cols[static_cast<size_t>(i)] = static_cast<int32_t>(col - 5.0f + static_cast<float>(i));
    rows[static_cast<size_t>(i)] =
        static_cast<int32_t>(row - 5.0f + static_cast<float>(i) - rowShift);
  }
  for (auto* list : {&cols, &rows}) {
    // Swapping only reorders the lists, so every column and row of the window is still present
    // exactly once. The random index must stay within 0 to 9, the bounds of the arrays.
    for (int k = 9; k >= 0; --k) {
      std::swap((*list)[static_cast<size_t>(k)], (*list)[static_cast<size_t>(RandRange(0, 9))]);
    }
  }
  auto office = OfficeMap();
  auto owner = std::dynamic_pointer_cast<TTileMap>(map.lock());
  bool done = false;
  for (const int32_t c : cols) {
    for (const int32_t r : rows) {
      // Skips the cell the unit stands on. Between two cells the position is fractional, so
      // nothing matches and the cell it is leaving may be chosen.
      if (col == static_cast<float>(c) && row == static_cast<float>(r)) {
        continue;
      }
      // Near the edge the window reaches beyond the map; a position without a tile is skipped like
      // a blocked one.
      auto tile = owner ? owner->GetTile(c, r, nullptr, 0) : nullptr;
      if (!tile || !tile->IsWalkable()) {
        continue;
      }
      if (office && office->HasItemAtGridPos(c, r)) {
        continue;
      }
      SetTarget(c, r);
      // Measures the latest try only. A route of 20 steps lets the search go on down the column,
      // while one of 12 ends it.
      const int steps = PathLength();
      if (steps >= 1 && steps < 15) {
        done = true;
        break;
      }
    }
    if (done || PathLength() >= 1) {
      break;
    }
  }
  return PathLength() >= 1 ? 1 : 0;
}

// Returns 0 when the target should be given up and 1 to carry on. An occupied device matters only
// close by, since its worker may leave before the person arrives: with 3 steps in the path it
// walks on, with 2 it gives up. A missing target, item or device also means carry on.
int TTileMapPersonUnit::CheckTargetItem() {
  if (targetItemGUID.empty()) {
    return 1;
  }
  auto office = OfficeMap();
  TGameDeviceItemInfo item;
  if (!office || !office->FindDeviceItemByGUID(targetItemGUID, item)) {
    return 1;
  }
  auto device = GetGameBase()->GetProductionDevice(item.deviceGUID);
  if (!device || device->GetAssignedWorkerCount() < 1) {
    return 1;
  }
  return PathLength() <= 2 ? 0 : 1;
}

// --- person access ------------------------------------------------------------------------------

int TTileMapPersonUnit::GetPersonCurrentTask() {
  return person ? person->currentTask : 0;
}

int TTileMapPersonUnit::GetPersonActionState() {
  return person ? person->actionState : 0;
}

// Without a person nothing is changed, yet the result is 1.
int TTileMapPersonUnit::SetPersonCurrentTask(int task) {
  return person ? person->SetCurrentTask(task) : 1;
}

int TTileMapPersonUnit::SetPersonActionState(int state) {
  if (!person) {
    return 1;
  }
  // Has to be read before SetActionState replaces it, because leaving IDLE must also end the
  // idling.
  const int previous = person->actionState;
  // A result of 0 ends the call here, so StopIdling and its bubble are left out.
  if (person->SetActionState(state) == 0) {
    return 0;
  }
  if (previous == TPersonActionStates::IDLE) {
    StopIdling();
  }
  return 1;
}

int TTileMapPersonUnit::StartIdling() {
  if (!person) {
    return 0;
  }
  person->StartIdling();
  CreateThoughtBubble(1, "Start Idle", 0);
  SetTarget(CellCol(), CellRow());
  return 0;
}

int TTileMapPersonUnit::StopIdling() {
  if (!person) {
    return 0;
  }
  person->StopIdling();
  CreateThoughtBubble(1, "Stop Idle", 0);
  return 0;
}

int TTileMapPersonUnit::IsIdling() {
  return person ? person->IsIdling() : 0;
}

// --- animation and drawing ----------------------------------------------------------------------

TSpriteFrameAnimationCollectionPtr TTileMapPersonUnit::GetFrameAnimations() {
  if (!frameAnimations) {
    frameAnimations = std::make_shared<TSpriteFrameAnimationCollection>();
  }
  return frameAnimations;
}

std::string TTileMapPersonUnit::GetAnimationToUse() {
  // A velocity on either axis selects the walk set. The direction comes from lookDirection, which
  // UpdateAnimation refreshes before calling this; values other than left, right and up use the
  // down frames.
  const TVec2DPtr velocity = GetVelocity();
  const bool walking = velocity && (velocity->x != 0.0f || velocity->y != 0.0f);
  std::string name = walking ? "walk" : "idle";
  switch (lookDirection) {
    case TLookDirection::LEFT:
      return name + "_left";
    case TLookDirection::RIGHT:
      return name + "_right";
    case TLookDirection::UP:
      return name + "_up";
    default:
      return name + "_down";
  }
}

int TTileMapPersonUnit::UpdateAnimation() {
  // Horizontal movement wins over vertical: a velocity of (-3, 5) looks left. Standing still keeps
  // the last direction, so a seated worker goes on facing the way OnReachTarget set.
  if (const TVec2DPtr velocity = GetVelocity()) {
    if (velocity->x < 0.0f) {
      lookDirection = TLookDirection::LEFT;
    } else if (velocity->x > 0.0f) {
      lookDirection = TLookDirection::RIGHT;
    } else if (velocity->y < 0.0f) {
      lookDirection = TLookDirection::UP;
    } else if (velocity->y > 0.0f) {
      lookDirection = TLookDirection::DOWN;
    }
  }
  if (frameAnimations) {
    frameAnimations->Update(GetDeltaTime());
  }
  GetFrameAnimations()->SetCurrent(GetAnimationToUse(), 1, 1);
  return 0;
}

// The first parameter has no effect on the bubble, whatever value a caller passes.
int TTileMapPersonUnit::CreateThoughtBubble(int32_t /*kind*/, const std::string& text,
                                            int32_t stayTime) {
  TRenderableEntityPtr bubble;
  // The factory replaces the built-in effect completely. If it returns null, no bubble is added.
  if (thoughtBubbleFactory) {
    bubble = thoughtBubbleFactory(text, stayTime);
  } else {
    auto effect = std::make_shared<TTileMapEventEffect>();
    effect->value = text;
    // Negative y is up on this map, so the text drifts upwards from its start 70 above the unit.
    effect->SetVelocity(0.0f, -7.0f);
    effect->stayTime = stayTime;
    bubble = effect;
  }
  if (bubble) {
    AddChild(bubble, std::make_shared<TVec2D>()->Init(0.0f, -70.0f), -1);
  }
  return 0;
}

float TTileMapPersonUnit::GetSpawnFade() const {
  if (!person) {
    return 1.0f;
  }
  // The fade lasts 1000 ms of real time, not world time. After 250 ms an arriving person has 0.25
  // and a leaving one 0.75; the clamp holds the end value once the second is over.
  const float gone = static_cast<float>(Time::GetTimeGone() - person->actionStateTime) / 1000.0f;
  const float fade = std::clamp(gone, 0.0f, 1.0f);
  if (person->actionState == TPersonActionStates::SPAWNING) {
    return fade;
  }
  if (person->actionState == TPersonActionStates::DESPAWNING) {
    return 1.0f - fade;
  }
  return 1.0f;
}

int TTileMapPersonUnit::Render(float xOffset, float yOffset, const TVec2DPtr& alignment) {
  // Returning here also skips the base class's drawing, so a person who has gone home shows
  // nothing at all.
  if (person && person->actionState == TPersonActionStates::DESPAWNED) {
    return 0;
  }
  const float x = GetScreenX() + xOffset;
  const float y = GetScreenY() + yOffset;
  const float savedAlpha = GetAlpha();
  // The fade multiplies the unit's own alpha instead of replacing it. The saved value is put back
  // before the base class draws, so the fade covers only the figure and the debug text.
  SetAlpha(GetSpawnFade() * savedAlpha);
  if (frameAnimations) {
    auto current = frameAnimations->GetCurrent();
    auto info = GetMapInfo();
    const float tileHeight = info ? static_cast<float>(info->tileHeight) : 0.0f;
    if (current) {
      // Joins the unit's base name and the frame name, for example base + "_walk_left_3", so the
      // sprites must be registered in that form.
      const std::string name = spriteBaseName + "_" + current->GetCurrentSpriteName();
      // The figure is 240 pixels tall and stands 12 pixels below its tile.
      const float top = y + tileHeight + 12.0f - 240.0f;
      if (drawSprite) {
        drawSprite(name, x, top);
      } else if (auto sprite = GetSpriteFromRegistry(name)) {
        sprite->Draw(x, top, 0, ALIGN_LEFT_TOP, 1.0f);
      }
    }
  }
  if (TGame::debug == 1 && person && isSelectedPerson && isSelectedPerson(*person)) {
    RenderDebug(x, y);
  }
  SetAlpha(savedAlpha);
  return TTileMapUnit::Render(xOffset, yOffset, alignment);
}

int TTileMapPersonUnit::RenderDebug(float x, float y) {
  if (!person || !drawDebugLine) {
    return 0;
  }
  // Turns a fraction into a percentage with one decimal: 0.755 becomes 75.5.
  auto percent = [](float fraction) {
    return MathHelper::NumberToString(static_cast<double>(fraction * 100.0f), 1, false);
  };
  const auto& device = person->assignedProductionDevice;
  drawDebugLine("workTime:" + std::to_string(person->workStartHour) + " - " +
                    std::to_string(person->workEndHour),
                x + 70, y - 50, 100);
  drawDebugLine("Tsk: " + TPersonTasks::GetAsString(person->currentTask), x + 70, y - 40, 110);
  drawDebugLine("Act: " + TPersonActionStates::GetAsString(person->actionState), x + 70, y - 30,
                110);
  drawDebugLine("Dev: " + (device ? device->name : std::string("/")), x + 70, y - 20, 110);
  drawDebugLine("path:" + (path ? std::to_string(path->size()) : std::string("/")), x + 70, y - 10,
                100);
  drawDebugLine("ID:" + GetGUID(), x + 70, y, 100);
  drawDebugLine("E: " + percent(person->GetEnergyPercentage()) + "%", x + 20, y - 80, 120);
  drawDebugLine("RE:" + percent(person->GetEnergyRecoverAtPercentage()) + "%" + " -> " +
                    percent(person->GetEnergyRecoverToPercentage()) + "%",
                x + 20, y - 90, 120);
  return 0;
}

// --- update -------------------------------------------------------------------------------------

int TTileMapPersonUnit::UpdateSpawningAndDespawningAction() {
  // Does nothing until more than spawnDuration has passed since the state began, which leaves time
  // for the fade to be seen.
  if (!person || person->actionStateTime + spawnDuration >= Time::GetTimeGone()) {
    return 0;
  }
  const int state = person->actionState;
  if (state == TPersonActionStates::SPAWNING) {
    // Setting a target changes the state to MOVING, which ends SPAWNING. A hired person therefore
    // first steps inside and looks for a device at a later decision.
    TargetSparetimeDevice();
    if (person->IsHired()) {
      SetPersonCurrentTask(TPersonTasks::FIND_PRODUCTIONDEVICE);
      person->OnGoToWork();
    }
  } else if (state == TPersonActionStates::DESPAWNING) {
    // Clears GO_TO_SPAWN_POINT; if it stayed, the next entry would count as leaving and end in
    // another fade out.
    SetPersonCurrentTask(TPersonTasks::NONE);
    SetPersonActionState(TPersonActionStates::DESPAWNED);
    person->OnGoHome();
  } else {
    Print("UpdateSpawningAndDespawningAction unhandled state: " + std::to_string(state));
  }
  return 0;
}

int TTileMapPersonUnit::Update() {
  if (!person) {
    throw std::runtime_error("person entity without person");
  }
  using S = TPersonActionStates;
  using T = TPersonTasks;
  TWorldTime& world = GetWorldTime();
  const int hour = world.GetDayHour(-1);
  const double now = world.GetTimeGone();

  // Presence.
  const int state = person->actionState;
  // Someone on the way out or fading must not be sent off again, or the trip would start over on
  // every update.
  const bool leaving = state == S::DESPAWNING || person->currentTask == T::GO_TO_SPAWN_POINT;
  // Fired people leave at any hour. Once DESPAWNED they stay away, because the way back in
  // requires being hired.
  if (person->IsFired() && state != S::DESPAWNED) {
    if (!leaving) {
      GoToSpawnPoint();
    }
  } else if (state == S::DESPAWNED) {
    if (person->IsHired() && person->IsWorkHour(hour)) {
      // The device is given up while walking to the exit, so one still assigned here means the
      // states have gone out of step.
      if (person->assignedProductionDevice) {
        throw std::runtime_error("start work while assigned production device");
      }
      StartFromSpawnPoint();
    }
  } else if (!leaving && !person->IsWorkHour(hour)) {
    GoToSpawnPoint();
  }

  // Reads the state afresh, because StartFromSpawnPoint may have changed it since the local copy
  // was taken.
  if (person->actionState == S::SPAWNING || person->actionState == S::DESPAWNING) {
    UpdateSpawningAndDespawningAction();
  }
  // IDLE means waiting in place until the next decision, so a route at the same time is a broken
  // invariant and stops the update.
  if (PathLength() >= 1 && person->actionState == S::IDLE) {
    throw std::runtime_error("path and idle");
  }
  if (path && CheckTargetItem() == 0) {
    RemoveTarget();
    // NONE lets the deciding block below choose something else within this same update.
    SetPersonActionState(S::NONE);
  }
  // A worker whose desk was sold (or who lost it otherwise) has nothing to work at: it decides
  // anew like any undecided person.
  if (person->actionState == S::WORKING && !person->assignedProductionDevice) {
    SetPersonActionState(S::NONE);
  }
  KeepRouteClear();

  // People heading home make no new decisions, otherwise a free desk or a stroll could replace
  // their way out.
  if (person->currentTask != T::GO_TO_SPAWN_POINT) {
    const float energy = person->GetEnergyPercentage();
    const int decidingState = person->actionState;
    // NONE decides at once, while IDLE waits until its planned world time has passed.
    if (decidingState == S::NONE ||
        (decidingState == S::IDLE && static_cast<double>(person->nextActionStateWorldTime) < now)) {
      // Two thresholds keep people from switching back and forth. With recover-at 0.3 and
      // recover-to 0.9, a worker stops below 0.3 and seeks a device again only from 0.9 upwards.
      if (energy >= person->GetEnergyRecoverToPercentage() &&
          (person->currentTask == T::AUTO || person->currentTask == T::FIND_PRODUCTIONDEVICE)) {
        TargetUsableProductionDevice();
      }
      if (auto office = OfficeMap()) {
        // Keeps the person from waiting on a seat that someone else works at. Moving off replaces
        // a route chosen just above, and one occupied device is enough to decide.
        for (const auto& item : office->GetDeviceItemsAtGridPos(CellCol(), CellRow())) {
          auto device = GetGameBase()->GetProductionDevice(item.deviceGUID);
          if (device && device->GetAssignedWorkerCount() >= 1) {
            TargetSparetimeDevice();
            break;
          }
        }
      }
      if (person->currentTask != T::NONE) {
        // Below full energy the whole percentage decides: 0.5 gives 50, which is even, so the
        // person may wander; 0.25 gives 25, so it stays. The current state must also have lasted a
        // random 600 to 900 of world time.
        const bool wander = energy >= 1.0f || static_cast<int>(energy * 100.0f) % 2 == 0;
        if (wander &&
            static_cast<double>(person->actionStateWorldTime + RandRange(600, 900)) < now) {
          TargetSparetimeDevice();
        }
        // Covers both staying put and a search that found no route, which would otherwise leave
        // the person MOVING without a path. The next decision follows 300 to 600 of world time
        // later.
        if (PathLength() == 0) {
          SetPersonActionState(S::IDLE);
          person->nextActionStateWorldTime = static_cast<int64_t>(now + RandRange(300, 600));
        }
      }
    }
    if (energy < person->GetEnergyRecoverAtPercentage() && person->actionState == S::WORKING) {
      TargetSparetimeDevice();
      person->GenerateEnergyRecoverValues(-1);
    }
  }

  // Runs after the decisions because it acts only on a person without a route, and they may just
  // have given it one.
  LeaveBlockedCell();
  UpdateAnimation();
  return TTileMapUnit::Update();
}

// Walkability changes under a walking person when the player buys or sells: a route planned
// before may now cross a cell that boxes or a desk block. The person plans again to the same
// destination, from the step it is walking to or, when that step is the blocked cell, from the
// cell it is nearest to; when the destination itself is blocked, it looks for a free cell
// instead.
int TTileMapPersonUnit::KeepRouteClear() {
  if (!path || path->empty()) {
    return 0;
  }
  // Must come before the replanning: it may turn the unit back, and the new route has to start
  // from that corrected position.
  bool blocked = HeadForNearestCellIfBlocked();
  for (const auto& step : *path) {
    blocked = blocked || (step && !IsCellWalkable(step->x, step->y));
  }
  if (!blocked) {
    return 0;
  }
  const TTileMapAStarPathFinderStepPtr destination = path->back();
  if (destination && IsCellWalkable(destination->x, destination->y)) {
    // SetTarget stores the first item on the cell, which need not be the one chosen earlier, so
    // the original choice is put back afterwards.
    const std::string item = targetItemGUID;
    SetTarget(destination->x, destination->y);
    targetItemGUID = item;
    if (PathLength() >= 1) {
      return 1;
    }
  }
  TargetSparetimeDevice();
  return 1;
}

// A person standing (or coming to rest) on a cell that is blocked now - boxes put back on a sold
// desk's spot, a desk bought where it stood - walks to a free cell near by. The route may begin
// on the blocked cell; it never enters another one.
int TTileMapPersonUnit::LeaveBlockedCell() {
  // Uses the person unchecked and relies on Update having refused to run without one.
  const int state = person->actionState;
  if (state == TPersonActionStates::DESPAWNED || state == TPersonActionStates::SPAWNING ||
      state == TPersonActionStates::DESPAWNING ||
      person->currentTask == TPersonTasks::GO_TO_SPAWN_POINT || PathLength() >= 1) {
    return 0;
  }
  auto info = GetMapInfo();
  if (!info) {
    return 0;
  }
  const bool turned = HeadForNearestCellIfBlocked();
  int32_t cellCol = CellCol();
  int32_t cellRow = CellRow();
  // A unit still moving is judged by the cell where it will come to rest, not the one it is
  // passing over.
  if (targetPos) {
    cellCol = static_cast<int32_t>(info->MapXToCol(targetPos->x));
    cellRow = static_cast<int32_t>(info->MapYToRow(targetPos->y));
  }
  // A unit that was just turned back needs a new destination even if the cell it turned to is
  // free.
  if (!turned && IsCellWalkable(cellCol, cellRow)) {
    return 0;
  }
  TargetSparetimeDevice();
  return 1;
}

// New routes start at the step being walked to. When that step's cell is blocked now, the person
// turns to the cell it is nearest to instead (the one it is leaving, unless it is more than half
// way in already), so that the new route does not lead it into the blocked cell first.
bool TTileMapPersonUnit::HeadForNearestCellIfBlocked() {
  auto info = GetMapInfo();
  if (!targetStep || !targetPos || !info || IsCellWalkable(targetStep->x, targetStep->y)) {
    return false;
  }
  // Rounding picks the nearer cell: at column 4.3 on the way to 5 the unit returns to 4, at 4.6 it
  // finishes the step to 5.
  const float nearestCol = std::round(col);
  const float nearestRow = std::round(row);
  targetPos =
      std::make_shared<TVec2D>()->Init(info->ColToMapX(nearestCol), info->RowToMapY(nearestRow));
  return true;
}

// A missing map or a cell without a tile counts as blocked. Items are not looked at, unlike in
// TargetSparetimeDevice, so a seat on a walkable tile remains a valid destination.
bool TTileMapPersonUnit::IsCellWalkable(int32_t cellCol, int32_t cellRow) const {
  auto owner = std::dynamic_pointer_cast<TTileMap>(map.lock());
  auto tile = owner ? owner->GetTile(cellCol, cellRow, nullptr, 0) : nullptr;
  return tile && tile->IsWalkable() != 0;
}

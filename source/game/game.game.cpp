#include "game/game.game.h"

#include <algorithm>

#include "game/common.misc.helper.h"
#include "game/game.floortiles.h"
#include "game/game.gameconfig.h"
#include "game/game.gameconstants.h"
#include "game/game.mapitems.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.input.h"
#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "quorm/base.framework.screen.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.random.h"

QUORM_REGISTER_CLASS(TGame)

int32_t TGame::debug = 0;
float TGame::moveXBy = 0.0f;
float TGame::moveYBy = 0.0f;
std::vector<TLinkPtr> TGame::_eventListeners;
int32_t TGame::_eventListenersRegistered = 0;
TGamePtr TGame::_instance;

TGame::TGame()
    : buildingTileMap(std::make_shared<TGameBuildingOfficeMap>()),
      camera(std::make_shared<TCamera>()) {
  camera->area->SetXY(camera->area->GetX() - 600.0f, camera->area->GetY() - 150.0f);
}

TGamePtr TGame::GetInstance() {
  if (!_instance) {
    _instance = std::make_shared<TGame>();
  }
  return _instance;
}

void TGame::Release() {
  if (_instance) {
    _instance->ReleasePersonUnits();
  }
  if (EventManager) {
    EventManager->unregisterListenersByLinks(_eventListeners);
  }
  _eventListeners.clear();
  _eventListenersRegistered = 0;
  debug = 0;
  moveXBy = 0.0f;
  moveYBy = 0.0f;
  _instance.reset();
}

TGamePtr GetGameBase() {
  return TGame::GetInstance();
}

// A unit's or device item's listeners keep it alive, so one taken off the map must let go of its
// person or device or it would go on listening (and never be freed).
void TGame::ReleasePersonUnits() {
  auto map = buildingTileMap ? buildingTileMap->GetTileMap() : nullptr;
  if (!map) {
    return;
  }
  for (const TGameDeviceItemInfo& item : buildingTileMap->GetDeviceItems()) {
    buildingTileMap->RemoveDeviceItem(item.guid);
  }
  for (const auto& layer : map->layers) {
    auto entities = std::dynamic_pointer_cast<TTileMapEntityLayer>(layer);
    if (!entities) {
      continue;
    }
    for (const auto& entity : entities->entities) {
      if (auto unit = std::dynamic_pointer_cast<TTileMapUnit>(entity)) {
        unit->UnsetPerson();
      }
    }
  }
}

void TGame::FireEvent(const std::string& trigger, const std::string& key, const TObjectPtr& value) {
  auto data = std::make_shared<TData>();
  data->Add(key, value);
  EventManager->triggerEvent(TEventSimple::Create(trigger, data, shared_from_this()));
}

void TGame::FireTimeEvent(const std::string& trigger) {
  auto data = std::make_shared<TData>();
  data->AddNumber("time", GetWorldTime().GetTimeGone());
  EventManager->triggerEvent(TEventSimple::Create(trigger, data));
}

int32_t TGame::ScreenXYToMapCol(int32_t x, int32_t y) {
  if (!buildingTileMap) {
    return 0;
  }
  return SaturateToInt(buildingTileMap->GetTileMap()->mapInfo->ScreenXYToMapCol(
      static_cast<float>(x), static_cast<float>(y), camera->area->GetX(), camera->area->GetY()));
}

int32_t TGame::ScreenXYToMapRow(int32_t x, int32_t y) {
  if (!buildingTileMap) {
    return 0;
  }
  return SaturateToInt(buildingTileMap->GetTileMap()->mapInfo->ScreenXYToMapRow(
      static_cast<float>(x), static_cast<float>(y), camera->area->GetX(), camera->area->GetY()));
}

int TGame::CreateContractedProduction() {
  auto contract = std::make_shared<TProductionContract>();
  contract->timeContractEnd = GetWorldTime().ModifyTime(-1, 3, 0, 0, 0, 0);
  // The first required skill may be voice (index 6), which has no slot and so sets nothing.
  const int first = RandRange(1, 6);
  if (first >= 0 && first < static_cast<int>(contract->requiredProductionPoints.size())) {
    contract->requiredProductionPoints[static_cast<size_t>(first)] = RandRange(100, 200);
  } else {
    RandRange(100, 200);
  }
  for (size_t index = 1; index <= 5; ++index) {
    if (RandRange(0, 100) > 74) {
      contract->requiredProductionPoints[index] = RandRange(100, 200);
    }
  }
  auto production = std::make_shared<TProduction>();
  production->contract = contract;
  production->name = "Project " + std::to_string(doneProduction.size() + 1);
  currentProduction = production;
  production->StartProduction();
  return 0;
}

std::shared_ptr<TProductionDevice> TGame::CreateDevice(int32_t deviceTypeID, int32_t skills) {
  auto device = std::make_shared<TProductionDevice>();
  device->deviceTypeID = deviceTypeID;
  device->name =
      GetLocaleUCFirst("DEVICE_" + TProductionDeviceTypes::GetAsString(deviceTypeID)) + "#1";
  if (skills == -1) {
    skills = TProductionDevice::GetSkillsForDevice(deviceTypeID);
  }
  for (int index = 1; index <= 5; ++index) {
    const int flag = TSkillTypes::GetAtIndex(index);
    if ((skills & flag) == flag) {
      device->SetUseableSkill(flag, 1);
    }
  }
  productionDevices.push_back(device);
  return device;
}

TGameDeviceItemLayout TGame::CreateDeviceItem(const std::shared_ptr<TProductionDevice>& device,
                                              int32_t lookDirection) {
  TGameDeviceItemLayout item;
  if (!device) {
    return item;
  }
  std::string spriteBase;
  switch (device->deviceTypeID) {
    case 1:
      spriteBase = "item_desk_computer_%ON%";
      break;
    case 2:
      spriteBase = "item_desk_miniature_%ON%";
      break;
    case 3:
      spriteBase = "item_desk_soundpult_%ON%";
      break;
    case 4:
      spriteBase = "item_desk_lightbox_%ON%";
      break;
    default:
      break;
  }
  struct Row {
    int offsetCol, offsetRow;
    const char* layout;
    int seatCol, seatRow, seatLook;
    const char* size;
  };
  // By look direction left, right, up, down. The miniature's bench covers three cells of its
  // 2 x 2 spot and the worker sits on the fourth, the cell its picture sheet leaves empty, facing
  // the model. Facing right or up the item stands one cell left of or above the spot (see
  // BuyDevice); the origin offset takes that cell back out, so the layout names the sheet's own
  // cells and the seat is never the item's own cell, which would be drawn.
  static const Row miniature[4] = {{0, 0, "XX\nXX", 1, 1, 0, "2x2"},
                                   {1, 0, " XX\n XX", 1, 0, 1, "2x2"},
                                   {0, 1, "  \nXX\nXX", 1, 1, 3, "2x2"},
                                   {0, 0, "XX\nXX", 0, 1, 2, "2x2"}};
  static const Row desk[4] = {{0, 0, "X \nXX", 1, 1, 0, "1x2"},
                              {1, 0, "XX\n X", 0, 0, 1, "1x2"},
                              {0, 1, " X\nXX", 1, 0, 3, "2x1"},
                              {0, 0, "XX\nX", 0, 1, 2, "2x1"}};
  const Row* table = nullptr;
  if (device->deviceTypeID == 2) {
    table = miniature;
  }
  if (device->deviceTypeID == 1 || device->deviceTypeID == 3 || device->deviceTypeID == 4) {
    table = desk;
  }
  if (table && lookDirection >= 0 && lookDirection < 4) {
    const Row& r = table[lookDirection];
    item.originOffsetCol = r.offsetCol;
    item.originOffsetRow = r.offsetRow;
    item.cellLayout = r.layout;
    item.seatCellCol = r.seatCol;
    item.seatCellRow = r.seatRow;
    item.seatLookingDirection = r.seatLook;
    item.size = r.size;
  }
  item.lookDirection = lookDirection;
  item.spriteBaseName =
      spriteBase + "_" + TLookDirection::GetAsString(lookDirection) + "_" + item.size;
  return item;
}

namespace {

// Span and use of a layout text: one line per row, "X" marks a used cell.
struct LayoutCells {
  int cols = 1;
  int rows = 1;
  std::vector<std::string> lines;
  bool Used(int col, int row) const {
    if (row < 0 || row >= static_cast<int>(lines.size())) {
      return false;
    }
    const std::string& line = lines[static_cast<size_t>(row)];
    return col >= 0 && col < static_cast<int>(line.size()) && line[static_cast<size_t>(col)] == 'X';
  }
};

LayoutCells ParseLayout(const std::string& layout) {
  LayoutCells cells;
  if (layout.empty()) {
    return cells;
  }
  size_t start = 0;
  while (true) {
    const size_t end = layout.find('\n', start);
    cells.lines.push_back(layout.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  cells.rows = static_cast<int>(cells.lines.size());
  cells.cols = 0;
  for (const auto& line : cells.lines) {
    cells.cols = std::max(cells.cols, static_cast<int>(line.size()));
  }
  return cells;
}

}  // namespace

int TGame::CanPlaceDeviceItem(const TGameDeviceItemLayout& item, int32_t col, int32_t row) {
  if (!buildingTileMap) {
    return 0;
  }
  auto map = buildingTileMap->GetTileMap();
  auto layer = map ? map->GetTileLayer(0) : nullptr;
  if (!layer || !layer->mapData) {
    return 0;
  }
  TTileMapDataSimple grid;
  grid.CopyFrom(*layer->mapData);
  const LayoutCells cells = ParseLayout(item.cellLayout);
  for (int i = 0; i < cells.cols; ++i) {
    for (int j = 0; j < cells.rows; ++j) {
      const bool seat = i == item.seatCellCol && j == item.seatCellRow;
      if (!seat && (cells.Used(i, j) || (i == 0 && j == 0))) {
        grid.SetWalkable(0, col + i, row + j);
      }
    }
  }
  // Every seat must stay reachable from the path cell just outside the door.
  auto reachable = [&](int targetCol, int targetRow) {
    auto path = map->FindPath(10, 15, targetCol, targetRow, &grid);
    return path && !path->empty();
  };
  if (!reachable(col + item.seatCellCol, row + item.seatCellRow)) {
    return 0;
  }
  for (const auto& other : buildingTileMap->GetDeviceItems()) {
    if (!reachable(other.GetSeatCol(), other.GetSeatRow())) {
      return 0;
    }
  }
  return 1;
}

std::string TGame::PlaceDevice(const std::shared_ptr<TProductionDevice>& device, int32_t col,
                               int32_t row, int32_t lookDirection) {
  if (!device || !buildingTileMap) {
    return "";
  }
  const TGameDeviceItemLayout item = CreateDeviceItem(device, lookDirection);
  if (CanPlaceDeviceItem(item, col, row) != 1) {
    return "";
  }
  return buildingTileMap->AddDeviceItem(device, item, col, row);
}

int TGame::BuyDevice(int32_t deviceTypeID, int32_t col, int32_t row) {
  if (!buildingTileMap) {
    return 0;
  }
  auto spot = buildingTileMap->GetBuildingSpotByPos(col, row, 1, 1);
  if (!spot) {
    Print("no building spot at " + std::to_string(col) + "," + std::to_string(row));
    return 0;
  }
  if (!buildingTileMap->IsAllowedDeviceType(spot, deviceTypeID)) {
    Print("building spot not suitable for device type " + std::to_string(deviceTypeID));
    return 0;
  }
  auto device = CreateDevice(deviceTypeID, -1);
  PayMoney(device->GetPrice());
  const int32_t drawn = buildingTileMap->GetRandomDirection(spot);
  buildingTileMap->ClearBuildingSpotDecoration(spot);
  buildingTileMap->SetSpotUsed(spot, 1);
  const int spotCol = buildingTileMap->GetSpotCol(spot);
  const int spotRow = buildingTileMap->GetSpotRow(spot);
  // A device facing right or up stands one cell left of or above the spot, so that its desk
  // covers the spot and its seat lies beside it.
  const auto cellFor = [&](int32_t direction, int32_t& itemCol, int32_t& itemRow) {
    itemCol = spotCol - (direction == TLookDirection::RIGHT ? 1 : 0);
    itemRow = spotRow - (direction == TLookDirection::UP ? 1 : 0);
  };
  // The drawn direction may put the seat where nobody can get to it (spot 3 facing right has its
  // seat in the left wall). Then another direction of the spot whose seat can be reached is
  // taken; only when there is none the drawn one stands.
  std::vector<int32_t> directions = {drawn};
  for (const int32_t direction : buildingTileMap->GetSpotDirections(spot)) {
    if (direction != drawn) {
      directions.push_back(direction);
    }
  }
  TGameDeviceItemLayout item = CreateDeviceItem(device, drawn);
  for (const int32_t direction : directions) {
    const TGameDeviceItemLayout candidate = CreateDeviceItem(device, direction);
    int32_t itemCol = 0;
    int32_t itemRow = 0;
    cellFor(direction, itemCol, itemRow);
    if (CanPlaceDeviceItem(candidate, itemCol, itemRow) == 1) {
      item = candidate;
      break;
    }
  }
  int32_t itemCol = 0;
  int32_t itemRow = 0;
  cellFor(item.lookDirection, itemCol, itemRow);
  buildingTileMap->AddDeviceItem(device, item, itemCol, itemRow);
  return 0;
}

int TGame::SellDevice(const std::shared_ptr<TProductionDevice>& deviceArgument) {
  // A copy: the argument may be the list element that the removal erases.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::shared_ptr<TProductionDevice> device = deviceArgument;
  if (!device || !buildingTileMap) {
    return 0;
  }
  TGameDeviceItemInfo item;
  if (!buildingTileMap->FindDeviceItemByDeviceGUID(device->GetGUID(), item)) {
    return 0;
  }
  // The spot is found from the cell the purchase used: a device facing right or up stands one
  // cell left of or above that cell. Looked up from the item's own cell such a device would
  // miss its spot (or hit a neighbour) and its spot would never be free again.
  int32_t spotCol = static_cast<int32_t>(item.col);
  int32_t spotRow = static_cast<int32_t>(item.row);
  if (item.lookDirection == TLookDirection::RIGHT) {
    ++spotCol;
  } else if (item.lookDirection == TLookDirection::UP) {
    ++spotRow;
  }
  auto spot = buildingTileMap->GetBuildingSpotByPos(spotCol, spotRow, 1, 1);
  // The item goes first: taking it off makes its cells walkable, and the boxes put back on the
  // spot must block them again afterwards, not be undone by the removal.
  buildingTileMap->RemoveDeviceItem(item.guid);
  if (spot) {
    buildingTileMap->SetSpotUsed(spot, 0);
    buildingTileMap->PlaceBuildingSpotDecoration(spot);
  }
  RemoveProductionDevice(device);
  PayMoney(-device->GetSellPrice());
  Print("device sold: " + device->name);
  return 0;
}

int TGame::AddProductionDevice(const std::shared_ptr<TProductionDevice>& device) {
  if (!device) {
    return 0;
  }
  if (std::find(productionDevices.begin(), productionDevices.end(), device) !=
      productionDevices.end()) {
    return 0;
  }
  productionDevices.push_back(device);
  FireEvent("game.onAddProductionDevice", "productionDevice", device);
  return 1;
}

int TGame::RemoveProductionDevice(const std::shared_ptr<TProductionDevice>& deviceArgument) {
  // A copy: the argument may be the list element that the erase below destroys.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::shared_ptr<TProductionDevice> device = deviceArgument;
  auto it = std::find(productionDevices.begin(), productionDevices.end(), device);
  if (!device || it == productionDevices.end()) {
    return 0;
  }
  productionDevices.erase(it);
  FireEvent("game.onRemoveProductionDevice", "productionDevice", device);
  device->RemoveAssignedWorkers();
  // The device no longer knows its workers; a person still holding it would go on making
  // production points at a desk that is gone.
  for (const auto& person : persons) {
    if (person->assignedProductionDevice == device) {
      person->RemoveAssignedProductionDevice();
    }
  }
  return 1;
}

namespace {
template <class T>
std::shared_ptr<T> FindByGUID(const std::vector<std::shared_ptr<T>>& list,
                              const std::string& guid) {
  for (const auto& element : list) {
    if (element->GetGUID() == guid) {
      return element;
    }
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<TProductionDevice> TGame::GetProductionDevice(const std::string& guid) {
  return FindByGUID(productionDevices, guid);
}

int TGame::AddPerson(const std::shared_ptr<TPerson>& person) {
  if (!person || std::find(persons.begin(), persons.end(), person) != persons.end()) {
    return 0;
  }
  persons.push_back(person);
  FireEvent("game.onAddPerson", "person", person);
  return 1;
}

std::shared_ptr<TPerson> TGame::GetPerson(const std::string& guid) {
  return FindByGUID(persons, guid);
}

int TGame::AddEmployee(const std::shared_ptr<TPerson>& person) {
  if (!person || std::find(employees.begin(), employees.end(), person) != employees.end()) {
    return 0;
  }
  AddPerson(person);
  employees.push_back(person);
  if (!person->IsHired()) {
    person->SetHired(1, -1, -1);
  }
  FireEvent("game.onAddEmployee", "employee", person);
  return 1;
}

int TGame::RemoveEmployee(const std::shared_ptr<TPerson>& personArgument, int32_t fire) {
  // A copy: the argument may be the list element that the erase below destroys.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::shared_ptr<TPerson> person = personArgument;
  auto it = std::find(employees.begin(), employees.end(), person);
  if (!person || it == employees.end()) {
    return 0;
  }
  employees.erase(it);
  if (person->IsHired()) {
    if (!person->IsWagePaid()) {
      PayMoney(person->GetWage());
      person->SetWagePaid(1);
    }
    if (fire != 0) {
      person->SetFired(-1);
    } else {
      person->SetHired(0, -1, -1);
    }
  }
  FireEvent("game.onRemoveEmployee", "employee", person);
  return 1;
}

std::shared_ptr<TPerson> TGame::GetEmployee(const std::string& guid) {
  return FindByGUID(employees, guid);
}

int TGame::SetGameSpeedPreset(int32_t index) {
  const auto& presets = GameConfig.worldTimeSpeedPresets;
  index = std::clamp(index, 0, static_cast<int32_t>(presets.size()) - 1);
  return SetGameSpeed(presets[static_cast<size_t>(index)]);
}

int TGame::SetGameSpeed(int32_t speed) {
  const float preset0 = static_cast<float>(GameConfig.worldTimeSpeedPresets[0]);
  const float relative = static_cast<float>(speed) / preset0;
  GetWorldTime().SetTimeFactor(relative * preset0);
  TEntity::globalWorldSpeedFactor =
      GameConfig.globalEntityWorldSpeedFactor + std::max(0.0f, 0.1f * (relative - 1.0f));
  return 0;
}

int TGame::PayMoney(int32_t value) {
  money -= value;
  return 1;
}

int TGame::UpdateDevInput() {
  if (KeyHit(KEY_TAB)) {
    debug = 1 - debug;
  }
  for (int key = 0; key < 4; ++key) {
    if (KeyHit(KEY_1 + key)) {
      SetGameSpeedPreset(key);
    }
  }
  if (KeyDown(KEY_LEFT)) {
    moveXBy = std::max(-10.0f, std::min(-1.0f, moveXBy - 0.1f));
  } else if (KeyDown(KEY_RIGHT)) {
    moveXBy = std::min(10.0f, std::max(1.0f, moveXBy + 0.1f));
  } else {
    moveXBy = 0.0f;
  }
  if (KeyDown(KEY_UP)) {
    moveYBy = std::max(-10.0f, std::min(-1.0f, moveYBy - 0.1f));
  } else if (KeyDown(KEY_DOWN)) {
    moveYBy = std::min(10.0f, std::max(1.0f, moveYBy + 0.1f));
  } else {
    moveYBy = 0.0f;
  }
  camera->area->SetXY(camera->area->GetX() + moveXBy, camera->area->GetY() + moveYBy);
  return 0;
}

// The world clock advances by whole fixed steps, which at higher speeds span several world
// minutes. The hooks must see every minute once and in order, so the clock is rewound and walked
// through those minutes; what lies beyond the last whole minute is dropped.
int TGame::HandleWorldTime() {
  TWorldTime& worldTime = GetWorldTime();
  if (lastTimeMinuteGone == 0) {
    lastTimeMinuteGone = static_cast<int64_t>(worldTime.GetTimeGone());
  }
  const double difference = worldTime.GetTimeGone() - static_cast<double>(lastTimeMinuteGone);
  if (difference < 60.0) {
    return 0;
  }
  const int64_t minutes = SaturateToLong(static_cast<float>(difference) / 60.0f);
  // The part of the advance beyond the whole minutes stays on the clock for the next step, so
  // the clock runs at its full factor at every speed.
  const double now = worldTime.GetTimeGone();
  for (int64_t k = 1; k <= minutes; ++k) {
    worldTime._timeGone = static_cast<double>(lastTimeMinuteGone + 60 * k);
    const int minute = worldTime.GetDayMinute(-1);
    if (worldTime.GetDayHour(-1) == 0 && minute == 0) {
      if (worldTime.GetDayOfYear(-1) == 1) {
        OnWorldTimeYear();
      }
      OnWorldTimeDay();
    }
    if (minute == 0) {
      OnWorldTimeHour();
    }
    OnWorldTimeMinute();
  }
  lastTimeMinuteGone += 60 * minutes;
  worldTime._timeGone = now;
  return 0;
}

int TGame::OnWorldTimeYear() {
  FireTimeEvent("Game.OnYear");
  return 0;
}

int TGame::OnWorldTimeDay() {
  FireTimeEvent("Game.OnDay");
  for (const auto& employee : employees) {
    employee->SetWagePaid(0);
  }
  return 0;
}

int TGame::OnWorldTimeHour() {
  FireTimeEvent("Game.OnHour");
  return 0;
}

int TGame::OnWorldTimeMinute() {
  FireTimeEvent("Game.OnMinute");
  for (const auto& person : persons) {
    person->UpdateOnMinute();
  }
  return 0;
}

int TGame::OnPersonGoHome(const TEventPtr& /*event*/) {
  return 0;
}

int TGame::GoToGameOver() {
  TScreenManager& screens = GetScreenManager();
  auto current = screens.GetCurrent();
  if (current) {
    current->FadeToScreen(screens.Get("gameover"), 0.0f, 1);
  }
  return 0;
}

int TGame::Update() {
  GetWorldTime().Update();
  HandleWorldTime();
  UpdateDevInput();
  if (buildingTileMap) {
    buildingTileMap->GetTileMap()->Update();
  }
  if (money < 0 || KeyHit(KEY_SPACE)) {
    GoToGameOver();
  }
  if (currentProduction) {
    currentProduction->Update();
    if (currentProduction->HasEnded()) {
      const auto& contract = currentProduction->contract;
      if (contract && contract->failed) {
        PayMoney(contract->penalty);
      } else if (contract && contract->fulfilled) {
        PayMoney(-contract->profit);
      }
      doneProduction.push_back(currentProduction);
      CreateContractedProduction();
    }
  }
  // Copies: an update may hire, fire or sell.
  const auto personsNow = persons;
  for (const auto& person : personsNow) {
    person->Update();
  }
  const auto devicesNow = productionDevices;
  for (const auto& device : devicesNow) {
    device->Update();
  }
  if (currentProduction) {
    currentProduction->Update();
  }
  return 0;
}

int TGame::Render() {
  if (!buildingTileMap) {
    return 0;
  }
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  GetGraphicsManager()->GetViewport(x, y, w, h);
  buildingTileMap->GetTileMap()->Render(SaturateToInt(camera->area->GetX()),
                                        SaturateToInt(camera->area->GetY()), -1, x, y, w, h, 1);
  return 0;
}

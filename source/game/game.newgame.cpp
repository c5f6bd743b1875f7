#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.personunit.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.system.h"
#include "quorm/base.util.persongenerator.h"
#include "quorm/base.util.random.h"

namespace {

constexpr int32_t kMapSize = 20;
// The door's column: the path outside leads down from it.
constexpr int32_t kDoorCol = 10;

struct TStartPerson {
  const char* spriteBase;
  int32_t gender;
  const char* countries;
};

const char* const kCountriesA = "UK|US|UK|USAUT|GER|UK|RU|US|DK|GR";
const char* const kCountriesB = "ESP|GR|TR";
const char* const kCountriesC = "UK|US|UK|USUK|US|UG";
const char* const kCountriesD = "CN|CNRU|CN";

const std::array<TStartPerson, 11> kStartPersons = {{
    {"unit_Man_Office", TPersonGenerator::GENDER_MALE, kCountriesA},
    {"unit_grpMan2", TPersonGenerator::GENDER_MALE, kCountriesA},
    {"unit_grpMan3", TPersonGenerator::GENDER_MALE, kCountriesB},
    {"unit_grpMan4", TPersonGenerator::GENDER_MALE, kCountriesC},
    {"unit_grpMan5", TPersonGenerator::GENDER_MALE, kCountriesD},
    {"unit_grpMan6", TPersonGenerator::GENDER_MALE, kCountriesB},
    {"unit_grpWoman", TPersonGenerator::GENDER_FEMALE, kCountriesA},
    {"unit_grpWoman2", TPersonGenerator::GENDER_FEMALE, kCountriesC},
    {"unit_grpWoman3", TPersonGenerator::GENDER_FEMALE, kCountriesA},
    {"unit_grpWoman4", TPersonGenerator::GENDER_FEMALE, kCountriesB},
    {"unit_grpWoman5", TPersonGenerator::GENDER_FEMALE, kCountriesA},
}};

std::vector<std::string> SplitCountries(const std::string& text) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('|', start);
    entries.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) {
      return entries;
    }
    start = end + 1;
  }
}

struct TStartSpot {
  std::vector<int32_t> directions;
  std::vector<int32_t> deviceTypes;
  int32_t colSpan, rowSpan, col, row;
};

const std::vector<int32_t> kDesks = {1, 3, 4};
const std::vector<int32_t> kMiniature = {2};

const std::array<TStartSpot, 15> kStartSpots = {{
    {{3, 2}, kDesks, 2, 1, 10, 5},
    {{0, 1}, kDesks, 1, 2, 8, 5},
    {{0, 1}, kDesks, 1, 2, 3, 5},
    {{0, 1}, kDesks, 1, 2, 5, 5},
    {{3, 2}, kDesks, 2, 1, 4, 10},
    {{0}, kMiniature, 2, 2, 3, 1},
    {{0}, kMiniature, 2, 2, 8, 3},
    {{0}, kMiniature, 2, 2, 3, 12},
    {{2}, kDesks, 2, 1, 6, 13},
    {{2}, kDesks, 2, 1, 13, 13},
    {{3}, kDesks, 2, 1, 13, 1},
    {{2}, kDesks, 2, 1, 11, 9},
    {{3}, kDesks, 2, 1, 11, 11},
    {{1}, kDesks, 1, 2, 17, 10},
    {{0, 1}, kDesks, 1, 2, 16, 2},
}};

// The office map without layers.
void ClearOfficeMap(TGameOfficeMap& office) {
  const TTileMapPtr map = office.GetTileMap();
  for (int32_t index = 0; index <= 3; ++index) {
    map->SetLayer(nullptr, index);
  }
}

// Layer 0: the office inside, blocked ground around it, and the path down to the door.
TTileMapTileLayerPtr LayFloor(TGameOfficeMap& office) {
  const TTileMapPtr map = office.GetTileMap();
  const auto& info = map->mapInfo;
  auto floor = map->CreateTileLayer();
  floor->mapData = map->CreateMapData(kMapSize, kMapSize);
  floor->cols = kMapSize;
  floor->rows = kMapSize;
  for (int32_t c = 0; c < kMapSize; ++c) {
    for (int32_t r = 0; r < kMapSize; ++r) {
      auto tile = office.CreateFloorTile();
      tile->tileTypeID = 1;
      if (r >= 15 || c == 19 || c < 2) {
        tile->walkable = 0;
        tile->tileTypeID = std::min(6, BiasedRandRange(2, 8, 0.95));
      }
      if (c == kDoorCol && r >= 15) {
        tile->walkable = 1;
        tile->tileTypeID = 15;
      }
      tile->col = c;
      tile->row = r;
      tile->SetSize(static_cast<float>(2 * info->tileWidth), static_cast<float>(info->tileHeight));
      floor->mapData->SetTile(tile, c, r);
    }
  }
  map->SetLayer(floor, 0);
  return floor;
}

// Layer 1, where every item and unit of the game stands: first a block of random height on
// each cell of the floor that cannot be walked on.
void RaiseBlockedGround(TGameOfficeMap& office, const TTileMapTileLayer& floor) {
  const TTileMapPtr map = office.GetTileMap();
  const auto& info = map->mapInfo;
  auto blocks = map->CreateEntityLayer();
  blocks->cols = kMapSize;
  blocks->rows = kMapSize;
  for (int32_t c = 0; c < kMapSize; ++c) {
    for (int32_t r = 0; r < kMapSize; ++r) {
      if (floor.mapData->IsWalkable(c, r)) {
        continue;
      }
      auto block = office.CreateDemoBlock();
      block->mapInfo = info;
      block->SetPosition(info->ColToMapX(static_cast<float>(c)),
                         info->RowToMapY(static_cast<float>(r)));
      block->SetSize(
          static_cast<float>(2 * info->tileWidth),
          static_cast<float>(info->tileHeight) * (1.0f + static_cast<float>(Rand(2, 8)) * 0.25f));
      blocks->AddEntity(block);
    }
  }
  map->SetLayer(blocks, 1);
}

// The walls around the office, columns 2 to 18 and rows 0 to 14, with the door in the bottom
// wall.
void BuildWalls(TGameOfficeMap& office) {
  for (int32_t c = 2; c <= 18; ++c) {
    for (int32_t r = 0; r <= 14; ++r) {
      if (c != 2 && c != 18 && r != 0 && r != 14) {
        continue;
      }
      int32_t wall = 0;
      if (c == 2) {
        wall = r == 0 ? 1 : (r == 14 ? 3 : 2);
      } else if (c == 18) {
        wall = r == 0 ? 4 : (r == 14 ? 6 : 5);
      } else {
        wall = r == 0 ? 7 : (c == kDoorCol ? 10 : 8);
      }
      office.AddWall(wall, c, r);
    }
  }
}

// One person of each look with names of a country of the look's list and two or three random
// skill levels, added to the game, and the person's unit waiting at the spawn point outside.
void CreateStartingPersons(TGame& game, TGameOfficeMap& office) {
  // The units are first put on cells drifting from (3, 3); only the draws depend on it.
  int32_t x = 3;
  int32_t y = 3;
  for (const TStartPerson& look : kStartPersons) {
    auto person = std::make_shared<TPerson>();
    const auto countries = SplitCountries(look.countries);
    const std::string& code =
        countries[static_cast<size_t>(RandRange(0, static_cast<int32_t>(countries.size()) - 1))];
    person->gender = look.gender;
    auto generator = GetPersonGenerator();
    if (generator) {
      person->SetFirstName(generator->GetFirstName(code, look.gender));
      person->SetLastName(generator->GetLastName(code, look.gender));
    }
    person->avatarSpriteName = std::string(look.spriteBase) + "_avatar";
    person->avatarSmallSpriteName = std::string(look.spriteBase) + "_avatar_small";
    const int32_t skills = RandRange(1, 2) + 1;
    for (int32_t i = 0; i < skills; ++i) {
      const int32_t level = BiasedRandRange(0, 5, 0.25);
      person->SetSkillLevel(TSkillTypes::GetAtIndex(RandRange(1, 5)), level);
    }
    game.AddPerson(person);

    auto unit = std::make_shared<TTileMapPersonUnit>();
    unit->SetPerson(person);
    unit->spriteBaseName = look.spriteBase;
    x += RandRange(-1, 3);
    y += RandRange(-1, 3);
    office.AddUnit(unit, x, y);
    unit->SetPersonActionState(TPersonActionStates::DESPAWNED);
    unit->PlaceAtSpawnPoint();
  }
}

// Two persons drawn at random are hired and put on the current production.
void HireStartingStaff(TGame& game) {
  int32_t hiredCount = 0;
  while (hiredCount < 2) {
    auto person = game.persons[static_cast<size_t>(
        RandRange(0, static_cast<int32_t>(game.persons.size()) - 1))];
    if (person->IsHired()) {
      continue;
    }
    game.AddEmployee(person);
    person->AssignProduction(game.currentProduction);
    ++hiredCount;
  }
}

// The building spots with their boxes, and the plants and bins between them; the order decides
// the random draws.
void FurnishOffice(TGameOfficeMap& office) {
  auto placeSpot = [&](int number) {
    const TStartSpot& spot = kStartSpots[static_cast<size_t>(number - 1)];
    office.PlaceBuildingSpot(spot.directions, spot.deviceTypes, spot.colSpan, spot.rowSpan,
                             spot.col, spot.row);
  };
  // A plant of either kind, turned any way; the direction is drawn first.
  auto placePlant = [&](int32_t c, int32_t r) {
    const int32_t direction = RandRange(0, 3);
    office.PlaceDecoration(RandRange(4, 5), c, r, direction);
  };
  for (int number = 1; number <= 4; ++number) {
    placeSpot(number);
  }
  placePlant(5, 7);
  placeSpot(5);
  placePlant(6, 10);
  for (int number = 6; number <= 8; ++number) {
    placeSpot(number);
  }
  office.PlaceDecoration(TItemDecorationTypes::BIN, 3, 11, 0);
  for (int number = 9; number <= 14; ++number) {
    placeSpot(number);
  }
  placePlant(17, 12);
  placePlant(17, 9);
  placePlant(16, 1);
  placeSpot(15);
  office.PlaceDecoration(TItemDecorationTypes::BIN, 9, 13, 3);
}

// A computer each on the fourth and the ninth spot, paid from the starting money.
void BuyStartingComputers(TGame& game) {
  game.BuyDevice(TProductionDeviceTypes::COMPUTER, 5, 5);
  game.BuyDevice(TProductionDeviceTypes::COMPUTER, 6, 13);
}

// Once for the program: the persons of every game go home through the same class function.
void ListenForPersonsGoingHome() {
  if (TGame::_eventListenersRegistered != 0) {
    return;
  }
  EventManager->unregisterListenersByLinks(TGame::_eventListeners);
  TGame::_eventListeners.clear();
  TGame::_eventListeners.push_back(
      EventManager->registerListenerFunction("person.onGoHome", &TGame::OnPersonGoHome));
  TGame::_eventListenersRegistered = 1;
}

}  // namespace

int TGame::Initialize() {
  camera->area->SetXY(-600.0f, -150.0f);
  if (!buildingTileMap) {
    return 0;
  }
  // Held for the set-up, whatever its events do.
  const std::shared_ptr<TGameOfficeMap> office = buildingTileMap;
  ReleasePersonUnits();
  ClearOfficeMap(*office);

  GetWorldTime().SetStartYear(1985);
  SetGameSpeedPreset(0);

  const TTileMapTileLayerPtr floor = LayFloor(*office);
  RaiseBlockedGround(*office, *floor);
  BuildWalls(*office);
  CreateContractedProduction();
  CreateStartingPersons(*this, *office);
  HireStartingStaff(*this);
  FurnishOffice(*office);
  BuyStartingComputers(*this);
  ListenForPersonsGoingHome();
  return 0;
}

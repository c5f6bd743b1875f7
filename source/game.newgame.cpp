/*
 * Builds the starting state of a game on the building's tile map. TGame::Initialize clears the old
 * units and layers, lays the floor, blocks and walls, creates the persons with their units, hires
 * two of them, then furnishes the office and buys two devices. The tables above it hold the looks
 * and the desk spots, while names, skills, plants and ground tiles are drawn at random. The order
 * matters: blocks are derived from the finished floor, hiring draws from the persons added before,
 * and the devices go to spots already placed.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game.game.h"
#include "game.gameconstants.h"
#include "game.personunit.h"
#include "game.world.worldtime.h"
#include "platform/platform.system.h"
#include "quorm/base.util.persongenerator.h"
#include "quorm/base.util.random.h"

namespace {

// The sprite base is a name stem: the unit uses it directly, and the portraits append "_avatar"
// and "_avatar_small".
struct TStartPerson {
  const char* spriteBase;
  int32_t gender;
  const char* countries;
};

// Lists of country codes separated by '|', one of which is drawn for a person's name. Repeating a
// code raises its chance: UK stands three times in the first list.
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

// Splits at each '|', so "ESP|GR|TR" gives three entries. Text without a separator gives one
// entry, even when empty; the result is therefore never empty and the caller may draw an index
// from 0 to size - 1.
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

// The arguments of one PlaceBuildingSpot call. The field order must match the rows of the table
// below, which are filled by position.
struct TStartSpot {
  std::vector<int32_t> directions;
  std::vector<int32_t> deviceTypes;
  int32_t colSpan, rowSpan, col, row;
};

// Must stay above kStartSpots, which copies these vectors: objects in one source file are
// initialised from top to bottom.
const std::vector<int32_t> kDesks = {1, 3, 4};
const std::vector<int32_t> kMiniature = {2};

// Directions and spans belong together: spots two wide and one deep use 2 or 3, spots one wide and
// two deep use 0 or 1. The order counts too, since placeSpot addresses the rows by number.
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

}  // namespace

int TGame::Initialize() {
  camera->area->SetXY(-600.0f, -150.0f);
  // Without a building map only the camera is moved; no persons, production or listeners are set
  // up.
  if (!buildingTileMap) {
    return 0;
  }
  auto office = buildingTileMap;
  auto map = office->GetTileMap();
  // Old units and layers go first, so that a restart does not build upon the previous game.
  ReleasePersonUnits();
  for (int32_t index = 0; index <= 3; ++index) {
    map->SetLayer(nullptr, index);
  }

  GetWorldTime().SetStartYear(1985);
  SetGameSpeedPreset(0);

  // Floor: the office inside, blocked ground around it, and the path down to the door.
  const auto& info = map->mapInfo;
  auto floor = map->CreateTileLayer();
  floor->mapData = map->CreateMapData(20, 20);
  floor->cols = 20;
  floor->rows = 20;
  for (int32_t c = 0; c < 20; ++c) {
    for (int32_t r = 0; r < 20; ++r) {
      auto tile = office->CreateFloorTile();
      tile->tileTypeID = 1;
      // Leaves columns 2 to 18 and rows 0 to 14 as the office; everything outside is blocked.
      if (r >= 15 || c == 19 || c < 2) {
        tile->walkable = 0;
        // Draws above 6 are cut down to 6, so that kind also receives the share of 7 and 8.
        tile->tileTypeID = std::min(6, BiasedRandRange(2, 8, 0.95));
      }
      // Must follow the blocked-ground test, since it reopens column 10 in rows 15 to 19, leading
      // to the opening in the lower wall.
      if (c == 10 && r >= 15) {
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

  auto blocks = map->CreateEntityLayer();
  blocks->cols = 20;
  blocks->rows = 20;
  for (int32_t c = 0; c < 20; ++c) {
    for (int32_t r = 0; r < 20; ++r) {
      // Reads the finished floor, so blocks and walkability agree. The loop above leaves 140 cells
      // blocked: 95 below the office beside the path and 45 at its sides.
      if (floor->mapData->IsWalkable(c, r)) {
        continue;
      }
      auto block = office->CreateDemoBlock();
      block->mapInfo = info;
      block->SetPosition(info->ColToMapX(static_cast<float>(c)),
                         info->RowToMapY(static_cast<float>(r)));
      // The height varies in quarter tiles: a draw of 2 gives 1.5 tile heights, a draw of 8 gives
      // 3.
      block->SetSize(
          static_cast<float>(2 * info->tileWidth),
          static_cast<float>(info->tileHeight) * (1.0f + static_cast<float>(Rand(2, 8)) * 0.25f));
      blocks->AddEntity(block);
    }
  }
  map->SetLayer(blocks, 1);

  for (int32_t c = 2; c <= 18; ++c) {
    for (int32_t r = 0; r <= 14; ++r) {
      // Skips the interior, so only the outline of the office gets walls.
      if (c != 2 && c != 18 && r != 0 && r != 14) {
        continue;
      }
      int32_t wall = 0;
      // Columns are tested before rows so that the corners get their own kinds: 1 and 3 on the
      // left, 4 and 6 on the right. In the bottom row column 10 gets kind 10, in line with the
      // path outside.
      if (c == 2) {
        wall = r == 0 ? 1 : (r == 14 ? 3 : 2);
      } else if (c == 18) {
        wall = r == 0 ? 4 : (r == 14 ? 6 : 5);
      } else {
        wall = r == 0 ? 7 : (c == 10 ? 10 : 8);
      }
      office->AddWall(wall, c, r);
    }
  }

  // Comes before the hiring, which assigns currentProduction to each new employee.
  CreateContractedProduction();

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
    // Gives two or three draws. The same skill can come up twice; the later level is then set over
    // the earlier one.
    const int32_t skills = RandRange(1, 2) + 1;
    for (int32_t i = 0; i < skills; ++i) {
      const int32_t level = BiasedRandRange(0, 5, 0.25);
      person->SetSkillLevel(TSkillTypes::GetAtIndex(RandRange(1, 5)), level);
    }
    AddPerson(person);

    auto unit = std::make_shared<TTileMapPersonUnit>();
    unit->SetPerson(person);
    unit->spriteBaseName = look.spriteBase;
    x += RandRange(-1, 3);
    y += RandRange(-1, 3);
    // The drawn cell is provisional: the unit joins the office first, then is marked as despawned
    // and moved to the spawn point.
    office->AddUnit(unit, x, y);
    unit->SetPersonActionState(TPersonActionStates::DESPAWNED);
    unit->PlaceAtSpawnPoint();
  }

  int32_t hiredCount = 0;
  // Draws again whenever a hired person comes up. This ends only if at least two persons are free,
  // which the eleven added above provide.
  while (hiredCount < 2) {
    auto person =
        persons[static_cast<size_t>(RandRange(0, static_cast<int32_t>(persons.size()) - 1))];
    if (person->IsHired()) {
      continue;
    }
    AddEmployee(person);
    person->AssignProduction(currentProduction);
    ++hiredCount;
  }

  auto placeSpot = [&](int number) {
    // Spots are numbered from 1, so spot 5 is the row at index 4.
    const TStartSpot& spot = kStartSpots[static_cast<size_t>(number - 1)];
    office->PlaceBuildingSpot(spot.directions, spot.deviceTypes, spot.colSpan, spot.rowSpan,
                              spot.col, spot.row);
  };
  // A plant of either kind, turned any way; the direction is drawn first.
  auto placePlant = [&](int32_t c, int32_t r) {
    // Drawn in its own statement because C++ does not fix the order in which arguments are
    // evaluated; two draws inside the call could swap their numbers.
    const int32_t direction = RandRange(0, 3);
    office->PlaceDecoration(RandRange(4, 5), c, r, direction);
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
  office->PlaceDecoration(TItemDecorationTypes::BIN, 3, 11, 0);
  for (int number = 9; number <= 14; ++number) {
    placeSpot(number);
  }
  placePlant(17, 12);
  placePlant(17, 9);
  placePlant(16, 1);
  placeSpot(15);
  office->PlaceDecoration(TItemDecorationTypes::BIN, 9, 13, 3);

  // The coordinates are those of spots 4 and 9, so both purchases have to follow the placing.
  BuyDevice(1, 5, 5);
  BuyDevice(1, 6, 13);

  // Registers once per game object. A second Initialize keeps the existing link, so going home is
  // not handled twice.
  if (_eventListenersRegistered == 0) {
    EventManager->unregisterListenersByLinks(_eventListeners);
    _eventListeners.clear();
    _eventListeners.push_back(
        EventManager->registerListenerFunction("person.onGoHome", &TGame::OnPersonGoHome));
    _eventListenersRegistered = 1;
  }
  return 0;
}

#include "game/screens.ingame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game.drawntext.h"
#include "game.sheetpictures.h"
#include "game/common.misc.datasheet.h"
#include "game/game.game.h"
#include "game/game.gameconstants.h"
#include "game/game.person.datasheet.h"
#include "game/game.productiondevices.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.list.selectlist.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.data.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.mathhelper.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.registry.spriteloader.h"
#include "quorm/base.util.time.h"
#include "support/test.support.h"

namespace {

// Drives the screen on a small map: a cell is 10 x 10 screen pixels, the game's own actions are
// recorded.
class TTestScreen : public TScreenInGame {
 public:
  TBuildingTileMapPtr map = std::make_shared<TBuildingTileMap>();
  std::vector<std::string> calls;
  int32_t addEmployeeResult = 1;
  int32_t cursorState = 0;
  int32_t itemDeviceType = 0;
  // When set, what the map shows on top under the pointer, whatever the point; lookups counted.
  std::optional<TBuildingTileMap::TPick> drawn;
  int picks = 0;

 protected:
  int GameUpdate() override { return 0; }
  int GameRender() override { return 0; }
  int GameSellDeviceOfItem(const TTileMapProductionDeviceItemPtr& /*item*/) override {
    calls.push_back("sell");
    return 1;
  }
  int GameInitialize() override {
    calls.push_back("initialize");
    return 0;
  }
  int32_t GameScreenXYToMapCol(int32_t x, int32_t /*y*/) override { return x / 10; }
  int32_t GameScreenXYToMapRow(int32_t /*x*/, int32_t y) override { return y / 10; }
  TBuildingTileMapPtr GameBuildingMap() override { return map; }
  TBuildingTileMap::TPick GamePickDrawnAt(int32_t x, int32_t y) override {
    if (!drawn) {
      return TScreenInGame::GamePickDrawnAt(x, y);
    }
    ++picks;
    return *drawn;
  }
  int32_t GameCursorState() override { return cursorState; }
  int32_t GameDeviceTypeOfItem(const TTileMapProductionDeviceItemPtr& /*item*/) override {
    return itemDeviceType;
  }
  int GameAddEmployee(const std::shared_ptr<TPerson>& person) override {
    calls.push_back("hire " + person->GetFullName());
    return addEmployeeResult;
  }
  int GameRemoveEmployee(const std::shared_ptr<TPerson>& person, int32_t fire) override {
    calls.push_back("dismiss " + person->GetFullName() + " " + std::to_string(fire));
    return 1;
  }
  int GameBuyDevice(int32_t type, int32_t col, int32_t row) override {
    calls.push_back("buy " + std::to_string(type) + " at " + std::to_string(col) + "," +
                    std::to_string(row));
    return 0;
  }
};

class TOtherScreen : public TScreen {
 public:
  int Render() override { return 0; }
  int Update() override { return 0; }
};

class InGameScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skin and the HUD texts need a font.
    if (!TSheetPictures::HaveFont()) {
      GTEST_SKIP() << "fonts-dejavu-core not installed";
    }
    TScreenInGame::ResetForTests();
    TSheetPictures::Start();
    clock.Advance(1000);
    InitLogger();
    EventManager->Init();
    InitGUI();
    TSoundManager::DisableAudioEngine();
    screen->Init("game");
    gameover->Init("gameover");
    GetScreenManager().Set(gameover);
    // Entered once, as the program does before any update; then back off stage.
    screen->PrepareStart();
    screen->calls.clear();
    GetScreenManager().SetCurrent(gameover);
  }
  void TearDown() override {
    screen->RemoveWidgets();
    TGame::ResetForTests();
    TScreenInGame::ResetForTests();
    TSheetPictures::Finish();
  }

  // One update tick of the application with the screen current.
  void Tick() {
    clock.Advance(10);
    PollSystem();
    MOUSEMANAGER->Update();
    KEYMANAGER->Update();
    // The application's own GUI pass brackets the screen's update.
    GUIManager->StartUpdates();
    screen->Update();
    GUIManager->EndUpdates();
  }
  void MoveTo(int x, int y) {
    InjectMousePosition(x, y);
    Tick();
  }
  // Press, hold for one more tick, release; the click is seen in the tick after the release.
  void Click(int button) {
    InjectMouseButton(button, true);
    Tick();
    Tick();
    InjectMouseButton(button, false);
    Tick();
    Tick();
  }
  TBuildingSpotPtr Spot(int32_t col, int32_t row) {
    auto spot = std::make_shared<TBuildingSpot>();
    spot->Init({1}, {1, 2}, 1, 1);
    spot->col = col;
    spot->row = row;
    screen->map->AddBuildingSpot(spot);
    return spot;
  }
  std::shared_ptr<TPerson> Person(const std::string& first) {
    auto person = std::make_shared<TPerson>();
    person->firstName = first;
    return person;
  }
  TEventPtr Event(const std::string& trigger, const std::shared_ptr<TPerson>& person) {
    auto data = std::make_shared<TData>();
    if (person) {
      data->Add("person", person);
    }
    return TEventSimple::Create(trigger, data);
  }
  bool Printed(const std::string& line) const {
    const auto& lines = console.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  TFakeClock clock{0};
  TCapturedConsole console;
  TRecordingGraphics recording;
  std::shared_ptr<TTestScreen> screen = std::make_shared<TTestScreen>();
  std::shared_ptr<TOtherScreen> gameover = std::make_shared<TOtherScreen>();
};

// Over bare floor the spot is looked up one row below the mouse cell, and a left click
// selects it, opens its sheet and closes the person blocks; a right click drops it.
TEST_F(InGameScreenTest, HoverSelectAndDropASpot) {
  auto spot = Spot(4, 6);
  MoveTo(45, 55);  // cell (4, 5)
  EXPECT_EQ(screen->hoveredBuildingSpot, spot);
  EXPECT_EQ(spot->highlighted, 1);

  // While the pointer stays put nothing is looked up again; a move inside the cell looks again,
  // as it may reach another picture.
  spot->highlighted = 0;
  MoveTo(45, 55);
  EXPECT_EQ(spot->highlighted, 0);
  MoveTo(41, 51);
  EXPECT_EQ(spot->highlighted, 1);

  screen->personLists->openedApplicantsBlock = 1;
  Click(1);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpot, spot);
  EXPECT_EQ(spot->selected, 1);
  EXPECT_TRUE(Printed("select spot"));
  Tick();
  EXPECT_EQ(screen->spotSheet->openedBuildingSpotBlock, 1);
  EXPECT_EQ(screen->personLists->openedApplicantsBlock, 0);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID, -1);

  // While a spot is selected another cell finds nothing.
  auto other = Spot(8, 8);
  MoveTo(85, 75);
  EXPECT_EQ(screen->hoveredBuildingSpot, nullptr);
  EXPECT_EQ(other->highlighted, 0);

  Click(2);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpot, nullptr);
  EXPECT_EQ(spot->selected, 0);
  Tick();
  EXPECT_EQ(screen->spotSheet->openedBuildingSpotBlock, 0);
  // The right click forced a fresh lookup at the same cell.
  EXPECT_EQ(screen->hoveredBuildingSpot, other);
}

// The pointer stays put; the hover is looked up again when the map scrolls under it (within its
// cell) or changes, not otherwise, and not while a spot is selected.
TEST_F(InGameScreenTest, HoverFollowsTheMapUnderAStillPointer) {
  auto first = std::make_shared<TTileMapProductionDeviceItem>();
  auto second = std::make_shared<TTileMapProductionDeviceItem>();
  screen->drawn = TBuildingTileMap::TPick{nullptr, first};
  MoveTo(45, 55);
  EXPECT_EQ(screen->hoveredProductionDeviceItem, first);
  Tick();
  EXPECT_EQ(screen->picks, 1);

  screen->drawn = TBuildingTileMap::TPick{nullptr, second};
  const auto& camera = GetGameBase()->camera->area;
  camera->SetXY(camera->GetX() + 3, camera->GetY());
  Tick();
  EXPECT_EQ(screen->hoveredProductionDeviceItem, second);
  EXPECT_EQ(first->highlighted, 0);
  EXPECT_EQ(second->highlighted, 1);

  auto spot = Spot(7, 7);
  screen->drawn = TBuildingTileMap::TPick{spot, nullptr};
  Tick();
  EXPECT_EQ(screen->hoveredBuildingSpot, spot);
  EXPECT_EQ(screen->hoveredProductionDeviceItem, nullptr);
  EXPECT_EQ(screen->picks, 3);

  Click(1);
  ASSERT_EQ(screen->spotSheet->selectedBuildingSpot, spot);
  screen->map->SetSpotUsed(Spot(8, 8), 1);
  camera->SetXY(camera->GetX() + 3, camera->GetY());
  Tick();
  EXPECT_EQ(screen->hoveredBuildingSpot, spot);
  EXPECT_EQ(spot->highlighted, 1);
  EXPECT_EQ(screen->picks, 3);
}

TEST_F(InGameScreenTest, UsedSpotsAndSelectedPersonsKeepTheMapUnhovered) {
  auto used = Spot(1, 2);
  used->used = 1;
  MoveTo(15, 15);
  EXPECT_EQ(screen->hoveredBuildingSpot, nullptr);
  Click(1);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpot, nullptr);

  auto free = Spot(3, 2);
  screen->personLists->selectedPerson = Person("Ann");
  MoveTo(35, 15);
  EXPECT_EQ(screen->hoveredBuildingSpot, nullptr);
  EXPECT_EQ(free->highlighted, 0);

  // A right click drops the person selection; the map is hovered again on the next cell change.
  Click(2);
  EXPECT_EQ(screen->personLists->selectedPerson, nullptr);
  MoveTo(5, 5);
  MoveTo(35, 15);
  EXPECT_EQ(screen->hoveredBuildingSpot, free);
}

// The zones reach past the block buttons: the employees zone is hit here between the two buttons.
TEST_F(InGameScreenTest, HudZonesOpenBlocksAndRightClicksCloseThemInOrder) {
  struct TCase {
    int x;
    int32_t TInGamePersonLists::*opened;
  };
  for (const TCase& c : {TCase{960 + 370 + 10, &TInGamePersonLists::openedApplicantsBlock},
                         TCase{1700, &TInGamePersonLists::openedEmployeesBlock}}) {
    MoveTo(c.x, 20);
    Click(1);
    EXPECT_EQ((*screen->personLists).*c.opened, 1) << c.x;
  }
  EXPECT_TRUE(Printed("open"));

  Click(2);
  EXPECT_EQ(screen->personLists->openedApplicantsBlock, 0);
  EXPECT_EQ(screen->personLists->openedEmployeesBlock, 1);
  Click(2);
  EXPECT_EQ(screen->personLists->openedEmployeesBlock, 0);
}

TEST_F(InGameScreenTest, EscapeFadesToGameOverAndIsNotSeenAgain) {
  GetScreenManager().SetCurrent(screen);
  InjectKey(27, true);
  Tick();
  EXPECT_TRUE(screen->IsFading());
  EXPECT_EQ(GetScreenManager().GetNext(), gameover);
  EXPECT_FALSE(KEYMANAGER->isHit(27));
  EXPECT_NE(KEYMANAGER->isBlocked(27), 0);
  // With no music playing the update started the default playlist at the game's volume.
  EXPECT_FLOAT_EQ(GetSoundManager()->nextMusicVolume, 0.3f);
}

TEST_F(InGameScreenTest, EnteringTwiceRegistersTheListenersOnceAndStartsANewGameEachTime) {
  screen->PrepareStart();
  const int listeners = EventManager->GetRegisteredListenersCount();
  const auto firstSheet = screen->personLists->datasheetApplicant;
  screen->PrepareStart();
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), listeners);
  EXPECT_NE(screen->personLists->datasheetApplicant, firstSheet);
  EXPECT_EQ(firstSheet->person, nullptr);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"initialize", "initialize"}));

  // The work-shift listener is live: a shift changes the person, a missing one does not.
  auto ann = Person("Ann");
  ann->workShift = 2;
  EventManager->triggerEvent(Event("persondatasheet.onClickWorkShift", ann));
  EXPECT_EQ(ann->workShift, 2);
  auto withShift = Event("persondatasheet.onClickWorkShift", ann);
  withShift->GetData()->AddNumber("shift", 3);
  EventManager->triggerEvent(withShift);
  EXPECT_EQ(ann->workShift, 3);
}

TEST_F(InGameScreenTest, ButtonsAreMadeOnceAndTheBlockButtonsAreLeftToTheScreen) {
  screen->PrepareStart();
  const auto employees = screen->personLists->employeesButton;
  const auto buy = screen->spotSheet->buildingSpotProductionDeviceBuyButton;
  screen->PrepareStart();
  EXPECT_EQ(screen->personLists->employeesButton, employees);
  EXPECT_EQ(screen->spotSheet->buildingSpotProductionDeviceBuyButton, buy);
  const auto& managed = GUIManager->List;
  const auto isManaged = [&](const TObjectPtr& o) {
    return std::find(managed.begin(), managed.end(), o) != managed.end();
  };
  EXPECT_FALSE(isManaged(screen->personLists->employeesButton));
  EXPECT_FALSE(isManaged(screen->personLists->applicantsButton));
  EXPECT_TRUE(isManaged(screen->spotSheet->buildingSpotProductionDeviceBuyButton));
  EXPECT_FALSE(screen->spotSheet->buildingSpotProductionDeviceBuyButton->IsVisible());
  EXPECT_FALSE(screen->deviceSheet->productionDeviceSellButton->IsVisible());

  // A click on the employees button (right of the HUD zone) opens the block through its event.
  MoveTo(1800, 15);
  Click(1);
  EXPECT_EQ(screen->personLists->openedEmployeesBlock, 1);
  EXPECT_EQ(screen->personLists->employeesButton->GetValue(), "EMPLOYEES(0)");
}

TEST_F(InGameScreenTest, SheetButtonsFollowTheSelection) {
  screen->PrepareStart();
  const auto buy = screen->spotSheet->buildingSpotProductionDeviceBuyButton;
  const auto sell = screen->deviceSheet->productionDeviceSellButton;

  screen->spotSheet->selectedBuildingSpot = Spot(2, 2);
  Tick();
  EXPECT_TRUE(buy->IsVisible());
  EXPECT_FALSE(buy->IsEnabled());  // no type chosen yet
  EXPECT_FLOAT_EQ(buy->GetScreenX(), 810);
  screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID = 1;
  Tick();
  EXPECT_TRUE(buy->IsEnabled());
  screen->spotSheet->selectedBuildingSpot = nullptr;
  Tick();
  EXPECT_FALSE(buy->IsVisible());

  // A device the game does not know gets no SELL button.
  auto item = std::make_shared<TTileMapProductionDeviceItem>();
  screen->deviceSheet->selectedProductionDeviceItem = item;
  Tick();
  EXPECT_EQ(screen->deviceSheet->openedProductionDeviceBlock, 1);
  EXPECT_FALSE(sell->IsVisible());
  screen->deviceSheet->selectedProductionDeviceItem = nullptr;
  Tick();
  screen->itemDeviceType = 1;
  screen->deviceSheet->selectedProductionDeviceItem = item;
  Tick();
  EXPECT_TRUE(sell->IsVisible());
  EXPECT_EQ(sell->GetValue(), "SELL DEVICE_computer");
}

// Hiring the shown applicant moves the selection to the employee side, firing the shown employee
// moves it back; events without a person are ignored.
TEST_F(InGameScreenTest, HireAndFireMoveTheShownPerson) {
  auto ann = Person("Ann");
  screen->personLists->selectedApplicant = ann;
  EXPECT_EQ(screen->personLists->OnClickPersonDatasheetHire(Event("x", ann)), 1);
  EXPECT_EQ(screen->personLists->selectedApplicant, nullptr);
  EXPECT_EQ(screen->personLists->selectedEmployee, ann);

  EXPECT_EQ(screen->personLists->OnClickPersonDatasheetFire(Event("x", ann)), 1);
  EXPECT_EQ(screen->personLists->selectedEmployee, nullptr);
  EXPECT_EQ(screen->personLists->selectedApplicant, ann);

  screen->addEmployeeResult = 0;
  EXPECT_EQ(screen->personLists->OnClickPersonDatasheetHire(Event("x", ann)), 0);
  EXPECT_EQ(screen->personLists->OnClickPersonDatasheetHire(Event("x", nullptr)), 0);
  EXPECT_EQ(screen->personLists->OnClickPersonDatasheetFire(Event("x", nullptr)), 0);
  EXPECT_EQ(screen->calls.size(), 3u);
}

TEST_F(InGameScreenTest, BuyDropsTheSpotOnlyWithAChosenType) {
  auto spot = Spot(5, 7);
  screen->spotSheet->selectedBuildingSpot = spot;
  screen->spotSheet->OnClickBuildingSpotProductionBuyButton(nullptr);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpot, spot);
  EXPECT_TRUE(screen->calls.empty());

  screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID = 2;
  screen->spotSheet->OnClickBuildingSpotProductionBuyButton(nullptr);
  EXPECT_EQ(screen->spotSheet->selectedBuildingSpot, nullptr);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"buy 2 at 5,7"}));
}

TEST_F(InGameScreenTest, RenderInterfaceRestoresColourAndAlpha) {
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  screen->RenderInterface();
  int r = 0;
  int g = 0;
  int b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.5f);
}

// Each cursor state draws its own frame with its own hot spot; other states draw no cursor.
TEST_F(InGameScreenTest, CursorFrameAndHotSpotFollowTheCursorState) {
  const TImagePtr image = CreateImage(80, 20);
  GetRegistry()->Set("gfx_mousecursor",
                     std::make_shared<TSprite>()->InitFromImage(image, "gfx_mousecursor", 4));
  MOUSEMANAGER->x = 500;
  MOUSEMANAGER->y = 300;

  struct TCase {
    int32_t state;
    int drawn;  // 0: no cursor
    float x, y;
    float sourceX;  // left of the frame in the picture
  };
  for (const TCase& c :
       {TCase{0, 1, 491, 298, 0}, TCase{1, 1, 489, 292, 20}, TCase{2, 1, 489, 284, 40},
        TCase{3, 1, 489, 292, 60}, TCase{4, 0, 0, 0, 0}, TCase{-1, 0, 0, 0, 0}}) {
    recording.Backend().calls.clear();
    screen->cursorState = c.state;
    screen->RenderInterface();
    const std::vector<TDrawCall> cursorDraws = PictureDraws<TDrawCall>(
        recording.Backend().calls, image.get(), [](const TDrawCall& call) { return call; });
    ASSERT_EQ(static_cast<int>(cursorDraws.size()), c.drawn) << c.state;
    if (c.drawn) {
      EXPECT_FLOAT_EQ(cursorDraws[0].x - cursorDraws[0].hx, c.x) << c.state;
      EXPECT_FLOAT_EQ(cursorDraws[0].y - cursorDraws[0].hy, c.y) << c.state;
      EXPECT_FLOAT_EQ(cursorDraws[0].sx, c.sourceX) << c.state;
    }
  }
}

// The drawing of the sheets, the hover boxes, the person blocks and the list entries, over a skin
// of plain sprites (each drawn as one stretched piece) with insets of 5 all round.
class InGameSheetTest : public InGameScreenTest {
 protected:
  void SetUp() override {
    InGameScreenTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    border = pictures.Add("gfx_datasheet_border", 40, 40, 5);
    for (const char* type : {"1_top", "1", "2"}) {
      content[type] = pictures.Add(std::string("gfx_datasheet_content_") + type, 20, 20);
    }
    TDatasheetSkin::ResetForTests();
    TScreenInGame::skinHUD = GetDatasheetSkin("hud");
    calls().clear();
  }
  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }
  struct TArea {
    float x, y, w, h;
    bool operator==(const TArea&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const TArea& a) {
    return out << "(" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << ")";
  }
  std::vector<TArea> Areas(const TImage* image) {
    return PictureDraws<TArea>(calls(), image, [](const TDrawCall& c) {
      return TArea{c.x - c.hx, c.y - c.hy, c.width, c.height};
    });
  }
  std::string Text(int size, int style, int red = -1) {
    return DrawnText(calls(), GetBitmapFont("default", size, style), red);
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  void OpenSpotSheet(const std::vector<int>& types) {
    auto spot = Spot(2, 2);
    spot->deviceTypeIDs = types;
    screen->spotSheet->selectedBuildingSpot = spot;
    Tick();
  }

  TSheetPictures pictures;
  std::map<std::string, const TImage*> content;
  const TImage* border = nullptr;
};

// Time and money boxes are empty frames below their slots; the project box lists the production
// in grey 100, labels at x + 5 and values at x + 140, 15 px apart from y + 20.
TEST_F(InGameSheetTest, HoverBoxesSitBelowTheirSlots) {
  struct TCase {
    int mouseX;
    TArea body, frame;
  };
  for (const TCase& c : {TCase{700, {610, 35, 200, 80}, {605, 27, 210, 100}},
                         TCase{900, {860, 35, 200, 80}, {855, 27, 210, 100}},
                         TCase{1200, {1095, 35, 230, 180}, {1090, 27, 240, 200}}}) {
    MoveTo(c.mouseX, 20);
    calls().clear();
    screen->RenderInterface();
    EXPECT_EQ(Areas(content["2"]), std::vector<TArea>{c.body}) << c.mouseX;
    EXPECT_EQ(Areas(border), std::vector<TArea>{c.frame}) << c.mouseX;
  }

  auto production = std::make_shared<TProduction>();
  production->contract = std::make_shared<TProductionContract>();
  production->SetProductionPoints(TSkillTypes::coding, 7);
  production->contract->SetRequiredProductionPoints(TSkillTypes::coding, 150);
  production->AssignWorker("w1");
  GetGameBase()->currentProduction = production;
  calls().clear();
  screen->DrawProjectBlock(100, 35, 230, 200);
  EXPECT_EQ(Text(12, 1, 100), "STARTED:ASSIGNED_EMPLOYEES:PRODUCTION_VALUES:");
  const std::string values = Text(12, 0, 100);
  EXPECT_TRUE(Has(values, "17POINTSwriting0/0coding7/150gfx0/0sfx0/0animation0/0")) << values;
}

// The project box's start, time and date, is wider than the value column: it still ends inside
// the box.
TEST_F(InGameSheetTest, ProjectBoxKeepsTheStartInsideTheBox) {
  auto production = std::make_shared<TProduction>();
  production->timeProductionStart =
      static_cast<int64_t>(GetWorldTime().MakeTime(1988, 300, 23, 58, 0));
  GetGameBase()->currentProduction = production;
  calls().clear();
  screen->DrawProjectBlock(100, 35, 230, 200);
  const auto normal = GetBitmapFont("default", 12);
  ASSERT_TRUE(normal && normal->spriteSet);
  float right = 0;
  for (const TDrawCall& c : calls()) {
    if (c.kind == TDrawKind::ImagePart && c.image == normal->spriteSet->image.get()) {
      right = std::max(right, c.x - c.hx + c.width);
    }
  }
  EXPECT_GT(right, 100 + 140);
  EXPECT_LE(right, 100 + 230 - 5);
  std::string started = GetWorldTime().GetFormattedDate(
      static_cast<double>(production->timeProductionStart), "h:i d.m.y");
  started.erase(std::remove(started.begin(), started.end(), ' '), started.end());
  EXPECT_EQ(DrawnText(calls(), normal, 100).rfind(started, 0), 0u) << started;
}

// Without a skin no box is drawn, whatever is hovered or open.
TEST_F(InGameSheetTest, NothingBoxedWithoutASkin) {
  TScreenInGame::skinHUD = nullptr;
  screen->personLists->openedApplicantsBlock = 1;
  OpenSpotSheet({1});
  MoveTo(700, 20);
  calls().clear();
  screen->RenderInterface();
  EXPECT_TRUE(Areas(border).empty());
  EXPECT_TRUE(Areas(content["2"]).empty());
}

// The device list's frame: header strip above the list at (810, 150), the list's body, the
// details area and the border; "-/-" for price and skills until a type is chosen, then the
// type's price and its skills two to a line.
TEST_F(InGameSheetTest, BuildingSpotSheetFramesTheDeviceList) {
  OpenSpotSheet({TProductionDeviceTypes::COMPUTER, TProductionDeviceTypes::SOUNDPULT});
  ASSERT_EQ(screen->spotSheet->buildingSpotProductionDevicesList->entries.size(), 2u);
  EXPECT_FLOAT_EQ(screen->spotSheet->buildingSpotProductionDevicesList->GetScreenX(), 810);
  calls().clear();
  screen->RenderBuildingSpotSheet();
  EXPECT_EQ(Areas(content["1_top"]), (std::vector<TArea>{{808, 125, 304, 20}}));
  EXPECT_EQ(Areas(content["2"]), (std::vector<TArea>{{808, 145, 304, 141}}));
  EXPECT_EQ(Areas(content["1"]), (std::vector<TArea>{{808, 286, 304, 100}}));
  EXPECT_EQ(Areas(border), (std::vector<TArea>{{803, 117, 314, 281}}));
  const TDatasheetSkinPtr skin = TScreenInGame::skinHUD;
  EXPECT_EQ(DrawnText(calls(), skin->fontBold), "PRICE:PRODUCTION_DEVICE__SKILLS:");
  EXPECT_EQ(DrawnText(calls(), skin->fontNormal, skin->textColorLabel->r), "-/--/-");

  MoveTo(900, 160);
  Click(1);
  ASSERT_EQ(screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID, 1);
  EXPECT_EQ(screen->spotSheet->buildingSpotProductionDeviceBuyButton->GetValue(),
            "BUY DEVICE_computer");
  calls().clear();
  screen->RenderBuildingSpotSheet();
  const int skills = TProductionDevice::GetSkillsForDevice(1);
  std::string expected = "PRICE:PRODUCTION_DEVICE__SKILLS:";
  std::string levels =
      MathHelper::DottedValue(TProductionDevice::GetPriceForDevice(1), ".", ",", -1) + "CURRENCY";
  for (int index = 1; index <= 5; ++index) {
    const int skill = TSkillTypes::GetAtIndex(index);
    if (skills & skill) {
      expected += "SKILL_" + TSkillTypes::GetAsString(skill) + ":";
      levels += std::to_string(TProductionDevice::GetSkillLevelForDevice(skill, 1));
    }
  }
  EXPECT_EQ(DrawnText(calls(), skin->fontBold), expected);
  EXPECT_EQ(DrawnText(calls(), skin->fontNormal, skin->textColorLabel->r), levels);
}

// The buy button names only a device chosen in the list open now: a spot's sheet opens with an
// empty caption, also after a device was chosen on another spot.
TEST_F(InGameSheetTest, BuyCaptionNamesOnlyTheChosenDevice) {
  const auto caption = [&] {
    return screen->spotSheet->buildingSpotProductionDeviceBuyButton->GetValue();
  };
  OpenSpotSheet({TProductionDeviceTypes::COMPUTER, TProductionDeviceTypes::SOUNDPULT});
  EXPECT_EQ(caption(), "");
  MoveTo(900, 194);
  Click(1);
  EXPECT_EQ(caption(), "BUY DEVICE_soundpult");
  Click(2);
  ASSERT_EQ(screen->spotSheet->openedBuildingSpotBlock, 0);
  OpenSpotSheet({TProductionDeviceTypes::MINIATURE});
  EXPECT_EQ(screen->spotSheet->openedBuildingSpotBlock, 1);
  EXPECT_EQ(caption(), "");
  MoveTo(900, 160);
  Click(1);
  EXPECT_EQ(caption(), "BUY DEVICE_miniature");
}

// The device sheet shows the device's sell price and skills over the empty upgrades list;
// without a device it falls back on the last chosen spot type.
TEST_F(InGameSheetTest, DeviceSheetShowsTheSellPrice) {
  auto device = GetGameBase()->CreateDevice(TProductionDeviceTypes::LIGHTBOX, -1);
  auto item = std::make_shared<TTileMapProductionDeviceItem>();
  item->productionDeviceGUID = device->GetGUID();
  screen->itemDeviceType = TProductionDeviceTypes::LIGHTBOX;
  screen->deviceSheet->selectedProductionDeviceItem = item;
  Tick();
  calls().clear();
  screen->RenderProductionDeviceSheet();
  EXPECT_EQ(Areas(content["1_top"]), (std::vector<TArea>{{808, 125, 304, 20}}));
  const TDatasheetSkinPtr skin = TScreenInGame::skinHUD;
  const std::string price =
      MathHelper::DottedValue(device->GetSellPrice(), ".", ",", -1) + "CURRENCY";
  EXPECT_TRUE(Has(DrawnText(calls(), skin->fontNormal), price));
  EXPECT_EQ(Text(12, 0, skin->textColorNeutral->r),
            "PRODUCTION_DEVICE_UPGRADESSORRYDUDES...NOTIMPLEMENTEDYET");

  GetGameBase()->productionDevices.clear();
  screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID = TProductionDeviceTypes::COMPUTER;
  calls().clear();
  screen->RenderProductionDeviceSheet();
  EXPECT_TRUE(
      Has(DrawnText(calls(), skin->fontNormal),
          MathHelper::DottedValue(TProductionDevice::GetSellPriceForDevice(1), ".", ",", -1)));
  screen->spotSheet->selectedBuildingSpotProductionDeviceTypeID = -1;
  calls().clear();
  screen->RenderProductionDeviceSheet();
  EXPECT_EQ(DrawnText(calls(), skin->fontNormal, skin->textColorLabel->r), "-/-");
}

// A device entry: grey square, the desk picture whole inside that square (the list cuts off
// whatever stands out of an entry), title, price and the separator line.
TEST_F(InGameSheetTest, DeviceEntryDrawsPictureTitlePriceAndSeparator) {
  struct TCase {
    int w, h;
    float dx, dy, drawnW, drawnH;  // the drawn picture against the entry's top left
  };
  // A desk's picture (120 x 162), the miniature table's (160 x 192), a wide and a square one.
  const TCase cases[] = {{120, 162, 6, 2, 22, 30},
                         {160, 192, 4, 2, 25, 30},
                         {90, 30, 2, 12, 30, 10},
                         {60, 60, 2, 2, 30, 30}};
  OpenSpotSheet({TProductionDeviceTypes::MINIATURE});
  const auto entry = screen->spotSheet->buildingSpotProductionDevicesList->entries.at(0);
  const float sx = entry->GetScreenX();
  const float sy = entry->GetScreenY();
  for (const TCase& c : cases) {
    const TImage* desk = pictures.Add("item_desk_miniature_list", c.w, c.h);
    calls().clear();
    TScreenInGame::DrawBuildingSpotProductionDevicesListEntryContent(*entry);
    EXPECT_EQ(Areas(desk), (std::vector<TArea>{{sx + c.dx, sy + c.dy, c.drawnW, c.drawnH}}))
        << c.w << " x " << c.h;
  }
  std::vector<TDrawCall> rects;
  for (const TDrawCall& c : calls()) {
    if (c.kind == TDrawKind::Rect) rects.push_back(c);
  }
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ((TArea{rects[0].x, rects[0].y, rects[0].width, rects[0].height}),
            (TArea{sx + 2, sy + 2, 30, 30}));
  EXPECT_EQ(rects[0].state.r, 120);
  EXPECT_FLOAT_EQ(rects[0].state.alpha, 0.5f);
  EXPECT_EQ((TArea{rects[1].x, rects[1].y, rects[1].width, rects[1].height}),
            (TArea{sx + 2, sy + 33, entry->GetScreenWidth() - 4, 1}));
  EXPECT_FLOAT_EQ(rects[1].state.alpha, 0.3f);
  EXPECT_EQ(Text(12, 1, 0), "DEVICE_miniature");
  EXPECT_EQ(
      Text(12, 0, 150),
      "price:" + MathHelper::DottedValue(TProductionDevice::GetPriceForDevice(2), ".", ",", -1) +
          "CURRENCY");
}

// Person entries: name for everyone, working hours only for the hired, grey 150 while away
// from the office and grey 90 while in it; the blocks frame their list 25 px above and below.
TEST_F(InGameSheetTest, PersonEntriesAndBlockBoxes) {
  auto ann = Person("Ann");
  auto bob = Person("Bob");
  bob->SetHired(1, 100, 0);
  bob->workStartHour = 9;
  bob->workEndHour = 17;
  GetGameBase()->persons = {ann, bob};
  GetGameBase()->employees = {bob};
  screen->RefreshApplicantsList();
  screen->RefreshEmployeesList();
  EXPECT_EQ(GetGameBase()->applicantsCount, 1);
  ASSERT_EQ(screen->personLists->applicantsList->entries.size(), 1u);
  ASSERT_EQ(screen->personLists->employeesList->entries.size(), 1u);

  calls().clear();
  TScreenInGame::DrawEmployeeStationListEntryContent(
      *screen->personLists->applicantsList->entries[0]);
  EXPECT_EQ(Text(12, 1, 0), "Ann");
  EXPECT_EQ(Text(11, 0), "");
  for (const auto& [state, grey] : {std::pair{TPersonActionStates::DESPAWNED, 150},
                                    std::pair{TPersonActionStates::WORKING, 90}}) {
    bob->actionState = state;
    calls().clear();
    TScreenInGame::DrawEmployeeStationListEntryContent(
        *screen->personLists->employeesList->entries[0]);
    EXPECT_EQ(Text(12, 1, 0), "Bob");
    EXPECT_EQ(Text(11, 0, grey), "working:9-17") << state;
  }

  screen->OpenApplicantsBlock();
  calls().clear();
  screen->RenderGameGUI();
  EXPECT_EQ(Areas(content["1_top"]), (std::vector<TArea>{{1550, 15, 170, 20}}));
  EXPECT_EQ(Areas(content["2"]), (std::vector<TArea>{{1550, 35, 170, 248}}));
  EXPECT_EQ(Areas(border), (std::vector<TArea>{{1545, 7, 180, 288}}));
  EXPECT_EQ(Text(12, 1, 0), "Ann");
}

}  // namespace

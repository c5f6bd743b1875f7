/*
 * Renders and clicks a person's datasheet without a screen and checks what it drew and which
 * events it sent. The set-up puts sprites of known sizes into the registry and builds a person
 * with known values. Rendering goes to a recording backend, whose draw calls the helpers turn into
 * rectangles and strings that can be compared. Input takes the other way: injected mouse state is
 * picked up by a tick, reaches the sheet's own buttons and comes back as events. Those events are
 * noted as text once a test has called Listen. Time comes from a fake clock that the helpers move
 * on.
 */
#include "game/game.person.datasheet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game.drawntext.h"
#include "game.sheetpictures.h"
#include "game/common.misc.datasheet.h"
#include "game/game.gameconstants.h"
#include "game/game.production.h"
#include "game/game.productiondevices.h"
#include "game/game.world.worldtime.h"
#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.localization.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.time.h"
#include "support/test.support.h"

namespace {

// A sheet over plain sprites (each drawn as one stretched piece) with a border of insets 5 all
// round (so a content bottom inset of 4) and a bar 12 high, DejaVu fonts and a small language.
class PersonDatasheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TSheetPictures::HaveFont()) {
      // Skipping leaves SetUp here and the test body does not run, but GoogleTest still calls
      // TearDown, which then meets a sheet that is null.
      GTEST_SKIP() << "fonts-dejavu-core not installed";
    }
    TWorldTime::ResetForTests();
    TSheetPictures::Start();
    clock.Advance(1000);
    EventManager->Init();
    InitGUI();
    // The phrases are in lower case while the tests expect "Born:" and "Dismiss", so the capital
    // first letter has to come from the sheet.
    TLocalization::LoadLanguageFile(
        folder
            .Write("lang_en.txt",
                   "PERSON_DETAILS = person details\nJOB__DOB = born\nJOB__HIRED = hired\n"
                   "JOB__WAGE = wage\nJOB__WORKING = working\nDEVICE = device\n"
                   "PRODUCTION = production\nJOB__SKILLS = skills\nJOB__SHIFT = shift\n"
                   "ENERGY = energy\nCURRENCY = $\nDAY = day\nSKILL_writing = writing\n"
                   "SKILL_coding = coding\nSKILL_gfx = graphics\nSKILL_sfx = sound\n"
                   "SKILL_animation = animation\nJOB__HIRE_FOR_X_A_DAY = hire for %X%\n"
                   "FIRE = dismiss\nJOB__SHIFT3 = shift 3\n")
            .string(),
        "en");
    TLocalization::SetCurrentLanguage("en");

    border = pictures.Add("gfx_datasheet_border", 40, 40, 5);
    for (const char* type : {"1_top", "1", "1_bottom"}) {
      content[type] = pictures.Add(std::string("gfx_datasheet_content_") + type, 20, 20);
    }
    // The bar's height of 12 goes into the layout: the bar block is 2 x 12 + 10 = 34 high.
    pictures.Add("gfx_datasheet_bar_unfilled", 20, 12);
    fill = pictures.Add("gfx_datasheet_bar_filled", 20, 12);
    avatar = pictures.Add("anna_avatar", 40, 50);
    TPerson::spriteLookup = [](const std::string& name) { return GetSpriteFromRegistry(name); };

    GetWorldTime().SetTimeGone(GetWorldTime().MakeTime(2020, 100, 10, 0, 0));
    person->firstName = "Anna";
    person->lastName = "Berg";
    person->avatarSpriteName = "anna_avatar";
    person->timeDOB = static_cast<int64_t>(GetWorldTime().MakeTime(1990, 3, 0, 0, 0));
    // Skill indices start at 1. The levels 10, 20, 30 and so on all differ, so a run of digits in
    // the drawn text shows the order of the skills.
    for (int i = 1; i <= 6; ++i) {
      person->SetSkillLevel(TSkillTypes::GetAtIndex(i), 10 * i);
    }
    sheet = std::make_shared<TPersonDatasheet>();
    sheet->person = person;
  }
  void TearDown() override {
    sheet.reset();
    // The lookup is static and would otherwise carry over into the next test.
    TPerson::spriteLookup = nullptr;
    TWorldTime::ResetForTests();
    TSheetPictures::Finish();
  }

  // Returned by reference, so that clearing it empties the recording itself.
  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }

  // Stretched draws of a sprite picture: the target rectangle and the drawing colour's red and
  // blue.
  struct TArea {
    float x, y, w, h;
    int r, b;
    bool operator==(const TArea&) const = default;
  };
  // Green is left out of the result: a picture drawn in (200, 210, 220) is listed with 200 and
  // 220.
  std::vector<TArea> Areas(const TImage* image) {
    return PictureDraws<TArea>(calls(), image, [](const TDrawCall& c) {
      return TArea{c.x - c.hx, c.y - c.hy, c.width, c.height, c.state.r, c.state.b};
    });
  }
  // What a font drew, with the red of the colour of each glyph.
  std::string Text(const TBitmapFontPtr& font, int red = -1) {
    return DrawnText(calls(), font, red);
  }
  // One update tick of the sheet at (100, 100) as the in-game screen runs it.
  void Tick() {
    clock.Advance(10);
    // The system is polled before the mouse manager, and that runs before the sheet, so input
    // injected ahead of a tick can reach the buttons within it. The sheet's update has to lie
    // between StartUpdates and EndUpdates.
    PollSystem();
    MOUSEMANAGER->Update();
    GUIManager->StartUpdates();
    sheet->Update(100, 100);
    GUIManager->EndUpdates();
  }
  // Press and release at (x, y), well apart from an earlier click so that no two make a double
  // click; the click is reported a tick after the release.
  void ClickAt(int x, int y) {
    // The wait is 2000 ms, whereas the click itself takes five ticks of 10 ms.
    clock.Advance(2000);
    InjectMousePosition(x, y);
    Tick();
    InjectMouseButton(1, true);
    Tick();
    Tick();
    InjectMouseButton(1, false);
    Tick();
    Tick();
  }
  // The sheet's events as "<trigger> <person's first name> <shift>".
  void Listen() {
    // The lambda keeps the trigger as a bare pointer, which is fine for string literals because
    // they live as long as the program.
    for (const char* trigger : {"persondatasheet.onClickHire", "persondatasheet.onClickFire",
                                "persondatasheet.onClickWorkShift"}) {
      EventManager->registerListenerFunction(trigger, [this, trigger](const TEventPtr& e) {
        EXPECT_EQ(e->GetSender(), sheet);
        auto who = std::dynamic_pointer_cast<TPerson>(e->GetData()->Get("person"));
        // An event without a person is noted as "?" instead of crashing the listener. Hire and
        // fire events are expected with shift 0.
        events.push_back(std::string(trigger) + " " + (who ? who->firstName : "?") + " " +
                         std::to_string(e->GetData()->GetInt("shift")));
        return 0;
      });
    }
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  // Members are destroyed in reverse order, so the person goes before the pictures, the recording
  // and the clock.
  TFakeClock clock{0};
  TTempFolder folder;
  TRecordingGraphics recording;
  TSheetPictures pictures;
  // Keyed by the end of the sprite name: "1_top", "1" or "1_bottom".
  std::map<std::string, const TImage*> content;
  const TImage* border = nullptr;
  const TImage* fill = nullptr;
  const TImage* avatar = nullptr;
  // Created with the fixture and thus before SetUp runs, which is why SetUp fills in the fields
  // the tests rely on.
  std::shared_ptr<TPerson> person = std::make_shared<TPerson>();
  TPersonDatasheetPtr sheet;
  std::vector<std::string> events;
};

TEST_F(PersonDatasheetTest, SheetLayoutFollowsTheSkinsInsetsAndBarHeight) {
  // A colour other than white tells blocks drawn in the caller's colour from those drawn after a
  // reset to white.
  SetColor(200, 210, 220);
  sheet->Render(100, 100);
  // Content from (105, 105), 350 wide; bar block 2 x 12 + 10; height 290 + 34 + 5 + 4.
  EXPECT_EQ(Areas(content["1_top"]), (std::vector<TArea>{{105, 105, 350, 18, 200, 220}}));
  // The avatar's card leaves the colour white for the blocks after it.
  EXPECT_EQ(Areas(content["1"]), (std::vector<TArea>{{105, 123, 350, 130, 200, 220},
                                                     {105, 253, 350, 50, 255, 255},
                                                     {105, 303, 350, 34, 255, 255},
                                                     {105, 338, 350, 52, 255, 255}}));
  // The blocks above stack up: 105 + 18 = 123, 123 + 130 = 253, 253 + 50 = 303. The button block
  // at the bottom has a tint of its own, neither the caller's colour nor white.
  EXPECT_EQ(Areas(content["1_bottom"]), (std::vector<TArea>{{105, 390, 350, 40, 235, 245}}));
  // The border encloses the content: 350 plus an inset of 5 on both sides makes 360, starting at
  // the sheet's own position.
  EXPECT_EQ(Areas(border), (std::vector<TArea>{{100, 100, 360, 333, 200, 220}}));
  // Render changes the drawing colour on its way and must hand it back as it was.
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(b, 220);

  // Avatar on a framed white card in the top right of the details block.
  std::vector<TDrawCall> rects;
  for (const TDrawCall& c : calls()) {
    // The limit on y keeps rectangles from further down the sheet out of the list.
    if (c.kind == TDrawKind::Rect && c.y < 200) rects.push_back(c);
  }
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x, 408);  // 105 + 350 - 5 - 40 - 2
  // The card is one pixel wider than the 40 pixel avatar on either side, so the avatar starts at
  // 408 + 1 = 409.
  EXPECT_EQ(rects[0].width, 42);
  EXPECT_EQ(rects[0].state.r, 0);
  EXPECT_FLOAT_EQ(rects[0].state.alpha, 0.5f);
  EXPECT_EQ(rects[1].state.r, 255);
  EXPECT_EQ(Areas(avatar), (std::vector<TArea>{{409, 126, 40, 50, 255, 255}}));

  // A sheet without a person draws nothing.
  calls().clear();
  sheet->person = nullptr;
  sheet->Render(100, 100);
  EXPECT_TRUE(calls().empty());
}

TEST_F(PersonDatasheetTest, ApplicantShowsBirthAndSkillsButNoEmployment) {
  person->SetEnergy(person->energyMax / 2);
  sheet->Render(100, 100);
  const TDatasheetSkinPtr skin = GetDatasheetSkin("person");
  const std::string dob =
      GetWorldTime().GetFormattedDate(static_cast<double>(person->timeDOB), "d.m.y");
  // Spaces leave no trace in the recorded text, hence "AnnaBerg".
  EXPECT_EQ(Text(GetBitmapFont("default", 14, 1)), "AnnaBerg");
  // The red part of the glyph colour separates texts in the same font: values are drawn with 75,
  // the heading with 25.
  const std::string values = Text(skin->fontNormal, 75);
  EXPECT_TRUE(Has(values, dob + "(age:" + std::to_string(person->GetAge()) + ")")) << values;
  // Five times "-/-" stands for hiring date, wage, hours, device and production, followed directly
  // by the skill levels.
  EXPECT_TRUE(Has(values, "-/--/--/--/--/-1020304050")) << values;
  EXPECT_TRUE(Has(Text(skin->fontNormal, 25), "Persondetails"));
  // Compared as a whole, so an extra, missing or moved label fails the test.
  EXPECT_EQ(Text(skin->fontBold),
            "Born:Hired:Wage:Working:Device:Production:Skills:writing:coding:graphics:sound:"
            "animation:Shift:");
  EXPECT_EQ(Text(skin->fontSemiBold), "Energy");
  // Half the energy fills half of the bar's 200.
  std::vector<TDrawCall> fills;
  for (const TDrawCall& c : calls()) {
    if (c.image == fill) fills.push_back(c);
  }
  ASSERT_EQ(fills.size(), 1u);
  // The fill is cut to its share by the width of the viewport.
  EXPECT_EQ(fills[0].state.viewW, 100);
}

TEST_F(PersonDatasheetTest, EmployeeShowsHiringWageHoursAndAssignments) {
  person->SetHired(1, 300, static_cast<int64_t>(GetWorldTime().MakeTime(2020, 50, 8, 0, 0)));
  person->assignedProductionDevice = std::make_shared<TProductionDevice>();
  person->assignedProductionDevice->name = "Desk";
  person->assignedProduction = std::make_shared<TProduction>();
  person->assignedProduction->name = "Intro";
  sheet->Render(0, 0);
  const std::string hiredOn =
      GetWorldTime().GetFormattedDate(static_cast<double>(person->GetTimeHired()), "d.m.y");
  const std::string values = Text(GetDatasheetSkin("person")->fontNormal, 75);
  const std::string hours =
      std::to_string(person->workStartHour) + "-" + std::to_string(person->workEndHour);
  // The values follow in drawing order: the bracket closes the age, and the 10 is the first skill
  // level. They take the five places an applicant has "-/-" in.
  EXPECT_TRUE(Has(values, ")" + hiredOn + "300$/day" + hours + "DeskIntro10")) << values;
}

TEST_F(PersonDatasheetTest, ApplicantsButtonsHireAndRefuseShifts) {
  // Shift numbers start at 1 and button indices at 0, so shift 2 is refused on button 1.
  person->workShiftsUnwanted = {2};
  Listen();
  Tick();
  EXPECT_EQ(sheet->buttonHire->GetValue(),
            "Hire for " + std::to_string(person->CalculateWage()) + " $");
  const std::vector<std::string> sprites = {"gfx_gui_button.datasheet",
                                            "gfx_gui_button.datasheet.negative",
                                            "gfx_gui_button.datasheet", "gfx_gui_button.datasheet"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sheet->buttonShifts[i]->spriteName, sprites[i]) << i;
    EXPECT_FALSE(sheet->buttonShifts[i]->IsEnabled()) << i;
    // The buttons lie 85 apart: 113, 198, 283 and 368.
    EXPECT_EQ(sheet->buttonShifts[i]->rect->GetX(), 113 + 85 * static_cast<float>(i));
  }
  EXPECT_EQ(sheet->buttonHire->rect->GetY(), 400);
  // The sheet's buttons are not in the manager's list, so they get their updates through the
  // sheet.
  EXPECT_EQ(GUIManager->List.size(), 0u);

  ClickAt(300, 410);  // the hire button
  ClickAt(300, 370);  // a disabled shift button
  EXPECT_EQ(events, (std::vector<std::string>{"persondatasheet.onClickHire Anna 0"}));
}

TEST_F(PersonDatasheetTest, EmployeesButtonsFireAndAssignShifts) {
  person->workShiftsUnwanted = {4};
  Tick();  // as an applicant first: every shift button disabled
  person->SetHired(1, 300, 0);
  // The current shift is what gives its button the positive sprite.
  person->workShift = 1;
  Listen();
  Tick();
  EXPECT_EQ(sheet->buttonShifts[0]->spriteName, "gfx_gui_button.datasheet.positive");
  EXPECT_TRUE(sheet->buttonShifts[0]->IsEnabled());
  EXPECT_EQ(sheet->buttonShifts[1]->spriteName, "gfx_gui_button.datasheet");
  EXPECT_TRUE(sheet->buttonShifts[2]->IsEnabled());
  EXPECT_EQ(sheet->buttonShifts[3]->spriteName, "gfx_gui_button.datasheet.negative");
  EXPECT_FALSE(sheet->buttonShifts[3]->IsEnabled());
  EXPECT_EQ(sheet->buttonShifts[2]->GetValue(), "Shift 3");
  EXPECT_EQ(sheet->buttonFire->GetValue(), "Dismiss");

  ClickAt(300, 410);             // the fire button
  // 170 is two button steps of 85, and 30 more lands inside the button.
  ClickAt(113 + 170 + 30, 370);  // the third shift
  ClickAt(113 + 255 + 30, 370);  // the refused fourth shift
  EXPECT_EQ(events, (std::vector<std::string>{"persondatasheet.onClickFire Anna 0",
                                              "persondatasheet.onClickWorkShift Anna 3"}));

  // A destroyed sheet stays quiet.
  events.clear();
  sheet->Destroy();
  EXPECT_EQ(sheet->person, nullptr);
  // The person is put back so that the silence comes from the destroyed sheet and not from a
  // missing person.
  sheet->person = person;
  ClickAt(300, 410);
  EXPECT_TRUE(events.empty());
}

}  // namespace

// The slider: value rules (range, steps, limit, value types), the mouse driving it through the
// injected platform input on a hand-advanced clock, and the gauge and handle it draws.

#include "quorm/base.gfx.gui.slider.h"

#include <string>
#include <vector>

#include "gui.widget.test.support.h"
#include "platform/platform.numeric.h"

namespace {

using namespace widgettest;

std::vector<std::string>* gLog = nullptr;

// A sprite that writes the areas it is drawn over into the test's log.
class TLogSprite : public TSprite {
 public:
  explicit TLogSprite(const std::string& spriteName) { name = spriteName; }
  void DrawArea(float x, float y, float w, float h, int32_t, int32_t skip,
                const TRectanglePtr&) override {
    if (gLog)
      gLog->push_back(name + " " + std::to_string(SaturateToInt(x)) + "," +
                      std::to_string(SaturateToInt(y)) + " " + std::to_string(SaturateToInt(w)) +
                      "x" + std::to_string(SaturateToInt(h)) + " skip" + std::to_string(skip));
  }
  int32_t GetMinWidth(bool) override { return 0; }
  int32_t GetMinHeight(bool) override { return 0; }
};

class TTestSlider : public TGUISlider {
 public:
  TSpritePtr handle = std::make_shared<TLogSprite>("handle");
  TSpritePtr gauge = std::make_shared<TLogSprite>("gauge");
  TSpritePtr filled = std::make_shared<TLogSprite>("filled");
  TSpritePtr GetHandleSprite() override { return handle; }
  TSpritePtr GetGaugeSprite() override { return gauge; }
  TSpritePtr GetGaugeFilledSprite() override { return filled; }
};

class SliderTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    gLog = &log;
    for (const char* trigger : {"guiobject.onChangeValue", "guislider.setValueByMouse"}) {
      std::string t = trigger;
      EventManager->registerListenerFunction(t, [this, t](const TEventPtr&) {
        events.push_back(t);
        return 0;
      });
    }
  }
  void TearDown() override {
    gLog = nullptr;
    WidgetTest::TearDown();
  }

  std::shared_ptr<TTestSlider> Make(float x, float y, float w, float h, double min, double max,
                                    const std::string& value = "0") {
    auto s = std::make_shared<TTestSlider>();
    s->SetValueRange(min, max);
    s->Create(V(x, y), V(w, h), value);
    events.clear();
    return s;
  }

  std::vector<std::string> log;
  std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

TEST_F(SliderTest, CreateStoresTheValueAndSquaresTheHandle) {
  auto s = std::make_shared<TTestSlider>();
  s->SetValueRange(0, 100);
  s->Create(V(0, 0), V(200, 20), "");
  EXPECT_EQ(events, (Lines{"guiobject.onChangeValue"}));  // "" became "0"
  EXPECT_EQ(s->value, "0");
  EXPECT_EQ(s->_handleDim->x, 20);
  EXPECT_EQ(s->_handleDim->y, 20);
  EXPECT_TRUE(s->hasOption(GUI_OPTION_MANAGED));
  EXPECT_EQ(s->GetGaugeW(), 194);
  EXPECT_EQ(s->GetGaugeH(), 14);
}

TEST_F(SliderTest, SetValueClampsSnapsAndLimits) {
  struct Case {
    double min, max;
    int steps;
    std::string in;
    double stored;
  };
  const std::vector<Case> cases = {
      {0, 100, 0, "150", 100}, {0, 100, 0, "-5", 0},  {0, 100, 0, "abc", 0}, {0, 100, 4, "37", 25},
      {0, 100, 4, "62.5", 50}, {0, 100, 4, "63", 75}, {10, 20, 2, "12", 10}, {10, 20, 2, "13", 15},
  };
  for (const Case& c : cases) {
    auto s = Make(0, 0, 100, 10, c.min, c.max);
    s->steps = c.steps;
    s->SetValue(c.in);
    EXPECT_EQ(ParseDouble(s->value), c.stored) << c.in << " steps " << c.steps;
  }

  auto s = Make(0, 0, 100, 10, 0, 100);
  s->SetValue("150");
  s->SetValue("150");  // unchanged: no second event
  EXPECT_EQ(events, (Lines{"guiobject.onChangeValue"}));

  s->SetLimitValueRange(20, 80);
  EXPECT_EQ(s->GetLimitMaxValue(), 80);
  s->SetValue("95");
  EXPECT_EQ(s->GetCurrentValue(), 80);
  s->DisableLimitValue();
  EXPECT_EQ(s->GetLimitMaxValue(), 100);
  s->SetValue("95");
  EXPECT_EQ(s->GetCurrentValue(), 95);
}

TEST_F(SliderTest, ValueTypesRelativeValueAndSteps) {
  auto s = Make(0, 0, 100, 10, 0, 100);
  s->SetValue("42.7");
  EXPECT_EQ(s->GetValue(), "42");
  EXPECT_EQ(s->GetCurrentValue(), 42);
  s->valueType = TGUISlider::VALUETYPE_DOUBLE;
  EXPECT_EQ(s->GetCurrentValue(), 42.7);
  s->valueType = TGUISlider::VALUETYPE_FLOAT;
  EXPECT_FLOAT_EQ(static_cast<float>(s->GetCurrentValue()), 42.7f);

  auto r = Make(0, 0, 100, 10, 50, 150, "100");
  EXPECT_EQ(r->GetRelativeValue(), 1.0f);  // value over the range's width, not its start
  r->SetRelativeValue(0.25f);
  EXPECT_EQ(r->GetCurrentValue(), 50);  // clamped up to the minimum

  auto st = Make(0, 0, 100, 10, 0, 100);
  st->steps = 4;
  st->SetValue("50");
  EXPECT_EQ(st->GetCurrentStep(), 2);
}

TEST_F(SliderTest, PressAndDragSetTheValueFromTheMouse) {
  auto s = Make(100, 100, 200, 20, 0, 100);
  // 97 pixels into the gauge: 1.01 * 97 / 188 of the range.
  MoveTo(100 + 3 + 97, 110);
  InjectMouseButton(1, true);
  Tick();
  Tick();  // the press reaches the widgets a tick after it happened
  EXPECT_NEAR(ParseDouble(s->value), 100.0 * (1.01f * 97.0f / 188.0f), 1e-3);
  EXPECT_EQ(s->GetValue(), "52");
  EXPECT_EQ(events, (Lines{"guiobject.onChangeValue", "guislider.setValueByMouse"}));

  // Held: the value follows the mouse, also beyond the slider's end.
  events.clear();
  MoveTo(500, 300);
  EXPECT_EQ(s->GetCurrentValue(), 100);
  MoveTo(50, 110);
  EXPECT_EQ(s->GetCurrentValue(), 0);
  EXPECT_EQ(events.back(), "guislider.setValueByMouse");

  // Released: moving no longer changes it, and the click is consumed.
  Release(1);
  MoveTo(250, 110);
  EXPECT_EQ(s->GetCurrentValue(), 0);
  EXPECT_FALSE(MOUSEMANAGER->isClicked(1));
}

TEST_F(SliderTest, MouseDirectionsAndStepCorrection) {
  struct Case {
    int direction;
    int steps;
    float mx, my;
    double expected;
  };
  // Slider 200 x 200 at the origin: gauge 194 x 194, usable width 188.
  const std::vector<Case> cases = {
      {TGUISlider::DIRECTION_LEFT, 0, 3, 0, 100},    // left end is the top for LEFT
      {TGUISlider::DIRECTION_UP, 0, 0, 3 + 194, 0},  // bottom is 0 for UP
      {TGUISlider::DIRECTION_DOWN, 0, 0, 3 + 97, 50},
      // Half a cell (194 / 5 / 2 = 19.4) is taken off before snapping to 25s.
      {TGUISlider::DIRECTION_RIGHT, 4, 3 + 19, 0, 0},
      {TGUISlider::DIRECTION_RIGHT, 4, 3 + 19 + 47, 0, 25},
  };
  for (const Case& c : cases) {
    auto s = Make(0, 0, 200, 200, 0, 100, "0");
    s->direction = c.direction;
    s->steps = c.steps;
    s->valueType = TGUISlider::VALUETYPE_DOUBLE;
    MoveTo(SaturateToInt(c.mx), SaturateToInt(c.my));
    s->SetValueByMouse();
    EXPECT_NEAR(s->GetCurrentValue(), c.expected, 0.6) << c.direction << " " << c.steps;
    s->Remove();
  }
}

TEST_F(SliderTest, DrawsGaugeSplitAtTheValueAndTheHandle) {
  auto s = Make(100, 100, 200, 20, 0, 100, "50");
  s->Draw();
  // Filled part to the value, the rest of the track, then the handle centred on the value.
  EXPECT_EQ(log, (Lines{"filled 103,103 97x14 skip2", "gauge 200,103 97x14 skip1",
                        "handle 190,100 20x20 skip0"}));

  log.clear();
  s->SetValue("100");
  s->Draw();
  EXPECT_EQ(log, (Lines{"filled 103,103 194x14 skip0", "handle 277,100 20x20 skip0"}));
}

TEST_F(SliderTest, VerticalHandleTravelsTheGaugeLessItsHeight) {
  auto s = Make(0, 0, 22, 162, 0, 100, "50");
  s->direction = TGUISlider::DIRECTION_DOWN;
  s->DrawHandle(s->GetScreenPos());
  EXPECT_EQ(log, (Lines{"handle 0,70 22x22 skip0"}));  // offset 3 + trunc(0.5 * 134)
}

TEST_F(SliderTest, DiscreteGaugeFillsTheCellsBeforeTheHandle) {
  auto s = Make(0, 0, 206, 20, 0, 100, "50");
  s->steps = 4;
  s->renderMode = TGUISlider::RENDERMODE_DISCRETE;
  s->SetValue("50");
  s->DrawGauge(s->GetScreenPos());
  // gauge 200 wide: cells of 40, starting at 3 + 1.5, each 40 - 1.5 long
  EXPECT_EQ(log,
            (Lines{"filled 4,3 38x14 skip0", "filled 44,3 38x14 skip0", "gauge 84,3 38x14 skip0",
                   "gauge 124,3 38x14 skip0", "gauge 164,3 38x14 skip0"}));
  log.clear();
  s->SetValue("100");
  s->DrawGauge(s->GetScreenPos());
  EXPECT_EQ(log[3], "filled 124,3 38x14 skip0");
  EXPECT_EQ(log[4], "gauge 164,3 38x14 skip0");
}

}  // namespace

// Scrollers: layout along the parent, value range, the arrow buttons' click and hold requests
// and the handle's percentage requests, driven through injected input on a hand-advanced clock.

#include "quorm/base.gfx.gui.scroller.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui.widget.test.support.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.gui.simplerect.h"

namespace {

using namespace widgettest;

using Lines = std::vector<std::string>;

class ScrollerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    parent = std::make_shared<TGUISimpleRect>();
    parent->Create(V(0, 0), V(300, 200), "");
    scroller = std::make_shared<TGUIScroller>();
    scroller->Create(parent);
    parent->AddChild(scroller);
  }
  void TearDown() override {
    scroller->Remove();
    parent->Remove();
    WidgetTest::TearDown();
  }

  // Logs each scroll request as "<direction> <amount>" or "percentage <p> <own handle 0/1>".
  void ListenToRequests() {
    EventManager->registerListenerFunction(
        "guiobject.onScrollPositionChanged", [this](const TEventPtr& e) {
          const TDataPtr d = e->GetData();
          if (d->GetString("changeType") == "percentage")
            requests.push_back("percentage " + FormatDouble("%.2f", d->GetFloat("percentage")) +
                               (d->Get("sendingSlider") == scroller->scrollHandle ? " 1" : " 0"));
          else
            requests.push_back(
                d->GetString("direction") + " " +
                (d->Has("scrollAmount") ? std::to_string(d->GetInt("scrollAmount")) : ""));
          return 0;
        });
  }

  std::shared_ptr<TGUISimpleRect> parent;
  TGUIScrollerPtr scroller;
  Lines requests;
};

std::string RectOf(const TGUIobject& o) {
  const TRectangle& r = *o.rect;
  return std::to_string(SaturateToInt(r.GetX())) + "," + std::to_string(SaturateToInt(r.GetY())) +
         " " + std::to_string(SaturateToInt(r.GetW())) + "x" +
         std::to_string(SaturateToInt(r.GetH()));
}

TEST_F(ScrollerTest, LaysItselfAlongTheParentsRightEdgeAndTurns) {
  EXPECT_EQ(RectOf(*scroller), "278,0 22x200");
  EXPECT_EQ(RectOf(*scroller->guiButtonMinus), "0,0 22x22");
  EXPECT_EQ(RectOf(*scroller->guiButtonPlus), "0,178 22x22");
  EXPECT_FALSE(scroller->hasOption(GUI_OPTION_TAKES_FOCUS));
  EXPECT_FALSE(scroller->guiButtonPlus->hasOption(GUI_OPTION_TAKES_FOCUS));
  EXPECT_FALSE(scroller->hasOption(GUI_OPTION_MANAGED));  // a child of its owner
  scroller->Resize(0, 0);
  EXPECT_EQ(RectOf(*scroller->scrollHandle), "0,19 22x162");  // 3 pixels under each button

  EXPECT_EQ(scroller->SetOrientation(1), 1);
  EXPECT_EQ(SaturateToInt(scroller->rect->GetH()), 22);
  EXPECT_EQ(SaturateToInt(scroller->rect->GetW()), 300);
  EXPECT_EQ(LowerCase(scroller->guiButtonMinus->direction), "left");
  EXPECT_EQ(LowerCase(scroller->guiButtonPlus->direction), "right");
  EXPECT_EQ(RectOf(*scroller->guiButtonPlus), "278,0 22x22");
  EXPECT_EQ(RectOf(*scroller->scrollHandle), "19,0 262x22");
  EXPECT_EQ(scroller->scrollHandle->direction, TGUISlider::DIRECTION_RIGHT);
  EXPECT_EQ(scroller->SetOrientation(1), 0);
}

TEST_F(ScrollerTest, ValueRangeAndRelativeValueMoveTheHandle) {
  int changes = 0;
  EventManager->registerListenerFunction(
      "guiobject.onChangeValue",
      [&changes](const TEventPtr&) {
        ++changes;
        return 0;
      },
      scroller);
  scroller->SetValueRange(0, 400);
  EXPECT_EQ(scroller->SetRelativeValue(0.25f), 100);
  EXPECT_EQ(scroller->GetRelativeValue(), 0.25f);
  EXPECT_EQ(scroller->scrollHandle->GetRelativeValue(), 0.25f);
  EXPECT_EQ(scroller->SetRelativeValue(100), 400);
  changes = 0;
  scroller->SetCurrentValue(400);  // unchanged, still reported
  scroller->SetCurrentValue(900);  // clamped, still reported
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(scroller->currentValue, 400);

  scroller->SetValueRange(50, 150);
  scroller->SetCurrentValue(100);
  EXPECT_EQ(scroller->GetRelativeValue(), 1.0f);  // value over the range's width

  scroller->SetMinValue(500);
  EXPECT_EQ(scroller->minValue, 150);
  EXPECT_EQ(scroller->GetRelativeValue(), 0.0f);  // empty range
}

TEST_F(ScrollerTest, ArrowButtonsSendClickAndHeldRequests) {
  scroller->Resize(0, 0);  // places the handle between the buttons
  ListenToRequests();
  // Plus button at (278, 178) on screen: a click asks for 15 pixels downwards.
  MoveTo(289, 189);
  Press(1);
  Release(1);
  Tick();
  EXPECT_EQ(requests.back(), "down 15");
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "down 15"), 1);

  // Holding the minus button: no repeat before 250 ms, then one request per update, no amount,
  // and the release after the repeat makes no click.
  requests.clear();
  MoveTo(289, 11);
  InjectMouseButton(1, true);
  Tick(10);
  const size_t early = requests.size();
  Tick(100);
  Tick(100);
  EXPECT_EQ(requests.size(), early);
  Tick(100);
  Tick(10);
  EXPECT_GE(requests.size(), early + 2);
  for (const std::string& r : requests) EXPECT_EQ(r, "up ");
  EXPECT_EQ(scroller->begunAMouseDown, 1);
  Release(1);
  Tick();
  EXPECT_EQ(scroller->begunAMouseDown, 0);
  for (const std::string& r : requests) EXPECT_EQ(r, "up ");
}

TEST_F(ScrollerTest, DraggingTheHandleSendsPercentagesTheHandleKeeps) {
  scroller->Resize(0, 0);
  ListenToRequests();
  // Handle gauge: y from 19 + 3 to 19 + 3 + 156 on screen; press in its middle and drag down.
  MoveTo(289, 100);
  Press(1);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().substr(0, 10), "percentage");
  EXPECT_EQ(requests.back().back(), '1');
  const float handleBefore = scroller->scrollHandle->GetRelativeValue();
  EXPECT_EQ(scroller->GetRelativeValue(), handleBefore);

  MoveTo(289, 500);
  EXPECT_EQ(requests.back(), "percentage 1.00 1");
  EXPECT_EQ(scroller->GetRelativeValue(), 1.0f);
  EXPECT_EQ(scroller->begunAMouseDown, 1);
  Release(1);
  EXPECT_EQ(scroller->begunAMouseDown, 0);

  // A request from elsewhere moves the handle to the scroller's value.
  scroller->currentValue = 25;
  auto data = std::make_shared<TData>();
  data->AddString("direction", "up");
  FireGUIEvent("guiobject.onScrollPositionChanged", data, scroller);
  EXPECT_EQ(scroller->scrollHandle->GetRelativeValue(), 0.25f);
}

// The simple scroller: a flat track between the buttons, half as thick as they are; a click into
// it jumps there and asks for that percentage; the track shows whether the pointer is over it.
TEST_F(ScrollerTest, SimpleScrollerJumpsToAClickOnItsTrack) {
  scroller->Hide();  // the full scroller of the fixture lies in the same place
  auto simple = std::make_shared<TGUIScrollerSimple>();
  simple->Create(parent);
  parent->AddChild(simple);
  simple->SetValueRange(0, 400);
  ListenToRequests();

  const struct {
    int orientation;
    float x, y;              // where the scroller is put
    std::string track;       // relative to the scroller
    int clickX, clickY;      // screen point in the middle of the track
    int besideX, besideY;    // screen point on the scroller beside the track
    float markerX, markerY;  // marker after the click (screen)
  } rows[] = {
      {0, 278, 0, "5.5,20 11x158", 289, 99, 279, 99, 283.5f, 99},
      {1, 0, 178, "20,5.5 258x11", 149, 189, 149, 179, 149, 183.5f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.orientation);
    simple->SetOrientation(row.orientation);
    simple->SetPosition(row.x, row.y);
    simple->Resize(0, 0);
    const TRectangle& t = *simple->progressRect;
    EXPECT_EQ(FormatDouble("%g", t.GetX()) + "," + FormatDouble("%g", t.GetY()) + " " +
                  FormatDouble("%g", t.GetW()) + "x" + FormatDouble("%g", t.GetH()),
              row.track);
    simple->SetRelativeValue(0);
    requests.clear();

    MoveTo(row.besideX, row.besideY);
    EXPECT_TRUE(simple->IsHovered());
    EXPECT_EQ(simple->progressRectHovered, 0);
    MoveTo(row.clickX, row.clickY);
    EXPECT_EQ(simple->progressRectHovered, 1);
    clock.Advance(1000);
    InjectMouseButton(1, true);
    Tick();
    Release(1);
    Tick();
    EXPECT_EQ(requests, (Lines{"percentage 0.50 0"}));
    EXPECT_EQ(simple->currentValue, 200);
    EXPECT_EQ(simple->mouseIsClicked, nullptr);

    // The track in the hovered colour at a fifth of the alpha, then the 3-pixel marker.
    recording.Backend().calls.clear();
    simple->DrawContent();
    const auto& calls = recording.Backend().calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, simple->GetScreenX() + t.GetX());
    EXPECT_EQ(calls[0].y, simple->GetScreenY() + t.GetY());
    EXPECT_EQ(calls[0].state.g, 0);
    EXPECT_FLOAT_EQ(calls[0].state.alpha, 0.2f);
    EXPECT_FLOAT_EQ(calls[1].x, row.markerX);
    EXPECT_FLOAT_EQ(calls[1].y, row.markerY);
    EXPECT_FLOAT_EQ(calls[1].state.alpha, 0.5f);
    EXPECT_EQ(row.orientation == 1 ? calls[1].width : calls[1].height, 3);
  }
  simple->Remove();
}

}  // namespace

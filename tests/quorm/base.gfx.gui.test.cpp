// The GUI manager and the base widget, driven through the mouse and key managers on injected
// platform input and a hand-advanced clock, drawing into the recording backend (a window of the
// designed size, so window and designed coordinates agree).

#include "quorm/base.gfx.gui.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui.widget.test.support.h"
#include "platform/platform.gfx.h"
#include "quorm/base.gfx.gui.simplerect.h"
#include "quorm/base.gfx.tooltip.base.h"

namespace {

using namespace widgettest;

// These tests put widgets through the manager and compare the outcome with one ordered list of
// text lines. Hooks and drawing in the test widget, and the event listeners a test registers, all
// write through the same pointer, so an expected list also fixes the order between a hook, its
// public event and a draw. The fixture points it at its own vector after the base set up and
// clears it before the base tear down. Input is injected first and takes effect on the following
// tick or update, so tests clear the list between steps to keep only the lines of the step they
// check.
std::vector<std::string>* gLog = nullptr;

// Drops the line while no test has its log attached, so a hook that runs during the base fixture's
// set up or tear down does not write through a null pointer.
void Note(const std::string& line) {
  if (gLog) gLog->push_back(line);
}

// A widget that writes its hooks and its drawing into the test's log.
class TTestWidget : public TGUIobject {
 public:
  // Used as the widget's identity in log lines, so names within one test must differ.
  std::string name;
  // Alpha in force at the last draw; -1 means the widget has not been drawn yet.
  float drawnAlpha = -1;

  // Reads the global alpha at the moment of drawing, so the stored number already contains the
  // fading applied by the widget itself and by its parents.
  int DrawContent() override {
    drawnAlpha = GetAlpha();
    Note("draw " + name);
    return 0;
  }
  // The button number comes from the event data, which lets a test tell a left click (1) from a
  // right or long click (2). In the expected logs this line stands before the matching
  // "guiobject.OnClick" line.
  int onClick(const TEventPtr& e) override {
    Note("hook onClick " + name + " " + std::to_string(e->GetData()->GetInt("button")));
    return 0;
  }
  int onHit(const TEventPtr&) override {
    Note("hook onHit " + name);
    return 0;
  }
  int onSingleClick(const TEventPtr&) override {
    Note("hook onSingleClick " + name);
    return 0;
  }
  int onDoubleClick(const TEventPtr&) override {
    Note("hook onDoubleClick " + name);
    return 0;
  }
  // Tests count these lines to prove that a changed appearance is handled once per widget.
  int onStatusAppearanceChange() override {
    Note("appearance " + name);
    return 0;
  }
};
using TTestWidgetPtr = std::shared_ptr<TTestWidget>;

class GUITest : public WidgetTest {
 protected:
  // The base fixture comes first here and last in TearDown, so the log is attached only while the
  // managers the tests use exist.
  void SetUp() override {
    WidgetTest::SetUp();
    gLog = &log;
  }
  void TearDown() override {
    // Detached before the base tear down, because the vector is a member of this fixture and
    // widgets may still run hooks while they are being released.
    gLog = nullptr;
    WidgetTest::TearDown();
  }

  // With managed set to false the widget stays out of the manager's list, which suits a child that
  // is about to be attached with AddChild. A non-empty state limits the widget to passes of that
  // state.
  TTestWidgetPtr Make(const std::string& name, float x, float y, float w, float h,
                      const std::string& state = "", bool managed = true) {
    auto widget = std::make_shared<TTestWidget>();
    // Set before CreateBase, so a hook running from there on already logs the right name.
    widget->name = name;
    widget->CreateBase(V(x, y), V(w, h), state);
    if (managed) GUIManager->Add(widget);
    return widget;
  }

  // Logs every listed trigger as "<trigger> <sender name>" plus the button when there is one,
  // in place of the shared fixture's plain list of triggers.
  void Listen(const std::vector<std::string>& triggers) {
    for (const std::string& trigger : triggers) {
      // The trigger is captured by value because the listener outlives this loop.
      EventManager->registerListenerFunction(trigger, [trigger](const TEventPtr& e) {
        // A sender of another class, or none, is logged as "?" instead of failing the cast.
        auto sender = std::dynamic_pointer_cast<TTestWidget>(e->GetSender());
        std::string line = trigger + " " + (sender ? sender->name : "?");
        // Only the first character of the number's text is kept, so button 1 logs as "1" even if
        // decimals follow. This works for one-digit buttons only.
        if (e->GetData()->Has("button"))
          line += " " + e->GetData()->GetString("button").substr(0, 1);
        Note(line);
        return 0;
      });
    }
  }

  // Press, hold for one more tick, release; the click is reported a tick after the release.
  void Click(int button = 1) {
    Press(button);
    Release(button);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Reads the manager's list in its drawing order, bottom-most first. The static cast below
    // holds only while everything in the list is a TTestWidget.
    for (const auto& o : GUIManager->List)
      names.push_back(std::static_pointer_cast<TTestWidget>(o)->name);
    return names;
  }

  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

// --- manager lists, order, states ----------------------------------------------------------------

TEST_F(GUITest, AddKeepsOneEntryUnlessCheckSkippedAndRemoveClearsManaged) {
  auto a = Make("a", 0, 0, 10, 10);
  EXPECT_TRUE(a->hasOption(GUI_OPTION_MANAGED));
  // Adding again returns 1 but leaves the single entry alone.
  EXPECT_EQ(GUIManager->Add(a), 1);
  EXPECT_EQ(GUIManager->List.size(), 1u);
  // The second argument skips the check for an existing entry, so the list grows to two. The
  // return value is 0 here, so it does not tell whether the list grew.
  EXPECT_EQ(GUIManager->Add(a, 1), 0);
  EXPECT_EQ(GUIManager->List.size(), 2u);
  // One call takes out both entries of the same widget and clears its managed option.
  EXPECT_EQ(GUIManager->Remove(a), 1);
  EXPECT_TRUE(GUIManager->List.empty());
  EXPECT_FALSE(a->hasOption(GUI_OPTION_MANAGED));
  EXPECT_EQ(GUIManager->Remove(nullptr), 0);
}

TEST_F(GUITest, DrawingOrderFollowsZIndexFocusDragAndAncestry) {
  auto a = Make("a", 0, 0, 10, 10);
  auto b = Make("b", 0, 0, 10, 10);
  auto c = Make("c", 0, 0, 10, 10);
  EXPECT_EQ(Names(), (Lines{"a", "b", "c"}));  // equal objects keep the order of adding
  // The setter sorts the list again: a with 5 moves behind b and c, which both have 0, and the
  // later an object stands the higher it is drawn.
  a->SetZIndex(5);
  EXPECT_EQ(Names(), (Lines{"b", "c", "a"}));
  // b has z-index 0 and still ends up above a with 5.
  GUIManager->SetFocus(b);  // the focus counts before the z-index
  EXPECT_EQ(Names(), (Lines{"c", "a", "b"}));
  c->setOption(GUI_OPTION_DRAGABLE, 1);
  c->drag(V(0, 0));  // and dragging before the focus
  EXPECT_EQ(Names(), (Lines{"a", "b", "c"}));

  auto parent = Make("p", 0, 0, 10, 10);
  auto child = Make("k", 0, 0, 10, 10, "", false);
  // Writing the field directly does not go through the setter. That is enough here, as the
  // comparison is called by hand below.
  parent->zIndex = 50;
  child->zIndex = 10;
  // Unrelated so far, so 10 against 50 puts the child below.
  EXPECT_EQ(TGUIManager::SortObjects(child.get(), parent.get()), -1);
  parent->AddChild(child);  // ancestry counts before the z-index
  EXPECT_EQ(TGUIManager::SortObjects(child.get(), parent.get()), 1);
  EXPECT_EQ(TGUIManager::SortObjects(parent.get(), child.get()), -1);
  // A missing second object counts as lower, so the comparison accepts null.
  EXPECT_EQ(TGUIManager::SortObjects(child.get(), nullptr), 1);
}

TEST_F(GUITest, PassesHandleObjectsOfTheirStateWhateverTheCase) {
  // The limit may name several states separated by "|", and one match is enough. "free" has no
  // limit and therefore belongs to every pass.
  auto both = Make("both", 0, 0, 10, 10, "Alpha|beta");
  auto free = Make("free", 20, 0, 10, 10);
  auto other = Make("other", 40, 0, 10, 10, "gamma");
  struct Case {
    const char* state;
    Lines drawn;
  };
  // The separator works on the side of the pass too: "gamma|delta" reaches "other" through its
  // first part.
  const Case cases[] = {{"ALPHA", {"draw both", "draw free"}},
                        {"Beta", {"draw both", "draw free"}},
                        {"gamma|delta", {"draw free", "draw other"}},
                        {"none", {"draw free"}}};
  for (const Case& c : cases) {
    log.clear();
    GUIManager->Draw(TLowerString::Create(c.state));
    EXPECT_EQ(log, c.drawn) << c.state;
    // Matching ignores case, but the manager keeps the state as it was spelled by the caller.
    EXPECT_EQ(GUIManager->currentState->GetOrig(), c.state);
  }
  log.clear();
  // Without a state the limits do not apply, so all three are drawn in the order of adding.
  GUIManager->Draw(nullptr);
  EXPECT_EQ(log, (Lines{"draw both", "draw free", "draw other"}));

  // A child inherits its parent's limit; a managed object with a parent follows the parent.
  auto child = Make("child", 0, 0, 5, 5, "", false);
  // The child was created without a limit of its own, so what it reports from here on comes from
  // its parent.
  both->AddChild(child);
  EXPECT_EQ(child->GetLimitToState(), "Alpha|beta");
  EXPECT_FALSE(
      GUIManager->haveToHandleObject(child.get(), TLowerString::Create("gamma"), -1000, -1000));
  // Hiding the parent is enough: the child itself stays visible, yet it is no longer handled even
  // without a state or z-range.
  both->Hide();
  EXPECT_FALSE(GUIManager->haveToHandleObject(child.get(), nullptr, -1000, -1000));
  // z-range bounds are inclusive, -1000 is open
  free->zIndex = 3;
  EXPECT_TRUE(GUIManager->haveToHandleObject(free.get(), nullptr, 3, 3));
  // A z-index of 3 lies below the lower bound of 4, while the upper end is open.
  EXPECT_FALSE(GUIManager->haveToHandleObject(free.get(), nullptr, 4, -1000));
}

// A search by position walks the objects in the opposite direction to drawing, so the first hit is
// the one the user sees on top.
TEST_F(GUITest, ObjectsByPosAreTopMostFirstWithLimitAndDragFilter) {
  auto low = Make("low", 0, 0, 100, 100);
  auto high = Make("high", 50, 50, 100, 100);
  high->SetZIndex(2);
  auto found = GUIManager->GetObjectsByPos(*V(60, 60), nullptr, 1, 0, 0);
  // An ASSERT, because the next line indexes into the result.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], high);
  EXPECT_EQ(GUIManager->GetFirstObjectByPos(*V(60, 60)), high);
  EXPECT_EQ(GUIManager->GetFirstObjectByPos(*V(100, 100)), high);  // right edge excluded for low
  // Neither widget accepts drops, so the required option filters out both although the point lies
  // in each.
  EXPECT_EQ(GUIManager->GetFirstObjectByPos(*V(60, 60), nullptr, 1, GUI_OPTION_ACCEPTS_DROP),
            nullptr);
  high->setOption(GUI_OPTION_DRAGABLE, 1);
  high->drag(V(60, 60));
  MoveTo(60, 60);  // dragged objects sit centred under the pointer
  // A 1 as third argument lets the dragged object be found; the 0 in the next check skips it, and
  // the search falls through to the widget below.
  EXPECT_EQ(GUIManager->GetFirstObjectByPos(*V(60, 60), nullptr, 1), high);
  EXPECT_EQ(GUIManager->GetFirstObjectByPos(*V(60, 60), nullptr, 0), low);
}

// --- the object
// ------------------------------------------------------------------------------------

TEST_F(GUITest, NewObjectDefaultsAndSimpleSetters) {
  auto a = std::make_shared<TGUISimpleRect>();
  auto b = std::make_shared<TGUISimpleRect>();
  // IDs are handed out in sequence, so the second of two objects made in a row is exactly one
  // higher.
  EXPECT_EQ(b->GetID(), a->GetID() + 1);
  // Pins the complete default set of options as one number. Adding or dropping a default option
  // changes it and has to be a deliberate step.
  EXPECT_EQ(a->GetFlags(), 36878);
  EXPECT_EQ(a->rect->ToString(), "xy=-1, -1  wh=-1, -1");
  // Without a dimension the size keeps its unset value of -1 while the position is taken over.
  a->Create(V(5, 6), nullptr, "");
  EXPECT_EQ(a->rect->ToString(), "xy=5, 6  wh=-1, -1");
  EXPECT_TRUE(a->hasOption(GUI_OPTION_MANAGED));
  // Neither 0 nor a negative number changes a side: the width stays -1 through both calls, and the
  // height set to 30 here survives the second one.
  a->Resize(0, 30);
  a->Resize(-1, -1);
  EXPECT_EQ(a->rect->ToString(), "xy=5, 6  wh=-1, 30");
  // A state is stored with a leading dot, while an empty state stays empty and does not become a
  // lone dot.
  a->SetState("hover");
  EXPECT_EQ(a->GetState(), ".hover");
  a->SetState("");
  EXPECT_EQ(a->GetState(), "");
}

TEST_F(GUITest, ScreenGeometryThroughTheParentChain) {
  auto parent = Make("p", 100, 200, 50, 40);
  // The first value is the top padding and the second the left one: x = 100 + 3 + 10 = 113 and y =
  // 200 + 2 + 5 = 207.
  parent->SetPadding(2, 3, 0, 0);
  auto child = Make("c", 10, 5, 20, 10, "", false);
  parent->AddChild(child);
  EXPECT_FLOAT_EQ(child->GetScreenX(), 113);
  EXPECT_FLOAT_EQ(child->GetScreenY(), 207);
  child->setOption(GUI_OPTION_IGNORE_PARENT_PADDING, 1);
  EXPECT_FLOAT_EQ(child->GetScreenX(), 110);
  EXPECT_FLOAT_EQ(child->GetScreenY(), 205);
  child->setOption(GUI_OPTION_IGNORE_PARENT_PADDING, 0);

  child->Resize(100, 10);  // wider than the parent: cut to it
  // The parent ends at x = 150, which leaves 150 - 113 = 37 of the 100 requested.
  EXPECT_EQ(child->GetScreenRect()->ToString(), "xy=113, 207  wh=37, 10");
  EXPECT_TRUE(child->containsXY(140, 210));
  EXPECT_FALSE(child->containsXY(160, 210));  // outside the parent
  child->SetPosition(500, 500);               // completely outside: its own rectangle
  // The unclipped place is 100 + 3 + 500 = 603 and 200 + 2 + 500 = 702, with the full width of
  // 100.
  EXPECT_EQ(child->GetScreenRect()->ToString(), "xy=603, 702  wh=100, 10");
  // The point lies inside the rectangle just reported, but a point outside the parent still does
  // not count as a hit.
  EXPECT_FALSE(child->containsXY(610, 705));

  parent->zIndex = 5;
  auto grandchild = Make("g", 0, 0, 1, 1, "", false);
  child->AddChild(grandchild);
  // The results fit the parent's z-index plus one plus the object's own: 5 + 1 + 0 = 6, and 6 + 1
  // + 0 = 7 for the grandchild. With -1 the child drops to 5, level with its parent, and takes the
  // grandchild down to 6.
  EXPECT_EQ(child->GetZIndex(), 6);
  EXPECT_EQ(grandchild->GetZIndex(), 7);
  child->zIndex = -1;
  EXPECT_EQ(child->GetZIndex(), 5);
  EXPECT_EQ(grandchild->GetZIndex(), 6);

  grandchild->AddChild(parent);  // refused: it would close a loop
  grandchild->AddChild(grandchild);
  EXPECT_TRUE(grandchild->GetChildren().empty());
  EXPECT_EQ(grandchild->GetUppermostParent(), parent);
  // The class name is matched without regard to case.
  EXPECT_EQ(grandchild->GetParent("tguiobject", 0), child);
  EXPECT_EQ(grandchild->GetParent("TNoSuchClass", 1), parent);  // climbs to the top
  // The second argument decides what an object without a parent answers: null with 1, itself with
  // 0.
  EXPECT_EQ(parent->GetParent("TTestWidget", 1), nullptr);
  EXPECT_EQ(parent->GetParent("TTestWidget", 0), parent);
}

TEST_F(GUITest, ChildrenLeaveTheManagerAndAreUpdatedAndDrawnByTheirParent) {
  auto parent = Make("p", 0, 0, 100, 100);
  auto low = Make("low", 0, 0, 50, 50);
  auto high = Make("high", 0, 0, 50, 50);
  // Set before AddChild, so the child list is sorted with it: high goes in first and still ends up
  // behind low.
  high->zIndex = 3;
  // Taking a child removes it from the manager's list. Left there, it would be updated and drawn
  // twice, once by the manager and once by its parent.
  parent->AddChild(high);
  parent->AddChild(low);
  EXPECT_EQ(Names(), (Lines{"p"}));
  EXPECT_FALSE(low->hasOption(GUI_OPTION_MANAGED));
  EXPECT_EQ(parent->GetChildAtIndex(0), low);  // bottom-most first
  EXPECT_EQ(parent->GetChildrenReversed().front(), high);
  // An index past the end gives null.
  EXPECT_EQ(parent->GetChildAtIndex(2), nullptr);

  GUIManager->Draw(nullptr);
  EXPECT_EQ(log, (Lines{"draw p", "draw low", "draw high"}));

  // The child under the pointer takes hover and click before its parent.
  Listen({"guiobject.OnClick", "guiobject.onUpdate"});
  MoveTo(10, 10);
  // Moving the mouse has already caused updates, which would otherwise show up in the list below.
  log.clear();
  Click();
  // The click spans four updates, each closing with the parent's onUpdate line. The hit and click
  // lines stand before the line of their own update, because the child gets its turn at the input
  // before the parent reports. No onUpdate line appears for the children.
  EXPECT_EQ(log, (Lines{"hook onHit high", "guiobject.onUpdate p", "guiobject.onUpdate p",
                        "guiobject.onUpdate p", "hook onClick high 1", "guiobject.OnClick high 1",
                        "guiobject.onUpdate p"}));
  EXPECT_TRUE(high->IsHovered());
  EXPECT_FALSE(parent->IsHovered());

  // Removing the parent takes the children with it.
  parent->Remove();
  EXPECT_TRUE(GUIManager->List.size() == 0u);
  EXPECT_TRUE(parent->GetChildren().empty());
}

TEST_F(GUITest, AppearanceChangeSpreadsThroughTheTreeAndIsHandledOnce) {
  auto root = Make("root", 0, 0, 10, 10);
  auto a = Make("a", 0, 0, 10, 10, "", false);
  auto b = Make("b", 0, 0, 10, 10, "", false);
  auto leaf = Make("leaf", 0, 0, 10, 10, "", false);
  root->AddChild(a);
  root->AddChild(b);
  b->AddChild(leaf);
  // The flag travels up from the leaf to the root and down again into the other branch, so even
  // "a", which is neither above nor below the leaf, is marked.
  leaf->SetAppearanceChanged(true);
  for (const auto& o : {root, a, b, leaf}) EXPECT_TRUE(o->IsAppearanceChanged()) << o->name;
  // Each widget is listed once, although the spreading can reach it from more than one side.
  EXPECT_EQ(GUIManager->elementsWithChangedAppearance.size(), 4u);
  GUIManager->Draw(nullptr);
  // Only the number of hook calls is checked, since the draw lines stand in the same log.
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("appearance", 0) == 0; }),
      4);
  EXPECT_TRUE(GUIManager->elementsWithChangedAppearance.empty());
  EXPECT_FALSE(a->IsAppearanceChanged());
}

TEST_F(GUITest, SelectionFiresOnlyOnChange) {
  auto a = Make("a", 0, 0, 10, 10);
  Listen({"GUIObject.onSelect", "GUIObject.onDeselect"});
  a->SetSelected(true);
  // Selecting again changes nothing, so it adds no line.
  a->SetSelected(true);
  a->SetSelected(false);
  EXPECT_EQ(log, (Lines{"GUIObject.onSelect a", "GUIObject.onDeselect a"}));
}

TEST_F(GUITest, FontResolutionPrefersOwnThenClassOrParent) {
  auto parentFont = std::make_shared<TBitmapFont>();
  auto typeFont = std::make_shared<TBitmapFont>();
  auto defaultFont = std::make_shared<TBitmapFont>();
  // Lets one object supply a class font without affecting other test widgets.
  class TTyped : public TTestWidget {
   public:
    TBitmapFontPtr type;
    TBitmapFontPtr GetTypeFont() const override { return type; }
  };
  GUIManager->SetDefaultFont(defaultFont);
  auto parent = Make("p", 0, 0, 10, 10);
  auto child = std::make_shared<TTyped>();
  child->type = typeFont;
  parent->AddChild(child);
  // With neither its own font nor a class font, the manager's default is used.
  EXPECT_EQ(parent->GetFont(), defaultFont);
  parent->SetFont(parentFont);
  // The class font wins over the parent's font as long as the object does not ask for the
  // parent's.
  EXPECT_EQ(child->GetFont(), typeFont);
  // Cleared so that the last check cannot pass on a flag left over from the steps before.
  child->SetAppearanceChanged(false);
  child->setOption(GUI_OPTION_USE_PARENT_FONT, 1);
  EXPECT_EQ(child->GetFont(), parentFont);
  EXPECT_TRUE(child->IsAppearanceChanged());  // a changed font asks for a new layout
}

TEST_F(GUITest, DisabledObjectsDrawFadedAndTheirTooltipsStayHidden) {
  auto top = Make("top", 0, 0, 10, 10);
  auto child = Make("child", 0, 0, 10, 10, "", false);
  top->AddChild(child);
  auto tooltip = std::make_shared<TTooltipBase>();
  tooltip->Initialize("", "", std::make_shared<TRectangle>()->Init(0, 0, 20, 20));
  // Replaces the tooltip's own drawing with a log line. The foreground gets the same callback, so
  // one drawn tooltip gives two lines.
  tooltip->_customDrawBackground = [](TTooltipBase&, int, int, int, int) {
    Note("tooltip");
    return 1;
  };
  tooltip->_customDrawForeground = tooltip->_customDrawBackground;
  // Skips the dwelling time, so the tooltip is visible on the very first draw.
  tooltip->SetStep(TTooltipBase::STEP_ACTIVE);
  // The 1 ties the tooltip's parent area to the widget's own rectangle object, so it is the same
  // pointer and follows later moves.
  top->SetTooltip(tooltip, 1);
  EXPECT_EQ(tooltip->parentArea, top->rect);

  SetAlpha(1.0f);
  GUIManager->Draw(nullptr);
  EXPECT_EQ(log, (Lines{"draw top", "draw child", "tooltip", "tooltip"}));
  // Both are disabled, so the child is faded for its parent and for itself.
  child->disable();
  top->disable();
  log.clear();
  GUIManager->Draw(nullptr);
  EXPECT_EQ(log, (Lines{"draw top", "draw child"}));
  // 1.0 halved once gives 0.5.
  EXPECT_FLOAT_EQ(top->drawnAlpha, 0.5f);
  EXPECT_FLOAT_EQ(child->drawnAlpha, 0.125f);  // halved by the disabled parent, then twice more
  // Drawing has to hand back the global alpha it found, or the fading would leak into whatever is
  // drawn next.
  EXPECT_FLOAT_EQ(GetAlpha(), 1.0f);
}

TEST_F(GUITest, TheManagerDrivesAManagedObjectsTooltipByItsHover) {
  auto a = Make("a", 0, 0, 50, 50);
  auto tooltip = std::make_shared<TTooltipBase>();
  tooltip->Initialize("", "", std::make_shared<TRectangle>()->Init(0, 0, 20, 20));
  a->SetTooltip(tooltip, 1);
  // The hover starts the dwelling, not the later ticks.
  MoveTo(10, 10);
  EXPECT_TRUE(tooltip->IsStep(TTooltipBase::STEP_DWELLING));
  // This makes 125 ticks. The checks around it pin the change to a single tick: still dwelling
  // after these, active after the next one. A different dwell time or tick length would show here.
  for (int t = 10; t <= 1250; t += 10) Tick();
  EXPECT_TRUE(tooltip->IsStep(TTooltipBase::STEP_DWELLING));
  Tick();
  EXPECT_TRUE(tooltip->IsStep(TTooltipBase::STEP_ACTIVE));
  MoveTo(300, 300);
  EXPECT_TRUE(tooltip->IsFadingOut());
}

TEST_F(GUITest, ViewportRestrictionsPairWithResets) {
  // The fraction shows how the area is converted: 10.7 is cut to 10, where rounding would give 11.
  auto a = Make("a", 10.7f, 20, 30, 40);
  // A 1 means a restriction was set and must be paired with ResetViewport, which brings back the
  // full width of 1920 below.
  EXPECT_EQ(a->RestrictViewport(), 1);
  int x, y, w, h;
  GetGraphicsManager()->GetViewport(x, y, w, h);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(w, 30);
  a->ResetViewport();
  GetGraphicsManager()->GetViewport(x, y, w, h);
  EXPECT_EQ(w, 1920);
  auto empty = Make("e", 0, 0, 0, 0);
  // An empty area sets no restriction and returns 0, so no reset belongs to it. Callers have to
  // look at the result before resetting.
  EXPECT_EQ(empty->RestrictViewport(), 0);
}

// --- focus and keystrokes
// --------------------------------------------------------------------------

TEST_F(GUITest, FocusMovesWithEventsAndCarriesTheKeystrokeReceiver) {
  auto a = Make("a", 0, 0, 10, 10);
  auto b = Make("b", 20, 0, 10, 10);
  b->setOption(GUI_OPTION_RECEIVES_KEYSTROKES, 1);
  // The receiver of a focus event is the other object involved: the one that had the focus here,
  // and the one that gets it in onRemoveFocus. It may be null at either end.
  EventManager->registerListenerFunction("guiobject.onSetFocus", [](const TEventPtr& e) {
    auto r = std::dynamic_pointer_cast<TTestWidget>(e->GetReceiver());
    Note("set " + std::static_pointer_cast<TTestWidget>(e->GetSender())->name + " from " +
         (r ? r->name : "none"));
    return 0;
  });
  EventManager->registerListenerFunction("guiobject.onRemoveFocus", [](const TEventPtr& e) {
    auto r = std::dynamic_pointer_cast<TTestWidget>(e->GetReceiver());
    Note("remove " + std::static_pointer_cast<TTestWidget>(e->GetSender())->name + " to " +
         (r ? r->name : "none"));
    return 0;
  });
  EXPECT_EQ(GUIManager->SetFocus(a), 1);
  // "a" can hold the focus without receiving keys, because it lacks the option for them.
  EXPECT_EQ(GUIManager->GetKeystrokeReceiver(), nullptr);
  // Focusing the focused object again returns 0 and adds no event.
  EXPECT_EQ(GUIManager->SetFocus(a), 0);
  EXPECT_EQ(GUIManager->SetFocus(b), 1);
  EXPECT_EQ(GUIManager->GetKeystrokeReceiver(), b);
  // Unlike SetFocus, this call reports the focus even when nothing changes, which is the "set b
  // from b" line.
  TGUIobject::setFocusedObject(b);
  GUIManager->ResetFocus();
  EXPECT_EQ(GUIManager->GetFocus(), nullptr);
  EXPECT_EQ(GUIManager->GetKeystrokeReceiver(), nullptr);
  // On a change from a to b the removal is reported before the new focus is.
  EXPECT_EQ(log, (Lines{"set a from none", "remove a to b", "set b from a", "set b from b",
                        "remove b to none"}));
}

TEST_F(GUITest, ClickOnEmptySpaceClearsTheFocusAndAPressOnATakerKeepsIt) {
  auto a = Make("a", 0, 0, 50, 50);
  MoveTo(10, 10);
  Click();
  EXPECT_TRUE(a->hasFocus());
  clock.Advance(1000);  // end the click sequence
  MoveTo(300, 300);
  Click();
  EXPECT_FALSE(a->hasFocus());
  // Clears both options in one call. The focus is then given through the manager, which does not
  // need them.
  a->setOption(GUI_OPTION_TAKES_FOCUS | GUI_OPTION_CLICKABLE, 0);
  GUIManager->SetFocus(a);
  clock.Advance(1000);
  MoveTo(10, 10);
  Click();  // a click on an object that does not take it clears the focus too
  EXPECT_EQ(GUIManager->GetFocus(), nullptr);
}

TEST_F(GUITest, KeystrokesEditTheTextAtTheCursor) {
  std::string text = "ab";
  // A cursor of -1 stands for the end of the text and is replaced by a real position: Backspace on
  // "ab" leaves "a" with the cursor at 1.
  int cursor = -1;
  InjectKey(8, true);  // Backspace
  Tick();
  EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor), 1);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(cursor, 1);
  // Let go before the next key, so that only one special key is acting in the following call.
  InjectKey(8, false);
  InjectKey(36, true);  // Home
  Tick();
  // The result tells that a key was handled, not that the text changed: Home only moves the
  // cursor.
  EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor), 1);
  EXPECT_EQ(cursor, 0);
  InjectKey(36, false);
  InjectKey(27, true);  // Escape
  Tick();
  // Escape is not an editing key, so the call returns 0 and leaves the text alone.
  EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor), 0);
  EXPECT_EQ(text, "a");
}

// Typed characters come from the platform's character queue (here injected as the window's text
// input delivers them) and go in at the cursor; codes equal to a special key's number are skipped.
TEST_F(GUITest, TypedCharactersGoInAtTheCursor) {
  // The cursor counts characters and not bytes, so the non-ASCII text ends at 7 although its UTF-8
  // form is longer. A cursor past the end is pulled back first: 7 in "ab" becomes 2, then 3 after
  // the insert. In the case of special keys, "$" has code 36, the number used for Home in these
  // tests, so it is skipped and "b" alone goes in.
  const struct {
    const char* what;
    std::string text;
    int cursor;
    std::string typed;
    int keepReturnsOut;
    std::string result;
    int cursorAfter;
  } cases[] = {
      {"at the end", "ab", -1, "cd", 0, "abcd", 4},
      {"in the middle", "ad", 1, "bc", 0, "abcd", 3},
      {"beyond the end", "ab", 7, "c", 0, "abc", 3},
      {"non-ASCII letters", "", -1, "Grüße €", 0, "Grüße €", 7},
      {"codes of special keys", "a", -1, ".#$%'b", 0, "ab", 2},
      {"a return", "a", -1, "\rb", 0, "a\rb", 3},
      {"a return kept out", "a", -1, "\rb", 1, "ab", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InjectText(c.typed);
    Tick();
    std::string text = c.text;
    int cursor = c.cursor;
    EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor, c.keepReturnsOut), 1);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(cursor, c.cursorAfter);
    EXPECT_EQ(GetChar(), 0);  // the queue is read empty
  }

  // A special key acting leaves typed characters for a later call: Home, then the next call
  // inserts before the rest.
  std::string text = "b";
  int cursor = -1;
  InjectKey(36, true);
  // Both inputs are pending in the same tick, so the first call has to choose between them.
  InjectText("a");
  Tick();
  EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor), 1);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(cursor, 0);
  // Home has to be up again, or the second call could act on it instead of reading the character.
  InjectKey(36, false);
  Tick();
  EXPECT_EQ(TGUIobject::ConvertKeystrokesToText(text, cursor), 1);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(cursor, 1);
}

// --- mouse flow ----------------------------------------------------------------------------------

TEST_F(GUITest, OnlyTheUpperOfTwoOverlappingObjectsTakesPressHoverAndClick) {
  // The two share the square from 50 to 100, and the mouse stays inside it for the whole test.
  auto low = Make("low", 0, 0, 100, 100);
  auto high = Make("high", 50, 50, 100, 100);
  high->SetZIndex(1);
  Listen(
      {"guiobject.OnMouseEnter", "guiobject.OnHit", "guiobject.OnClick", "guiobject.OnMouseDown"});
  MoveTo(60, 60);
  // A single line proves that the lower widget was not entered, not even for one update.
  EXPECT_EQ(log, (Lines{"guiobject.OnMouseEnter high"}));
  EXPECT_EQ(high->GetState(), ".hover");
  log.clear();
  Press(1);
  EXPECT_EQ(high->GetState(), ".active");
  EXPECT_TRUE(high->mouseIsDown);
  EXPECT_FALSE(low->mouseIsDown);
  // The press gives the focus; the click is not needed for it.
  EXPECT_TRUE(high->hasFocus());
  Release(1);
  // The lower widget appears nowhere in the list. For the upper one the hook precedes each event,
  // and the hit precedes the mouse-down.
  EXPECT_EQ(log, (Lines{"hook onHit high", "guiobject.OnHit high 1", "guiobject.OnMouseDown high 1",
                        "hook onClick high 1", "guiobject.OnClick high 1"}));
  EXPECT_TRUE(high->isClicked());
  EXPECT_FALSE(low->IsHovered());
  EXPECT_EQ(high->GetState(), ".hover");
}

// The application runs its "SYSTEM" pass and then the screen's in every update; a widget without
// a state limit is in both and must keep the look and the events the first pass gave it.
TEST_F(GUITest, ASecondPassInTheSameUpdateKeepsTheWidgetsOwnLook) {
  auto a = Make("a", 0, 0, 100, 100);
  auto screenOnly = Make("s", 200, 0, 100, 100, "INGAME");
  Listen({"guiobject.OnMouseEnter", "guiobject.OnHit", "guiobject.OnClick"});
  // Takes the place of Tick, which does not show two passes. The input is polled and the mouse and
  // key managers are updated once, then both passes run between StartUpdates and EndUpdates and so
  // see the same mouse state.
  const auto twoPasses = [&] {
    clock.Advance(10);
    PollSystem();
    MOUSEMANAGER->Update();
    KEYMANAGER->Update();
    GUIManager->StartUpdates();
    GUIManager->Update(std::make_shared<TLowerString>("SYSTEM"));
    GUIManager->Update(std::make_shared<TLowerString>("INGAME"));
    GUIManager->EndUpdates();
  };
  const struct {
    const char* what;
    TTestWidgetPtr widget;
    int x;
  } cases[] = {{"in both passes", a, 10}, {"in the screen's pass only", screenOnly, 210}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock.Advance(1000);  // ends the click sequence of the case before
    // Starts each case away from both widgets, so that entering is a real change and fires its
    // event.
    InjectMousePosition(500, 500);
    twoPasses();
    log.clear();
    InjectMousePosition(c.x, 10);
    twoPasses();
    EXPECT_EQ(c.widget->GetState(), ".hover");
    InjectMouseButton(1, true);
    // Called twice, as a press needs a further update before the widget shows its active look.
    twoPasses();
    twoPasses();
    EXPECT_EQ(c.widget->GetState(), ".active");
    EXPECT_TRUE(c.widget->mouseIsDown);
    InjectMouseButton(1, false);
    twoPasses();
    twoPasses();
    EXPECT_EQ(c.widget->GetState(), ".hover");
    const std::string n = c.widget->name;
    // Each line appears once, although the widget without a limit went through two passes in every
    // update.
    EXPECT_EQ(
        log, (Lines{"guiobject.OnMouseEnter " + n, "hook onHit " + n, "guiobject.OnHit " + n + " 1",
                    "hook onClick " + n + " 1", "guiobject.OnClick " + n + " 1"}));
    InjectMousePosition(500, 500);
    twoPasses();
    EXPECT_EQ(c.widget->GetState(), "");
  }
}

// Hidden objects are not there for the mouse: a hidden child neither takes the hover nor a click,
// which reach its parent instead; a child of a hidden parent is hidden too.
TEST_F(GUITest, InvisibleObjectsTakeNoInput) {
  auto parent = Make("p", 0, 0, 200, 200);
  // This child starts out managed and is taken from the manager by AddChild; box and inner never
  // were in it. The cases thus cover both ways into the tree.
  auto child = Make("c", 0, 0, 50, 50);
  auto box = Make("b", 100, 100, 80, 80, "", false);
  auto inner = Make("i", 0, 0, 50, 50, "", false);
  parent->AddChild(child);
  parent->AddChild(box);
  box->AddChild(inner);
  Listen({"guiobject.OnClick"});
  MoveTo(10, 10);
  EXPECT_TRUE(child->IsHovered());

  // In the first case the hidden widget is the one aimed at. In the second its parent is hidden:
  // inner sits at 100, 100 inside box, so 110, 110 would hit it.
  const struct {
    const char* what;
    TTestWidgetPtr hidden, target;
    int x, y;
  } cases[] = {{"hidden child", child, child, 10, 10}, {"hidden parent", box, inner, 110, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.hidden->Hide();
    clock.Advance(1000);  // ends the click sequence of the case before
    MoveTo(c.x, c.y);
    log.clear();
    // The target was hovered or could have been, so this also checks that hiding does not leave an
    // old hover or look behind.
    EXPECT_FALSE(c.target->IsHovered());
    EXPECT_EQ(c.target->GetState(), "");
    Click();
    EXPECT_EQ(log, (Lines{"hook onHit p", "hook onClick p 1", "guiobject.OnClick p 1"}));
    EXPECT_TRUE(parent->IsHovered());

    c.hidden->Show();
    clock.Advance(1000);
    // One update with the widget visible again, so that it has the hover back before the click.
    Tick();
    log.clear();
    Click();
    const std::string n = c.target->name;
    EXPECT_EQ(log, (Lines{"hook onHit " + n, "hook onClick " + n + " 1",
                          "guiobject.OnClick " + n + " 1"}));
  }
}

TEST_F(GUITest, RightAndLongClicksReportButtonTwo) {
  auto a = Make("a", 0, 0, 100, 100);
  Listen({"guiobject.OnHit", "guiobject.OnClick"});
  MoveTo(10, 10);
  Click(2);
  // No hit is logged for the right button, only the click.
  EXPECT_EQ(log, (Lines{"hook onClick a 2", "guiobject.OnClick a 2"}));
  clock.Advance(1000);  // let the right button's sequence end
  Tick();
  log.clear();
  InjectMouseButton(1, true);
  Tick();
  log.clear();  // the hit of the press itself
  // Holds the button long enough for a long click. Its release then reports button 2, the same as
  // a right click, and no click of button 1.
  for (int i = 0; i < 50; ++i) Tick();
  Release(1);
  EXPECT_EQ(log, (Lines{"hook onClick a 2", "guiobject.OnClick a 2"}));
}

TEST_F(GUITest, SingleAndDoubleClicksEndTheirSequence) {
  auto a = Make("a", 0, 0, 100, 100);
  Listen({"guiobject.OnClick", "guiobject.OnSingleClick", "guiobject.OnDoubleClick"});
  MoveTo(10, 10);
  Click();
  EXPECT_EQ(log, (Lines{"hook onHit a", "hook onClick a 1", "guiobject.OnClick a 1"}));
  // Enough updates to run out the double-click time. Only then is it certain that no second click
  // follows, so the single click cannot be reported earlier.
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(log, (Lines{"hook onHit a", "hook onClick a 1", "guiobject.OnClick a 1",
                        "hook onSingleClick a", "guiobject.OnSingleClick a 1"}));
  log.clear();
  Click();
  Click();
  for (int i = 0; i < 30; ++i) Tick();
  // Both clicks fire their own OnClick, and the sequence ends in one double click without a single
  // click.
  EXPECT_EQ(log, (Lines{"hook onHit a", "hook onClick a 1", "guiobject.OnClick a 1", "hook onHit a",
                        "hook onClick a 1", "guiobject.OnClick a 1", "hook onDoubleClick a",
                        "guiobject.OnDoubleClick a 1"}));
}

// Every click fires OnClick once, however late the update that reports it, and the sequence's
// single or double click follows when it ends. A late update reports the click together with the
// end of its sequence; so does a press held past the double-click time (but short of a long
// click).
TEST_F(GUITest, EveryClickFiresOnClickOnceWhateverItsTiming) {
  auto a = Make("a", 0, 0, 100, 100);
  Listen({"guiobject.OnClick", "guiobject.OnSingleClick", "guiobject.OnDoubleClick"});
  MoveTo(10, 10);
  // A press and release seen in one update each; the click is reported `late` ms after that.
  auto clickReportedAfter = [&](int late) {
    // Nothing is reported during these two updates; the last one jumps ahead by the given time and
    // finds the click and possibly the end of its sequence at once.
    InjectMouseButton(1, true);
    Tick();
    InjectMouseButton(1, false);
    Tick();
    Tick(late);
  };
  // The single and double counts describe how the sequence ended, so three clicks in a row give
  // three OnClick and neither of the other two.
  const struct {
    const char* what;
    std::function<void()> input;
    int clicks, singles, doubles;
  } cases[] = {
      {"on time", [&] { Click(); }, 1, 1, 0},
      {"late", [&] { clickReportedAfter(300); }, 1, 1, 0},
      {"later than a long click takes", [&] { clickReportedAfter(600); }, 1, 1, 0},
      {"held 300 ms",
       [&] {
         Press();
         Tick(300);
         Release();
       },
       1, 1, 0},
      {"double",
       [&] {
         Click();
         Click();
       },
       2, 0, 1},
      {"double, the second click late",
       [&] {
         Click();
         clickReportedAfter(300);
       },
       2, 0, 1},
      {"triple",
       [&] {
         Click();
         Click();
         Click();
       },
       3, 0, 0},
  };
  auto count = [&](const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The pause and the tick end whatever sequence the case before left open, so its late events
    // are cleared and not counted here.
    clock.Advance(1000);
    Tick();
    log.clear();
    c.input();
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(count("guiobject.OnClick a 1"), c.clicks);
    // Hook and event are counted separately, so a click that reached only one of them would fail.
    EXPECT_EQ(count("hook onClick a 1"), c.clicks);
    EXPECT_EQ(count("guiobject.OnSingleClick a 1"), c.singles);
    EXPECT_EQ(count("guiobject.OnDoubleClick a 1"), c.doubles);
  }

  // Reported together, the click comes first; a listener that forgets the sequence on the click
  // forgets its single click with it, early or late.
  clock.Advance(1000);
  Tick();
  log.clear();
  clickReportedAfter(300);
  EXPECT_EQ(log, (Lines{"hook onHit a", "hook onClick a 1", "guiobject.OnClick a 1",
                        "hook onSingleClick a", "guiobject.OnSingleClick a 1"}));
  // Registered only now, because it stays for the rest of the test and would suppress the single
  // clicks the table above expects.
  EventManager->registerListenerFunction("guiobject.OnClick", [](const TEventPtr&) {
    MOUSEMANAGER->ResetKey(1);
    return 0;
  });
  // 10 reports the click before the sequence ends, 300 together with its end. The reset must work
  // in both, also when the single click is already due in the same update.
  for (int late : {10, 300}) {
    SCOPED_TRACE(late);
    clock.Advance(1000);
    Tick();
    log.clear();
    clickReportedAfter(late);
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(count("guiobject.OnClick a 1"), 1);
    EXPECT_EQ(count("guiobject.OnSingleClick a 1"), 0);
  }
}

// Two quick clicks at two widgets: each reaches the widget it landed on, and neither makes a
// double click.
TEST_F(GUITest, QuickClicksOnTwoWidgetsReachEach) {
  auto a = Make("a", 0, 0, 50, 50);
  auto b = Make("b", 100, 0, 50, 50);
  Listen({"guiobject.OnClick", "guiobject.OnDoubleClick"});
  MoveTo(10, 10);
  Click();
  MoveTo(110, 10);
  Click();
  for (int i = 0; i < 30; ++i) Tick();
  // The second click lands elsewhere, so it starts afresh: b ends with a single click, while a
  // gets neither a single nor a double one. Only the hook line shows this, as the test does not
  // listen for that event.
  EXPECT_EQ(log, (Lines{"hook onHit a", "hook onClick a 1", "guiobject.OnClick a 1", "hook onHit b",
                        "hook onClick b 1", "guiobject.OnClick b 1", "hook onSingleClick b"}));
}

TEST_F(GUITest, AnAcceptedWheelEventDoesNotReachObjectsBelow) {
  // Both cover the same area with the same z-index, so the one added later is on top.
  auto low = Make("low", 0, 0, 100, 100);
  auto high = Make("high", 0, 0, 100, 100);
  EventManager->registerListenerFunction("guiobject.OnScrollwheel", [](const TEventPtr& e) {
    auto s = std::static_pointer_cast<TTestWidget>(e->GetSender());
    // Two characters keep the sign and the digit of "-1".
    Note("wheel " + s->name + " " + e->GetData()->GetString("value").substr(0, 2));
    // Accepting is what stops the event from being offered to the widget below.
    e->setAccepted();
    return 0;
  });
  MoveTo(10, 10);
  InjectMouseWheel(-1);
  Tick();
  ASSERT_EQ(log.size(), 1u);
  // Compares the ten characters of "wheel high" and leaves the value out.
  EXPECT_EQ(log[0].substr(0, 10), "wheel high");
}

// --- drag and drop
// -----------------------------------------------------------------------------------

TEST_F(GUITest, DragNeedsTheOptionAndCanBeVetoed) {
  auto a = Make("a", 10, 20, 40, 40);
  // Without the option the call is refused before it comes to asking listeners.
  EXPECT_EQ(a->drag(V(0, 0)), 0);
  a->setOption(GUI_OPTION_DRAGABLE, 1);
  auto veto = EventManager->registerListenerFunction("guiobject.onTryDrag", [](const TEventPtr& e) {
    e->setVeto();
    return 0;
  });
  EXPECT_EQ(a->drag(V(0, 0)), 0);
  EXPECT_FALSE(a->isDragged());
  // The starting position is known even after a refused drag.
  EXPECT_FLOAT_EQ(a->positionBackup->x, 10);
  // The veto has to go before the next attempt, or that one would fail as well.
  EventManager->unregisterListenerByLink(veto);
  Listen({"guiobject.onTryDrag", "guiobject.onDrag", "guiobject.onFinishDrag"});
  EXPECT_EQ(a->drag(V(0, 0)), 1);
  EXPECT_EQ(log,
            (Lines{"guiobject.onTryDrag a", "guiobject.onDrag a", "guiobject.onFinishDrag a"}));
  EXPECT_TRUE(a->hasOption(GUI_OPTION_DRAGGED));
  // A drag already under way is not started again.
  EXPECT_EQ(a->drag(V(0, 0)), 0);

  // The dragged object follows the pointer; a second one fans out.
  auto b = Make("b", 0, 0, 20, 20);
  b->setOption(GUI_OPTION_DRAGABLE, 1);
  // Gives the two drags different start times, so that which of them came first is not a tie.
  clock.Advance(5);
  b->drag(V(0, 0));
  MoveTo(500, 300);
  // Centred under the pointer: 500 - 40 / 2 = 480 and 300 - 40 / 2 = 280. The second object would
  // sit at 490, 290 and is shifted by 5 and 7 to 495, 297.
  EXPECT_FLOAT_EQ(a->GetScreenX(), 480);
  EXPECT_FLOAT_EQ(a->GetScreenY(), 280);
  EXPECT_FLOAT_EQ(b->GetScreenX(), 495);
  EXPECT_FLOAT_EQ(b->GetScreenY(), 297);
}

TEST_F(GUITest, WhileDraggingNoOtherObjectTakesTheHover) {
  auto dragged = Make("d", 0, 0, 20, 20);
  auto other = Make("o", 400, 400, 100, 100);
  dragged->setOption(GUI_OPTION_DRAGABLE, 1);
  dragged->drag(V(0, 0));
  Listen({"guiobject.OnMouseEnter", "guiobject.OnMouseOver"});
  MoveTo(450, 450);
  // The pointer is over the other widget as well, but only the dragged one reports it.
  EXPECT_EQ(log, (Lines{"guiobject.OnMouseOver d"}));
  EXPECT_FALSE(other->IsHovered());
}

TEST_F(GUITest, DropOnAnAcceptingTargetRunsTheTargetEvents) {
  auto target = Make("target", 400, 400, 100, 100);
  target->setOption(GUI_OPTION_ACCEPTS_DROP, 1);
  auto item = Make("item", 0, 0, 20, 20);
  item->setOption(GUI_OPTION_DRAGABLE, 1);
  item->drag(V(0, 0));
  // Puts the pointer over the target, since the drop below takes its position from there.
  MoveTo(450, 450);
  // Listed after the drag and the move, so the log holds the lines of the drop alone.
  Listen({"guiobject.onTryDrop", "guiobject.onDrop", "guiobject.onTryDropOnTarget",
          "guiobject.onDropOnTarget", "guiobject.onDropOnTargetAccepted",
          "guiobject.onDropOnTargetDeclined", "guiobject.onDropFailed"});
  TObjectPtr finishReceiver;
  EventManager->registerListenerFunction("guiobject.onFinishDrop", [&](const TEventPtr& e) {
    finishReceiver = e->GetReceiver();
    return 0;
  });
  EXPECT_EQ(item->drop(V(-1, 0)), 1);  // x -1: the pointer position
  // The manager's drop search listens first, so the target events come before other listeners.
  EXPECT_EQ(log, (Lines{"guiobject.onTryDrop item", "guiobject.onTryDropOnTarget item",
                        "guiobject.onDropOnTarget item", "guiobject.onDropOnTargetAccepted item",
                        "guiobject.onDrop item"}));
  EXPECT_EQ(finishReceiver, target);
  EXPECT_FALSE(item->isDragged());
  EXPECT_EQ(GUIManager->GetDraggedCount(), 0);
}

TEST_F(GUITest, DropsWithoutTargetOrDeclinedStayDraggedUnlessForced) {
  auto target = Make("target", 400, 400, 100, 100);
  target->setOption(GUI_OPTION_ACCEPTS_DROP, 1);
  auto item = Make("item", 0, 0, 20, 20);
  item->setOption(GUI_OPTION_DRAGABLE, 1);
  item->drag(V(0, 0));
  Listen({"guiobject.onTryDropOnTarget", "guiobject.onDropOnTarget",
          "guiobject.onDropOnTargetDeclined", "guiobject.onDropFailed", "guiobject.onFinishDrop"});

  // Returns 0, and the missing onFinishDrop line confirms that the drag goes on.
  EXPECT_EQ(item->drop(V(900, 900)), 0);  // nothing accepts there
  EXPECT_EQ(log, (Lines{"guiobject.onDropFailed item"}));
  EXPECT_TRUE(item->isDragged());

  log.clear();
  auto veto =
      EventManager->registerListenerFunction("guiobject.onTryDropOnTarget", [](const TEventPtr& e) {
        e->setVeto();
        return 0;
      });
  EXPECT_EQ(item->drop(V(450, 450)), 0);
  // A vetoed target counts as declined and then as a failed drop. The onDropOnTarget line is
  // missing because the veto comes before it.
  EXPECT_EQ(log, (Lines{"guiobject.onTryDropOnTarget item", "guiobject.onDropOnTargetDeclined item",
                        "guiobject.onDropFailed item"}));
  // Removed so that the last part cannot be influenced by it.
  EventManager->unregisterListenerByLink(veto);

  log.clear();
  EXPECT_EQ(item->dropBackToOrigin(), 1);  // forced: ends the drag although nothing accepts
  EXPECT_EQ(log, (Lines{"guiobject.onFinishDrop item"}));
  EXPECT_FALSE(item->isDragged());
  // The drag time goes back to 0 with the end of the drag.
  EXPECT_EQ(item->GetTimeDragged(), 0);
}

TEST_F(GUITest, ADraggedChildDrawsItsGhostInItsParent) {
  auto parent = Make("p", 0, 0, 100, 100);
  auto child = Make("c", 10, 10, 20, 20, "", false);
  parent->AddChild(child);
  child->setOption(GUI_OPTION_DRAGABLE, 1);
  child->drag(V(0, 0));
  SetAlpha(1.0f);
  // The last argument leaves out dragged objects, so the one "draw c" line can only come from the
  // parent drawing its child's ghost.
  GUIManager->Draw(nullptr, -1000, -1000, 2);  // without the dragged objects themselves
  EXPECT_EQ(log, (Lines{"draw p", "draw c"}));
  // The ghost is drawn at half the alpha of 1.0 set above.
  EXPECT_FLOAT_EQ(child->drawnAlpha, 0.5f);
  // Both options belong to the ghost drawing alone. Left on, they would still apply to later
  // drawing and position queries of the dragged child.
  EXPECT_FALSE(child->hasOption(GUI_OPTION_IGNORE_DRAG_POSITION | GUI_OPTION_DRAWING_GHOST));
}

}  // namespace

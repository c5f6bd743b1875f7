// The list and its entries: layout, scroller state and limits, content events, scrolling by
// wheel and arrow buttons, lookups, drops between lists, and the entries' lifetime, show time
// and click-to-drag, driven through injected input on a hand-advanced clock.

#include "quorm/base.gfx.gui.list.base.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui.widget.test.support.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.gui.simplerect.h"

namespace {

using namespace widgettest;

using Lines = std::vector<std::string>;

class ListTest : public WidgetTest {
 protected:
  void TearDown() override {
    for (auto& l : lists) l->Remove();
    WidgetTest::TearDown();
  }

  TGUIListBasePtr MakeList(float x, float y, float w, float h) {
    auto list = std::make_shared<TGUIListBase>();
    list->Create(V(x, y), V(w, h));
    lists.push_back(list);
    return list;
  }
  TGUIListItemPtr MakeItem(const std::string& value, float w = 80, float h = 20) {
    auto item = std::make_shared<TGUIListItem>();
    item->Create(nullptr, V(w, h), value);
    item->SetListItemOption(GUILISTITEM_OPTION_AUTOSIZE_WIDTH, 0);
    return item;
  }
  // Logs the list content events as "<trigger> <item value>".
  void ListenToContent() {
    for (const char* t :
         {"guiList.addItem", "guiList.addedItem", "guiList.removeItem", "guiList.removedItem"}) {
      std::string trigger = t;
      EventManager->registerListenerFunction(trigger, [this, trigger](const TEventPtr& e) {
        auto item = std::dynamic_pointer_cast<TGUIobject>(e->GetData()->Get("item"));
        log.push_back(trigger + " " + (item ? item->value : "?"));
        return 0;
      });
    }
  }
  std::vector<int> Ys(const TGUIListBase& list) {
    std::vector<int> ys;
    for (const auto& e : list.entries) ys.push_back(SaturateToInt(e->rect->GetY()));
    return ys;
  }

  std::vector<TGUIListBasePtr> lists;
  Lines log;
};

TEST_F(ListTest, NewListHasDefaultsAndHiddenScrollers) {
  auto list = MakeList(0, 0, 300, 200);
  EXPECT_EQ(list->_listFlags, 72);
  EXPECT_EQ(list->entriesLimit, -1);
  EXPECT_EQ(list->ReachedItemLimit(), 0);
  EXPECT_TRUE(list->hasOption(GUI_OPTION_ACCEPTS_DROP));
  EXPECT_FALSE(list->guiScrollerV->IsVisible());
  EXPECT_FALSE(list->guiScrollerV->IsEnabled());
  EXPECT_FALSE(list->guiScrollerH->IsEnabled());
  EXPECT_EQ(list->guiEntriesPanel->GetScreenWidth(), 300);
  EXPECT_EQ(list->guiEntriesPanel->GetScreenHeight(), 200);
  list->SetItemLimit(1);
  list->AddItem(MakeItem("a"));
  EXPECT_EQ(list->ReachedItemLimit(), 1);
}

TEST_F(ListTest, VerticalLayoutWithDisplacements) {
  auto list = MakeList(0, 0, 300, 200);
  list->SetAutosortItems(0);
  for (float h : {20.0f, 30.0f, 25.0f}) list->AddItem(MakeItem("e", 80, h));
  EXPECT_EQ(Ys(*list), (std::vector<int>{0, 20, 50}));
  EXPECT_EQ(list->entriesDimension->y, 75);

  list->SetEntriesBlockDisplacement(5, 10);
  list->RecalculateElements();
  EXPECT_EQ(Ys(*list), (std::vector<int>{10, 30, 60}));
  EXPECT_EQ(list->entries[0]->rect->GetX(), 5);
  EXPECT_EQ(list->entriesDimension->x, 5);
  EXPECT_EQ(list->entriesDimension->y, 85);

  auto even = MakeList(0, 0, 300, 200);
  for (int i = 0; i < 3; ++i) even->AddItem(MakeItem("e"));
  even->SetEntryDisplacement(0, 4, 1);
  even->RecalculateElements();
  EXPECT_EQ(Ys(*even), (std::vector<int>{4, 24, 40}));  // the last one is not displaced
  EXPECT_EQ(even->entriesDimension->y, 68);

  auto multi = MakeList(0, 0, 100, 200);
  for (int i = 0; i < 3; ++i) multi->AddItem(MakeItem("e", 40, 20));
  multi->SetMultiColumn(1);
  EXPECT_EQ(multi->entries[1]->rect->GetX(), 45);
  EXPECT_EQ(multi->entries[2]->rect->GetX(), 0);
  EXPECT_EQ(multi->entries[2]->rect->GetY(), 20);
  EXPECT_EQ(multi->entriesDimension->y, 20);
}

TEST_F(ListTest, AddAndRemoveFireContentEventsAndSwitchTheScroller) {
  auto list = MakeList(0, 0, 300, 100);
  ListenToContent();
  auto a = MakeItem("a", 80, 40);
  list->AddItem(a);
  EXPECT_EQ(log, (Lines{"guiList.addItem a", "guiList.addedItem a"}));
  EXPECT_FALSE(a->hasOption(GUI_OPTION_MANAGED));
  EXPECT_EQ(a->GetParent().get(), list->guiEntriesPanel.get());
  EXPECT_EQ(list->guiEntriesPanel->scrollLimit->y, -40);
  EXPECT_FALSE(list->hasListOption(GUILIST_OPTION_SCROLLABLE));

  auto b = MakeItem("b", 80, 40);
  auto c = MakeItem("c", 80, 40);
  list->AddItem(b);
  list->AddItem(c);  // 120 > 100: the vertical scroller comes on
  EXPECT_TRUE(list->guiScrollerV->IsEnabled());
  EXPECT_TRUE(list->guiScrollerV->IsVisible());
  EXPECT_TRUE(list->hasListOption(GUILIST_OPTION_SCROLLABLE));
  EXPECT_EQ(list->guiEntriesPanel->GetScreenWidth(), 300 - 22);
  EXPECT_EQ(list->guiEntriesPanel->scrollLimit->y, -20);

  list->ScrollEntries(0, -20);
  EXPECT_EQ(list->guiEntriesPanel->scrollPosition->y, -20);
  EXPECT_EQ(list->guiScrollerV->GetRelativeValue(), 1.0f);

  log.clear();
  EXPECT_EQ(list->RemoveItem(c), 1);
  EXPECT_EQ(log, (Lines{"guiList.removeItem c", "guiList.removedItem c"}));
  EXPECT_FALSE(list->guiScrollerV->IsEnabled());
  EXPECT_EQ(list->guiEntriesPanel->scrollPosition->y, 0);  // back to the start
  EXPECT_EQ(list->guiEntriesPanel->GetScreenWidth(), 300);

  EXPECT_EQ(list->RemoveItem(c), 0);
  const Lines& out = console.Lines();
  EXPECT_NE(
      std::find(out.begin(), out.end(), "not able to remove item " + std::to_string(c->GetID())),
      out.end());

  log.clear();
  list->EmptyList();
  EXPECT_EQ(log, (Lines{"guiList.removeItem a", "guiList.removedItem a", "guiList.removeItem b",
                        "guiList.removedItem b"}));
  EXPECT_TRUE(list->entries.empty());
}

// Content within a scroller's width (22) of the window on both axes, after a state with one
// scroller: either scroller alone asks for the other one. The layout ends with both. (The entry
// displacement widens the content of a vertical list.)
TEST_F(ListTest, ScrollerLayoutThatWouldFlipForEverEndsWithBothScrollers) {
  const struct {
    float firstH, secondH, displaceX;
    bool scrollers;
  } cases[] = {
      {45, 45, 290, true},
      {40, 50, 279, true},
      {50, 50, 300, true},
      {30, 30, 200, false},  // fits without scrollers: both go
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displaceX);
    auto list = MakeList(0, 0, 300, 100);
    list->SetAutosortItems(0);
    auto a = MakeItem("a", 80, 60);
    auto b = MakeItem("b", 80, 60);
    list->AddItem(a);
    list->AddItem(b);
    ASSERT_TRUE(list->guiScrollerV->IsEnabled());
    ASSERT_FALSE(list->guiScrollerH->IsEnabled());
    a->Resize(80, c.firstH);
    b->Resize(80, c.secondH);
    list->SetEntryDisplacement(c.displaceX, 0, 1);
    list->RecalculateElements();
    EXPECT_EQ(list->guiScrollerH->IsEnabled(), c.scrollers);
    EXPECT_EQ(list->guiScrollerV->IsEnabled(), c.scrollers);
    EXPECT_EQ(list->guiEntriesPanel->GetScreenWidth(), c.scrollers ? 300 - 22 : 300);
  }
}

TEST_F(ListTest, WheelAndArrowButtonsScroll) {
  auto list = MakeList(0, 0, 300, 100);
  for (int i = 0; i < 6; ++i) list->AddItem(MakeItem("e", 80, 30));
  ASSERT_TRUE(list->hasListOption(GUILIST_OPTION_SCROLLABLE));
  const TVec2D& pos = *list->guiEntriesPanel->scrollPosition;

  MoveTo(50, 50);
  InjectMouseWheel(-1);  // one notch towards the user: down
  Tick();
  EXPECT_EQ(pos.y, -15);  // half the first entry's height

  // The lower arrow button sits at the bottom of the vertical scroller.
  MoveTo(300 - 11, 100 - 11);
  Press(1);
  Release(1);
  Tick();
  EXPECT_EQ(pos.y, -30);

  list->ScrollToLastItem();
  EXPECT_EQ(pos.y, -80);
  list->ScrollToFirstItem();
  EXPECT_EQ(pos.y, 0);
  EXPECT_EQ(list->guiScrollerV->GetRelativeValue(), 0.0f);
}

TEST_F(ListTest, ScrollByEntryRoundsDefaultAmountsOnly) {
  auto list = MakeList(0, 0, 300, 100);
  for (int i = 0; i < 10; ++i) list->AddItem(MakeItem("e", 80, 24));
  list->setListOption(GUILIST_OPTION_SCROLL_BY_ENTRY, 1);
  auto data = std::make_shared<TData>();
  data->AddString("direction", "down");
  FireGUIEvent("guiobject.onScrollPositionChanged", data, list);
  EXPECT_EQ(list->guiEntriesPanel->scrollPosition->y, -24);
  data->AddNumber("scrollAmount", 5);
  FireGUIEvent("guiobject.onScrollPositionChanged", data, list);
  EXPECT_EQ(list->guiEntriesPanel->scrollPosition->y, -29);
}

TEST_F(ListTest, LookupsAndEnclosingList) {
  auto list = MakeList(100, 100, 300, 200);
  list->SetAutosortItems(0);
  auto a = MakeItem("a"), b = MakeItem("b"), c = MakeItem("c");
  for (auto& e : {a, b, c}) list->AddItem(e);
  EXPECT_EQ(list->GetItemNextToItem(a, -1, 0), nullptr);
  EXPECT_EQ(list->GetItemNextToItem(a, -1, 1), a);
  EXPECT_EQ(list->GetItemNextToItem(b, 1, 0), c);
  EXPECT_EQ(list->GetItemNextToItem(c, 5, 1), c);
  EXPECT_EQ(list->GetItemByCoord(V(110, 125)), b);
  EXPECT_EQ(list->GetItemByListPosition(V(10, 45)), c);
  EXPECT_EQ(list->GetItemByCoord(V(110, 290)), nullptr);
  EXPECT_EQ(TGUIListBase::FindGUIListBaseParent(b), list);
  auto loose = std::make_shared<TGUISimpleRect>();
  loose->Create(V(0, 0), V(5, 5), "");
  auto child = std::make_shared<TGUISimpleRect>();
  child->Create(V(0, 0), V(5, 5), "");
  loose->AddChild(child);
  EXPECT_EQ(TGUIListBase::FindGUIListBaseParent(child), nullptr);
}

TEST_F(ListTest, DropMovesAnEntryBetweenLists) {
  auto from = MakeList(0, 0, 200, 200);
  auto to = MakeList(400, 0, 200, 200);
  auto a = MakeItem("a");
  from->AddItem(a);
  ListenToContent();
  // Pick the entry up with a click and put it down with a click over the other list.
  MoveTo(10, 10);
  InjectMouseButton(1, true);
  Tick();
  Release(1);
  ASSERT_TRUE(a->isDragged());
  InjectMousePosition(450, 50);
  Tick(1000);  // no double click
  InjectMouseButton(1, true);
  Tick();
  Release(1);
  EXPECT_FALSE(a->isDragged());
  EXPECT_EQ(log, (Lines{"guiList.removeItem a", "guiList.removedItem a", "guiList.addItem a",
                        "guiList.addedItem a"}));
  EXPECT_TRUE(to->HasItem(a.get()));
  EXPECT_FALSE(from->HasItem(a.get()));
}

TEST_F(ListTest, EntryLifetimeShowTimeAndAutoWidth) {
  auto list = MakeList(0, 0, 300, 200);
  auto a = std::make_shared<TGUIListItem>();
  a->Create(nullptr, nullptr, "a");
  EXPECT_EQ(a->rect->GetW(), 80);
  EXPECT_EQ(a->rect->GetH(), 20);
  EXPECT_TRUE(a->hasOption(GUI_OPTION_DRAGABLE));
  list->AddItem(a);
  EXPECT_EQ(a->rect->GetW(), 300);  // the panel's content width
  EXPECT_EQ(a->rect->GetH(), 20);

  auto b = MakeItem("b");
  list->AddItem(b);
  ListenToContent();
  a->SetLifetime(2000);
  b->SetShowtime(1000);
  Tick(1005);
  EXPECT_FALSE(b->IsVisible());
  b->Show();
  EXPECT_TRUE(b->IsVisible());
  Tick(1000);
  EXPECT_EQ(log, (Lines{"guiList.removeItem a", "guiList.removedItem a"}));
  EXPECT_EQ(b->rect->GetY(), 0);  // the gap is closed
  Tick(10);
  EXPECT_FALSE(b->IsVisible());
}

std::vector<std::pair<int, int>> Positions(const TGUIListBase& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& e : list.entries) {
    out.emplace_back(SaturateToInt(e->rect->GetX()), SaturateToInt(e->rect->GetY()));
  }
  return out;
}

// Left to right: entries side by side (or in columns that wrap), the horizontal scroller, and
// the wheel scrolling sideways by half the first entry's height.
TEST_F(ListTest, HorizontalListsLayOutAndScrollSideways) {
  auto wrapped = MakeList(0, 300, 300, 50);
  wrapped->SetAutosortItems(0);
  wrapped->SetOrientation(1);
  wrapped->SetMultiColumn(1);
  for (int i = 0; i < 3; ++i) wrapped->AddItem(MakeItem("e", 40, 20));
  // 25 + 20 fits the 50 high content, 50 + 20 does not: the third opens a second column.
  EXPECT_EQ(Positions(*wrapped), (std::vector<std::pair<int, int>>{{0, 0}, {0, 25}, {40, 0}}));
  EXPECT_EQ(wrapped->entriesDimension->x, 40);

  auto list = MakeList(0, 0, 300, 100);
  list->SetAutosortItems(0);
  list->SetOrientation(1);
  for (int i = 0; i < 5; ++i) list->AddItem(MakeItem("e", 80, 20));
  EXPECT_EQ(Positions(*list),
            (std::vector<std::pair<int, int>>{{0, 0}, {80, 0}, {160, 0}, {240, 0}, {320, 0}}));
  EXPECT_EQ(list->entriesDimension->x, 400);
  EXPECT_TRUE(list->guiScrollerH->IsEnabled());
  EXPECT_TRUE(list->guiScrollerH->IsVisible());
  EXPECT_FALSE(list->guiScrollerV->IsEnabled());
  EXPECT_TRUE(list->hasListOption(GUILIST_OPTION_SCROLLABLE));
  // The limit leaves the last entry's width out: -(400 - 300 - 80).
  EXPECT_EQ(list->guiEntriesPanel->scrollLimit->x, -20);
  EXPECT_EQ(list->guiEntriesPanel->scrollLimit->y, 0);

  const TVec2D& pos = *list->guiEntriesPanel->scrollPosition;
  MoveTo(50, 30);
  for (const int expected : {-10, -20, -20}) {
    InjectMouseWheel(-1);  // towards the user: right
    Tick();
    EXPECT_EQ(pos.x, expected);
    EXPECT_EQ(pos.y, 0);
  }
  InjectMouseWheel(1);
  Tick();
  EXPECT_EQ(pos.x, -10);
}

// Autoscroll follows new entries to the end, stops following once the user scrolled away from
// the end, and follows again when the user is back at the end.
TEST_F(ListTest, AutoscrollFollowsNewEntriesWhileAtTheEnd) {
  const struct {
    int orientation;
    float w, h;  // of each entry
  } rows[] = {{0, 80, 30}, {1, 80, 30}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.orientation);
    auto list = MakeList(0, 0, 300, 100);
    list->SetAutosortItems(0);
    list->SetOrientation(row.orientation);
    list->SetAutoscroll(1);
    const TGUIScrollablePanel& panel = *list->guiEntriesPanel;
    const auto axis = [&](const TVec2D& v) { return row.orientation == 1 ? v.x : v.y; };
    for (int i = 0; i < 6; ++i) list->AddItem(MakeItem("e", row.w, row.h));
    ASSERT_LT(axis(*panel.scrollLimit), 0);
    EXPECT_EQ(axis(*panel.scrollPosition), axis(*panel.scrollLimit));

    auto data = std::make_shared<TData>();
    data->AddString("direction", row.orientation == 1 ? "left" : "up");
    data->AddNumber("scrollAmount", 15);
    FireGUIEvent("guiobject.onScrollPositionChanged", data, list);
    EXPECT_TRUE(list->hasListOption(GUILIST_OPTION_SCROLLED));
    const float awayFromEnd = axis(*panel.scrollPosition);
    list->AddItem(MakeItem("e", row.w, row.h));
    EXPECT_EQ(axis(*panel.scrollPosition), awayFromEnd);

    list->ScrollToLastItem();
    list->AddItem(MakeItem("e", row.w, row.h));
    EXPECT_EQ(axis(*panel.scrollPosition), axis(*panel.scrollLimit));
    EXPECT_LT(axis(*panel.scrollPosition), awayFromEnd);
  }
}

// With the option, both scrollers hide while the pointer is over the list and show otherwise,
// active or not; a hidden scroller takes no click.
TEST_F(ListTest, HoverHidesTheScrollers) {
  auto list = MakeList(0, 0, 300, 100);
  for (int i = 0; i < 6; ++i) list->AddItem(MakeItem("e", 80, 30));
  list->setListOption(GUILIST_OPTION_HOVER_HIDES_SCROLLERS, 1);
  const TVec2D& pos = *list->guiEntriesPanel->scrollPosition;

  MoveTo(500, 500);
  EXPECT_TRUE(list->guiScrollerV->IsVisible());
  EXPECT_TRUE(list->guiScrollerH->IsVisible());  // shown although inactive
  EXPECT_FALSE(list->guiScrollerH->IsEnabled());

  // The lower arrow button of the vertical scroller lies inside the list.
  MoveTo(300 - 11, 100 - 11);
  EXPECT_FALSE(list->guiScrollerV->IsVisible());
  EXPECT_FALSE(list->guiScrollerH->IsVisible());
  Press(1);
  Release(1);
  Tick();
  EXPECT_EQ(pos.y, 0);

  MoveTo(500, 500);
  EXPECT_TRUE(list->guiScrollerV->IsVisible());
}

}  // namespace

// The select list: selection by left clicks through injected input on a hand-advanced clock,
// "GUISelectList.onSelectEntry", foreign entries ignored, and the entries' highlight bands drawn
// into the recording backend.

#include "quorm/base.gfx.gui.list.selectlist.h"

#include <string>
#include <vector>

#include "gui.widget.test.support.h"
#include "platform/platform.gfx.h"

namespace {

using namespace widgettest;

using Lines = std::vector<std::string>;

class SelectListTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    list = MakeList(0, 0, 200, 200);
    other = MakeList(400, 0, 200, 200);
    a = MakeItem(list, "a");
    b = MakeItem(list, "b");
    foreign = MakeItem(other, "x");
    EventManager->registerListenerFunction("GUISelectList.onSelectEntry", [this](
                                                                              const TEventPtr& e) {
      auto entry = std::dynamic_pointer_cast<TGUIobject>(e->GetData()->Get("entry"));
      auto sender = e->GetSender();
      selections.push_back((sender == list ? "list " : "other ") + (entry ? entry->value : "?"));
      return 0;
    });
  }
  void TearDown() override {
    list->Remove();
    other->Remove();
    WidgetTest::TearDown();
  }

  TGUISelectListPtr MakeList(float x, float y, float w, float h) {
    auto l = std::make_shared<TGUISelectList>();
    l->Create(V(x, y), V(w, h));
    l->SetAutosortItems(0);
    return l;
  }
  TGUIListItemPtr MakeItem(const TGUISelectListPtr& l, const std::string& value) {
    auto item = std::make_shared<TGUISelectListItem>();
    item->Create(nullptr, nullptr, value);
    l->AddItem(item);
    return item;
  }
  void ClickAt(int x, int y) {
    InjectMousePosition(x, y);
    Tick(1000);  // far enough from the last click to be no double click
    InjectMouseButton(1, true);
    Tick();
    Release(1);
  }

  TGUISelectListPtr list, other;
  TGUIListItemPtr a, b, foreign;
  Lines selections;
};

TEST_F(SelectListTest, LeftClicksSelectOneEntryAtATime) {
  EXPECT_FALSE(a->hasOption(GUI_OPTION_DRAGABLE));
  ClickAt(10, 10);  // a
  ClickAt(10, 30);  // b
  EXPECT_EQ(selections, (Lines{"list a", "list b"}));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(b->isDragged());  // selecting does not pick the entry up
  ClickAt(10, 30);               // b again: reselected and announced again
  EXPECT_EQ(selections.back(), "list b");
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(list->getSelectedEntry(), b);

  selections.clear();
  ClickAt(410, 10);  // an entry of the other list: only that list reacts
  EXPECT_EQ(selections, (Lines{"other x"}));
  EXPECT_EQ(list->getSelectedEntry(), b);
  ClickAt(10, 30);
  selections.clear();
  InjectMousePosition(10, 30);
  InjectMouseButton(2, true);
  Tick(1000);
  Release(2);
  EXPECT_TRUE(selections.empty());  // a right click selects nothing
}

TEST_F(SelectListTest, SelectEntryIgnoresForeignEntriesAndSurvivesEmptyList) {
  list->SelectEntry(a);
  selections.clear();
  list->SelectEntry(foreign);
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(list->getSelectedEntry(), a);
  list->EmptyList();
  EXPECT_EQ(list->getSelectedEntry(), a);
  EXPECT_TRUE(a->IsSelected());
  list->DeselectEntry();
  EXPECT_EQ(list->getSelectedEntry(), nullptr);
  EXPECT_FALSE(a->IsSelected());
}

TEST_F(SelectListTest, HoverBandAtFullAlphaSelectedBandAtHalf) {
  list->SelectEntry(a);
  InjectMousePosition(10, 30);  // over b
  Tick();
  ASSERT_TRUE(b->IsHovered());
  auto& calls = recording.Backend().calls;
  calls.clear();
  a->DrawBackground();
  b->DrawBackground();
  ASSERT_EQ(calls.size(), 2u);
  for (const TDrawCall& c : calls) {
    EXPECT_EQ(c.state.r, 250);
    EXPECT_EQ(c.state.g, 210);
    EXPECT_EQ(c.state.b, 100);
  }
  EXPECT_EQ(calls[0].state.alpha, 0.5f);
  EXPECT_EQ(calls[0].y, 0);
  EXPECT_EQ(calls[1].state.alpha, 1.0f);
  EXPECT_EQ(calls[1].y, 20);
  EXPECT_EQ(calls[1].width, 200);
  EXPECT_EQ(GetAlpha(), 1.0f);  // restored
}

}  // namespace

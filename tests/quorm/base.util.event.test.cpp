/*
 * Drives the shared event manager through registration, dispatch, queueing and teardown. Listeners
 * are registered under a trigger, optionally limited to a sender or receiver; triggerEvent runs
 * them at once, while registered events wait in a queue until update finds them due. Since the
 * manager is global, the fixture resets the framework around each test, and a fake clock decides
 * when queued events are due.
 */
#include "quorm/base.util.event.h"

#include <gtest/gtest.h>

#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// Parent of TButtonWidget, so that a limit naming this class can be tried on an object of a
// derived one.
class TWidget : public TObject {
  QUORM_CLASS(TWidget, TObject)
};

class TButtonWidget : public TWidget {
  QUORM_CLASS(TButtonWidget, TWidget)
 public:
  std::vector<std::string> seen;
  std::vector<TLinkPtr> links;  // registrations made for itself, as widgets keep them
  // Records the trigger as the event holds it, in lower case: "GUI.Click" is seen as "gui.click".
  void onClick(const std::shared_ptr<TEventBase>& event) { seen.push_back(event->getTrigger()); }
};

class TCountingEvent : public TEventSimple {
  QUORM_CLASS(TCountingEvent, TEventSimple)
 public:
  int ownHandlerRuns = 0;
  // The returned count is not passed on: triggerEvent still gives 0 for such an event without
  // listeners.
  int onEvent() override { return ++ownHandlerRuns; }
};

}  // namespace

// Registration makes a class known by name, as class-name limits need. The form with a function
// also enters onClick under its text name, where method listeners look it up.
QUORM_REGISTER_CLASS(TWidget)
QUORM_REGISTER_CLASS_WITH(TButtonWidget,
                          [](TTypeInfo& t) { t.Method("onClick", &TButtonWidget::onClick); })
QUORM_REGISTER_CLASS(TCountingEvent)

class EventTest : public ::testing::Test {
 protected:
  // The members exist before this runs, so the fake clock already stands at 1000 and the temporary
  // folder is in place. The reset has to come first, or it would undo the two steps after it.
  void SetUp() override {
    ResetFramework();
    Time::GetTimeGone();  // the framework clock starts counting here
    InitLogger();
  }
  // Listeners left by a test refer to its local variables, which are gone by now, so none may be
  // dispatched again.
  void TearDown() override { ResetFramework(); }

  TTempWorkingFolder folder;
  TFakeClock clock{1000};
  TCapturedConsole console;
};

TEST_F(EventTest, TriggersCompareWithoutRegardToCase) {
  int calls = 0;
  EventManager->registerListenerFunction("Game.onTick", [&](const TEventPtr&) { return ++calls; });
  auto event = TEventSimple::Create("game.ONTICK");
  EXPECT_EQ(event->getTrigger(), "game.ontick");
  EXPECT_EQ(event->isTrigger("GAME.OnTick"), 1);
  // The result counts the listeners registered for the trigger, not those that ran or what they
  // returned; the veto test below gets 2 from a single run.
  EXPECT_EQ(EventManager->triggerEvent(event), 1);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(event->GetData(), nullptr);  // an empty record stands in for a missing payload
  EXPECT_EQ(EventManager->triggerEvent(TEventSimple::Create("other")), 0);
  EXPECT_EQ(EventManager->triggerEvent(nullptr), 0);
}

TEST_F(EventTest, VetoStopsLaterListenersAndTheOwnHandler) {
  std::vector<int> order;
  EventManager->registerListenerFunction("e", [&](const TEventPtr& e) {
    // Listeners run in the order of registration, so this veto reaches the second one before its
    // turn.
    order.push_back(1);
    e->setVeto();
    return 0;
  });
  EventManager->registerListenerFunction("e", [&](const TEventPtr&) {
    order.push_back(2);
    return 0;
  });
  auto probe = TEventSimple::Create("e");
  EXPECT_EQ(EventManager->triggerEvent(probe), 2);
  EXPECT_EQ(order, (std::vector<int>{1}));

  // Without a veto, every listener runs and then the event's own handler, even with no listener.
  auto counting = std::make_shared<TCountingEvent>();
  EXPECT_EQ(EventManager->triggerEvent(counting), 0);
  EXPECT_EQ(counting->ownHandlerRuns, 1);
  counting->setVeto();
  EXPECT_EQ(counting->isVeto(), 1);
  counting->setAccepted();
  // Yields 2, not 1, so callers should test for nonzero instead of comparing with 1.
  EXPECT_EQ(counting->isAccepted(), 2);
}

TEST_F(EventTest, ListenerChangesDuringADispatchTakeEffectNextTime) {
  std::vector<std::string> calls;
  // Declared ahead and captured by reference, because the listener needs the link that its own
  // registration returns only afterwards.
  TLinkPtr selfLink;
  selfLink = EventManager->registerListenerFunction("e", [&](const TEventPtr&) {
    calls.push_back("self");
    // The function goes on using its captures after this, so the running dispatch must keep the
    // removed listener alive until it returns.
    EventManager->unregisterListenerByLink(selfLink);
    EventManager->registerListenerFunction("e", [&](const TEventPtr&) {
      calls.push_back("added");
      return 0;
    });
    return 0;
  });
  EventManager->registerListenerFunction("e", [&](const TEventPtr&) {
    calls.push_back("second");
    return 0;
  });
  EXPECT_EQ(EventManager->triggerEvent(TEventSimple::Create("e")), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "second"}));
  calls.clear();
  // The count is 2 again with other members: self has gone and added has joined behind second.
  EXPECT_EQ(EventManager->triggerEvent(TEventSimple::Create("e")), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "added"}));
  // Removing through a stale link does nothing.
  EventManager->unregisterListenerByLink(selfLink);
  EventManager->unregisterListenerByLink(nullptr);
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), 2);
}

TEST_F(EventTest, SenderAndReceiverLimits) {
  auto button = std::make_shared<TButtonWidget>();
  auto widget = std::make_shared<TWidget>();
  auto plain = std::make_shared<TObject>();
  int byObject = 0, byText = 0, byClass = 0, byReceiver = 0;
  // The four listeners share a trigger and differ in their limit: a sender object, a sender text,
  // a sender class, and a receiver with a null, thus open, sender.
  EventManager->registerListenerFunction(
      "e", [&](const TEventPtr&) { return ++byObject; }, widget);
  EventManager->registerListenerFunction(
      "e", [&](const TEventPtr&) { return ++byText; }, BoxString("a"));
  EventManager->registerListenerFunction(
      "e", [&](const TEventPtr&) { return ++byClass; }, BoxString("twidget"));
  EventManager->registerListenerFunction(
      "e", [&](const TEventPtr&) { return ++byReceiver; }, nullptr, button);

  EventManager->triggerEvent(TEventSimple::Create("e", nullptr, widget));
  EXPECT_EQ(std::tie(byObject, byText, byClass, byReceiver), std::make_tuple(1, 0, 1, 0));
  EventManager->triggerEvent(TEventSimple::Create("e", nullptr, button, button));
  // The button is another object than widget, so byObject stays at 1, but it is derived from
  // TWidget and raises byClass to 2.
  EXPECT_EQ(std::tie(byObject, byText, byClass, byReceiver), std::make_tuple(1, 0, 2, 1));
  EventManager->triggerEvent(TEventSimple::Create("e", nullptr, BoxString("a")));
  EventManager->triggerEvent(TEventSimple::Create("e", nullptr, BoxString("A")));
  EventManager->triggerEvent(TEventSimple::Create("e", nullptr, plain));
  EventManager->triggerEvent(TEventSimple::Create("e"));  // no sender at all
  // Of the last four events just the first counted. Texts are compared by content and case, so "a"
  // matches and "A" does not; a plain object is no TWidget, and a missing sender meets no sender
  // limit.
  EXPECT_EQ(std::tie(byObject, byText, byClass, byReceiver), std::make_tuple(1, 1, 2, 1));

  // A class-name limit that names no class matches nothing.
  EXPECT_EQ(TEventManager::ObjectsAreEqual(widget, BoxString("TNoSuchClass")), 0);

  // Dropping by limit removes listeners limited to the object as sender or receiver.
  EventManager->unregisterListenerByLimit(button, widget);
  // The listeners limited to the widget as sender and the button as receiver are gone. Those
  // limited by text or class name stay, although widget is a TWidget.
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), 2);
  EventManager->unregisterListenersByTrigger("nothing", widget, widget);
  // Without limits, the trigger alone decides, again ignoring case, and the last two listeners go.
  EventManager->unregisterListenersByTrigger("E");
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), 0);
}

TEST_F(EventTest, MethodListenersResolveByNameAtDispatch) {
  auto button = std::make_shared<TButtonWidget>();
  EventManager->registerListenerMethod("gui.click", button, "ONCLICK");
  // An unknown method is accepted here and noticed at dispatch, where it costs a warning but still
  // counts in the result.
  EventManager->registerListenerMethod("gui.click", button, "onMissing");
  EXPECT_EQ(EventManager->triggerEvent(TEventSimple::Create("GUI.Click")), 2);
  EXPECT_EQ(button->seen, (std::vector<std::string>{"gui.click"}));
  // Stops the test here if nothing was logged, as back() on an empty list is undefined.
  ASSERT_FALSE(AppLog->Strings.empty());
  const std::string& line = AppLog->Strings.back();
  EXPECT_NE(
      line.find(
          "DBG WRN  | TEVENTLISTENER.ONEVENT: Tried to call non-existing method \"onMissing\"."),
      std::string::npos)
      << line;
}

TEST_F(EventTest, QueueIsSortedOnceAtInitAndBlockedByItsHead) {
  std::vector<std::string> order;
  for (const char* name : {"a", "b", "c", "d"}) {
    // The name is captured by value since the loop variable changes; order is shared by reference.
    EventManager->registerListenerFunction(name, [&order, name](const TEventPtr&) {
      order.push_back(name);
      return 0;
    });
  }
  // Before the start: sorted by start time at Init.
  TEventSimple::Create("a")->setStartTime(300)->Register();
  TEventSimple::Create("b")->setStartTime(100)->Register();
  TEventSimple::Create("c")->setStartTime(200)->Register();
  TEventSimple::Create("")->setStartTime(0)->Register();  // dropped without a dispatch
  // Now 400 ms have passed, so the start times 100, 200 and 300 are all due and one update runs
  // them.
  clock.Advance(400);
  EXPECT_EQ(EventManager->isStarted(), 0);
  EventManager->update();  // starts the manager; its clock is the time of Init
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(EventManager->isFinished(), 1);

  // After the start: registration order; a head that is not due holds back the rest.
  order.clear();
  const int now = EventManager->getTicks();
  TEventSimple::Create("a")->setStartTime(now + 100)->Register();
  TEventSimple::Create("b")->setStartTime(now + 50)->Register();
  clock.Advance(60);
  EventManager->update();
  // A pass works with the time stored by the pass before, so this second call is the one that sees
  // now + 60. By then b is due, but a stands ahead of it until now + 100.
  EventManager->update();
  EXPECT_TRUE(order.empty());
  clock.Advance(40);
  EventManager->update();  // stores the clock at now + 100
  EventManager->update();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventTest, InitLogsOnceAndOnlyOnce) {
  EventManager->Init();
  EventManager->Init();
  // An update starts a manager that has not been started, so it too could log the line a second
  // time.
  EventManager->update();
  int okLines = 0;
  for (const auto& line : AppLog->Strings) {
    if (line.find("LOAD     | TEVENTMANAGER.INIT(): OK") != std::string::npos) ++okLines;
  }
  EXPECT_EQ(okLines, 1) << ::testing::PrintToString(AppLog->Strings);
}

// An object that keeps the links of listeners calling itself back is kept alive by them until
// the program's end lets every link go of its listener.
TEST_F(EventTest, UnregisteringAllListenersFreesObjectsThatKeepTheirOwnLinks) {
  // Watches the button without owning it, so it can tell whether anything else still does.
  std::weak_ptr<TButtonWidget> watched;
  {
    auto button = std::make_shared<TButtonWidget>();
    button->links.push_back(EventManager->registerListenerMethod("gui.click", button, "onClick"));
    // The queued event holds the button as its sender, a second owner besides the listener.
    // Freeing the button therefore takes emptying the queue too, which isFinished confirms below.
    EventManager->registerEvent(TEventSimple::Create("gui.click", nullptr, button));
    watched = button;
  }
  EXPECT_FALSE(watched.expired());  // button -> link -> listener -> button
  EXPECT_EQ(EventManager->unregisterAllListeners(), 0);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(EventManager->GetRegisteredListenersCount(), 0);
  EXPECT_TRUE(EventManager->isFinished());
  EXPECT_EQ(EventManager->triggerEvent(TEventSimple::Create("gui.click")), 0);
}

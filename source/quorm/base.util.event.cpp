/*
 * Delivers events to listeners by trigger name, at once or from a queue once their start time has
 * come. `Trigger` sends an event straight through the shared `EventManager`, while `Register`
 * queues it until `update` finds it due; both ways end in `triggerEvent`. There the listeners of
 * the event's trigger run in the order they were registered, each first checking its sender and
 * receiver limits, and a veto stops the rest as well as the event's own `onEvent`. Triggers are
 * stored in lower case, so names match in any case. The first `update` sorts what was queued so
 * far and starts the manager's clock.
 */
#include "quorm/base.util.event.h"

#include <algorithm>

#include "platform/platform.unicode.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TEventBase)
QUORM_REGISTER_CLASS(TEventSimple)
QUORM_REGISTER_CLASS(TEventListenerBase)
QUORM_REGISTER_CLASS(TEventListenerRunFunction)
QUORM_REGISTER_CLASS(TEventListenerRunMethod)
QUORM_REGISTER_CLASS(TEventListenerLink)
QUORM_REGISTER_CLASS(TEventManager)

std::shared_ptr<TEventManager> EventManager = std::make_shared<TEventManager>();

// Links obtained from the old manager are unknown to the new one, so unregistering them there does
// nothing. Listeners and queued events are not carried over.
void ResetEventManager() {
  EventManager = std::make_shared<TEventManager>();
}

namespace {

// The manager's clock: the framework clock cut to 32 bits.
int CurrentTicks() {
  // Going through unsigned makes large readings wrap instead of failing to fit: 2147483648 becomes
  // -2147483648.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(Time::GetTimeGone())));
}

}  // namespace

// --- events ------------------------------------------------------------------------------------

TEventPtr TEventBase::setStartTime(int milliseconds) {
  _startTime = milliseconds;
  return SelfAs<TEventBase>();
}

TEventPtr TEventBase::delayStart(int milliseconds) {
  // Added as unsigned numbers, because a signed sum that overflows is undefined behaviour. The
  // delay is counted from the present start time, so repeated calls add up: 1000 delayed by 200
  // and then by 300 gives 1500.
  _startTime =
      static_cast<int>(static_cast<uint32_t>(_startTime) + static_cast<uint32_t>(milliseconds));
  return SelfAs<TEventBase>();
}

// Only the bits passed in change. With a status of 5, enabling 2 gives 7, and disabling 4 then
// gives 3.
int TEventBase::setStatus(int bits, int enable) {
  if (enable) {
    _status |= bits;
  } else {
    _status &= ~bits;
  }
  return 0;
}

// Null when the payload is of another type than `TData`, so callers that pass their own kind of
// data must check the result.
std::shared_ptr<TData> TEventBase::GetData() const {
  return std::dynamic_pointer_cast<TData>(_data);
}

int TEventBase::isTrigger(const std::string& name) const {
  return _trigger == LowerCase(name) ? 1 : 0;
}

// Runs the listeners before it returns and pays no heed to the start time; a delay counts only for
// events that go through `Register`.
TEventPtr TEventBase::Trigger() {
  auto self = SelfAs<TEventBase>();
  EventManager->triggerEvent(self);
  return self;
}

TEventPtr TEventBase::Register() {
  auto self = SelfAs<TEventBase>();
  EventManager->registerEvent(self);
  return self;
}

// Orders by start time first; equal times, or an object that is no event, are left to the base
// comparison.
int TEventBase::Compare(const TObject* other) const {
  if (const auto* event = dynamic_cast<const TEventBase*>(other)) {
    if (_startTime > event->_startTime) return 1;
    if (_startTime < event->_startTime) return -1;
  }
  return TObject::Compare(other);
}

std::shared_ptr<TEventSimple> TEventSimple::Create(const std::string& trigger, TObjectPtr data,
                                                   TObjectPtr sender, TObjectPtr receiver,
                                                   int channel) {
  auto event = std::make_shared<TEventSimple>();
  event->_trigger = LowerCase(trigger);
  // A missing payload becomes an empty record, so `GetData` gives a record for events created
  // without data.
  event->_data = data ? std::move(data) : std::make_shared<TData>();
  event->_sender = std::move(sender);
  event->_receiver = std::move(receiver);
  event->_channel = channel;
  // Stamped with the manager's own ticks rather than a fresh clock reading, the same value
  // `_processEvents` compares with. Without a delay the event therefore counts as due straight
  // away.
  event->_startTime = EventManager->getTicks();
  return event;
}

// --- listeners ---------------------------------------------------------------------------------

int TEventListenerBase::ignoreEvent(const TEventPtr& event) const {
  // The result 1 means "skip this event". A limit that is not set lets everything pass, but a set
  // limit rejects an event that lacks that sender or receiver, since `ObjectsAreEqual` matches
  // nothing with null.
  if (!event) return 1;
  if (_limitToSender && !TEventManager::ObjectsAreEqual(event->GetSender(), _limitToSender))
    return 1;
  if (_limitToReceiver && !TEventManager::ObjectsAreEqual(event->GetReceiver(), _limitToReceiver)) {
    return 1;
  }
  return 0;
}

std::shared_ptr<TEventListenerRunFunction> TEventListenerRunFunction::Create(
    TEventFunction function, TObjectPtr limitSender, TObjectPtr limitReceiver) {
  auto listener = std::make_shared<TEventListenerRunFunction>();
  listener->_function = std::move(function);
  listener->_limitToSender = std::move(limitSender);
  listener->_limitToReceiver = std::move(limitReceiver);
  return listener;
}

int TEventListenerRunFunction::OnEvent(const TEventPtr& event) {
  if (!event) return 0;
  if (ignoreEvent(event)) return 1;
  return _function ? _function(event) : 0;
}

std::shared_ptr<TEventListenerRunMethod> TEventListenerRunMethod::Create(
    TObjectPtr object, const std::string& methodName, TObjectPtr limitSender,
    TObjectPtr limitReceiver) {
  auto listener = std::make_shared<TEventListenerRunMethod>();
  listener->_objectInstance = std::move(object);
  listener->_methodName = methodName;
  listener->_limitToSender = std::move(limitSender);
  listener->_limitToReceiver = std::move(limitReceiver);
  return listener;
}

int TEventListenerRunMethod::OnEvent(const TEventPtr& event) {
  if (!event) return 0;
  if (ignoreEvent(event)) return 1;
  // The method is looked up by name at each event, so a wrong name shows only when an event
  // arrives, as a log entry, and not at registration.
  const TMethodInfo* method =
      _objectInstance ? _objectInstance->GetType().FindMethod(_methodName) : nullptr;
  if (!method) {
    TLogger::Log("TEventListener.OnEvent",
                 "Tried to call non-existing method \"" + _methodName + "\".", LOG_DBG | LOG_WRN);
    return 0;
  }
  // Hold the object for the call: the method may unregister this very listener.
  const TObjectPtr object = _objectInstance;
  method->invoke(*object, event);
  return 1;
}

// --- manager -----------------------------------------------------------------------------------

int TEventManager::ObjectsAreEqual(const TObjectPtr& object, const TObjectPtr& limit) {
  if (!object || !limit) return 0;
  if (object == limit) return 1;
  const std::string* objectText = UnboxString(object);
  const std::string* limitText = UnboxString(limit);
  // Two non-empty texts are compared by content, case included, and the answer is final: a text is
  // not tried as a class name when the object is a text too.
  if (objectText && limitText && !objectText->empty() && !limitText->empty()) {
    return *objectText == *limitText ? 1 : 0;
  }
  // A text limit against any other object is read as a class name, so a limit of "TEventSimple"
  // accepts each instance of that class. The test works one way only: a text in `object` is not
  // looked up as a class. An unknown class name matches nothing.
  if (limitText && !limitText->empty()) {
    const TTypeInfo* type = TClassRegistry::FindClass(*limitText);
    return type && IsInstanceOf(object.get(), *type) ? 1 : 0;
  }
  return 0;
}

int TEventManager::Init() {
  // The value -1 marks a clock not yet started, so the sorting below is done once and later calls
  // change nothing.
  if (_ticks != -1) return 0;
  // Stable: events due at the same time keep the order in which they were registered.
  std::vector<TEventPtr> sorted(_events.begin(), _events.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const TEventPtr& a, const TEventPtr& b) {
    return a->getStartTime() < b->getStartTime();
  });
  _events.assign(sorted.begin(), sorted.end());
  _ticks = CurrentTicks();
  TLogger::Log("TEventManager.Init()", "OK", LOG_LOAD);
  return 0;
}

// Counts registrations, not distinct listeners: one listener registered under two triggers counts
// as two.
int TEventManager::GetRegisteredListenersCount() const {
  int count = 0;
  for (const auto& [trigger, list] : _listeners) count += static_cast<int>(list.size());
  return count;
}

TLinkPtr TEventManager::registerListener(const std::string& trigger,
                                         std::shared_ptr<TEventListenerBase> listener) {
  auto link = std::make_shared<TEventListenerLink>();
  link->trigger = LowerCase(trigger);
  link->listener = std::move(listener);
  // The link keeps the lower-case trigger used as the key here, which is how
  // `unregisterListenerByLink` finds the list again without converting it.
  _listeners[link->trigger].push_back(link);
  return link;
}

TLinkPtr TEventManager::registerListenerFunction(const std::string& trigger,
                                                 TEventFunction function, TObjectPtr limitSender,
                                                 TObjectPtr limitReceiver) {
  return registerListener(
      trigger, TEventListenerRunFunction::Create(std::move(function), std::move(limitSender),
                                                 std::move(limitReceiver)));
}

TLinkPtr TEventManager::registerListenerMethod(const std::string& trigger, TObjectPtr object,
                                               const std::string& methodName,
                                               TObjectPtr limitSender, TObjectPtr limitReceiver) {
  return registerListener(
      trigger, TEventListenerRunMethod::Create(std::move(object), methodName,
                                               std::move(limitSender), std::move(limitReceiver)));
}

int TEventManager::unregisterListener(const std::string& trigger,
                                      const std::shared_ptr<TEventListenerBase>& listener) {
  auto it = _listeners.find(LowerCase(trigger));
  if (it == _listeners.end()) return 0;
  auto& list = it->second;
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const TLinkPtr& link) { return link->listener == listener; });
  // Removes the first match only; a listener registered twice under this trigger stays registered
  // once.
  if (found != list.end()) list.erase(found);
  return 0;
}

void TEventManager::RemoveMatching(TLinkList& list, const TObjectPtr& first,
                                   const TObjectPtr& second) {
  // One matching limit is enough for removal. `second` is held against the sender limit and
  // `first` against the receiver limit; a null argument matches no listener.
  std::erase_if(list, [&](const TLinkPtr& link) {
    return ObjectsAreEqual(link->listener->GetLimitToSender(), second) ||
           ObjectsAreEqual(link->listener->GetLimitToReceiver(), first);
  });
}

int TEventManager::unregisterListenerByLimit(const TObjectPtr& first, const TObjectPtr& second) {
  for (auto& [trigger, list] : _listeners) RemoveMatching(list, first, second);
  return 0;
}

int TEventManager::unregisterListenersByTrigger(const std::string& trigger, const TObjectPtr& first,
                                                const TObjectPtr& second) {
  auto it = _listeners.find(LowerCase(trigger));
  if (it == _listeners.end()) return 0;
  // Without limits the whole trigger is cleared, including listeners that have limits of their
  // own.
  if (!first && !second) {
    _listeners.erase(it);
  } else {
    RemoveMatching(it->second, first, second);
  }
  return 0;
}

int TEventManager::unregisterListenerByLink(const TLinkPtr& link) {
  if (!link) return 0;
  auto it = _listeners.find(link->trigger);
  if (it == _listeners.end()) return 0;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), link);
  if (found != list.end()) list.erase(found);
  return 0;
}

int TEventManager::unregisterListenersByLinkList(const std::list<TLinkPtr>& links) {
  for (const auto& link : links) unregisterListenerByLink(link);
  return 0;
}

int TEventManager::unregisterListenersByLinks(const std::vector<TLinkPtr>& links) {
  for (const auto& link : links) unregisterListenerByLink(link);
  return 0;
}

// Drops the queued events as well, so nothing registered earlier is still delivered by a later
// `update`.
int TEventManager::unregisterAllListeners() {
  // Taken out first: a listener's object that goes now may unregister its own links.
  const auto listeners = std::move(_listeners);
  _listeners.clear();
  _events.clear();
  for (const auto& [trigger, links] : listeners) {
    for (const TLinkPtr& link : links) {
      // Callers may still hold these links. Emptying them ends their hold on the listener, and
      // through it on the bound object, even when that object itself keeps the link.
      link->listener.reset();
    }
  }
  return 0;
}

int TEventManager::registerEvent(const TEventPtr& event) {
  // Appended without sorting. Once `Init` has run, an event waits behind those queued before it,
  // even if its start time is earlier.
  if (event) _events.push_back(event);
  return 0;
}

int TEventManager::triggerEvent(const TEventPtr& event) {
  if (!event) return 0;
  auto it = _listeners.find(event->getTrigger());
  // A copy with strong references: listeners added or removed meanwhile (even the running one)
  // take effect from the next dispatch and stay alive until this one is over.
  const TLinkList snapshot = it == _listeners.end() ? TLinkList{} : it->second;
  for (const auto& link : snapshot) {
    link->listener->OnEvent(event);
    if (event->isVeto()) break;
  }
  if (!event->isVeto()) event->onEvent();
  // The number of listeners found, not of those that ran: with three listeners and a veto by the
  // first, the result is still 3.
  return static_cast<int>(snapshot.size());
}

int TEventManager::update(int) {
  if (_ticks == -1) Init();
  _processEvents();
  // Read after the events have run, so the next `update` measures what is due against the end of
  // this one.
  _ticks = CurrentTicks();
  return 0;
}

int TEventManager::_processEvents() {
  while (!_events.empty()) {
    const TEventPtr head = _events.front();
    // An event due exactly now runs: at 1000 ticks a start time of 1000 passes and 1001 waits. The
    // first event not yet due ends the pass for all behind it.
    if (head->getStartTime() > _ticks) break;
    // Taken off the queue before it is dispatched, because a listener may add events or clear the
    // queue; `head` keeps the event alive meanwhile. An event added by a listener can still run in
    // this same pass if it is due.
    _events.pop_front();
    // An event without a trigger name is discarded here, and its `onEvent` is not called either.
    if (!head->getTrigger().empty()) triggerEvent(head);
  }
  return 0;
}

#pragma once
// Events and the event manager.
//
// An event has a trigger name (compared without regard to case), an optional sender and receiver,
// a channel number and a payload. The manager keeps listeners by trigger name and dispatches an
// event at once (triggerEvent) or later from a queue worked through once per main-loop pass
// (registerEvent, update). The global EventManager is the one manager; main thread only.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"

class TEventBase;
using TEventPtr = std::shared_ptr<TEventBase>;

class TEventBase : public TObject {
  QUORM_CLASS(TEventBase, TObject)
 public:
  static constexpr int STATUS_VETO = 1;
  static constexpr int STATUS_ACCEPTED = 2;

  virtual int getStartTime() const { return _startTime; }
  virtual TEventPtr setStartTime(int milliseconds);
  virtual TEventPtr delayStart(int milliseconds);
  virtual int setStatus(int bits, int enable);
  virtual int setVeto(int enable = 1) { return setStatus(STATUS_VETO, enable); }
  virtual int isVeto() const { return _status & STATUS_VETO; }
  virtual int setAccepted(int enable = 1) { return setStatus(STATUS_ACCEPTED, enable); }
  virtual int isAccepted() const { return _status & STATUS_ACCEPTED; }
  // The event's own handler, run after the listeners unless vetoed.
  virtual int onEvent() { return 0; }
  virtual TObjectPtr GetReceiver() const { return _receiver; }
  virtual TObjectPtr GetSender() const { return _sender; }
  // The payload as a record; null when it is something else.
  virtual std::shared_ptr<TData> GetData() const;
  virtual std::string getTrigger() const { return _trigger; }
  virtual int isTrigger(const std::string& name) const;
  virtual TEventPtr Trigger();
  virtual TEventPtr Register();

  // Later start time sorts after; equal start times fall back to identity order.
  int Compare(const TObject* other) const override;

  int getChannel() const { return _channel; }

 protected:
  int _startTime = 0;
  std::string _trigger;
  TObjectPtr _sender;
  TObjectPtr _receiver;
  TObjectPtr _data;
  int _status = 0;
  int _channel = 0;
};

// The event class the whole system creates.
class TEventSimple : public TEventBase {
  QUORM_CLASS(TEventSimple, TEventBase)
 public:
  // Trigger lower-cased, a new empty record when data is null, start time EventManager's clock.
  static std::shared_ptr<TEventSimple> Create(const std::string& trigger, TObjectPtr data = nullptr,
                                              TObjectPtr sender = nullptr,
                                              TObjectPtr receiver = nullptr, int channel = 0);
};

// A listener with optional sender and receiver limits. A limit is an object (the same object
// matches), a string (an equal string matches, case counting) or a class name (instances of that
// class and its subclasses match).
class TEventListenerBase : public TObject {
  QUORM_CLASS(TEventListenerBase, TObject)
 public:
  virtual int OnEvent(const TEventPtr& event) = 0;
  // 1 when the event is null or a set limit does not match its party.
  virtual int ignoreEvent(const TEventPtr& event) const;

  const TObjectPtr& GetLimitToSender() const { return _limitToSender; }
  const TObjectPtr& GetLimitToReceiver() const { return _limitToReceiver; }

 protected:
  TObjectPtr _limitToSender;
  TObjectPtr _limitToReceiver;
};

using TEventFunction = std::function<int(const TEventPtr&)>;

class TEventListenerRunFunction : public TEventListenerBase {
  QUORM_CLASS(TEventListenerRunFunction, TEventListenerBase)
 public:
  static std::shared_ptr<TEventListenerRunFunction> Create(TEventFunction function,
                                                           TObjectPtr limitSender = nullptr,
                                                           TObjectPtr limitReceiver = nullptr);
  int OnEvent(const TEventPtr& event) override;

 private:
  TEventFunction _function;
};

// Calls a method of an object by name, looked up at every dispatch; keeps the object alive.
class TEventListenerRunMethod : public TEventListenerBase {
  QUORM_CLASS(TEventListenerRunMethod, TEventListenerBase)
 public:
  static std::shared_ptr<TEventListenerRunMethod> Create(TObjectPtr object,
                                                         const std::string& methodName,
                                                         TObjectPtr limitSender = nullptr,
                                                         TObjectPtr limitReceiver = nullptr);
  int OnEvent(const TEventPtr& event) override;

 private:
  std::string _methodName;
  TObjectPtr _objectInstance;
};

// Handle of one registration, returned by the register calls. Removing through it is safe any
// number of times; once removed it does nothing.
class TEventListenerLink : public TObject {
  QUORM_CLASS(TEventListenerLink, TObject)
 public:
  std::string trigger;  // lower-cased
  std::shared_ptr<TEventListenerBase> listener;
};
using TLinkPtr = std::shared_ptr<TEventListenerLink>;

class TEventManager : public TObject {
  QUORM_CLASS(TEventManager, TObject)
 public:
  virtual int getTicks() const { return _ticks; }
  virtual int Init();
  virtual int isStarted() const { return _ticks != -1; }
  virtual int isFinished() const { return _events.empty(); }
  virtual int GetRegisteredListenersCount() const;

  virtual TLinkPtr registerListener(const std::string& trigger,
                                    std::shared_ptr<TEventListenerBase> listener);
  virtual TLinkPtr registerListenerFunction(const std::string& trigger, TEventFunction function,
                                            TObjectPtr limitSender = nullptr,
                                            TObjectPtr limitReceiver = nullptr);
  virtual TLinkPtr registerListenerMethod(const std::string& trigger, TObjectPtr object,
                                          const std::string& methodName,
                                          TObjectPtr limitSender = nullptr,
                                          TObjectPtr limitReceiver = nullptr);
  virtual int unregisterListener(const std::string& trigger,
                                 const std::shared_ptr<TEventListenerBase>& listener);
  virtual int unregisterListenerByLimit(const TObjectPtr& first, const TObjectPtr& second);
  virtual int unregisterListenersByTrigger(const std::string& trigger,
                                           const TObjectPtr& first = nullptr,
                                           const TObjectPtr& second = nullptr);
  virtual int unregisterListenerByLink(const TLinkPtr& link);
  virtual int unregisterListenersByLinkList(const std::list<TLinkPtr>& links);
  virtual int unregisterListenersByLinks(const std::vector<TLinkPtr>& links);
  // The program's end: removes every registration and queued event, and each link lets go of its
  // listener, so an object that keeps the links of listeners calling itself back is no longer
  // kept alive by them.
  virtual int unregisterAllListeners();

  virtual int registerEvent(const TEventPtr& event);
  // Dispatches at once; returns the number of listeners registered under the trigger.
  virtual int triggerEvent(const TEventPtr& event);
  virtual int update(int unused = 0);

  static int ObjectsAreEqual(const TObjectPtr& object, const TObjectPtr& limit);

 protected:
  virtual int _processEvents();

 private:
  using TLinkList = std::vector<TLinkPtr>;
  // Removes from one list every listener whose receiver limit matches `first` or whose sender
  // limit matches `second`.
  static void RemoveMatching(TLinkList& list, const TObjectPtr& first, const TObjectPtr& second);

  std::list<TEventPtr> _events;
  int _ticks = -1;
  std::map<std::string, TLinkList> _listeners;
};

extern std::shared_ptr<TEventManager> EventManager;

// A fresh, unstarted manager (for tests).
void ResetEventManager();

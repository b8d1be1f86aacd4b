#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JSONStruct/IJSONStruct.h"
#include "keel/BaseObserver.h"
#include "keel/Singleton.h"
#include "keel/WeakReference.h"

namespace comm_method {

// Receives every notification that the notify centre delivers.
class INotifyCenterManagerObserver : public vexaorbit::IBaseObserver {
public:
    struct Param {
        std::string type;                               // the payload's name, e.g. "deviceLogin"
        std::shared_ptr<protocol::IWebsocketData> data; // the parsed payload
    };

    // Called on the notify message loop's thread, one notification at a time, while the
    // observer list is locked: it may remove observers (itself included) but must not add one,
    // and hands longer work to the steal pool.
    virtual void updateNotify(const Param& param) = 0;
};

// The centre's observer list. Observers are not owned; duplicates are allowed.
class CNotifyObserverList {
public:
    // Appends, waiting for a delivery in progress to end.
    void add(INotifyCenterManagerObserver* observer);

    // Erases the first entry equal to observer when the list lock is free; while a delivery
    // runs (or from inside one) the removal is queued and applied by the delivery, before the
    // observer's next turn.
    void remove(INotifyCenterManagerObserver* observer);

    // Calls every observer in registration order with param, skipping those removed meanwhile;
    // then applies the queued removals. Holds the list lock throughout.
    void notifyAll(const INotifyCenterManagerObserver::Param& param);

    // Empties both lists, waiting for a delivery in progress to end.
    void clear();

private:
    bool takeQueuedRemoval(INotifyCenterManagerObserver* observer);

    std::vector<INotifyCenterManagerObserver*> observers_;
    std::mutex listLock_;  // taken before removalLock_, never after
    std::vector<INotifyCenterManagerObserver*> removals_;
    std::mutex removalLock_;
    std::atomic<std::thread::id> deliveringThread_{};
};

// The notify centre: subscribes the component to notification types with the framework and
// delivers every notification given to addNotify to all observers, in order, on the
// Keel::CMessageLoopForNotify thread. The process-wide centre is
// Keel::CSingleton<CNotifyCenterManager>::Instance(). Deliveries still queued when the centre is
// destroyed do nothing; the destructor waits for a delivery in progress.
class CNotifyCenterManager : public Keel::CNoncopyable {
public:
    CNotifyCenterManager();
    ~CNotifyCenterManager();

    // False for null; no duplicate check. Any thread but the notify loop's inside a delivery.
    bool addObserver(INotifyCenterManagerObserver* observer);
    // False for null; true otherwise (see CNotifyObserverList::remove). An observer must stay
    // alive until a delivery in progress has ended.
    bool removeObserver(INotifyCenterManagerObserver* observer);

    // The notification types that subscribe sends, in order.
    void setSubscribeTypes(const std::vector<std::string>& types);
    // Sends one subscription request with the types; logs a failure, retries nothing.
    void subscribe();

    // Queues the payload's delivery on the notify loop and returns at once; null does nothing.
    // Any thread.
    void addNotify(std::shared_ptr<protocol::IWebsocketData> data);

    // The centre's stop function: detaches every observer (waiting for a delivery in progress),
    // so that from now on deliveries reach nobody and no observer is called while it or what it
    // uses is being stopped or destroyed. addObserver may follow.
    void uninit();

private:
    void deliver(const INotifyCenterManagerObserver::Param& param);

    Keel::CScopedRunnableMethodFactory<CNotifyCenterManager> factory_;
    CNotifyObserverList observers_;
    std::vector<std::string> topics_;
};

}  // namespace comm_method

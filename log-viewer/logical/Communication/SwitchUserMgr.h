#pragma once

#include <mutex>
#include <vector>

#include "keel/BaseObserver.h"
#include "keel/WeakReference.h"

namespace Log {

// A window that follows user switches.
class CSwitchUserMgrObserver : public vexaorbit::IBaseObserver {
public:
    struct Param {
        int type = 0;  // 1: update the window's permissions
    };

    // Called on the Keel::CMessageLoopForNotify thread, while the observer list is locked: it
    // must not add or remove observers, and hands the work to its own thread (a queued signal).
    virtual void updateSwitchUser(const Param& param) = 0;
};

// The switch-user fan-out to the search windows: CSwitchUserMgr::Instance().
class CSwitchUserMgr {
public:
    static CSwitchUserMgr& Instance();

    // Appends observer (not owned); false for null. Any thread but the notify loop's during a
    // fan-out.
    bool addObserver(CSwitchUserMgrObserver* observer);
    // Erases observer, waiting for a fan-out in progress to end, so that observer is not called
    // once this returns. Always true. Any thread but the notify loop's during a fan-out.
    bool removeObserver(CSwitchUserMgrObserver* observer);

    // Posts the fan-out with type 1 to Keel::CMessageLoopForNotify and returns at once; nothing
    // happens while that loop does not run. Any thread.
    void switchUserUpdateFrame();

    // The fan-out itself: every observer in registration order, under the list's lock.
    void notifyObservers(const CSwitchUserMgrObserver::Param& param);

    ~CSwitchUserMgr();

private:
    CSwitchUserMgr();

    Keel::CScopedRunnableMethodFactory<CSwitchUserMgr> m_factory;
    std::mutex m_mutex;
    std::vector<CSwitchUserMgrObserver*> m_observers;
};

}  // namespace Log
